#pragma once
// One room zone: a trigger covering the room that tells its bundle when the child
// enters and leaves it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "world/VisibleElement.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class RoomVisibleBundle;

class RoomVisibleHandler : public engine::Component {
public:
    engine::Ref<RoomVisibleBundle> bundle;
    // The room's objects and the ghosts placed in it (scene data).
    std::vector<engine::Ref<engine::GameObject>> visibleObjects;
    std::vector<engine::Ref<engine::GameObject>> visibleGhostObjects;
    // Built on creation: every element on those objects and their descendants,
    // inactive ones included (an element found twice is listed twice).
    std::vector<engine::Ref<VisibleElement>> visibles;

    const std::vector<engine::Ref<VisibleElement>>& GetVisibleElements() const { return visibles; }

protected:
    void Awake() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
};

}  // namespace duskhouse
