/*
 * Reads and writes the stored display choices and turns them into what the player sees. Brightness
 * is split at 0.5: above it LightGain raises the lighting's display gain, below it a black image
 * is blended over the picture. The overlay reads the setting again on each update, so a new value
 * needs no notification, while the display mode is pushed to the render system when set and once
 * at start.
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
#include "platform/lighting/LightingSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"

namespace duskhouse {

namespace DesktopChoices {

float Brightness() {
    float v = engine::GetSettings().GetFloat(SettingsKeys::brightness, 0.5f);
    // NaN needs its own test: std::clamp compares, every comparison with NaN is false, and NaN
    // would pass through.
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
    if (auto* rs = engine::GetRenderSystem())
        if (rs->isFullscreen() != DesktopChoices::Fullscreen())
            rs->SetFullscreen(DesktopChoices::Fullscreen());
}

float DesktopChoices::LightGain(float brightness) {
    const float d = std::clamp(brightness, 0.0f, 1.0f) - 0.5f;
    // With kBrightestGain at 2.6, brightness 0.75 gives d = 0.25 and a gain of 1 + 0.5 * 1.6 =
    // 1.8.
    return d > 0 ? 1.0f + d * 2.0f * (kBrightestGain - 1.0f) : 1.0f;
}

void BrightnessOverlay::Update() {
    float b = DesktopChoices::Brightness();
    float d = b - 0.5f;
    // Brighter lifts the light, not the dark: a grey wash over the picture would turn
    // the unlit house grey and hide the beam's edge.
    if (auto* lighting = engine::LightingSystem::Get(gameObject().world()))
        lighting->SetDisplayGain(DesktopChoices::LightGain(b));
    auto* image = gameObject().GetComponent<engine::Image>();
    if (!image) return;
    // The small margin keeps the image off for values just under the middle, where the darkening
    // would be hardly visible.
    bool show = d < -0.01f;
    if (image->enabled() != show) image->SetEnabled(show);
    if (!show) return;
    image->raycastTarget = false;
    // Brightness 0 gives d = -0.5 and alpha 0.6, so the darkest setting still lets the picture
    // through.
    image->color = engine::Color{0, 0, 0, -d * 1.2f};
}

void InputHints::Update() {
    bool pad = engine::Input::GamepadConnected();
    // Each object is switched just when its state disagrees with the gamepad's presence.
    if (auto* k = keyboard.Get(); k && k->activeSelf() == pad) k->SetActive(!pad);
    if (auto* g = gamepad.Get(); g && g->activeSelf() != pad) g->SetActive(pad);
}

DH_REGISTER_COMPONENT(DesktopSettings, engine::Component) {}
DH_REGISTER_COMPONENT(InputHints, engine::Component) {
    t.Field<&InputHints::keyboard>("keyboard");
    t.Field<&InputHints::gamepad>("gamepad");
}
DH_REGISTER_COMPONENT(BrightnessOverlay, engine::Component) {}

}  // namespace duskhouse
