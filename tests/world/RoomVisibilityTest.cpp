// Room visibility through real trigger contacts: a house of two rooms whose zones
// overlap in the doorway, floors, furniture, lamps and ghosts, and the shadow setting.

#include <gtest/gtest.h>

#include <string>

#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightingSystem.h"
#include "platform/lighting/ShadowCaster2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "world/ManualFadeDarkObject.h"
#include "world/RoomVisibleBundle.h"
#include "world/SortingOrderByY.h"

using namespace duskhouse;

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {

// Room A spans x -2..2, room B x 1.5..5.5: the doorway 1.5..2 lies in both zones.
constexpr const char* kHouse = R"({"objects": [
  {"name": "Managers", "components": [{"type": "EventManager"}, {"type": "DataManager"}]},
  {"name": "House", "components": [{"type": "RoomVisibleBundle"}], "children": [
    {"name": "RoomA", "children": [
      {"name": "Floor", "components": [{"type": "SpriteRenderer", "color": [0.8, 0.6, 0.4, 1]},
                                       {"type": "VisibleElement_Floor"}]},
      {"name": "Chair", "components": [{"type": "SpriteRenderer", "color": [0.9, 0.7, 0.5, 1]},
                                       {"type": "VisibleElement_Object"}],
       "children": [{"name": "Cushion", "components": [{"type": "SpriteRenderer", "color": [0.5, 0.2, 0.2, 1]}]}]},
      {"name": "Lamp", "components": [{"type": "Light2D"}, {"type": "VisibleElement_Light"}]}
    ]},
    {"name": "RoomB", "position": [3.5, 0], "children": [
      {"name": "Floor", "components": [{"type": "SpriteRenderer", "color": [0.4, 0.5, 0.6, 1]},
                                       {"type": "VisibleElement_Floor"}]},
      {"name": "Table", "components": [{"type": "SpriteRenderer", "color": [0.6, 0.4, 0.2, 1]},
                                       {"type": "VisibleElement_Object"}]},
      {"name": "Lamp", "components": [{"type": "Light2D"}, {"type": "VisibleElement_Light"}]}
    ]},
    {"name": "GhostIn", "position": [4, 1], "components": [
      {"type": "SpriteRenderer", "color": [0.7, 0.8, 0.9, 1]}, {"type": "VisibleElement_Object"}]},
    {"name": "ZoneA", "components": [
      {"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
      {"type": "RoomVisibleHandler", "bundle": "House", "visibleObjects": ["House/RoomA"]}]},
    {"name": "ZoneB", "position": [3.5, 0], "components": [
      {"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
      {"type": "RoomVisibleHandler", "bundle": "House", "visibleObjects": ["House/RoomB"],
       "visibleGhostObjects": ["House/GhostIn", "GhostOut"]}]}
  ]},
  {"name": "GhostOut", "position": [5, -1], "components": [
    {"type": "SpriteRenderer", "color": [0.7, 0.8, 0.9, 1]}, {"type": "VisibleElement_Object"}]},
  {"name": "Wall", "components": [{"type": "ShadowCaster2D"}, {"type": "ControlActiveShadow"}]},
  {"name": "Crate", "position": [0, -5], "components": [{"type": "ShadowCaster2D"}]},
  {"name": "Child", "tag": "Player", "position": [0, -10], "components": [
    {"type": "Rigidbody2D", "bodyType": 0, "gravityScale": 0, "freezeRotation": true},
    {"type": "CircleCollider2D", "radius": 0.2}]}
]})";

// An exact comparison: a sprite still part way through its fade does not count as black, so a test
// has to let the fades run out before asking.
bool IsBlack(Color c) {
    return c == Color::black();
}

// Builds the two-room house with physics and lighting and runs one frame, which starts the first
// hide. Tests then move the child with WalkTo and compare colours and lamps. The child starts at y
// -10, outside both zones, so no room is current at first.
class RoomVisibility : public ::testing::Test {
protected:
    RoomVisibility() : world(Config()) {
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
        world.AddSystem(std::make_unique<LightingSystem>(world, world.config()));
        BuildScene(world, *SceneData::FromText(kHouse, "house.json"));
        world.Frame();
    }

public:
    // Public because the plain tests below, which do not derive from the fixture, use the same
    // headless configuration.
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }

