#pragma once
// A trigger zone that runs its callback lists with the other collider on contact
// begin, stay and end; with checkPlayer only the child sets it off.

#include "platform/core/Callback.h"
#include "world/Object.h"

namespace engine {
class Collider2D;
}

namespace duskhouse {

class Object_Trigger : public Object {
public:
    engine::CallbackList<engine::Collider2D*> onTriggerEnter;
    engine::CallbackList<engine::Collider2D*> onTriggerStay;
    engine::CallbackList<engine::Collider2D*> onTriggerExit;
    bool checkPlayer = true;

protected:
    // Whether `other` may set this trigger off.
    bool Accepts(const engine::Collider2D& other) const;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
};

}  // namespace duskhouse
