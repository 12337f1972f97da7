#include "player/DungeonPlayerController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace duskhouse {

// A test mover, not connected to the player: W/S along y, A/D along x.
void DungeonPlayerController::Update() {
    using engine::Key;
    using engine::Input::GetKey;
    engine::Vector3 step{};
    if (GetKey(Key::W)) step.y += 1;
    if (GetKey(Key::S)) step.y -= 1;
    if (GetKey(Key::A)) step.x -= 1;
    if (GetKey(Key::D)) step.x += 1;
    if (step == engine::Vector3::zero()) return;
    transform().Translate(step * (moveSpeed * gameObject().world().time().deltaTime));
}

DH_REGISTER_COMPONENT(DungeonPlayerController, engine::Component) {}

}  // namespace duskhouse
