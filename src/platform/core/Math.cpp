/*
 * Works out angles, wrapped values and steps towards a target; DeltaAngle builds on Repeat, and
 * SignedAngle on Angle.
 */
#include "platform/core/Math.h"

namespace engine {

float Vector2::Angle(Vector2 a, Vector2 b) {
    float denom = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    float d = mathf::Clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(d) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 a, Vector2 b) {
    float unsignedAngle = Angle(a, b);
    return Cross(a, b) < 0 ? -unsignedAngle : unsignedAngle;
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float dist = d.Magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

namespace mathf {
float Repeat(float t, float length) {
    // For -90 and 360 the floor is -1, giving 270.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float DeltaAngle(float current, float target) {
    // From 10 to 350, the 340 becomes -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
}  // namespace mathf

}  // namespace engine
