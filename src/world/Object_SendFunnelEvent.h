#pragma once
// Lets a callback list report a step of the player's progress to analytics.

#include "platform/core/Component.h"
#include "services/ServiceTypes.h"

namespace duskhouse {

class Object_SendFunnelEvent : public engine::Component {
public:
    FunnelEventType funnelType{};

    void SendFunnelEvent();
};

}  // namespace duskhouse
