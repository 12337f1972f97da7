// Point tests, ray casts, collider outlines and project physics data.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

class PhysicsQueryTest : public PhysicsTest {};

// Layer numbers, not masks: a query needs them shifted, as in 1 << kWall.
constexpr int kCarpet = 10, kWater = 11, kWall = 12, kGlass = 13;

// Water covers x from -0.5 to 1.5 and Carpet from -1.5 to 0.5, so the origin lies in both. Their
// depths start equal, which leaves creation order to put Water first.
TEST_F(PhysicsQueryTest, PointInOverlappingFloorsFindsBothInDepthThenEnableOrder) {
    BoxCollider2D* water = Box("Water", {0.5f, 0}, {2, 2}, true, kWater);
    BoxCollider2D* carpet = Box("Carpet", {-0.5f, 0}, {2, 2}, true, kCarpet);
    const int floors = (1 << kCarpet) | (1 << kWater);
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}, floors), (std::vector<Collider2D*>{water, carpet}));
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, floors), water);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1 << kCarpet), carpet);
    EXPECT_EQ(Physics2D::OverlapPoint({-1.2f, 0}, floors), carpet);  // only under the carpet
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, 1 << kWall), nullptr);
    // Both floors are triggers, so ignoring triggers leaves nothing to find.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, floors, QueryTriggers::Ignore), nullptr);
    // A lower z comes first; a moved collider is found where it is now.
    carpet->transform().SetPosition({-0.5f, 0, -1});
    // The frame runs between the transform change and the query, so the query is asked about the
    // new place and depth.
    world.Frame();
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}, floors), (std::vector<Collider2D*>{carpet, water}));
    water->transform().SetPosition({5, 0, 0});
    world.Frame();
    EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}, floors), (std::vector<Collider2D*>{carpet}));
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}, floors), water);
    // Disabled colliders are not found.
    carpet->SetEnabled(false);
    // No frame runs after SetEnabled, so disabling has to take effect at once. Carpet was the last
    // floor here, since Water now sits at x = 5.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, floors), nullptr);
}

// The expected distances are the left faces of the boxes, centre minus half the width: Sensor 1 -
// 0.25 = 0.75, Glass 2 - 0.1 = 1.9, Near 3 - 0.5 = 2.5 and Far 6 - 0.5 = 5.5.
TEST_F(PhysicsQueryTest, RayHitsTheFirstColliderInItsMaskAndMissesOthers) {
    Box("Sensor", {1, 0}, {0.5f, 2}, true, kWall);
    Box("Near", {3, 0}, {1, 2}, false, kWall);
    Box("Glass", {2, 0}, {0.2f, 2}, false, kGlass);
    Box("Far", {6, 0}, {1, 2}, false, kGlass);
    struct Case {
        const char* name;
        Vector2 origin, dir;
        float distance;
        int mask;
        QueryTriggers triggers;
        const char* hit;  // null: none
        float hitDistance;
    };
    // The direction {2, 0} must still give 0.75, so distance is in world units and not in
    // multiples of the direction's length. "Glass behind" starts at 2.5, past Glass, and reaches
    // Far after 5.5 - 2.5 = 3. "Too short" stops at 1.5, before Glass at 1.9. A mask of -1 has all
    // bits set, so those misses come from the geometry and not from the layers.
    const Case cases[] = {
        {"walls, triggers ignored", {0, 0}, {1, 0}, 10, 1 << kWall, QueryTriggers::Ignore, "Near", 2.5f},
        {"walls with triggers", {0, 0}, {2, 0}, 10, 1 << kWall, QueryTriggers::Hit, "Sensor", 0.75f},
        {"glass only", {0, 0}, {1, 0}, 10, 1 << kGlass, QueryTriggers::UseGlobal, "Glass", 1.9f},
        {"glass behind", {2.5f, 0}, {1, 0}, 10, 1 << kGlass, QueryTriggers::UseGlobal, "Far", 3.0f},
        {"too short", {0, 0}, {1, 0}, 1.5f, 1 << kGlass, QueryTriggers::UseGlobal, nullptr, 0},
        {"other way", {0, 0}, {-1, 0}, 10, -1, QueryTriggers::UseGlobal, nullptr, 0},
        {"off to the side", {0, 5}, {1, 0}, 10, -1, QueryTriggers::UseGlobal, nullptr, 0},
        {"starts inside", {3, 0}, {1, 0}, 10, 1 << kWall, QueryTriggers::UseGlobal, "Near", 0},
        {"zero direction", {0, 0}, {0, 0}, 10, -1, QueryTriggers::UseGlobal, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.dir, c.distance, c.mask, c.triggers);
        if (!c.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        // A failed ASSERT returns from the whole test, so the later cases do not run; it guards
        // the use of the hit object below.
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.gameObject()->name, c.hit);
        EXPECT_NEAR(hit.distance, c.hitDistance, 1e-3f);
        EXPECT_NEAR(hit.point.x, c.origin.x + c.dir.Normalized().x * c.hitDistance, 1e-3f);
        // The rays that hit travel along +x and meet left faces, hence -1. The ray that starts
        // inside crosses no face, and its normal is expected to point back against the ray as
        // well.
        EXPECT_NEAR(hit.normal.x, -1, 1e-3f);
    }
    // The world setting decides when a query does not.
    Physics2D::SetQueriesHitTriggers(false);
    // With no trigger argument the query falls back to the setting, so Sensor at 0.75 is passed
    // over and Near is hit.
    EXPECT_EQ(Physics2D::Raycast({0, 0}, {1, 0}, 10, 1 << kWall).gameObject()->name, "Near");
    Physics2D::SetQueriesStartInColliders(false);
    // The same ray that hit Near at distance 0 in the table now finds nothing, because its origin
    // is inside Near.
    EXPECT_EQ(Physics2D::Raycast({3, 0}, {1, 0}, 10, 1 << kWall).collider, nullptr);
}

