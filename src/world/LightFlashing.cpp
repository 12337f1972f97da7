/*
 * Drives a group of lights through sequences: enabling starts a flicker loop, disabling stops
 * everything, and a fade replaces whatever was running. The flicker writes one shared level to the
 * whole group, while a fade runs one sequence per light or sprite and changes only alpha. A
 * completed fade-in leads back into the flicker; a completed fade-out leaves its target disabled.
 */
#include "world/LightFlashing.h"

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
// Counts a running flicker loop for as long as its frame lives.
struct LoopCounter {
    // The count follows the coroutine frame, so it also drops when a loop is stopped from outside
    // and never reaches its end. Copying is deleted because a copy would decrement without having
    // incremented.
    explicit LoopCounter(int& n) : count(n) { ++count; }
    ~LoopCounter() { --count; }
    LoopCounter(const LoopCounter&) = delete;
    LoopCounter& operator=(const LoopCounter&) = delete;
    int& count;
};
}  // namespace

void LightFlashing::Awake() {
    lights.clear();
    lightSprites.clear();
    for (auto* l : gameObject().GetComponentsInChildren<Light2D>(false)) lights.emplace_back(l);
    for (auto* s : gameObject().GetComponentsInChildren<LightSprite2D>(false)) lightSprites.emplace_back(s);
}

void LightFlashing::OnEnable() {
    StartSequence(FlickerCor());
}

void LightFlashing::OnDisable() {
    StopAllSequences();
}

void LightFlashing::ControlOnOff(bool isOn) {
    for (auto& l : lights)
        if (auto* p = l.Get()) p->SetEnabled(isOn);
    for (auto& s : lightSprites)
        if (auto* p = s.Get()) p->SetEnabled(isOn);
}

void LightFlashing::SetLevel(float level) {
    for (auto& l : lights)
        if (auto* p = l.Get()) p->color.a = level;
    // Lights take the level as alpha, unclamped; sprites stay opaque and show it as a grey clamped
    // to 0..1, so 0.3 gives {0.3, 0.3, 0.3, 1}.
    const float grey = engine::mathf::Clamp01(level);
    for (auto& s : lightSprites)
        if (auto* p = s.Get()) p->color = {grey, grey, grey, 1};
}

engine::Sequence LightFlashing::FlickerCor() {
    LoopCounter counter(flickerLoops_);
    for (;;) {
        SetLevel(onLightA);
        // With time at 2 the bright phase lasts 1 to 4 seconds.
        co_await engine::WaitSeconds{engine::GetRandom().Range(time * 0.5f, time * 2.0f)};
        SetLevel(offLightA);
        co_await engine::WaitSeconds{0.1f};
    }
}

void LightFlashing::FadeLights(bool fadeIn, float fadeTime) {
    // Must come first: a flicker or an earlier fade left running would keep overwriting the
    // colours faded here.
    StopAllSequences();
    for (auto& l : lights)
        if (l) StartSequence(FadeCor<Light2D>(l, fadeIn, fadeTime));
    for (auto& s : lightSprites)
        if (s) StartSequence(FadeCor<LightSprite2D>(s, fadeIn, fadeTime));
}

template <class T>
engine::Sequence LightFlashing::FadeCor(engine::Ref<T> target, bool fadeIn, float fadeTime) {
    if (!target) co_return;
    target->SetEnabled(true);
    const engine::Color start = target->color;
    const float goal = fadeIn ? onLightA : 0.0f;
    float elapsed = 0;
    // A fadeTime of 0 or less skips the loop, so nothing is divided by zero and the colour stays
    // as it was before the final step.
    while (elapsed < fadeTime) {
        elapsed += engine::World::Current().time().deltaTime;
        // The target may be destroyed between frames, so the handle is resolved again after each
        // wait.
        T* t = target.Get();
        if (!t) co_return;
        t->color = {start.r, start.g, start.b, engine::mathf::Lerp(start.a, goal, elapsed / fadeTime)};
        co_await engine::NextFrame{};
    }
    T* t = target.Get();
    if (!t) co_return;
    if (fadeIn)
        StartSequence(FlickerCor());
    else
        t->SetEnabled(false);
}

DH_REGISTER_COMPONENT(LightFlashing, engine::Component) {
    t.Field<&LightFlashing::onLightA>("onLightA");
    t.Field<&LightFlashing::offLightA>("offLightA");
    t.Field<&LightFlashing::time>("time");
    t.Op<&LightFlashing::ControlOnOff>("ControlOnOff");
    t.Op<&LightFlashing::FadeInLights>("FadeInLights");
    t.Op<&LightFlashing::FadeOutLights>("FadeOutLights");
}

}  // namespace duskhouse
