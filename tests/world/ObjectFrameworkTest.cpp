// The interactive object framework: contact zones, timed calls, counted sounds, loops.

#include <gtest/gtest.h>

#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Tween.h"
#include "world/Event_Collision.h"
#include "world/Event_Trigger.h"
#include "world/ObjectTestWorld.h"
#include "world/Object_Collision.h"
#include "world/Object_Invoke.h"
#include "world/Object_LoopSound.h"
#include "world/Object_Sound.h"
#include "world/Object_Trigger.h"
#include "world/Object_TriggerPlaySound.h"
#include "world/Object_TriggerPlaySounds.h"

using namespace duskhouse;

using namespace objtest;

// The tag must match exactly, so "player" in lower case is refused. Only the Object_Trigger branch
// assigns checkPlayer; in the Event_Trigger rows the value has no effect, and even an untagged
// body sets that zone off.
TEST(ObjectTrigger, TheTagCheckDecidesWhoSetsAZoneOff) {
    struct Case {
        const char* zone;
        bool checkPlayer;
        const char* tag;
        bool fires;
    } cases[] = {
        {"Object_Trigger", true, "Player", true}, {"Object_Trigger", true, "Ghost", false},
        {"Object_Trigger", false, "Ghost", true}, {"Object_Trigger", true, "player", false},
        {"Event_Trigger", false, "Ghost", true},  {"Event_Trigger", false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.tag);
        // A fresh world for each case, so no contact or listener carries over from the one before.
        ObjectWorld w;
        int enter = 0, stay = 0, exit = 0;
        GameObject* other = nullptr;
        // A generic lambda, because the two zone types are separate classes that offer the same
        // three lists.
        auto hook = [&](auto* z) {
            z->onTriggerEnter.AddListener([&](Collider2D* col) {
                enter++;
                other = &col->gameObject();
            });
            z->onTriggerStay.AddListener([&](Collider2D*) { stay++; });
            z->onTriggerExit.AddListener([&](Collider2D*) { exit++; });
        };
        if (std::string(c.zone) == "Object_Trigger") {
            auto* z = w.Zone<Object_Trigger>({0, 0});
            z->checkPlayer = c.checkPlayer;
            hook(z);
        } else {
            hook(w.Zone<Event_Trigger>({0, 0}));
        }
        auto* body = w.Body(c.tag);
        // Ten frames inside give the stay event time to come; the jump to x = 20 then ends the
        // contact and brings the exit.
        w.Place(body, {0, 0}, 10);
        w.Place(body, {20, 0});
        EXPECT_EQ(enter, c.fires ? 1 : 0);
        EXPECT_EQ(exit, c.fires ? 1 : 0);
        // Only whether stay came at all is compared, since its count depends on how many frames
        // and physics steps the contact lasts.
        EXPECT_EQ(stay > 0, c.fires);
        if (c.fires) {
            EXPECT_EQ(other, body);
        }
    }
}

// The first two rows differ only in the component: the same untagged body is reported by
// Object_Collision and refused by Event_Collision. The first row's checkPlayer is never assigned
// to anything.
TEST(ObjectCollision, EventCollisionChecksThePlayerTagObjectCollisionDoesNot) {
    struct Case {
        bool eventKind;
        bool checkPlayer;
        const char* tag;
        bool fires;
    } cases[] = {
        {false, true, "", true},
        {true, true, "", false},
        {true, true, "Player", true},
        {true, false, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.eventKind) + c.tag);
        ObjectWorld w;
        w.world.BeginConstruction();
        auto* wall = w.world.CreateObject("Wall");
        // Centred on the origin, the wall reaches x = 0.5, which is why a body placed at 0.7
        // touches its right side.
        wall->AddComponent<BoxCollider2D>()->size = {1, 4};
        int enter = 0, exit = 0;
        GameObject* hit = nullptr;
        auto hook = [&](auto* z) {
            z->onCollisionEnter.AddListener([&](const Collision2D* col) {
                enter++;
                hit = col->gameObject;
            });
            z->onCollisionExit.AddListener([&](const Collision2D*) { exit++; });
        };
        if (c.eventKind) {
            auto* e = wall->AddComponent<Event_Collision>();
            e->checkPlayer = c.checkPlayer;
            hook(e);
        } else {
            hook(wall->AddComponent<Object_Collision>());
        }
        w.world.EndConstruction();
        w.world.ActivateBuilt(wall);
        auto* body = w.Body(c.tag);
        w.Place(body, {0.7f, 0}, 10);  // overlapping the wall's side: pushed out, touching
        w.Place(body, {20, 0});
        EXPECT_EQ(enter, c.fires ? 1 : 0);
        EXPECT_EQ(exit, c.fires ? 1 : 0);
        if (c.fires) {
            EXPECT_EQ(hit, body);
        }
    }
}

