#pragma once
// One eye of the portrait: while the child is inside the watched area the eye moves
// to the matching spot of its own small area, else it drifts back to rest.

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class Object_FrameEye : public Object {
public:
    // Corners of the area the eye moves in, and its rest position.
    engine::Ref<engine::GameObject> eyeRangeLeftBottomPos;
    engine::Ref<engine::GameObject> eyeRangeRightTopPos;
    engine::Ref<engine::GameObject> eyeDefaultPos;
    // Corners of the area in which the eye follows the child.
    engine::Ref<engine::GameObject> playerRangeLeftBottomPos;
    engine::Ref<engine::GameObject> playerRangeRightTopPos;

    // Worked out on the first frame.
    engine::Vector3 targetPos;
    engine::Vector3 playerRangeCenterPos;
    engine::Vector3 eyeRangeCenterPos;
    float eyePlayerRangeRate = 0;

    static constexpr float kFollow = 5.0f;  // share of the way per second

protected:
    void Start() override;
    void Update() override;

private:
    bool ready_ = false;
};

}  // namespace duskhouse
