/*
 * Forwards funnelType to the EventLogManager when the registered SendFunnelEvent operation is
 * called; without a manager it logs a warning with the object's path and the name of the step, and
 * the event is dropped, not kept for later.
 */
#include "world/Object_SendFunnelEvent.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "services/EventLogManager.h"

namespace duskhouse {

void Object_SendFunnelEvent::SendFunnelEvent() {
    if (EventLogManager* log = EventLogManager::Instance())
        log->SendFunnelEvent(funnelType);
    else
        engine::Log::Warning(gameObject().Path() + ": Object_SendFunnelEvent: no EventLogManager; '" +
                             std::string(ToString(funnelType)) + "' is not reported");
}

DH_REGISTER_COMPONENT(Object_SendFunnelEvent, engine::Component) {
    t.Field<&Object_SendFunnelEvent::funnelType>("funnelType");
    t.Op<&Object_SendFunnelEvent::SendFunnelEvent>("SendFunnelEvent");
}

}  // namespace duskhouse
