#pragma once
// The ghost that freezes under light. While a light holds her lit she stands with her
// animation halted and her breathing paused; dark again, she walks on. Near the child
// she walks at it; otherwise she walks her route, or hunts the child while
// onlyFollowPlayer is set. A change between lit and dark is applied only after it has
// held for lightStateChangeFrame frames, so a flickering beam does not stop and start
// her every frame. A door trigger she walks into ends her hunt for good. While she is
// within steadyBeamDistance of the child, a blinking flashlight holds steady (as for
// every ghost): her rule needs the beam, so it never fails the child with her in reach.

#include "ghosts/Ghost.h"
#include "platform/core/Sequence.h"

namespace engine {
class LightEventReceiver2D;
}

namespace duskhouse {

class Ghost_Mom : public Ghost {
public:
    bool onlyFollowPlayer = false;
    float animSpped = 1.0f;  // animator speed while she walks
    engine::Ref<engine::AudioSource> footprintSound;
    engine::Ref<engine::AudioSource> breathSound;
    engine::Ref<engine::LightEventReceiver2D> lightSensor;
    float lightEventPivot = 0.9f;    // lit: more of her than this is lit
    int lightStateChangeFrame = 7;   // frames a light change waits
    bool isRaiseLightEvent = false;  // the lit condition last seen
    engine::SequenceHandle changeLightEventStateCor;

    // Stops her (lit) or lets her walk on (dark): agent, animation, breathing.
    void ControlMoving(bool isLighting);
    // Applies `target` lightStateChangeFrame frames from now.
    engine::Sequence ChangeLightEventState(bool target);
    // Bound to a trigger zone on her: a door trigger ends her hunt.
    void EnterDoor(engine::GameObject* col);
    // Lit as measured now.
    bool IsLit() const;

    void ChangeState(GhostState targetState) override;
    void UpdateState(GhostState targetState) override;
    void GameOver() override;
    void GameRevive() override;
    void GameOverTrigger() override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace duskhouse
