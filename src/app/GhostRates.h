#pragma once
// `--ghost-rates`: how often each ghost's footstep sounds and how often its facing
// changes, per second of the run, printed when the run ends. A walking ghost should
// step at its clip's pace and turn only when its way turns.

#include <map>
#include <string>

namespace engine {
class World;
}

namespace duskhouse {

class GhostRates {
public:
    // Looks at every live ghost once the frame is done.
    void AfterFrame(engine::World& world);
    // One line per ghost seen, in name order:
    // "ghost Ghost_Dad 'Map/Dad': footsteps 4.1/s, facing changes 0.6/s over 20.0 s"
    std::string Report() const;

private:
    struct Seen {
        double seconds = 0;
        int steps = 0;
        int lastStepCount = 0;
        int facingChanges = 0;
        int lastDir = -1;
    };
    std::map<std::string, Seen> ghosts_;
};

}  // namespace duskhouse
