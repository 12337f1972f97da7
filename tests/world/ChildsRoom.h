#pragma once
// What a player sees of the room the child stands in: its bundle has it as the current
// room and its sprites wear their own colours, not the black of a hidden room.

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "world/RoomVisibleBundle.h"
#include "world/RoomVisibleHandler.h"
#include "world/VisibleElement_Object.h"

using namespace duskhouse;

namespace roomtest {

// Empty when the room under `at` shows; otherwise what is wrong, for the failure message.
inline std::string ChildsRoomShown(engine::World& world, engine::Vector3 at) {
    std::string why;
    for (RoomVisibleHandler* room : world.FindAll<RoomVisibleHandler>()) {
        auto* zone = room->GetComponent<engine::Collider2D>();
        RoomVisibleBundle* bundle = room->bundle.Get();
        if (!zone || !bundle || !zone->OverlapPoint({at.x, at.y})) continue;
        RoomVisibleHandler* current = bundle->nextVisibleRoom.Get();
        if (!current) {
            why += room->gameObject().Path() + ": its bundle has no current room; ";
            continue;
        }
        int black = 0, total = 0;
        for (auto& e : current->GetVisibleElements())
            if (auto* o = dynamic_cast<VisibleElement_Object*>(e.Get()))
                for (auto& s : o->faded.sprites)
                    if (engine::SpriteRenderer* sr = s.Get()) {
                        ++total;
                        black += sr->color == engine::Color::black();
                    }
        if (black == 0) return "";
        why += current->gameObject().Path() + ": " + std::to_string(black) + " of " + std::to_string(total) +
               " sprites black; ";
    }
    return why.empty() ? "no room zone under the child" : why;
}

}  // namespace roomtest
