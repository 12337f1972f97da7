/*
 * Keeps a 2D object's placement in its parent's space and derives the world placement only when it
 * is asked for. The local setters store a value and mark this object and its whole subtree stale.
 * The next world read goes through World(), which rebuilds the cached matrix, refreshing stale
 * ancestors on the way up. World setters convert their input through the parent and end in the
 * local setters, so invalidation stays in one place. World rotation is summed from the stored
 * angles and not read back from the matrix.
 */
#include "platform/core/Transform.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

// Does not stop at children that are already stale: their version must rise with each change, even
// when nobody read the matrix in between.
void Transform::MarkDirty() {
    dirty_ = true;
    version_++;
    for (GameObject* c : owner_.children()) c->transform().MarkDirty();
}

const Transform::Affine& Transform::World() const {
    if (!dirty_) return world_;
    float rad = localRotation_ * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    Affine local;
    local.a = cs * localScale_.x;
    local.b = sn * localScale_.x;
    local.c = -sn * localScale_.y;
    local.d = cs * localScale_.y;
    local.tx = localPosition_.x;
    local.ty = localPosition_.y;
    local.tz = localPosition_.z;
    local.sz = localScale_.z;
    if (Transform* p = parent()) {
        const Affine& pw = p->World();
        Affine w;
        // Parent matrix times local matrix. A parent at (5, 0) turned 90 degrees has a=0, b=1,
        // c=-1, d=0, so a child at local (2, 0) lands at (5, 2).
        w.a = pw.a * local.a + pw.c * local.b;
        w.b = pw.b * local.a + pw.d * local.b;
        w.c = pw.a * local.c + pw.c * local.d;
        w.d = pw.b * local.c + pw.d * local.d;
        w.tx = pw.a * local.tx + pw.c * local.ty + pw.tx;
        w.ty = pw.b * local.tx + pw.d * local.ty + pw.ty;
        w.tz = pw.tz + local.tz * pw.sz;
        w.sz = pw.sz * local.sz;
        world_ = w;
    } else {
        world_ = local;
    }
    dirty_ = false;
    return world_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::position() const {
    const Affine& w = World();
    return {w.tx, w.ty, w.tz};
}

// Under a parent scaled to zero on x or y the inverse gives the origin, so the local position
// becomes zero.
void Transform::SetPosition(Vector3 worldPosition) {
    if (Transform* p = parent()) {
        SetLocalPosition(p->InverseTransformPoint(worldPosition));
    } else {
        SetLocalPosition(worldPosition);
    }
}

// The sum is not wrapped, so 350 under a parent at 20 reads 370. Scale, mirrored or not, plays no
// part.
float Transform::rotation() const {
    float r = localRotation_;
    for (Transform* p = parent(); p; p = p->parent()) r += p->localRotation_;
    return r;
}

void Transform::SetRotation(float worldDegrees) {
    float parentRot = 0;
    if (Transform* p = parent()) parentRot = p->rotation();
    SetLocalRotation(worldDegrees - parentRot);
}

// x and y are column lengths and lose their sign: a local scale of -2 reads as 2. z keeps its
// sign.
Vector3 Transform::lossyScale() const {
    const Affine& w = World();
    return {std::sqrt(w.a * w.a + w.b * w.b), std::sqrt(w.c * w.c + w.d * w.d), w.sz};
}

Vector3 Transform::up() const {
    float rad = rotation() * kDeg2Rad;
    return {-std::sin(rad), std::cos(rad), 0};
}

Vector3 Transform::right() const {
    float rad = rotation() * kDeg2Rad;
    return {std::cos(rad), std::sin(rad), 0};
}

void Transform::SetUp(Vector3 direction) {
    // The test is on squared length in the xy plane, so a direction along z alone also changes
    // nothing.
    if (Vector2(direction).SqrMagnitude() < 1e-12f) return;
    // +y rotated by r is (-sin r, cos r).
    SetRotation(std::atan2(-direction.x, direction.y) * kRad2Deg);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    const Affine& w = World();
    return {w.a * local.x + w.c * local.y + w.tx, w.b * local.x + w.d * local.y + w.ty,
            w.tz + local.z * w.sz};
}

// Applies rotation only, so the length of the direction is kept under any scale.
Vector3 Transform::TransformDirection(Vector3 localDir) const {
    float rad = rotation() * kDeg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    return {cs * localDir.x - sn * localDir.y, sn * localDir.x + cs * localDir.y, localDir.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Affine& w = World();
    float det = w.a * w.d - w.b * w.c;
    // A zero determinant means an axis is scaled flat and no inverse exists; returning here avoids
    // the division.
    if (std::fabs(det) < 1e-20f) return {};
    float x = world.x - w.tx, y = world.y - w.ty;
    float lx = (w.d * x - w.c * y) / det;
    float ly = (-w.b * x + w.a * y) / det;
    float lz = w.sz != 0 ? (world.z - w.tz) / w.sz : 0;
    return {lx, ly, lz};
}

}  // namespace engine
