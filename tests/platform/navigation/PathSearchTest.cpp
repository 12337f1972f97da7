// Our A* over the polygon graph must give the same corridors as Detour's own
// dtNavMeshQuery::findPath on the same mesh.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/core/World.h"
#include "platform/navigation/NavMeshBuild_internal.h"
#include "platform/navigation/NavMeshSource2D.h"
#include "platform/navigation/NavMeshSurface2D.h"

using namespace engine;

namespace {

// Pieces and obstacles are nested as parent and child, so wall positions are relative to their
// piece. The surface stays null until the test assigns it.
struct House {
    World world;
    NavMeshSurface2D* surface = nullptr;
    GameObject* Piece(Vector2 centre, Vector2 size) {
        GameObject* p = world.CreateObject("Piece");
        p->transform().SetPosition(centre);
        world.CreateObject("Floor", p)->AddComponent<NavMeshFloor2D>()->size = size;
        return p;
    }
    void Obstacle(GameObject* piece, Vector2 local, Vector2 size) {
        GameObject* o = world.CreateObject("Wall", piece);
        o->transform().SetLocalPosition(local);
        o->AddComponent<NavMeshObstacle2D>()->size = size;
    }
};

std::vector<dtPolyRef> DetourPath(const navdetail::LiveMesh& m, dtPolyRef a, dtPolyRef b, const float* pa,
                                  const float* pb) {
    // Sized to the same limit as in OurPath(), and searched with the mesh's own filter, so a
    // difference can only come from the search. The buffer is then cut to the n polygons written.
    std::vector<dtPolyRef> out(navdetail::kMaxPathPolys);
    int n = 0;
    m.query->findPath(a, b, pa, pb, &m.filter, out.data(), &n, static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::vector<dtPolyRef> OurPath(const navdetail::LiveMesh& m, dtPolyRef a, dtPolyRef b, const float* pa,
                               const float* pb) {
    std::vector<dtPolyRef> out(navdetail::kMaxPathPolys);
    int n = 0;
    navdetail::SearchPath(m, a, b, pa, pb, out.data(), n, static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(PathSearch, MatchesDetoursFindPathOnRandomPairsAndUnreachableTargets) {
    House h;
    h.surface = h.world.CreateObject("Navigation")->AddComponent<NavMeshSurface2D>();
    // Spans x from -10 to 10, and the next piece from 10 to 22, so they meet at x = 10. The island
    // starts at 37, well out of reach.
    GameObject* a = h.Piece({0, 0}, {20, 12});
    h.Obstacle(a, {0, -1}, {0.3f, 9});
    h.Obstacle(a, {-5, 2}, {3, 1.5f});
    h.Obstacle(a, {5, -3}, {2, 2});
    GameObject* b = h.Piece({16, 0}, {12, 4});  // joined to the first
    h.Obstacle(b, {0, 0.5f}, {1, 1});
    h.Piece({40, 0}, {6, 6});  // an island nobody can reach
    h.surface->BuildNavMesh();
    const navdetail::LiveMesh* m = navdetail::ActiveMesh();
    ASSERT_NE(m, nullptr);

    // The fixed seed gives the same pairs on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-10, 22), y(-6, 6), ix(38, 42), iy(-3, 3);
    int compared = 0, unreachable = 0;
    for (int i = 0; i < 400; ++i) {
        // Every tenth pair, 40 of the 400, aims at the island.
        const bool toIsland = i % 10 == 0;
        Vector2 p{x(rng), y(rng)}, q = toIsland ? Vector2{ix(rng), iy(rng)} : Vector2{x(rng), y(rng)};
        dtPolyRef ra = 0, rb = 0;
        Vector2 na, nb;
        // Points in walls or outside the floors, more than 0.5 from the surface, are skipped.
        if (!navdetail::FindNearest(*m, p, 0.5f, ra, na) || !navdetail::FindNearest(*m, q, 0.5f, rb, nb))
            continue;
        float pa[3], pb[3];
        // Both searches start from the snapped points, converted to Recast's coordinates, not from
        // the random ones.
        navdetail::ToRecast(na, pa);
        navdetail::ToRecast(nb, pb);
        auto expected = DetourPath(*m, ra, rb, pa, pb);
        auto got = OurPath(*m, ra, rb, pa, pb);
        ASSERT_EQ(got, expected) << "from (" << p.x << ", " << p.y << ") to (" << q.x << ", " << q.y << ")";
        compared++;
        // For an unreachable target the corridor leads to the nearest polygon found, so its last
        // entry is not the target's.
        if (!expected.empty() && expected.back() != rb) unreachable++;
    }
    // Guards against a run that passes because nearly all pairs were skipped.
    EXPECT_GT(compared, 200);
    EXPECT_GT(unreachable, 10);  // the island's targets took the fallback path
}

}  // namespace
