/*
 * Shows one footprint as two sprites: the under-light one has its alpha set directly, while Update
 * eases the on-light one towards one minus the light on the print. Enabling the object starts the
 * print, either lasting or on a timed fade. The fade shares currentFadingOut and colorA with
 * Update, as a ceiling on the on-light alpha, and ends by deactivating the object.
 */
#include "player/Footprint.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/render/SpriteRenderer.h"

namespace duskhouse {

using engine::SpriteRenderer;

namespace {
void SetAlpha(SpriteRenderer* s, float a) {
    if (s) s->color.a = a;
}
}  // namespace

void Footprint::HideBoth() {
    SetAlpha(footprintUnderLight.Get(), 0);
    SetAlpha(footprintOnLight.Get(), 0);
}

void Footprint::Awake() {
    HideBoth();
}

void Footprint::OnEnable() {
    if (isFadeOut) {
        StartSequence(FadeCor());
    } else {
        SetAlpha(footprintUnderLight.Get(), 1);
        SetAlpha(footprintOnLight.Get(), 0);
    }
}

void Footprint::OnDisable() {
    HideBoth();
}

void Footprint::Init(bool isRightFoot) {
    for (SpriteRenderer* s : {footprintUnderLight.Get(), footprintOnLight.Get()}) {
        if (!s) continue;
        engine::Transform& t = s->transform();
        engine::Vector3 scale = t.localScale();
        // The sign is set from the absolute value, not flipped, so calling Init again on a reused
        // print gives the right facing.
        scale.x = isRightFoot ? std::fabs(scale.x) : -std::fabs(scale.x);
        t.SetLocalScale(scale);
        t.SetLocalPosition({isRightFoot ? 0.2f : -0.2f, 0, 0});
        t.SetLocalRotation(isRightFoot ? -10.0f : 10.0f);
    }
}

void Footprint::Update() {
    if (isShowOnlyLight) return;
    SpriteRenderer* on = footprintOnLight.Get();
    if (!on) return;
    const float lit = lightEventReceiver ? lightEventReceiver->lightAmount() : 0.0f;
    float target = 1.0f - lit;
    if (currentFadingOut) target = std::min(target, colorA);
    // At 0.02 s a frame the factor is 0.2, so from 0 towards 1 the alpha goes 0.2, then 0.36. The
    // cap stops frames over 0.1 s from overshooting.
    const float factor = std::min(engine::World::Current().time().deltaTime * 10.0f, 1.0f);
    on->color.a += (target - on->color.a) * factor;
    // The lag must not leave the print darker than the fade allows.
    if (currentFadingOut) on->color.a = std::min(on->color.a, colorA);
}

engine::Sequence Footprint::FadeCor() {
    currentFadingOut = false;
    colorA = 0;
    SetAlpha(footprintUnderLight.Get(), 1);
    co_await engine::WaitSeconds{3.0f};
    // No wait lies between raising this flag and setting colorA below, so Update never caps the
    // print with the old zero.
    currentFadingOut = true;
    float t = 0.7f;
    while (t > 0) {
        t -= engine::World::Current().time().deltaTime;
        // With 0.35 s left the alpha is 0.5; the clamp makes the last step, where t drops below
        // zero, land on exactly 0.
        const float alpha = engine::mathf::Clamp01(t / 0.7f);
        colorA = alpha;
        SetAlpha(footprintUnderLight.Get(), alpha);
        if (SpriteRenderer* on = footprintOnLight.Get()) on->color.a = std::min(on->color.a, colorA);
        co_await engine::NextFrame{};
    }
    co_await engine::WaitSeconds{0.7f};
    currentFadingOut = false;
    colorA = 0;
    HideBoth();
    co_await engine::NextFrame{};
    gameObject().SetActive(false);
}

DH_REGISTER_COMPONENT(Footprint, engine::Component) {
    t.Field<&Footprint::isShowOnlyLight>("isShowOnlyLight");
    t.Field<&Footprint::isFadeOut>("isFadeOut");
    t.Field<&Footprint::footprintUnderLight>("footprintUnderLight");
    t.Field<&Footprint::footprintOnLight>("footprintOnLight");
    t.Field<&Footprint::lightEventReceiver>("lightEventReceiver");
    t.Op<&Footprint::Init>("Init");
}

}  // namespace duskhouse
