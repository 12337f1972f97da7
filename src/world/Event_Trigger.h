#pragma once
// A trigger zone that runs its callback lists for any collider (no tag check).

#include "platform/core/Callback.h"
#include "platform/core/Component.h"

namespace duskhouse {

class Event_Trigger : public engine::Component {
public:
    engine::CallbackList<engine::Collider2D*> onTriggerEnter;
    engine::CallbackList<engine::Collider2D*> onTriggerStay;
    engine::CallbackList<engine::Collider2D*> onTriggerExit;

protected:
    void OnTriggerEnter2D(engine::Collider2D& other) override { onTriggerEnter.Invoke(&other); }
    void OnTriggerStay2D(engine::Collider2D& other) override { onTriggerStay.Invoke(&other); }
    void OnTriggerExit2D(engine::Collider2D& other) override { onTriggerExit.Invoke(&other); }
};

}  // namespace duskhouse
