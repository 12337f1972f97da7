/*
 * Keeps her walking with no resting state: UpdateState ignores its argument, steps the route and
 * then lets the facing rule turn her. ChangeState is where the child's nearness counts. GameOver
 * silences both sounds and GameRevive plays them again.
 */
#include "ghosts/Ghost_Grandmother.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

void Ghost_Grandmother::Awake() {
    Ghost::Awake();
    footprintSound = FindSound("FootprintSound");
    breathSound = FindSound("BreathSound");
}

void Ghost_Grandmother::Start() {
    if (moveSpots.empty()) Complain("route", "no route spots; she stands");
}

void Ghost_Grandmother::ChangeState(GhostState targetState) {
    state = targetState;
    // Picked here and not in UpdateState, where a new spot would be drawn on each call.
    if (targetState == GhostState::NearPlayer) SetMoveSpot();
}

void Ghost_Grandmother::UpdateState(GhostState /*targetState*/) {
    WalkRoute();
    ApplyFacingRule();
}

void Ghost_Grandmother::GameOver() {
    StopAllSequences();
    isGameOver = true;
    if (engine::AudioSource* s = footprintSound.Get()) s->Stop();
    if (engine::AudioSource* s = breathSound.Get()) s->Stop();
}

void Ghost_Grandmother::GameRevive() {
    isGameOver = false;
    if (engine::AudioSource* s = footprintSound.Get()) s->Play();
    if (engine::AudioSource* s = breathSound.Get()) s->Play();
}

void Ghost_Grandmother::GameOverTrigger() {
    CatchRule(GhostType::GRANDMOTHER);
}

DH_REGISTER_COMPONENT(Ghost_Grandmother, Ghost) {}

}  // namespace duskhouse
