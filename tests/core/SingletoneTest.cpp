#include <gtest/gtest.h>

#include "core/Singletone.h"
#include "platform/core/World.h"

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
