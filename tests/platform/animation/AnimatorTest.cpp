/*
 * Runs animators in real worlds at a fixed frame time and checks their states, clip times, events
 * and track values. In most tests `Make` builds an object with an AnimProbe and an Animator whose
 * controller is parsed from JSON in the test. Tracks write to the probe's registered fields and
 * events call its registered operations, which note themselves in `calls`. Frames stand for time,
 * 60 to the second except in the long-frame fixture. Further tests cover the parser's error
 * messages and the loading of controllers by name from a scratch folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

// Stand-ins for what render and UI components expose: reflected fields read every
// frame and operations animation events call.
struct ProbeSprite {
    // Must match the kind the resolver below is registered under, since sprite names in clip data
    // are looked up by it.
    static constexpr std::string_view kAssetKind = "probe-sprite";
    std::string name;
};

class AnimProbe : public Component {
public:
    Color color;
    float glow = 0;
    int frame = 0;
    bool lit = false;
    Vector2 offset;
    Asset<ProbeSprite> sprite;

    // Not registered as a field, and one of the broken-controller cases counts on that: a track
    // aimed at `calls` has to be refused.
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void HitWith(int n) { calls.push_back("HitWith " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // Switches the object off from inside one of its own events, for the test that the rest of the
    // pass is then dropped.
    void HideSelf() { gameObject().SetActive(false); }
};

// The strings are the names that tracks and events use in the JSON. An operation's parameter type
// also decides which event arguments it can take.
DH_REGISTER_COMPONENT(AnimProbe, Component) {
    t.Field<&AnimProbe::color>("color");
    t.Field<&AnimProbe::glow>("glow");
    t.Field<&AnimProbe::frame>("frame");
    t.Field<&AnimProbe::lit>("lit");
    t.Field<&AnimProbe::offset>("offset");
    t.Field<&AnimProbe::sprite>("sprite");
    t.Op<&AnimProbe::Hit>("Hit");
    t.Op<&AnimProbe::HitWith>("HitWith");
    t.Op<&AnimProbe::Say>("Say");
    t.Op<&AnimProbe::HideSelf>("HideSelf");
}

namespace {

// A constant whose initialiser registers the resolver, so it is in place before the tests run; the
// value itself carries nothing.
const bool kProbeSprites = [] {
    RegisterAssetResolver("probe-sprite", [](const std::string& name) -> std::shared_ptr<void> {
        // Names that begin with "missing" find no asset, which lets a test provoke the
        // unknown-asset error. Any other name gets a sprite that carries it.
        if (name.rfind("missing", 0) == 0) return nullptr;
        auto s = std::make_shared<ProbeSprite>();
        s->name = name;
        return s;
    });
    return true;
}();

std::shared_ptr<AnimatorController> MustParse(const std::string& text) {
    std::string error;
    auto c = AnimatorController::Parse(text, "test.json", &error);
    // A parse error fails the test with the parser's own line, but the null pointer is still
    // returned and the test goes on.
    EXPECT_NE(c, nullptr) << error;
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    explicit AnimatorTest(float frameTime = 1.0f / 60.0f) : world(Config(frameTime)) {}
    static EngineConfig Config(float frameTime) {
        EngineConfig c;
        c.headless = true;
        // A fixed step makes clip times follow from the number of frames run, not from the
        // machine's speed.
        c.fixedFrameTime = frameTime;
        return c;
    }
    // An object with a probe and an animator playing `controllerJson`.
    Animator* Make(const std::string& controllerJson, GameObject* parent = nullptr) {
        // `obj` and `probe` refer to the latest object made. A test that calls Make twice has to
        // save the first probe itself.
        obj = world.CreateObject("Thing", parent);
        probe = obj->AddComponent<AnimProbe>();
        auto* a = obj->AddComponent<Animator>();
        a->SetController(Asset<AnimatorController>(MustParse(controllerJson), "test"));
        return a;
    }
    int Count(const std::string& call) const {
        // Compares the whole entry with its argument, so "HitWith 7" and "HitWith 3" are counted
        // apart.
        return static_cast<int>(std::count(probe->calls.begin(), probe->calls.end(), call));
    }
    World world;
    GameObject* obj = nullptr;
    AnimProbe* probe = nullptr;
};

TEST_F(AnimatorTest, TriggerTakesOneTransitionOnceAndIsUsedUp) {
    auto* a = Make(R"({
      "parameters": [{"name": "go", "type": "trigger"}],
      "clips": {"Jump": {"length": 1, "events": [{"t": 0, "op": "Hit"}]}},
      "states": [{"name": "Idle"}, {"name": "Jump", "clip": "Jump"}],
      "anyState": [{"to": "Jump", "conditions": [{"param": "go"}], "canTransitionToSelf": true}]
    })");
    // Without the trigger the first state in the list just keeps playing.
    world.RunFrames(3);
    EXPECT_TRUE(a->IsInState("Idle"));
    a->SetTrigger("go");
    EXPECT_TRUE(a->GetBool("go"));
    world.Frame();
    EXPECT_TRUE(a->IsInState("Jump"));
    EXPECT_FALSE(a->GetBool("go")) << "the transition used the trigger";
    world.RunFrames(10);
    EXPECT_EQ(Count("Hit"), 1) << "the state was entered once, not again every frame";
    // The frame that enters the state already moves it on, so it has played 1 + 10 frames of a 1 s
    // clip.
    EXPECT_NEAR(a->normalizedTime(), 11.0f / 60.0f, 1e-4f);
    a->SetTrigger("go");
    world.Frame();
    EXPECT_EQ(Count("Hit"), 2) << "a new trigger restarts the state (transition to self allowed)";
}

TEST_F(AnimatorTest, TriggerWaitsUntilATransitionTestsIt) {
    auto* a = Make(R"({
      "parameters": [{"name": "open", "type": "trigger"}, {"name": "unlocked", "type": "bool"}],
      "states": [
        {"name": "Closed", "transitions": [{"to": "Open", "conditions": [
           {"param": "open"}, {"param": "unlocked", "mode": "true"}]}]},
        {"name": "Open"}]
    })");
    a->SetTrigger("open");
    world.RunFrames(5);
    EXPECT_TRUE(a->IsInState("Closed"));
    EXPECT_TRUE(a->GetBool("open")) << "not taken, so not used up";
    // The trigger has been waiting for five frames. With this second condition met, the transition
    // is taken and uses it up.
    a->SetBool("unlocked", true);
    world.Frame();
    EXPECT_TRUE(a->IsInState("Open"));
    EXPECT_FALSE(a->GetBool("open"));
}

TEST_F(AnimatorTest, ATransitionIntoThePlayingStateIsSkippedUnlessItAsksToRestart) {
    auto* a = Make(R"({
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "again", "type": "trigger"}],
      "clips": {"Run": {"loop": true, "length": 1, "events": [{"t": 0, "op": "Hit"}]}},
      "states": [{"name": "Run", "clip": "Run", "transitions": [
          {"to": "Run", "conditions": [{"param": "go"}]},
          {"to": "Run", "conditions": [{"param": "again"}], "canTransitionToSelf": true}]}]
    })");
    world.RunFrames(30);
    ASSERT_EQ(Count("Hit"), 1);
    a->SetTrigger("go");
    world.Frame();
    EXPECT_EQ(Count("Hit"), 1) << "not restarted";
    // The clip has simply run on by one more frame, 30 + 1, which a restart would have set back to
    // 1/60.
    EXPECT_NEAR(a->normalizedTime(), 31.0f / 60.0f, 1e-4f);
    EXPECT_TRUE(a->GetBool("go")) << "not taken, so not used up";
    // The unused trigger would stay set, so it is cleared and the next step rests on `again`
    // alone.
    a->ResetTrigger("go");
    a->SetTrigger("again");
    world.Frame();
    EXPECT_EQ(Count("Hit"), 2) << "asked to restart";
}

TEST_F(AnimatorTest, StatesOfOneSyncGroupCarryThePhaseAcrossAndFireNoExtraEvents) {
    // A walk seen from two facings, stepping at 0 and 0.5 of a 1 s cycle, and a stand.
    auto* a = Make(R"({
      "parameters": [{"name": "dir", "type": "int"}, {"name": "isMove", "type": "bool"}],
      "clips": {
        "WalkA": {"loop": true, "length": 1, "tracks": [{"component": "AnimProbe", "field": "frame",
                  "frameRate": 4, "frames": [0, 1, 2, 3]}],
                  "events": [{"t": 0, "op": "Hit"}, {"t": 0.5, "op": "Hit"}]},
        "WalkB": {"loop": true, "length": 1, "tracks": [{"component": "AnimProbe", "field": "frame",
                  "frameRate": 4, "frames": [10, 11, 12, 13]}],
                  "events": [{"t": 0, "op": "Hit"}, {"t": 0.5, "op": "Hit"}]},
        "Stand": {"loop": true, "length": 1, "tracks": [{"component": "AnimProbe", "field": "frame",
                  "keys": [{"t": 0, "value": 99}]}]}},
      "states": [{"name": "Stand", "clip": "Stand"},
                 {"name": "WalkA", "clip": "WalkA", "syncGroup": "walk"},
                 {"name": "WalkB", "clip": "WalkB", "syncGroup": "walk"}],
      "anyState": [
        {"to": "Stand", "conditions": [{"param": "isMove", "mode": "false"}]},
        {"to": "WalkA", "conditions": [{"param": "isMove", "mode": "true"}, {"param": "dir", "mode": "equals", "value": 0}]},
        {"to": "WalkB", "conditions": [{"param": "isMove", "mode": "true"}, {"param": "dir", "mode": "equals", "value": 1}]}]
    })");
    // Stand is first in the list and `isMove` starts false, so the object stands before it walks.
    world.Frame();
    a->SetBool("isMove", true);
    world.Frame();
    ASSERT_TRUE(a->IsInState("WalkA"));
    EXPECT_EQ(Count("Hit"), 1) << "a walk started from standing steps at once";
    world.RunFrames(20);  // 21/60 s into the cycle: frame 1
    EXPECT_EQ(probe->frame, 1);
    // Turning every few frames keeps the cycle going: two steps a second, frames in turn.
    std::set<int> frames;
    for (int i = 0; i < 120; ++i) {
        // The facing changes every third frame: 0 at i = 0, 1 at i = 3, 0 again at i = 6. Starting
        // the clip afresh at each turn would fire its event at 0 again and hold the cycle near its
        // beginning.
        if (i % 3 == 0) a->SetInteger("dir", (i / 3) % 2);
        world.Frame();
        // The second facing uses frames 10 to 13. The remainder maps them onto 0 to 3, so just the
        // place in the cycle is compared.
        frames.insert(probe->frame % 10);
    }
    // The 120 frames take the cycle from 0.35 s to 2.35 s, past the steps at 0.5, 1.0, 1.5 and
    // 2.0: four more after the first.
    EXPECT_EQ(Count("Hit"), 1 + 4) << "steps at the cycle's pace, none for the turns";
    EXPECT_EQ(frames, (std::set<int>{0, 1, 2, 3}));
    // 141 frames are 2.35 s, so the third pass stands at 0.35 whichever facing is playing.
    EXPECT_NEAR(a->normalizedTime(), std::fmod(141.0f / 60.0f, 1.0f), 1e-3f);
    // Leaving the group starts the other state afresh.
    a->SetBool("isMove", false);
    world.Frame();
    // The standing clip holds this one value, so reading it shows that the walk's track has
    // stopped writing.
    EXPECT_EQ(probe->frame, 99);
    a->SetBool("isMove", true);
    world.Frame();
    // Five steps so far plus the one at the start of the new walk. Had the old phase of 0.35 been
    // carried over, this frame would have fired none.
    EXPECT_EQ(Count("Hit"), 6) << "walking again starts with a step";
}

TEST_F(AnimatorTest, IntegerParameterSelectsTheFacingState) {
    std::string states, any, clips;
    // Builds one clip, one state and one any-state transition for each of the eight facings. The
    // comma goes in front of all but the first, which keeps the lists valid JSON.
    for (int d = 0; d < 8; ++d) {
        const std::string n = std::to_string(d);
        clips += std::string(d ? "," : "") + R"("Dir)" + n + R"(": {"tracks": [{"component": "AnimProbe",
            "field": "sprite", "keys": [{"t": 0, "value": "child_)" +
                 n + R"("}]}]})";
        states += std::string(d ? "," : "") + R"({"name": "Dir)" + n + R"(", "clip": "Dir)" + n + R"("})";
        any += std::string(d ? "," : "") + R"({"to": "Dir)" + n +
               R"(", "conditions": [{"param": "dir", "mode": "equals", "value": )" + n + "}]}";
    }
    auto* a = Make(R"({"parameters": [{"name": "dir", "type": "int"}], "clips": {)" + clips + R"(},
      "states": [)" +
                   states + R"(], "anyState": [)" + any + "]}");
    world.Frame();
    EXPECT_TRUE(a->IsInState("Dir0"));
    // The second 7 sets the value that is already playing, and the 0 goes back to the facing the
    // test began with.
    for (int dir : {3, 7, 7, 0, 5}) {
        a->SetInteger("dir", dir);
        EXPECT_EQ(a->GetInteger("dir"), dir) << "read back at once";
        world.Frame();
        EXPECT_EQ(a->currentStateName(), "Dir" + std::to_string(dir));
        ASSERT_TRUE(probe->sprite);
        // Checked twice: the name inside the resolved sprite, and the name kept by the asset
        // reference that led to it.
        EXPECT_EQ(probe->sprite->name, "child_" + std::to_string(dir));
        EXPECT_EQ(probe->sprite.name(), "child_" + std::to_string(dir));
    }
}

TEST_F(AnimatorTest, SpeedZeroFreezesClipTimeAndEvents) {
    auto* a = Make(R"({
      "clips": {"Pulse": {"length": 1, "loop": true,
        "tracks": [{"component": "AnimProbe", "field": "glow", "keys": [{"t": 0, "value": 0}, {"t": 1, "value": 1}]}],
        "events": [{"t": 0.5, "op": "Hit"}]}},
      "states": [{"name": "Pulse", "clip": "Pulse"}]
    })");
    world.RunFrames(12);  // 0.2 s
    const float glow = probe->glow;
    const float t = a->normalizedTime();
    // The track rises from 0 to 1 over one second, so after 12 frames it stands at 0.2.
    EXPECT_NEAR(glow, 0.2f, 1e-4f);
    a->speed = 0;
    world.RunFrames(60);
    // Compared exactly, not within a tolerance: at speed 0 the clip must not move at all over the
    // 60 frames.
    EXPECT_EQ(probe->glow, glow);
    EXPECT_EQ(a->normalizedTime(), t);
    EXPECT_EQ(Count("Hit"), 0) << "the event at 0.5 s was not reached";
    a->speed = 2;
    world.RunFrames(9);  // 0.2 + 2 * 0.15 = 0.5 s
    // Reaching the event's time is enough to fire it; the clip need not go beyond.
    EXPECT_EQ(Count("Hit"), 1);
    EXPECT_NEAR(probe->glow, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, LoopEventsFireOncePerPass) {
    Make(R"({
      "clips": {"Walk": {"length": 0.1, "loop": true,
        "events": [{"t": 0, "op": "Hit"}, {"t": 0.03, "op": "HitWith", "arg": 7}]}},
      "states": [{"name": "Walk", "clip": "Walk"}]
    })");
    world.RunFrames(57);  // 0.95 s: passes start at 0, 0.1, ... 0.9
    // A pass lasts six frames. The tenth starts at 0.9 s and its second event is due at 0.93 s,
    // just inside the 0.95 s played, so both events come to ten.
    EXPECT_EQ(Count("Hit"), 10);
    EXPECT_EQ(Count("HitWith 7"), 10);
}

class AnimatorLongFrames : public AnimatorTest {
protected:
    // Four frames a second, so one frame covers two and a half passes of the 0.1 s loop below.
    AnimatorLongFrames() : AnimatorTest(0.25f) {}
};

TEST_F(AnimatorLongFrames, AFrameSteppingPastSeveralEventsFiresEachOnceInOrder) {
    Make(R"({
      "clips": {
        "Loop": {"length": 0.1, "loop": true, "events": [{"t": 0, "op": "Hit"}, {"t": 0.03, "op": "HitWith", "arg": 3}]},
        "Once": {"length": 0.5, "events": [{"t": 0.1, "op": "Say", "arg": "a"}, {"t": 0.2, "op": "Say", "arg": "b"},
                                           {"t": 0.5, "op": "Say", "arg": "end"}]}},
      "parameters": [{"name": "once", "type": "bool"}],
      "states": [{"name": "Loop", "clip": "Loop",
                  "transitions": [{"to": "Once", "conditions": [{"param": "once", "mode": "true"}]}]},
                 {"name": "Once", "clip": "Once"}]
    })");
    world.RunFrames(3);  // 0.75 s of a 0.1 s loop: passes start at 0 .. 0.7
    // Eight passes have begun by 0.75 s, and the last one's event at 0.73 s is also behind, so
    // none may be lost or doubled although just three frames were run.
    EXPECT_EQ(Count("Hit"), 8);
    EXPECT_EQ(Count("HitWith 3"), 8);
    probe->calls.clear();
    obj->GetComponent<Animator>()->SetBool("once", true);
    // The first of these frames covers 0.25 s and passes the events at 0.1 and 0.2 together, so
    // they must come in time order. The second reaches the end at 0.5 s, and the other three must
    // add nothing.
    world.RunFrames(5);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say a", "Say b", "Say end"}));
}

TEST_F(AnimatorTest, EventAtTheEndOfAOnceClipFiresOnceAndAgainOnReactivation) {
    auto* a = Make(R"({
      "clips": {"Show": {"length": 1, "events": [{"t": 1, "op": "Hit"}]}},
      "states": [{"name": "Show", "clip": "Show"}]
    })");
    // 59 frames are 0.983 s, just short of the event at 1 s. The two after them go past it, which
    // leaves room for rounding.
    world.RunFrames(59);
    EXPECT_EQ(Count("Hit"), 0);
    world.RunFrames(2);
    EXPECT_EQ(Count("Hit"), 1);
    EXPECT_GE(a->normalizedTime(), 1.0f);
    world.RunFrames(120);
    EXPECT_EQ(Count("Hit"), 1) << "a once clip holds its end";
    // A panel shown again plays its show again.
    obj->SetActive(false);
    // A frame passes with the object off. Switched on again, the clip starts from 0, so it takes
    // another 61 frames to get past its end.
    world.Frame();
    obj->SetActive(true);
    world.RunFrames(61);
    EXPECT_EQ(Count("Hit"), 2);
}

TEST_F(AnimatorTest, EventThatHidesItsObjectStopsThePass) {
    // Both events lie at 0.1 s, so the same frame reaches them. The first switches the object off,
    // and the second must then not be sent.
    Make(R"({
      "clips": {"Show": {"length": 0.5, "events": [{"t": 0.1, "op": "HideSelf"}, {"t": 0.1, "op": "Hit"}]}},
      "states": [{"name": "Show", "clip": "Show"}]
    })");
    world.RunFrames(30);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(Count("Hit"), 0);
}

TEST_F(AnimatorTest, PropertyTracksDriveFieldsAndTheChildsTransformAndActiveFlag) {
    GameObject* root = world.CreateObject("Panel");
    GameObject* body = world.CreateObject("Body", root);
    GameObject* glowObj = world.CreateObject("Glow", body);
    auto* bodyProbe = body->AddComponent<AnimProbe>();
    // Red, green and blue start at values of their own, so a track that wrote more than the alpha
    // channel would be noticed.
    bodyProbe->color = Color(0.2f, 0.4f, 0.6f, 1);
    auto* a = root->AddComponent<Animator>();
    a->SetController(Asset<AnimatorController>(MustParse(R"({
      "clips": {"Fade": {"length": 1, "tracks": [
        {"path": "Body", "component": "AnimProbe", "field": "color", "channel": "a",
         "keys": [{"t": 0, "value": 0}, {"t": 1, "value": 1}]},
        {"path": "Body", "component": "AnimProbe", "field": "frame", "keys": [{"t": 0, "value": 1}, {"t": 0.5, "value": 2}]},
        {"path": "Body", "component": "AnimProbe", "field": "offset", "channel": "y",
         "keys": [{"t": 0, "value": 0}, {"t": 1, "value": -2}]},
        {"path": "Body", "property": "position", "keys": [{"t": 0, "value": [0, 0]}, {"t": 1, "value": [4, 2]}]},
        {"path": "Body", "property": "scale", "keys": [{"t": 0, "value": [1, 1, 1]}, {"t": 1, "value": [3, 3, 1]}]},
        {"path": "Body", "property": "rotation", "keys": [{"t": 0, "value": 0}, {"t": 1, "value": 90}]},
        {"path": "Body/Glow", "property": "active", "keys": [{"t": 0, "value": false}, {"t": 0.75, "value": true}]}
      ]}},
      "states": [{"name": "Fade", "clip": "Fade"}]
    })"),
                                               "fade"));
    // No frame has been run yet: alpha has gone from 1 to the clip's first key already, so the
    // object is not seen for a frame in its old pose.
    EXPECT_FLOAT_EQ(bodyProbe->color.a, 0) << "the first pose is shown when the animator starts";
    struct Expect {
        int frames;  // frames run so far
        float alpha;
        int frame;
        bool glow;
    };
    // At 30 frames the clip is exactly at 0.5 s, where `frame` changes to 2, and at 45 it is at
    // 0.75 s, where the glow comes on. The last row lies half a second past the end.
    const Expect steps[] = {
        {15, 0.25f, 1, false}, {30, 0.5f, 2, false}, {45, 0.75f, 2, true}, {90, 1, 2, true}};
    int ran = 0;
    for (const Expect& e : steps) {
        // The table gives totals, so each row runs the difference: 15, 15, 15 and then 45 frames.
        world.RunFrames(e.frames - ran);
        ran = e.frames;
        SCOPED_TRACE(e.frames);
        // Clamped because the clip does not loop: after 90 frames the values must be those of its
        // end, not of 1.5 s.
        const float t = std::min(1.0f, e.frames / 60.0f);
        EXPECT_NEAR(bodyProbe->color.a, e.alpha, 1e-4f);
        EXPECT_FLOAT_EQ(bodyProbe->color.r, 0.2f) << "other channels stay";
        // A whole-number track holds its key until the next one instead of blending, so it is
        // still 1 at 0.25 s and exactly 2 from 0.5 s on.
        EXPECT_EQ(bodyProbe->frame, e.frame);
        EXPECT_NEAR(bodyProbe->offset.y, -2 * t, 1e-4f);
        // The path "Body/Glow" is followed from the animator's object down through two levels. The
        // flag is switched at its key, with nothing in between.
        EXPECT_EQ(glowObj->activeSelf(), e.glow);
        EXPECT_NEAR(body->transform().localPosition().x, 4 * t, 1e-4f);
        EXPECT_NEAR(body->transform().localPosition().y, 2 * t, 1e-4f);
        EXPECT_NEAR(body->transform().localScale().x, 1 + 2 * t, 1e-4f);
        EXPECT_NEAR(body->transform().localRotation(), 90 * t, 1e-3f);
    }
    // Held at its end, a once clip stops writing: other code may take over the field.
    bodyProbe->color.a = 0.3f;
    world.RunFrames(3);
    EXPECT_FLOAT_EQ(bodyProbe->color.a, 0.3f);
}

TEST_F(AnimatorTest, ChildrenAddedAfterTheAnimatorAreDrivenFromItsFirstUpdate) {
    LogCapture log;
    Make(R"({
      "clips": {"Spin": {"length": 1, "tracks": [
        {"path": "Arm", "property": "rotation", "keys": [{"t": 0, "value": 0}, {"t": 1, "value": 60}]}]}},
      "states": [{"name": "Spin", "clip": "Spin"}]
    })");
    // The controller that names this child is already set. It can be found because the lookup is
    // left until the first update.
    GameObject* arm = world.CreateObject("Arm", obj);
    world.RunFrames(30);
    // Half of the 1 s clip gives half of the 60 degrees.
    EXPECT_NEAR(arm->transform().localRotation(), 30, 1e-3f);
    // A lookup made too early would have logged a missing child, even if a later one had found it.
    EXPECT_FALSE(log.Contains("no child"));
}

TEST_F(AnimatorTest, SpriteFlipBookStepsThroughItsFrames) {
    Make(R"({
      "clips": {"Walk": {"loop": true, "tracks": [{"component": "AnimProbe", "field": "sprite",
        "frameRate": 10, "frames": ["w0", "w1", "w2"]}]}},
      "states": [{"name": "Walk", "clip": "Walk"}]
    })");
    std::vector<std::string> seen;
    for (int i = 0; i < 23; ++i) {  // 0.38 s: three frames of 0.1 s, then the first again
        world.Frame();
        // A name is noted just when it differs from the last one, so the frames a picture stays up
        // count once. The clip gives no length: three pictures at ten a second make 0.3 s, after
        // which "w0" returns.
        if (seen.empty() || seen.back() != probe->sprite->name) seen.push_back(probe->sprite->name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"w0", "w1", "w2", "w0"}));
}

TEST_F(AnimatorTest, UnscaledAnimatorPlaysWhileTheGameIsPaused) {
    const char* json = R"({
      "clips": {"Open": {"length": 1, "tracks": [{"component": "AnimProbe", "field": "glow",
        "keys": [{"t": 0, "value": 0}, {"t": 1, "value": 1}]}]}},
      "states": [{"name": "Open", "clip": "Open"}]
    })";
    auto* scaled = Make(json);
    // Saved now, because the next Make replaces `probe`.
    AnimProbe* scaledProbe = probe;
    auto* unscaled = Make(json);
    unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
    Time::SetTimeScale(0);
    world.RunFrames(30);
    // Both animators play the same clip over the same 30 frames. The one on game time stays at its
    // first key, while the one on unscaled time gets halfway.
    EXPECT_EQ(scaledProbe->glow, 0);
    EXPECT_NEAR(probe->glow, 0.5f, 1e-4f);
    (void)scaled;
}

TEST_F(AnimatorTest, ExitTimeLeavesAOnceStateAfterItsClip) {
    auto* a = Make(R"({
      "clips": {"Opening": {"length": 0.5}},
      "states": [{"name": "Opening", "clip": "Opening", "transitions": [{"to": "Opened", "exitTime": 1}]},
                 {"name": "Opened"}]
    })");
    // An exit time of 1 means the clip's full length, here 0.5 s or 30 frames. The state must
    // still hold after 29 frames and have been left after 31, with no condition involved.
    world.RunFrames(29);
    EXPECT_TRUE(a->IsInState("Opening"));
    world.RunFrames(2);
    EXPECT_TRUE(a->IsInState("Opened"));
}

TEST_F(AnimatorTest, UnknownNamesLogOnceAndChangeNothing) {
    auto* a = Make(
        R"({"parameters": [{"name": "dir", "type": "int", "default": 4}], "states": [{"name": "Idle"}]})");
    LogCapture log;
    a->SetInteger("speed", 3);
    // A second call with the same unknown name and another value, which must not log again.
    // Reading such a parameter gives 0.
    a->SetInteger("speed", 4);
    EXPECT_EQ(a->GetInteger("speed"), 0);
    EXPECT_EQ(log.Count("no parameter 'speed'", true), 1u);
    a->SetBool("dir", true);  // wrong type
    // The default from the controller is still there, so the call with the wrong type has written
    // nothing.
    EXPECT_EQ(a->GetInteger("dir"), 4);
    EXPECT_EQ(log.Count("'dir' is not of the type", true), 1u);
    // An unknown state is logged, and the one that was playing goes on.
    a->Play("Nowhere");
    EXPECT_TRUE(a->IsInState("Idle"));
    EXPECT_TRUE(log.Contains("no state 'Nowhere'"));

    // An animator that was given no controller has to take calls and frames too: it logs a line
    // and reads back false.
    auto* bare = world.CreateObject("Bare")->AddComponent<Animator>();
    bare->SetTrigger("changeState");
    world.Frame();
    EXPECT_FALSE(bare->GetBool("changeState"));
    EXPECT_TRUE(log.Contains("has no controller"));
}

TEST_F(AnimatorTest, MissingTargetsAndReceiversAreReportedNotFatal) {
    LogCapture log;
    Make(R"({
      "clips": {"A": {"length": 0.2, "tracks": [{"path": "Gone", "property": "rotation", "keys": [{"t": 0, "value": 5}]}],
        "events": [{"t": 0.1, "op": "NobodyHasThis"}, {"t": 0.1, "op": "HitWith", "arg": "text"}]}},
      "states": [{"name": "A", "clip": "A"}]
    })");
    // The clip ends at 0.2 s, but the animator keeps running to 0.5 s. The missing child still
    // gives a single line.
    world.RunFrames(30);
    EXPECT_EQ(log.Count("no child 'Gone'", true), 1u);
    EXPECT_EQ(log.Count("'NobodyHasThis' has no receiver", true), 1u);
    // The operation exists, but it takes a whole number and the event brings a text, so it is
    // reported and not called with a made-up value.
    EXPECT_EQ(log.Count("argument AnimProbe.HitWith cannot take", true), 1u);
    EXPECT_TRUE(probe->calls.empty());
}

TEST(AnimatorControllerData, BrokenControllersFailWithOneClearLine) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each case pairs a controller that has one mistake with a piece of the message it must give,
    // in most of them the path to the faulty entry. The cases on fields and sprites lean on the
    // probe and the resolver registered above.
    const Case cases[] = {
        {R"({"states": [{"name": "A"}], "clips": {)", "test.json: "},
        {R"({"states": []})", "test.json: states: expected a non-empty array"},
        {R"({"states": [{"name": "A", "clip": "Nope"}]})", "states[0].clip: unknown clip 'Nope'"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]})",
         "states[0].transitions[0].to: unknown state 'B'"},
        {R"({"states": [{"name": "A"}], "anyState": [{"to": "A", "conditions": [{"param": "x"}]}]})",
         "anyState[0].conditions[0].param: unknown parameter 'x'"},
        {R"({"parameters": [{"name": "d", "type": "int"}], "states": [{"name": "A"}],
             "anyState": [{"to": "A", "conditions": [{"param": "d", "mode": "true"}]}]})",
         "anyState[0].conditions[0].mode: an int condition is"},
        {R"({"states": [{"name": "A", "transitions": [{"to": "A"}]}]})", "needs conditions or an exit time"},
        {R"({"states": [{"name": "A"}], "clips": {"C": {"tracks": [{"component": "NoSuchType", "field": "x",
             "keys": [{"t": 0, "value": 1}]}]}}})",
         "clips.C.tracks[0].component: unknown component type 'NoSuchType'"},
        {R"({"states": [{"name": "A"}], "clips": {"C": {"tracks": [{"component": "AnimProbe", "field": "calls",
             "keys": [{"t": 0, "value": 1}]}]}}})",
         "AnimProbe has no field 'calls'"},
        {R"({"states": [{"name": "A"}], "clips": {"C": {"tracks": [{"component": "AnimProbe", "field": "sprite",
             "keys": [{"t": 0, "value": "missing_one"}]}]}}})",
         "clips.C.tracks[0].keys[0].value: unknown probe-sprite 'missing_one'"},
        {R"({"states": [{"name": "A"}], "clips": {"C": {"tracks": [{"property": "position",
             "keys": [{"t": 0.5, "value": [0, 0]}, {"t": 0.2, "value": [1, 1]}]}]}}})",
         "keys must be in time order"},
        {R"({"states": [{"name": "A"}], "clips": {"C": {"length": 1, "events": [{"t": 2, "op": "Hit"}]}}})",
         "lies after the clip's end"},
        {R"({"states": [{"name": "A", "spede": 2}]})", "states[0]: unknown member 'spede'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        EXPECT_EQ(AnimatorController::Parse(c.json, "test.json", &error), nullptr);
        // The expected text may stand anywhere in the message, so a case can leave out the file
        // name in front.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The message has to stay on one line, for the log.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// A scratch asset folder holding animator files.
class AnimatorAssets : public ::testing::Test {
protected:
    // The process number in the folder's name keeps test programs that run at the same time out of
    // each other's files.
    AnimatorAssets()
        : dir(std::filesystem::temp_directory_path() / ("dh_anim_" + std::to_string(::getpid()))) {
        // Controllers are looked up by name in this subfolder, so `Write` puts its files there.
        std::filesystem::create_directories(dir / "animators");
    }
    ~AnimatorAssets() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before anything loads it.
        std::ofstream(dir / "animators" / (name + ".json")) << text;
    }
    EngineConfig Config() const {
        EngineConfig config;
        config.assetDir = dir.string();
        return config;
    }
    std::filesystem::path dir;
};

TEST_F(AnimatorAssets, SceneDataNamesTheControllerAndItsEventsReachTheObject) {
    Write("panel", R"({
      "clips": {"Show": {"length": 0.5, "events": [{"t": 0.5, "op": "HitWith", "arg": 2}]}},
      "states": [{"name": "Show", "clip": "Show"}]
    })");
    // Made after the file is written. Being local, the world is gone before the fixture deletes
    // the folder it reads from.
    World world(Config());
    BuildScene(world, *SceneData::FromText(R"({"objects": [{"name": "Panel", "components": [
        {"type": "AnimProbe"}, {"type": "Animator", "controller": "panel", "updateMode": 1}]}]})",
                                           "scene.json"));
    auto* panel = world.FindObject("Panel");
    ASSERT_NE(panel, nullptr);
    auto* animator = panel->GetComponent<Animator>();
    ASSERT_TRUE(animator->controller);
    EXPECT_EQ(animator->updateMode, AnimatorUpdateMode::UnscaledTime);
    // With game time stopped, the event can arrive only if the update mode from the scene data has
    // taken effect.
    Time::SetTimeScale(0);
    // The event lies at 0.5 s, which is 30 frames; one more leaves room for rounding.
    world.RunFrames(31);
    EXPECT_EQ(panel->GetComponent<AnimProbe>()->calls, (std::vector<std::string>{"HitWith 2"}));

    std::string message;
    try {
        // The scene names a controller that has no file, which must stop the build. If nothing
        // were thrown, `message` would stay empty and the check below would fail.
        BuildScene(world, *SceneData::FromText(R"({"objects": [{"name": "Bad", "components": [
            {"type": "Animator", "controller": "absent"}]}]})",
                                               "bad.json"));
    } catch (const SceneDataError& e) {
        message = e.what();
    }
    // The message leads from the scene file to the object and on to the component's field.
    EXPECT_NE(message.find("bad.json: Bad: Animator.controller"), std::string::npos) << message;
}

TEST_F(AnimatorAssets, LoadsByNameFromTheAssetFolderAndSharesIt) {
    Write("door", R"({"parameters": [{"name": "isOpen", "type": "bool"}], "states": [{"name": "Closed"}]})");
    Write("broken", R"({"states": [{"name": "Closed", "clip": "x"}]})");
    {
        World world(Config());
        LogCapture log;
        auto a = Asset<AnimatorController>::Load("door");
        auto b = Asset<AnimatorController>::Load("door");
        ASSERT_TRUE(a);
        // Both loads give the same object, so animators that use one controller share its data and
        // do not parse it again.
        EXPECT_EQ(a.get(), b.get());
        // The name comes from the file, as the JSON holds none.
        EXPECT_EQ(a->name, "door");
        // The result is an index, and 0 already stands for a parameter that was found.
        EXPECT_GE(a->FindParameter("isOpen"), 0);
        // A missing file gives null and a log line that names it, not an exception. The scene
        // build above is what turns a failed lookup into an error.
        EXPECT_EQ(ResolveAsset("animator", "nothing_here"), nullptr);
        EXPECT_TRUE(log.Contains("nothing_here.json"));
        EXPECT_EQ(ResolveAsset("animator", "broken"), nullptr);
        // A file that does not parse gives null as well, and the parser's message is logged with
        // the file's name in front.
        EXPECT_TRUE(log.Contains("broken.json: states[0].clip: unknown clip 'x'"));
    }
}

}  // namespace
}  // namespace engine
