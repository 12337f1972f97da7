/*
 * Gathers the lights on waking and changes alpha through one setter, which also switches a light
 * off at zero; the fade calls that setter once a frame, so fading to zero leaves the light
 * disabled.
 */
#include "player/FlashLight.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"

namespace duskhouse {

void FlashLight::Awake() {
    lights.clear();
    for (auto* l : gameObject().GetComponentsInChildren<engine::Light2D>(true)) lights.emplace_back(l);
}

void FlashLight::SetLightAlpha(engine::Light2D* light, float alphaValue) {
    if (!light) return;
    light->color.a = alphaValue;
    light->SetEnabled(alphaValue > 0);
}

engine::Sequence FlashLight::FadeLightCor(engine::Ref<engine::Light2D> light, float alphaValue, float time,
                                          std::function<void()> /*callback*/) {
    if (!light) co_return;
    const float start = light->color.a;
    float elapsed = 0;
    while (elapsed < time) {
        // Time is added before the alpha is set: fading 1 to 0 over 1 s with 0.25 s frames first
        // sets 0.75.
        elapsed += engine::World::Current().time().deltaTime;
        if (!light) co_return;
        SetLightAlpha(light.Get(), engine::mathf::Lerp(start, alphaValue, elapsed / time));
        co_await engine::NextFrame{};
    }
}

DH_REGISTER_COMPONENT(FlashLight, engine::Component) {}

}  // namespace duskhouse
