/*
 * Gathers the elements of the room's two object lists into one list on creation and reports the
 * player's entry and exit to the bundle. The bundle reads the list back through
 * GetVisibleElements, so elements added under those objects later are not part of it.
 */
#include "world/RoomVisibleHandler.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"
#include "world/RoomVisibleBundle.h"

namespace duskhouse {

namespace {

void Append(std::vector<engine::Ref<VisibleElement>>& out,
            const std::vector<engine::Ref<engine::GameObject>>& objects) {
    // Empty references are skipped. Repeated elements do not change the result, as the bundle only
    // tests whether an element is in the list.
    for (auto& o : objects)
        if (auto* obj = o.Get())
            for (auto* e : obj->GetComponentsInChildren<VisibleElement>(true)) out.emplace_back(e);
}

}  // namespace

void RoomVisibleHandler::Awake() {
    visibles.clear();
    Append(visibles, visibleObjects);
    Append(visibles, visibleGhostObjects);
    if (!bundle)
        engine::Log::Warning(gameObject().Path() +
                             ": RoomVisibleHandler.bundle: not set; the room switches nothing");
}

void RoomVisibleHandler::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* b = bundle.Get()) b->EnterRoom(this);
}

void RoomVisibleHandler::OnTriggerExit2D(engine::Collider2D& other) {
    if (!other.CompareTag("Player")) return;
    // Passing itself lets the bundle tell leaving the current room from leaving an overlapping
    // one.
    if (auto* b = bundle.Get()) b->ExitRoom(this);
}

DH_REGISTER_COMPONENT(RoomVisibleHandler, engine::Component) {
    using T = RoomVisibleHandler;
    t.Field<&T::bundle>("bundle");
    t.Field<&T::visibleObjects>("visibleObjects");
    t.Field<&T::visibleGhostObjects>("visibleGhostObjects");
}

}  // namespace duskhouse
