// Contacts on real Box2D: triggers, collisions, removal while touching, layers, and
// moving a body through its transform.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

using Lines = std::vector<std::string>;

Lines Only(const Lines& log, const std::string& prefix) {
    Lines out;
    for (auto& l : log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Collapses repeats: "a Stay b" x5 -> one entry, so sequences read as phases.
Lines Phases(const Lines& lines) {
    Lines out;
    for (auto& l : lines)
        if (out.empty() || out.back() != l) out.push_back(l);
    return out;
}

class PhysicsContactTest : public PhysicsTest {};

TEST_F(PhysicsContactTest, BodyCrossingASensorGetsEnterStayExitOnBothSidesForEachBodyType) {
    for (RigidbodyType2D type : {RigidbodyType2D::Dynamic, RigidbodyType2D::Kinematic}) {
        SCOPED_TRACE(static_cast<int>(type));
        log.clear();
        Box("Zone", {0, 0}, {1, 1}, true);
        Rigidbody2D* rb = Body("Kid", {-2, 0}, 0.25f, 0, type);
        rb->gameObject().AddComponent<TransformMover>()->velocity = {4, 0};
        float enteredAt = 1e9f, leftAt = 1e9f;
        for (int i = 0; i < 90; ++i) {
            const size_t before = log.size();
            world.Frame();
            const float x = rb->transform().position().x;
            for (size_t k = before; k < log.size(); ++k) {
                if (log[k] == "Kid TriggerEnter Zone") enteredAt = x;
                if (log[k] == "Kid TriggerExit Zone") leftAt = x;
            }
        }
        EXPECT_EQ(Phases(Only(log, "Kid")),
                  (Lines{"Kid TriggerEnter Zone", "Kid TriggerStay Zone", "Kid TriggerExit Zone"}));
        EXPECT_EQ(Phases(Only(log, "Zone")),
                  (Lines{"Zone TriggerEnter Kid", "Zone TriggerStay Kid", "Zone TriggerExit Kid"}));
        // Overlap starts at x = -0.75 and ends at x = 0.75; a step or two of latency at most.
        EXPECT_GT(enteredAt, -0.75f);
        EXPECT_LT(enteredAt, -0.75f + 0.3f);
        EXPECT_GT(leftAt, 0.75f);
        EXPECT_LT(leftAt, 0.75f + 0.3f);
        // A trigger blocks nothing.
        EXPECT_NEAR(rb->transform().position().x, -2 + 4 * 90 / 60.0f, 1e-3f);
        world.Destroy(&rb->gameObject());
        world.Destroy(world.FindObject("Zone"));
        world.Frame();
    }
}

TEST_F(PhysicsContactTest, ColliderLeavingWhileTouchingDeliversExitToBothSides) {
    struct Case {
        const char* name;
        std::function<void(GameObject& zone)> leave;
        std::function<void(GameObject& zone)> comeBack;  // null: gone for good
        bool exitAtOnce;                                 // else at the end of the frame
    };
    const Case cases[] = {
        {"deactivate", [](GameObject& z) { z.SetActive(false); }, [](GameObject& z) { z.SetActive(true); },
         true},
        {"disable collider", [](GameObject& z) { z.GetComponent<Collider2D>()->SetEnabled(false); },
         [](GameObject& z) { z.GetComponent<Collider2D>()->SetEnabled(true); }, true},
        {"deactivate parent", [](GameObject& z) { z.parent()->SetActive(false); },
         [](GameObject& z) { z.parent()->SetActive(true); }, true},
        {"destroy", [](GameObject& z) { Destroy(&z); }, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject* room = world.CreateObject("Room");
        GameObject* zone = Object("Zone", {0, 0}, 0, room);
        zone->AddComponent<BoxCollider2D>()->isTrigger = true;
        Rigidbody2D* kid = Body("Kid", {0, 0});
        world.RunFrames(3);
        ASSERT_EQ(Count("Kid TriggerEnter Zone"), 1u);
        log.clear();

        c.leave(*zone);
        if (c.exitAtOnce) {
            std::sort(log.begin(), log.end());
            EXPECT_EQ(log, (Lines{"Kid TriggerExit Zone", "Zone TriggerExit Kid"}));
        } else {
            EXPECT_TRUE(log.empty());
        }
        world.RunFrames(3);
        EXPECT_EQ(Count("Kid TriggerExit Zone"), 1u);
        // A zone taken apart at the end of the frame no longer hears its own end.
        EXPECT_EQ(Count("Zone TriggerExit Kid"), c.comeBack ? 1u : 0u);
        if (c.exitAtOnce) {
            EXPECT_EQ(Count("Kid TriggerStay Zone"), 0u);
        }
        if (c.comeBack) {
            log.clear();
            c.comeBack(*zone);
            world.RunFrames(2);
            EXPECT_EQ(Count("Kid TriggerEnter Zone"), 1u);
        } else {
            EXPECT_EQ(world.FindObject("Room/Zone"), nullptr);
        }
        world.Destroy(room);
        world.Destroy(&kid->gameObject());
        world.Frame();
    }
}

TEST_F(PhysicsContactTest, SceneUnloadEndsContactsForSurvivorsOnly) {
    Box("Zone", {0, 0}, {2, 2}, true);
    Rigidbody2D* kid = Body("Kid", {0, 0});
    world.DontDestroyOnLoad(&kid->gameObject());
    world.RunFrames(3);
    ASSERT_EQ(Count("Kid TriggerEnter Zone"), 1u);
    const auto path =
        std::filesystem::temp_directory_path() / ("dh_physics_next_" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << R"({"objects": [{"name": "Hall"}]})";
    log.clear();
    world.scenes().LoadSceneNow(path.string());
    std::filesystem::remove(path);
    // The zone's own hooks stay quiet while its scene goes away.
    EXPECT_EQ(log, (Lines{"Kid TriggerExit Zone"}));
    world.RunFrames(3);
    EXPECT_EQ(log, (Lines{"Kid TriggerExit Zone"}));
}

// Destroys the other object (or its own) from inside a contact hook.
class Destroyer : public Component {
public:
    bool own = false;
    int* calls = nullptr;
    void OnTriggerEnter2D(Collider2D& other) override {
        ++*calls;
        Destroy(own ? &gameObject() : &other.gameObject());
    }
};

TEST_F(PhysicsContactTest, ObjectDestroyedInsideAContactHookIsRemovedAtTheEndOfTheFrame) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own object" : "other object");
        log.clear();
        BoxCollider2D* zone = Box("Zone", {0, 0}, {1, 1}, true);
        auto* d = zone->gameObject().AddComponent<Destroyer>();
        d->own = own;
        int calls = 0;
        d->calls = &calls;
        Rigidbody2D* kid = Body("Kid", {-0.9f, 0});
        kid->gameObject().AddComponent<TransformMover>()->velocity = {3, 0};
        Ref<GameObject> victim(own ? &zone->gameObject() : &kid->gameObject());
        Ref<GameObject> survivor(own ? &kid->gameObject() : &zone->gameObject());
        const std::string victimName = victim->name, survivorName = survivor->name;
        int frames = 0;
        while (calls == 0 && frames++ < 30) world.Frame();
        ASSERT_EQ(calls, 1);
        EXPECT_FALSE(victim);  // references read none at once
        // Both sides heard the begin; the survivor hears the end when the victim goes.
        EXPECT_EQ(Count(survivorName + " TriggerEnter " + victimName), 1u);
        EXPECT_EQ(Count(survivorName + " TriggerExit " + victimName), 1u);
        world.RunFrames(10);
        EXPECT_EQ(Count(survivorName + " TriggerEnter " + victimName), 1u);
        EXPECT_EQ(world.FindObject(victimName), nullptr);
        world.Destroy(survivor.Get());
        world.Frame();
    }
}

TEST_F(PhysicsContactTest, CollisionRecordNamesTheOtherColliderItsObjectAndContacts) {
    BoxCollider2D* wall = Box("Wall", {1, 0}, {0.5f, 4});
    Rigidbody2D* kid = Body("Kid", {0, 0}, 0.25f);
    kid->gameObject().AddComponent<TransformMover>()->velocity = {3, 0};
    world.RunFrames(30);
    auto* kidLog = kid->GetComponent<ContactLog>();
    auto* wallLog = wall->GetComponent<ContactLog>();
    ASSERT_FALSE(kidLog->collisions.empty());
    ASSERT_FALSE(wallLog->collisions.empty());
    const Collision2D& k = kidLog->collisions.front();
    EXPECT_EQ(k.collider, wall);
    EXPECT_EQ(k.gameObject, &wall->gameObject());
    EXPECT_EQ(k.otherCollider, kid->GetComponent<Collider2D>());
    EXPECT_EQ(k.otherRigidbody, kid);
    EXPECT_EQ(k.rigidbody, nullptr);
    ASSERT_FALSE(k.contacts.empty());
    EXPECT_NEAR(k.contacts[0].x, 0.75f, 0.05f);
    EXPECT_NEAR(k.normal.x, -1, 1e-3f);  // from the wall towards the kid
    const Collision2D& w = wallLog->collisions.front();
    EXPECT_EQ(w.collider, kid->GetComponent<Collider2D>());
    EXPECT_EQ(w.otherCollider, wall);
    EXPECT_NEAR(w.normal.x, 1, 1e-3f);
    EXPECT_EQ(Count("Kid CollisionEnter Wall"), 1u);
    EXPECT_GT(Count("Kid CollisionStay Wall"), 0u);
    // Stepping back ends it.
    kid->GetComponent<TransformMover>()->velocity = {-3, 0};
    world.RunFrames(10);
    EXPECT_EQ(Count("Kid CollisionExit Wall"), 1u);
    EXPECT_EQ(Count("Wall CollisionExit Kid"), 1u);
    EXPECT_TRUE(kidLog->collisions.back().contacts.empty());
}

TEST_F(PhysicsContactTest, BodyPushedIntoAWallStopsAndSlidesAlongIt) {
    // Thin walls at walking speeds and faster, pushed at 45 degrees: the body stops at
    // the wall, never ends up past it, and keeps its speed along it.
    struct Case {
        bool edge;
        float speed;
    };
    for (Case c : {Case{false, 2}, Case{false, 4}, Case{false, 8}, Case{true, 4}, Case{true, 8}}) {
        SCOPED_TRACE(std::string(c.edge ? "edge" : "box") + " at " + std::to_string(c.speed));
        GameObject* wall;
        if (c.edge) {
            wall = Object("Wall", {1, 0});
            wall->AddComponent<EdgeCollider2D>()->points = {{0, -40}, {0, 40}};
        } else {
            wall = &Box("Wall", {1, 0}, {0.05f, 80})->gameObject();
        }
        // A small body: one frame's push would carry its centre past the wall's middle.
        constexpr float r = 0.1f;
        Rigidbody2D* kid = Body("Kid", {0, 0}, r);
        const Vector2 v = Vector2{1, 1}.Normalized() * c.speed;
        kid->gameObject().AddComponent<TransformMover>()->velocity = v;
        // The body's pose; the transform may hold the latest push until the next step.
        float maxX = -1e9f;
        const int frames = 120;
        for (int i = 0; i < frames; ++i) {
            world.Frame();
            maxX = std::max(maxX, kid->position().x);
        }
        const Vector2 p = kid->position();
        const float wallFace = c.edge ? 1.0f : 0.975f;
        EXPECT_LT(maxX, wallFace - r + 0.01f);
        EXPECT_NEAR(p.x, wallFace - r, 0.02f);
        // Sliding: y advances at the full along-wall speed (one frame of lag at most).
        const float expectedY = v.y * frames / 60.0f;
        EXPECT_NEAR(p.y, expectedY, v.y / 60.0f * 2 + 0.02f);
        EXPECT_NEAR(kid->velocity().x, 0, 1e-3f);  // the push is not kept as speed
        world.Destroy(wall);
        world.Destroy(&kid->gameObject());
        world.Frame();
    }
}

TEST_F(PhysicsContactTest, BodyPushedStraightIntoAWallForSecondsStaysInFrontOfIt) {
    // Head on the body does not move at all, yet its transform is pulled back every
    // step: left alone, the pushes would add up to a teleport past the wall.
    Box("Wall", {1, 0}, {0.2f, 4});
    Rigidbody2D* kid = Body("Kid", {0, 0}, 0.2f);
    kid->gameObject().AddComponent<TransformMover>()->velocity = {2, 0};
    world.RunFrames(180);
    EXPECT_NEAR(kid->position().x, 0.7f, 0.02f);
    EXPECT_LT(kid->transform().position().x, 0.8f);
}

TEST_F(PhysicsContactTest, LargeTransformJumpTeleportsThroughWalls) {
    Box("Wall", {1, 0}, {0.2f, 4});
    Rigidbody2D* kid = Body("Kid", {0, 0});
    world.RunFrames(2);
    kid->transform().SetPosition({5, 0, 0});  // a save point reload, not a walk
    world.RunFrames(2);
    EXPECT_NEAR(kid->transform().position().x, 5, 1e-4f);
    EXPECT_EQ(Count("Kid CollisionEnter Wall"), 0u);
}

TEST_F(PhysicsContactTest, LayerMatrixDecidesWhatTouchesAndWhatBlocks) {
    constexpr int kKid = 8, kGhostZone = 9, kRoomZone = 10;
    Physics2D::IgnoreLayerCollision(kKid, kGhostZone);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(kGhostZone, kKid));
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(kKid) & (1 << kGhostZone), 0);
    EXPECT_NE(Physics2D::GetLayerCollisionMask(kKid) & (1 << kRoomZone), 0);
    Box("GhostZone", {0, 0}, {1, 1}, true, kGhostZone);
    Box("RoomZone", {0, 0}, {1, 1}, true, kRoomZone);
    Box("GhostWall", {2, 0}, {0.2f, 4}, false, kGhostZone);
    Rigidbody2D* kid = Body("Kid", {-1.5f, 0}, 0.25f, kKid);
    kid->gameObject().AddComponent<TransformMover>()->velocity = {3, 0};
    world.RunFrames(90);
    EXPECT_EQ(Count("Kid TriggerEnter RoomZone"), 1u);
    EXPECT_EQ(Count("Kid TriggerEnter GhostZone"), 0u);
    EXPECT_EQ(Count("Kid CollisionEnter GhostWall"), 0u);
    EXPECT_GT(kid->transform().position().x, 2.5f);  // walked through the ignored wall

    // Turning the pair back on while overlapping starts the contact; a layer change
    // at run time is picked up too.
    kid->GetComponent<TransformMover>()->velocity = {};
    kid->GetComponent<Rigidbody2D>()->SetPosition({0, 0});
    world.RunFrames(2);
    log.clear();
    EXPECT_EQ(Count("Kid TriggerEnter GhostZone"), 0u);
    Physics2D::IgnoreLayerCollision(kKid, kGhostZone, false);
    world.RunFrames(2);
    EXPECT_EQ(Count("Kid TriggerEnter GhostZone"), 1u);
    Physics2D::IgnoreLayerCollision(kKid, kRoomZone);
    world.RunFrames(2);
    EXPECT_EQ(Count("Kid TriggerExit RoomZone"), 1u);
    kid->gameObject().SetLayer(kGhostZone);  // a layer change at run time is picked up
    world.RunFrames(3);
    EXPECT_EQ(Count("Kid TriggerEnter RoomZone"), 1u);
    EXPECT_EQ(Count("Kid TriggerExit GhostZone"), 0u);
}

