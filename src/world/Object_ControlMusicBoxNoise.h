#pragma once
// Callback target that switches the music box emitter's noise mode.

#include "world/Object.h"

namespace duskhouse {

class Object_ControlMusicBoxNoise : public Object {
public:
    void ControlMusicBoxNoise(bool isActive);
    // Forms without an argument for callback lists.
    void ActiveNoise() { ControlMusicBoxNoise(true); }
    void InactiveNoise() { ControlMusicBoxNoise(false); }
};

}  // namespace duskhouse
