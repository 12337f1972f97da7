#pragma once
// Position, rotation and scale of a game object, local to its parent. The game is 2D:
// rotation is an angle in degrees about the z axis (counter-clockwise), z is kept for
// sorting-free depth only.

#include "platform/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 worldPosition);
    // World rotation in degrees.
    float rotation() const;
    void SetRotation(float worldDegrees);
    Vector3 lossyScale() const;

    // The object's local +y axis in world space; setting it rotates the object so
    // that +y points along the given direction (a zero vector changes nothing).
    Vector3 up() const;
    void SetUp(Vector3 direction);
    Vector3 right() const;

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 localDir) const;

    // Bumped whenever the world transform may have changed (used by physics sync).
    uint32_t version() const { return version_; }

private:
    friend class GameObject;
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1;  // column-major 2x2: x' = a*x + c*y, y' = b*x + d*y
        float tx = 0, ty = 0, tz = 0;
        float sz = 1;
    };
    void MarkDirty();
    const Affine& World() const;

    GameObject& owner_;
    Vector3 localPosition_{};
    float localRotation_ = 0;
    Vector3 localScale_{1, 1, 1};
    mutable Affine world_;
    mutable bool dirty_ = true;
    uint32_t version_ = 0;
};

}  // namespace engine
