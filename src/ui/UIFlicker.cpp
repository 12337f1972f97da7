/*
 * Picks a random target alpha at random intervals and eases the graphic towards it.
 */
#include "ui/UIFlicker.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/ui/Graphic.h"

namespace duskhouse {

void UIFlicker::Update() {
    auto* g = gameObject().GetComponent<engine::Graphic>();
    if (!g) return;
    float dt = engine::Time::unscaledDeltaTime();
    wait_ -= dt;
    if (wait_ <= 0) {
        target_ = minAlpha + (maxAlpha - minAlpha) * Next();
        // With interval 0.12 the wait falls between 0.036 and 0.12 seconds.
        wait_ = interval * (0.3f + 0.7f * Next());
    }
    // At 60 frames a second this covers 0.3 of the gap; the cap prevents overshoot on long frames.
    current_ += (target_ - current_) * std::min(1.0f, dt * 18.0f);
    g->color.a = current_;
}

DH_REGISTER_COMPONENT(UIFlicker, engine::Component) {
    t.Field<&UIFlicker::minAlpha>("minAlpha");
    t.Field<&UIFlicker::maxAlpha>("maxAlpha");
    t.Field<&UIFlicker::interval>("interval");
}

}  // namespace duskhouse
