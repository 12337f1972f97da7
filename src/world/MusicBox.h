#pragma once
// A music box of a map piece. Only the first box of the controller's list is active;
// every frame it asks for the walking path from itself to the child and hands it to
// the emitter. Reaching it (its trigger zone's callback) hands over to the next box.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class NavMeshAgent2D;
class Transform;
}  // namespace engine

class MusicBox : public engine::Component {
public:
    // Only plans paths: speed 0, it never moves or turns the box.
    engine::Ref<engine::NavMeshAgent2D> navAgent;
    engine::Transform* trans = nullptr;

    // Bound to the box's trigger zone (contact begin); no tag test of its own.
    void OnEnterPlayer(engine::GameObject* col);
    // Length of start -> corners -> end (0 without corners).
    static float GetRemainDistance(engine::Vector3 startPos, engine::Vector3 endPos,
                                   const std::vector<engine::Vector3>& path);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};
