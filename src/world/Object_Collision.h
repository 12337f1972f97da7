#pragma once
// A solid body's contact lists, run with the collision record for any object.

#include "platform/core/Callback.h"
#include "world/Object.h"

namespace engine {
struct Collision2D;
}

namespace duskhouse {

class Object_Collision : public Object {
public:
    engine::CallbackList<const engine::Collision2D*> onCollisionEnter;
    engine::CallbackList<const engine::Collision2D*> onCollisionStay;
    engine::CallbackList<const engine::Collision2D*> onCollisionExit;

protected:
    // Listeners get the address of a record owned by the caller, so they should not keep it after
    // the call.
    void OnCollisionEnter2D(const engine::Collision2D& c) override { onCollisionEnter.Invoke(&c); }
    void OnCollisionStay2D(const engine::Collision2D& c) override { onCollisionStay.Invoke(&c); }
    void OnCollisionExit2D(const engine::Collision2D& c) override { onCollisionExit.Invoke(&c); }
};

}  // namespace duskhouse
