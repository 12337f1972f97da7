#pragma once
// Calls its list on every frame in which the flashlight's beam line (10 units from
// the flashlight along its up axis) hits a collider on the layers of checkMask.

#include "platform/core/Callback.h"
#include "world/Object.h"

namespace duskhouse {

class Object_RaycastTarget : public Object {
public:
    static constexpr float kRayLength = 10.0f;

    int checkMask = 0;  // layer mask
    engine::CallbackList<> onRaycast;

protected:
    void Update() override;
};

}  // namespace duskhouse
