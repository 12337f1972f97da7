#pragma once
// The choices a desktop player expects next to the game's own settings: display mode
// and brightness (stored). DesktopSettings on the managers' object applies the
// stored display mode at start; BrightnessOverlay on a screen canvas image shows
// the stored brightness.

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace duskhouse {

namespace DesktopChoices {
// 0..1, 0.5 shows the game as drawn (a damaged stored value is clamped).
float Brightness();
void SetBrightness(float value);
// How much stronger the lights are drawn at a brightness: 1 up to the middle, rising
// to kBrightestGain at the top (below the middle the overlay darkens the picture).
inline constexpr float kBrightestGain = 2.6f;
float LightGain(float brightness);
bool Fullscreen();
// Stores the choice and applies it to the window.
void SetFullscreen(bool fullscreen);
}  // namespace DesktopChoices

class DesktopSettings : public engine::Component {
protected:
    void Start() override;
};

// A full-screen image over everything: below the middle it darkens the picture; at or
// above the middle it is switched off (no fill cost) and the brightness lifts the
// lights of the world instead (LightingSystem::SetDisplayGain), so the dark stays dark.
class BrightnessOverlay : public engine::Component {
public:
    void Update() override;
};

// Shows the keyboard's control hints, or the gamepad's button glyphs while a gamepad
// is connected.
class InputHints : public engine::Component {
public:
    engine::Ref<engine::GameObject> keyboard;
    engine::Ref<engine::GameObject> gamepad;
    void Update() override;
};

}  // namespace duskhouse