protected:
    // Puts the child at x and lets the contacts and the 0.1 s fades run out.
    void WalkTo(float x) {
        // The child is teleported, so zones between the old and the new place are not touched on
        // the way. Twelve frames are 0.2 seconds, twice the length of a fade, which leaves time
        // for the contact to be found first.
        world.FindObject("Child")->transform().SetPosition({x, 0, 0});
        world.RunFrames(12);
    }
    Color ColorOf(const char* path) { return world.FindObject(path)->GetComponent<SpriteRenderer>()->color; }
    bool LampOn(const char* path) {
        auto* l = world.FindObject(path)->GetComponent<Light2D>();
        // Both are needed, since a lamp can be dark by being disabled or by having its colour
        // faded to zero alpha.
        return l->enabled() && l->color.a > 0;
    }
    // Shown: own colours and the lamp on; hidden: black sprites and the lamp out.
    void ExpectRoomA(bool shown) {
        EXPECT_EQ(IsBlack(ColorOf("House/RoomA/Chair")), !shown);
        // The cushion has no visibility component of its own; it must follow the chair it is a
        // child of.
        EXPECT_EQ(IsBlack(ColorOf("House/RoomA/Chair/Cushion")), !shown);
        EXPECT_EQ(LampOn("House/RoomA/Lamp"), shown);
    }
    void ExpectRoomB(bool shown) {
        EXPECT_EQ(IsBlack(ColorOf("House/RoomB/Table")), !shown);
        EXPECT_EQ(LampOn("House/RoomB/Lamp"), shown);
        // The ghost stands outside RoomB in the hierarchy but is listed by ZoneB, so it has to
        // appear and vanish with that room.
        EXPECT_EQ(IsBlack(ColorOf("House/GhostIn")), !shown);
    }
    void SetShadow(bool on) {
        // The setting is stored before the event goes out, so a listener that reads the
        // DataManager while handling it finds the new value.
        DataManager::Instance()->SetIsActiveShadow(on);
        EventLibrary::Instance()->PostNotification(EVENT_TYPE::ON_OFF_SHADOW, nullptr, on);
    }

    World world;
};

TEST_F(RoomVisibility, EverythingIsHiddenAtStartUntilTheChildEntersARoom) {
    // With the frame run by the constructor this makes seven, just over the six that 0.1 seconds
    // take.
    world.RunFrames(6);  // the 0.1 s hide from the first frame
    ExpectRoomA(false);
    ExpectRoomB(false);
    // Shadows are on by default: floors keep their colour.
    EXPECT_EQ(ColorOf("House/RoomA/Floor"), Color(0.8f, 0.6f, 0.4f, 1));
    WalkTo(0);
    ExpectRoomA(true);
    ExpectRoomB(false);
    // The cushion must return to its own colour, not to that of the chair it fades with.
    EXPECT_EQ(ColorOf("House/RoomA/Chair/Cushion"), Color(0.5f, 0.2f, 0.2f, 1));
}

TEST(RoomVisibilityArrival, ARoomBuiltAroundTheChildIsShownWhicheverComesFirstContactOrFirstFrame) {
    // Physics steps at 50 Hz under 60 Hz frames: over six arrival frames the zone's
    // contact comes before the bundle's first frame in some and after it in others.
    std::string house = kHouse;
    // This must match the child's position in the house text exactly. If it were not found,
    // replace would throw, so a changed layout cannot quietly leave the child outside. The new
    // position, the origin, lies in ZoneA alone.
    const std::string away = "\"position\": [0, -10]";
    house.replace(house.find(away), away.size(), "\"position\": [0, 0]");
    // Six frames at 60 Hz last as long as five steps at 50 Hz, 0.1 seconds, after which the
    // pattern repeats. Arrivals 0 to 5 thus cover each offset between frame and step.
    for (int arrival = 0; arrival < 6; ++arrival) {
        // A new world for each arrival starts the physics clock from zero, so the offset depends
        // on `arrival` alone.
        World world(RoomVisibility::Config());
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
        world.AddSystem(std::make_unique<LightingSystem>(world, world.config()));
        world.RunFrames(arrival);
        BuildScene(world, *SceneData::FromText(house, "house.json"));
        // By now either order must have led to the same picture: the child's room shown and the
        // other one black.
        world.RunFrames(12);
        EXPECT_FALSE(IsBlack(world.FindObject("House/RoomA/Chair")->GetComponent<SpriteRenderer>()->color))
            << "arrival frame " << arrival;
        EXPECT_TRUE(IsBlack(world.FindObject("House/RoomB/Table")->GetComponent<SpriteRenderer>()->color))
            << "arrival frame " << arrival;
    }
}

