#include "ui/CaptionPanel.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsKeys.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "ui/LocalizationManager.h"

namespace duskhouse {

// Only x and y count. The 0.75 widens the share of the sides: an offset of (3, 3.5) gives Right
// because 3 >= 2.625, while (3, 4.5) gives Up because 3 < 3.375.
CaptionDirection DirectionOf(engine::Vector3 listener, engine::Vector3 emitter, float nearRadius) {
    float dx = emitter.x - listener.x, dy = emitter.y - listener.y;
    if (dx * dx + dy * dy <= nearRadius * nearRadius) return CaptionDirection::Around;
    // Sides win over up and down: stereo tells left from right, so the marker should too.
    if (std::fabs(dx) >= std::fabs(dy) * 0.75f)
        return dx < 0 ? CaptionDirection::Left : CaptionDirection::Right;
    return dy > 0 ? CaptionDirection::Up : CaptionDirection::Down;
}

bool CaptionPanel::CaptionsOn() {
    // On until the player turns them off: the sounds are how the house shows the way,
    // and a player who cannot hear them must still be able to read them.
    return GetStoredBool(SettingsKeys::isActiveCaption, true);
}
void CaptionPanel::SetCaptionsOn(bool on) {
    SetStoredBool(SettingsKeys::isActiveCaption, on);
}

std::string CaptionPanel::Decorate(const std::string& text, CaptionDirection direction) {
    switch (direction) {
        case CaptionDirection::Left:
            return "◀  " + text;
        case CaptionDirection::Right:
            return text + "  ▶";
        case CaptionDirection::Up:
            return "▲  " + text;
        case CaptionDirection::Down:
            return "▼  " + text;
        default:
            return text;
    }
}

void CaptionPanel::Awake() {
    if (!AwakeSingletone()) return;
    for (auto& l : lines)
        if (l) l->SetText("");
}

void CaptionPanel::Report(const void* owner, const std::string& captionKey, engine::Vector3 worldPosition,
                          bool placed, float holdSeconds) {
    double now = gameObject().world().time().unscaledTime;
    engine::Vector3 listener = worldPosition;
    if (auto* cam = engine::Camera::main()) listener = cam->gameObject().transform().position();
    CaptionDirection dir =
        placed ? DirectionOf(listener, worldPosition, nearRadius) : CaptionDirection::Around;
    // One line per caption: two sources of the same sound (Dad's two feet) share it,
    // the one heard last placing the marker.
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == captionKey; });
    if (it == entries_.end())
        it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.owner == owner; });
    if (it == entries_.end()) {
        Entry e;
        e.owner = owner;
        e.firstSeen = now;
        entries_.insert(entries_.begin(), e);
        it = entries_.begin();
    }
    if (it->key != captionKey) {
        it->key = captionKey;
        it->text = Translate(captionKey);
    }
    it->direction = dir;
    it->lastSeen = now;
    it->hold = holdSeconds;
}

void CaptionPanel::LateUpdate() {
    double now = gameObject().world().time().unscaledTime;
    bool on = CaptionsOn();
    std::erase_if(entries_, [&](const Entry& e) { return !on || now - e.lastSeen > e.hold; });
    for (size_t i = 0; i < lines.size(); ++i) {
        engine::Text* label = lines[i].Get();
        if (!label) continue;
        std::string want =
            i < entries_.size() ? Decorate(entries_[i].text, entries_[i].direction) : std::string();
        if (label->text != want) {
            label->SetText(std::move(want));
            UseLanguageFont(*label);
        }
    }
}

DH_REGISTER_COMPONENT(CaptionPanel, Singletone<CaptionPanel>) {
    t.Field<&CaptionPanel::lines>("lines");
    t.Field<&CaptionPanel::nearRadius>("nearRadius");
}

}  // namespace duskhouse
