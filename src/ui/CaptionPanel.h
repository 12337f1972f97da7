#pragma once
// Sound captions: a short translated line for a sound the player must hear, with a
// marker for the side it comes from, shown while the sound plays and captions are
// on (stored as "isActiveCaption", on until the player turns them off).
//
// Sounds opt in from scene data with a SoundCaption next to their AudioSource (or
// naming a sound-manager effect). The panel sits on a screen canvas and owns a few
// line labels; the newest sound takes the top line.

#include <string>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace duskhouse {

enum class CaptionDirection : int32_t { Around = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

// Where a sound at `emitter` is heard from by a listener at `listener` (world units).
// Within `nearRadius` (or for an unplaced sound) it is Around.
CaptionDirection DirectionOf(engine::Vector3 listener, engine::Vector3 emitter, float nearRadius);

class CaptionPanel : public Singletone<CaptionPanel> {
public:
    // Scene data: the line labels, top first.
    std::vector<engine::Ref<engine::Text>> lines;
    // Closer than this to the listener a sound gets no side marker.
    float nearRadius = 1.5f;

    // The stored switch.
    static bool CaptionsOn();
    static void SetCaptionsOn(bool on);

    // Called every frame a captioned sound plays. `owner` identifies the sound (one
    // line per owner); `placed` is false for sounds with no position (music, the
    // sound manager's effects). The line stays `holdSeconds` after the last report,
    // so a short sound is still readable.
    void Report(const void* owner, const std::string& captionKey, engine::Vector3 worldPosition, bool placed,
                float holdSeconds);

    // What the lines show now (for tests and the screenshot check).
    struct Entry {
        const void* owner = nullptr;
        std::string key;
        std::string text;
        CaptionDirection direction = CaptionDirection::Around;
        double lastSeen = 0;
        double firstSeen = 0;
        float hold = 0;
    };
    const std::vector<Entry>& entries() const { return entries_; }

    // The text a line shows for a caption: the marker on the sound's side.
    static std::string Decorate(const std::string& text, CaptionDirection direction);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    std::vector<Entry> entries_;
};

}  // namespace duskhouse
