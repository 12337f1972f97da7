#pragma once
// On the intro's waking panel: the child standing up, two steps, a woman's breath;
// at its end the panel goes and the game scene loads.

#include "platform/core/Component.h"

namespace duskhouse {

class StartShow_OpenEye : public engine::Component {
public:
    void PlayStandSound();
    void PlayFoot1Sound();
    void PlayFoot2Sound();
    void PlayFemaleBreathing();
    void EndShow();
};

}  // namespace duskhouse
