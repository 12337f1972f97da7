/*
 * Sums each ghost's footsteps and turns over a run. Session calls AfterFrame after every world
 * frame to add to ghosts_, then Report once at the end to turn the sums into rates.
 */
#include "app/GhostRates.h"

#include <cstdio>

#include "ghosts/Ghost.h"
#include "platform/core/Flags.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace duskhouse {

namespace {
const engine::FlagRegistrar kGhostRatesFlag{
    "--ghost-rates", "", "print each ghost's footsteps and facing changes per second when the run ends"};
}

void GhostRates::AfterFrame(engine::World& world) {
    const double dt = world.time().deltaTime;
    for (Ghost* ghost : world.FindAll<Ghost>()) {
        const std::string key = std::string(ghost->GetType().name) + " '" + ghost->gameObject().Path() + "'";
        // Keyed by type and path, not pointer, so a ghost rebuilt at the same path continues its
        // entry.
        Seen& s = ghosts_[key];
        s.seconds += dt;
        int steps = 0;
        for (auto* feet : ghost->gameObject().GetComponentsInChildren<Object_PlayGhostFootSound>(true))
            steps += feet->stepCount;
        // A ghost built again (a revive) starts counting from zero.
        s.steps += steps >= s.lastStepCount ? steps - s.lastStepCount : steps;
        // Counts of 5, 8, then 2 after a rebuild add 5, 3 and 2.
        s.lastStepCount = steps;
        const int dir = ghost->CurrentDir();
        // lastDir starts at -1, so the first facing seen is not a change.
        if (s.lastDir >= 0 && dir != s.lastDir) ++s.facingChanges;
        s.lastDir = dir;
    }
}

std::string GhostRates::Report() const {
    std::string out;
    char line[256];
    for (const auto& [name, s] : ghosts_) {
        // With no time elapsed, divide by 1 instead of 0.
        const double t = s.seconds > 0 ? s.seconds : 1;
        std::snprintf(line, sizeof line, "ghost %s: footsteps %.1f/s, facing changes %.1f/s over %.1f s\n",
                      name.c_str(), s.steps / t, s.facingChanges / t, s.seconds);
        out += line;
    }
    return out;
}

}  // namespace duskhouse
