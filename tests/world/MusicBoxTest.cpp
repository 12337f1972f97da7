// Music boxes on a real navigation surface: the emitter on the walking path ahead of
// the child, the volume from where the beam points, the hand-over from box to box
// through trigger contacts, and the noise mode.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/EventLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/render/Camera.h"
#include "player/Player.h"
#include "world/MusicBox.h"
#include "world/MusicBoxController.h"
#include "world/MusicBoxSound.h"

using namespace duskhouse;

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {

// A 12 x 6 room split by a wall from the floor up to y = 1; the way round is over its top.
// Box1 lies right of the wall, Box2 left of it, the child starts left.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Managers", "components": [{"type": "EventManager"}, {"type": "MusicBoxController"}]},
  {"name": "Navigation", "components": [{"type": "NavMeshSurface2D"}]},
  {"name": "Floor", "components": [{"type": "NavMeshFloor2D", "size": [12, 6]}]},
  {"name": "Wall", "position": [0, -1], "components": [{"type": "NavMeshObstacle2D", "size": [0.4, 4]}]},
  {"name": "Child", "tag": "Player", "position": [-4, -2], "components": [
    {"type": "Rigidbody2D", "bodyType": 0, "gravityScale": 0, "freezeRotation": true},
    {"type": "CircleCollider2D", "radius": 0.22},
    {"type": "Animator", "controller": "Player"},
    {"type": "Player", "speed": 2.2, "flashlightTrans": "Child/Flashlight"}],
   "children": [{"name": "Flashlight"}]},
  {"name": "Emitter", "components": [
    {"type": "AudioSource", "clip": "MusicBox", "loop": true, "spatialBlend": 1, "volume": 0.2},
    {"type": "MusicBoxSound", "noiseClip": "DistortedNoise"}]},
  {"name": "Scare", "position": [-2, -2], "components": [
    {"type": "CircleCollider2D", "radius": 0.4, "isTrigger": true},
    {"type": "Object_ControlMusicBoxNoise"},
    {"type": "Object_Trigger",
     "onTriggerEnter": [{"target": "Scare", "component": "Object_ControlMusicBoxNoise", "op": "ActiveNoise"}],
     "onTriggerExit": [{"target": "Scare", "component": "Object_ControlMusicBoxNoise", "op": "InactiveNoise"}]}]},
  {"name": "Box1", "position": [4, -2], "components": [{"type": "MusicBox"}, {"type": "NavMeshAgent2D"}],
   "children": [{"name": "Zone", "components": [
     {"type": "CircleCollider2D", "radius": 0.5, "isTrigger": true},
     {"type": "Object_Trigger", "onTriggerEnter": [{"target": "Box1", "component": "MusicBox", "op": "OnEnterPlayer",
                                                     "dynamic": true}]}]}]},
  {"name": "Box2", "position": [-5, 2], "components": [{"type": "MusicBox"}, {"type": "NavMeshAgent2D"}],
   "children": [{"name": "Zone", "components": [
     {"type": "CircleCollider2D", "radius": 0.5, "isTrigger": true},
     {"type": "Object_Trigger", "onTriggerEnter": [{"target": "Box2", "component": "MusicBox", "op": "OnEnterPlayer",
                                                     "dynamic": true}]}]}]}
]})";

// How far along the polyline, counted back from its last point, `p` lies (-1 if off it).
float ArcLengthFromEnd(const std::vector<Vector3>& corners, Vector3 p) {
    float along = 0;
    for (size_t i = corners.size() - 1; i > 0; --i) {
        const Vector3 a = corners[i], b = corners[i - 1];
        const float len = (b - a).Magnitude();
        const float t = len > 0 ? Vector3::Dot(p - a, b - a) / (len * len) : 0;
        if (t >= 0 && t <= 1 && (a + (b - a) * t - p).Magnitude() < 1e-3f) return along + t * len;
        along += len;
    }
    return -1;
}

