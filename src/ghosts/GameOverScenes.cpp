/*
 * Turns animation events of the game-over panels into sounds and into calls on the shared
 * GameOverUIController, which owns the end panel. The scenes hold no link to each other: the base
 * class supplies the end-panel calls and the sound helper, and the subclasses add their own beats.
 * The father's scene is the one with state, a pool of hands stamped by a sequence that runs until
 * the pool is used up or isEndAnim is set. Its StartAnimation has to come before
 * StartStampSubHands, since it clears that flag.
 */
#include "ghosts/GameOverScenes.h"

#include "audio/SoundManager.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace duskhouse {

void GameOverScene::ActiveEndPanel() {
    if (auto* controller = GameOverUIController::Instance()) controller->ControlActiveEndPanel(true);
}

// Runs on any disabling of the component, not just after a revive, so it can ask for the fade-out
// when the end panel was never shown.
void GameOverScene::OnDisable() {
    if (auto* controller = GameOverUIController::Instance()) controller->ControlActiveEndPanel(false);
}

void GameOverScene::PlayShowSound() {
    Play(SFX::GhostShow);
}

void GameOverScene::Play(SFX sfx) {
    if (auto* sound = SoundManager::Instance()) sound->PlaySFX(sfx, 1.0f, 1.0f, false);
}

void GameOver_Ghost1_Mom::PlayFootSound() {
    Play(SFX::MomFoot);
}

void GameOver_Ghost2_Dad::PlayHandHitSound() {
    Play(SFX::HandHit);
}

void GameOver_Ghost2_Dad::HideSubHands() {
    for (auto& hand : subHandPool)
        if (engine::GameObject* h = hand.Get()) h->SetActive(false);
}

// Clearing isEndAnim matters when the scene is shown again: the flag left by the last EndAnimation
// would make StampSubHands finish before its first hand.
void GameOver_Ghost2_Dad::StartAnimation() {
    isEndAnim = false;
    HideSubHands();
    PlayHandHitSound();
}

void GameOver_Ghost2_Dad::StartStampSubHands() {
    StartSequence(StampSubHands());
}

// A stamping sequence still in its 0.1 s wait tests the flag when it wakes and stops, so no hand
// reappears after being hidden here.
void GameOver_Ghost2_Dad::EndAnimation() {
    isEndAnim = true;
    HideSubHands();
}

engine::Sequence GameOver_Ghost2_Dad::StampSubHands() {
    auto& random = gameObject().world().random();
    // Each pool entry is used at most once per run, in order. With 12 hands the stamps fall at
    // 0.0, 0.1 and so on to 1.1 s, and then the sequence ends by itself.
    for (size_t count = 0; !isEndAnim && count < subHandPool.size(); ++count) {
        engine::GameObject* hand = subHandPool[count].Get();
        engine::GameObject* bottomLeft = randomArea_BottomLeft.Get();
        engine::GameObject* topRight = randomArea_TopRight.Get();
        // A missing hand or marker skips this stamp but not the wait below, so the remaining hands
        // keep their beat.
        if (hand && bottomLeft && topRight) {
            const engine::Vector3 a = bottomLeft->transform().position();
            const engine::Vector3 b = topRight->transform().position();
            engine::Transform& t = hand->transform();
            const float r = random.Range(0.5f, 1.0f);
            // One random number serves all three axes, so a hand shrinks to between half and full
            // size without being distorted.
            t.SetLocalScale({r, r, r});
            const float x = random.Range(a.x, b.x);
            const float y = random.Range(a.y, b.y);
            t.SetPosition({x, y, 0.0f});
            // The random turn is added to the hand's present one, not set afresh, so it builds up
            // over runs: a turn of 8 and later one of 5 leave the hand at 13.
            t.SetLocalRotation(t.localRotation() + random.Range(-10.0f, 10.0f));
            // Shown last, once scale, place and turn are set, so the hand does not flash up where
            // it was stamped before.
            hand->SetActive(true);
            PlayHandHitSound();
        }
        co_await engine::WaitSeconds{0.1f};
    }
}

void GameOver_Ghost3_Baby::PlayBounceSound() {
    // Shares the mother's footstep sound, so replacing that sound changes the baby's bounce as
    // well.
    Play(SFX::MomFoot);
}

void GameOver_Ghost3_Baby::PlaySmileSound() {
    Play(SFX::BabySmile);
}

void GameOver_Ghost3_Baby::PlayBabyGameOver() {
    Play(SFX::BabyGameOver);
}

void GameOver_Ghost4_Grandfather::PlayScreamSound() {
    Play(SFX::GrandfatherScream);
}

void GameOver_Ghost4_Grandfather::PlayFootSound() {
    Play(SFX::SlumDoor);
}

void GameOver_Ghost5_Grandmother::PlayScreamSound() {
    Play(SFX::GrandmotherScream);
}

// The operations common to the scenes are registered once on the base; the registrations below
// name GameOverScene as parent and list just what they add.
DH_REGISTER_COMPONENT(GameOverScene, engine::Component) {
    t.Op<&GameOverScene::ActiveEndPanel>("ActiveEndPanel");
    t.Op<&GameOverScene::PlayShowSound>("PlayShowSound");
}
DH_REGISTER_COMPONENT(GameOver_Ghost1_Mom, GameOverScene) {
    t.Op<&GameOver_Ghost1_Mom::PlayFootSound>("PlayFootSound");
}
DH_REGISTER_COMPONENT(GameOver_Ghost2_Dad, GameOverScene) {
    using T = GameOver_Ghost2_Dad;
    t.Field<&T::subHandPool>("subHandPool");
    t.Field<&T::randomArea_BottomLeft>("randomArea_BottomLeft");
    t.Field<&T::randomArea_TopRight>("randomArea_TopRight");
    t.Field<&T::isEndAnim>("isEndAnim");
    t.Op<&T::PlayHandHitSound>("PlayHandHitSound");
    t.Op<&T::StartAnimation>("StartAnimation");
    t.Op<&T::StartStampSubHands>("StartStampSubHands");
    t.Op<&T::EndAnimation>("EndAnimation");
}
DH_REGISTER_COMPONENT(GameOver_Ghost3_Baby, GameOverScene) {
    t.Op<&GameOver_Ghost3_Baby::PlayBounceSound>("PlayBounceSound");
    t.Op<&GameOver_Ghost3_Baby::PlaySmileSound>("PlaySmileSound");
    t.Op<&GameOver_Ghost3_Baby::PlayBabyGameOver>("PlayBabyGameOver");
}
DH_REGISTER_COMPONENT(GameOver_Ghost4_Grandfather, GameOverScene) {
    t.Op<&GameOver_Ghost4_Grandfather::PlayScreamSound>("PlayScreamSound");
    t.Op<&GameOver_Ghost4_Grandfather::PlayFootSound>("PlayFootSound");
}
DH_REGISTER_COMPONENT(GameOver_Ghost5_Grandmother, GameOverScene) {
    t.Op<&GameOver_Ghost5_Grandmother::PlayScreamSound>("PlayScreamSound");
}

}  // namespace duskhouse
