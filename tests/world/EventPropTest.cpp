// The event props: shared flags every copy follows, their resets, the bed the child
// pushes, the portrait's eyes, the hand prints and the buzzing light.

#include <gtest/gtest.h>

#include "WorldTestWorld.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/lighting/Light2D.h"
#include "world/EventPropFlags.h"
#include "world/Object_Bed.h"
#include "world/Object_BlinkLightSound.h"
#include "world/Object_Fireplace.h"
#include "world/Object_FishBowl.h"
#include "world/Object_Frame.h"
#include "world/Object_FrameEye.h"
#include "world/Object_FrameEyeParent.h"
#include "world/Object_StampHandMarks.h"
#include "world/Object_TV.h"
#include "world/VisibleElement_Light.h"

using namespace duskhouse;

namespace {

using namespace worldtest;

// Prop parameters without transitions, so set triggers stay readable.
constexpr const char* kPropController = R"({
  "parameters": [{"name": "dropTrigger", "type": "trigger"}, {"name": "deathTrigger", "type": "trigger"},
                 {"name": "isOn", "type": "bool"}],
  "states": [{"name": "Idle"}]
})";

// World for the prop cases. A prop is built by Make with its references already filled in, a test
// runs one frame so that its start step happens, then posts events or switches and reads the
// animators, sounds and flags. The flags are static members shared by every copy, so they outlive
// this struct; the constructor puts them back, and without that one case's dropped bowl would show
// up in the next.
struct Props : PropWorld {
    Props() {
        // The flags live for the whole run: every test starts from a new game's values.
        EventPropFlags::ResetForNewGame();
        // The new-game reset lights the fire flag and leaves the television's as it was, so both
        // are put out by hand here. A case that needs another value sets it after building Props.
        Object_Fireplace::isOn = false;
        Object_TV::isOn = false;
    }
    // With one state and no transitions nothing uses up a trigger, so GetBool can still read it
    // long after the prop set it.
    Animator* NewAnimator(GameObject* o) {
        auto* a = o->AddComponent<Animator>();
        a->controller = Controller(kPropController, "props-bare");
        return a;
    }
    // The setup callback runs between BeginConstruction and EndConstruction, so the component has
    // its references and settings before its creation hooks look at them. Filling them in on the
    // returned pointer would be too late for whatever a hook reads. Start steps still need a world
    // frame afterwards, which is left to the caller.
    template <class T, class Setup>
    T* Make(const std::string& name, Setup setup) {
        world.BeginConstruction();
        auto* o = world.CreateObject(name);
        T* c = o->AddComponent<T>();
        setup(*o, *c);
        world.EndConstruction();
        world.ActivateBuilt(o);
        return c;
    }
    // Bowl and fish get separate animators on separate child objects, so a drop and the fish's
    // death can be told apart. The pebbles stand for the things a drop hides.
    Object_FishBowl* Bowl(const std::string& name) {
        return Make<Object_FishBowl>(name, [&](GameObject& o, Object_FishBowl& b) {
            b.fishBowlAni = NewAnimator(world.CreateObject("Glass", &o));
            b.fishAni = NewAnimator(world.CreateObject("Fish", &o));
            b.inactiveInDrop.emplace_back(world.CreateObject("Pebbles", &o));
        });
    }
    // The animator sits on the frame object itself, not on a child as with the bowl.
    Object_Frame* Frame(const std::string& name) {
        return Make<Object_Frame>(name,
                                  [&](GameObject& o, Object_Frame& f) { f.frameAni = NewAnimator(&o); });
    }
    // Both effects must be there: the trigger set and the first listed object hidden. It indexes
    // that list directly, so it fits bowls made by Bowl(), whose list has one entry.
    static bool Dropped(Object_FishBowl* b) {
        return b->fishBowlAni->GetBool("dropTrigger") && !b->inactiveInDrop[0]->activeSelf();
    }
    static bool Dead(Object_FishBowl* b) { return b->fishAni->GetBool("deathTrigger"); }
};

