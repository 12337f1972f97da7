#pragma once
// The ghost that caught the child: picks the game-over panel and is reported to
// analytics. Scene data stores the numbers.

#include <cstdint>

namespace duskhouse {

enum class GhostType : int32_t {
    MOM = 0,
    DAD = 1,
    BABY = 2,
    GRANDFATHER = 3,
    GRANDMOTHER = 4,
};

}  // namespace duskhouse
