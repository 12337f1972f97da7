// The navigation helpers of the streaming house: the self-refreshing controller, the
// level controller's region on the floor plane, and the path line of the debugger.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/LevelController.h"
#include "core/NavMeshController.h"
#include "core/NavigationDebugger.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/render/LineRenderer.h"

using namespace duskhouse;

using namespace engine;

namespace {

// An empty world with one surface and a 10 by 6 floor. The surface's own build on start is off, so
// each test decides when the first mesh appears.
struct NavRig {
    World world;
    NavMeshSurface2D* surface = nullptr;
    NavMeshFloor2D* floor = nullptr;
    NavRig() {
        surface = world.CreateObject("Nav")->AddComponent<NavMeshSurface2D>();
        surface->buildOnStart = false;
        floor = world.CreateObject("Floor")->AddComponent<NavMeshFloor2D>();
        floor->size = {10, 6};
    }
    // Gives a running background build 1 ms of real time per round, then runs a frame so the world
    // can take the result in. The cap of 5000 rounds ends the wait if a build never finishes.
    // Nothing is reported in that case, so callers check the surface afterwards.
    void UntilSwapped() {
        for (int i = 0; i < 5000 && surface->isUpdating(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            world.Frame();
        }
    }
};

}  // namespace

TEST(NavMeshController, KeepsTheSurfaceUpToDateOnItsOwnAboutEverySecond) {
    NavRig r;
    auto* c = r.world.CreateObject("Refresher")->AddComponent<NavMeshController>();
    c->navSurface = r.surface;
    r.world.Frame();  // first frame: the first update starts
    EXPECT_TRUE(r.surface->isUpdating());
    r.UntilSwapped();
    ASSERT_TRUE(r.surface->hasData());
    const uint64_t first = r.surface->meshVersion();

    // The floor grows: within the next second and a bit the surface follows by itself.
    r.floor->size = {20, 6};
    // 75 frames at 60 a second are 1.25 s, enough for one refresh a second. The loop ends early
    // once the version changes, and waiting inside it lets a started build finish before the next
    // frame is judged.
    for (int i = 0; i < 75 && r.surface->meshVersion() == first; ++i) {
        r.world.Frame();
        r.UntilSwapped();
    }
    EXPECT_NE(r.surface->meshVersion(), first);
    // The floor is centred, so at width 10 it ended at x = 5 and at width 20 it reaches 10. A
    // point at 8 is therefore on the mesh only if the new size was built.
    EXPECT_TRUE(NavMesh::IsOnSurface({8, 0, 0}));

    c->UpdateNavMesh(false);
    EXPECT_FALSE(r.surface->isUpdating()) << "false asks for nothing";
    // No frame runs between this call and the check, so the build has to be complete on return.
    c->BuildSurface2d();
    EXPECT_TRUE(r.surface->hasData());
    c->BuildSurface2dAsync();
    EXPECT_FALSE(r.surface->hasData()) << "cleared, the build runs in the background";
    r.UntilSwapped();
    EXPECT_TRUE(r.surface->hasData());
}

TEST(LevelController, TheRegionLiesOnTheFloorPlaneAndSnapsDownToATenthOfItsSize) {
    struct Case {
        Vector3 tracked;
        Vector2 center;
    } cases[] = {
        {{0, 0, 0}, {0, 0}},
        {{13.9f, 7.99f, 5}, {8, 0}},     // steps of 8 (a tenth of 80) along x and y; z ignored
        {{-0.1f, -8.5f, 0}, {-8, -16}},  // floor, not truncation
    };
    for (const Case& c : cases) {
        World world;
        auto* level = world.CreateObject("Level")->AddComponent<LevelController>();
        auto* tracked = world.CreateObject("Child");
        tracked->transform().SetPosition(c.tracked);
        level->m_Tracked = tracked;
        // Traced for the last case: -8.5 / 8 is about -1.06, which floors to -2 and gives -16,
        // where truncation would give -8.
        const auto b = level->QuantizedBounds();
        EXPECT_FLOAT_EQ(b.center.x, c.center.x);
        EXPECT_FLOAT_EQ(b.center.y, c.center.y);
        EXPECT_FLOAT_EQ(b.size.x, 80);
        EXPECT_FLOAT_EQ(b.size.y, 80);  // the depth, not the unused height of 20
    }
}

TEST(NavigationDebugger, TheLineFollowsTheAgentsPathAndHidesWithoutOne) {
    NavRig r;
    r.surface->BuildNavMesh();
    auto* o = r.world.CreateObject("Ghost");
    o->transform().SetPosition({-4, 0, 0});
    auto* agent = o->AddComponent<NavMeshAgent2D>();
    auto* line = o->AddComponent<LineRenderer>();
    o->AddComponent<NavigationDebugger>();
    // The agent has no destination yet, so this frame must leave the line hidden. The later frames
    // are needed too, as the line is compared only after the debugger has had a turn.
    r.world.Frame();
    EXPECT_FALSE(line->enabled());
    ASSERT_TRUE(agent->SetDestination({4, 2, 0}));
    r.world.Frame();
    EXPECT_TRUE(line->enabled());
    ASSERT_GE(line->positions.size(), 2u);
    EXPECT_EQ(line->positions, agent->path().corners);
    agent->ResetPath();
    r.world.Frame();
    EXPECT_FALSE(line->enabled());
}
