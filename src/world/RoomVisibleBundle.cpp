#include "world/RoomVisibleBundle.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "world/RoomVisibleHandler.h"

namespace duskhouse {

void RoomVisibleBundle::Start() {
    allVisibles.clear();
    for (auto* e : gameObject().GetComponentsInChildren<VisibleElement>(true)) allVisibles.emplace_back(e);
    // A zone's contact can come before this first frame (physics runs first, and a
    // piece built under the child or a scene arriving on a physics frame meets the
    // child at once): the room entered then is the one to show.
    if (RoomVisibleHandler* current = nextVisibleRoom.Get())
        SetVisible(current->GetVisibleElements());
    else
        HideAll();
}

void RoomVisibleBundle::HideAll() {
    for (auto& e : allVisibles)
        if (auto* p = e.Get()) p->ControlVisiable(false, invisibleTime);
}

void RoomVisibleBundle::SetVisible(const std::vector<engine::Ref<VisibleElement>>& targetVisibles) {
    for (auto& e : allVisibles) {
        VisibleElement* p = e.Get();
        if (!p) continue;
        // Matches by identity, so a listed element that is not in allVisibles is left untouched.
        const bool visible = std::any_of(targetVisibles.begin(), targetVisibles.end(),
                                         [p](const auto& t) { return t.Get() == p; });
        p->ControlVisiable(visible, visible ? visibleTime : invisibleTime);
    }
}

void RoomVisibleBundle::EnterRoom(RoomVisibleHandler* roomHandler) {
    if (!roomHandler) return;
    // Entering B while A is current only records B. When the child then leaves A, ExitRoom finds B
    // current and shows it.
    if (!nextVisibleRoom) SetVisible(roomHandler->GetVisibleElements());
    nextVisibleRoom = roomHandler;
}

void RoomVisibleBundle::ExitRoom(RoomVisibleHandler* roomHandler) {
    RoomVisibleHandler* current = nextVisibleRoom.Get();
    if (!current) return;
    if (current != roomHandler) {
        SetVisible(current->GetVisibleElements());
        return;
    }
    // The child left the current room itself, so no room is current and the next EnterRoom shows
    // its room at once.
    nextVisibleRoom = nullptr;
    HideAll();
}

DH_REGISTER_COMPONENT(RoomVisibleBundle, engine::Component) {
    using T = RoomVisibleBundle;
    t.Field<&T::visibleTime>("visibleTime");
    t.Field<&T::invisibleTime>("invisibleTime");
}

}  // namespace duskhouse
