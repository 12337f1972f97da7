/*
 * Wraps the platform's tracking prompt and drives a panel shown ahead of it. OpenIDFA stores the
 * caller's callback; OnClickedOK hides the panel and either answers at once or registers a
 * one-shot listener and requests the prompt. The prompt's answer goes to the entries in the shared
 * Listeners list, and the one-shot entry removes itself by id.
 */
#include "services/AppTrackingTransparency.h"

#include <vector>

#include "platform/core/EngineConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/services/Services.h"

namespace duskhouse {

namespace svc = engine::services;

namespace Orbis::Platform::Permission {

namespace {
using Status = AppTrackingTransparency::AuthorizationStatus;

struct Registration {
    int id;
    AppTrackingTransparency::Listener fn;
};
std::vector<Registration>& Listeners() {
    static std::vector<Registration> listeners;
    return listeners;
}
// Ids start at 1 and count up, so a removed id is not handed out again and 0 matches no
// registration.
int nextId = 1;

std::string PlatformName() {
    return engine::Device::IsMobile() ? "Android" : "Desktop";
}

void NotSupported() {
    engine::Log::Info("Platform '" + PlatformName() + "' not supported");
}
}  // namespace

Status AppTrackingTransparency::TrackingAuthorizationStatus() {
    auto& prompt = svc::TrackingPrompt();
    // NOT_DETERMINED also stands for a platform without the prompt.
    if (!prompt.IsSupported()) return Status::NOT_DETERMINED;
    // The cast relies on both enums giving the same numbers to the same states.
    return static_cast<Status>(prompt.TrackingAuthorizationStatus());
}

void AppTrackingTransparency::RequestTrackingAuthorization() {
    auto& prompt = svc::TrackingPrompt();
    if (!prompt.IsSupported()) {
        NotSupported();
        return;
    }
    prompt.RequestTrackingAuthorization([](svc::AuthorizationStatus s) {
        auto copy = Listeners();  // a listener may remove itself
        // Entries come from the copy, so one added or removed by a listener takes effect from the
        // next answer, and a listener that removes itself is not destroyed while running.
        for (auto& r : copy) r.fn(static_cast<Status>(s));
    });
}

std::string AppTrackingTransparency::IdentifierForAdvertising() {
    auto& prompt = svc::TrackingPrompt();
    if (!prompt.IsSupported()) {
        NotSupported();
        return "";
    }
    return prompt.IdentifierForAdvertising();
}

void AppTrackingTransparency::UpdateConversionValue(int value) {
    if (auto& prompt = svc::TrackingPrompt(); prompt.IsSupported()) prompt.UpdateConversionValue(value);
}

void AppTrackingTransparency::RegisterAppForAdNetworkAttribution() {
    if (auto& prompt = svc::TrackingPrompt(); prompt.IsSupported())
        prompt.RegisterAppForAdNetworkAttribution();
}

int AppTrackingTransparency::AddAuthorizationRequestDone(Listener listener) {
    Listeners().push_back({nextId, std::move(listener)});
    return nextId++;
}

void AppTrackingTransparency::RemoveAuthorizationRequestDone(int id) {
    std::erase_if(Listeners(), [id](const Registration& r) { return r.id == id; });
}

void IDFAMainPanel::OpenIDFA(std::function<void(Status)> callback) {
    authCallback = std::move(callback);
    ActivePanel(true);
}

void IDFAMainPanel::OnClickedOK() {
    ActivePanel(false);
    // The panel is hidden and the member emptied before the callback runs, so a callback that
    // opens the panel again keeps it visible and keeps the new callback.
    auto callback = std::move(authCallback);
    authCallback = nullptr;
    // The second test is needed because an unsupported platform reports NOT_DETERMINED too.
    if (AppTrackingTransparency::TrackingAuthorizationStatus() != Status::NOT_DETERMINED ||
        !svc::TrackingPrompt().IsSupported()) {
        // Asked before, or no prompt here: the answer is already known.
        if (callback) callback(AppTrackingTransparency::TrackingAuthorizationStatus());
        return;
    }
    // The id is known only after registration, but the listener needs it to remove itself, so both
    // share one int: if the call returns 3, *id becomes 3 and the listener removes entry 3.
    auto id = std::make_shared<int>(0);
    *id = AppTrackingTransparency::AddAuthorizationRequestDone([id, callback](Status s) {
        AppTrackingTransparency::RemoveAuthorizationRequestDone(*id);
        if (callback) callback(s);
    });
    // Requested last, so the listener is in place even if the answer comes at once.
    AppTrackingTransparency::RequestTrackingAuthorization();
}

void IDFAMainPanel::ActivePanel(bool active) {
    gameObject().SetActive(active);
}

void IDFAManager::OpenIDFA(std::function<void(Status)> callback) {
    // With no panel set, only the warning is logged and the callback is not called.
    if (auto* panel = idfaPanel.Get())
        panel->OpenIDFA(std::move(callback));
    else
        engine::Log::Warning("IDFAManager: no tracking panel is set");
}

Status IDFAManager::GetNowIDFAStatus() const {
    return AppTrackingTransparency::TrackingAuthorizationStatus();
}

}  // namespace Orbis::Platform::Permission

using Orbis::Platform::Permission::IDFAMainPanel;
using Orbis::Platform::Permission::IDFAManager;
DH_REGISTER_COMPONENT(IDFAMainPanel, engine::Component) {
    t.Field<&IDFAMainPanel::titleText>("titleText");
    t.Field<&IDFAMainPanel::contentsText>("contentsText");
    t.Op<&IDFAMainPanel::OnClickedOK>("OnClickedOK");
    t.Op<&IDFAMainPanel::ActivePanel>("ActivePanel");
}
DH_REGISTER_COMPONENT(IDFAManager, engine::Component) {
    t.Field<&IDFAManager::idfaPanel>("idfaPanel");
}

}  // namespace duskhouse