TEST_F(PhysicsQueryTest, OutlinesAndPointTestsFollowOffsetRotationScaleAndShape) {
    GameObject* parent = Object("Parent", {10, 0});
    parent->transform().SetLocalRotation(90);
    parent->transform().SetLocalScale({2, 2, 1});
    GameObject* o = Object("Shapes", {0, 0}, 0, parent);
    o->transform().SetLocalPosition({1, 0, 0});  // world (10, 2)
    auto* box = o->AddComponent<BoxCollider2D>();
    box->size = {2, 1};
    box->offset = {0.5f, 0};
    // Local box x in [-0.5, 1.5], y in [-0.5, 0.5]; world: rotated 90 and doubled.
    std::vector<Vector2> outline = box->WorldOutline();
    ASSERT_EQ(outline.size(), 4u);
    // The first corner is local (-0.5, -0.5). Doubled it is (-1, -1), turned by 90 degrees (1,
    // -1), and moved by (10, 2) it becomes (11, 1).
    EXPECT_NEAR(outline[0].x, 11, 1e-4f);
    EXPECT_NEAR(outline[0].y, 1, 1e-4f);
    // Undoing the transform takes (10, 4.5) to local (1.25, 0), inside the box, and (12, 2) on the
    // next line to local (0, -1), below it. Both are asked of the collider before a frame has run.
    EXPECT_TRUE(box->OverlapPoint({10, 4.5f}));
    EXPECT_FALSE(box->OverlapPoint({12, 2}));
    world.Frame();
    EXPECT_EQ(Physics2D::OverlapPoint({10, 4.5f}), box);

    auto* circle = Object("Circle", {0, 0})->AddComponent<CircleCollider2D>();
    circle->radius = 1;
    circle->transform().SetLocalScale({3, 1, 1});  // the larger axis counts
    EXPECT_EQ(circle->WorldOutline().size(), 16u);
    EXPECT_NEAR(circle->WorldOutline()[0].x, 3, 1e-4f);
    // The radius is 1 * 3 on both axes, so y = 2.9 is inside although the y scale is only 1.
    EXPECT_TRUE(circle->OverlapPoint({0, 2.9f}));

    // A concave "L": the notch is outside, both arms inside, in the world too.
    auto* poly = Object("L", {0, -10})->AddComponent<PolygonCollider2D>();
    // The points are relative to the object at (0, -10). The two tested points are local (2.5,
    // 0.5) in the low arm and (0.5, 2.5) in the upright one; the notch point is local (2, 2),
    // within the bounds but outside the shape.
    poly->points = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
    world.Frame();
    for (Vector2 p : {Vector2{2.5f, -9.5f}, Vector2{0.5f, -7.5f}}) {
        EXPECT_TRUE(poly->OverlapPoint(p));
        EXPECT_EQ(Physics2D::OverlapPoint(p), poly);
    }
    EXPECT_FALSE(poly->OverlapPoint({2, -8}));
    EXPECT_EQ(Physics2D::OverlapPoint({2, -8}), nullptr);

    auto* edge = Object("Edge", {0, 20})->AddComponent<EdgeCollider2D>();
    edge->points = {{0, 0}, {1, 0}, {1, 1}};
    EXPECT_EQ(edge->WorldOutline(), (std::vector<Vector2>{{0, 20}, {1, 20}, {1, 21}}));
    // The point lies right on the first segment, yet an edge has no interior, so it counts as
    // outside. A ray across the same segment does hit, as the next line checks.
    EXPECT_FALSE(edge->OverlapPoint({0.5f, 20}));
    EXPECT_TRUE(Physics2D::Raycast({0.5f, 19}, {0, 1}, 5));

    // Disabled: no inside.
    box->SetEnabled(false);
    EXPECT_FALSE(box->OverlapPoint({10, 4.5f}));
}

