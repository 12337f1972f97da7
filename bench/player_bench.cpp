// Per-frame cost of the child (movement, facing, floor test, flashlight follow)
// together with 50 active footprints, measured as whole headless frames of a world
// that holds only them (so engine frame overhead is included).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/EventLibrary.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Footprint.h"
#include "player/FootprintPool.h"
#include "player/Player.h"

using namespace duskhouse;

using namespace engine;

// Everything up to the range loop is untimed setup, so the result covers just Player::Move and
// World::Frame.
static void BM_PlayerFrame(benchmark::State& state) {
    Log::SetConsole(false);
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.AddSystem(CreatePhysicsSystem(world, world.config()));
    world.CreateObject("Managers")->AddComponent<KestrelLibrary::EventSystem::EventManager>();
    for (int i = 0; i < 4; ++i) {  // one floor collider of each tested kind
        auto* f = world.CreateObject("Floor" + std::to_string(i));
        // Layers 8 to 11 pair with the masks given to the player below. Floor0 on layer 8 answers
        // to 1 << 8, Floor3 on layer 11 to 1 << 11, so the two lists must change together.
        f->SetLayer(8 + i);
        auto* box = f->AddComponent<BoxCollider2D>();
        box->size = {100, 100};
        box->isTrigger = true;
    }
    // The two footprint fields name children by a path that starts at the root, so renaming
    // "Print", "Under" or "On" means changing the paths as well.
    auto tmpl = std::make_shared<Template>(SceneData::FromText(
        R"({"objects": [{"name": "Print", "components": [{"type": "Footprint", "isFadeOut": false,
        "footprintUnderLight": "Print/Under", "footprintOnLight": "Print/On"}],
        "children": [{"name": "Under", "components": [{"type": "SpriteRenderer"}]},
                     {"name": "On", "components": [{"type": "SpriteRenderer"}]}]}]})",
        "bench-print"));
    // Fields and references are filled in between here and EndConstruction, and only then is
    // ActivateBuilt called on the two roots, so the components are complete when they are
    // activated.
    world.BeginConstruction();
    auto* poolObj = world.CreateObject("Pool");
    auto* pool = poolObj->AddComponent<FootprintPool>();
    pool->footprintTemplate = Asset<Template>(tmpl, "bench-print");
    pool->initialSize = 50;
    auto* child = world.CreateObject("Child");
    auto* anim = child->AddComponent<Animator>();
    std::string error;
    // The controller declares four parameters but has one state and no transitions, so no change
    // of animation state enters the measured time.
    anim->controller = Asset<AnimatorController>(
        AnimatorController::Parse(
            R"({"parameters": [{"name": "dir", "type": "int"}, {"name": "isMove", "type": "bool"},
            {"name": "isOnLight", "type": "bool"}, {"name": "changeState", "type": "trigger"}],
            "states": [{"name": "Idle"}]})",
            "bench", &error),
        "bench");
    auto* player = child->AddComponent<Player>();
    player->tileLayer = 1 << 8;
    player->waterLayer = 1 << 9;
    player->carpetLayer = 1 << 10;
    player->matLayer = 1 << 11;
    // The holds are appended in sector order, so index i of flashlightDirPos belongs to
    // SectorVector(i).
    for (int i = 0; i < 8; ++i) {
        auto* h = world.CreateObject("Hold", child);
        h->transform().SetLocalPosition(Player::SectorVector(i) * 0.2f);
        player->flashlightDirPos.emplace_back(h);
    }
    player->flashlightTrans = world.CreateObject("Flashlight", child);
    world.EndConstruction();
    world.ActivateBuilt(poolObj);
    world.ActivateBuilt(child);
    // Takes as many prints as initialSize, laid 0.1 apart from x = 0 to x = 4.9.
    for (int i = 0; i < 50; ++i) pool->Get({i * 0.1f, 0, 0});
    world.RunFrames(2);
    player->footCoolTime = 1e9f;  // keep the pool at 50 prints
    // At 0.02 radians a frame a full turn takes about 314 frames, and an eighth of a turn about
    // 39.
    int frame = 0;
    for (auto _ : state) {
        // Walk in a slow circle so the facing keeps changing.
        const float a = static_cast<float>(frame++) * 0.02f;
        player->Move({std::cos(a), std::sin(a), 0});
        world.Frame();
    }
    // Read after the loop, so a value of 50 shows that the load stayed constant through the run.
    state.counters["prints"] = pool->ActiveCount();
}
BENCHMARK(BM_PlayerFrame);
