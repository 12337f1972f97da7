#pragma once
// Animation-event hook kept for the animations that call it; it plays nothing.

#include "audio/SoundTypes.h"
#include "platform/core/Component.h"

namespace duskhouse {

class AniFunc_PlaySound : public engine::Component {
public:
    SFX sfx = SFX::FootGround;

    // Does nothing: the footsteps come from the player's own sequence.
    void PlayFootSound() {}
};

}  // namespace duskhouse
