// Revive played through in the streaming test house with Dad pacing its second piece:
// caught there, revived from the end panel, the pieces from the save point on built
// again, the child back on the save point's trigger, Dad going on; and the allowance
// running out, on the desktop and on a phone; the music box never calls the revived
// child back.

#include <gtest/gtest.h>

#include <string>

#include "core/Map.h"
#include "core/MapController.h"
#include "ghosts/GameOverUIController.h"
#include "ghosts/Ghost_Dad.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Text.h"
#include "player/Player.h"
#include "services/ServiceFakes.h"
#include "world/ChildsRoom.h"
#include "world/MusicBox.h"
#include "world/MusicBoxController.h"

using namespace duskhouse;

using namespace engine;

namespace {

// One played-through world for a test. The constructor loads the scene and looks up its
// controllers, and the helpers put or walk the child to a spot and run frames until something
// happens. The tests then read the looked-up objects directly.
class House {
public:
    explicit House(bool mobile) : world(Config(mobile)) {
        if (mobile) {
            // The fakes go in before the world creates its systems, and just for a phone. On the
            // desktop `fakes` stays empty, so a test built with `House(false)` must not reach
            // through `fakes.ads`.
            fakes = ServiceFakes::Install(world);
            fakes.ads->rewardedReady = true;
        }
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow("ReviveHouse");
        // The scene gets two frames to start before its controllers and objects are looked up. A
        // missing one is reported by the EXPECT below, which does not stop the constructor.
        world.RunFrames(2);
        maps = MapController::Instance();
        screen = GameOverUIController::Instance();
        dad = world.FindFirst<Ghost_Dad>();
        endPanel = world.FindObject("GameOverUI/EndPanel");
        reviveButton = world.FindObject("GameOverUI/EndPanel/ReviveButton");
        EXPECT_TRUE(maps && screen && dad && endPanel && reviveButton);
    }
    ~House() {
        // ScriptKey is static and belongs to no world, so a key left down by a test that returned
        // early through an ASSERT could carry over into the next test.
        for (Key k : {Key::Left, Key::Right, Key::Enter}) Input::ScriptKey(k, false);
    }
    static EngineConfig Config(bool mobile) {
        EngineConfig c;
        c.headless = true;
        c.mobile = mobile;
        return c;
    }
    Player& player() const { return *Player::Instance(); }
    float ChildX() const { return player().transform().position().x; }
    // The pieces standing now, in the order of `currentMaps`, as in "1 2". The first 11 characters
    // of each name are dropped, so a piece's name must be at least that long or substr throws. A
    // reference whose piece is gone is skipped.
    std::string Pieces() const {
        std::string out;
        for (auto& m : maps->currentMaps)
            if (Map* p = m.Get()) out += (out.empty() ? "" : " ") + p->gameObject().name.substr(11);
        return out;
    }
    // Onto the two doorway triggers, as a revive would put the child: piece 1's trigger
    // makes the save point that records piece 1.
    void ReachTheSecondPiecesTrigger() {
        auto* body = player().GetComponent<Rigidbody2D>();
        // The body is set down on each trigger in turn rather than walked there, and four frames
        // let the physics step report the contact. The pieces should read "0 1" after the first
        // stop and "1 2" after the second.
        for (float x : {15.4f, 31.4f}) {
            body->SetPosition({x, 0});
            world.RunFrames(4);
        }
    }
    template <class F>
    bool RunUntil(float seconds, F done) {
        // Seconds become frames at 60 a second, so 2 s is at most 120 frames. The condition is
        // tested before each frame and once more after the last, so one that already holds costs
        // no frame.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            world.Frame();
        }
        return done();
    }
    // Only the first doorway's trigger: its save point is the first one, in the
    // scene's own piece.
    void ReachTheFirstPiecesTrigger() {
        player().GetComponent<Rigidbody2D>()->SetPosition({15.4f, 0});
        world.RunFrames(4);
    }
    // Walks (back) into the bathroom until Dad has the child; `release` false keeps the
    // key held afterwards.
    bool WalkIntoDad(Key key = Key::Left, bool release = true) {
        Input::ScriptKey(key, true);
        // Up to 720 frames of walking. A miss is reported with both positions and Dad's state,
        // then returned as false, so callers wrap the call in ASSERT_TRUE to stop there.
        const bool caught = RunUntil(12.0f, [&] { return screen->isGameOver; });
        if (release) Input::ScriptKey(key, false);
        if (!caught)
            ADD_FAILURE() << "child at " << ChildX() << "," << player().transform().position().y << " Dad at "
                          << dad->transform().position().x << "," << dad->transform().position().y
                          << " state " << static_cast<int>(dad->state);
        return caught;
    }
    void Press(Key key) {
        // One frame down and one frame up, so the next Press of the same key counts as a new
        // press.
        Input::ScriptKey(key, true);
        world.Frame();
        Input::ScriptKey(key, false);
        world.Frame();
    }
    bool Settle() {
        // A revive is over when the map has finished rebuilding and the child has also left its
        // reviving state. Waiting for just one of them could let a test look at a half-built
        // house.
        return RunUntil(2.0f, [&] { return !maps->IsReloading() && !player().IsReviving(); });
    }

