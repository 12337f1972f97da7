#pragma once
// The kind of floor under a walker; scene data stores the numbers.

#include <cstdint>

namespace duskhouse {

enum class FootType : int32_t {
    GROUND = 0,
    CARPET = 1,
    TILE = 2,
    WATER = 3,
    MAT = 4,
};

}  // namespace duskhouse