TEST_F(PhysicsQueryTest, DegenerateShapesAreReportedAndLeftOutWithoutCrashing) {
    // Capturing starts before the colliders exist, so a report is caught whether it comes on
    // creation or during the frames.
    LogCapture capture;
    auto* line = Object("Flat", {0, 0})->AddComponent<PolygonCollider2D>();
    line->points = {{0, 0}, {1, 0}, {2, 0}};
    auto* dot = Object("Dot", {0, 0})->AddComponent<CircleCollider2D>();
    dot->radius = 0;
    auto* one = Object("OnePoint", {0, 0})->AddComponent<EdgeCollider2D>();
    // Two points are given but they coincide, which leaves no segment to build.
    one->points = {{0, 0}, {0, 0}};
    auto* zero = Object("Zero", {0, 0})->AddComponent<BoxCollider2D>();
    zero->size = {0, 1};
    world.RunFrames(3);
    EXPECT_TRUE(capture.Contains("PolygonCollider2D on 'Flat' has no area"));
    EXPECT_TRUE(capture.Contains("CircleCollider2D on 'Dot' has a radius too small"));
    EXPECT_TRUE(capture.Contains("EdgeCollider2D on 'OnePoint' needs two distinct points"));
    EXPECT_TRUE(capture.Contains("BoxCollider2D on 'Zero' has no area"));
    // All four objects sit at the origin and the mask covers all layers, so any shape that had
    // been built there could show up.
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, -1), nullptr);
}

TEST_F(PhysicsQueryTest, SceneDataBuildsBodiesAndCollidersFromTheirFields) {
    BuildScene(world, *SceneData::FromText(R"({"objects": [
        {"name": "Kid", "layer": 8, "position": [0, 0], "components": [
          {"type": "Rigidbody2D", "bodyType": 1, "gravityScale": 0, "freezeRotation": true,
           "collisionDetection": 1, "teleportDistance": 3},
          {"type": "CircleCollider2D", "radius": 0.3, "offset": [0, -0.2], "isTrigger": true}]},
        {"name": "Wall", "position": [5, 0], "components": [
          {"type": "BoxCollider2D", "size": [1, 4], "friction": 0.5}]},
        {"name": "Rug", "position": [-5, 0], "components": [
          {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]}]},
        {"name": "Rail", "position": [0, 5], "components": [
          {"type": "EdgeCollider2D", "points": [[0, 0], [2, 0], [2, 2]], "loop": true}]}
      ]})",
                                           "physics.json"));
    auto* rb = world.FindObject("Kid")->GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    // The scene stores enums as numbers: bodyType 1 reads back as Kinematic, and
    // collisionDetection 1 as Continuous.
    EXPECT_EQ(rb->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(rb->collisionDetection, CollisionDetectionMode2D::Continuous);
    auto* circle = world.FindObject("Kid")->GetComponent<CircleCollider2D>();
    EXPECT_FLOAT_EQ(circle->radius, 0.3f);
    EXPECT_TRUE(circle->isTrigger);
    EXPECT_EQ(circle->attachedRigidbody(), rb);
    world.Frame();
    // The circle's centre is at y = -0.2 and its radius is 0.3, so it reaches down to -0.5.
    // Without the offset it would end at -0.3 and miss this point.
    EXPECT_EQ(Physics2D::OverlapPoint({0, -0.4f}, 1 << 8), circle);
    EXPECT_EQ(Physics2D::OverlapPoint({5, 1.5f})->gameObject().name, "Wall");
    // Relative to the Rug this is (0.2, 0.1), inside the triangle because 0.2 + 0.1 is less than
    // 1.
    EXPECT_EQ(Physics2D::OverlapPoint({-4.8f, 0.1f})->gameObject().name, "Rug");
    EXPECT_TRUE(world.FindObject("Rail")->GetComponent<EdgeCollider2D>()->loop);
    // The closing segment of the loop is there: a ray up the x = 1 line hits it first.
    RaycastHit2D hit = Physics2D::Raycast({1, 4}, {0, 1}, 5, 1);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.point.y, 5, 1e-3f);
}

