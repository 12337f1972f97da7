/*
 * The outcome of the analytics check reaches the game through a State held by shared_ptr. Init
 * hands it to the completion callback, which stores the result and queues actions under the lock;
 * LateUpdate empties the queue on the main thread. Start calls Init with no callbacks, and
 * OnDestroy marks the State dead. The social SDK manager initializes its SDK on Awake and sets the
 * time scale when the game is hidden or shown.
 */
#include "services/AnalyticsCoreManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"

namespace duskhouse {

namespace svc = engine::services;

void AnalyticsCoreManager::Awake() {
    AwakeSingletone();
}

void AnalyticsCoreManager::Start() {
    Init({}, {});
}

void AnalyticsCoreManager::OnDestroy() {
    std::lock_guard lock(state_->lock);
    // A check that completes after this finds alive false and returns, so nothing more is queued
    // by it.
    state_->alive = false;
    state_->mainThreadCallBack.clear();
}

bool AnalyticsCoreManager::isUseable() const {
    std::lock_guard lock(state_->lock);
    return state_->isUseable;
}

std::shared_ptr<svc::AnalyticsApp> AnalyticsCoreManager::App() const {
    std::lock_guard lock(state_->lock);
    // Null until a check has succeeded; the returned copy keeps the app alive outside the lock.
    return state_->app;
}

void AnalyticsCoreManager::Init(Action successCallBack, Action failedCallBack) {
    auto& analytics = svc::Analytics();
    // The worker only records the result and queues; it never touches the game.
    auto app = analytics.DefaultInstance();
    // Captures state_ and not this, since the manager may be gone when the check completes.
    analytics.CheckAndFixDependenciesAsync(
        [state = state_, app, success = std::move(successCallBack),
         failed = std::move(failedCallBack)](svc::DependencyStatus status) mutable {
            const bool ok = status == svc::DependencyStatus::Available;
            std::lock_guard lock(state->lock);
            if (!state->alive) return;
            state->isUseable = ok;
            if (ok) state->app = app;
            if (!ok)
                state->mainThreadCallBack.push_back([status] {
                    engine::Log::Error("Could not resolve all analytics dependencies: " +
                                       std::string(svc::ToString(status)));
                });
            Action& next = ok ? success : failed;
            if (next) state->mainThreadCallBack.push_back(std::move(next));
        });
}

void AnalyticsCoreManager::AddCallBack(Action callBack) {
    if (!callBack) return;
    std::lock_guard lock(state_->lock);
    state_->mainThreadCallBack.push_back(std::move(callBack));
}

void AnalyticsCoreManager::RunMainThreadCallBack() {
    std::vector<Action> chain;
    {
        std::lock_guard lock(state_->lock);
        // The actions run after the lock is released: one that calls AddCallBack would otherwise
        // deadlock on the non-recursive mutex. What it adds goes into the emptied queue for the
        // next run.
        chain.swap(state_->mainThreadCallBack);
    }
    for (auto& action : chain) action();
}

void AnalyticsCoreManager::RunManagersMainThreadCallBack() {
    RunMainThreadCallBack();
}

void AnalyticsCoreManager::LateUpdate() {
    RunMainThreadCallBack();
}

void SocialSdkManager::Awake() {
    if (!AwakeSingletone()) return;
    auto& social = svc::Social();
    if (social.IsInitialized())
        social.ActivateApp();
    else
        social.Init(
            [self = engine::Ref<SocialSdkManager>(this)] {
                // Reached through a Ref and checked, because the SDK may call after the component
                // is gone.
                if (auto* m = self.Get()) m->InitCallback();
            },
            [self = engine::Ref<SocialSdkManager>(this)](bool shown) {
                if (auto* m = self.Get()) m->OnHideGame(shown);
            });
}

void SocialSdkManager::InitCallback() {
    if (svc::Social().IsInitialized())
        engine::Log::Info("Social SDK initialized");
    else
        engine::Log::Info("Failed to initialize the social SDK");
}

void SocialSdkManager::OnHideGame(bool isGameShown) {
    // The flag is true when the game is visible again, despite the method's name. Coming back sets
    // 1.0, not the scale from before the hide.
    engine::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

DH_REGISTER_COMPONENT(AnalyticsCoreManager, Singletone<AnalyticsCoreManager>) {
    t.Op<&AnalyticsCoreManager::RunMainThreadCallBack>("RunMainThreadCallBack");
    t.Op<&AnalyticsCoreManager::RunManagersMainThreadCallBack>("RunManagersMainThreadCallBack");
}

DH_REGISTER_COMPONENT(SocialSdkManager, Singletone<SocialSdkManager>) {}

}  // namespace duskhouse
