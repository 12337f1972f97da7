// Map streaming costs on the main thread: building a piece from its template (with the
// navigation snapshot handed to the worker), switching rooms, and a whole frame of the
// streaming test house while the worker rebuilds the surface.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/Map.h"
#include "core/MapController.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/physics/PhysicsSystem.h"

using namespace duskhouse;

using namespace engine;

namespace {

EngineConfig Headless() {
    EngineConfig c;
    c.headless = true;
    return c;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// A 30 x 20 piece of `objects` objects: floor, walls and furniture with colliders and
// navigation obstacles, floor tiles and lamps; rooms named with "__" and numbers.
std::string PieceText(int objects) {
    std::string children = R"({"name":"Anchor"},{"name":"Next","position":[30,0]},
        {"name":"Floor","components":[{"type":"NavMeshFloor2D","size":[30,20],"offset":[15,0]}]})";
    int made = 3;
    for (int room = 0; made < objects; ++room) {
        const float x0 = static_cast<float>((room % 6) * 5), y0 = static_cast<float>((room / 6 % 4) * 5 - 10);
        std::string kids;
        for (int i = 0; i < 24 && made + 1 < objects; ++i, ++made) {
            const float x = x0 + 0.5f + static_cast<float>(i % 5), y = y0 + 0.5f + static_cast<float>(i / 5);
            if (i % 6 == 0)
                kids += R"({"name":"Chair","position":[)" + std::to_string(x) + "," + std::to_string(y) +
                        R"(],"components":[{"type":"BoxCollider2D","size":[0.5,0.5]},
                          {"type":"NavMeshObstacle2D","shape":2},{"type":"SpriteRenderer"}]},)";
            else
                kids += R"({"name":"Tile","position":[)" + std::to_string(x) + "," + std::to_string(y) +
                        R"(],"components":[{"type":"SpriteRenderer"}]},)";
        }
        kids +=
            R"({"name":"Wall","position":[)" + std::to_string(x0 + 4.9f) + "," + std::to_string(y0 + 2.5f) +
            R"(],"components":[{"type":"BoxCollider2D","size":[0.2,3]},{"type":"NavMeshObstacle2D","shape":2}]})";
        ++made;
        children += R"(,{"name":"Room__)" + std::to_string(room + 1) + R"(","children":[)" + kids + "]}";
        ++made;
    }
    return R"({"objects":[{"name":"Piece","components":[{"type":"Map","createdPos":"Piece/Anchor"}],"children":[)" +
           children + "]}]}";
}

struct Streaming {
    World world{Headless()};
    MapController* maps = nullptr;
    NavMeshSurface2D* surface = nullptr;
    Asset<Template> piece;

    explicit Streaming(int objects) {
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
        piece = Asset<Template>(
            std::make_shared<Template>(SceneData::FromText(PieceText(objects), "bench-piece")), "BenchPiece");
        BuildScene(world, *SceneData::FromText(R"({"objects":[
            {"name":"Nav","components":[{"type":"NavMeshSurface2D"}]},
            {"name":"Pieces"},
            {"name":"Maps","components":[{"type":"MapController","navSurface":"Nav","createParent":"Pieces"}]}]})",
                                               "bench-scene"));
        maps = MapController::Instance();
        surface = world.FindObject("Nav")->GetComponent<NavMeshSurface2D>();
        world.Frame();
    }
    void WaitForWorker() {
        while (surface->isUpdating()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            world.Frame();
        }
    }
};

// Creating a 500-object piece: CreateMap, plus the source snapshot the next frame hands
// to the worker. Between iterations the piece is destroyed again and the worker settles.
void BM_CreateMapPiece(benchmark::State& state) {
    Streaming s(static_cast<int>(state.range(0)));
    double snapshotMs = 0, createMs = 0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.maps->CreateMap({30.0f * static_cast<float>(n % 3), 0, 0}, s.piece, nullptr);
        const double create = Ms(std::chrono::steady_clock::now() - t0);
        s.world.Frame();  // the rebuild starts: the snapshot is taken on this thread
        const double snapshot = s.surface->lastStats().snapshotMs;
        state.SetIterationTime((create + snapshot) / 1000.0);
        createMs += create;
        snapshotMs += snapshot;
        ++n;
        state.PauseTiming();
        s.WaitForWorker();
        s.maps->DestroyMap(1);
        s.world.Frame();
        s.WaitForWorker();
        state.ResumeTiming();
    }
    state.counters["create_ms"] = createMs / n;
    state.counters["snapshot_ms"] = snapshotMs / n;
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CreateMapPiece)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

// ActiveRooms over a piece with 2,000 descendants, switching between two sets of rooms.
void BM_ActiveRooms(benchmark::State& state) {
    Streaming s(2001);
    s.maps->CreateMap({0, 0, 0}, s.piece, nullptr);
    s.world.Frame();
    Map* map = s.maps->currentMaps.back().Get();
    int i = 0;
    for (auto _ : state) {
        map->activeRooms = (i++ & 1) ? "1,3,3,12" : "2,4,40";
        map->ActiveRooms();
    }
    state.counters["descendants"] = 2001;
}
BENCHMARK(BM_ActiveRooms)->Unit(benchmark::kMicrosecond);

// A whole headless frame of the streaming test house with its three pieces alive, four
// stand-in ghosts walking, while the worker rebuilds the surface for a changed piece.
void BM_StreamingFrame(benchmark::State& state) {
    World world(Headless());
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("StreamTest");
    MapController* maps = MapController::Instance();
    NavMeshSurface2D* surface = world.FindFirst<NavMeshSurface2D>();
    world.RunFrames(2);
    for (const char* name : {"StreamTest_1", "StreamTest_2"}) {
        maps->CreateMap(maps->currentMaps.back()->gameObject().FindChild("NextPos")->transform().position(),
                        Asset<Template>::Load(name), nullptr);
        world.Frame();
    }
    while (surface->isUpdating()) world.Frame();
    for (int g = 0; g < 4; ++g) {
        GameObject* o = world.CreateObject("Ghost");
        o->transform().SetPosition({2.0f + 11.0f * static_cast<float>(g), 0.5f, 0});
        auto* agent = o->AddComponent<NavMeshAgent2D>();
        agent->speed = 1.5f;
        agent->SetDestination({44.0f - 11.0f * static_cast<float>(g), -0.5f, 0});
    }
    world.Frame();
    // The moved obstacle: a piece of the middle piece's furniture shuffled back and forth.
    Transform& moved = world.FindObject("Pieces/StreamTest_1/Corridor__03/Boxes")->transform();
    const Vector3 home = moved.position();
    int rebuilds = 0, busyFrames = 0, frames = 0, shift = 0;
    for (auto _ : state) {
        if (!surface->isUpdating()) {
            state.PauseTiming();
            moved.SetPosition(home + Vector3{(shift++ & 1) ? 0.6f : 0.0f, 0, 0});
            maps->InitNavMesh();
            world.Frame();  // the update starts one frame after the call
            ++rebuilds;
            state.ResumeTiming();
        }
        busyFrames += surface->isUpdating();
        ++frames;
        world.Frame();
    }
    state.counters["pieces"] = static_cast<double>(maps->currentMaps.size());
    state.counters["worker_busy"] = static_cast<double>(busyFrames) / frames;
    state.counters["rebuilds"] = rebuilds;
}
BENCHMARK(BM_StreamingFrame)->Unit(benchmark::kMillisecond);

}  // namespace
