#include <gtest/gtest.h>

#include "core/Singletone.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

using namespace duskhouse;

namespace {

class Manager : public Singletone<Manager> {
public:
    static inline int creationWork = 0;
    static inline int starts = 0;
    void Awake() override {
        if (!AwakeSingletone()) return;
        ++creationWork;
    }
    void Start() override { ++starts; }
};

class Sibling : public engine::Component {};

class SingletoneTest : public ::testing::Test {
protected:
    void SetUp() override { Manager::creationWork = Manager::starts = 0; }
    engine::World world;
};

TEST_F(SingletoneTest, ASecondComponentIsDestroyedAtOnceAndTheFirstStays) {
    auto* first = world.CreateObject("A")->AddComponent<Manager>();
    engine::GameObject* other = world.CreateObject("B");
    auto* sibling = other->AddComponent<Sibling>();
    auto* second = other->AddComponent<Manager>();

    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(Manager::creationWork, 1);
    world.RunFrames(2);
    EXPECT_EQ(other->GetComponent<Manager>(), nullptr);
    // Only the component went: its object and the object's other parts stay.
    EXPECT_TRUE(other->IsAlive());
    EXPECT_EQ(other->GetComponent<Sibling>(), sibling);
    EXPECT_EQ(Manager::starts, 1);  // the duplicate got no further handler
}

TEST_F(SingletoneTest, ADestroyedInstanceReadsNoneAndTheNextOneRegisters) {
    auto* first = world.CreateObject("A")->AddComponent<Manager>();
    engine::Destroy(first->gameObject().GetComponent<Manager>());
    EXPECT_EQ(Manager::Instance(), nullptr);  // at once, before the frame ends
    world.Frame();
    EXPECT_EQ(Manager::Instance(), nullptr);

    auto* next = world.CreateObject("B")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), next);
    EXPECT_EQ(Manager::creationWork, 2);
}

TEST_F(SingletoneTest, AnInstanceOfAnEndedWorldDoesNotLeakIntoTheNext) {
    {
        engine::World inner;
        inner.CreateObject("A")->AddComponent<Manager>();
        EXPECT_NE(Manager::Instance(), nullptr);
    }
    EXPECT_EQ(Manager::Instance(), nullptr);
}

}  // namespace

namespace {

// A manager with an operation scene data can call.
class Announcer : public Singletone<Announcer> {
public:
    int said = 0;
    void Say() { ++said; }
};
DH_REGISTER_COMPONENT(Announcer, Singletone<Announcer>) {
    t.Op<&Announcer::Say>("Say");
}

// The second scene carries its own copy of the manager so it can also start on its
// own; reached from the first, its copy steps aside and its calls reach the first.
TEST(SingletoneScenes, CallsBoundToACopyThatSteppedAsideReachTheLiveInstance) {
    engine::World world;
    const char* scene = R"({"objects": [
        {"name": "Managers", "components": [{"type": "Announcer"}]},
        {"name": "Caller", "components": [{"type": "StartCalls",
            "onStart": [{"target": "Managers", "component": "Announcer", "op": "Say"}]}]}]})";
    engine::BuildScene(world, *engine::SceneData::FromText(scene, "first.json"));
    world.Frame();
    Announcer* live = Announcer::Instance();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->said, 1);

    engine::LogCapture log;
    engine::BuildScene(world, *engine::SceneData::FromText(scene, "second.json"));
    world.Frame();
    EXPECT_EQ(Announcer::Instance(), live);
    EXPECT_EQ(live->said, 2) << "the second scene's call reached the live manager";
    EXPECT_FALSE(log.Contains("target is gone"));
}

}  // namespace