// --- project data -----------------------------------------------------------------------

class ScratchAssets {
public:
    ScratchAssets() {
        static int n = 0;
        // The process id keeps parallel test runs apart, and the counter keeps instances within
        // one run apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("dh_physics_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        // An ofstream does not create missing folders, so the project folder must exist before
        // Write is called.
        std::filesystem::create_directories(dir_ / "project");
    }
    ~ScratchAssets() { std::filesystem::remove_all(dir_); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a world is created.
    void Write(const std::string& text) { std::ofstream(dir_ / "project" / "physics.json") << text; }
    std::string dir() const { return dir_.string(); }

private:
    std::filesystem::path dir_;
};

// A layer's number is its position in the list. The empty names hold their places, which puts
// Player at 8, Ghost at 9 and Zone at 10.
TEST(PhysicsSettingsTest, ProjectDataNamesLayersAndSetsTheCollisionMatrix) {
    ScratchAssets assets;
    assets.Write(R"({
      "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Player", "Ghost", "Zone"],
      "ignoreLayerCollisions": [["Player", "Ghost"], [9, 10]],
      "queriesHitTriggers": false
    })");
    EngineConfig config;
    config.assetDir = assets.dir();
    World world(config);
    world.AddSystem(CreatePhysicsSystem(world, world.config()));
    EXPECT_EQ(LayerMask::NameToLayer("Player"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Nobody"), -1);
    EXPECT_EQ(LayerMask::LayerToName(10), "Zone");
    EXPECT_EQ(LayerMask::GetMask({"Player", "Zone"}), (1 << 8) | (1 << 10));
    EXPECT_EQ(LayerMask::GetMask(std::vector<std::string>{"Ghost"}), 1 << 9);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(8, 9));
    // The file lists this pair as [9, 10]; asking in the other order shows that the matrix is
    // symmetric.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(10, 9));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(8, 10));
    EXPECT_FALSE(Physics2D::queriesHitTriggers());
    LogCapture capture;
    // An unknown name adds no bit to the mask and is logged, while the known names still count.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Nobody"}), 1 << 8);
    EXPECT_TRUE(capture.Contains("unknown layer 'Nobody'"));
}

TEST(PhysicsSettingsTest, BadProjectDataIsReportedByFileAndKeyAndDefaultsStand) {
    struct Case {
        const char* json;
        // Only a part of the expected log text, matched with Contains.
        const char* message;
    };
    const Case cases[] = {
        {"{ not json", "not a JSON object"},
        {R"({"layers": ["Default"], "gravty": [0, 1]})", "unknown key 'gravty'"},
        {R"({"ignoreLayerCollisions": [["Default", "Nowhere"]]})", "unknown layer 'Nowhere'"},
        {R"({"ignoreLayerCollisions": [[0, 40]]})", "layer 40 is outside 0..31"},
        {R"({"maxStepsPerFrame": 0})", "'maxStepsPerFrame' must be an integer from 1 to 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        ScratchAssets assets;
        assets.Write(c.json);
        EngineConfig config;
        config.assetDir = assets.dir();
        // Must exist before the world and the physics system are created, since the messages
        // checked below are logged while they are set up.
        LogCapture capture;
        World world(config);
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
        EXPECT_TRUE(capture.Contains(c.message));
        EXPECT_TRUE(capture.Contains(assets.dir()));
        // Layer 0 still collides with itself, triggers are still hit and "Default" is still layer
        // 0, also in the cases whose JSON has no layers list or cannot be parsed.
        EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 0));
        EXPECT_TRUE(Physics2D::queriesHitTriggers());
        EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    }
}

}  // namespace
}  // namespace physics_test
