/*
 * Builds tweens that change a UI component's colour or alpha through getter and setter closures
 * handed to Tweens(). The Image and Text overloads forward to the Graphic ones, while CanvasGroup
 * has its own body because its alpha is a plain field, not part of a colour.
 */
#include "platform/ui/UITweens.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace engine {

namespace {
// Makes a tween with no target, zero duration and an empty driver, then kills it, so that callers
// get a non-null pointer even when there is nothing to animate.
TweenPtr Finished(const char* what) {
    Log::Warning(std::string(what) + ": no target; nothing to tween");
    auto t = std::make_shared<Tween>(nullptr, Ref<Object>(), 0.0f, Tween::Driver{});
    t->Kill();
    return t;
}
}  // namespace

TweenPtr DOFade(Graphic* g, float endAlpha, float duration) {
    if (!g) return Finished("DOFade");
    return Tweens().To(
        g, g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, endAlpha, duration);
}

TweenPtr DOFade(Image* image, float endAlpha, float duration) {
    return DOFade(static_cast<Graphic*>(image), endAlpha, duration);
}

TweenPtr DOFade(Text* text, float endAlpha, float duration) {
    return DOFade(static_cast<Graphic*>(text), endAlpha, duration);
}

TweenPtr DOFade(CanvasGroup* group, float endAlpha, float duration) {
    if (!group) return Finished("DOFade");
    return Tweens().To(
        group, group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, endAlpha,
        duration);
}

TweenPtr DOColor(Graphic* g, Color endColor, float duration) {
    if (!g) return Finished("DOColor");
    return Tweens().To(
        g, g, [g] { return g->color; }, [g](Color c) { g->color = c; }, endColor, duration);
}

TweenPtr DOColor(Image* image, Color endColor, float duration) {
    return DOColor(static_cast<Graphic*>(image), endColor, duration);
}

}  // namespace engine
