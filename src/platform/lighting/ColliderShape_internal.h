#pragma once
// The one place the lighting reads the physics facility: the world outline of the
// collider on an object (lighting depends on physics, never the reverse).

#include <vector>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
}

namespace engine::lighting {

// Outline of the first enabled Collider2D on `object`, world space. False (and
// `out` empty) when the object has none. `closed` (optional) is false for an open
// chain of edges, which has no inside.
bool ColliderOutline(const GameObject& object, std::vector<Vector2>& out, bool* closed = nullptr);

}  // namespace engine::lighting
