#pragma once
// A headless world for the ghosts: the engine's systems, the event bus with a recorder,
// the data store, a game-over screen whose five panels show which ghost caught the
// child, a 20 x 20 navigation floor, a bare child, and ghosts built as the rooms
// build them (agent, animator, named sound children, the kind's component).

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "GameOverTestWorld.h"
#include "core/DataManager.h"
#include "core/EventLibrary.h"
#include "ghosts/GameOverUIController.h"
#include "ghosts/Ghost.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/Player.h"

using namespace duskhouse;

namespace ghosttest {

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventManager;
using KestrelLibrary::EventSystem::EventParam;

using Recorder = gameovertest::PostRecorder;

// Parameters only, no transitions: a fired "changeState" stays set for the test to see.
inline constexpr const char* kBareGhostController = R"({
  "parameters": [{"name": "dir", "type": "int"}, {"name": "isMove", "type": "bool"},
                 {"name": "changeState", "type": "trigger"}],
  "states": [{"name": "Idle"}]
})";

struct GhostParts {
    bool animator = true;
    bool agent = true;
    std::vector<std::string> sounds;  // child objects with an audio source
    float speed = 2.0f;
    float soundSeconds = 0.5f;  // length of their clips
    Vector2 lightSensor{0, 0};  // size of a light receiver on the ghost, none if zero
};

class GhostWorld {
public:
    GhostWorld() : world(gameovertest::HeadlessConfig()) {
        world.CreateRegisteredSystems();
        world.BeginConstruction();
        managers = world.CreateObject("Managers");
        managers->AddComponent<EventManager>();
        data = managers->AddComponent<DataManager>();
        recorder = managers->AddComponent<Recorder>();
        auto* screen = world.CreateObject("GameOver");
        for (size_t i = 0; i < panels.size(); ++i)
            panels[i] = world.CreateObject("Panel" + std::to_string(i), screen);
        controller = screen->AddComponent<GameOverUIController>();
        controller->gameOverPanel_Mom = panels[0];
        controller->gameOverPanel_Dad = panels[1];
        controller->gameOverPanel_Baby = panels[2];
        controller->gameOverPanel_Grandfather = panels[3];
        controller->gameOverPanel_Grandmother = panels[4];
        floor = world.CreateObject("Floor");
        surface = floor->AddComponent<NavMeshSurface2D>();
        auto* f = floor->AddComponent<NavMeshFloor2D>();
        f->size = {20, 20};
        world.EndConstruction();
        world.ActivateBuilt(managers);
        world.ActivateBuilt(screen);
        world.ActivateBuilt(floor);
        recorder->Listen({EVENT_TYPE::GAME_OVER, EVENT_TYPE::GAME_REVIVE});
        world.Frame();  // surface built, screen hidden
    }

    // The child: a dynamic body the ghosts' zones can touch, and the Player singleton
    // the ghosts read the position of.
    Player* MakeChild(Vector3 at) {
        world.BeginConstruction();
        child = world.CreateObject("Child");
        child->tag = "Player";
        child->transform().SetPosition(at);
        auto* rb = child->AddComponent<Rigidbody2D>();
        rb->gravityScale = 0;
        child->AddComponent<CircleCollider2D>()->radius = 0.22f;
        player = child->AddComponent<Player>();
        world.EndConstruction();
        world.ActivateBuilt(child);
        return player;
    }

    template <class G>
    G* MakeGhost(const std::string& name, Vector3 at, std::vector<Vector3> route, GhostParts parts = {}) {
        world.BeginConstruction();
        GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        if (parts.agent) {
            auto* agent = o->AddComponent<NavMeshAgent2D>();
            agent->speed = parts.speed;
            agent->acceleration = 50;
            agent->updateRotation = false;
        }
        if (parts.animator) {
            auto* a = o->AddComponent<Animator>();
            std::string error;
            a->controller = Asset<AnimatorController>(
                AnimatorController::Parse(kBareGhostController, "bare-ghost", &error), "bare-ghost");
        }
        for (const std::string& s : parts.sounds) {
            auto* src = world.CreateObject(s, o)->AddComponent<AudioSource>();
            src->playOnAwake = false;
            src->clip = Asset<AudioClip>(audiotest::Tone(s, parts.soundSeconds), s);
        }
        if (parts.lightSensor.x > 0) o->AddComponent<LightEventReceiver2D>()->size = parts.lightSensor;
        G* g = o->AddComponent<G>();
        for (size_t i = 0; i < route.size(); ++i) {
            GameObject* spot = world.CreateObject(name + "Spot" + std::to_string(i));
            spot->transform().SetPosition(route[i]);
            g->moveSpots.emplace_back(spot);
        }
        world.EndConstruction();
        for (auto& s : g->moveSpots) world.ActivateBuilt(s.Get());
        world.ActivateBuilt(o);
        return g;
    }

    // Which ghost type the game-over screen shows, or -1.
    int ShownPanel() const {
        for (size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->activeSelf()) return static_cast<int>(i);
        return -1;
    }

    void Post(EVENT_TYPE type, EventParam p = {}) {
        EventLibrary::Instance()->PostNotification(type, nullptr, p);
    }
    void Drag() { Post(EVENT_TYPE::MOVE_DRAG, Vector3{1, 0, 0}); }
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    static int Dir(const Ghost& g) { return g.anim ? g.anim->GetInteger("dir") : 0; }
    // Reads and clears the animator trigger: true if it was fired since the last call.
    static bool Fired(const Ghost& g) {
        if (!g.anim) return false;
        const bool set = g.anim->GetBool("changeState");
        g.anim->ResetTrigger("changeState");
        return set;
    }

    World world;
    GameObject* managers = nullptr;
    DataManager* data = nullptr;
    Recorder* recorder = nullptr;
    std::array<GameObject*, 5> panels{};
    GameOverUIController* controller = nullptr;
    GameObject* floor = nullptr;
    NavMeshSurface2D* surface = nullptr;
    GameObject* child = nullptr;
    Player* player = nullptr;
};

}  // namespace ghosttest