// An event reaches copies that are active when it is posted; the static flags serve those built
// afterwards. The case needs both routes, plus a bowl asleep during the post, which gets neither.
TEST(EventProps, FallingPropsDropEveryLiveCopyAndPiecesMadeLaterShowItFromTheirFirstFrame) {
    Props w;
    auto* a = w.Bowl("BowlA");
    auto* b = w.Bowl("BowlB");
    auto* asleep = w.Bowl("BowlAsleep");
    auto* frameA = w.Frame("FrameA");
    auto* frameB = w.Frame("FrameB");
    w.world.Frame();
    // Put to sleep after its first frame, so its start step is already behind it and waking it
    // later does not make it read the flag again.
    asleep->gameObject().SetActive(false);
    ASSERT_FALSE(Props::Dropped(a));

    a->PostDropEvent();
    EXPECT_TRUE(Props::Dropped(a)) << "the poster hears its own event";
    EXPECT_TRUE(Props::Dropped(b));
    EXPECT_FALSE(Props::Dead(a)) << "the fish lives until its own event";
    EXPECT_TRUE(Object_FishBowl::isDrop);
    asleep->gameObject().SetActive(true);
    EXPECT_FALSE(asleep->fishBowlAni->GetBool("dropTrigger")) << "an inactive bowl missed it";
    // Posted from the other bowl this time, so the result does not depend on which copy sends.
    b->PostDeathFishEvent();
    EXPECT_TRUE(Props::Dead(a));
    EXPECT_TRUE(Props::Dead(b));

    frameB->PostDropEvent();
    EXPECT_TRUE(frameA->frameAni->GetBool("dropTrigger"));
    EXPECT_TRUE(frameB->frameAni->GetBool("dropTrigger"));

    // Built after both events, so the static flags are the one way these can know. The single
    // frame gives them their start step before the checks.
    auto* later = w.Bowl("BowlLater");
    auto* laterFrame = w.Frame("FrameLater");
    w.world.Frame();
    EXPECT_TRUE(Props::Dropped(later));
    EXPECT_TRUE(Props::Dead(later));
    EXPECT_TRUE(laterFrame->frameAni->GetBool("dropTrigger"));
}

// Needs no world, as the flags are plain statics. Each flag starts at the opposite of the value
// the reset should give it, so a reset that skipped one would show; the television starts on
// because that value has to survive.
TEST(EventProps, TheNewGameResetLightsTheFireStandsTheBowlHangsTheFrameAndKeepsTheTelevision) {
    Object_Fireplace::isOn = false;
    Object_TV::isOn = true;
    Object_FishBowl::isDrop = Object_FishBowl::isDeathFish = Object_Frame::isDrop = true;
    EventPropFlags::ResetForNewGame();
    EXPECT_TRUE(Object_Fireplace::isOn);
    EXPECT_TRUE(Object_TV::isOn);
    EXPECT_FALSE(Object_FishBowl::isDrop);
    EXPECT_FALSE(Object_FishBowl::isDeathFish);
    EXPECT_FALSE(Object_Frame::isDrop);
}

// ControlOnOffImmediate switches one set and writes the shared flag along with it; PostOnOffEvent
// carries no value of its own and sends the flag as it then stands to all sets. A post therefore
// repeats whatever the last switched set was told.
TEST(EventProps, TelevisionsFollowThePostedSwitchAndTheLastOneStartedSetsTheFlag) {
    Props w;
    auto tv = [&](const std::string& name, bool onAtFirst) {
        return w.Make<Object_TV>(name, [&](GameObject& o, Object_TV& t) {
            t.tvAni = w.NewAnimator(&o);
            auto* noise = o.AddComponent<AudioSource>();
            noise->clip = w.sound->SFXs[SFX::OpenDoor];
            // The noise would play by itself on waking, so whether it is heard rests on the
            // television enabling or disabling the source.
            noise->playOnAwake = true;
            t.tvSound.emplace_back(noise);
            t.isOnAtFirst = onAtFirst;
        });
    };
    // Creation order matters: the set that is off comes second, so its start step writes the flag
    // last and leaves it false while the first set still shows its picture.
    auto* on = tv("OnTV", true);
    auto* off = tv("OffTV", false);
    w.world.Frame();
    EXPECT_FALSE(Object_TV::isOn) << "the last one started was off";
    EXPECT_TRUE(on->tvAni->GetBool("isOn"));
    EXPECT_TRUE(on->tvSound[0]->enabled());
    EXPECT_FALSE(off->tvSound[0]->enabled());

    // Switches the second set on so that the later post has something to turn off. The flag goes
    // true here, then false through the first set, and the post brings that false back to this
    // one.
    off->ControlOnOffImmediate(true);
    EXPECT_TRUE(Object_TV::isOn);
    on->ControlOnOffImmediate(false);
    EXPECT_FALSE(on->tvAni->GetBool("isOn"));
    off->PostOnOffEvent();  // posts the shared flag: off
    EXPECT_FALSE(off->tvAni->GetBool("isOn"));
    EXPECT_FALSE(off->tvSound[0]->enabled());
    on->ControlOnOffImmediate(true);
    on->PostOnOffEvent();
    EXPECT_TRUE(off->tvAni->GetBool("isOn"));
    EXPECT_TRUE(off->tvSound[0]->isPlaying()) << "its noise starts with it";
}

