/*
 * Turns an object's shape into points at which light is sampled, and stores and announces the
 * measured amount. SamplePoints starts from the collider outline, or a box or single point without
 * one. Report keeps an amount and calls the listeners, while lightAmount measures by itself only
 * if nothing was stored since the receiver was enabled.
 */
#include "platform/lighting/LightEventReceiver2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/lighting/ColliderShape_internal.h"
#include "platform/lighting/LightRegistry_internal.h"
#include "platform/lighting/LightingSystem.h"

namespace engine {

namespace {

// Counts the edges that a ray from p towards +x crosses; an odd count means p is inside.
bool Inside(Vector2 p, const std::vector<Vector2>& poly) {
    bool inside = false;
    size_t n = poly.size();
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2& a = poly[i];
        const Vector2& b = poly[j];
        // Having one end above p and the other not counts a shared corner once and skips level
        // edges, so the division below is never by zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

}  // namespace

void LightEventReceiver2D::SamplePoints(std::vector<Vector2>& out) const {
    out.clear();
    std::vector<Vector2> shape;
    bool closed = true;
    if (!lighting::ColliderOutline(gameObject(), shape, &closed)) {
        const Transform& t = transform();
        if (size.x <= 0 || size.y <= 0) {
            out.push_back(t.TransformPoint(Vector3(offset)));
            return;
        }
        Vector2 h = size * 0.5f;
        for (Vector2 c : {Vector2{-h.x, -h.y}, Vector2{h.x, -h.y}, Vector2{h.x, h.y}, Vector2{-h.x, h.y}})
            shape.push_back(t.TransformPoint(Vector3(offset + c)));
    }
    if (!closed) {  // an open chain has no inside: its points and midpoints
        // A chain of 3 points gives 5 samples.
        for (size_t i = 0; i < shape.size(); ++i) {
            out.push_back(shape[i]);
            if (i + 1 < shape.size()) out.push_back((shape[i] + shape[i + 1]) * 0.5f);
        }
        return;
    }
    if (shape.size() < 3) {
        Vector2 sum;
        for (auto& p : shape) sum += p;
        out.push_back(shape.empty() ? Vector2(transform().position())
                                    : sum / static_cast<float>(shape.size()));
        return;
    }
    // A fixed grid over the shape's bounds, cell centres inside the shape: the same
    // points every frame for a shape that does not move.
    Vector2 lo = shape[0], hi = shape[0];
    for (auto& p : shape) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    int n = sampleGrid < 1 ? 1 : (sampleGrid > 8 ? 8 : sampleGrid);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The half step aims at cell centres: bounds from 0 to 4 with n = 4 give 0.5, 1.5, 2.5
            // and 3.5.
            Vector2 p{lo.x + (hi.x - lo.x) * (i + 0.5f) / n, lo.y + (hi.y - lo.y) * (j + 0.5f) / n};
            if (Inside(p, shape)) out.push_back(p);
        }
    if (out.empty()) {  // a shape thinner than the grid
        Vector2 sum;
        for (auto& p : shape) sum += p;
        out.push_back(sum / static_cast<float>(shape.size()));
    }
}

float LightEventReceiver2D::lightAmount() const {
    if (!measured_ && isActiveAndEnabled()) {
        // Caches the result from a const getter. Unlike Report, this does not call the listeners.
        auto* self = const_cast<LightEventReceiver2D*>(this);
        self->amount_ = LightingSystem::MeasureNow(*this);
        self->measured_ = true;
    }
    return amount_;
}

void LightEventReceiver2D::Report(float amount) {
    // Stored before the listeners run, so one that calls lightAmount reads the new value.
    amount_ = amount;
    measured_ = true;
    onLightAmount.Invoke(amount);
}

void LightEventReceiver2D::OnEnable() {
    // Forces a new measurement after re-enabling; while disabled, lightAmount returns the last
    // amount.
    measured_ = false;
    lighting::RegistryFor(gameObject().world()).receivers.Add(this);
}
void LightEventReceiver2D::OnDisable() {
    lighting::RegistryFor(gameObject().world()).receivers.Remove(this);
}

DH_REGISTER_COMPONENT(LightEventReceiver2D, Component) {
    t.Field<&LightEventReceiver2D::threshold>("threshold");
    t.Field<&LightEventReceiver2D::sampleGrid>("sampleGrid");
    t.Field<&LightEventReceiver2D::includeAmbient>("includeAmbient");
    t.Field<&LightEventReceiver2D::size>("size");
    t.Field<&LightEventReceiver2D::offset>("offset");
    t.Field<&LightEventReceiver2D::onLightAmount>("onLightAmount");
}

}  // namespace engine