// The zone's second call switches off the zone itself from inside its own enter event, so the list
// has to survive its owner going inactive while it is being invoked.
TEST(ObjectTrigger, SceneDataPassesTheOtherObjectAndControlActiveSwitchesWholeObjects) {
    ObjectWorld w;
    BuildScene(w.world, *SceneData::FromText(R"({"objects":[
        {"name":"Zone","components":[{"type":"BoxCollider2D","isTrigger":true},
          {"type":"Object_Trigger","onTriggerEnter":[
            {"target":"Lamp","component":"Object","op":"ControlActive","arg":false},
            {"target":"Zone","component":"Object_Trigger","op":"ControlActive","arg":false}]}]},
        {"name":"Lamp","components":[{"type":"Object"}],"children":[{"name":"Bulb"}]}]})",
                                             "zone-scene"));
    auto* lamp = w.world.FindObject("Lamp");
    auto* zone = w.world.FindObject("Zone");
    ASSERT_TRUE(lamp && zone);
    auto* child = w.Body("Player");
    w.Place(child, {0, 0});
    EXPECT_FALSE(lamp->activeSelf());
    // Bulb is never addressed by a call. It goes dark through its parent, which is why
    // activeInHierarchy is read here and not activeSelf.
    EXPECT_FALSE(lamp->FindChild("Bulb")->activeInHierarchy());
    EXPECT_FALSE(zone->activeSelf());

    // A code listener on a list hands a data call the other object as its argument.
    CallbackList<Collider2D*> list;
    PersistentCall call;
    call.target = Ref<engine::Object>(lamp->GetComponent<duskhouse::Object>());
    // With dynamicArg set, the call receives what Invoke was given instead of an argument stored
    // in the data.
    call.dynamicArg = true;
    CallArg seen;
    // The probe below captures nothing, so it can reach the result only through a static. The
    // static outlives this test's local, hence it is pointed at seen anew on each run.
    static CallArg* sink = nullptr;
    sink = &seen;
    static OpInfo probe{"Probe", CallArgKind::Object, [](engine::Object*, const CallArg& a) { *sink = a; }};
    call.op = &probe;
    list.persistentCalls().push_back(call);
    // The zone switched Lamp off above; it is on again before it serves as the target of a call.
    lamp->SetActive(true);
    list.Invoke(child->GetComponent<Collider2D>());
    EXPECT_EQ(seen.kind, CallArgKind::Object);
    // Invoke was given a collider, yet the operation sees the GameObject that carries it.
    EXPECT_EQ(seen.object.Get(), child);
}

TEST(ObjectSound, UsesAreCountedAndNegativeMeansUnlimited) {
    struct Case {
        int playCount;
        int expected;  // plays out of four calls
    } cases[] = {{0, 0}, {-1, 4}, {2, 2}};
    // Four calls against each limit: 0 plays none, 2 plays the first two and refuses the rest, -1
    // lets all four through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playCount);
        ObjectWorld w;
        w.world.BeginConstruction();
        auto* o = w.world.CreateObject("Bell");
        auto* s = o->AddComponent<Object_Sound>();
        s->playSfx = SFX::Knocking;
        s->playCount = c.playCount;
        w.world.EndConstruction();
        w.world.ActivateBuilt(o);
        for (int i = 0; i < 4; ++i) s->Play();
        w.world.RunFrames(1);
        EXPECT_EQ(w.Playing(SFX::Knocking), c.expected);
    }
}

