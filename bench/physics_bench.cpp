// Costs of the 2D physics: one fixed step of a house-sized world, and a frame's worth
// of ray casts against it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

using namespace engine;

namespace {

// Walks its object through the transform, turning around now and then.
class BenchWalker : public Component {
public:
    // In units per second. Each turn is 90 degrees to the left: (4, -4) becomes (4, 4), then (-4,
    // 4), then (-4, -4). Four equal legs add up to nothing, so a walker that is not pushed aside
    // circles back to its start.
    Vector2 velocity;
    int frames = 0;
    void Update() override {
        if (++frames % 90 == 0) velocity = {-velocity.y, velocity.x};
        Transform& t = transform();
        t.SetPosition(t.position() + Vector3(velocity * World::Current().time().deltaTime));
    }
};

// 300 wall segments on a 20 x 15 grid (3 units apart), 50 trigger zones and 10
// walking bodies, in a 60 x 45 house.
struct HouseWorld {
    // Held by pointer because the world takes its config at construction, and the config is only
    // filled in inside the constructor body.
    std::unique_ptr<World> world;
    HouseWorld() {
        EngineConfig config;
        config.headless = true;
        config.fixedFrameTime = 0.02f;  // one physics step per frame
        world = std::make_unique<World>(config);
        world->AddSystem(CreatePhysicsSystem(*world, world->config()));
        for (int i = 0; i < 300; ++i) {
            GameObject* o = world->CreateObject("Wall");
            // Integer division gives the row: i = 47 lands in column 7, row 2, at (21, 6). As a
            // row holds 20 walls, odd i means odd column, so whole columns alternate between lying
            // and standing walls.
            o->transform().SetPosition({(i % 20) * 3.0f, (i / 20) * 3.0f});
            o->transform().SetRotation((i % 2) ? 90.0f : 0.0f);
            o->AddComponent<BoxCollider2D>()->size = {2.0f, 0.2f};
        }
        for (int i = 0; i < 50; ++i) {
            GameObject* o = world->CreateObject("Zone");
            // The 1.5 offset centres a zone between wall columns and rows, where its width of 2.5
            // fits without touching a wall. Zone 23 sits at (19.5, 19.5).
            o->transform().SetPosition({1.5f + (i % 10) * 6.0f, 1.5f + (i / 10) * 9.0f});
            auto* c = o->AddComponent<BoxCollider2D>();
            c->size = {2.5f, 2.5f};
            c->isTrigger = true;
        }
        for (int i = 0; i < 10; ++i) {
            GameObject* o = world->CreateObject("Walker");
            o->transform().SetPosition({1.5f + i * 6.0f, 22.5f});
            auto* rb = o->AddComponent<Rigidbody2D>();
            rb->freezeRotation = true;
            o->AddComponent<CircleCollider2D>()->radius = 0.25f;
            o->AddComponent<BenchWalker>()->velocity = {4.0f, (i % 2) ? 4.0f : -4.0f};
        }
        // Runs a few frames up front so that first-frame work stays out of both benchmarks.
        world->RunFrames(10);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    HouseWorld house;
    for (auto _ : state) house.world->Frame();
    state.SetLabel("300 walls, 50 zones, 10 bodies; one step per frame");
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

void BM_RayCast200(benchmark::State& state) {
    HouseWorld house;
    std::vector<Vector2> origins, dirs;
    for (int i = 0; i < 200; ++i) {
        // The remainders scatter the origins over the wall grid without a random generator, so
        // each run casts the same rays. For i = 10, 73.1 leaves 16.1 and x becomes 16.8.
        origins.push_back({0.7f + std::fmod(i * 7.31f, 57.0f), 0.9f + std::fmod(i * 3.17f, 42.0f)});
        // Successive rays turn by about 1.076 radians, or 62 degrees, and cosine and sine keep
        // each direction at unit length.
        const float a = i * 0.7853f * 1.37f;
        dirs.push_back({std::cos(a), std::sin(a)});
    }
    int hits = 0;
    for (auto _ : state) {
        // No frame runs in this loop, so the walkers stand still and each iteration repeats the
        // same 200 casts.
        for (int i = 0; i < 200; ++i)
            hits += static_cast<bool>(
                Physics2D::Raycast(origins[static_cast<size_t>(i)], dirs[static_cast<size_t>(i)], 10.0f));
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel("200 rays of 10 units");
}
BENCHMARK(BM_RayCast200)->Unit(benchmark::kMillisecond);

}  // namespace
