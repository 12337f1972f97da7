#pragma once
// One line that sums up where a run ended: frame count, active scene, the child's
// position and facing, and a hash over every live object's name, active flag and
// world position. Two runs that played the same print the same line.

#include <cstdint>
#include <string>

namespace engine {
class World;
}

namespace duskhouse {

// "digest frames=N scene=NAME child=X,Y facing=F objects=N hash=HEX"
// (child=none facing=none when no child exists).
std::string StateDigest(engine::World& world);
// The digest's hash alone (what a recording's checkpoints hold).
uint64_t StateHash(engine::World& world);

}  // namespace duskhouse