// The fade acts on one fire and the post on all of them. In a fade the flag and the sound change
// at once while the light takes a second, so the checks read the sound before any frame runs and
// the light after half a second and again past the end.
TEST(EventProps, AFireplaceStartsAsSetFadesOutOverASecondAndAPostSwitchesEveryFireAtOnce) {
    Props w;
    // Set to the opposite of isOnAtFirst below, so the check after the first frame can tell a
    // start that leaves the flag alone from one that writes it.
    Object_Fireplace::isOn = true;
    auto fireplace = [&](const std::string& name) {
        return w.Make<Object_Fireplace>(name, [&](GameObject& o, Object_Fireplace& f) {
            f.fireplaceAni = w.NewAnimator(&o);
            auto* lightObj = w.world.CreateObject("Light", &o);
            auto* l = lightObj->AddComponent<Light2D>();
            // The light's own alpha matches blinkOnAlpha, so the fade starts from 0.8. Half a
            // second into a one-second fade it should be near 0.4, well inside the 0.1 to 0.7
            // window checked below.
            l->color.a = 0.8f;
            f.fireLight = lightObj->AddComponent<VisibleElement_Light>();
            f.fireLight->blinkOnAlpha = 0.8f;
            f.fireSound.emplace_back(o.AddComponent<AudioSource>());
            f.isOnAtFirst = false;
        });
    };
    auto* a = fireplace("FireA");
    auto* b = fireplace("FireB");
    w.world.Frame();
    EXPECT_TRUE(Object_Fireplace::isOn) << "starting leaves the shared flag alone";
    EXPECT_FALSE(a->fireplaceAni->GetBool("isOn"));
    EXPECT_FALSE(a->fireSound[0]->enabled());
    EXPECT_FALSE(a->fireLight->isRootOn) << "room visibility leaves an unlit fire's light alone";

    // Both fires are lit so that the second can later show it was not touched by the first one's
    // fade.
    a->ControlOnOffImmediate(true);
    b->ControlOnOffImmediate(true);
    Light2D* light = a->fireLight->lights[0].Get();
    ASSERT_TRUE(light && light->enabled());
    a->CntrolOnOffFade(false);
    EXPECT_FALSE(Object_Fireplace::isOn);
    EXPECT_FALSE(a->fireSound[0]->enabled());
    w.Seconds(0.5f);
    EXPECT_GT(light->color.a, 0.1f);
    EXPECT_LT(light->color.a, 0.7f) << "half way down";
    w.Seconds(0.6f);
    EXPECT_FALSE(light->enabled()) << "out after a second";
    EXPECT_TRUE(b->fireplaceAni->GetBool("isOn")) << "the fade touched this fireplace only";

    // No frame runs between the fade, the post and the check. A fade alone would leave the light
    // enabled until its end, so finding it disabled here shows that the immediate switch took
    // over.
    b->CntrolOnOffFade(false);
    b->PostOnOffEvent();  // the immediate switch replaces the fade just started
    EXPECT_FALSE(b->fireLight->lights[0]->enabled());
}

