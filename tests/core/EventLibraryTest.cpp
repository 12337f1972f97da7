/*
 * Pins down how the event bus orders its listeners and what happens when they change the bus, post
 * again or throw while a post is running. Listeners append to one shared list of calls, so order
 * across objects becomes a plain vector comparison. A one-shot action on a listener lets a test
 * act from inside a running post, where the less obvious rules lie. The bus is a component owned
 * by a world, so its lifetime follows that world and its frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/EventLibrary.h"
#include "platform/core/World.h"

using namespace duskhouse;

using namespace KestrelLibrary::EventSystem;

namespace {

// A plain listener object: records "<name>:<event>" for every call it gets, and can
// run one extra action on its next call.
struct Listener {
    std::string name;
    // Not owned, and shared between the listeners of a test so that their calls end up in one
    // sequence.
    std::vector<std::string>* calls;
    std::function<void()> once;

    void OnEvent(EVENT_TYPE type, engine::Component*, const EventParam&) {
        calls->push_back(name + ":" + std::string(ToString(type)));
        // The action is emptied before it runs. A listener whose action posts an event it also
        // hears would otherwise start the same action again from the nested call, without end.
        if (auto f = std::exchange(once, nullptr)) f();
    }
    void Other(EVENT_TYPE, engine::Component*, const EventParam&) { calls->push_back(name + ":other"); }
    // Builds a new handle at every call. That is enough for removal, because handles are compared
    // by object and method, not by identity.
    EventLibrary::OnEvent L() { return EventLibrary::OnEvent(this, &Listener::OnEvent); }
};

class EventLibraryTest : public ::testing::Test {
protected:
    engine::World world;
    // Declared after the world because it is created from it. The world owns the component, so
    // this pointer is dead once the component is destroyed.
    EventLibrary* bus = world.CreateObject("Managers")->AddComponent<EventManager>();
    std::vector<std::string> calls;
    Listener a{"a", &calls}, b{"b", &calls}, c{"c", &calls};

    void Post(EVENT_TYPE t = EVENT_TYPE::GAME_OVER) { bus->PostNotification(t, nullptr); }
};

using Calls = std::vector<std::string>;

TEST_F(EventLibraryTest, TheSceneComponentIsTheRegisteredBus) {
    // The accessor gives the same object through either class name, so callers can use whichever
    // they include.
    EXPECT_EQ(EventLibrary::Instance(), bus);
    EXPECT_EQ(EventManager::Instance(), bus);
}

TEST_F(EventLibraryTest, ListenersRunInOrderAndOneAddedTwiceRunsTwice) {
    bus->AddListener(EVENT_TYPE::GAME_OVER, a.L());
    bus->AddListener(EVENT_TYPE::GAME_OVER, b.L());
    bus->AddListener(EVENT_TYPE::GAME_OVER, a.L());
    bus->AddListener(EVENT_TYPE::GAME_REVIVE, c.L());
    Post();
    EXPECT_EQ(calls, (Calls{"a:GAME_OVER", "b:GAME_OVER", "a:GAME_OVER"}));

    // One removal takes the first equal registration only.
    calls.clear();
    // The list a, b, a becomes b, a: the later registration of a survives and keeps its place
    // behind b.
    bus->RemoveListener(EVENT_TYPE::GAME_OVER, a.L());
    Post();
    EXPECT_EQ(calls, (Calls{"b:GAME_OVER", "a:GAME_OVER"}));
}

TEST_F(EventLibraryTest, EqualityIsSameMethodOfSameObject) {
    EXPECT_TRUE(a.L() == EventLibrary::OnEvent(&a, &Listener::OnEvent));
    EXPECT_FALSE(a.L() == b.L());
    EXPECT_FALSE(a.L() == EventLibrary::OnEvent(&a, &Listener::Other));
    // The compile-time bound form is the same listener.
    EXPECT_TRUE(a.L() == EventLibrary::OnEvent::Of<&Listener::OnEvent>(&a));
    EXPECT_FALSE(a.L() == EventLibrary::OnEvent::Of<&Listener::OnEvent>(&b));

    bus->AddListener(EVENT_TYPE::GAME_OVER, a.L());
    // Three removals that match nothing: the right object with another method, the right method on
    // another object, and a type nobody listens to. None may touch the registration of a.
    bus->RemoveListener(EVENT_TYPE::GAME_OVER, EventLibrary::OnEvent(&a, &Listener::Other));
    bus->RemoveListener(EVENT_TYPE::GAME_OVER, b.L());
    bus->RemoveListener(EVENT_TYPE::GAME_REVIVE, a.L());  // type without a list
    Post();
    EXPECT_EQ(calls, (Calls{"a:GAME_OVER"}));
    // Added through the run-time form and removed through the compile-time form, which works
    // because the two compare equal.
    bus->RemoveListener(EVENT_TYPE::GAME_OVER, EventLibrary::OnEvent::Of<&Listener::OnEvent>(&a));
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::GAME_OVER), 0u);
}

TEST_F(EventLibraryTest, ANumberOutsideTheKnownTypesStillHasItsOwnList) {
    // A value without a name prints as EVENT_TYPE(?), yet adding, posting, keeping and removing
    // treat it like a named type.
    const auto odd = static_cast<EVENT_TYPE>(1000);
    bus->AddListener(odd, a.L());
    bus->AddListener(EVENT_TYPE::GAME_OVER, b.L());
    Post(odd);
    EXPECT_EQ(calls, (Calls{"a:EVENT_TYPE(?)"}));
    bus->RemoveAllExceptEvent(odd);
    EXPECT_TRUE(bus->HasList(odd));
    EXPECT_FALSE(bus->HasList(EVENT_TYPE::GAME_OVER));
    bus->RemoveEvent(odd);
    EXPECT_FALSE(bus->HasList(odd));
}

TEST_F(EventLibraryTest, AListenerAddedDuringAPostRunsInThatPost) {
    bus->AddListener(EVENT_TYPE::GAME_OVER, a.L());
    bus->AddListener(EVENT_TYPE::GAME_OVER, b.L());
    a.once = [&] {
        // Enough additions to move the list's storage while it is walked.
        for (int i = 0; i < 32; ++i) bus->AddListener(EVENT_TYPE::GAME_REVIVE, c.L());
        bus->AddListener(EVENT_TYPE::GAME_OVER, c.L());
        for (int i = 0; i < 32; ++i)
            bus->AddListener(EVENT_TYPE::GAME_OVER, EventLibrary::OnEvent(&c, &Listener::Other));
    };
    // The walk does not use a snapshot: entries appended behind the current position are reached
    // in the same post. A listener that added another one at every call would keep the post going.
    Post();
    // The iterator range below needs at least four entries, so a shorter list has to stop the test
    // here.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ((Calls{calls.begin(), calls.begin() + 4}),
              (Calls{"a:GAME_OVER", "b:GAME_OVER", "c:GAME_OVER", "c:other"}));
    // a, b and the added c make 3, and the other method of c makes 32. The 32 registrations for
    // GAME_REVIVE stay silent.
    EXPECT_EQ(calls.size(), 3u + 32u);
}

// A post walks by position. While a runs at position 0, removing a shifts b to 0 and c to 1, and
// the walk goes on at 1, so b misses this event. Removing b also brings c to 1, but then only the
// removed listener is missing. Removing c leaves b at 1 and ends the list there.
TEST_F(EventLibraryTest, RemovingAtOrBeforeThePositionSkipsTheNextListener) {
    struct Case {
        const char* what;
        int victim;  // removed while a (position 0) runs: 0 = a, 1 = b, 2 = c
        Calls expected;
    };
    const Case cases[] = {
        {"a removes itself: c moves into b's place and b is passed over", 0, {"a:GAME_OVER", "c:GAME_OVER"}},
        {"a removes b, right after it", 1, {"a:GAME_OVER", "c:GAME_OVER"}},
        {"a removes c, two after it", 2, {"a:GAME_OVER", "b:GAME_OVER"}},
    };
    Listener* all[] = {&a, &b, &c};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Registrations left by the previous case would otherwise run along with the new ones.
        bus->RemoveAllEvent();
        calls.clear();
        for (Listener* l : all) bus->AddListener(EVENT_TYPE::GAME_OVER, l->L());
        a.once = [&] { bus->RemoveListener(EVENT_TYPE::GAME_OVER, all[k.victim]->L()); };
        Post();
        EXPECT_EQ(calls, k.expected);
    }
}

TEST_F(EventLibraryTest, AListenerRemovingItselfAfterTheFirstPassesOverTheNext) {
    for (Listener* l : {&a, &b, &c}) bus->AddListener(EVENT_TYPE::GAME_OVER, l->L());
    // Removing b at position 1 moves c there, while the walk goes on to position 2, now past the
    // end. c is passed over for this post but stays registered, as the second post shows.
    b.once = [&] { bus->RemoveListener(EVENT_TYPE::GAME_OVER, b.L()); };
    Post();
    EXPECT_EQ(calls, (Calls{"a:GAME_OVER", "b:GAME_OVER"}));  // c moved into b's place
    calls.clear();
    Post();
    EXPECT_EQ(calls, (Calls{"a:GAME_OVER", "c:GAME_OVER"}));
}

TEST_F(EventLibraryTest, APostFromAListenerRunsToItsEndFirst) {
    bus->AddListener(EVENT_TYPE::GAIN_REWARD_ADS, a.L());
    bus->AddListener(EVENT_TYPE::GAIN_REWARD_ADS, b.L());
    bus->AddListener(EVENT_TYPE::GAME_REVIVE, c.L());
    bus->AddListener(EVENT_TYPE::GAME_REVIVE, a.L());
    // The inner post is not queued: c and a receive GAME_REVIVE before b sees the outer event.
    // Here a is called again while its first call is still running, so listeners must cope with
    // re-entry.
    a.once = [&] { Post(EVENT_TYPE::GAME_REVIVE); };
    bus->PostNotification(EVENT_TYPE::GAIN_REWARD_ADS, nullptr, RewardAdsType::Revive);
    EXPECT_EQ(calls, (Calls{"a:GAIN_REWARD_ADS", "c:GAME_REVIVE", "a:GAME_REVIVE", "b:GAIN_REWARD_ADS"}));
}

TEST_F(EventLibraryTest, AFailingListenerEndsThePostAndTheFailureReachesThePoster) {
    struct Strict {
        std::vector<std::string>* calls;
        void OnEvent(EVENT_TYPE, engine::Component*, const EventParam& p) {
            calls->push_back(p.AsBool() ? "on" : "off");  // ON_OFF_TV carries a bool
        }
    } strict{&calls};
    // Any class with a method of this signature can listen; no common base is needed.
    bus->AddListener(EVENT_TYPE::ON_OFF_TV, EventLibrary::OnEvent(&strict, &Strict::OnEvent));
    bus->AddListener(EVENT_TYPE::ON_OFF_TV, a.L());

    bus->PostNotification(EVENT_TYPE::ON_OFF_TV, nullptr, true);
    EXPECT_EQ(calls, (Calls{"on", "a:ON_OFF_TV"}));

    calls.clear();
    // The wrong parameter type makes AsBool throw before anything is pushed, so strict records
    // nothing, and a, registered after it, is not reached.
    EXPECT_THROW(bus->PostNotification(EVENT_TYPE::ON_OFF_TV, nullptr, IAPProductType::NoAds),
                 EventParamError);
    EXPECT_TRUE(calls.empty());
    // The bus is still usable afterwards.
    bus->PostNotification(EVENT_TYPE::ON_OFF_TV, nullptr, false);
    EXPECT_EQ(calls, (Calls{"off", "a:ON_OFF_TV"}));
}

TEST_F(EventLibraryTest, ParametersReadAsTheirOwnTypeOnly) {
    EXPECT_TRUE(EventParam().IsNone());
    EXPECT_EQ(EventParam(engine::Vector3{0, 1, 0}).AsVector().y, 1.0f);
    EXPECT_EQ(EventParam(RewardAdsType::Revive).AsRewardAdsType(), RewardAdsType::Revive);
    EXPECT_EQ(EventParam(IAPProductType::NoAds).AsIAPProductType(), IAPProductType::NoAds);
    // Reads do not convert. A missing parameter throws like a wrong one, so a listener with an
    // optional parameter has to ask IsNone first.
    EXPECT_THROW(EventParam().AsBool(), EventParamError);
    EXPECT_THROW(EventParam(true).AsRewardAdsType(), EventParamError);
    // RewardAdsType::Empty is a value of its own type, not the absence of a parameter.
    EXPECT_THROW(EventParam(RewardAdsType::Empty).AsIAPProductType(), EventParamError);
}

TEST_F(EventLibraryTest, RemoveAllExceptEventKeepsOnlyThatList) {
    bus->AddListener(EVENT_TYPE::MOVE_DRAG, a.L());
    bus->AddListener(EVENT_TYPE::MOVE_DRAG, b.L());
    bus->AddListener(EVENT_TYPE::MOVE_DRAG_END, a.L());
    bus->AddListener(EVENT_TYPE::GAME_OVER, c.L());
    bus->RemoveAllExceptEvent(EVENT_TYPE::MOVE_DRAG);
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::MOVE_DRAG), 2u);
    EXPECT_FALSE(bus->HasList(EVENT_TYPE::MOVE_DRAG_END));
    EXPECT_FALSE(bus->HasList(EVENT_TYPE::GAME_OVER));
    // Types whose lists were dropped can still be posted to, and nothing runs.
    Post(EVENT_TYPE::MOVE_DRAG_END);
    Post(EVENT_TYPE::GAME_OVER);
    Post(EVENT_TYPE::MOVE_DRAG);
    EXPECT_EQ(calls, (Calls{"a:MOVE_DRAG", "b:MOVE_DRAG"}));
}

TEST_F(EventLibraryTest, AnEmptiedListStaysAndPostingToItDoesNothing) {
    bus->AddListener(EVENT_TYPE::CANCEL_IAP_PRODUCT, a.L());
    // Taking out the last registration leaves an empty list behind. HasList is therefore no test
    // for having listeners; ListenerCount is.
    bus->RemoveListener(EVENT_TYPE::CANCEL_IAP_PRODUCT, a.L());
    EXPECT_TRUE(bus->HasList(EVENT_TYPE::CANCEL_IAP_PRODUCT));
    EXPECT_FALSE(bus->HasList(EVENT_TYPE::CANCEL_REWARD_ADS));
    Post(EVENT_TYPE::CANCEL_IAP_PRODUCT);
    Post(EVENT_TYPE::CANCEL_REWARD_ADS);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventLibraryTest, DroppingTheListBeingPostedFinishesThatPostOnIt) {
    for (Listener* l : {&a, &b, &c}) bus->AddListener(EVENT_TYPE::GAME_OVER, l->L());
    a.once = [&] {
        // The running post keeps walking the list it began with although the bus no longer has it,
        // so b and c still get their call. The next post finds the new list, which holds a alone.
        bus->RemoveEvent(EVENT_TYPE::GAME_OVER);
        bus->AddListener(EVENT_TYPE::GAME_OVER, a.L());  // a new list, not this post's
    };
    Post();
    EXPECT_EQ(calls, (Calls{"a:GAME_OVER", "b:GAME_OVER", "c:GAME_OVER"}));
    calls.clear();
    Post();
    EXPECT_EQ(calls, (Calls{"a:GAME_OVER"}));
}

TEST_F(EventLibraryTest, ADestroyedBusLeavesTheSceneUnloadNotification) {
    engine::Destroy(bus);
    // After this frame the component is gone and the fixture's bus pointer must not be used;
    // Instance gives null instead of a stale address.
    world.Frame();
    EXPECT_EQ(EventLibrary::Instance(), nullptr);
    // Unloading a scene after the bus is gone must not call into it.
    world.UnloadScene(world.activeScene());
}

}  // namespace
