/*
 * Runs a sing-and-watch cycle beside a resting head and turns a move made during the watch into a
 * chase. ChangeState starts the MugunghwaCor sequence when the child comes near a head at home;
 * MoveDrag breaks it off and raises isMoveToPlayer, and UpdateState then steers the head each
 * frame. All distances from home use Position(), so Awake must settle `trans` before Start records
 * firstHeadPos. Leaving the near zone sends the head back, but isMoveToPlayer stays up until it
 * arrives, so a child who returns earlier is chased again at once.
 */
#include "ghosts/Ghost_Baby.h"

#include <string>
#include <string_view>

#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "ui/CaptionPanel.h"

namespace duskhouse {

using engine::GameObject;
using engine::Vector3;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventParam;

namespace {

// A grandchild of `root` by name: looked for under each direct child in turn; a later
// match replaces an earlier one.
GameObject* FindUnderChildren(const GameObject& root, std::string_view name) {
    GameObject* found = nullptr;
    for (GameObject* child : root.children())
        for (GameObject* grandchild : child->children())
            if (grandchild->name == name) found = grandchild;
    return found;
}

}  // namespace

void Ghost_Baby::Awake() {
    // Has to run first: it points `trans` at the Baby itself, which the head found below then
    // replaces.
    Ghost::Awake();
    gameOverCollider = FindUnderChildren(gameObject(), "GameOverCollider");
    auto sound = [this](std::string_view name) -> engine::AudioSource* {
        GameObject* o = FindUnderChildren(gameObject(), name);
        engine::AudioSource* s = o ? o->GetComponent<engine::AudioSource>() : nullptr;
        if (!s) Complain(name, "no audio source named '" + std::string(name) + "' under its children");
        return s;
    };
    footprintSound = sound("FootprintSound");
    mugunghwaSound = sound("MugunghwaSound");
    breathSound = sound("BreathSound");
    if (!gameOverCollider) Complain("catch", "no 'GameOverCollider' under its children; it cannot catch");
    watchCue = FindUnderChildren(gameObject(), "WatchCue");
    // SetWatching has not run yet, so a cue left on in the scene would shine before any watch.
    if (GameObject* cue = watchCue.Get()) cue->SetActive(false);
    GameObject* head = nullptr;
    for (GameObject* child : gameObject().children())
        if (child->name == "GhostHead") head = child;
    if (head)
        trans = head;
    else
        Complain("head", "no child named 'GhostHead'; the Baby's own position counts as its head");
    // The song belongs to MugunghwaCor, so a source already playing is silenced here.
    if (engine::AudioSource* s = mugunghwaSound.Get()) s->Stop();
}

void Ghost_Baby::ExtraEvents(std::vector<EVENT_TYPE>& out) const {
    out.insert(out.end(), {EVENT_TYPE::MOVE_DRAG, EVENT_TYPE::MOVE_DRAG_END});
}

void Ghost_Baby::Start() {
    // Taken through `trans`, so this is the head's place and not the root's.
    firstHeadPos = Position();
    SetCatchZoneActive(false);
    SetAnimSpeed(1);
    ChangeAniDir(0, false);
}

void Ghost_Baby::OnEvent(EVENT_TYPE eventType, engine::Component* sender, const EventParam& param) {
    switch (eventType) {
        case EVENT_TYPE::MOVE_DRAG:
            MoveDrag();
            break;
        case EVENT_TYPE::MOVE_DRAG_END:
            MoveDragEnd();
            break;
        default:
            Ghost::OnEvent(eventType, sender, param);
            break;
    }
}

void Ghost_Baby::MoveDrag() {
    // Moves count only near the Baby and outside the song. Further drags during a chase pass this
    // test too and merely repeat the stop.
    if (state == GhostState::FreeMove || isPlayMugunghwa) return;
    // Set before StopSong, whose ShowPose reads it: with the head still at home the plain pose
    // would otherwise be the resting one instead of flying.
    isMoveToPlayer = true;
    StopSong();
}

void Ghost_Baby::StopSong() {
    if (engine::AudioSource* s = mugunghwaSound.Get()) s->Stop();
    if (mugunghwaCor.IsRunning()) StopSequence(mugunghwaCor);
    SetWatching(false);
    ShowPose(Pose::None);
}

void Ghost_Baby::SetWatching(bool watching) {
    watching_ = watching;
    // The cue is switched only on a real change, while watching_ is always updated, as UpdateState
    // reads it for the caption.
    if (GameObject* cue = watchCue.Get(); cue && cue->activeSelf() != watching) cue->SetActive(watching);
}

void Ghost_Baby::ShowPose(Pose pose) {
    engine::Animator* a = anim.Get();
    // Controllers without the poses (a bare test animator) just keep their stand.
    if (!a || !a->HasParameter("isWatch") || pose == pose_) return;
    pose_ = pose;
    int dir = 0;
    if (pose == Pose::Watch) {
        // Turned toward the child: straight down, or the diagonal the child is nearest.
        const Vector3 toChild = PlayerPosition() - Position();
        // Within 22.5 degrees of straight down the facing stays 0. A child at (0.2,-1) from the
        // head is about 11 degrees off and gives 0; one at (1,-1) is 45 off and gives 7. Passing
        // -1 as the current facing matches no diagonal, so the nearest is chosen afresh.
        if (Angle(toChild, Vector3::down()) > 22.5f)
            if (const int d = DiagonalFacing(toChild, -1); d >= 0) dir = d;
    } else if (pose == Pose::None) {
        dir = CurrentDir();
    }
    // Both flags are set before ChangeAniDir fires the trigger, so the transition sees the new
    // pose.
    a->SetBool("isSing", pose == Pose::Sing);
    a->SetBool("isWatch", pose == Pose::Watch);
    // Back to the plain pose: flying (chasing, or going home) or resting.
    ChangeAniDir(dir, pose == Pose::None && (isMoveToPlayer || !isFirstPosHead));
}

// Never ends by itself; StopSong, ChangeState or GameOver stops it. With a 4-second clip and
// freezeTime 5, moves are ignored from 0 to 4, start a chase from 4 to 9, and the song begins
// again at 9.
engine::Sequence Ghost_Baby::MugunghwaCor() {
    for (;;) {
        SetAnimSpeed(1);
        isPlayMugunghwa = true;
        SetWatching(false);
        ShowPose(Pose::Sing);
        // Stays 0 without a source or clip, so the watch follows almost at once.
        float songLength = 0;
        if (engine::AudioSource* s = mugunghwaSound.Get()) {
            s->Stop();
            s->Play();
            if (const engine::AudioClip* clip = s->clip.get()) songLength = clip->length();
        }
        co_await engine::WaitSeconds{songLength};
        SetAnimSpeed(0);
        // From here on MoveDrag no longer ignores the child.
        isPlayMugunghwa = false;
        // The pose still changes with the animator frozen: eyes open, turned to the child.
        ShowPose(Pose::Watch);
        SetWatching(true);
        co_await engine::WaitSeconds{freezeTime};
    }
}

float Ghost_Baby::HeadDistanceFromHome() const {
    return Vector3::Distance(Position(), firstHeadPos);
}

void Ghost_Baby::SetCatchZoneActive(bool active) {
    GameObject* zone = gameOverCollider.Get();
    // UpdateState calls this every frame, so the zone is touched only when its state differs.
    if (zone && zone->activeSelf() != active) zone->SetActive(active);
}

void Ghost_Baby::UpdateState(GhostState targetState) {
    const float d = HeadDistanceFromHome();
    // Tests for the moment of coming home, not for being there. A chase that has just begun, at
    // 0.2 from home, still has isFirstPosHead true and is not cancelled; a return from 0.6 to 0.4
    // ends it once.
    if (d < kArriveDistance && !isFirstPosHead) {
        ChangeAniDir(0, false);
        isMoveToPlayer = false;
    }
    // Updated after the test above, which needs last frame's value.
    isFirstPosHead = d < kArriveDistance;

    // The silence is a sound the player must hear: it gets its line like the song did.
    if (watching_ && !silenceCaptionKey.empty() && CaptionPanel::CaptionsOn())
        if (CaptionPanel* panel = CaptionPanel::Instance())
            panel->Report(this, silenceCaptionKey, Position(), true, 0.0f);

    if (engine::AudioSource* breath = breathSound.Get()) {
        // Breath is heard while the head is out. Checking isPlaying first keeps the sound from
        // restarting each frame.
        if (isFirstPosHead && breath->isPlaying())
            breath->Stop();
        else if (!isFirstPosHead && !breath->isPlaying())
            breath->Play();
    }

    // The zone is live only while the head is out; it is set once for the frame rather
    // than switched off and on again, which would restart its contacts every frame.
    bool catchZone = false;
    if (targetState == GhostState::NearPlayer) {
        if (isMoveToPlayer) {
            SetAnimSpeed(1);
            // Renewed each frame because the child moves; the way home is fixed, so ChangeState
            // sets that once.
            SetDestination(PlayerPosition());
            SetAgentStopped(false);
            catchZone = true;
            ApplyFacingRule();
        }
    } else if (!isFirstPosHead) {
        // The head can still catch the child on its way home.
        catchZone = true;
        ApplyFacingRule();
    }
    SetCatchZoneActive(catchZone);
}

void Ghost_Baby::ChangeState(GhostState targetState) {
    state = targetState;
    const bool home = HeadDistanceFromHome() < kArriveDistance;
    if (targetState == GhostState::NearPlayer) {
        SetAnimSpeed(1);
        if (home) {
            SetAgentStopped(true);
            // Coming near again restarts the song from its beginning, and a second sequence never
            // runs beside the first.
            if (mugunghwaCor.IsRunning()) StopSequence(mugunghwaCor);
            mugunghwaCor = StartSequence(MugunghwaCor());
        } else {
            // The head is already out, so there is no song.
            SetDestination(PlayerPosition());
            SetAgentStopped(false);
        }
    } else {
        // Before the speed is set below, since the watch may have left the animator frozen at 0.
        StopSong();
        SetDestination(firstHeadPos);
        SetAnimSpeed(1);
        if (home) {
            SetAgentStopped(true);
            ChangeAniDir(0, false);
        } else {
            SetAgentStopped(false);
        }
    }
}

// Once isGameOver is set, Ghost::Update no longer reaches UpdateState, so breath, cue and song all
// have to be stopped here.
void Ghost_Baby::GameOver() {
    StopAllSequences();
    SetWatching(false);
    isGameOver = true;
    if (engine::AudioSource* s = footprintSound.Get()) s->Stop();
    if (engine::AudioSource* s = mugunghwaSound.Get()) s->Stop();
    SetAnimSpeed(0);
    if (engine::AudioSource* s = breathSound.Get()) s->Stop();
}

void Ghost_Baby::GameRevive() {
    // Enough to wake UpdateState, which starts the breath again if the head is out.
    isGameOver = false;
}

void Ghost_Baby::GameOverTrigger() {
    CatchRule(GhostType::BABY);
}

DH_REGISTER_COMPONENT(Ghost_Baby, Ghost) {
    t.Field<&Ghost_Baby::freezeTime>("freezeTime");
    t.Field<&Ghost_Baby::silenceCaptionKey>("silenceCaptionKey");
    t.Op<&Ghost_Baby::MoveDrag>("MoveDrag");
}

}  // namespace duskhouse
