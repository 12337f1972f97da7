/*
 * Sends the game's analytics events. The public senders end in Send, which builds the basic
 * parameters anew for each event, appends the caller's extras and hands the list to the analytics
 * service. SendAnalyticsEvent, SendFunnelEvent and SendGameOverEvent go through SendCustomEvent,
 * which turns the event type into its name. The progress values are read from DataManager at the
 * moment of sending, so they show the state at that point.
 */
#include "services/EventLogManager.h"

#include "core/DataManager.h"
#include "core/SettingsKeys.h"
#include "platform/core/Reflection.h"
#include "platform/core/Settings.h"
#include "platform/device/Device.h"
#include "platform/services/Services.h"

namespace duskhouse {

namespace svc = engine::services;

namespace {
std::string_view GhostName(GhostType type) {
    // There is no default case: a value outside the listed ones falls through to UNKNOWN.
    switch (type) {
        case GhostType::MOM:
            return "MOM";
        case GhostType::DAD:
            return "DAD";
        case GhostType::BABY:
            return "BABY";
        case GhostType::GRANDFATHER:
            return "GRANDFATHER";
        case GhostType::GRANDMOTHER:
            return "GRANDMOTHER";
    }
    return "UNKNOWN";
}

const char* Bool(bool value) {
    return value ? "True" : "False";
}
}  // namespace

void EventLogManager::Awake() {
    AwakeSingletone();
}

void EventLogManager::Start() {
    svc::Analytics().SetUserId(engine::Device::DeviceUniqueIdentifier());
}

bool EventLogManager::IsNewUser() {
    auto& store = engine::GetSettings();
    // The version is written only when none is stored, so a player whose settings hold another
    // version keeps that text and reads as not new.
    if (!SettingsKeys::IsStored(store, SettingsKeys::installVer))
        store.SetString(SettingsKeys::installVer, kInstallVersion);
    return store.GetString(SettingsKeys::installVer) == kInstallVersion;
}

std::vector<AnalyticsParameter> EventLogManager::GetBasicParameterList() const {
    // Without a DataManager the event still goes out, with False, 0 and not_start in place of the
    // progress values.
    const DataManager* data = DataManager::Instance();
    std::vector<AnalyticsParameter> list;
    list.reserve(8);
    list.push_back({"uid", engine::Device::DeviceUniqueIdentifier()});
    // IsNewUser may write installVer, so building this list can change the settings.
    list.push_back({"is_new_user", Bool(IsNewUser())});
    list.push_back({"is_no_ads", Bool(data && data->isPurchasNoAds)});
    list.push_back({"gameCount", std::to_string(data ? data->GameCount() : 0)});
    list.push_back({"retry", std::to_string(data ? data->retryCount : 0)});
    list.push_back({"allRetryCount", std::to_string(data ? data->AllRetryCount() : 0)});
    list.push_back({"createdMap", data ? data->currentCreatedMapName : std::string("not_start")});
    return list;
}

void EventLogManager::Send(std::string_view name, const std::vector<AnalyticsParameter>& extra) {
    auto params = GetBasicParameterList();
    // Nothing removes duplicates: an extra named like a basic parameter is sent as a second entry.
    params.insert(params.end(), extra.begin(), extra.end());
    svc::Analytics().LogEvent(name, params);
}

void EventLogManager::SendCustomEvent(AnalyticsEventType eventType,
                                      const std::vector<AnalyticsParameter>& extra) {
    Send(ToString(eventType), extra);
}

void EventLogManager::SendCustomEvent(FunnelEventType eventType,
                                      const std::vector<AnalyticsParameter>& extra) {
    Send(ToString(eventType), extra);
}

void EventLogManager::SendAnalyticsEvent(AnalyticsEventType eventType) {
    SendCustomEvent(eventType, {});
}

void EventLogManager::SendFunnelEvent(FunnelEventType eventType) {
    SendCustomEvent(eventType, {});
}

void EventLogManager::SendGameOverEvent(GhostType ghostType) {
    SendCustomEvent(AnalyticsEventType::game_over, {{"ghost_type", std::string(GhostName(ghostType))}});
}

DH_REGISTER_COMPONENT(EventLogManager, Singletone<EventLogManager>) {
    t.Op<&EventLogManager::SendAnalyticsEvent>("SendAnalyticsEvent");
    t.Op<&EventLogManager::SendFunnelEvent>("SendFunnelEvent");
    t.Op<&EventLogManager::SendGameOverEvent>("SendGameOverEvent");
}

}  // namespace duskhouse