    // Declared first, so it is built before the other members and destroyed after them. The
    // pointers below lead to objects in this world; they are looked up once and not refreshed
    // after a revive.
    World world;
    ServiceFakes::Set fakes{};
    MapController* maps = nullptr;
    GameOverUIController* screen = nullptr;
    Ghost_Dad* dad = nullptr;
    GameObject* endPanel = nullptr;
    GameObject* reviveButton = nullptr;
};

}  // namespace

TEST(ReviveHouse, CaughtInTheSecondPieceTheReviveRebuildsFromTheSavePointUntilTheAllowanceRunsOut) {
    House h(false);
    h.ReachTheSecondPiecesTrigger();
    ASSERT_EQ(h.Pieces(), "1 2");
    // Taken before the first revive, as the place piece 1 must return to. Each round reads
    // `currentMaps[0]` afresh, because the revive replaces the pieces.
    const Vector3 piece1 = h.maps->currentMaps[0]->transform().position();
    // Desktop: one allowance of the two free and three paid revives, all at once.
    for (int revive = 1; revive <= 5; ++revive) {
        SCOPED_TRACE("revive " + std::to_string(revive));
        // The default key walks left, back from the trigger at 31.4, so the child must be caught
        // at a smaller x.
        ASSERT_TRUE(h.WalkIntoDad());
        EXPECT_LT(h.ChildX(), 31.4f) << "caught back in the second piece";
        EXPECT_TRUE(h.dad->isGameOver);
        ASSERT_TRUE(h.RunUntil(6.0f, [&] { return h.endPanel->activeSelf(); }));
        h.world.RunFrames(40);  // the panel fades in
        // The line shows what is left before this revive is spent: "(5/5)" in round 1, "(1/5)" in
        // round 5.
        EXPECT_NE(h.screen->reviveText.Get()->text.find("(" + std::to_string(6 - revive) + "/5)"),
                  std::string::npos)
            << h.screen->reviveText.Get()->text;
        h.Press(Key::Enter);
        // Press has run two frames by now: the screen is closed already, while the child stays in
        // its reviving state until the rebuilt trigger takes it.
        EXPECT_FALSE(h.screen->isGameOver);
        EXPECT_TRUE(h.player().IsReviving());
        ASSERT_TRUE(h.Settle());
        // Both pieces built again where they were, the child on the save point facing on.
        EXPECT_EQ(h.Pieces(), "1 2");
        EXPECT_EQ(h.maps->currentMaps[0]->transform().position(), piece1);
        EXPECT_NEAR(h.ChildX(), 31.4f, 0.05f);
        EXPECT_EQ(h.player().anim->GetInteger("dir"), 6);
        EXPECT_FALSE(h.player().IsReviving()) << "the rebuilt trigger ended the revive";
        EXPECT_FALSE(h.dad->isGameOver) << "Dad goes on";
        // The fifth revive spends the last of the allowance, so the button is gone after round 5
        // and not before.
        EXPECT_EQ(h.reviveButton->activeSelf(), revive < 5);
        // Both pieces' boxes lie behind the save point: no melody calls the child back.
        h.world.RunFrames(3);
        // Having no active box is fine too. If there is one, it may lie at most one unit behind
        // the child, so with the child at 31.4 its x must be above 30.4.
        if (const MusicBox* box = MusicBoxController::Instance()->ActiveMusicBox()) {
            EXPECT_GT(box->transform().position().x, h.ChildX() - 1.0f) << box->gameObject().Path();
        }
    }
}

