#pragma once
// Starts the analytics service. Its start-up check completes on a worker thread,
// which only records the result and queues the callbacks; the queue is taken under
// one lock and run on the main thread after the frame's updates.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Singletone.h"
#include "platform/services/Analytics.h"

namespace duskhouse {

class AnalyticsCoreManager : public Singletone<AnalyticsCoreManager> {
public:
    using Action = std::function<void()>;

    // True after a successful start (written by the worker, read on the main thread).
    bool isUseable() const;

    // Starts the service; exactly one of the callbacks (either may be empty) runs on
    // the main thread once the check is done.
    void Init(Action successCallBack, Action failedCallBack);
    // Queues an action for the main thread (thread-safe); an empty one is ignored.
    void AddCallBack(Action callBack);
    // Run and clear the queued actions now.
    void RunMainThreadCallBack();
    void RunManagersMainThreadCallBack();
    std::shared_ptr<engine::services::AnalyticsApp> App() const;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // Shared with the worker so a late completion after destruction is harmless.
    struct State {
        std::mutex lock;
        std::vector<Action> mainThreadCallBack;
        bool isUseable = false;
        std::shared_ptr<engine::services::AnalyticsApp> app;
        bool alive = true;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Starts the social SDK; the SDK may hide the game, which pauses it.
class SocialSdkManager : public Singletone<SocialSdkManager> {
public:
    void InitCallback();
    void OnHideGame(bool isGameShown);

protected:
    void Awake() override;
};

}  // namespace duskhouse
