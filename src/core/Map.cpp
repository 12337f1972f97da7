/*
 * Sets up a map piece: its music boxes are handed to the MusicBoxController, and its rooms are
 * switched on or off from a list of numbers. Start does the first part; ActiveRooms is a separate
 * call, registered as an operation. It turns the activeRooms text into two-digit strings, gathers
 * the objects with "__" in their names and activates those whose name contains one of the strings.
 */
#include "core/Map.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "world/MusicBox.h"
#include "world/MusicBoxController.h"

namespace duskhouse {

// The offset from the anchor to the map: a map at x 10 with its anchor at x 4 gives x 6.
engine::Vector3 Map::GetCreatedPos() const {
    const engine::GameObject* anchor = createdPos.Get();
    if (!anchor) return {};
    return transform().position() - anchor->transform().position();
}

void Map::Start() {
    if (musicBoxs.empty()) return;
    MusicBoxController* boxes = MusicBoxController::Instance();
    if (!boxes) {
        engine::Log::Warning(gameObject().Path() +
                             ": Map.musicBoxs: no MusicBoxController; the boxes stay silent");
        return;
    }
    for (size_t i = 0; i < musicBoxs.size(); ++i) {
        if (MusicBox* b = musicBoxs[i].Get())
            boxes->AddMusicBox(b);
        else  // a gap in the route: the boxes after it still count
            engine::Log::Warning(gameObject().Path() + ": Map.musicBoxs[" + std::to_string(i) +
                                 "]: no music box; skipped");
    }
}

namespace {

// The result is a view into the caller's text, so that text must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void CollectNamed(engine::GameObject* o, std::vector<engine::GameObject*>& out) {
    // An object without the marker is passed over, but its children are still searched.
    if (o->name.find("__") != std::string::npos) out.push_back(o);
    for (engine::GameObject* c : o->children()) CollectNamed(c, out);
}

}  // namespace

void Map::ActiveRooms() {
    if (activeRooms.empty()) return;
    std::vector<std::string> numbers;
    std::string_view rest = activeRooms;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view part = Trim(rest.substr(0, comma));
        int value = 0;
        const auto [end, err] = std::from_chars(part.data(), part.data() + part.size(), value);
        // from_chars stops at the first character that cannot belong to the number, so end must
        // reach the end of the part: "3a" is refused. A trailing comma leaves one empty part,
        // which is logged too.
        if (part.empty() || err != std::errc() || end != part.data() + part.size()) {
            // A bad entry is skipped; the good ones still count.
            engine::Log::Warning(gameObject().Path() + ": Map.activeRooms: '" + std::string(part) +
                                 "' is not a room number in \"" + activeRooms + "\"; skipped");
        } else {
            char buf[16];
            // Pads to at least two digits, so "3, 12, 3" leaves "03" and "12" in numbers.
            std::snprintf(buf, sizeof buf, "%02d", value);
            std::string formatted = buf;
            bool seen = false;
            for (const auto& n : numbers) seen = seen || n == formatted;
            if (!seen) numbers.push_back(std::move(formatted));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Collected first: activating a room runs its hooks, which may change the tree.
    std::vector<engine::GameObject*> rooms;
    CollectNamed(&gameObject(), rooms);
    for (engine::GameObject* room : rooms) {
        bool match = false;
        // With no usable number nothing matches, and the collected rooms are all switched off.
        for (const auto& n : numbers) match = match || room->name.find(n) != std::string::npos;
        if (room->activeSelf() != match) room->SetActive(match);
    }
}

DH_REGISTER_COMPONENT(Map, engine::Component) {
    t.Field<&Map::musicBoxs>("musicBoxs");
    t.Field<&Map::activeRooms>("activeRooms");
    t.Field<&Map::createdPos>("createdPos");
    t.Op<&Map::ActiveRooms>("ActiveRooms");
}

DH_REGISTER_COMPONENT(Map_Final, Map) {}

}  // namespace duskhouse
