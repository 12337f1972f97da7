/*
 * Steps a World frame by frame to check coroutine sequences, the conditions they wait on, and
 * delayed calls by name. Test components write to a log or raise a counter as their coroutines
 * advance, and each test compares that record after a fixed number of frames. Calling a member
 * coroutine makes a Sequence; StartSequence runs it at once to its first suspension, and later
 * steps need RunFrames. Waits in seconds turn into frame counts at sixty frames a second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

class Timed : public Component {
public:
    std::vector<std::string> log;
    int ticks = 0;
    void Tick() { ticks++; }

    // The tag is taken by value because a coroutine copies its parameters into its own frame; a
    // reference could dangle once the caller's string is gone.
    Sequence WaitThen(float seconds, std::string tag) {
        co_await WaitSeconds{seconds};
        // The frame number varies with timing, so the test matches just the start of this entry.
        log.push_back(tag + "@" + std::to_string(World::Current().time().frameCount));
    }
    Sequence RealThen(float seconds, std::string tag) {
        co_await WaitRealSeconds{seconds};
        log.push_back(tag);
    }
    // Ends only by being stopped. Its log holds one entry from the start plus one for each frame
    // it was resumed in.
    Sequence Forever() {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    }
    Sequence Inner() {
        log.push_back("inner-start");
        co_await NextFrame{};
        log.push_back("inner-end");
    }
    Sequence Outer() {
        log.push_back("outer-start");
        co_await Inner();
        log.push_back("outer-end");
    }
    // Like a door whose opening step closes it: stops every sequence, itself included.
    SequenceHandle closing;
    Sequence Opening() {
        log.push_back("open");
        co_await NextFrame{};
        // Must come before StartSequence, or Closing would be stopped too. The coroutine running
        // this line is also stopped, but it cannot be cut off in the middle of executing.
        StopAllSequences();
        closing = StartSequence(Closing());
        log.push_back("after-stop");  // runs on to the next suspension
        co_await NextFrame{};
        log.push_back("never");
    }
    Sequence Closing() {
        log.push_back("close");
        co_await NextFrame{};
        log.push_back("closed");
    }
};

// Gives Tick the name under which the delayed calls below find it.
DH_REGISTER_COMPONENT(Timed, Component) {
    t.Op<&Timed::Tick>("Tick");
}

struct SequenceTest : ::testing::Test {
    World world;
    Timed* Make() { return world.CreateObject("t")->AddComponent<Timed>(); }
};

TEST_F(SequenceTest, StartRunsToTheFirstSuspensionAndWaitsResumeInLaterFrames) {
    auto* t = Make();
    t->StartSequence(t->Forever());
    EXPECT_EQ(t->log.size(), 1u);  // ran at once
    world.RunFrames(3);
    EXPECT_EQ(t->log.size(), 4u);
}

TEST_F(SequenceTest, ScaledWaitsFreezeAtTimeScaleZeroWhileRealWaitsGoOn) {
    auto* t = Make();
    t->StartSequence(t->WaitThen(0.5f, "scaled"));
    t->StartSequence(t->RealThen(0.5f, "real"));
    // Set after both waits have begun: over the next 60 frames the scaled wait gains no time,
    // while the real one passes its half second after about 30.
    Time::SetTimeScale(0);
    world.RunFrames(60);  // one second at 60 fps
    ASSERT_EQ(t->log.size(), 1u);
    EXPECT_EQ(t->log[0], "real");
    Time::SetTimeScale(1);
    // Half a second is 30 frames; one more keeps the test off the exact boundary.
    world.RunFrames(31);
    ASSERT_EQ(t->log.size(), 2u);
    EXPECT_EQ(t->log[1].rfind("scaled", 0), 0u);
}

TEST_F(SequenceTest, DeactivationAndDestructionStopSequences) {
    auto* a = Make();
    auto* b = Make();
    auto ha = a->StartSequence(a->Forever());
    auto hb = b->StartSequence(b->Forever());
    a->gameObject().SetActive(false);
    world.Destroy(&b->gameObject());
    // Checked before another frame runs, so both stops must take effect at once.
    EXPECT_FALSE(ha.IsRunning());
    EXPECT_FALSE(hb.IsRunning());
    world.RunFrames(3);
    EXPECT_EQ(a->log.size(), 1u);
    // Reactivation does not resume a stopped sequence.
    a->gameObject().SetActive(true);
    world.RunFrames(2);
    EXPECT_EQ(a->log.size(), 1u);
}

TEST_F(SequenceTest, ANestedSequenceRunsToItsEndAndStopsWithItsParent) {
    auto* t = Make();
    t->StartSequence(t->Outer());
    // Both start entries are logged inside StartSequence, as Inner has nothing to wait for before
    // its NextFrame. These frames let Inner finish and hand control back to Outer.
    world.RunFrames(2);
    EXPECT_EQ(t->log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end", "outer-end"}));

    t->log.clear();
    auto h = t->StartSequence(t->Outer());
    // Outer is suspended inside Inner here, so neither of the two end entries may follow.
    t->StopSequence(h);
    world.RunFrames(3);
    EXPECT_EQ(t->log, (std::vector<std::string>{"outer-start", "inner-start"}));
}

TEST_F(SequenceTest, ASequenceStoppingItselfRunsOnToItsNextSuspensionOnly) {
    auto* t = Make();
    t->StartSequence(t->Opening());
    world.RunFrames(4);
    // "close" precedes "after-stop" because Closing runs to its first suspension inside the
    // StartSequence call.
    EXPECT_EQ(t->log, (std::vector<std::string>{"open", "close", "after-stop", "closed"}));
    EXPECT_FALSE(t->closing.IsRunning());
    EXPECT_EQ(world.sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DelayedCallsByNameSurviveDeactivationAndCanBeCancelled) {
    auto* t = Make();
    t->Invoke("Tick", 0.1f);
    // First call after 0.2 s, then one every 0.2 s. Within 0.5 s that is 0.2 and 0.4, and with the
    // single call at 0.1 the count is 3; the next would fall at 0.6.
    t->Invoke("Tick", 0.2f, 0.2f);
    t->gameObject().SetActive(false);
    world.RunFrames(30);     // 0.5 s
    EXPECT_EQ(t->ticks, 3);  // 0.1, 0.2, 0.4
    EXPECT_TRUE(t->IsInvoking("Tick"));
    t->CancelInvoke("Tick");
    world.RunFrames(30);
    EXPECT_EQ(t->ticks, 3);
}

}  // namespace

namespace {
class Holder : public engine::Component {
public:
    int hits = 0;
    // The shared pointer is a by-value parameter, so the coroutine's frame keeps the int alive
    // across both waits.
    engine::Sequence WaitOnShared(std::shared_ptr<int> flag) {
        // A condition that owns state is named first (it outlives the wait).
        auto started = [flag] { return *flag > 0; };
        co_await engine::WaitUntil{started};
        hits++;
        int* raw = flag.get();
        // Capturing a raw pointer is enough here because flag, still held by this coroutine, owns
        // the int.
        co_await engine::WaitWhile{[raw] { return *raw < 2; }};
        hits++;
    }
};

TEST(SequenceConditionTest, ConditionsCapturingOwnedStateAreKeptUntilTheyHold) {
    engine::World world;
    auto* h = world.CreateObject("h")->AddComponent<Holder>();
    auto flag = std::make_shared<int>(0);
    h->StartSequence(h->WaitOnShared(flag));
    world.RunFrames(3);
    EXPECT_EQ(h->hits, 0);
    *flag = 1;
    // A value of 1 ends the first wait but keeps the second waiting (1 < 2), so hits rises by one
    // only.
    world.RunFrames(1);
    EXPECT_EQ(h->hits, 1);
    *flag = 2;
    world.RunFrames(1);
    EXPECT_EQ(h->hits, 2);
}
}  // namespace
