/*
 * Moves this ghost only while the child moves: the bus's move events release or stop the agent and
 * the animation together. Near the child, UpdateState also keeps choosing route spots; otherwise
 * he finishes the way to the last one.
 */
#include "ghosts/Ghost_Dad.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventParam;

void Ghost_Dad::Awake() {
    // Sets up the agent and animator that the event handlers use.
    Ghost::Awake();
    footprintSound1 = FindSound("FootprintSound1");
    footprintSound2 = FindSound("FootprintSound2");
    breathSound = FindSound("BreathSound");
}

void Ghost_Dad::ExtraEvents(std::vector<EVENT_TYPE>& out) const {
    // Forced moves of the child count like dragged ones, so both pairs lead to the same two
    // handlers.
    out.insert(out.end(), {EVENT_TYPE::MOVE_DRAG, EVENT_TYPE::MOVE_DRAG_END, EVENT_TYPE::PLAYER_FORCE_MOVE,
                           EVENT_TYPE::PLAYER_FORCE_MOVE_END});
}

void Ghost_Dad::Start() {
    isPlayerMove = false;
    // Frozen until the first move event.
    SetAnimSpeed(0);
    if (moveSpots.empty()) Complain("route", "no route spots; he stands");
}

void Ghost_Dad::OnEvent(EVENT_TYPE eventType, engine::Component* sender, const EventParam& param) {
    switch (eventType) {
        case EVENT_TYPE::MOVE_DRAG:
        case EVENT_TYPE::PLAYER_FORCE_MOVE:
            MoveDrag();
            break;
        case EVENT_TYPE::MOVE_DRAG_END:
        case EVENT_TYPE::PLAYER_FORCE_MOVE_END:
            MoveDragEnd();
            break;
        default:
            Ghost::OnEvent(eventType, sender, param);
            break;
    }
}

void Ghost_Dad::MoveDrag() {
    isPlayerMove = true;
    SetAgentStopped(false);
    SetAnimSpeed(1);
}

void Ghost_Dad::MoveDragEnd() {
    isPlayerMove = false;
    SetAgentStopped(true);
    SetAnimSpeed(0);
}

void Ghost_Dad::ChangeState(GhostState targetState) {
    state = targetState;
    // Entering or leaving the near zone halts him until the next move event, even if the child was
    // moving.
    isPlayerMove = false;
    SetAgentStopped(true);
    SetAnimSpeed(0);
}

void Ghost_Dad::UpdateState(GhostState targetState) {
    // Free, a released agent carries on toward the last spot it was given.
    if (targetState == GhostState::NearPlayer) WalkRoute();
    ApplyFacingRule();
}

void Ghost_Dad::GameOver() {
    StopAllSequences();
    isGameOver = true;
    if (engine::AudioSource* s = footprintSound1.Get()) s->Stop();
    if (engine::AudioSource* s = footprintSound2.Get()) s->Stop();
    if (engine::AudioSource* s = breathSound.Get()) s->Stop();
    // Stays 0 through a revive; the next move event sets it back to 1.
    SetAnimSpeed(0);
}

void Ghost_Dad::GameRevive() {
    isGameOver = false;
    // UpdateState never touches the breath here, so it has to be restarted by hand.
    if (engine::AudioSource* s = breathSound.Get()) s->Play();
}

void Ghost_Dad::GameOverTrigger() {
    CatchRule(GhostType::DAD);
}

DH_REGISTER_COMPONENT(Ghost_Dad, Ghost) {
    t.Op<&Ghost_Dad::MoveDrag>("MoveDrag");
    t.Op<&Ghost_Dad::MoveDragEnd>("MoveDragEnd");
}

}  // namespace duskhouse
