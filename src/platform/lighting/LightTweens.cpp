/*
 * Builds tweens that drive a light's or light sprite's colour, alpha or intensity on the tweens of
 * the world its object belongs to. Both component types have a color member, so the alpha and
 * colour shortcuts share two templates, while intensity builds its tween directly. The getters and
 * setters hold a Ref and test it on each call.
 */
#include "platform/lighting/LightTweens.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightSprite2D.h"

namespace engine {

namespace {

// Weak handles: a tween never touches a component that is gone.
template <class C>
TweenPtr FadeAlpha(C* c, float end, float duration) {
    // Tested first because the world is reached through the component itself.
    if (!c) return nullptr;
    Ref<C> ref(c);
    return c->gameObject().world().tweens().To(
        c, c, [ref] { return ref ? ref->color.a : 0.0f; },
        [ref](float v) {
            // Writes alpha alone, so r, g and b can change independently during a fade.
            if (ref) ref->color.a = v;
        },
        end, duration);
}

template <class C>
TweenPtr ToColor(C* c, Color end, float duration) {
    if (!c) return nullptr;
    Ref<C> ref(c);
    return c->gameObject().world().tweens().To(
        c, c, [ref] { return ref ? ref->color : Color{}; },
        [ref](Color v) {
            // Writes alpha too, so it competes with a fade running on the same component.
            if (ref) ref->color = v;
        },
        end, duration);
}

}  // namespace

TweenPtr DOFade(Light2D* light, float endAlpha, float duration) {
    return FadeAlpha(light, endAlpha, duration);
}

TweenPtr DOIntensity(Light2D* light, float endIntensity, float duration) {
    if (!light) return nullptr;
    Ref<Light2D> ref(light);
    return light->gameObject().world().tweens().To(
        light, light, [ref] { return ref ? ref->intensity : 0.0f; },
        [ref](float v) {
            if (ref) ref->intensity = v;
        },
        endIntensity, duration);
}

TweenPtr DOColor(Light2D* light, Color endColor, float duration) {
    return ToColor(light, endColor, duration);
}
TweenPtr DOFade(LightSprite2D* sprite, float endAlpha, float duration) {
    return FadeAlpha(sprite, endAlpha, duration);
}
TweenPtr DOColor(LightSprite2D* sprite, Color endColor, float duration) {
    return ToColor(sprite, endColor, duration);
}

}  // namespace engine
