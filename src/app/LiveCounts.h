#pragma once
// What the running game holds alive: objects, timed sequences, tweens, audio sources
// and textures. Soak runs read it after warm-up and at the end; a count that keeps
// growing is a leak. `--stats` prints it when the run ends.

#include <string>

namespace engine {
class World;
}

namespace duskhouse {

struct LiveCounts {
    size_t objects = 0;
    size_t sequences = 0;
    int tweens = 0;
    size_t audioSources = 0;
    int textures = 0;
};

LiveCounts CountLive(const engine::World& world);
// "objects 412 sequences 9 tweens 3 audio-sources 40 textures 12"
std::string ToString(const LiveCounts& counts);

}  // namespace duskhouse
