/*
 * Exercises navigation from sources to moving agents: floors and obstacles are gathered by a
 * surface, built into a mesh, and then queried through NavMesh or walked by agents. NavScene
 * supplies a headless world with one surface and helpers that add rooms, walls and agents. The
 * mesh is a snapshot, so changed sources count only after BuildNavMesh, which works at once, or
 * UpdateNavMesh, which finishes in the background and swaps its result in during a later frame.
 * Tests of the second kind therefore keep running frames until the operation reports it is done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

namespace {

EngineConfig Headless() {
    EngineConfig c;
    c.headless = true;
    return c;
}

// A room 12 x 6 around `centre`; the first room has a wall across its middle that
// leaves a gap at the top (y from 1.5 to 3).
struct NavScene {
    // Declared before `surface` so that it exists when the constructor creates the surface object.
    // The world owns that object and everything the helpers return.
    World world{Headless()};
    NavMeshSurface2D* surface = nullptr;

    // The surface starts without a mesh. A test either calls BuildNavMesh itself or lets the first
    // world frame do it.
    NavScene() { surface = world.CreateObject("Navigation")->AddComponent<NavMeshSurface2D>(); }

    // The floor is a child of the returned object, so moving or destroying that object takes the
    // floor and any walls added under it along.
    GameObject* Piece(const char* name, Vector2 centre, Vector2 size = {12, 6}) {
        GameObject* piece = world.CreateObject(name);
        piece->transform().SetPosition(centre);
        auto* floor = world.CreateObject("Floor", piece)->AddComponent<NavMeshFloor2D>();
        floor->size = size;
        return piece;
    }
    NavMeshObstacle2D* Obstacle(GameObject* parent, Vector2 localCentre, Vector2 size) {
        GameObject* o = world.CreateObject("Wall", parent);
        o->transform().SetLocalPosition(localCentre);
        auto* ob = o->AddComponent<NavMeshObstacle2D>();
        ob->size = size;
        return ob;
    }
    GameObject* RoomWithWall(Vector2 centre = {0, 0}) {
        GameObject* p = Piece("RoomA", centre);
        // Centred at -0.75 and 4.5 high, the wall runs from y = -3, the floor's lower edge, up to
        // 1.5. The only way past it is over the top.
        Obstacle(p, {0, -0.75f}, {0.2f, 4.5f});
        return p;
    }
    NavMeshAgent2D* Agent(Vector2 at) {
        GameObject* o = world.CreateObject("Agent");
        // The position is set before the agent component is added, so that the agent starts out at
        // `at` rather than at the origin.
        o->transform().SetPosition(at);
        return o->AddComponent<NavMeshAgent2D>();
    }
    // Runs frames until `done` holds, giving the worker a moment between frames.
    int FramesUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        // The condition is tested before each frame, so the result is the number of frames run: 0
        // if it already held, -1 if it was not seen to hold within maxFrames.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            world.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return -1;
    }
};

// True if the segment a-b comes within `margin` of the axis-aligned box.
bool SegmentNearBox(Vector2 a, Vector2 b, Vector2 boxMin, Vector2 boxMax, float margin) {
    // Checks 201 evenly spaced points instead of solving exactly. On a segment 6 long they lie
    // 0.03 apart, fine enough for the margins used here.
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        Vector2 p = Vector2::Lerp(a, b, static_cast<float>(i) / steps);
        // Clamping a point to the box gives the box's nearest point. For a point inside, that is
        // the point itself, so the distance is 0.
        Vector2 q{std::clamp(p.x, boxMin.x, boxMax.x), std::clamp(p.y, boxMin.y, boxMax.y)};
        if (Vector2::Distance(p, q) < margin) return true;
    }
    return false;
}

// The wall made by RoomWithWall in world coordinates, valid only while the room is centred on the
// origin.
const Vector2 kWallMin{-0.1f, -3.0f}, kWallMax{0.1f, 1.5f};

}  // namespace

TEST(NavigationPath, BendsAroundAnObstacleAndMeasuresAsTheSumOfItsSegments) {
    NavScene s;
    s.RoomWithWall();
    s.surface->BuildNavMesh();
    ASSERT_TRUE(s.surface->hasData());

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-3, -1.5f}, {3, -1.5f}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 4u);  // start, over the wall's end (two corners), end
    EXPECT_NEAR(path.corners.front().x, -3, 0.05f);
    EXPECT_NEAR(path.corners.back().x, 3, 0.05f);

    bool overTheWall = false;
    float sum = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) {
        Vector2 a = path.corners[i - 1], b = path.corners[i];
        sum += Vector2::Distance(a, b);
        // The surface keeps the agent radius (0.3) from the wall: no segment grazes it.
        EXPECT_FALSE(SegmentNearBox(a, b, kWallMin, kWallMax, 0.25f)) << "segment " << i;
    }
    // A corner close to x = 0 and above y = 1.5 shows that the path goes through the gap and not
    // through the wall.
    for (auto& c : path.corners)
        if (std::fabs(c.x) < 0.6f && c.y > 1.5f) overTheWall = true;
    EXPECT_TRUE(overTheWall);
    EXPECT_NEAR(path.Length(), sum, 1e-4f);
    EXPECT_NEAR(NavMesh::PathLength(path.corners), sum, 1e-4f);
    // Rounding the wall at about (-0.4, 1.8) and (0.4, 1.8) makes two slopes of about 4.2 and a
    // level 0.8, roughly 9.2 in all.
    EXPECT_GT(sum, 8.5f);  // over the straight 6: up to y ~1.8 and back down

    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath({-3, -1.5f}, {3, -1.5f}, corners));
    EXPECT_EQ(corners.size(), path.corners.size());
}

TEST(NavigationPath, PointsOffTheSurfaceAreNotOnIt) {
    NavScene s;
    s.RoomWithWall();
    EXPECT_FALSE(NavMesh::IsOnSurface({-3, 0}));  // nothing built yet
    s.surface->BuildNavMesh();

    // The walkable area stops the agent radius, 0.3, short of each floor edge and wall. The floor
    // ends at x = -6, so -5.9 is on the floor but off the surface.
    struct Case {
        Vector2 p;
        bool on;
    } cases[] = {
        {{-3, 0}, true},      // open floor
        {{40, 40}, false},    // far away
        {{0, -1}, false},     // inside the wall
        {{-5.9f, 0}, false},  // by the floor edge, inside the agent radius
        {{3, 2.0f}, true},
    };
    for (auto& c : cases) EXPECT_EQ(NavMesh::IsOnSurface(c.p), c.on) << c.p.x << "," << c.p.y;

    NavMeshHit hit;
    // The nearest surface point is at about x = -5.7, 0.8 away and so within the search distance
    // of 1.
    ASSERT_TRUE(NavMesh::SamplePosition({-6.5f, 0}, hit, 1.0f));
    EXPECT_NEAR(hit.position.x, -5.7f, 0.12f);
    EXPECT_FALSE(NavMesh::SamplePosition({40, 40}, hit, 1.0f));

    NavMeshAgent2D* off = s.Agent({40, 40});
    EXPECT_FALSE(off->isOnNavMesh());
    // The destination is on the surface, but the agent is not, so the request is refused. The
    // frames that follow must not pull the agent onto the mesh either.
    EXPECT_FALSE(off->SetDestination({-3, 0}));
    EXPECT_FALSE(off->hasPath());
    s.world.RunFrames(5);
    EXPECT_EQ(Vector2(off->transform().position()), Vector2(40, 40));
    NavMeshAgent2D* on = s.Agent({-3, 0});
    EXPECT_TRUE(on->isOnNavMesh());
}

TEST(NavigationAgent, WalksAroundAWallAndStopsWithinItsStoppingDistance) {
    NavScene s;
    s.RoomWithWall();
    s.surface->BuildNavMesh();
    NavMeshAgent2D* agent = s.Agent({-3, -1.5f});
    agent->stoppingDistance = 0.5f;
    agent->updateRotation = false;
    const Vector3 goal{3, -1.5f, 0};
    // The path is planned within the call, which is why hasPath and the remaining distance can be
    // checked before any frame has run.
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FALSE(agent->pathPending());
    EXPECT_GT(agent->remainingDistance(), 8.5f);

    float maxY = -10;
    int frames = 0;
    for (; frames < 900; ++frames) {
        s.world.Frame();
        Vector2 p = agent->transform().position();
        maxY = std::max(maxY, p.y);
        // Passing the same point twice reduces the segment test to the distance between the agent
        // and the wall.
        ASSERT_FALSE(SegmentNearBox(p, p, kWallMin, kWallMax, 0.25f))
            << "frame " << frames << " " << p.x << "," << p.y;
        // The first frames are skipped because the agent starts from rest and could look as if it
        // had already arrived. An agent that never stops runs the loop to 900 and fails the check
        // below.
        if (frames > 10 && agent->velocity().Magnitude() < 1e-4f) break;
    }
    EXPECT_LT(frames, 900);
    EXPECT_GT(maxY, 1.5f);  // went round the wall's end
    const float left = Vector2::Distance(agent->transform().position(), goal);
    // With a stopping distance of 0.5 the agent must halt between 0.4 and 0.55 from the goal,
    // neither short of the range nor right on top of the goal.
    EXPECT_LE(left, agent->stoppingDistance + 0.05f);
    EXPECT_GT(left, agent->stoppingDistance - 0.1f);
    EXPECT_EQ(agent->nextPosition(), agent->transform().position());
}

TEST(NavigationAgent, AStoppedAgentHoldsStillAndAReleasedOneWalksOn) {
    NavScene s;
    s.Piece("Room", {0, 0});
    s.surface->BuildNavMesh();
    NavMeshAgent2D* agent = s.Agent({-4, 0});
    agent->SetDestination({4, 0});
    s.world.RunFrames(20);
    const Vector3 held = agent->transform().position();
    EXPECT_GT(held.x, -4.0f);

    agent->isStopped = true;
    s.world.RunFrames(30);
    // Exact equality: `held` was read before the flag was set, so the agent may not glide even a
    // little while coming to a halt.
    EXPECT_EQ(agent->transform().position(), held);
    EXPECT_EQ(agent->velocity().Magnitude(), 0.0f);
    // Stopping keeps the path, so clearing the flag is enough to go on without a new
    // SetDestination.
    EXPECT_TRUE(agent->hasPath());

    agent->isStopped = false;
    s.world.RunFrames(30);
    EXPECT_GT(agent->transform().position().x, held.x + 0.5f);
}

TEST(NavigationAgent, WithoutPositionUpdatesItOnlyPlansPaths) {
    NavScene s;
    s.RoomWithWall();
    s.surface->BuildNavMesh();
    NavMeshAgent2D* box = s.Agent({-3, -1.5f});
    box->speed = 0;
    // The agent still plans, but leaves the object's position alone. Callers can then read the
    // corners and the length as a route.
    box->updatePosition = false;
    box->updateRotation = false;
    ASSERT_TRUE(box->SetDestination({3, -1.5f}));
    s.world.RunFrames(10);
    EXPECT_EQ(Vector2(box->transform().position()), Vector2(-3, -1.5f));
    const auto& corners = box->path().corners;
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(Vector2::Distance(corners.front(), {-3, -1.5f}), 0, 0.01f);
    EXPECT_NEAR(Vector2::Distance(corners.back(), {3, -1.5f}), 0, 0.01f);
    EXPECT_NEAR(box->remainingDistance(), box->path().Length(), 1e-4f);

    // The destination following a walker re-aims the end of the path each frame.
    for (int i = 0; i < 20; ++i) {
        // No frame runs between the request and the check, so each call has to re-plan on the
        // spot. The goal climbs from y = -1.5 to -0.55.
        box->SetDestination({3, -1.5f + 0.05f * i});
        EXPECT_NEAR(Vector2::Distance(box->path().corners.back(), {3, -1.5f + 0.05f * i}), 0, 0.01f);
    }
    // Moving the object by hand moves the planning agent with it.
    box->transform().SetPosition({-3, 2.2f});
    // At y = 2.2 the line passes above the wall's top plus the agent radius (1.5 + 0.3 = 1.8), so
    // the path is the straight 6 units.
    box->SetDestination({3, 2.2f});
    EXPECT_NEAR(Vector2::Distance(box->path().corners.front(), {-3, 2.2f}), 0, 0.01f);
    EXPECT_NEAR(box->remainingDistance(), 6.0f, 0.05f);
}

TEST(NavigationSurface, BackgroundUpdateSwapsInOnALaterFrameWhileAgentsWalk) {
    NavScene s;
    s.Piece("RoomA", {0, 0});
    s.surface->BuildNavMesh();
    NavMeshAgent2D* agent = s.Agent({-5, 0});
    // Slow enough to be still on its 10-unit walk while the background update runs.
    agent->speed = 1.0f;
    ASSERT_TRUE(agent->SetDestination({5, 0}));
    const uint64_t before = s.surface->meshVersion();

    // The second room spans x from 6 to 18 and shares the edge at x = 6 with the first, so the new
    // mesh joins the two.
    s.Piece("RoomB", {12, 0});
    bool called = false;
    const uint64_t requestedAt = s.world.time().frameCount;
    // The call only starts the work. Neither the callback nor the new mesh may appear before a
    // later frame has run.
    NavMeshUpdateOperation op = s.surface->UpdateNavMesh([&] { called = true; });
    EXPECT_FALSE(op.isDone());
    EXPECT_TRUE(s.surface->isUpdating());
    EXPECT_FALSE(NavMesh::IsOnSurface({12, 0}));  // the old mesh until the swap

    Vector3 last = agent->transform().position();
    int moved = 0;
    // The condition doubles as a probe, run once before each frame. Its first call sees the agent
    // where it started, so n frames can count at most n moves.
    const int frames = s.FramesUntil([&] {
        Vector3 p = agent->transform().position();
        if (p.x > last.x) moved++;
        last = p;
        return op.isDone();
    });
    ASSERT_GE(frames, 1);
    EXPECT_GT(s.world.time().frameCount, requestedAt);
    EXPECT_TRUE(called);
    EXPECT_FALSE(op.superseded());
    EXPECT_NE(s.surface->meshVersion(), before);
    EXPECT_GE(moved, frames - 1);  // the agent walked on every frame of the wait
    EXPECT_TRUE(NavMesh::IsOnSurface({12, 0}));

    // The agent kept its place across the swap and now plans into the new room.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(Vector2::Distance(agent->transform().position(), last), 0, 1e-4f);
    ASSERT_TRUE(agent->SetDestination({14, 0}));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    agent->speed = 6;
    s.world.RunFrames(400);
    EXPECT_NEAR(agent->transform().position().x, 14, 0.05f);
}

TEST(NavigationSurface, UpdatesRebuildOnlyTheTilesWhoseSourcesChanged) {
    NavScene s;
    // Large enough to be split into several tiles, so that a partial rebuild can be told from a
    // full one.
    GameObject* a = s.Piece("RoomA", {0, 0}, {40, 24});
    s.surface->BuildNavMesh();
    const int total = s.surface->lastStats().tilesTotal;
    EXPECT_EQ(s.surface->lastStats().tilesBuilt, total);
    ASSERT_GE(total, 4);

    // Starts a background update and runs frames until it is done, so that the statistics and the
    // mesh read afterwards belong to that update.
    auto update = [&] {
        auto op = s.surface->UpdateNavMesh();
        ASSERT_GE(s.FramesUntil([&] { return op.isDone(); }), 0);
    };
    // Nothing changed: nothing is built and the mesh stays (agents need not re-plan).
    const uint64_t version = s.surface->meshVersion();
    update();
    EXPECT_EQ(s.surface->lastStats().tilesBuilt, 0);
    EXPECT_EQ(s.surface->meshVersion(), version);

    // A small table in one corner touches one tile (or a few at a tile edge).
    NavMeshObstacle2D* table = s.Obstacle(a, {-16, -8}, {1, 1});
    update();
    EXPECT_GE(s.surface->lastStats().tilesBuilt, 1);
    // Less than half of the tiles: the table is 1 by 1 in a corner, and tiles it does not touch
    // must be reused.
    EXPECT_LT(s.surface->lastStats().tilesBuilt, total / 2);
    EXPECT_FALSE(NavMesh::IsOnSurface({-16, -8}));

    // Moving it is a change too; where it stood is floor again.
    table->transform().SetLocalPosition({-16, 8});
    update();
    // The tile the table left has to be rebuilt as well as the one it entered, otherwise the old
    // hole would remain.
    EXPECT_TRUE(NavMesh::IsOnSurface({-16, -8}));
    EXPECT_FALSE(NavMesh::IsOnSurface({-16, 8}));
}

TEST(NavigationSurface, DestroyingAPieceRemovesItsFloorOnTheNextBuild) {
    // Both ways of rebuilding must forget the destroyed room alike, so the same checks run after
    // each.
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background update" : "build at once");
        NavScene s;
        s.Piece("RoomA", {0, 0});
        GameObject* b = s.Piece("RoomB", {12, 0});
        s.surface->BuildNavMesh();
        ASSERT_TRUE(NavMesh::IsOnSurface({12, 0}));
        NavMeshAgent2D* agent = s.Agent({12, 0});
        ASSERT_TRUE(agent->isOnNavMesh());

        s.world.Destroy(b);
        // A frame runs between the destroy and the rebuild, so that the sources are gathered after
        // the destruction has gone through.
        s.world.Frame();
        if (background) {
            auto op = s.surface->UpdateNavMesh();
            ASSERT_GE(s.FramesUntil([&] { return op.isDone(); }), 0);
        } else {
            s.surface->BuildNavMesh();
        }
        EXPECT_FALSE(NavMesh::IsOnSurface({12, 0}));
        EXPECT_FALSE(NavMesh::IsOnSurface({7, 0}));
        EXPECT_TRUE(NavMesh::IsOnSurface({0, 0}));
        EXPECT_FALSE(agent->isOnNavMesh());
        NavMeshPath path;
        EXPECT_FALSE(NavMesh::CalculatePath({0, 0}, {12, 0}, path));  // far from any floor
        // A goal off the surface is still accepted if some surface is near enough. x = 8 is about
        // 2.3 from the remaining edge and gives a partial path ending there, while x = 12 is over
        // 6 away and fails.
        ASSERT_TRUE(NavMesh::CalculatePath({0, 0}, {8, 0}, path));    // near the edge of the rest
        EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
        EXPECT_LT(path.corners.back().x, 6.0f);
    }
}

TEST(NavigationSurface, ASecondUpdateDuringARunningOneLeavesOnlyTheLatestMesh) {
    NavScene s;
    s.Piece("RoomA", {0, 0});
    s.surface->BuildNavMesh();
    const uint64_t first = s.surface->meshVersion();

    GameObject* b = s.Piece("RoomB", {12, 0}, {12, 30});  // a big room keeps the worker busy
    int calls = 0;
    // Both callbacks count into `calls`. The replaced update still completes and calls back once,
    // so a caller waiting on it is not left hanging.
    auto op1 = s.surface->UpdateNavMesh([&] { calls++; });
    b->transform().SetPosition({-12, 0});  // moved before the first update was swapped in
    auto op2 = s.surface->UpdateNavMesh([&] { calls++; });

    std::vector<uint64_t> versions;
    // Records the mesh version whenever it differs from the one noted before, so a short-lived
    // swap to the outdated mesh would leave its own entry.
    ASSERT_GE(s.FramesUntil([&] {
        if (versions.empty() || versions.back() != s.surface->meshVersion())
            versions.push_back(s.surface->meshVersion());
        return op2.isDone();
    }),
              0);
    EXPECT_TRUE(op1.isDone());
    EXPECT_TRUE(op1.superseded());
    EXPECT_FALSE(op2.superseded());
    EXPECT_EQ(calls, 2);
    // One swap only, straight to the latest sources.
    versions.push_back(s.surface->meshVersion());
    EXPECT_EQ(versions.front(), first);
    EXPECT_EQ(std::count_if(versions.begin() + 1, versions.end(), [&](uint64_t v) { return v != first; }) > 0,
              true);
    // Collapsing equal neighbours must leave two entries, the first mesh and the final one.
    // Swapping in the first update's mesh on the way would make three.
    EXPECT_EQ(std::unique(versions.begin(), versions.end()) - versions.begin(), 2);
    // The second room is 30 high, so y = 10 lies within it but far outside the first room. These
    // two points show which of its positions the mesh was built from.
    EXPECT_TRUE(NavMesh::IsOnSurface({-12, 10}));
    EXPECT_FALSE(NavMesh::IsOnSurface({12, 10}));
}

TEST(NavigationSurface, RemoveDataTakesAgentsOffAndDebugPolygonsFollowTheMesh) {
    NavScene s;
    s.RoomWithWall();
    s.surface->BuildNavMesh();
    std::vector<NavMeshDebugPolygon> polys;
    s.surface->GetDebugPolygons(polys);
    ASSERT_FALSE(polys.empty());
    for (auto& p : polys) EXPECT_GE(p.vertices.size(), 3u);

    NavMeshAgent2D* agent = s.Agent({-3, 0});
    ASSERT_TRUE(agent->SetDestination({3, 0}));
    // Removing the data while an update is under way must finish that operation too, and its
    // result must not bring the mesh back.
    auto op = s.surface->UpdateNavMesh();
    s.surface->RemoveData();
    EXPECT_TRUE(op.isDone());
    EXPECT_FALSE(s.surface->hasData());
    s.surface->GetDebugPolygons(polys);
    EXPECT_TRUE(polys.empty());
    EXPECT_FALSE(agent->isOnNavMesh());
    // Losing the mesh does not cancel the destination: the agent keeps it as a pending request
    // until there is a surface again.
    EXPECT_TRUE(agent->pathPending());

    // Built again, the waiting agent plans its path at once.
    s.surface->BuildNavMesh();
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(agent->hasPath());
}

TEST(NavigationDebugView, F3ShowsTheSurfaceOverTheSceneAndHidesItAgain) {
    EngineConfig config = OffscreenConfig(160, 90);
    config.navigationDebugKey = Key::F3;  // the game's key
    World world(config);
    world.AddSystem(CreateInputSystem(world, config));
    world.AddSystem(CreateNavigationSystem(world, config));
    auto render = CreateRenderSystem(world, config);
    RenderSystem* rs = render.get();
    world.AddSystem(std::move(render));
    ASSERT_NE(rs->renderer(), nullptr);
    Camera* cam = world.CreateObject("Camera")->AddComponent<Camera>();
    cam->orthographicSize = 4.5f;
    // The floor object has no sprite, so the picture is pure black and any colour in it comes from
    // the debug view.
    cam->backgroundColor = {0, 0, 0, 1};
    GameObject* floor = world.CreateObject("Floor");
    floor->AddComponent<NavMeshFloor2D>()->size = {6, 4};
    auto* surface = world.CreateObject("Navigation")->AddComponent<NavMeshSurface2D>();
    surface->BuildNavMesh();

    // Returns red, green and blue added up, from 0 for black to 765 for white. Points must lie
    // inside the view, because the index is not clamped.
    auto pixelAt = [&](Vector2 p) {
        std::vector<uint8_t> px;
        rs->renderer()->SetTarget(nullptr);
        EXPECT_TRUE(rs->renderer()->ReadPixels(px));
        Vector2 s = cam->WorldToScreenPoint(p);
        const uint8_t* q = &px[(static_cast<size_t>(s.y) * 160 + static_cast<size_t>(s.x)) * 4];
        return q[0] + q[1] + q[2];
    };
    // The key goes down for one frame and up for the next. Without the release, the second press
    // would look like the key being held and would not toggle the view back.
    auto press = [&] {
        Input::ScriptKey(Key::F3, true);
        world.Frame();
        Input::ScriptKey(Key::F3, false);
        world.Frame();
    };
    world.Frame();
    EXPECT_FALSE(NavigationDebugViewShown());
    EXPECT_EQ(pixelAt({0.5f, 0.5f}), 0);
    press();
    EXPECT_TRUE(NavigationDebugViewShown());
    EXPECT_GT(pixelAt({0.5f, 0.5f}), 40);  // tinted surface
    // The floor spans only 3 units to each side and 2 up and down, so this point must stay black
    // even with the view on.
    EXPECT_EQ(pixelAt({-6, 3}), 0);        // off the surface
    press();
    EXPECT_FALSE(NavigationDebugViewShown());
    EXPECT_EQ(pixelAt({0.5f, 0.5f}), 0);
}

TEST(NavigationSurface, ObstaclesCanTakeTheirShapeFromACollider) {
    enum Kind { Box, Edge, Missing };
    // Box and Edge describe the same wall as RoomWithWall and must force the same detour. Missing
    // has no collider to take a shape from.
    for (Kind kind : {Box, Edge, Missing}) {
        SCOPED_TRACE(kind);
        // A fresh capture for each kind, in place before the build, so that the warning checked
        // below comes from this round.
        LogCapture log;
        NavScene s;
        s.Piece("Room", {0, 0});
        GameObject* wall = s.world.CreateObject("Wall");
        wall->transform().SetPosition({0, -0.75f});
        if (kind == Box) wall->AddComponent<BoxCollider2D>()->size = {0.2f, 4.5f};
        // The points are relative to the object at y = -0.75, so the edge runs from y = -3 to 1.5
        // like the box.
        if (kind == Edge) wall->AddComponent<EdgeCollider2D>()->points = {{0, -2.25f}, {0, 2.25f}};
        wall->AddComponent<NavMeshObstacle2D>()->shape = NavMeshSource2D::Shape::Collider;
        s.surface->BuildNavMesh();

        NavMeshPath path;
        ASSERT_TRUE(NavMesh::CalculatePath({-3, -1.5f}, {3, -1.5f}, path));
        if (kind == Missing) {
            // An obstacle without a shape is reported and left out, and the room is built as if it
            // were empty: a straight path with just a start and an end.
            EXPECT_EQ(path.corners.size(), 2u);  // nothing in the way
            EXPECT_TRUE(log.Contains("navigation: source on 'Wall' has no usable shape"));
        } else {
            EXPECT_GE(path.corners.size(), 3u);
            EXPECT_GT(path.Length(), 8.5f);
            // The point is 0.1 from the box's side and 0.2 from the edge line, in both cases
            // closer than the agent radius of 0.3.
            EXPECT_FALSE(NavMesh::IsOnSurface({0.2f, 0}));
        }
    }
}

TEST(NavigationSurface, ASceneStartsWithItsSurfaceBuiltOnTheFirstFrame) {
    NavScene s;
    s.RoomWithWall();
    NavMeshAgent2D* ghost = s.Agent({-3, 0});
    EXPECT_FALSE(ghost->isOnNavMesh());
    // No BuildNavMesh here: the first frame has to build the surface and also place the agent that
    // was created before there was a mesh.
    s.world.Frame();
    EXPECT_TRUE(s.surface->hasData());
    EXPECT_TRUE(ghost->isOnNavMesh());
}
