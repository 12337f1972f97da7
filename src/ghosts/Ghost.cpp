/*
 * Drives the behaviour the ghost kinds inherit. Bus events and trigger contacts change `state` or
 * call the kind's GameOver and GameRevive, while Update does the per-frame work: beam, position
 * sample, then the kind's UpdateState, which may call WalkRoute and ApplyFacingRule. The sample in
 * savePos links the last two steps, since facing is measured from it. Here isGameOver is only
 * cleared, in Awake, so a kind has to raise it in GameOver for Update and CatchRule to stop. A
 * kind that overrides Awake or OnEvent must still pass on to the base version.
 */
#include "ghosts/Ghost.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/DataManager.h"
#include "ghosts/GameOverUIController.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "player/Player.h"
#include "world/VisibleElement_Light.h"

namespace duskhouse {

using engine::Vector3;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

namespace {

// Tested in this order; a diagonal equal to the current facing falls through.
constexpr struct {
    Vector3 v;
    int facing;
} kDiagonals[4] = {{{-1, -1, 0}, 1}, {{-1, 1, 0}, 3}, {{1, 1, 0}, 5}, {{1, -1, 0}, 7}};

}  // namespace

void Ghost::Awake() {
    isGameOver = false;
    // Starts as the ghost's own object; a kind that measures from another part replaces it after
    // this call.
    trans = &gameObject();
    if (!anim) anim = gameObject().GetComponentInChildren<engine::Animator>(true);
    if (!navMeshAgent) navMeshAgent = gameObject().GetComponentInChildren<engine::NavMeshAgent2D>(true);
    if (!anim) Complain("anim", "no Animator on it or its children; it is not animated");
    if (!navMeshAgent) Complain("agent", "no NavMeshAgent2D on it or its children; it stands");
}

void Ghost::OnEnable() {
    Listen(true);
}

void Ghost::OnDisable() {
    // Update is what normally releases the beam, so a ghost switched off beside the child has to
    // let go here.
    HoldBeam(false);
    Listen(false);
}

void Ghost::HoldBeam(bool hold) {
    // Update calls this every frame, and the early return passes on just the changes: distances of
    // 9, 7, 6 and 9 with a limit of 8 give one hold and one release.
    if (hold == holdingBeam_) return;
    holdingBeam_ = hold;
    if (Player* player = Player::Instance())
        if (VisibleElement_Light* beam = player->flashLight.Get()) beam->HoldSteady(hold);
}

void Ghost::Listen(bool add) {
    // Removal goes to the bus remembered at registration rather than the current instance, so the
    // listeners come off the object they were added to.
    EventLibrary* bus = add ? EventLibrary::Instance() : bus_.Get();
    if (!bus) {
        if (add) Complain("bus", "no EventLibrary; game over and revive are not heard");
        bus_ = nullptr;
        return;
    }
    std::vector<EVENT_TYPE> types{EVENT_TYPE::GAME_OVER, EVENT_TYPE::GAME_REVIVE};
    // Asked for again on removal, so an ExtraEvents override must give the same events both times;
    // one that varied would leave a listener behind.
    ExtraEvents(types);
    // OnEvent is virtual, so binding the base's member still reaches the kind's override.
    const auto listener = EventLibrary::OnEvent(this, &Ghost::OnEvent);
    for (EVENT_TYPE t : types) {
        if (add)
            bus->AddListener(t, listener);
        else
            bus->RemoveListener(t, listener);
    }
    bus_ = add ? bus : nullptr;
}

void Ghost::OnEvent(EVENT_TYPE eventType, engine::Component* /*sender*/, const EventParam& /*param*/) {
    if (eventType == EVENT_TYPE::GAME_REVIVE)
        GameRevive();
    else if (eventType == EVENT_TYPE::GAME_OVER) {
        HoldBeam(false);
        GameOver();
    }
}

void Ghost::Update() {
    engine::NavMeshAgent2D* agent = navMeshAgent.Get();
    if (isGameOver || !agent || !agent->isOnNavMesh()) {
        HoldBeam(false);
        return;
    }
    HoldBeam((PlayerPosition() - Position()).Magnitude() <= steadyBeamDistance);
    savePosTimer += gameObject().world().time().deltaTime;
    // The timer restarts from zero and drops the excess: with 0.1 and frames of 0.04 s it passes
    // the limit at 0.12, so samples come every third frame.
    if (savePosTimer > savePosTime) {
        savePosTimer = 0;
        savePos = Position();
    }
    UpdateState(state);
}

void Ghost::SetMoveSpot() {
    const int n = static_cast<int>(moveSpots.size());
    if (n == 0) return;
    if (n == 1) {
        currentMoveSpotIndex = 0;
        return;
    }
    // Candidates are every index but the current one, in ascending order.
    const bool currentInRange = currentMoveSpotIndex >= 0 && currentMoveSpotIndex < n;
    // Draws from one index fewer and shifts the result past the current one, so no redraw is
    // needed. With n = 4 and current 1, draws of 0, 1 and 2 become 0, 2 and 3. An index outside
    // the route excludes nothing, so all n take part.
    const int pick = gameObject().world().random().Range(0, currentInRange ? n - 1 : n);
    currentMoveSpotIndex = (currentInRange && pick >= currentMoveSpotIndex) ? pick + 1 : pick;
}

void Ghost::ChangeAniDir(int dir, bool isMove) {
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->SetInteger("dir", dir);
    a->SetBool("isMove", isMove);
    // Fired last, so the transition it starts finds the new values. Each call fires it again,
    // which is why per-frame callers come here only on a change.
    a->SetTrigger("changeState");
}

void Ghost::EnterNearPlayer(engine::GameObject* col) {
    if (col && col->CompareTag("Player")) ChangeState(GhostState::NearPlayer);
}

void Ghost::ExitNearPlayer(engine::GameObject* col) {
    if (col && col->CompareTag("Player")) ChangeState(GhostState::FreeMove);
}

void Ghost::EnterGameOver(engine::GameObject* col) {
    if (col && col->CompareTag("Player")) GameOverTrigger();
}

float Ghost::Angle(Vector3 a, Vector3 b) {
    const double sa =
        static_cast<double>(a.x) * a.x + static_cast<double>(a.y) * a.y + static_cast<double>(a.z) * a.z;
    const double sb =
        static_cast<double>(b.x) * b.x + static_cast<double>(b.y) * b.y + static_cast<double>(b.z) * b.z;
    const double denominator = std::sqrt(sa * sb);
    // Also keeps the division below away from zero.
    if (denominator < 1e-15) return 0.0f;
    const double dot =
        static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
    // Rounding can push the ratio just past 1 for parallel vectors, where acos gives NaN; the
    // clamp prevents that. Example: (1,0,0) and (1,1,0) give 1 / 1.4142 = 0.7071, so 45 degrees.
    return static_cast<float>(std::acos(std::clamp(dot / denominator, -1.0, 1.0)) * 180.0 /
                              3.14159265358979323846);
}

// Example: movement (1,0,0) lies 45 degrees from both 5 and 7. A ghost facing 5 or 7 keeps its
// facing and gets -1; one facing 1 fails the first loop, and the second returns 5, the earlier of
// the two in the table.
int Ghost::DiagonalFacing(Vector3 v, int cur) {
    // No movement has no direction: the ghost keeps the way it faces (a standing
    // ghost, or the frame a sample has just caught up with it).
    const double length = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                    static_cast<double>(v.z) * v.z);
    // Must come before the loops: Angle gives 0 for a zero vector, so every diagonal would match
    // and a ghost facing none of them would turn to 1.
    if (length * std::sqrt(2.0) < 1e-15) return -1;
    // Movement still within reach of the current diagonal keeps it, so a way exactly
    // between two diagonals (along an axis) does not swap them frame by frame.
    for (const auto& d : kDiagonals)
        if (d.facing == cur && Angle(v, d.v) <= 45.0f) return -1;
    for (const auto& d : kDiagonals)
        if (Angle(v, d.v) <= 45.0f) return d.facing;
    return -1;
}

