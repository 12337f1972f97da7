#pragma once
// Lets a callback list set the child's flashlight level with a fade.

#include "player/Player.h"
#include "world/Object.h"

namespace duskhouse {

class Object_ControlFlashLight : public Object {
public:
    float fadeTime = 1.0f;
    Player::FlashLightType controlType = Player::FlashLightType::OffFade;

    void ControlFlashLight();
};

}  // namespace duskhouse
