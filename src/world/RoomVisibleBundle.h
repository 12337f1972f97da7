#pragma once
// A group of rooms of which only the one the child stands in is shown: every other
// element of the group is hidden (sprites black, lights out). Room zones report the
// child entering and leaving; where two zones overlap in a doorway, the room left
// behind stays shown until the child has left its zone.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "world/VisibleElement.h"

namespace duskhouse {

class RoomVisibleHandler;

class RoomVisibleBundle : public engine::Component {
public:
    // Filled on the first frame: every element on this object and its descendants,
    // inactive ones included.
    std::vector<engine::Ref<VisibleElement>> allVisibles;
    float visibleTime = 0.1f;    // seconds, fade of elements being shown
    float invisibleTime = 0.1f;  // seconds, fade of elements being hidden
    // The current room; none at start.
    engine::Ref<RoomVisibleHandler> nextVisibleRoom;

    void EnterRoom(RoomVisibleHandler* roomHandler);
    void ExitRoom(RoomVisibleHandler* roomHandler);
    // Shows exactly the listed elements of the bundle and hides the rest; every
    // element is addressed, also those that do not change.
    void SetVisible(const std::vector<engine::Ref<VisibleElement>>& targetVisibles);
    void HideAll();

protected:
    void Start() override;
};

}  // namespace duskhouse
