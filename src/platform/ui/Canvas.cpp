/*
 * Keeps one process-wide list of enabled canvases and computes the screen scale of a canvas.
 * OnEnable appends with a fresh serial and OnDisable removes, so the list stays in enable order
 * and a re-enabled canvas moves to its end.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace engine {

DH_REGISTER_COMPONENT(Canvas, Component) {
    t.Field<&Canvas::sortingOrder>("sortingOrder");
    t.Field<&Canvas::scaleMode>("scaleMode");
    t.Field<&Canvas::referenceResolution>("referenceResolution");
    t.Field<&Canvas::matchWidthOrHeight>("matchWidthOrHeight");
    t.Field<&Canvas::scaleFactor>("scaleFactor");
}

namespace {
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> v;
    return v;
}
uint64_t gSerial = 0;
}  // namespace

float Canvas::ScaleFor(int screenWidth, int screenHeight) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1.0f;
    // Blending in log space keeps a 2x-wider, 2x-taller screen at exactly 2x.
    const float logW = std::log2(screenWidth / referenceResolution.x);
    const float logH = std::log2(screenHeight / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 1920x1080 reference, a 3840x1080 screen gives logs 1 and 0; a match of 0.5 then
    // yields 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

bool Canvas::isRootCanvas() const {
    // Only enabled canvases count, so disabling an outer canvas turns the one inside it into a
    // root.
    for (GameObject* o = gameObject().parent(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

void Canvas::OnEnable() {
    enableSerial_ = ++gSerial;
    Enabled().push_back(this);
}

void Canvas::OnDisable() {
    std::erase(Enabled(), this);
}

const std::vector<Canvas*>& Canvas::All() {
    return Enabled();
}

}  // namespace engine
