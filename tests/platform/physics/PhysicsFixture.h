/*
 * Gives a test its own headless world and turns contact callbacks into lines of text that can be
 * counted or compared. Object builds, places and tags an object with a ContactLog pointing at the
 * fixture's log, and Box and Body both go through it, so their contacts land in one list in the
 * order the hooks run. The helpers only set up state and never step the world, so a test that
 * needs simulated time runs the frames itself.
 */
#pragma once
// A headless world with only the physics system, and helpers that build bodies and
// record the contact hooks they receive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace physics_test {

using namespace engine;

// Writes "<own object> <Hook> <other object>" for each contact hook.
class ContactLog : public Component {
public:
    // Borrowed, not owned. While it is null no lines are written, though Keep still stores its
    // collisions.
    std::vector<std::string>* out = nullptr;
    std::vector<Collision2D> collisions;
    void OnTriggerEnter2D(Collider2D& o) override { Note("TriggerEnter", o); }
    void OnTriggerStay2D(Collider2D& o) override { Note("TriggerStay", o); }
    void OnTriggerExit2D(Collider2D& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter2D(const Collision2D& c) override { Keep("CollisionEnter", c); }
    void OnCollisionStay2D(const Collision2D& c) override { Keep("CollisionStay", c); }
    void OnCollisionExit2D(const Collision2D& c) override { Keep("CollisionExit", c); }

private:
    void Note(const char* hook, Collider2D& o) {
        if (out) out->push_back(gameObject().name + " " + hook + " " + o.gameObject().name);
    }
    void Keep(const char* hook, const Collision2D& c) {
        collisions.push_back(c);
        if (out) out->push_back(gameObject().name + " " + hook + " " + c.gameObject->name);
    }
};

// Moves its object every frame by velocity * deltaTime through the transform, as the
// player controller does.
class TransformMover : public Component {
public:
    Vector2 velocity;
    void Update() override {
        Transform& t = transform();
        t.SetPosition(t.position() + Vector3(velocity * World::Current().time().deltaTime));
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // The frame time has to go into the config before the world is built from it; the physics
    // system then reads the world's own copy through world.config().
    explicit PhysicsTest(float frameTime = 1.0f / 60.0f) : world(Config(frameTime)) {
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
    }
    static EngineConfig Config(float frameTime) {
        EngineConfig c;
        c.headless = true;
        c.fixedFrameTime = frameTime;
        return c;
    }

    GameObject* Object(const std::string& name, Vector2 pos, int layer = 0, GameObject* parent = nullptr) {
        GameObject* o = world.CreateObject(name, parent);
        o->SetLayer(layer);
        o->transform().SetPosition(pos);
        auto* logc = o->AddComponent<ContactLog>();
        logc->out = &log;
        return o;
    }
    // C may be another collider type as long as it has size and isTrigger fields.
    template <class C = BoxCollider2D>
    C* Box(const std::string& name, Vector2 pos, Vector2 size, bool trigger = false, int layer = 0) {
        GameObject* o = Object(name, pos, layer);
        auto* c = o->AddComponent<C>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }
    // A dynamic top-down body with a circle collider.
    Rigidbody2D* Body(const std::string& name, Vector2 pos, float radius = 0.25f, int layer = 0,
                      RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        GameObject* o = Object(name, pos, layer);
        auto* rb = o->AddComponent<Rigidbody2D>();
        rb->bodyType = type;
        rb->freezeRotation = true;
        o->AddComponent<CircleCollider2D>()->radius = radius;
        return rb;
    }
    // Counts exact matches of the whole line, such as "A TriggerEnter B"; each comparison adds 1
    // or 0.
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (auto& l : log) n += l == line;
        return n;
    }

    // The log outlives the world: tearing the world down still ends contacts.
    std::vector<std::string> log;
    // Members are destroyed in reverse order of declaration, so world goes first while the out
    // pointers into log are still valid. Swapping the two would leave late exit hooks writing to a
    // dead vector.
    World world;
};

}  // namespace physics_test
