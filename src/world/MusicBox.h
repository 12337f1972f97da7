#pragma once
// A music box of a map piece. Only the first box of the controller's list is active;
// every frame it asks for the walking path from itself to the child and hands it to
// the emitter. Reaching it (its trigger zone's callback) hands over to the next box, and
// so does passing it: once the child has come within passRange of it (along the way) and
// is then nearer the next box than this box is, the melody would only call it back.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
class NavMeshAgent2D;
class Transform;
}  // namespace engine

namespace duskhouse {

class MusicBox : public engine::Component {
public:
    // Only plans paths: speed 0, it never moves or turns the box.
    engine::Ref<engine::NavMeshAgent2D> navAgent;
    engine::Transform* trans = nullptr;

    // Walking distance within which the child counts as having come by the box.
    float passRange = 1.6f;

    // Bound to the box's trigger zone (contact begin); no tag test of its own.
    void OnEnterPlayer(engine::GameObject* col);
    // Bound to a piece's entry trigger: this box guides now, every box before it is dropped.
    void Lead();
    // Length of start -> corners -> end (0 without corners).
    static float GetRemainDistance(engine::Vector3 startPos, engine::Vector3 endPos,
                                   const std::vector<engine::Vector3>& path);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Whether the child came within passRange; the walking distance to the next box
    // (-1 until worked out) and the frame it is checked again.
    bool cameBy_ = false;
    const MusicBox* nextBox_ = nullptr;
    float toNext_ = -1;
    int checkIn_ = 0;
    bool Passed(engine::Vector3 boxPos, engine::Vector3 childPos, float remainDis);
};

}  // namespace duskhouse
