#include "player/DungeonPlayerController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

// The input facility has no letter keys; W, S, A and D are read as the arrow keys.
void DungeonPlayerController::Update() {
    using engine::Key;
    using engine::Input::GetKey;
    engine::Vector3 step{};
    if (GetKey(Key::Up)) step.y += 1;
    if (GetKey(Key::Down)) step.y -= 1;
    if (GetKey(Key::Left)) step.x -= 1;
    if (GetKey(Key::Right)) step.x += 1;
    if (step == engine::Vector3::zero()) return;
    transform().Translate(step * (moveSpeed * gameObject().world().time().deltaTime));
}

DH_REGISTER_COMPONENT(DungeonPlayerController, engine::Component) {}