TEST(ReviveHouse, OnAPhoneTheFreeRevivesComeFirstThenTheVideosThenNone) {
    House h(true);
    h.ReachTheSecondPiecesTrigger();
    int videos = 0;
    for (int revive = 1; revive <= 5; ++revive) {
        SCOPED_TRACE("revive " + std::to_string(revive));
        ASSERT_TRUE(h.WalkIntoDad());
        ASSERT_TRUE(h.RunUntil(6.0f, [&] { return h.endPanel->activeSelf(); }));
        h.world.RunFrames(40);
        h.Press(Key::Enter);
        // Rounds 1 and 2 use the free revives and close the screen at once; rounds 3 to 5 leave it
        // open until the reward comes.
        const bool paid = revive > 2;
        EXPECT_EQ(h.screen->isGameOver, paid) << "a paid revive waits for the video";
        if (paid) {
            // Counts the recorded calls that begin with the video request. The list is cleared
            // afterwards, so a request from one round is not counted again in the next.
            for (auto& c : h.fakes.ads->calls) videos += c.rfind("ShowRewardedVideo", 0) == 0;
            h.fakes.ads->calls.clear();
            // The test plays the advertising service's part here: the fake shows nothing, and this
            // callback alone reports a watched video.
            h.fakes.ads->listener()->OnRewardedVideoReceivedRewardEvent("", "", 1);
            EXPECT_FALSE(h.screen->isGameOver);
        }
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(h.Pieces(), "1 2");
    }
    EXPECT_EQ(videos, 3);
    EXPECT_FALSE(h.reviveButton->activeSelf());
}

TEST(ReviveHouse, AHundredRevivesLeaveTheLiveObjectsSequencesTweensAndSourcesWhereTheFirstLeftThem) {
    House h(false);
    h.ReachTheSecondPiecesTrigger();
    // Enough allowance for all hundred revives, which would otherwise stop after the fifth.
    h.screen->remainRevieveCount = 1000;
    struct Counts {
        size_t objects, sequences, sources;
        int tweens;
        bool operator==(const Counts&) const = default;
    };
    auto count = [&] {
        return Counts{h.world.objectCount(), h.world.sequences().runningCount(),
                      h.world.FindAll<AudioSource>(true).size(), h.world.tweens().ActiveCount()};
    };
    auto revive = [&] {
        // The screen is opened directly instead of walking into Dad, which keeps a hundred rounds
        // short and each of them alike.
        h.screen->ActiveGameOverPanel(GhostType::DAD);
        h.screen->ClickLoadSavePoint();
        EXPECT_TRUE(h.Settle());
        h.world.RunFrames(8);  // the same moment after every revive
    };
    // The baseline is taken after one revive, since the first may swap the scene's own objects for
    // rebuilt ones. From there 99 more must add nothing, so a single object leaked per revive
    // would show as a difference of 99.
    revive();
    const Counts first = count();
    for (int i = 2; i <= 100; ++i) revive();
    const Counts last = count();
    // Compared field by field, so a failure tells which of the four counts has grown.
    EXPECT_EQ(last.objects, first.objects);
    EXPECT_EQ(last.sequences, first.sequences);
    EXPECT_EQ(last.sources, first.sources);
    EXPECT_EQ(last.tweens, first.tweens);
    EXPECT_EQ(h.Pieces(), "1 2");
}

TEST(ReviveHouse, CaughtTwiceInTheFirstStretchTheFirstPieceStandsAndEveryReviveEnds) {
    House h(false);
    h.ReachTheFirstPiecesTrigger();
    ASSERT_EQ(h.Pieces(), "0 1");
    for (int revive = 1; revive <= 3; ++revive) {
        SCOPED_TRACE("revive " + std::to_string(revive));
        // From the first trigger Dad is ahead in piece 1, so the child walks right, not back to
        // the left.
        ASSERT_TRUE(h.WalkIntoDad(Key::Right));
        ASSERT_TRUE(h.RunUntil(6.0f, [&] { return h.endPanel->activeSelf(); }));
        h.world.RunFrames(40);
        h.Press(Key::Enter);
        ASSERT_TRUE(h.Settle());
        EXPECT_EQ(h.Pieces(), "0 1") << "the scene's own piece still stands";
        EXPECT_NEAR(h.ChildX(), 15.4f, 0.05f) << "back on the first trigger";
        EXPECT_FALSE(h.player().IsReviving());
        // 12 frames are 0.2 s, longer than the 0.1 s room fades, so the room is judged once it has
        // settled.
        h.world.RunFrames(12);
        EXPECT_EQ(roomtest::ChildsRoomShown(h.world, h.player().transform().position()), "");
    }
}

