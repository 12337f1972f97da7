/*
 * Moves the alpha of the lights and sprites gathered in Awake, either by fades or by one blink
 * loop, not both at once. FadeAll stops whatever runs and fades each target; a fade that ends
 * above 0 with useBlink set calls Blink, which stops the remaining fades and starts the loop.
 * blinkOnAlpha is both the goal of switching on and the loop's bright level, so a change to it
 * affects both. holders_ only keeps the loop from dimming.
 */
#include "world/VisibleElement_Light.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightSprite2D.h"

namespace duskhouse {

using engine::Light2D;
using engine::LightSprite2D;

namespace {

void WriteAlpha(Light2D* light, float alpha) {
    light->color.a = alpha;
    light->SetEnabled(alpha > 0);
}
// Unlike a light, a sprite keeps its enabled state here; FadeOne and FadeCor switch it.
void WriteAlpha(LightSprite2D* sprite, float alpha) {
    sprite->color.a = alpha;
}

}  // namespace

void VisibleElement_Light::Awake() {
    lights.clear();
    lightSprites.clear();
    initColor.clear();
    for (auto* l : gameObject().GetComponentsInChildren<Light2D>(false)) {
        lights.emplace_back(l);
        // Filled in step with lights, so that initColor[i] belongs to lights[i] in ChangeColor.
        initColor.push_back(l->color);
    }
    for (auto* s : gameObject().GetComponentsInChildren<LightSprite2D>(false)) lightSprites.emplace_back(s);
}

void VisibleElement_Light::OnEnable() {
    if (useBlink) Blink();
}

void VisibleElement_Light::OnDisable() {
    StopAllSequences();
}

void VisibleElement_Light::ControlVisiable(bool isVisible, float fadeTime) {
    // A request made while isRootOn is false is dropped, not stored; setting the flag again does
    // not replay it.
    if (isRootOn) ControlOnOff(isVisible, fadeTime);
}

void VisibleElement_Light::ControlOnOffRoot(bool isOn) {
    isRootOn = isOn;
}

void VisibleElement_Light::ControlOnOff(bool isOn, float time) {
    FadeAll(isOn ? blinkOnAlpha : 0.0f, time);
}

void VisibleElement_Light::ControlOnOffImmediate(bool isOn) {
    // FadeAll also stops sequences, but not when both lists are empty.
    StopAllSequences();
    ControlOnOff(isOn, 0);
}

void VisibleElement_Light::ChangeLightAlpha(float alphaValue, float time) {
    // A change that lands in a blink's dim phase fades from the bright level: caught
    // there, the beam would otherwise climb out of the dark over the whole fade.
    if (IsBlinking()) SetAlphaAll(blinkOnAlpha);
    // Stored before the fade, because the blink that may follow it reads the new bright level.
    blinkOnAlpha = alphaValue;
    FadeAll(alphaValue, time);
}

void VisibleElement_Light::Blink() {
    // Ends fades as well as an earlier loop, so loops never pile up. useBlink is not checked here;
    // it governs only the automatic starts.
    StopAllSequences();
    blinkCor_ = StartSequence(BlinkCor());
}

void VisibleElement_Light::ChangeColor(bool change) {
    for (size_t i = 0; i < lights.size(); ++i) {
        Light2D* l = lights[i].Get();
        if (!l) continue;
        const engine::Color& c = change ? changeColor : (i < initColor.size() ? initColor[i] : l->color);
        // Alpha is kept, since the fades and the blink control it.
        l->color = {c.r, c.g, c.b, l->color.a};
    }
    Blink();
}

void VisibleElement_Light::SetAlphaAll(float alpha) {
    for (auto& l : lights)
        if (auto* p = l.Get()) WriteAlpha(p, alpha);
    for (auto& s : lightSprites)
        if (auto* p = s.Get()) WriteAlpha(p, alpha);
}

void VisibleElement_Light::FadeAll(float alpha, float time) {
    if (lights.empty() && lightSprites.empty()) return;
    StopAllSequences();
    // Copies: a fade that ends at once may restart the blink, which walks the lists.
    auto ls = lights;
    auto ss = lightSprites;
    for (auto& l : ls)
        if (auto* p = l.Get()) FadeOne(p, alpha, time);
    for (auto& s : ss)
        if (auto* p = s.Get()) FadeOne(p, alpha, time);
}

template <class T>
void VisibleElement_Light::FadeOne(T* target, float alpha, float time) {
    if (time > 0) {
        // WriteAlpha does not enable sprites, so one switched off earlier would otherwise fade in
        // unseen.
        if (alpha > 0) target->SetEnabled(true);
        StartSequence(FadeCor<T>(engine::Ref<T>(target), alpha, time));
        return;
    }
    WriteAlpha(target, alpha);
    target->SetEnabled(alpha > 0);
    if (alpha > 0 && useBlink) Blink();
}

template <class T>
engine::Sequence VisibleElement_Light::FadeCor(engine::Ref<T> target, float alpha, float time) {
    if (!target) co_return;
    const float startAlpha = target->color.a;
    float elapsed = 0;
    // Time is added before the write: from 1 to 0 over 1 s at 0.25 s a frame, the alphas are 0.75,
    // 0.5, 0.25 and 0. The target is looked up again after each wait, as it may be gone by then.
    while (elapsed < time) {
        elapsed += engine::World::Current().time().deltaTime;
        T* t = target.Get();
        if (!t) co_return;
        WriteAlpha(t, engine::mathf::Lerp(startAlpha, alpha, elapsed / time));
        co_await engine::NextFrame{};
    }
    T* t = target.Get();
    if (!t) co_return;
    if (alpha <= 0)
        t->SetEnabled(false);
    else if (useBlink)
        Blink();  // stops this sequence too; nothing follows
}

void VisibleElement_Light::HoldSteady(bool hold) {
    // A release with no hold left is ignored, so the count stays at 0 or above: true, true, false,
    // false gives 1, 2, 1, 0.
    if (!hold && holders_ == 0) return;
    holders_ += hold ? 1 : -1;
    // Only the first hold needs to brighten, and only a running blink is touched, so a fade or a
    // switched-off light is left as it is.
    if (hold && holders_ == 1 && IsBlinking()) SetAlphaAll(blinkOnAlpha);
}

engine::Sequence VisibleElement_Light::BlinkCor() {
    for (;;) {
        // Decided once per round: letting go in mid-phase dims again only from the next round.
        const bool dims = holders_ == 0 && blinkOffAlpha != blinkOnAlpha;
        SetAlphaAll(dims ? blinkOffAlpha : blinkOnAlpha);
        if (dims) onBlinkOffEvent.Invoke();
        co_await engine::WaitSeconds{blinkOffTime};
        SetAlphaAll(blinkOnAlpha);
        // A blinkTime of 2 gives a bright phase of 1 to 4 seconds; the default 0 gives no added
        // wait.
        co_await engine::WaitSeconds{engine::GetRandom().Range(blinkTime * 0.5f, blinkTime * 2.0f)};
    }
}

DH_REGISTER_COMPONENT(VisibleElement_Light, VisibleElement) {
    using T = VisibleElement_Light;
    t.Field<&T::onBlinkOffEvent>("onBlinkOffEvent");
    t.Field<&T::useBlink>("useBlink");
    t.Field<&T::blinkOnAlpha>("blinkOnAlpha");
    t.Field<&T::blinkOffAlpha>("blinkOffAlpha");
    t.Field<&T::blinkTime>("blinkTime");
    t.Field<&T::blinkOffTime>("blinkOffTime");
    t.Field<&T::isRootOn>("isRootOn");
    t.Field<&T::changeColor>("changeColor");
    t.Op<&T::ControlOnOffRoot>("ControlOnOffRoot");
    t.Op<&T::ControlOnOffImmediate>("ControlOnOffImmediate");
    t.Op<&T::Blink>("Blink");
    t.Op<&T::ChangeColor>("ChangeColor");
    t.Op<&T::ControllBlinkOnAlpha>("ControllBlinkOnAlpha");
    t.Op<&T::ControllBlinkOffAlpha>("ControllBlinkOffAlpha");
    t.Op<&T::ControllBlinkTime>("ControllBlinkTime");
    t.Op<&T::ControllBlinkOffTime>("ControllBlinkOffTime");
    t.Op<&T::FadeOn>("FadeOn");
    t.Op<&T::FadeOff>("FadeOff");
}

// Fields and operations come from the base type's registration.
DH_REGISTER_COMPONENT(VisibleElement_Light_Flash, VisibleElement_Light) {}

}  // namespace duskhouse
