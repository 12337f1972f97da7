/*
 * Forwards a noise switch to the current MusicBoxSound and drops it when there is none. The two
 * ops without an argument go through the same method.
 */
#include "world/Object_ControlMusicBoxNoise.h"

#include "platform/core/Reflection.h"
#include "world/MusicBoxSound.h"

namespace duskhouse {

void Object_ControlMusicBoxNoise::ControlMusicBoxNoise(bool isActive) {
    if (MusicBoxSound* sound = MusicBoxSound::Instance()) sound->ControlNoise(isActive);
}

DH_REGISTER_COMPONENT(Object_ControlMusicBoxNoise, Object) {
    using T = Object_ControlMusicBoxNoise;
    t.Op<&T::ControlMusicBoxNoise>("ControlMusicBoxNoise");
    t.Op<&T::ActiveNoise>("ActiveNoise");
    t.Op<&T::InactiveNoise>("InactiveNoise");
}

}  // namespace duskhouse
