/*
 * Builds the shared stage for tests of the child: a test makes a PlayerWorld, optionally a pool
 * with MakePool, then the child with MakePlayer, which takes that pool. Drags are then posted
 * straight onto the event bus, frames are run with Seconds, and results are read back from the
 * recorder's posts, the animator's parameters and the beam. The bus and the recorder come first in
 * the constructor, so posts made while the child is built and placed are captured too.
 */
#pragma once
// A small headless world for the child's components: input, physics, null audio and
// lighting, the event bus with a recorder of posts, a sound manager with short
// clips, and a child built the way the play scene builds it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "core/EventLibrary.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/input/InputSystem.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightingSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "player/FootprintPool.h"
#include "player/Player.h"
#include "world/VisibleElement_Light.h"

using namespace duskhouse;

namespace playertest {

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventManager;
using KestrelLibrary::EventSystem::EventParam;

// One delivered event. The time is the world's clock at the moment of delivery, so posts can be
// compared by game time; the sender is not kept.
struct Post {
    EVENT_TYPE type;
    EventParam param;
    double time;
};

// Records every post of the event types it listens to.
class EventRecorder : public Component {
public:
    std::vector<Post> posts;
    // Registers the same handler once for each listed type. A type left out is not recorded, so a
    // Count of zero means something only for a type that was listened to.
    void Listen(std::initializer_list<EVENT_TYPE> types) {
        for (auto t : types)
            EventLibrary::Instance()->AddListener(t, EventLibrary::OnEvent(this, &EventRecorder::OnEvent));
    }
    void OnEvent(EVENT_TYPE type, Component*, const EventParam& p) {
        posts.push_back({type, p, World::Current().time().time});
    }
    int Count(EVENT_TYPE type) const {
        int n = 0;
        // The comparison gives 0 or 1, so the sum is the number of matching posts.
        for (auto& p : posts) n += p.type == type;
        return n;
    }
};

// Parameters only and no transitions: triggers stay set, so a test sees every call.
inline constexpr const char* kBareController = R"({
  "parameters": [
    {"name": "dir", "type": "int"}, {"name": "isMove", "type": "bool"},
    {"name": "isOnLight", "type": "bool"}, {"name": "changeState", "type": "trigger"}
  ],
  "states": [{"name": "Idle"}]
})";

inline EngineConfig Config() {
    EngineConfig c;
    c.headless = true;
    return c;
}

class PlayerWorld {
public:
    explicit PlayerWorld(EngineConfig config = Config()) : world(std::move(config)) {
        world.AddSystem(CreateInputSystem(world, world.config()));
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
        world.AddSystem(std::make_unique<AudioSystem>(world, AudioOutput::Null));
        world.AddSystem(std::make_unique<LightingSystem>(world, world.config()));
        managers = world.CreateObject("Managers");
        // The event manager is added before the recorder, whose Listen call goes to the event
        // library straight away.
        managers->AddComponent<EventManager>();
        recorder = managers->AddComponent<EventRecorder>();
        recorder->Listen({EVENT_TYPE::MOVE_DRAG, EVENT_TYPE::MOVE_DRAG_END, EVENT_TYPE::PLAYER_FORCE_MOVE,
                          EVENT_TYPE::PLAYER_FORCE_MOVE_END});
        // The clip list is filled between BeginConstruction and ActivateBuilt, so the sound
        // manager has its clips by the time it is activated.
        world.BeginConstruction();
        auto* smObject = world.CreateObject("Sound");
        sound = smObject->AddComponent<SoundManager>();
        for (SFX s : {SFX::FootGround1, SFX::FootGround2, SFX::FootCarpet1, SFX::FootCarpet2, SFX::FootTile1,
                      SFX::FootTile2, SFX::FootWater1, SFX::FootWater2, SFX::FootMat1, SFX::FootMat2,
                      SFX::FootCarpet, SFX::FootGround, SFX::GainFlashLight, SFX::Switch}) {
            const std::string name(SFXName(s));
            sound->sfxResources.push_back({s, AudioClipAsset(audiotest::Tone(name, 0.1), name)});
        }
        world.EndConstruction();
        world.ActivateBuilt(smObject);
    }