// The bed moves along x to the left, whatever way the stick points, and needs two things at once:
// the stick held and pushing switched on. Animator speed and the drag sound follow the movement.
TEST(EventProps, TheBedMovesOnlyWhileTheJoystickIsHeldAndTheBedIsActive) {
    Props w;
    auto* bed = w.Make<Object_Bed>("Bed", [&](GameObject& o, Object_Bed& b) {
        o.AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        o.AddComponent<BoxCollider2D>()->size = {1, 2};
        b.moveSpeed = 1.5f;
        b.bedAni = o.AddComponent<Animator>();
        b.dragSound = w.world.CreateObject("Drag", &o);
    });
    int nextStage = 0;
    bed->onTriggerNextStage.AddListener([&] { ++nextStage; });
    w.world.Frame();
    EXPECT_EQ(bed->bedAni->speed, 0.0f);
    auto x = [&] { return bed->transform().position().x; };

    w.Seconds(0.5f);
    EXPECT_EQ(x(), 0.0f) << "still without the joystick";
    w.Drag(Vector3::up());  // any direction: the bed reads only that the joystick is held
    // One second at moveSpeed 1.5 gives 1.5 units to the left. The tolerance allows for a frame or
    // two more or less of travel.
    w.Seconds(1.0f);
    EXPECT_NEAR(x(), -1.5f, 0.05f);
    EXPECT_EQ(bed->transform().position().y, 0.0f);
    EXPECT_EQ(bed->bedAni->speed, 1.0f);
    EXPECT_TRUE(bed->dragSound->activeSelf());

    // The release takes effect on the next frame, so the resting position is read after that frame
    // and not before it.
    w.DragEnd();
    w.world.Frame();
    const float stopped = x();
    EXPECT_EQ(bed->bedAni->speed, 0.0f);
    EXPECT_FALSE(bed->dragSound->activeSelf()) << "silent on the next frame";
    w.Seconds(0.5f);
    EXPECT_EQ(x(), stopped);

    // Switched off while held it keeps the flag, and moves at once when switched on.
    w.Drag(Vector3::left());
    w.world.Frame();
    // The stick stays held through this call. No new drag follows before pushing is switched on
    // again, so the bed can move then only if it remembered the hold.
    bed->ControlPush(false);
    EXPECT_FALSE(bed->dragSound->activeSelf());
    const float parked = x();
    w.Seconds(0.5f);
    EXPECT_EQ(x(), parked);
    bed->ControlPush(true);
    w.world.Frame();
    EXPECT_LT(x(), parked);

    // Reaching its mark runs the next stage; other zones on the way do not.
    for (const char* tag : {"", "InteractableObject"}) {
        auto* mark = w.world.CreateObject(std::string("Mark") + tag);
        mark->tag = tag;
        // The untagged zone is centred 1.2 to the left and the tagged one 2.2. Half the bed is 0.5
        // wide and half a zone 0.1, so they touch after 0.6 and 1.6 units of travel, at 1.5 a
        // second about 0.4 s and 1.07 s. The check at 0.6 s falls after the first contact and
        // before the second; the one at 1.6 s is past both.
        mark->transform().SetPosition({x() - 1.2f - (tag[0] ? 1.0f : 0.0f), 0, 0});
        auto* zone = mark->AddComponent<BoxCollider2D>();
        zone->isTrigger = true;
        zone->size = {0.2f, 2};
    }
    w.Seconds(0.6f);
    EXPECT_EQ(nextStage, 0);
    w.Seconds(1.0f);
    EXPECT_EQ(nextStage, 1);
}

// The log capture is declared outside the inner block, so it outlives the world and also catches
// lines written while the bed and its drag sound are being destroyed.
TEST(EventProps, ABedTakenDownWhilePushedReportsNothingMissing) {
    LogCapture log;
    {
        Props w;
        w.Make<Object_Bed>("Bed", [&](GameObject& o, Object_Bed& b) {
            b.bedAni = o.AddComponent<Animator>();
            b.dragSound = w.world.CreateObject("Drag", &o);
        });
        w.world.Frame();
        w.Drag(Vector3::left());
        w.Seconds(0.2f);
    }  // the run ends with the child pushing
    EXPECT_EQ(log.Count("Bed: Object_Bed.dragSound is not set; that step is skipped"), 0u);
    EXPECT_EQ(log.Count("Bed: Object_Bed.bedAni is not set; that step is skipped"), 0u);
}