TEST(ReviveHouse, AKeyHeldThroughTheGameOverLeavesTheCaughtChildWhereItWasCaught) {
    House h(false);
    h.ReachTheFirstPiecesTrigger();
    // Passing false keeps the right key down after the catch, which is the condition under test.
    ASSERT_TRUE(h.WalkIntoDad(Key::Right, false));
    const Vector3 caughtAt = h.player().transform().position();
    const auto savePoint = h.maps->curSavePoint;
    // 240 frames are 4 s, ample time for a child that still obeyed the key to walk off or reach
    // another trigger.
    h.world.RunFrames(240);  // the key stays down behind the game-over panel
    Input::ScriptKey(Key::Right, false);
    EXPECT_LT(Vector3::Distance(h.player().transform().position(), caughtAt), 0.01f);
    EXPECT_EQ(h.maps->curSavePoint, savePoint) << "no trigger fired for the caught child";
    EXPECT_EQ(h.Pieces(), "0 1");
}

TEST(ReviveHouse, TheRoomTheChildComesBackToIsShownAtOnceAndTheReviveWarnsOfNothing) {
    House h(false);
    h.ReachTheSecondPiecesTrigger();
    for (int revive = 1; revive <= 2; ++revive) {
        SCOPED_TRACE("revive " + std::to_string(revive));
        ASSERT_TRUE(h.WalkIntoDad());
        ASSERT_TRUE(h.RunUntil(6.0f, [&] { return h.endPanel->activeSelf(); }));
        h.world.RunFrames(40);
        // Capturing starts just before Enter, so lines logged by loading the scene or by the catch
        // are not held against the revive. Each round gets a fresh capture.
        LogCapture log;
        h.Press(Key::Enter);
        ASSERT_TRUE(h.Settle());
        h.world.RunFrames(12);  // the 0.1 s fades
        EXPECT_EQ(roomtest::ChildsRoomShown(h.world, h.player().transform().position()), "");
        // Levels are compared by order, so a line of any level from Warning up fails.
        for (const auto& line : log.lines()) EXPECT_LT(line.level, LogLevel::Warning) << line.text;
    }
}

TEST(ReviveHouse, UnderTheGameOverCloseUpTheHouseFallsSilentAndItsSoundComesBackOnRevive) {
    House h(false);
    h.ReachTheSecondPiecesTrigger();
    h.world.RunFrames(60);
    auto* breath = h.dad->breathSound.Get();
    ASSERT_TRUE(breath && breath->isPlaying());
    // The volume before the catch is the one that must be reached again at the end, so it has to
    // be above zero to mean anything.
    const float heard = breath->heardVolume();
    ASSERT_GT(heard, 0.0f);
    ASSERT_TRUE(h.WalkIntoDad());
    // Started again so that the zero below is measured on a source that was told to play, not on
    // one the catch had stopped.
    h.dad->breathSound->Play();  // a house sound still going under the panel
    h.world.RunFrames(90);
    EXPECT_EQ(h.dad->breathSound->heardVolume(), 0.0f) << "the house has faded out";
    // The close-up's own sounds play on at their volume.
    bool closeUpHeard = false;
    // Looks for at least one playing source that is exempt from the listener's volume and still
    // heard, which shows that the fade spares the close-up.
    for (auto* s : h.world.FindAll<AudioSource>())
        if (s->isPlaying() && s->ignoreListenerVolume && s->heardVolume() > 0) closeUpHeard = true;
    EXPECT_TRUE(closeUpHeard);
    ASSERT_TRUE(h.RunUntil(6.0f, [&] { return h.endPanel->activeSelf(); }));
    h.world.RunFrames(40);
    h.Press(Key::Enter);
    ASSERT_TRUE(h.Settle());
    // The sound gets 1.5 s to come back, as long as it was given to fade out.
    h.world.RunFrames(90);
    ASSERT_TRUE(h.dad->breathSound.Get());
    EXPECT_FLOAT_EQ(h.dad->breathSound->heardVolume(), heard) << "and comes back after the revive";
}
