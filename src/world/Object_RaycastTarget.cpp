/*
 * Casts a ray from the player's flashlight along its up axis on each update and runs the list for
 * as long as something is hit, not just on first contact. The hit is not compared with this
 * object, so checkMask decides what counts.
 */
#include "world/Object_RaycastTarget.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Physics2D.h"
#include "player/Player.h"

namespace duskhouse {

void Object_RaycastTarget::Update() {
    Player* player = Player::Instance();
    engine::GameObject* flash = player ? player->flashlightTrans.Get() : nullptr;
    if (!flash) return;
    const engine::Vector3 from = flash->transform().position();
    const engine::Vector3 up = flash->transform().up();
    auto hit = engine::Physics2D::Raycast({from.x, from.y}, {up.x, up.y}, kRayLength, checkMask);
    if (hit.collider) onRaycast.Invoke();
}

DH_REGISTER_COMPONENT(Object_RaycastTarget, Object) {
    t.Field<&Object_RaycastTarget::checkMask>("checkMask");
    t.Field<&Object_RaycastTarget::onRaycast>("onRaycast");
}

}  // namespace duskhouse
