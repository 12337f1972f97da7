#pragma once
// The portrait as a whole: either its living eyes follow the child, or it hangs as
// a plain painting.

#include <vector>

#include "platform/core/Object.h"
#include "world/Object.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class Object_FrameEye;

class Object_FrameEyeParent : public Object {
public:
    std::vector<engine::Ref<Object_FrameEye>> eyes;
    bool isActiveEye = false;
    engine::Ref<engine::GameObject> generalFrame;  // shown when the eyes are not

protected:
    void Start() override;
};

}  // namespace duskhouse