int Ghost::CurrentDir() const {
    const engine::Animator* a = anim.Get();
    // 0 is none of the four diagonals, so from it the next real movement picks a facing.
    return a ? a->GetInteger("dir") : 0;
}

Vector3 Ghost::Position() const {
    const engine::GameObject* o = trans.Get();
    return o ? o->transform().position() : transform().position();
}

void Ghost::ApplyFacingRule() {
    const engine::NavMeshAgent2D* agent = navMeshAgent.Get();
    if (!agent) return;
    const int facing = DiagonalFacing(agent->nextPosition() - savePos, CurrentDir());
    // -1 leaves the animator alone, so steady movement does not fire the trigger each frame.
    if (facing >= 0) ChangeAniDir(facing, true);
}

// Leaves isGameOver as it is; the kind raises it when GAME_OVER arrives. Without a DataManager the
// child counts as not invincible.
void Ghost::CatchRule(GhostType type) {
    if (isGameOver) return;
    const DataManager* data = DataManager::Instance();
    if (data && data->isInvincivility) return;
    GameOverUIController* controller = GameOverUIController::Instance();
    if (!controller) {
        Complain("gameover", "no GameOverUIController; the catch is not reported");
        return;
    }
    controller->ActiveGameOverPanel(type);
}

Ghost::RouteStep Ghost::WalkRoute() {
    const int n = static_cast<int>(moveSpots.size());
    if (n == 0) return RouteStep::NoRoute;
    // The index may come from scene data or a route that has since shrunk, so it is brought into
    // range before use.
    if (currentMoveSpotIndex < 0 || currentMoveSpotIndex >= n) currentMoveSpotIndex = 0;
    const engine::GameObject* spot = moveSpots[currentMoveSpotIndex].Get();
    if (!spot) {
        Complain("spot" + std::to_string(currentMoveSpotIndex),
                 "route spot " + std::to_string(currentMoveSpotIndex) + " is missing; skipped");
        SetMoveSpot();
        return RouteStep::Skipped;
    }
    const Vector3 target = spot->transform().position();
    // A spot the ghost can never come within reach of would hold it there for good.
    if (checkedSpot_ != currentMoveSpotIndex) {
        // The surface is sampled once per change of index rather than every frame, so a spot moved
        // while it is the current one is not checked again.
        checkedSpot_ = currentMoveSpotIndex;
        engine::NavMeshHit hit;
        // Strictly less, to match the arrival test below: a spot exactly 0.5 off the surface would
        // leave the ghost at 0.5 at best, which still counts as walking.
        checkedSpotOk_ =
            engine::NavMesh::SamplePosition(target, hit, kArriveDistance) && hit.distance < kArriveDistance;
        if (!checkedSpotOk_)
            Complain("off" + spot->Path(),
                     "route spot '" + spot->Path() + "' is off the navigation surface; skipped");
    }
    if (!checkedSpotOk_) {
        SetMoveSpot();
        return RouteStep::Skipped;
    }
    SetDestination(target);
    if (Vector3::Distance(Position(), target) >= kArriveDistance) return RouteStep::Walking;
    // Only the index changes here; the agent is sent to the new spot by the next call.
    SetMoveSpot();
    return RouteStep::Arrived;
}

