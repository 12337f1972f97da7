// Navigation costs on a house of three 30 x 20 pieces in a row, each with outer
// walls, two inner walls, doorways between rooms and pieces, and furniture.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"

using namespace engine;

namespace {

// Builds a house of floor and obstacle components and times four uses of its navigation mesh:
// adding one piece, rebuilding the whole, finding a path and stepping agents. Piece lays out one
// third of the house through Box, while House owns the world and its one surface. Each benchmark
// creates its pieces before the first build, since a build can only cover what exists by then.
// Path queries name no surface, so they rely on that build in a House that is still alive.
constexpr float kPieceW = 30, kPieceH = 20, kWall = 0.2f, kDoor = 1.4f;

EngineConfig Headless() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// The centre is local to the parent, so callers use coordinates inside one piece and the piece's
// own offset does the rest.
void Box(World& w, GameObject* parent, Vector2 centre, Vector2 size) {
    GameObject* o = w.CreateObject("Block", parent);
    o->transform().SetLocalPosition(centre);
    o->AddComponent<NavMeshObstacle2D>()->size = size;
}

// A vertical wall from y0 to y1 at x with a doorway centred on doorY.
void WallV(World& w, GameObject* p, float x, float y0, float y1, float doorY) {
    // With y0 = 0, y1 = 20 and doorY = 4 the gap runs from 3.3 to 4.7, leaving a box 3.3 high at y
    // = 1.65 and one 15.3 high at y = 12.35. A door closer than half its width to either end would
    // give a box a negative size.
    float a = doorY - kDoor * 0.5f, b = doorY + kDoor * 0.5f;
    Box(w, p, {x, (y0 + a) * 0.5f}, {kWall, a - y0});
    Box(w, p, {x, (b + y1) * 0.5f}, {kWall, y1 - b});
}
void WallH(World& w, GameObject* p, float y, float x0, float x1, float doorX) {
    float a = doorX - kDoor * 0.5f, b = doorX + kDoor * 0.5f;
    Box(w, p, {(x0 + a) * 0.5f, y}, {a - x0, kWall});
    Box(w, p, {(b + x1) * 0.5f, y}, {x1 - b, kWall});
}

// Piece i occupies x in [30 i, 30 i + 30], y in [0, 20]; pieces meet through
// doorways in their side walls at y = 10.
GameObject* Piece(World& w, int i) {
    GameObject* p = w.CreateObject("Piece");
    p->transform().SetPosition({kPieceW * static_cast<float>(i), 0});
    GameObject* f = w.CreateObject("Floor", p);
    f->transform().SetLocalPosition({kPieceW * 0.5f, kPieceH * 0.5f});
    f->AddComponent<NavMeshFloor2D>()->size = {kPieceW, kPieceH};
    // Outer walls are moved in by half their thickness to stay on the floor. Where two pieces
    // meet, walls from 29.8 to 30 and from 30 to 30.2 stand back to back with their doorways in
    // line.
    Box(w, p, {kPieceW * 0.5f, kWall * 0.5f}, {kPieceW, kWall});
    Box(w, p, {kPieceW * 0.5f, kPieceH - kWall * 0.5f}, {kPieceW, kWall});
    WallV(w, p, kWall * 0.5f, 0, kPieceH, 10);
    WallV(w, p, kPieceW - kWall * 0.5f, 0, kPieceH, 10);
    WallV(w, p, 10, 0, kPieceH, 4);  // rooms: left, middle, right
    WallV(w, p, 20, 0, kPieceH, 16);
    WallH(w, p, 13, 0, 10, 6);    // left room split in two
    WallH(w, p, 12, 20, 30, 25);  // right room split in two
    const Vector2 furniture[][2] = {
        {{3, 3}, {2, 1}},   {{7, 15}, {1.5f, 2}}, {{3, 17}, {1, 1}},       {{14, 8}, {3, 1.2f}},
        {{15, 14}, {1, 1}}, {{12, 2}, {1, 2}},    {{18, 18}, {2, 0.8f}},   {{24, 5}, {2.5f, 1}},
        {{27, 17}, {1, 2}}, {{23, 16}, {1, 1}},   {{17, 4}, {0.6f, 0.6f}}, {{5, 12}, {1.2f, 0.6f}},
    };
    for (auto& f2 : furniture) Box(w, p, f2[0], f2[1]);
    return p;
}

struct House {
    World world{Headless()};
    NavMeshSurface2D* surface;
    House() { surface = world.CreateObject("Navigation")->AddComponent<NavMeshSurface2D>(); }
    void WaitFor(const NavMeshUpdateOperation& op) {
        // No world frame runs while waiting, so the surface has to be polled by hand; the short
        // sleep keeps the loop from spinning.
        while (!op.isDone()) {
            surface->Poll();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
};

void BM_NavUpdateOnePiece(benchmark::State& state) {
    House h;
    Piece(h.world, 0);
    Piece(h.world, 1);
    h.surface->BuildNavMesh();
    double mainMs = 0, workerMs = 0, built = 0, total = 0;
    for (auto _ : state) {
        GameObject* third = Piece(h.world, 2);
        auto op = h.surface->UpdateNavMesh();
        h.WaitFor(op);
        const auto& st = h.surface->lastStats();
        // Only the worker's share counts as the iteration's time, turned from milliseconds into
        // the seconds the library expects. The statistics are read before the second update below,
        // so they describe the one that added the piece.
        state.SetIterationTime(st.workerMs / 1000.0);
        workerMs += st.workerMs;
        mainMs += st.snapshotMs + st.swapMs;
        built += st.tilesBuilt;
        total += st.tilesTotal;
        // Back to two pieces for the next round (not measured).
        h.world.Destroy(third);
        h.world.Frame();
        auto back = h.surface->UpdateNavMesh();
        h.WaitFor(back);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["worker_ms"] = workerMs / n;
    state.counters["main_ms"] = mainMs / n;
    state.counters["tiles_built"] = built / n;
    state.counters["tiles_total"] = total / n;
}
BENCHMARK(BM_NavUpdateOnePiece)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_NavFullRebuild(benchmark::State& state) {
    House h;
    for (int i = 0; i < 3; ++i) Piece(h.world, i);
    for (auto _ : state) h.surface->BuildNavMesh();
    state.counters["tiles"] = h.surface->lastStats().tilesTotal;
    std::vector<NavMeshDebugPolygon> polys;
    h.surface->GetDebugPolygons(polys);
    state.counters["polygons"] = static_cast<double>(polys.size());
}
BENCHMARK(BM_NavFullRebuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_NavPathQuery(benchmark::State& state) {
    House h;
    for (int i = 0; i < 3; ++i) Piece(h.world, i);
    h.surface->BuildNavMesh();
    std::vector<Vector3> corners;
    // Lower-left room of the first piece to the upper-right room of the last.
    const Vector3 from{2, 2}, to{88, 18};
    for (auto _ : state) {
        // The inner walls force a zigzag: through (10, 4) and (20, 16), down through (25, 12) and
        // out at (30, 10), then the same in the next piece. The vector is reused, so the counters
        // below describe the last query.
        bool ok = NavMesh::CalculatePath(from, to, corners);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["corners"] = static_cast<double>(corners.size());
    state.counters["length"] = NavMesh::PathLength(corners);
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

void BM_NavAgents20(benchmark::State& state) {
    House h;
    for (int i = 0; i < 3; ++i) Piece(h.world, i);
    h.surface->BuildNavMesh();
    std::vector<NavMeshAgent2D*> agents;
    const Vector3 spots[] = {{2, 2}, {88, 18}, {45, 5}, {15, 18}, {75, 3}, {55, 15}};
    for (int i = 0; i < 20; ++i) {
        GameObject* o = h.world.CreateObject("Ghost");
        o->transform().SetPosition(spots[i % 6]);
        auto* a = o->AddComponent<NavMeshAgent2D>();
        // Each agent starts on one spot and heads for the next in the list, so none begins at its
        // goal; agent 5 goes from spot 5 to spot 0.
        a->SetDestination(spots[(i + 1) % 6]);
        agents.push_back(a);
    }
    h.world.Frame();
    int k = 0;
    for (auto _ : state) {
        // Agents are stepped directly by a fixed sixtieth of a second, which leaves the rest of a
        // world frame out of the time.
        for (auto* a : agents) a->Step(1.0f / 60.0f);
        // Walkers that arrive head for another spot, as route walkers do.
        state.PauseTiming();
        // k runs on across agents and iterations, so arrivals are handed spots 0 to 5 in turn, and
        // picking a new goal stays outside the timing.
        for (auto* a : agents)
            if (a->remainingDistance() < 0.5f) a->SetDestination(spots[(k++) % 6]);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NavAgents20)->Unit(benchmark::kMicrosecond);

}  // namespace
