#pragma once
// Opts a sound in to captions (scene data): while `source` plays (or, with no source,
// while the sound manager plays effect `sfx`) and captions are on, the caption panel
// shows the translation of `captionKey` with the side the sound comes from.
//
//   { "type": "AudioSource", "clip": "Breath", "spatialBlend": 1 },
//   { "type": "SoundCaption", "captionKey": "자막숨소리" }

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace duskhouse {

class SoundCaption : public engine::Component {
public:
    std::string captionKey;
    // None: the AudioSource on this object.
    engine::Ref<engine::AudioSource> source;
    // A sound-manager effect number (SFX), used when there is no source; -1: none.
    int sfx = -1;
    // Seconds the line stays after a short sound (shorter than this) stops; a longer
    // or looping sound's line ends with it.
    float holdSeconds = 1.0f;

    void Update() override;

protected:
    void Awake() override;
};

}  // namespace duskhouse
