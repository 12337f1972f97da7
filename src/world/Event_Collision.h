#pragma once
// A solid body's contact lists, run with the collision record; with checkPlayer only
// collisions with the child count.

#include "platform/core/Callback.h"
#include "platform/core/Component.h"

namespace engine {
struct Collision2D;
}

namespace duskhouse {

class Event_Collision : public engine::Component {
public:
    engine::CallbackList<const engine::Collision2D*> onCollisionEnter;
    engine::CallbackList<const engine::Collision2D*> onCollisionStay;
    engine::CallbackList<const engine::Collision2D*> onCollisionExit;
    bool checkPlayer = true;

protected:
    void OnCollisionEnter2D(const engine::Collision2D& c) override;
    void OnCollisionStay2D(const engine::Collision2D& c) override;
    void OnCollisionExit2D(const engine::Collision2D& c) override;

private:
    bool Accepts(const engine::Collision2D& c) const;
};

}  // namespace duskhouse
