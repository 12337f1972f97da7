#pragma once
// A test mover, not connected to Player: moves its own object 4 units per second
// along y for W / S and along x for A / D.

#include "platform/core/Component.h"

namespace duskhouse {

class DungeonPlayerController : public engine::Component {
public:
    float moveSpeed = 4.0f;

protected:
    void Update() override;
};

}  // namespace duskhouse
