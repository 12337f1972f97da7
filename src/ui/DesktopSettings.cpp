/*
 * Stores the brightness and display mode and applies them. The display mode takes effect when it
 * is set and again at start; the brightness is read back every frame and turned into the tint of
 * an overlay image. A separate component swaps keyboard and gamepad hints according to whether a
 * gamepad is connected.
 */
#include "ui/DesktopSettings.h"

#include <algorithm>
#include <cmath>

#include "core/SettingsKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Settings.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"

namespace DesktopChoices {

float Brightness() {
    float v = engine::GetSettings().GetFloat(SettingsKeys::brightness, 0.5f);
    // NaN needs its own test, because its comparisons are false and std::clamp would pass it
    // through.
    return std::isnan(v) ? 0.5f : std::clamp(v, 0.0f, 1.0f);
}
void SetBrightness(float value) {
    engine::GetSettings().SetFloat(SettingsKeys::brightness,
                                   std::isnan(value) ? 0.5f : std::clamp(value, 0.0f, 1.0f));
}
bool Fullscreen() {
    return GetStoredBool(SettingsKeys::isFullScreen, false);
}
void SetFullscreen(bool fullscreen) {
    SetStoredBool(SettingsKeys::isFullScreen, fullscreen);
    if (auto* rs = engine::GetRenderSystem()) rs->SetFullscreen(fullscreen);
}

}  // namespace DesktopChoices

void DesktopSettings::Start() {
    if (engine::Device::IsMobile()) return;
    // The modes are compared first so that a window already in the stored mode is not switched
    // again.
    if (auto* rs = engine::GetRenderSystem())
        if (rs->isFullscreen() != DesktopChoices::Fullscreen())
            rs->SetFullscreen(DesktopChoices::Fullscreen());
}

void BrightnessOverlay::Update() {
    auto* image = gameObject().GetComponent<engine::Image>();
    if (!image) return;
    float b = DesktopChoices::Brightness();
    // Brightness 0 gives d = -0.5 and black at alpha 0.6; brightness 1 gives d = 0.5 and grey-blue
    // at alpha 0.175. Within 0.01 of the middle the image is off.
    float d = b - 0.5f;
    bool show = std::fabs(d) > 0.01f;
    if (image->enabled() != show) image->SetEnabled(show);
    if (!show) return;
    // The image must not catch the pointer input meant for the controls beneath it.
    image->raycastTarget = false;
    // Darkening goes further than lifting: a lifted black quickly looks washed out.
    image->color = d < 0 ? engine::Color{0, 0, 0, -d * 1.2f} : engine::Color{0.55f, 0.6f, 0.75f, d * 0.35f};
}

void InputHints::Update() {
    bool pad = engine::Input::GamepadConnected();
    if (auto* k = keyboard.Get(); k && k->activeSelf() == pad) k->SetActive(!pad);
    if (auto* g = gamepad.Get(); g && g->activeSelf() != pad) g->SetActive(pad);
}

DH_REGISTER_COMPONENT(DesktopSettings, engine::Component) {}
DH_REGISTER_COMPONENT(InputHints, engine::Component) {
    t.Field<&InputHints::keyboard>("keyboard");
    t.Field<&InputHints::gamepad>("gamepad");
}
DH_REGISTER_COMPONENT(StartCalls, engine::Component) {
    t.Field<&StartCalls::onStart>("onStart");
}
DH_REGISTER_COMPONENT(BrightnessOverlay, engine::Component) {}
