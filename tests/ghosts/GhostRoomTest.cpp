// Each ghost's room played end to end through the real input, physics contacts, light
// receivers and navigation: one way to get caught and one way to survive per ghost.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/EventLibrary.h"
#include "ghosts/GameOverUIController.h"
#include "ghosts/Ghost_Baby.h"
#include "ghosts/Ghost_Dad.h"
#include "ghosts/Ghost_Grandfather.h"
#include "ghosts/Ghost_Grandmother.h"
#include "ghosts/Ghost_Mom.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "ui/CaptionPanel.h"

using namespace duskhouse;

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {

// Loads a ghost's real scene into a headless world and lets tests play it as a player would, with
// scripted keys going in and positions, sounds, sprites and the game-over screen read back. A test
// builds a Room, fetches its ghost, then alternates Play for input with RunUntil for waiting on a
// condition. Ghosts and child are mostly left to meet by themselves, so a capture is read from the
// screen controller through Caught. Later tests watch the drawn sprites, footsteps and captions in
// the same way.
class Room {
public:
    explicit Room(const std::string& ghost) : world(Config()) {
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("GhostRoom_" + ghost);
        world.Frame();
        child = world.FindObject("Child");
        screen = GameOverUIController::Instance();
        // A constructor cannot use the ASSERT macros, which return from the function, so a missing
        // child or screen is only recorded as a failure here. The panel is not checked, and tests
        // that read it rely on the scene having one for their ghost.
        EXPECT_TRUE(child && screen);
        panel = world.FindObject("GameOverUI/Panel_" + ghost);
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    // Plays an input script ("FRAME key down Right" lines) and settles one frame.
    void Play(const std::string& script) { RunInputScript(world, script); }
    // Runs until `done` holds or `seconds` pass; true if it held.
    template <class F>
    bool RunUntil(float seconds, F done) {
        // The condition is tested before each frame and once more after the last, so one that
        // already holds returns without running a frame. Three seconds give 180 frames and up to
        // 181 calls, which lets a condition with side effects steer or measure on every frame.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }
    bool Caught() const { return screen->isGameOver; }
    Vector3 ChildAt() const { return child->transform().position(); }
    template <class G>
    G* Ghost() const {
        return world.FindFirst<G>();
    }

    World world;
    // These point at objects inside world and are not owned, so they must not be used after the
    // Room is gone.
    GameObject* child = nullptr;
    GameObject* panel = nullptr;
    GameOverUIController* screen = nullptr;
};

}  // namespace

TEST(GhostRoomMom, StandingWithTheBeamAwaySheWalksUpAndCatchesTheChild) {
    Room r("Mom");
    auto* mom = r.Ghost<Ghost_Mom>();
    ASSERT_TRUE(mom);
    EXPECT_TRUE(r.RunUntil(12, [&] { return r.Caught(); })) << "Mom at " << mom->transform().position().x;
    EXPECT_TRUE(r.panel->activeSelf()) << "her own game-over panel";
    EXPECT_TRUE(mom->isGameOver);
}

TEST(GhostRoomMom, TheBeamHeldOnHerFreezesHerShortOfTheChild) {
    Room r("Mom");
    auto* mom = r.Ghost<Ghost_Mom>();
    r.Play("10 key down Right\n13 key up Right\n");  // turn to face her
    EXPECT_TRUE(r.RunUntil(10, [&] { return mom->navMeshAgent->isStopped; })) << "lit, she stops";
    const Vector3 frozen = mom->transform().position();
    // An expected false makes RunUntil play out the whole time, so this checks on every frame for
    // five seconds that she does not catch the child.
    EXPECT_FALSE(r.RunUntil(5, [&] { return r.Caught(); }));
    EXPECT_LT(Vector3::Distance(mom->transform().position(), frozen), 0.05f);
    EXPECT_GT(Vector3::Distance(frozen, r.ChildAt()), 3.0f);
}

TEST(GhostRoomMom, HidingBeyondTheClosetDoorMakesHerGiveUpTheHunt) {
    Room r("Mom");
    auto* mom = r.Ghost<Ghost_Mom>();
    // Right is held for 74 frames, then Up for 161, with the change on a single frame so that the
    // child does not pause in the corridor.
    r.Play("0 key down Right\n74 key up Right\n74 key down Up\n235 key up Up\n");
    ASSERT_GT(r.ChildAt().y, 4.5f) << "in the closet";
    EXPECT_TRUE(r.RunUntil(15, [&] { return !mom->onlyFollowPlayer; })) << "she reached the doorway";
    EXPECT_FALSE(r.RunUntil(6, [&] { return r.Caught(); }));
    EXPECT_LT(mom->transform().position().y, 3.0f) << "back on her round in the corridor";
}

TEST(GhostRoomDad, WalkingOnWhileHeIsCloseLetsHimWalkIntoTheChild) {
    Room r("Dad");
    auto* dad = r.Ghost<Ghost_Dad>();
    const Vector3 start = dad->transform().position();
    r.world.RunFrames(60);
    EXPECT_EQ(dad->transform().position(), start) << "the child has not moved: neither has he";
    // The script never releases Right, so the child keeps walking while RunUntil waits for the
    // capture.
    r.Play("0 key down Right\n");
    EXPECT_TRUE(r.RunUntil(8, [&] { return r.Caught(); }));
    EXPECT_TRUE(r.panel->activeSelf());
}

TEST(GhostRoomDad, StandingStillOnceHeIsCloseFreezesHimMidStep) {
    Room r("Dad");
    auto* dad = r.Ghost<Ghost_Dad>();
    r.Play("0 key down Right\n100 key up Right\n");
    // The freeze means something only once he is close. This guards against a walk of 100 frames
    // that ends before his near zone.
    ASSERT_EQ(dad->state, Ghost::GhostState::NearPlayer);
    const Vector3 frozen = dad->transform().position();
    EXPECT_FALSE(r.RunUntil(5, [&] { return r.Caught(); }));
    EXPECT_EQ(dad->transform().position(), frozen);
    EXPECT_EQ(dad->anim->speed, 0.0f);

    // A forced walk (a door's) moves him as a drag does, and its end freezes him again.
    Player::Instance()->ForceMove(r.ChildAt() + Vector3{0, -1.5f, 0});
    r.world.RunFrames(20);
    EXPECT_GT(Vector3::Distance(dad->transform().position(), frozen), 0.2f);
    ASSERT_TRUE(r.RunUntil(2, [&] { return !Player::Instance()->forceMovePos; }));
    // One more frame passes before the position is sampled, so that a last step at the end of the
    // forced walk is not taken for drift in the 60 frames after it.
    r.world.Frame();
    const Vector3 after = dad->transform().position();
    r.world.RunFrames(60);
    EXPECT_EQ(dad->transform().position(), after);
    EXPECT_FALSE(r.Caught());
}

TEST(GhostRoomBaby, WalkingOnAfterTheSongStopsSendsTheHeadFlyingAtTheChild) {
    Room r("Baby");
    auto* baby = r.Ghost<Ghost_Baby>();
    r.Play("0 key down Right\n");
    EXPECT_TRUE(r.RunUntil(3, [&] { return baby->isPlayMugunghwa; }))
        << "the song starts as the child comes near";
    EXPECT_TRUE(baby->mugunghwaSound->isPlaying());
    // Right is still held, so the child walks through these four seconds and the head must stay
    // put.
    EXPECT_FALSE(r.RunUntil(4, [&] { return baby->isMoveToPlayer; })) << "moving while it sings is safe";
    EXPECT_TRUE(r.RunUntil(6, [&] { return r.Caught(); }));
    EXPECT_TRUE(r.panel->activeSelf());
}

TEST(GhostRoomBaby, StandingStillWhileItWatchesAndMovingOnlyToTheSongGetsThePlayerPast) {
    Room r("Baby");
    auto* baby = r.Ghost<Ghost_Baby>();
    r.Play("0 key down Right\n150 key up Right\n");
    ASSERT_TRUE(baby->isPlayMugunghwa);
    ASSERT_TRUE(r.RunUntil(6, [&] { return !baby->isPlayMugunghwa; })) << "it watches";
    // Waiting out one whole watch lets the second walk begin just as a song does. Started in the
    // middle of a song, the same 150 frames, 2.5 seconds, could run on into the silence.
    ASSERT_TRUE(r.RunUntil(6, [&] { return baby->isPlayMugunghwa; })) << "and sings again";
    r.Play("0 key down Right\n150 key up Right\n");
    EXPECT_GT(r.ChildAt().x, baby->firstHeadPos.x + 1) << "past the Baby";
    EXPECT_FALSE(baby->isMoveToPlayer);
    EXPECT_FALSE(r.Caught());
}

TEST(GhostRoomGrandfather, StandingInHisLaneWhenHeRunsAgainGetsTheChildCaught) {
    Room r("Grandfather");
    auto* gramps = r.Ghost<Ghost_Grandfather>();
    ASSERT_TRUE(r.RunUntil(4, [&] { return !gramps->isMoving; })) << "he reaches the far end and rests";
    EXPECT_TRUE(gramps->idleSound->isPlaying());
    EXPECT_FALSE(gramps->runSound->isPlaying());
    r.Play("0 key down Right\n150 key up Right\n");  // into the middle of his lane, and wait there
    EXPECT_TRUE(r.RunUntil(12, [&] { return r.Caught(); }));
    EXPECT_TRUE(r.panel->activeSelf());
}

TEST(GhostRoomGrandfather, CrossingWhileHeRestsGetsThePlayerPast) {
    Room r("Grandfather");
    auto* gramps = r.Ghost<Ghost_Grandfather>();
    // Waits for the breath, the cue a player can hear, rather than for isMoving.
    ASSERT_TRUE(r.RunUntil(4, [&] { return gramps->idleSound->isPlaying(); }))
        << "his heavy breath: he rests";
    r.Play("0 key down Right\n250 key up Right\n");
    EXPECT_GT(r.ChildAt().x, 3.0f);
    EXPECT_FALSE(r.RunUntil(10, [&] { return r.Caught(); }));
    // He must be running or have his next run scheduled. Otherwise the child could have got past
    // merely because his cycle had stalled.
    EXPECT_TRUE(gramps->isMoving || gramps->IsInvoking("Run"));
}

TEST(GhostRoomGrandmother, ChasingHerGetsTheChildCaught) {
    Room r("Grandmother");
    auto* granny = r.Ghost<Ghost_Grandmother>();
    // Steer at her with the arrow keys.
    auto steer = [&] {
        const Vector3 d = granny->transform().position() - r.ChildAt();
        // Both keys of an axis are set on every call, so a reversal releases the old one. Within
        // 0.2 units neither is held, which keeps the child from jittering: an offset of (1, -0.1)
        // presses Right alone.
        Input::ScriptKey(Key::Right, d.x > 0.2f);
        Input::ScriptKey(Key::Left, d.x < -0.2f);
        Input::ScriptKey(Key::Up, d.y > 0.2f);
        Input::ScriptKey(Key::Down, d.y < -0.2f);
        return r.Caught();
    };
    EXPECT_TRUE(r.RunUntil(20, steer));
    // ScriptKey is static and belongs to no Room, so held keys are released before the test ends.
    for (Key k : {Key::Right, Key::Left, Key::Up, Key::Down}) Input::ScriptKey(k, false);
    EXPECT_TRUE(r.panel->activeSelf());
}

TEST(GhostRoomGrandmother, KeepingStillOutOfHerWayShesTurnedAsideWhenSheComesNear) {
    Room r("Grandmother");
    auto* granny = r.Ghost<Ghost_Grandmother>();
    int turns = 0;
    Ghost::GhostState last = granny->state;
    float closest = 1e9f;
    EXPECT_FALSE(r.RunUntil(30, [&] {
        // Counts entries into the near state, not the frames spent in it, so a long stay adds one.
        if (granny->state != last && granny->state == Ghost::GhostState::NearPlayer) ++turns;
        last = granny->state;
        closest = std::min(closest, Vector3::Distance(granny->transform().position(), r.ChildAt()));
        return r.Caught();
    }));
    EXPECT_GE(turns, 1) << "she came near at least once";
    EXPECT_GT(closest, 0.6f);
}

TEST(GhostRoomFamily, GameOverStopsEveryGhostAndReviveSetsThemGoingAgain) {
    Room r("Family");
    // A second and a half lets the ghosts get under way, so that the silence after game over is a
    // real change.
    r.world.RunFrames(90);
    auto* mom = r.Ghost<Ghost_Mom>();
    auto* dad = r.Ghost<Ghost_Dad>();
    auto* baby = r.Ghost<Ghost_Baby>();
    auto* gramps = r.Ghost<Ghost_Grandfather>();
    auto* granny = r.Ghost<Ghost_Grandmother>();
    ASSERT_TRUE(mom && dad && baby && gramps && granny);
    ASSERT_TRUE(granny->breathSound->isPlaying() && mom->breathSound->isPlaying());

    r.screen->ActiveGameOverPanel(GhostType::DAD);
    // The list type is spelled out because pointers to different ghost classes give no common type
    // to deduce.
    for (Ghost* g : std::initializer_list<Ghost*>{mom, dad, baby, gramps, granny})
        EXPECT_TRUE(g->isGameOver) << g->gameObject().name;
    EXPECT_FALSE(mom->breathSound->isPlaying());
    EXPECT_FALSE(dad->breathSound->isPlaying());
    EXPECT_FALSE(granny->breathSound->isPlaying());
    // Which of his sounds is paused depends on whether the game over found him running or resting,
    // so either will do.
    EXPECT_TRUE(gramps->runSound->isPaused() || gramps->idleSound->isPaused());
    EXPECT_EQ(mom->anim->speed, 0.0f);
    EXPECT_EQ(baby->anim->speed, 0.0f);
    const int grannySpot = granny->currentMoveSpotIndex;
    const Vector3 grannyGoal = granny->navMeshAgent->destination();
    // Moving the child makes a Mom who still followed give herself away: her destination would
    // change to the new place within the 240 frames.
    r.child->transform().SetPosition({-9, 1, 0});
    r.world.RunFrames(240);
    EXPECT_NE(mom->navMeshAgent->destination(), r.ChildAt()) << "she no longer follows the child";
    EXPECT_EQ(granny->currentMoveSpotIndex, grannySpot);
    EXPECT_EQ(granny->navMeshAgent->destination(), grannyGoal) << "no rule runs during the game over";

    EventLibrary::Instance()->PostNotification(EVENT_TYPE::GAME_REVIVE, nullptr);
    for (Ghost* g : std::initializer_list<Ghost*>{mom, dad, baby, gramps, granny})
        EXPECT_FALSE(g->isGameOver) << g->gameObject().name;
    EXPECT_TRUE(dad->breathSound->isPlaying());
    EXPECT_TRUE(granny->breathSound->isPlaying());
    const Vector3 grannyAt = granny->transform().position();
    r.world.RunFrames(120);
    EXPECT_GT(Vector3::Distance(granny->transform().position(), grannyAt), 0.5f) << "she wanders on";
    EXPECT_EQ(mom->navMeshAgent->destination(), r.ChildAt()) << "Mom hunts again";
}

namespace {

// What a player sees and hears of a ghost over a stretch of play: steps per second
// of walking, facings per second, the walk frames drawn.
struct WalkWatch {
    int steps = 0;
    int turns = 0;
    // Grows only on frames where a walk state is playing at a speed above zero, so that steps
    // divided by it give the pace of walking, undiluted by rests.
    float walkingSeconds = 0;
    float seconds = 0;
    std::set<std::string> walkFrames;
};

// Plays the room for the given time and samples the ghost after each frame. Steps are the growth
// of the foot sound's counter over the stretch, or zero if the ghost has no such component. The
// ghost must have a Body child with a sprite, as that is read unchecked.
WalkWatch Watch(Room& r, Ghost& g, float seconds) {
    WalkWatch w;
    auto* feet = g.gameObject().GetComponent<Object_PlayGhostFootSound>();
    auto* body = g.gameObject().FindChild("Body")->GetComponent<SpriteRenderer>();
    const int steps0 = feet ? feet->stepCount : 0;
    int dir = g.CurrentDir();
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        r.world.Frame();
        w.seconds += 1.0f / 60;
        if (g.CurrentDir() != dir) ++w.turns;
        dir = g.CurrentDir();
        const std::string sprite = body->sprite.name();  // ghost_dad_walk2_5: frame 2 facing 5
        // rfind with position 0 matches only at the start of the name, so this accepts any state
        // whose name begins with Walk.
        if (g.anim->currentStateName().rfind("Walk", 0) == 0 && g.anim->speed > 0) {
            w.walkingSeconds += 1.0f / 60;
            const size_t at = sprite.find("_walk");
            // Skips the five characters of "_walk" and keeps the digit after them:
            // ghost_dad_walk2_5 gives 2. The set drops repeats, so its size is the number of
            // different frames drawn.
            if (at != std::string::npos) w.walkFrames.insert(sprite.substr(at + 5, 1));
        }
    }
    w.steps = (feet ? feet->stepCount : 0) - steps0;
    return w;
}

}  // namespace

TEST(GhostRoomWalks, AWalkingGhostShowsItsWalkCycleAndStepsAtTheClipsPace) {
    struct Case {
        const char* room;
        bool walkChild;  // Dad moves only while the child does
        float stepsPerSecond;
    };
    const Case cases[] = {
        {"Mom", false, 4},  // she walks at the child standing in the dark
        {"Dad", true, 4},
        {"Grandfather", false, 6},
        {"Grandmother", false, 4},
    };
    for (const Case& c : cases) {
        Room r(c.room);
        Ghost* g = r.world.FindFirst<Ghost>();
        ASSERT_TRUE(g) << c.room;
        Input::ScriptKey(Key::Right, c.walkChild);
        const WalkWatch w = Watch(r, *g, 5);
        Input::ScriptKey(Key::Right, false);
        // Too little walking would make the rate below meaningless, so a minimum is required
        // first.
        ASSERT_GT(w.walkingSeconds, 1.5f) << c.room;
        // With a pace of 4 and 3 seconds of walking, 12 steps are ideal and 9 to 15 pass.
        EXPECT_NEAR(w.steps / w.walkingSeconds, c.stepsPerSecond, 1.0f)
            << c.room << ": " << w.steps << " steps in " << w.walkingSeconds << " s of walking";
        EXPECT_EQ(w.walkFrames.size(), 4u) << c.room << ": every walk frame drawn";
        EXPECT_LT(w.turns / w.seconds, 3.0f) << c.room << ": " << w.turns << " facing changes";
    }
}

TEST(GhostRoomWalks, DadStandingByTheStillChildHoldsOneFacing) {
    Room r("Dad");
    auto* dad = r.Ghost<Ghost_Dad>();
    r.Play("0 key down Right\n60 key up Right\n");  // walk him a little, then stand
    r.world.RunFrames(10);
    const int dir = dad->CurrentDir();
    const std::string state = dad->anim->currentStateName();
    for (int i = 0; i < 120; ++i) {
        r.world.Frame();
        ASSERT_EQ(dad->CurrentDir(), dir) << "frame " << i;
        ASSERT_EQ(dad->anim->currentStateName(), state) << "frame " << i;
        // A trigger fired again and again would restart the pose even with the facing unchanged,
        // so it is checked on every frame along with facing and state.
        ASSERT_FALSE(dad->anim->GetBool("changeState")) << "frame " << i;
    }
}

TEST(GhostRoomBaby, SingingAndWatchingShowDifferentPosesAndTheWatchLooksAtTheChild) {
    Room r("Baby");
    auto* baby = r.Ghost<Ghost_Baby>();
    GameObject* head = baby->trans.Get();
    auto* body = head->FindChild("Body")->GetComponent<SpriteRenderer>();
    auto* glow = head->FindChild("Glow")->GetComponent<SpriteRenderer>();
    // Taken before the child approaches, as the baseline that the singing pose must differ from.
    const std::string resting = body->sprite.name();
    r.Play("0 key down Right\n150 key up Right\n");
    ASSERT_TRUE(r.RunUntil(3, [&] { return baby->isPlayMugunghwa; }));
    r.world.RunFrames(10);
    const std::string singing = body->sprite.name(), singGlow = glow->sprite.name();
    ASSERT_TRUE(r.RunUntil(6, [&] { return !baby->isPlayMugunghwa; }));
    r.world.RunFrames(10);
    const std::string watching = body->sprite.name(), watchGlow = glow->sprite.name();
    EXPECT_NE(singing, resting) << "singing shows";
    EXPECT_NE(watching, singing) << "and watching looks different";
    EXPECT_NE(watchGlow, singGlow) << "in the dark too";
    // The child stands to the Baby's left: it is looked at, down-left or up-left.
    const Vector3 toChild = r.ChildAt() - head->transform().position();
    ASSERT_LT(toChild.x, 0.0f);
    const char last = watching.back();
    // The last character of a sprite name is its facing. Both left facings are accepted, since
    // only the child's side is checked, not whether it stands higher or lower.
    EXPECT_TRUE(last == '1' || last == '3') << watching;
    // Frozen while it watches: the pose holds still.
    r.world.RunFrames(60);
    EXPECT_EQ(body->sprite.name(), watching);
    EXPECT_FALSE(baby->isMoveToPlayer);
}

TEST(GhostRoomBaby, SongAndSilenceEachShowTheirOwnLineAndTheWatchItsOwnLight) {
    Room r("Baby");
    auto* baby = r.Ghost<Ghost_Baby>();
    // Captions are a static setting shared by every Room, so the test turns them on here and off
    // again at its end.
    CaptionPanel::SetCaptionsOn(true);
    auto shows = [](const std::string& key) {
        for (const auto& e : CaptionPanel::Instance()->entries())
            if (e.key == key) return true;
        return false;
    };
    GameObject* cue = baby->watchCue.Get();
    ASSERT_NE(cue, nullptr);
    EXPECT_FALSE(cue->activeSelf()) << "dark until it watches";
    r.Play("0 key down Right\n150 key up Right\n");
    ASSERT_TRUE(r.RunUntil(3, [&] { return baby->isPlayMugunghwa; }));
    r.world.Frame();
    EXPECT_TRUE(shows("자막아기노래")) << "the song is captioned";
    EXPECT_FALSE(shows("자막아기침묵"));
    EXPECT_FALSE(cue->activeSelf());
    // Waits for the sound itself to end, as the caption and light must agree with what is heard.
    // The two frames after it let both catch up.
    ASSERT_TRUE(r.RunUntil(6, [&] { return !baby->mugunghwaSound->isPlaying(); }));
    r.world.RunFrames(2);
    // "Still singing" and "stopped" never look alike: the song's line goes at once and
    // the silence takes the top line, and a cold light floods about the head.
    EXPECT_FALSE(shows("자막아기노래")) << "the line goes with the song";
    // Calling front on an empty list is undefined, so the test stops here if no line is showing.
    ASSERT_FALSE(CaptionPanel::Instance()->entries().empty());
    EXPECT_EQ(CaptionPanel::Instance()->entries().front().key, "자막아기침묵");
    EXPECT_TRUE(cue->activeSelf());
    EXPECT_TRUE(baby->IsWatching());
    // The next song: the silence's line and light go.
    ASSERT_TRUE(r.RunUntil(6, [&] { return baby->isPlayMugunghwa; }));
    r.world.RunFrames(2);
    EXPECT_FALSE(shows("자막아기침묵"));
    EXPECT_TRUE(shows("자막아기노래"));
    EXPECT_FALSE(cue->activeSelf());
    CaptionPanel::SetCaptionsOn(false);
}