// The child's offset from the watched area's centre is scaled by the ratio of the two diagonals
// and added to the eye area's centre. On the border or outside, the eye goes to its rest position.
TEST(EventProps, PortraitEyesFollowTheChildInsideTheWatchedAreaAndRestOutsideIt) {
    Props w;
    w.MakePlayer();
    auto marker = [&](const char* name, Vector3 p) {
        auto* o = w.world.CreateObject(name);
        o->transform().SetPosition(p);
        return o;
    };
    // The eye area is 0.2 by 0.2 with diagonal 0.2828, the watched area 8 by 4 with diagonal
    // 8.944, hence the ratio 0.0316.
    auto* eye = w.Make<Object_FrameEye>("Eye", [&](GameObject&, Object_FrameEye& e) {
        e.eyeRangeLeftBottomPos = marker("EyeLB", {9.9f, 4.9f, 0});
        e.eyeRangeRightTopPos = marker("EyeRT", {10.1f, 5.1f, 0});
        e.eyeDefaultPos = marker("EyeRest", {10, 5.05f, 0});
        e.playerRangeLeftBottomPos = marker("WatchLB", {-4, -2, 0});
        e.playerRangeRightTopPos = marker("WatchRT", {4, 2, 0});
    });
    // The markers lie at depth 0 and the eye at 0.5, so the depth check would notice an eye that
    // copied a marker's whole position.
    eye->transform().SetPosition({10, 5.05f, 0.5f});
    // Where the child stands and where the eye should settle. For the child at (2, 1) that is 10 +
    // 2 × 0.0316 = 10.0632 and 5 + 0.0316 = 5.0316. The child at (-3.9, -1.9) gives x 9.8767,
    // beyond the left marker at 9.9: one scale serves both axes and the result is not clamped to
    // the eye area.
    struct Case {
        Vector3 child;
        Vector3 eye;
    };
    // The eye area's diagonal is 0.0316 of the watched one's; both are centred (10, 5 and 0, 0).
    for (Case c : {Case{{2, 1, 0}, {10.0632f, 5.0316f, 0.5f}}, Case{{-4, -1, 0}, {10, 5.05f, 0.5f}},
                   Case{{4, 2, 0}, {10, 5.05f, 0.5f}}, Case{{-3.9f, -1.9f, 0}, {9.8767f, 4.9399f, 0.5f}}}) {
        SCOPED_TRACE(testing::Message() << "child at " << c.child.x << ", " << c.child.y);
        w.child->transform().SetPosition(c.child);
        // Long enough for an eye that moves gradually to come within the 0.001 tolerance.
        w.Seconds(3.0f);
        const Vector3 e = eye->transform().position();
        EXPECT_NEAR(e.x, c.eye.x, 1e-3f);
        EXPECT_NEAR(e.y, c.eye.y, 1e-3f);
        EXPECT_EQ(e.z, 0.5f) << "depth kept";
    }

    // A portrait without living eyes shows its plain painting, and the eyes stop.
    auto* parent = w.Make<Object_FrameEyeParent>("Portrait", [&](GameObject& o, Object_FrameEyeParent& p) {
        p.eyes.emplace_back(eye);
        p.generalFrame = w.world.CreateObject("Plain", &o);
        // Hidden at first, so that seeing it active afterwards is the portrait's own doing.
        p.generalFrame->SetActive(false);
    });
    w.world.Frame();
    EXPECT_TRUE(parent->generalFrame->activeSelf());
    EXPECT_FALSE(eye->enabled());
}

