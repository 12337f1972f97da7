#pragma once
// The autopilot's answer to each ghost's rule, one decision per ghost: given what it sees
// of the ghost now and what it has learnt of it, each bends, holds or turns the child's
// steering for this frame. They read nothing but their arguments, so each is tested on a
// made-up sighting and a change to one ghost's answer cannot move another's.

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Math.h"

namespace engine {
class GameObject;
}

namespace duskhouse::autopilot {

enum class Kind { Mom, Dad, Baby, Grandfather, Grandmother };

// A ghost as seen and heard this frame.
struct Seen {
    Kind kind;
    engine::Vector3 pos;
    const engine::GameObject* object;
    bool songPlaying = false;  // the Baby's song
    float songLeft = 0;        // seconds of the song still to come
    bool runSound = false;     // the Grandfather's running
    bool idleSound = false;    // the Grandfather's heavy breath at rest
};

// What it has learnt about one ghost from watching it.
struct Memory {
    const engine::GameObject* object = nullptr;
    engine::Vector3 last;
    engine::Vector3 velocity;
    int stillFrames = 0;
    bool seenBefore = false;
    // The Baby: where its head rests, and when its song was last heard.
    engine::Vector3 home;
    double songHeardAt = -1e9;
    // The Grandfather: the two ends of his run and when his rest began.
    std::vector<engine::Vector3> restSpots;
    std::vector<engine::Vector3> trail;
    double restSince = -1e9;
    bool resting = false;
    // Mom: how far she has come at the child; hiding from her behind a doorway;
    // seen giving up the hunt.
    float closedIn = 0;
    bool hiding = false;
    bool gaveUp = false;
    engine::Vector3 hideSpot;
    float lastDistance = 0;
    int awayFrames = 0;
};

// This frame's steering as the rules leave it.
struct Steer {
    engine::Vector3 dir;                  // the way to walk (a unit vector)
    bool hold = false;                    // stand still
    std::optional<engine::Vector3> turn;  // a one-frame touch of the stick: face there
    std::optional<engine::Vector3> hide;  // hiding from Mom: go here and stay
};

// Where the child is and the game time.
struct Situation {
    engine::Vector3 child;
    double now = 0;
};

// Mom freezes in the beam: face her and wait, pass at the beam's edge, hide when the
// beam does not hold her. `turns` counts the waiting frames (a touch of the stick every
// few); `hidingSpot` finds a doorway to hide behind from her.
void MomRule(const Seen& s, Memory& m, const Situation& at, Steer& steer, int& turns,
             const std::function<std::optional<engine::Vector3>(engine::Vector3 mom)>& hidingSpot);
// Dad walks only while the child walks: near him, step only away from where he heads.
void DadRule(const Seen& s, const Memory& m, const Situation& at, Steer& steer);
// The Baby: move only while it sings (not in the song's last moments), stand through its watch.
void BabyRule(const Seen& s, const Memory& m, const Situation& at, Steer& steer);
// The Grandfather: cross his lane only early in his rest, keep out of his way otherwise.
void GrandfatherRule(const Seen& s, const Memory& m, const Situation& at, Steer& steer);
// The Grandmother: keep a distance.
void GrandmotherRule(const Seen& s, const Situation& at, Steer& steer);

// On the Grandfather's lane: between his rest spots, or along the trail seen so far.
bool InLane(const Memory& m, engine::Vector3 p);

// Plane helpers (z ignored).
float Length2(engine::Vector3 v);
engine::Vector3 Flat(engine::Vector3 v);
engine::Vector3 Unit(engine::Vector3 v);

}  // namespace duskhouse::autopilot