TEST_F(PhysicsContactTest, ChildColliderMovesWithItsBodyAndReportsToBothObjects) {
    GameObject* kid = Object("Kid", {0, 0});
    auto* rb = kid->AddComponent<Rigidbody2D>();
    rb->freezeRotation = true;
    GameObject* feet = Object("Feet", {0, -0.5f}, 0, kid);
    feet->AddComponent<CircleCollider2D>()->radius = 0.2f;
    Box("Zone", {0, -3}, {1, 1}, true);
    EXPECT_EQ(feet->GetComponent<Collider2D>()->attachedRigidbody(), rb);
    kid->AddComponent<TransformMover>()->velocity = {0, -3};
    world.RunFrames(40);
    EXPECT_EQ(Count("Feet TriggerEnter Zone"), 1u);
    EXPECT_EQ(Count("Kid TriggerEnter Zone"), 1u);  // the body's object hears its colliders
    EXPECT_EQ(Count("Zone TriggerEnter Feet"), 1u);
    // Removing the body makes the collider a static one of its own, still in the world.
    Destroy(rb);
    world.Frame();
    EXPECT_EQ(feet->GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint(feet->transform().position()), feet->GetComponent<Collider2D>());
}

TEST_F(PhysicsContactTest, StepsFollowScaledTimeAndAreBoundedPerFrame) {
    // A body drifting at 1 unit/s shows how much physics time ran.
    Rigidbody2D* rb = Body("Drifter", {0, 0});
    world.Frame();
    rb->SetVelocity({1, 0});
    const float x0 = rb->position().x;
    world.RunFrames(60);  // one second at 60 fps
    EXPECT_NEAR(rb->position().x - x0, 1.0f, 0.021f);

    Time::SetTimeScale(0);
    const float x1 = rb->position().x;
    world.RunFrames(30);
    EXPECT_EQ(rb->position().x, x1);
    Time::SetTimeScale(1);

    // A 0.3 s frame wants 15 steps; at most kMaxPhysicsStepsPerFrame run.
    World slow(Config(0.3f));
    slow.AddSystem(CreatePhysicsSystem(slow, slow.config()));
    GameObject* o = slow.CreateObject("Slow");
    auto* srb = o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>();
    slow.Frame();
    srb->SetVelocity({1, 0});
    const float s0 = srb->position().x;
    slow.Frame();
    EXPECT_NEAR(srb->position().x - s0, kMaxPhysicsStepsPerFrame * 0.02f, 1e-4f);
}

}  // namespace
}  // namespace physics_test