class MusicBoxRoom : public ::testing::Test {
protected:
    MusicBoxRoom() : world(Config()) {
        world.CreateRegisteredSystems();
        BuildScene(world, *SceneData::FromText(kRoom, "music_box_room.json"));
        RegisterBoxes();
    }
    explicit MusicBoxRoom(EngineConfig config) : world(config) {}
    void RegisterBoxes() {
        controller = MusicBoxController::Instance();
        sound = MusicBoxSound::Instance();
        box1 = world.FindObject("Box1")->GetComponent<MusicBox>();
        box2 = world.FindObject("Box2")->GetComponent<MusicBox>();
        controller->AddMusicBox(box1);
        controller->AddMusicBox(box2);
        world.RunFrames(2);
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    Vector3 Emitter() const { return sound->transform().position(); }
    Vector3 Child() const { return Player::Instance()->transform().position(); }
    // Turns the child (and with it the beam) toward `d` with a short step, then stands.
    void Face(Vector3 d) {
        EventLibrary::Instance()->PostNotification(EVENT_TYPE::MOVE_DRAG, nullptr, d);
        world.RunFrames(3);
        EventLibrary::Instance()->PostNotification(EVENT_TYPE::MOVE_DRAG_END, nullptr);
        world.RunFrames(60);  // the beam swings round and the volume settles
    }

    World world;
    MusicBoxController* controller = nullptr;
    MusicBoxSound* sound = nullptr;
    MusicBox* box1 = nullptr;
    MusicBox* box2 = nullptr;
};

TEST_F(MusicBoxRoom, TheEmitterSitsOnTheWayRoundTheWallAheadOfTheChild) {
    EXPECT_TRUE(world.FindObject("Box1")->activeSelf());
    EXPECT_FALSE(world.FindObject("Box2")->activeSelf()) << "a second box waits switched off";
    const auto& corners = box1->navAgent->path().corners;
    ASSERT_GE(corners.size(), 3u) << "the path bends over the wall";
    // Two units from the child along the path, measured back from the child: up toward
    // the top of the wall, not straight through it toward the box.
    const Vector3 e = Emitter();
    EXPECT_NEAR(ArcLengthFromEnd(corners, e), 2.0f, 0.02f);
    EXPECT_GT(e.y, Child().y + 1.0f);
    EXPECT_LT(e.x, 0.0f);
}

// Heard through the mix, with the listener on the child: the melody pans toward the way
// the child must walk.
class HeardMusicBoxRoom : public MusicBoxRoom {
protected:
    HeardMusicBoxRoom() : MusicBoxRoom(LoopbackConfig()) {
        world.CreateRegisteredSystems();
        BuildScene(world, *SceneData::FromText(kRoom, "music_box_room.json"));
        auto* camera = world.CreateObject("Camera", world.FindObject("Child"));
        camera->transform().SetLocalPosition({0, 0, -10});
        camera->AddComponent<Camera>();
        RegisterBoxes();
    }
    static EngineConfig LoopbackConfig() {
        EngineConfig c = Config();
        c.extra["audio"] = "loopback";
        return c;
    }
    audiotest::StereoLevel Listen() {
        world.RunFrames(2);
        std::vector<float> mix(2 * 8820);
        EXPECT_TRUE(world.GetSystem<AudioSystem>()->RenderMix(mix.data(), 8820));
        return audiotest::Rms(mix);
    }
};

TEST_F(HeardMusicBoxRoom, TheMelodyPansTowardTheWayAhead) {
    // Left of the wall the way leads up and right, over its top.
    const auto fromLeft = Listen();
    EXPECT_GT(fromLeft.right, fromLeft.left * 1.2) << fromLeft.left << " / " << fromLeft.right;
    // Right of the box the way leads back left and down.
    Player::Instance()->transform().SetPosition({5.5f, 2.5f, 0});
    world.RunFrames(4);
    const auto fromRight = Listen();
    EXPECT_GT(fromRight.left, fromRight.right * 1.2) << fromRight.left << " / " << fromRight.right;
}

TEST_F(MusicBoxRoom, TheBeamPointedAtTheEmitterMakesItLoud) {
    Face({0.7071f, 0.7071f, 0});  // up and right, toward the emitter on the way over the wall
    const float toward = sound->targetVolume;
    Face({0, -1, 0});  // away
    EXPECT_NEAR(sound->targetVolume, 0.2f, 1e-4f);
    EXPECT_GT(toward, 0.75f);
    // The source eases toward it, the guide's rate follows.
    EXPECT_NEAR(sound->sound->volume, 0.2f, 0.02f);
    EXPECT_NEAR(sound->VolumeRate(), 0.0f, 0.03f);
}

TEST_F(MusicBoxRoom, ReachingTheActiveBoxHandsOverToTheNextOnly) {
    // Touching the waiting box first skips nothing (its zone is switched off with it,
    // and a direct call is refused too).
    controller->RemoveMusicBox(box2);
    EXPECT_EQ(controller->ActiveMusicBox(), box1);
    // Walk the child onto Box1 through its trigger zone.
    Player::Instance()->transform().SetPosition({4, -2, 0});
    world.RunFrames(4);
    EXPECT_FALSE(world.FindObject("Box1")->activeSelf());
    EXPECT_TRUE(world.FindObject("Box2")->activeSelf());
    EXPECT_EQ(controller->ActiveMusicBox(), box2);
    world.RunFrames(2);
    EXPECT_LT(Emitter().x, 4.0f) << "now led toward Box2";
    controller->AddMusicBox(box2);  // registered twice: the guiding box stays on
    EXPECT_TRUE(world.FindObject("Box2")->activeSelf());
    EXPECT_EQ(controller->musicBoxList.size(), 1u);
}

TEST_F(MusicBoxRoom, PassingTheActiveBoxMovesOnAndWithNoBoxAheadTheMelodyRests) {
    // Beside Box1 but outside its zone, on its far side from Box2: not passed.
    Player::Instance()->transform().SetPosition({5.3f, -2, 0});
    world.RunFrames(15);
    EXPECT_EQ(controller->ActiveMusicBox(), box1);
    // On toward Box2, nearer it than Box1 is: passed, Box2 leads.
    Player::Instance()->transform().SetPosition({3, -0.5f, 0});
    world.RunFrames(12);
    EXPECT_EQ(controller->ActiveMusicBox(), box2);
    EXPECT_FALSE(world.FindObject("Box1")->activeSelf());
    // Reaching the last box: nothing ahead, the melody fades to silence.
    Player::Instance()->transform().SetPosition({-5, 2, 0});
    world.RunFrames(60);
    EXPECT_EQ(controller->ActiveMusicBox(), nullptr);
    EXPECT_LT(sound->sound->volume, 0.01f);
}

TEST_F(MusicBoxRoom, EnteringALaterBoxsStretchDropsTheBoxesBehindIt) {
    box2->Lead();
    EXPECT_EQ(controller->ActiveMusicBox(), box2);
    EXPECT_FALSE(world.FindObject("Box1")->activeSelf());
    EXPECT_TRUE(world.FindObject("Box2")->activeSelf());
    EXPECT_EQ(controller->musicBoxList.size(), 1u);
    box1->Lead();  // no longer listed: nothing changes
    EXPECT_EQ(controller->ActiveMusicBox(), box2);
    EXPECT_FALSE(world.FindObject("Box1")->activeSelf());
}

TEST_F(MusicBoxRoom, AChildAlreadyAtTheNextBoxByAnotherWayIsNotCalledBack) {
    // It never came by Box1 (the far side of the wall), but stands a step from Box2,
    // outside its zone.
    Player::Instance()->transform().SetPosition({-4.2f, 2, 0});
    world.RunFrames(12);
    EXPECT_EQ(controller->ActiveMusicBox(), box2);
    EXPECT_FALSE(world.FindObject("Box1")->activeSelf());
}

TEST_F(MusicBoxRoom, AfterAReviveTheBoxAheadOfWhereTheChildStandsGuides) {
    // The revive sets the child down facing the way on.
    struct Case {
        const char* where;
        Vector3 child, facing;
        const char* guide;  // null: no box ahead, the melody rests
    };
    const Case cases[] = {
        {"before Box1, on its far side from Box2", {5.2f, -2.6f, 0}, Vector3::left(), "Box1"},
        {"over the wall's top, on toward Box2", {-3, 1.5f, 0}, Vector3::left(), "Box2"},
        {"past Box2, the last, facing on away from it", {-5.8f, -1, 0}, Vector3::down(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // The revive: the boxes go and the rebuilt piece lists them again from its start.
        controller->DestroyAllMusicBox();
        world.RunFrames(1);
        Player::Instance()->transform().SetPosition(c.child);
        Player::Instance()->SetDir(c.facing);
        for (const char* name : {"Box1", "Box2"}) {
            GameObject* o = world.FindObject(name);
            o->SetActive(true);
            controller->AddMusicBox(o->AddComponent<MusicBox>());
        }
        world.RunFrames(3);
        if (!c.guide) {
            EXPECT_EQ(controller->ActiveMusicBox(), nullptr);
            continue;
        }
        ASSERT_NE(controller->ActiveMusicBox(), nullptr);
        EXPECT_EQ(controller->ActiveMusicBox()->gameObject().name, c.guide);
        world.RunFrames(3);
        if (std::string(c.guide) == "Box2") {
            EXPECT_LT(Emitter().x, 0.0f) << "the melody leads on, not back";
        }
    }
}

TEST_F(MusicBoxRoom, DestroyingAllBoxesLeavesTheEmitterWhereItWas) {
    const Vector3 before = Emitter();
    controller->DestroyAllMusicBox();
    world.RunFrames(3);
    EXPECT_TRUE(controller->musicBoxList.empty());
    EXPECT_EQ(world.FindObject("Box1")->GetComponent<MusicBox>(), nullptr);
    EXPECT_NE(world.FindObject("Box1"), nullptr) << "the objects stay";
    Player::Instance()->transform().SetPosition({-2, 2, 0});
    world.RunFrames(3);
    EXPECT_EQ(Emitter(), before);
}

TEST_F(MusicBoxRoom, NoiseIsLoudFlatAndWobblesThenEasesBack) {
    Face({0, -1, 0});
    AudioSource* src = sound->sound.Get();
    ASSERT_TRUE(src->isPlaying());
    const float at = src->time();
    // Stepping into the scare zone switches the noise on.
    const Vector3 standing = Child();
    Player::Instance()->transform().SetPosition({-2, -2, 0});
    world.RunFrames(3);
    ASSERT_TRUE(sound->isNoising);
    EXPECT_EQ(src->volume, 1.0f);
    EXPECT_EQ(src->spatialBlend, 0.0f);
    EXPECT_EQ(src->clip.name(), "DistortedNoise");
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), at, 0.1f) << "the noise carries on where the melody was";
    // Down to 0.6 at one unit per second (0.4 s), a hold, then up to 1.5.
    EXPECT_LT(src->pitch, 1.0f);
    EXPECT_GT(src->pitch, 0.9f);
    world.RunFrames(30);
    EXPECT_FLOAT_EQ(src->pitch, 0.6f);
    world.RunFrames(50);
    EXPECT_FLOAT_EQ(src->pitch, 0.6f) << "holds at least a second";
    float highest = 0;
    for (int i = 0; i < 120; ++i) {
        world.Frame();
        highest = std::max(highest, src->pitch);
    }
    EXPECT_FLOAT_EQ(highest, 1.5f);

    Player::Instance()->transform().SetPosition(standing);  // out of the zone: off
    world.RunFrames(3);
    EXPECT_FALSE(sound->isNoising);
    EXPECT_EQ(src->spatialBlend, 1.0f);
    EXPECT_EQ(src->clip.name(), "MusicBox");
    world.RunFrames(67);
    EXPECT_FLOAT_EQ(src->pitch, 1.0f);
    EXPECT_NEAR(src->volume, 0.2f, 0.02f) << "back to the beam's volume";
}

TEST(MusicBoxPath, PlacingAlongThePathAndTheVolumeRange) {
    const Vector3 box{0, 0, 0}, a{5, 0, 0}, child{5, 3, 0};
    const std::vector<Vector3> corners{box, a, child};
    EXPECT_FLOAT_EQ(MusicBox::GetRemainDistance(box, child, corners), 8.0f);
    EXPECT_FLOAT_EQ(MusicBox::GetRemainDistance(box, child, {}), 0.0f);
    struct Case {
        float dist;
        Vector3 expected;
    } cases[] = {
        {6.0f, {5, 1, 0}},     // 2 before the child: on A-child, 1 from A
        {-0.5f, box},          // remainDis 1.5 below distanceFromPlayer: on the box
        {2.5f, {2.5f, 0, 0}},  // on the first leg
        {20.0f, child},        // past the end
    };
    for (const Case& c : cases) {
        const Vector3 p = MusicBoxSound::GetPosSpotInPath(box, child, corners, c.dist);
        EXPECT_NEAR((p - c.expected).Magnitude(), 0.0f, 1e-5f) << "dist " << c.dist;
    }
    EXPECT_EQ(MusicBoxSound::GetPosSpotInPath(box, child, {}, 3.0f), child) << "no path: on the child";
}

// Broken route data: a gap in a piece's list and a box without its path-finder. Each
// says so once, naming the object and the field, and the rest of the route works.
TEST(MusicBoxRoute, AGapInTheListAndABoxWithoutAnAgentAreSkippedWithOneLineEach) {
    LogCapture log;
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.CreateRegisteredSystems();
    BuildScene(world, *SceneData::FromText(R"({"objects": [
      {"name": "Managers", "components": [{"type": "EventManager"}, {"type": "MusicBoxController"}]},
      {"name": "Piece", "components": [{"type": "Map", "musicBoxs": [null, "Piece/Mute", "Piece/Box"]}],
       "children": [
        {"name": "Mute", "components": [{"type": "MusicBox"}]},
        {"name": "Box", "components": [{"type": "MusicBox"}, {"type": "NavMeshAgent2D"}]}]}
    ]})",
                                           "broken_route.json"));
    world.RunFrames(5);
    EXPECT_EQ(log.Count("Piece: Map.musicBoxs[0]: no music box; skipped"), 1u);
    EXPECT_EQ(log.Count("Piece/Mute: MusicBox.navAgent: no NavMeshAgent2D on the box or below it"), 1u);
    auto* controller = MusicBoxController::Instance();
    ASSERT_EQ(controller->musicBoxList.size(), 2u);
    // The box without an agent leads (it is first) but places nothing; reaching it hands on.
    MusicBox* mute = world.FindObject("Piece/Mute")->GetComponent<MusicBox>();
    EXPECT_EQ(controller->ActiveMusicBox(), mute);
    mute->OnEnterPlayer(nullptr);
    EXPECT_EQ(controller->ActiveMusicBox(), world.FindObject("Piece/Box")->GetComponent<MusicBox>());
    EXPECT_TRUE(world.FindObject("Piece/Box")->activeSelf());
}

}  // namespace
