#include "world/MusicBox.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "player/Player.h"
#include "world/MusicBoxController.h"
#include "world/MusicBoxSound.h"

namespace duskhouse {

using engine::Vector3;

namespace {
// Walking distance at which the child counts as at the next box, whatever its passRange.
constexpr float kReachNext = 1.0f;
}  // namespace

void MusicBox::Awake() {
    trans = &transform();
    // Colliders already lie in the plane of play here, so the box's trigger zone needs
    // no turning to meet the navigation surface.
    navAgent = GetComponentInChildren<engine::NavMeshAgent2D>();
    if (auto* agent = navAgent.Get()) {
        agent->speed = 0;
        agent->updatePosition = false;
        agent->updateRotation = false;
    } else {
        engine::Log::Warning(gameObject().Path() +
                             ": MusicBox.navAgent: no NavMeshAgent2D on the box or below it");
    }
}

void MusicBox::Update() {
    engine::NavMeshAgent2D* agent = navAgent.Get();
    if (!agent || !agent->isOnNavMesh()) return;
    Player* player = Player::Instance();
    if (!player) return;
    const Vector3 boxPos = trans->position();
    const Vector3 childPos = player->transform().position();
    MusicBoxController* c = MusicBoxController::Instance();
    // After a revive the rebuilt pieces list their boxes from the start of the piece;
    // the child may stand far past the first ones.
    if (c && c->SettlePending()) {
        c->LeadFromChild(childPos, player->dir);
        if (c->ActiveMusicBox() != this) return;
    }
    agent->SetDestination(childPos);
    const float remainDis = GetRemainDistance(boxPos, childPos, agent->path().corners);
    if (Passed(boxPos, childPos, remainDis)) {
        if (c) c->RemoveMusicBox(this);
        return;
    }
    if (MusicBoxSound* sound = MusicBoxSound::Instance()) {
        sound->SetPosition(boxPos, *agent, remainDis);
        sound->SetTargetVolume(remainDis);
    }
}

bool MusicBox::Passed(Vector3 boxPos, Vector3 childPos, float remainDis) {
    if (remainDis > 0 && remainDis <= passRange) cameBy_ = true;
    MusicBoxController* c = MusicBoxController::Instance();
    const MusicBox* next = c ? c->NextAfter(this) : nullptr;
    if (!next) return false;
    // A few times a second is plenty for a walking child.
    if (next != nextBox_) {
        nextBox_ = next;
        toNext_ = -1;
        checkIn_ = 0;
    }
    if (--checkIn_ > 0) return false;
    checkIn_ = 10;
    std::vector<Vector3> corners;
    const Vector3 nextPos = next->transform().position();
    if (!engine::NavMesh::CalculatePath(childPos, nextPos, corners)) return false;
    const float childToNext = engine::NavMesh::PathLength(corners);
    // The child went on by another way and is already at the next box: this one would
    // only call it back.
    if (childToNext <= std::max(next->passRange, kReachNext)) return true;
    if (!cameBy_) return false;
    if (toNext_ < 0)
        toNext_ = engine::NavMesh::CalculatePath(boxPos, nextPos, corners)
                      ? engine::NavMesh::PathLength(corners)
                      : -1;
    return toNext_ >= 0 && childToNext < toNext_;
}

void MusicBox::Lead() {
    if (MusicBoxController* c = MusicBoxController::Instance()) c->LeadFrom(this);
}

void MusicBox::OnDestroy() {
    // This only delists the box; the next one is not switched on from here.
    if (MusicBoxController* c = MusicBoxController::Instance()) c->DestroyMusicBox(this);
}

void MusicBox::OnEnterPlayer(engine::GameObject* /*col*/) {
    if (MusicBoxController* c = MusicBoxController::Instance()) c->RemoveMusicBox(this);
}

float MusicBox::GetRemainDistance(Vector3 startPos, Vector3 endPos, const std::vector<Vector3>& path) {
    if (path.empty()) return 0;
    // From (0,0) through corners (3,0) and (3,4) to (3,5) the sum is 3 + 4 + 1 = 8.
    float d = (path.front() - startPos).Magnitude();
    for (size_t i = 1; i < path.size(); ++i) d += (path[i] - path[i - 1]).Magnitude();
    return d + (endPos - path.back()).Magnitude();
}

DH_REGISTER_COMPONENT(MusicBox, engine::Component) {
    t.Field<&MusicBox::passRange>("passRange");
    t.Op<&MusicBox::OnEnterPlayer>("OnEnterPlayer");
    t.Op<&MusicBox::Lead>("Lead");
}

}  // namespace duskhouse