TEST_F(RoomVisibility, TheRoomLeftStaysShownUntilTheChildLeavesItsZone) {
    WalkTo(0);
    // At 1.75 the child, 0.2 in radius, spans 1.55 to 1.95 and lies wholly inside both zones.
    // ZoneA has not been left, so its room stays lit.
    WalkTo(1.75f);  // the doorway: B becomes current, nothing changes on screen
    ExpectRoomA(true);
    ExpectRoomB(false);
    WalkTo(4);  // out of A's zone: B shown, A hidden
    ExpectRoomA(false);
    ExpectRoomB(true);
    // The ghost outside the bundle is listed by B but never switched.
    EXPECT_EQ(ColorOf("GhostOut"), Color(0.7f, 0.8f, 0.9f, 1));
    WalkTo(0);  // back through the doorway into A
    ExpectRoomA(true);
    ExpectRoomB(false);
}

// The counterpart of the test above: here the child leaves the current zone while still standing
// in the older one.
TEST_F(RoomVisibility, SteppingIntoTheNextZoneAndBackOutLeavesTheHouseDark) {
    WalkTo(0);
    WalkTo(1.75f);
    // ZoneA was never left, so going back to 0 brings no new entry for it. Leaving ZoneB is the
    // only contact change, and nothing makes room A current again.
    WalkTo(0);  // left B's zone while B was current: all hidden
    ExpectRoomA(false);
    ExpectRoomB(false);
    // Half a second more, several times the length of a fade, rules out a room that is merely late
    // to light up.
    world.RunFrames(30);
    ExpectRoomA(false);  // dark until a zone is entered again
    // At 4 the child does enter ZoneB afresh, and that is enough to bring the house back from the
    // dark state.
    WalkTo(4);
    ExpectRoomB(true);
}

TEST_F(RoomVisibility, TheShadowSettingBlackensHiddenFloorsAndSwitchesCasters) {
    auto* wall = world.FindObject("Wall")->GetComponent<ShadowCaster2D>();
    auto* crate = world.FindObject("Crate")->GetComponent<ShadowCaster2D>();
    EXPECT_TRUE(wall->enabled());
    WalkTo(0);
    // Room B is hidden at this point, yet its floor is treated differently from its table, which
    // turns black whatever the shadow setting.
    EXPECT_FALSE(IsBlack(ColorOf("House/RoomB/Floor"))) << "shadows on: a hidden floor keeps its colour";

    SetShadow(false);  // at once, no frame needed
    EXPECT_TRUE(IsBlack(ColorOf("House/RoomB/Floor")));
    // Room A is the one shown, so turning shadows off must not touch its floor.
    EXPECT_EQ(ColorOf("House/RoomA/Floor"), Color(0.8f, 0.6f, 0.4f, 1));
    EXPECT_FALSE(wall->enabled());
    // Wall and Crate both cast shadows, but Wall alone carries ControlActiveShadow, the component
    // that answers the setting.
    EXPECT_TRUE(crate->enabled()) << "a caster without a switch is left alone";
    WalkTo(4);  // shadows off: the floor goes with its room
    EXPECT_TRUE(IsBlack(ColorOf("House/RoomA/Floor")));
    EXPECT_EQ(ColorOf("House/RoomB/Floor"), Color(0.4f, 0.5f, 0.6f, 1));

    SetShadow(true);
    // Room A is still hidden here: with shadows back on, its floor regains its colour without the
    // room being shown.
    EXPECT_EQ(ColorOf("House/RoomA/Floor"), Color(0.8f, 0.6f, 0.4f, 1));
    EXPECT_TRUE(wall->enabled());
}

