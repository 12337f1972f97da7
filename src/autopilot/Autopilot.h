#pragma once
// Plays the game the way a player does: it looks at what is on screen (the child, the
// lit or shown things and where they are) and what can be heard (which sounds play),
// and answers with the stick and the Enter key through the input facility. It never
// reads a ghost's inner state. Used by `--autopilot` and by the tests and soak runs
// that check the house can still be finished.

#include <optional>
#include <string>
#include <vector>

#include "autopilot/GhostRules.h"
#include "platform/core/Math.h"

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace duskhouse {

class Autopilot {
public:
    struct Options {
        // Game seconds one stretch (a piece, or a room) may take before it counts as stuck.
        float pieceSeconds = 180.0f;
        // Revives it may use before it gives up (each one is a catch it did not avoid).
        int maxRevives = 20;
        // A line on stderr twice a second: the piece, the child, the goal, the ghosts seen.
        bool trace = false;
    };

    explicit Autopilot(engine::World& world);
    Autopilot(engine::World& world, Options options);

    // Before each frame: looks, decides and sets the keys and stick for this frame.
    void BeforeFrame();

    bool done() const { return finished_ || stuck_; }
    bool finished() const { return finished_; }
    bool stuck() const { return stuck_; }
    int revives() const { return revives_; }
    int frames() const { return frames_; }
    // Where it got stuck and why (empty while it plays on).
    const std::string& stuckPiece() const { return stuckPiece_; }
    const std::string& reason() const { return reason_; }
    // One line for the console: the outcome, game time, revives and frames.
    std::string Summary() const;

private:
    using Kind = autopilot::Kind;
    using Seen = autopilot::Seen;
    using Memory = autopilot::Memory;

    void Look();
    void Decide();
    void Steer(engine::Vector3 dir);
    void Stand();
    void TapEnter();
    bool HandleScreens();
    std::optional<engine::Vector3> PickGoal();
    std::optional<engine::Vector3> NextPlace();
    std::optional<engine::Vector3> HidingSpot(engine::Vector3 mom);
    std::optional<engine::Vector3> PushBed();
    engine::Vector3 PathDirection(engine::Vector3 from, engine::Vector3 to);
    Memory& Remember(const Seen& s);
    std::string CurrentPiece() const;
    void Stick(const std::string& piece, const std::string& why);

    engine::World& world_;
    Options options_;
    int frames_ = 0;
    bool finished_ = false;
    bool stuck_ = false;
    int revives_ = 0;
    std::string stuckPiece_, reason_;
    std::string startScene_;
    std::string lastScene_;
    bool playedInGame_ = false;

    // The play.
    std::vector<Seen> seen_;
    std::vector<Memory> memory_;
    engine::Vector3 child_;
    bool hadTriggers_ = false;
    int triggerCount_ = -1;
    std::optional<engine::Vector3> farGoal_;  // a room with no way on: its far side
    std::vector<engine::Vector3> visited_;    // places the child has been to
    double stretchStart_ = 0;
    bool gameOverShown_ = false;
    int enterHeld_ = 0;
    int screenWait_ = 0;
    // Walking on the spot against a wall: a sidestep.
    engine::Vector3 lastProgressPos_;
    double lastProgressAt_ = 0;
    int sidestep_ = 0;
    int sidestepSign_ = 1;
    bool moving_ = false;
    int momTurn_ = 0;
    std::vector<engine::Vector3> corners_;
    // A bed in the way: the one being pushed, how long it has not moved under the push,
    // and the beds pushed as far as they go.
    const engine::GameObject* bed_ = nullptr;
    float bedLastX_ = 0;
    int bedStillFrames_ = 0;
    std::vector<const engine::GameObject*> bedsDone_;
};

}  // namespace duskhouse
