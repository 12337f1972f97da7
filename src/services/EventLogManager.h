#pragma once
// Analytics events: six gameplay events and four funnel events, each sent with the
// basic parameters that describe the device and the player's progress.
//
//   EventLogManager::Instance()->SendAnalyticsEvent(AnalyticsEventType::create_map);
//   EventLogManager::Instance()->SendFunnelEvent(FunnelEventType::gain_flash);
//   EventLogManager::Instance()->SendGameOverEvent(GhostType::MOM);

#include <string>
#include <vector>

#include "core/GhostType.h"
#include "core/Singletone.h"
#include "platform/services/Analytics.h"
#include "services/ServiceTypes.h"

namespace duskhouse {

using AnalyticsParameter = engine::services::EventParameter;

class EventLogManager : public Singletone<EventLogManager> {
public:
    static constexpr const char* kInstallVersion = "1.0.0";

    void SendAnalyticsEvent(AnalyticsEventType eventType);
    void SendFunnelEvent(FunnelEventType eventType);
    // Basic parameters, then the extra ones in order.
    void SendCustomEvent(AnalyticsEventType eventType, const std::vector<AnalyticsParameter>& extra);
    void SendCustomEvent(FunnelEventType eventType, const std::vector<AnalyticsParameter>& extra);
    // game_over with "ghost_type".
    void SendGameOverEvent(GhostType ghostType);

    // Stores "installVer" on first use; true while it reads the current version.
    static bool IsNewUser();
    // uid, is_new_user, is_no_ads, gameCount, retry, allRetryCount, createdMap.
    std::vector<AnalyticsParameter> GetBasicParameterList() const;

protected:
    void Awake() override;
    void Start() override;

private:
    void Send(std::string_view name, const std::vector<AnalyticsParameter>& extra);
};

}  // namespace duskhouse