TEST_F(RoomVisibility, ADestroyedFloorStopsHearingTheShadowSetting) {
    auto* bus = EventLibrary::Instance();
    // Other objects listen for this event too, such as room B's floor and the wall's switch, so
    // the test compares counts instead of expecting a fixed number.
    const size_t before = bus->ListenerCount(EVENT_TYPE::ON_OFF_SHADOW);
    world.FindObject("House/RoomA")->SetActive(false);
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::ON_OFF_SHADOW), before) << "deactivation keeps the registration";
    // Destruction is followed by a frame before the count is read. It drops by exactly one: of the
    // things in room A, the floor alone was registered.
    world.Destroy(world.FindObject("House/RoomA"));
    world.Frame();
    EXPECT_EQ(bus->ListenerCount(EVENT_TYPE::ON_OFF_SHADOW), before - 1);
    // The bundle has seen room A's elements before they were destroyed. Posting the setting and
    // then walking into B exercises it with those gone, and B must still light up.
    SetShadow(false);  // the bundle skips what is gone
    WalkTo(4);
    ExpectRoomB(true);
}

TEST(RoomVisibleHandler, AZoneWithoutABundleSaysSoOnceAndSwitchesNothing) {
    // Declared before the world, so it is already capturing while the scene is built and is
    // destroyed after the world.
    LogCapture log;
    World world(RoomVisibility::Config());
    world.AddSystem(CreatePhysicsSystem(world, world.config()));
    BuildScene(world, *SceneData::FromText(R"({"objects": [
      {"name": "Chair", "components": [{"type": "SpriteRenderer"}, {"type": "VisibleElement_Object"}]},
      {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true},
                                      {"type": "RoomVisibleHandler", "visibleObjects": ["Chair"]}]},
      {"name": "Child", "tag": "Player", "components": [
        {"type": "Rigidbody2D", "bodyType": 0, "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.2}]}
    ]})",
                                           "loose_zone.json"));
    world.RunFrames(10);
    // The child stands in the zone from the start and ten frames pass, yet the message must appear
    // a single time and not once per frame or contact.
    EXPECT_EQ(log.Count("Zone: RoomVisibleHandler.bundle: not set; the room switches nothing"), 1u);
    // The chair's sprite gives no colour and so starts white; staying white shows that the zone
    // did not hide it.
    EXPECT_EQ(world.FindObject("Chair")->GetComponent<SpriteRenderer>()->color, Color::white());
}

TEST(SortingOrderByY, LowerOnScreenDrawsInFront) {
    World world;
    auto* o = world.CreateObject("Ghost");
    auto* sr = o->AddComponent<SpriteRenderer>();
    o->AddComponent<SortingOrderByY>();
    // The expected orders are y times -10 with the fraction cut off towards zero: 1.25 gives -12.5
    // and so -12, -1.26 gives 12.6 and so 12, and -0.05 gives 0. Rounding to nearest would turn
    // -1.26 into 13.
    for (auto [y, order] : {std::pair{1.25f, -12}, {-0.05f, 0}, {-1.26f, 12}, {0.0f, 0}, {30.0f, -300}}) {
        o->transform().SetPosition({2, y, 0});
        world.Frame();
        EXPECT_EQ(sr->sortingOrder, order) << "y = " << y;
    }
}

TEST(ManualFadeDarkObject, FadesToBlackAndBackOverItsOwnTime) {
    World world;
    // The objects are assembled first and activated by ActivateBuilt, so the colour, the inactive
    // child and the fade time are all set before the component comes to life.
    world.BeginConstruction();
    auto* o = world.CreateObject("Portrait");
    auto* sr = o->AddComponent<SpriteRenderer>();
    sr->color = {0.6f, 0.5f, 0.3f, 0.9f};
    auto* hidden = world.CreateObject("Eyes", o);
    hidden->SetActive(false);
    auto* eyes = hidden->AddComponent<SpriteRenderer>();
    auto* fade = o->AddComponent<ManualFadeDarkObject>();
    // Half a second is 30 frames: the check after 15 falls in the middle of the fade, and the one
    // after 35 comes past its end.
    fade->fadeTime = 0.5f;
    world.EndConstruction();
    world.ActivateBuilt(o);
    fade->ControlVisiable(false);
    world.RunFrames(15);
    EXPECT_GT(sr->color.r, 0.0f) << "still fading";
    world.RunFrames(20);
    EXPECT_EQ(sr->color, Color::black());
    EXPECT_EQ(eyes->color, Color::white()) << "inactive at creation: not collected";
    fade->ControlVisiable(true);
    world.RunFrames(35);
    // The way back must restore the sprite's starting colour, including its alpha of 0.9, and not
    // plain white or full opacity.
    EXPECT_EQ(sr->color, Color(0.6f, 0.5f, 0.3f, 0.9f));
}

}  // namespace
