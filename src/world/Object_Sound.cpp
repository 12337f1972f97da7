/*
 * Charges a use and plays a sound effect, at once or after a delay that runs as a sequence. Both
 * paths end in PlayObjectSfx, a free function that the trigger components call as well.
 */
#include "world/Object_Sound.h"

#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

void PlayObjectSfx(SFX sfx) {
    if (auto* sm = SoundManager::Instance())
        sm->PlaySFX(sfx, 1.0f, 1.0f, false);
    else
        engine::Log::Once("object-sfx-no-manager", engine::LogLevel::Warning,
                          "Object sound: no SoundManager in the scene, sound effects are silent");
}

void Object_Sound::Play() {
    if (playCount >= 0 && remainPlayCount <= 0) return;
    // Charged before the delay starts, so calls made during the wait count too: with playCount 2,
    // a third call returns at the check above.
    --remainPlayCount;
    if (beforeDelayTime > 0)
        StartSequence(DelayedPlay());
    else
        PlayObjectSfx(playSfx);
}

engine::Sequence Object_Sound::DelayedPlay() {
    co_await engine::WaitSeconds{beforeDelayTime};
    PlayObjectSfx(playSfx);
}

DH_REGISTER_COMPONENT(Object_Sound, engine::Component) {
    t.Field<&Object_Sound::beforeDelayTime>("beforeDelayTime");
    t.Field<&Object_Sound::playCount>("playCount");
    t.Field<&Object_Sound::playSfx>("playSfx");
    t.Op<&Object_Sound::Play>("Play");
}

}  // namespace duskhouse
