#pragma once
// A sound effect with a number of uses (negative: unlimited), optionally delayed.

#include "audio/SoundTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace duskhouse {

class Object_Sound : public engine::Component {
public:
    float beforeDelayTime = 0.0f;  // seconds of game time before the sound
    int playCount = 0;             // uses; negative is unlimited
    int remainPlayCount = 0;       // uses left; starts at playCount on creation
    SFX playSfx{};

    // Plays the sound (after the delay) if a use is left; each call while a delay runs
    // plays once more on its own.
    void Play();

protected:
    void Awake() override { remainPlayCount = playCount; }

private:
    engine::Sequence DelayedPlay();
};

// Plays one sound effect through the sound manager at full volume and normal pitch.
void PlayObjectSfx(SFX sfx);

}  // namespace duskhouse