// The calls come at 0 and 0.25 s with a delay of 0.5 s, so they are due at 0.5 and 0.75 s. The
// checks at 0.25, 0.55 and 0.85 s find 0, 1 and 2 plays: the second call neither replaces nor
// postpones the first.
TEST(ObjectSound, ADelayedPlayWaitsAndEachCallPlaysOnce) {
    ObjectWorld w;
    w.world.BeginConstruction();
    auto* o = w.world.CreateObject("Bell");
    auto* s = o->AddComponent<Object_Sound>();
    s->playSfx = SFX::Knocking;
    s->playCount = -1;
    s->beforeDelayTime = 0.5f;
    w.world.EndConstruction();
    w.world.ActivateBuilt(o);
    s->Play();
    w.Seconds(0.25f);
    s->Play();
    EXPECT_EQ(w.Playing(SFX::Knocking), 0);
    w.Seconds(0.3f);
    EXPECT_EQ(w.Playing(SFX::Knocking), 1);
    w.Seconds(0.3f);
    EXPECT_EQ(w.Playing(SFX::Knocking), 2);
}

// The ghost goes first on purpose: had its visit been charged, only one play would be left for the
// child. The child then enters three times on a count of 2, so the third visit finds nothing left.
TEST(ObjectTriggerPlaySound, OnlyTheChildUsesTheCount) {
    ObjectWorld w;
    auto* z = w.Zone<Object_TriggerPlaySound>({0, 0});
    z->playSfx = SFX::Switch;
    z->playCount = z->remainPlayCount = 2;
    auto* ghost = w.Body("Ghost");
    w.Place(ghost, {0, 0});
    w.Place(ghost, {20, 0});
    auto* child = w.Body("Player");
    for (int i = 0; i < 3; ++i) {
        w.Place(child, {0, 0});
        w.Place(child, {20, 0});
    }
    EXPECT_EQ(w.Playing(SFX::Switch), 2);
    EXPECT_EQ(z->remainPlayCount, 0);
}

// Three plays 0.5 s apart fall at 0, 0.5 and 1.0 s. The burst ends only after the wait that
// follows the last play, at 1.5 s, and the count drops from 2 to 1 there.
TEST(ObjectTriggerPlaySounds, ABurstPlaysOnItsBeatIgnoresContactsAndChargesAtItsEnd) {
    ObjectWorld w;
    auto* z = w.Zone<Object_TriggerPlaySounds>({0, 0});
    z->playSfx = SFX::Knocking;
    z->playCount = z->remainPlayCount = 2;
    z->playCountAtOnce = 3;
    z->playDelay = 0.5f;
    auto* child = w.Body("Player");
    // The body is moved directly and the world stepped frame by frame, so that start is the time
    // of the very frame in which the burst began.
    child->GetComponent<Rigidbody2D>()->SetPosition({0, 0});
    int frame = 0;
    while (!z->IsBursting() && frame++ < 10) w.world.Frame();
    ASSERT_TRUE(z->IsBursting());
    const double start = w.world.time().time;
    // Runs to a time measured from start, not for a length, so frame rounding doesn't add up over
    // the checks. The small margin avoids an extra frame when the clock lands a hair below the
    // target.
    auto at = [&](double s) {
        while (w.world.time().time < start + s - 1e-6) w.world.Frame();
    };
    EXPECT_EQ(w.Playing(SFX::Knocking), 1);
    at(0.45);
    EXPECT_EQ(w.Playing(SFX::Knocking), 1);
    at(0.55);
    EXPECT_EQ(w.Playing(SFX::Knocking), 2);
    at(1.05);
    EXPECT_EQ(w.Playing(SFX::Knocking), 3);
    // Out and back in at 1.2 s: ignored, the burst still runs and nothing is charged yet.
    child->GetComponent<Rigidbody2D>()->SetPosition({20, 0});
    at(1.15);
    child->GetComponent<Rigidbody2D>()->SetPosition({0, 0});
    at(1.3);
    EXPECT_TRUE(z->IsBursting());
    EXPECT_EQ(z->remainPlayCount, 2);
    at(1.55);
    EXPECT_FALSE(z->IsBursting());
    EXPECT_EQ(z->remainPlayCount, 1);
    // Still three: the child's return during the burst was dropped, not kept for a second burst
    // afterwards.
    EXPECT_EQ(w.Playing(SFX::Knocking), 3);
}