// Falling back on the ghost's own position makes its distance to the child 0 instead of measuring
// to some arbitrary point.
Vector3 Ghost::PlayerPosition() const {
    const Player* p = Player::Instance();
    return p ? p->transform().position() : Position();
}

void Ghost::SetAgentStopped(bool stopped) {
    if (engine::NavMeshAgent2D* agent = navMeshAgent.Get()) agent->isStopped = stopped;
}

void Ghost::SetDestination(Vector3 target) {
    engine::NavMeshAgent2D* agent = navMeshAgent.Get();
    // An agent without a path is asked again even for the same point, so a plan that was lost is
    // renewed.
    if (!agent) return;
    // Re-planning to the same point every frame would only cost time.
    if (agent->hasPath() && agent->destination() == target) return;
    agent->SetDestination(target);
}

void Ghost::SetAnimSpeed(float speed) {
    if (engine::Animator* a = anim.Get()) a->speed = speed;
}

// Children that have the name but no audio source are passed over, and the search goes on to the
// next match.
engine::AudioSource* Ghost::FindSound(std::string_view childName) {
    for (engine::GameObject* child : gameObject().children())
        if (child->name == childName)
            if (auto* source = child->GetComponent<engine::AudioSource>()) return source;
    Complain(std::string(childName), "no audio source on a child named '" + std::string(childName) + "'");
    return nullptr;
}

std::string Ghost::Describe() const {
    return std::string(GetType().name) + " '" + gameObject().Path() + "'";
}

void Ghost::Complain(std::string_view key, std::string_view what) const {
    // The address keeps two ghosts with the same path apart, and the key separates one ghost's
    // problems, so calls repeated every frame do not flood the log.
    engine::Log::Once(
        Describe() + "#" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "#" + std::string(key),
        engine::LogLevel::Warning, Describe() + ": " + std::string(what));
}

void Object_PlayGhostFootSound::PlayFootSoundEvnet() {
    engine::AudioSource* source = isRight ? ghostFootSound1.Get() : ghostFootSound2.Get();
    if (source) {
        source->Stop();
        source->Play();
    }
    // Foot and count advance even when the source is missing, so the other foot still sounds on
    // its own steps.
    isRight = !isRight;
    ++stepCount;
}

DH_REGISTER_COMPONENT(Ghost, engine::Component) {
    t.Field<&Ghost::state>("state");
    t.Field<&Ghost::moveSpots>("moveSpots");
    t.Field<&Ghost::currentMoveSpotIndex>("currentMoveSpotIndex");
    t.Field<&Ghost::navMeshAgent>("navMeshAgent");
    t.Field<&Ghost::anim>("anim");
    t.Field<&Ghost::savePosTime>("savePosTime");
    t.Field<&Ghost::steadyBeamDistance>("steadyBeamDistance");
    // These three are the contact handlers the trigger zones call by name, so the strings have to
    // match the scene data.
    t.Op<&Ghost::EnterNearPlayer>("EnterNearPlayer");
    t.Op<&Ghost::ExitNearPlayer>("ExitNearPlayer");
    t.Op<&Ghost::EnterGameOver>("EnterGameOver");
}

DH_REGISTER_COMPONENT(Object_PlayGhostFootSound, engine::Component) {
    t.Field<&Object_PlayGhostFootSound::ghostFootSound1>("ghostFootSound1");
    t.Field<&Object_PlayGhostFootSound::ghostFootSound2>("ghostFootSound2");
    t.Field<&Object_PlayGhostFootSound::isRight>("isRight");
    t.Op<&Object_PlayGhostFootSound::PlayFootSoundEvnet>("PlayFootSoundEvnet");
}

}  // namespace duskhouse
