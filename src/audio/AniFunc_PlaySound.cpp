/*
 * Makes the sfx field and the empty PlayFootSound operation reachable by name through reflection.
 */
#include "audio/AniFunc_PlaySound.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

DH_REGISTER_COMPONENT(AniFunc_PlaySound, engine::Component) {
    t.Field<&AniFunc_PlaySound::sfx>("sfx");
    t.Op<&AniFunc_PlaySound::PlayFootSound>("PlayFootSound");
}

}  // namespace duskhouse