// The two big prints come invokeTime apart, the first small one invokeTime after them, further
// small ones 0.1 s apart, and the list 0.1 s after the last. With invokeTime 0.5 and three small
// prints the list is due at 1.5 + 3 × 0.1 = 1.8 s.
TEST(EventProps, HandPrintsAppearOneByOneWithAHitEachThenTheListIsCalled) {
    Props w;
    auto* stamp = w.Make<Object_StampHandMarks>("Wall", [&](GameObject& o, Object_StampHandMarks& s) {
        s.invokeTime = 0.5f;
        s.mainHandLeft = w.world.CreateObject("Left", &o);
        s.mainHandRight = w.world.CreateObject("Right", &o);
        for (int i = 0; i < 3; ++i)
            s.handMarks.emplace_back(w.world.CreateObject("Mark" + std::to_string(i), &o));
    });
    std::vector<double> completed;
    stamp->onCompleted.AddListener([&] { completed.push_back(w.world.time().time); });
    w.world.Frame();
    EXPECT_FALSE(stamp->mainHandLeft->activeSelf()) << "hidden from the first frame";

    const double start = w.world.time().time;
    stamp->StartStampHandMarks();
    // Counts visible prints without regard to which they are, so the order of the two hands is not
    // checked.
    auto shown = [&] {
        int n = stamp->mainHandLeft->activeSelf() + stamp->mainHandRight->activeSelf();
        for (auto& m : stamp->handMarks) n += m->activeSelf();
        return n;
    };
    // Appearance times: 0.5, 1.0, 1.5, 1.6, 1.7; the list at 1.8.
    struct Step {
        // Seconds since the call and the number of prints visible by then. The samples sit 0.02 s
        // either side of an appearance, so a print that comes a few frames off is noticed.
        double at;
        int shown;
    };
    for (Step s :
         {Step{0.48, 0}, Step{0.52, 1}, Step{1.02, 2}, Step{1.52, 3}, Step{1.62, 4}, Step{1.72, 5}}) {
        while (w.world.time().time - start < s.at) w.world.Frame();
        EXPECT_EQ(shown(), s.shown) << "at " << s.at;
        // Before the first print there is no hit to hear, so the sound is checked from the first
        // one on.
        if (s.shown) {
            EXPECT_TRUE(w.sound->IsPlayingSFX(SFX::HandHit));
        }
    }
    w.Seconds(0.2f);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_NEAR(completed[0] - start, 1.8, 0.02);

    // With no small prints the list comes invokeTime + 1.0 s after the call.
    stamp->handMarks.clear();
    // Emptied so that the size check below counts the second run alone.
    completed.clear();
    const double again = w.world.time().time;
    stamp->StartStampHandMarks();
    EXPECT_FALSE(stamp->mainHandLeft->activeSelf()) << "a new run hides the old prints first";
    w.Seconds(1.7f);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_NEAR(completed[0] - again, 1.5, 0.02);
}

// The clip lasts one second and is still playing at the second call, so isPlaying alone would
// prove nothing. The play position falling from about 0.5 to nearly 0 is what shows the restart.
TEST(EventProps, TheBuzzStartsAgainFromTheTopOnEveryDimPhase) {
    Props w;
    auto* buzz = w.Make<Object_BlinkLightSound>("Light", [&](GameObject& o, Object_BlinkLightSound& b) {
        b.blinkSound = o.AddComponent<AudioSource>();
        b.blinkSound->clip = AudioClipAsset(audiotest::Tone("Buzz", 1.0), "Buzz");
    });
    buzz->PlayBlinkSound();
    w.Seconds(0.5f);
    EXPECT_GT(buzz->blinkSound->time(), 0.4f);
    buzz->PlayBlinkSound();
    EXPECT_TRUE(buzz->blinkSound->isPlaying());
    EXPECT_LT(buzz->blinkSound->time(), 0.01f);
}

// The bowl and the buzz get no parts at all, the bed just a speed. The steps are repeated on
// purpose, with two drops, two buzzes and a push over many frames, because each unset part should
// be reported once and not on every use.
TEST(EventProps, APropWithoutAPartItLooksUpSkipsThatStepWithOneLineNamingIt) {
    LogCapture log;
    Props w;
    auto* bowl = w.Make<Object_FishBowl>("Bowl", [](GameObject&, Object_FishBowl&) {});
    auto* bed = w.Make<Object_Bed>("Bed", [](GameObject&, Object_Bed& b) { b.moveSpeed = 1; });
    auto* buzz = w.Make<Object_BlinkLightSound>("Buzz", [](GameObject&, Object_BlinkLightSound&) {});
    w.world.Frame();
    bowl->PostDropEvent();
    bowl->PostDropEvent();
    bowl->DeathFish();
    w.Drag(Vector3::left());
    w.Seconds(0.2f);
    buzz->PlayBlinkSound();
    buzz->PlayBlinkSound();
    for (const char* line : {"Bowl: Object_FishBowl.fishBowlAni is not set; that step is skipped",
                             "Bowl: Object_FishBowl.fishAni is not set; that step is skipped",
                             "Bed: Object_Bed.bedAni is not set; that step is skipped",
                             "Bed: Object_Bed.dragSound is not set; that step is skipped",
                             "Buzz: Object_BlinkLightSound.blinkSound is not set; that step is skipped"})
        EXPECT_EQ(log.Count(line), 1u) << line;
    // Skipping is per part: the shared flag is still set without a bowl animator, and the bed
    // still moves without its animator or drag sound.
    EXPECT_TRUE(Object_FishBowl::isDrop) << "the rest of the step still ran";
    EXPECT_LT(bed->transform().position().x, 0.0f);
}

}  // namespace
