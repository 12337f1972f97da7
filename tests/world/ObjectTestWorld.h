#pragma once
// A headless world for the interactive objects: physics, null audio, the event bus,
// a sound manager whose effects are long enough that every play holds a channel
// (so a test counts plays by counting channels), and helpers for zones and bodies.

#include <gtest/gtest.h>

#include <string>

#include "audio/SoundManager.h"
#include "core/EventLibrary.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTestUtil.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"

using namespace duskhouse;

namespace objtest {

using namespace engine;

inline EngineConfig Config() {
    EngineConfig c;
    c.headless = true;
    return c;
}

class ObjectWorld {
public:
    static constexpr SFX kSounds[] = {SFX::Knocking, SFX::Switch, SFX::GainFlashLight};

    ObjectWorld() : world(Config()) {
        world.AddSystem(CreatePhysicsSystem(world, world.config()));
        world.AddSystem(std::make_unique<AudioSystem>(world, AudioOutput::Null));
        world.BeginConstruction();
        auto* managers = world.CreateObject("Managers");
        managers->AddComponent<KestrelLibrary::EventSystem::EventManager>();
        sound = managers->AddComponent<SoundManager>();
        sound->audioSourceCount = 16;
        for (SFX s : kSounds) {
            const std::string name(SFXName(s));
            sound->sfxResources.push_back({s, AudioClipAsset(audiotest::Tone(name, 8.0), name)});
        }
        world.EndConstruction();
        world.ActivateBuilt(managers);
    }

    // How many channels play `sfx` now: with 8-second clips, the plays of the last 8 s.
    int Playing(SFX sfx) const {
        const std::string name(SFXName(sfx));
        int n = 0;
        for (auto& ch : sound->SFXsource)
            if (ch->isPlaying() && ch->clip && ch->clip->name() == name) ++n;
        return n;
    }

    // A static trigger box at `pos` carrying component C.
    template <class C>
    C* Zone(Vector2 pos, Vector2 size = {1, 1}, GameObject* parent = nullptr, const char* name = "Zone") {
        world.BeginConstruction();
        auto* o = world.CreateObject(name, parent);
        o->transform().SetPosition({pos.x, pos.y, 0});
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = size;
        box->isTrigger = true;
        C* c = o->AddComponent<C>();
        world.EndConstruction();
        world.ActivateBuilt(o);
        return c;
    }

    // A dynamic round body (the child when tagged "Player") far from everything.
    GameObject* Body(const char* tag, Vector2 pos = {50, 50}) {
        world.BeginConstruction();
        auto* o = world.CreateObject(std::string(tag[0] ? tag : "Thing"));
        o->tag = tag;
        o->transform().SetPosition({pos.x, pos.y, 0});
        o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>()->radius = 0.3f;
        world.EndConstruction();
        world.ActivateBuilt(o);
        return o;
    }

    // Puts a body at `pos` (a teleport) and runs enough frames for the contact.
    void Place(GameObject* o, Vector2 pos, int frames = 4) {
        o->GetComponent<Rigidbody2D>()->SetPosition(pos);
        world.RunFrames(frames);
    }
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    World world;
    SoundManager* sound = nullptr;
};

}  // namespace objtest
