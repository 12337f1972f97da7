/*
 * Copies the followed object's x and y to this transform in LateUpdate, keeping the z read in
 * Awake, and sets the view size once on devices that are not touch-first.
 */
#include "player/MainCamera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"

namespace duskhouse {

void MainCamera::Awake() {
    if (!engine::Device::IsTouchFirst()) {
        engine::Camera* cam = GetComponent<engine::Camera>();
        // Only the view size falls back to the main camera; the position always moves this object.
        if (!cam) cam = engine::Camera::main();
        if (cam) cam->orthographicSize = pcPlatformCameraSize;
    }
    cameraTrans = &transform();
    firstZ = cameraTrans->position().z;
}

void MainCamera::LateUpdate() {
    engine::GameObject* p = playerTrans.Get();
    if (!p) return;
    const engine::Vector3 c = p->transform().position();
    cameraTrans->SetPosition({c.x, c.y, firstZ});
}

DH_REGISTER_COMPONENT(MainCamera, engine::Component) {
    t.Field<&MainCamera::pcPlatformCameraSize>("pcPlatformCameraSize");
    t.Field<&MainCamera::playerTrans>("playerTrans");
}

}  // namespace duskhouse
