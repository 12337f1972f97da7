/*
 * Checks the order in which a World calls component hooks, and with it child lookup, destroyed
 * references, parented transforms and hooks that throw. Recorder writes a line such as "r.Awake"
 * through gLog, which the fixture points at its own log while a test body runs. A test builds
 * objects, steps frames with RunFrames, then compares the log with the exact sequence it expects.
 * Some tests clear the log midway, so that setup hooks stay out of the comparison.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Null outside a LifecycleTest body, which makes Recorder hooks silent there.
std::vector<std::string>* gLog = nullptr;

class Recorder : public Component {
public:
    Recorder() = default;
    explicit Recorder(std::string l) : label(std::move(l)) {}
    std::string label = "r";
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // The null check matters during teardown: the fixture's world dies after TearDown has reset
    // gLog, so hooks run by its destructor write nothing.
    void Note(const char* hook) {
        if (gLog) gLog->push_back(label + "." + hook);
    }
};

// Spawns a Recorder on a new object during its first Update.
class Spawner : public Component {
public:
    // Set before the spawn, so later updates of this component add no second object.
    bool spawned = false;
    void Update() override {
        if (spawned) return;
        spawned = true;
        auto* o = World::Current().CreateObject("spawned");
        o->AddComponent<Recorder>("s");
    }
};

// Throws from the hooks it is told to.
class Thrower : public Component {
public:
    // Start throws only on request, while Update throws by default.
    bool inStart = false, inUpdate = true;
    int updates = 0;
    void Start() override {
        if (inStart) throw std::runtime_error("start broke");
    }
    void Update() override {
        // Counted before the throw, so updates is the number of calls, failed ones included.
        ++updates;
        if (inUpdate) throw std::runtime_error("update broke");
    }
};
DH_REGISTER_COMPONENT(Thrower, Component) {}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    // Declared before world and therefore destroyed after it.
    std::vector<std::string> log;
    World world;
};

using Hooks = std::vector<std::string>;

// Each row runs in its own World and lists the whole log from creation on. Several rows push "|"
// between frames, so the expected list also shows which frame a hook ran in.
TEST_F(LifecycleTest, HookOrderForEachWayAnObjectComesAndGoes) {
    struct Case {
        const char* name;
        std::function<void(World&)> act;
        Hooks expected;
    };
    auto add = [](World& w, bool active) {
        auto* o = w.CreateObject("o");
        // Deactivated before the component is added; otherwise Awake and OnEnable would run at
        // once and the inactive rows would not start from an empty log.
        if (!active) o->SetActive(false);
        o->AddComponent<Recorder>();
        return o;
    };
    std::vector<Case> cases = {
        {"created active",
         [&](World& w) {
             add(w, true);
             w.RunFrames(2);
         },
         {"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update"}},
        {"created inactive",
         [&](World& w) {
             add(w, false);
             w.RunFrames(2);
         },
         {}},
        {"activated later",
         [&](World& w) {
             auto* o = add(w, false);
             w.RunFrames(1);
             o->SetActive(true);
             w.RunFrames(1);
         },
         {"r.Awake", "r.OnEnable", "r.Start", "r.Update"}},
        {"deactivated and reactivated",
         [&](World& w) {
             auto* o = add(w, true);
             w.RunFrames(1);
             // Both calls take effect straight away, even with no frame between them: the log gets
             // OnDisable and OnEnable. Awake and Start do not run a second time.
             o->SetActive(false);
             o->SetActive(true);
             w.RunFrames(1);
         },
         {"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.OnDisable", "r.OnEnable", "r.Update"}},
        {"created mid-frame gets Start before its first Update, next frame",
         [&](World& w) {
             // Spawner creates its object through World::Current(), and the fixture's world is
             // alive too. The row holds only if Current() gives the world being stepped, since
             // Start and Update need frames of w.
             w.CreateObject("spawner")->AddComponent<Spawner>();
             w.RunFrames(1);
             gLog->push_back("|");
             w.RunFrames(1);
         },
         {"s.Awake", "s.OnEnable", "|", "s.Start", "s.Update"}},
        {"destroyed mid-frame: hooks at the end of the frame",
         [&](World& w) {
             auto* o = add(w, true);
             w.RunFrames(1);
             // Destroy only marks the object here. It still gets one Update in the next frame, and
             // OnDisable and OnDestroy follow that Update.
             w.Destroy(o);
             gLog->push_back("|");
             w.RunFrames(1);
         },
         {"r.Awake", "r.OnEnable", "r.Start", "r.Update", "|", "r.Update", "r.OnDisable", "r.OnDestroy"}},
        {"destroyed before ever active: no destruction hook",
         [&](World& w) {
             auto* o = add(w, false);
             // The object never became active, so Awake never ran and there is no OnDestroy to
             // pair with it.
             w.Destroy(o);
             w.RunFrames(1);
         },
         {}},
        {"disabled component: Awake but no OnEnable",
         [&](World& w) {
             auto* o = w.CreateObject("o");
             o->SetActive(false);
             // Disabled while the object is inactive, so activation finds the component already
             // off: Awake runs, but OnEnable, Start and Update do not.
             o->AddComponent<Recorder>()->SetEnabled(false);
             o->SetActive(true);
             w.RunFrames(1);
         },
         {"r.Awake"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops whatever the previous row's World logged while it was being destroyed.
        log.clear();
        World w;
        c.act(w);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(LifecycleTest, DeactivatingAParentDeactivatesTheSubtreeAndSkipsInactiveChildren) {
    auto* parent = world.CreateObject("parent");
    auto* child = world.CreateObject("child", parent);
    auto* grand = world.CreateObject("grand", child);
    auto* off = world.CreateObject("off", parent);
    // Inactive before its Recorder is added, so "x" has no Awake until the last step of the test.
    off->SetActive(false);
    parent->AddComponent<Recorder>()->label = "p";
    child->AddComponent<Recorder>()->label = "c";
    grand->AddComponent<Recorder>()->label = "g";
    off->AddComponent<Recorder>()->label = "x";
    log.clear();
    parent->SetActive(false);
    // Hooks run from the parent down, and "x" is missing because it was already inactive.
    EXPECT_EQ(log, (Hooks{"p.OnDisable", "c.OnDisable", "g.OnDisable"}));
    EXPECT_FALSE(grand->activeInHierarchy());
    // A parent's state changes activeInHierarchy but leaves the child's own flag alone, which is
    // how grand comes back when the parent does.
    EXPECT_TRUE(grand->activeSelf());
    log.clear();
    parent->SetActive(true);
    EXPECT_EQ(log, (Hooks{"p.OnEnable", "c.OnEnable", "g.OnEnable"}));
    EXPECT_FALSE(off->activeInHierarchy());
    log.clear();
    off->SetActive(true);  // first time active: creation runs now
    // No Start here, because it waits for a frame and none has run.
    EXPECT_EQ(log, (Hooks{"x.Awake", "x.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyedReferencesReadNoneWhileTheObjectStillGetsEventsUntilTheFrameEnds) {
    auto* o = world.CreateObject("o");
    auto* r = o->AddComponent<Recorder>();
    Ref<GameObject> objRef(o);
    Ref<Recorder> compRef(r);
    world.RunFrames(1);
    world.Destroy(o);
    // The references read as empty right after Destroy, before any frame runs, although the object
    // itself lives on to the end of the next frame.
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    log.clear();
    r->Note("Event");  // still in memory: a contact or bus call can reach it
    world.RunFrames(1);
    EXPECT_EQ(log, (Hooks{"r.Event", "r.Update", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_EQ(objRef.Get(), nullptr);
    // A new object reusing the slot is not reachable through the old handle.
    auto* fresh = world.CreateObject("fresh");
    EXPECT_EQ(objRef.Get(), nullptr);
    EXPECT_EQ(Ref<GameObject>(fresh).Get(), fresh);
}

TEST_F(LifecycleTest, FindsComponentsOnChildrenActiveOrNot) {
    auto* root = world.CreateObject("root");
    auto* a = world.CreateObject("a", root);
    auto* b = world.CreateObject("b", a);
    b->SetActive(false);
    b->AddComponent<Recorder>()->label = "hidden";
    // Without the flag, inactive objects are skipped; b is the inactive one here, not root or a.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    ASSERT_NE(root->GetComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 1u);
    // Lookup by path starts at the root object's name and reaches inactive objects too.
    EXPECT_EQ(world.FindObject("root/a/b"), b);
    EXPECT_EQ(world.FindAll<Recorder>(true).size(), 1u);
    EXPECT_EQ(world.FindAll<Recorder>(false).size(), 0u);
}

TEST(TransformTest, WorldAndLocalFollowTheParentChain) {
    World world;
    auto* parent = world.CreateObject("p");
    auto* child = world.CreateObject("c", parent);
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalRotation(90);
    child->transform().SetLocalPosition({1, 0, 0});
    // The parent's 90 degree turn takes the local (1, 0) to (0, 1), and adding the parent's (10,
    // 0) gives (10, 1).
    Vector3 p = child->transform().position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    // SetPosition takes world coordinates, so the parent chain has to be undone: the stored local
    // position becomes (0, 10), which turns to (-10, 0) and lands on the origin.
    child->transform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child->transform().position().x, 0, 1e-5);
    EXPECT_NEAR(child->transform().position().y, 0, 1e-5);
    // Up axis: set and read back.
    child->transform().SetUp({1, 0, 0});
    EXPECT_NEAR(child->transform().up().x, 1, 1e-5);
    EXPECT_NEAR(child->transform().up().y, 0, 1e-5);
    child->transform().SetUp({0, 0, 0});  // zero changes nothing
    EXPECT_NEAR(child->transform().up().x, 1, 1e-5);
}

TEST_F(LifecycleTest, AHookThatThrowsIsLoggedOnceAndTheFrameGoesOn) {
    LogCapture capture;
    auto* room = world.CreateObject("Room");
    auto* box = world.CreateObject("Box");
    box->SetParent(room, false);
    auto* bad = box->AddComponent<Thrower>();
    // Setting this after AddComponent is early enough, since Start waits for the first frame.
    bad->inStart = true;
    room->AddComponent<Recorder>("after");
    world.RunFrames(3);
    // Start failed but Update still runs each frame; the other component is untouched.
    EXPECT_EQ(bad->updates, 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "after.Update"), 3);
    // Three frames give four exceptions, one from Start and three from Update, but just two lines:
    // a repeated failure of the same hook is not logged again.
    ASSERT_EQ(capture.lines().size(), 2u);
    // The line holds the object's path, the component type, the hook and the exception's text, in
    // that order.
    EXPECT_EQ(capture.lines()[0].text, "Room/Box: Thrower: Start failed: start broke");
    EXPECT_EQ(capture.lines()[1].text, "Room/Box: Thrower: Update failed: update broke");
}

}  // namespace
