#pragma once
// What the five ghosts share: walking a route of markers with a navigation agent,
// two behaviour states (free, or reacting to the child close by), a position sample
// about ten times a second from which the sprite's diagonal facing is worked out,
// the near and catch zones (bound in scene data to trigger zones), the catch report
// to the game-over screen, and stopping on game over. Each ghost kind gives the
// states their meaning.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/EventLibrary.h"
#include "core/GhostType.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class NavMeshAgent2D;
}  // namespace engine

namespace duskhouse {

class Ghost : public engine::Component {
public:
    enum class GhostState : int32_t {
        FreeMove = 0,    // the child is not in the near zone: the ghost follows its own rule
        NearPlayer = 1,  // the child is in the near zone
    };

    // Spots closer than this count as reached.
    static constexpr float kArriveDistance = 0.5f;

    // Whose position counts for arrival and samples: the ghost itself, the Baby its head.
    engine::Ref<engine::GameObject> trans;
    GhostState state = GhostState::FreeMove;
    // The route; may be empty.
    std::vector<engine::Ref<engine::GameObject>> moveSpots;
    int currentMoveSpotIndex = 0;
    engine::Ref<engine::NavMeshAgent2D> navMeshAgent;
    engine::Ref<engine::Animator> anim;
    float savePosTime = 0.1f;  // seconds between position samples
    float savePosTimer = 0;
    engine::Vector3 savePos;
    bool isGameOver = false;
    // While an awake ghost is within this of the child, a blinking flashlight holds
    // steady: a scare may dim the beam, but never with a ghost in reach.
    float steadyBeamDistance = 8.0f;

    // Bus listener: GAME_REVIVE and GAME_OVER.
    virtual void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                         const KestrelLibrary::EventSystem::EventParam& param);
    virtual void GameOver() {}
    virtual void GameRevive() {}
    // The catch; each kind reports its own ghost type through CatchRule.
    virtual void GameOverTrigger() {}
    virtual void ChangeState(GhostState targetState) { state = targetState; }
    // The kind's per-frame rule, called with `state`.
    virtual void UpdateState(GhostState /*targetState*/) {}

    // Picks the next route spot at random, never the current one (one spot: index 0).
    void SetMoveSpot();
    // Sets "dir" and "isMove", then fires "changeState".
    void ChangeAniDir(int dir, bool isMove);

    // Bound to the near zone's begin and end contacts and the catch zone's begin contact.
    void EnterNearPlayer(engine::GameObject* col);
    void ExitNearPlayer(engine::GameObject* col);
    void EnterGameOver(engine::GameObject* col);

    // The diagonal (1, 3, 5 or 7) that movement `v` turns a ghost facing `cur` to, or -1
    // for no change: none for no movement or for movement within 45 degrees of the
    // current diagonal; otherwise the first of 1, 3, 5, 7 within 45 degrees.
    static int DiagonalFacing(engine::Vector3 v, int cur);
    // Angle in degrees (0..180) between two vectors; 0 when either is (nearly) zero.
    static float Angle(engine::Vector3 a, engine::Vector3 b);

    // The facing the animator holds ("dir"), 0 without an animator.
    int CurrentDir() const;
    engine::Vector3 Position() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Turns the sprite toward the movement since the last sample (agent's next position
    // minus savePos) by DiagonalFacing.
    void ApplyFacingRule();
    // Reports a catch by `type` unless the game is already over or the child is invincible.
    void CatchRule(GhostType type);
    enum class RouteStep { NoRoute, Walking, Arrived, Skipped };
    // Heads for the current route spot and picks the next one on arrival. Spots off the
    // navigation surface (or gone) are skipped.
    RouteStep WalkRoute();
    // The child's position (the Player singleton), or the ghost's own without a child.
    engine::Vector3 PlayerPosition() const;
    // Stops the agent (true) or lets it walk on (false), if there is one.
    void SetAgentStopped(bool stopped);
    void SetDestination(engine::Vector3 target);
    void SetAnimSpeed(float speed);

    // An audio source on the direct child named `childName`; logs once if it is missing.
    engine::AudioSource* FindSound(std::string_view childName);
    // One log line naming this ghost and what is wrong, once per ghost and `what`.
    void Complain(std::string_view key, std::string_view what) const;
    // "Ghost_Mom 'Map_1/Mom'".
    std::string Describe() const;

    // Holds the child's blinking beam steady (true) or lets it go; once each way.
    void HoldBeam(bool hold);
    // Listener registrations of the kind beyond GAME_OVER and GAME_REVIVE.
    virtual void ExtraEvents(std::vector<KestrelLibrary::EventSystem::EVENT_TYPE>& /*out*/) const {}

private:
    void Listen(bool add);
    engine::Ref<KestrelLibrary::EventSystem::EventLibrary> bus_;
    bool holdingBeam_ = false;
    int checkedSpot_ = -1;  // route index last checked against the surface
    bool checkedSpotOk_ = false;
};

// Plays a ghost's footsteps from its walk animation, alternating two sources (the
// second one first). Both may be the same source.
class Object_PlayGhostFootSound : public engine::Component {
public:
    engine::Ref<engine::AudioSource> ghostFootSound1;
    engine::Ref<engine::AudioSource> ghostFootSound2;
    bool isRight = false;
    int stepCount = 0;  // steps played since creation

    // Animation event: restarts one source and switches feet.
    void PlayFootSoundEvnet();
};

}  // namespace duskhouse