TEST(ObjectTriggerPlaySounds, AnEmptyBurstPlaysNothingButUsesACount) {
    ObjectWorld w;
    auto* z = w.Zone<Object_TriggerPlaySounds>({0, 0});
    z->playSfx = SFX::Knocking;
    z->playCount = z->remainPlayCount = 1;
    auto* child = w.Body("Player");
    w.Place(child, {0, 0});
    EXPECT_EQ(z->remainPlayCount, 0);
    EXPECT_FALSE(z->IsBursting());
    // A burst would now have a sound to play, so the silence on the second visit comes from the
    // used-up count and not from an empty burst.
    z->playCountAtOnce = 1;
    w.Place(child, {20, 0});
    w.Place(child, {0, 0});
    EXPECT_EQ(w.Playing(SFX::Knocking), 0);
}

// The first activation is cut off after 0.5 s of its 1 s delay. A timer that merely paused would
// fire 0.5 s after reactivation; the check for 1.0 s shows that the delay starts over.
TEST(ObjectInvoke, EachActivationRestartsTheDelayAndDeactivationCancels) {
    ObjectWorld w;
    w.world.BeginConstruction();
    auto* o = w.world.CreateObject("Timer");
    auto* inv = o->AddComponent<Object_Invoke>();
    inv->invokeTime = 1.0f;
    std::vector<double> fired;
    inv->onInvoke.AddListener([&] { fired.push_back(w.world.time().time); });
    w.world.EndConstruction();
    w.world.ActivateBuilt(o);
    w.Seconds(0.5f);
    o->SetActive(false);
    w.Seconds(0.2f);
    const double reactivated = w.world.time().time;
    o->SetActive(true);
    w.Seconds(2.0f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0] - reactivated, 1.0, 0.04);
    // Off, on and off again with no frame between: the activation in the middle must leave no call
    // behind, so the total stays at one.
    o->SetActive(false);
    o->SetActive(true);
    o->SetActive(false);
    w.Seconds(2.0f);
    EXPECT_EQ(fired.size(), 1u);
}

TEST(ObjectLoopSound, SwitchingOnDuringAFadeOutDropsThePendingStop) {
    ObjectWorld w;
    w.world.BeginConstruction();
    auto* o = w.world.CreateObject("Wind");
    auto* src = w.world.CreateObject("Source", o)->AddComponent<AudioSource>();
    src->clip = AudioClipAsset(audiotest::Tone("wind", 8.0), "wind");
    src->loop = true;
    // With playOnAwake off, the source can only have been started by ControlOnOff.
    src->playOnAwake = false;
    auto* loop = o->AddComponent<Object_LoopSound>();
    loop->maxVolume = 0.6f;
    w.world.EndConstruction();
    w.world.ActivateBuilt(o);

    loop->ControlOnOff(true);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->volume, 0.0f);
    // Slightly more than the fade takes, so the volume has settled at maxVolume.
    w.Seconds(2.1f);
    EXPECT_NEAR(src->volume, 0.6f, 1e-4);
    loop->ControlOnOff(false);
    w.Seconds(1.0f);
    EXPECT_GT(src->volume, 0.0f);
    EXPECT_LT(src->volume, 0.6f);
    // About 3.1 s into an 8 s tone, so the loop hasn't wrapped yet, and a smaller time after
    // switching on means that the clip started over.
    const float before = src->time();
    loop->ControlOnOff(true);
    // The new fade-in begins at zero and does not pick up the volume the fade-out had reached.
    EXPECT_FLOAT_EQ(src->volume, 0.0f);
    EXPECT_LT(src->time(), before);
    // Long enough for the interrupted fade-out to have run its course; had its stop stayed
    // pending, the source would be silent by now.
    w.Seconds(2.5f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->volume, 0.6f, 1e-4);
    loop->ControlOnOff(false);
    w.Seconds(2.1f);
    // Left undisturbed, the fade-out does stop the source at its end, which is the stop that had
    // to be dropped above.
    EXPECT_FALSE(src->isPlaying());
}