    // A pool of prints made from a small template.
    FootprintPool* MakePool(int size) {
        auto data = SceneData::FromText(R"({"objects": [{"name": "Print", "components": [
            {"type": "Footprint", "footprintUnderLight": "Print/Under", "footprintOnLight": "Print/On"}],
            "children": [{"name": "Under", "components": [{"type": "SpriteRenderer"}]},
                         {"name": "On", "components": [{"type": "SpriteRenderer"}]}]}]})",
                                        "print-template");
        // The template and the size are set before ActivateBuilt, so the pool has both when it is
        // activated. The world keeps the pool; the caller only borrows the pointer.
        world.BeginConstruction();
        auto* o = world.CreateObject("Pool");
        auto* pool = o->AddComponent<FootprintPool>();
        pool->footprintTemplate = Asset<Template>(std::make_shared<Template>(data), "print-template");
        pool->initialSize = size;
        world.EndConstruction();
        world.ActivateBuilt(o);
        return pool;
    }

    // The child at the origin with eight holding points, a held flashlight whose beam
    // is a cone light driven by a light element, and a flashlight shown with it.
    Player* MakePlayer(FootprintPool* pool = nullptr) {
        // The child, its holding points and its flashlight are wired up as one construction and
        // activated once at the end, so the player does not start with half its references set.
        world.BeginConstruction();
        child = world.CreateObject("Child");
        child->tag = "Player";
        anim = child->AddComponent<Animator>();
        std::string error;
        anim->controller =
            Asset<AnimatorController>(AnimatorController::Parse(kBareController, "bare", &error), "bare");
        player = child->AddComponent<Player>();
        player->speed = 2.0f;
        for (int i = 0; i < 8; ++i) {
            auto* h = world.CreateObject("Hold" + std::to_string(i), child);
            // Normalizing first puts each point exactly 0.3 from the child, diagonals included,
            // whatever the length of the sector vector. Point i must stay at index i of
            // flashlightDirPos to match sector i.
            h->transform().SetLocalPosition(Player::SectorVector(i).Normalized() * 0.3f);
            player->flashlightDirPos.emplace_back(h);
        }
        held = world.CreateObject("Flashlight", child);
        player->flashlightTrans = held;
        auto* beamObj = world.CreateObject("Beam", held);
        beamLight = beamObj->AddComponent<Light2D>();
        beamLight->type = LightType2D::Cone;
        beamLight->outerRadius = 6;
        // Without shadows, what the beam lights depends on its cone and not on objects standing in
        // the way.
        beamLight->shadowsEnabled = false;
        beam = beamObj->AddComponent<VisibleElement_Light>();
        player->flashLight = beam;
        player->flashlight.emplace_back(held);
        player->footPool = pool;
        world.EndConstruction();
        world.ActivateBuilt(child);
        world.Frame();  // first frame: placed, facing up, flashlight hidden
        return player;
    }

    // Reads the direction the player last handed to the animator; the room test expects 4 after
    // walking up.
    int Facing() const { return anim->GetInteger("dir"); }
    // Posts one drag directly, with no touch panel involved. Nothing repeats it on later frames,
    // unlike a finger held on the real joystick.
    void Drag(Vector3 d) { EventLibrary::Instance()->PostNotification(EVENT_TYPE::MOVE_DRAG, nullptr, d); }
    void DragEnd() { EventLibrary::Instance()->PostNotification(EVENT_TYPE::MOVE_DRAG_END, nullptr); }
    // Counts 60 frames to a second and rounds to the nearest: 0.1 gives 6.5, cut to 6 frames. Less
    // than half a frame runs none.
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    // Owns the objects that the pointers below refer to, so none of them may be used after it is
    // gone. Those set by MakePlayer stay null until it is called.
    World world;
    GameObject* managers = nullptr;
    EventRecorder* recorder = nullptr;
    SoundManager* sound = nullptr;
    GameObject* child = nullptr;
    GameObject* held = nullptr;
    Animator* anim = nullptr;
    Player* player = nullptr;
    Light2D* beamLight = nullptr;
    VisibleElement_Light* beam = nullptr;
};

}  // namespace playertest
