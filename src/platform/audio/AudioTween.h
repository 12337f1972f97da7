#pragma once
// Volume fades on the World's tweens (key: the source, so Kill(source) stops them).

#include "platform/core/Tween.h"

namespace engine {

class AudioSource;

// Tweens the source's volume from its value when the tween starts to `endVolume`
// over `duration` seconds of scaled time. Null source: null.
TweenPtr DOFade(AudioSource* source, float endVolume, float duration);

}  // namespace engine
