#pragma once
// Keeps the camera on the child: every frame at the child's x and y, at the depth the
// camera had when created. Off phones the view size comes from pcPlatformCameraSize.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace duskhouse {

class MainCamera : public engine::Component {
public:
    float pcPlatformCameraSize = 5.0f;
    engine::Ref<engine::GameObject> playerTrans;
    engine::Transform* cameraTrans = nullptr;
    float firstZ = 0;

protected:
    void Awake() override;
    // After the child moved this frame.
    void LateUpdate() override;
};

}  // namespace duskhouse
