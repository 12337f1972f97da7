#pragma once
// The walk through the streaming test house that its tests replay.

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Assets.h"

namespace streamtest {

// The input script assets/scripts/StreamTestWalk.txt ("" if it cannot be read).
inline std::string WalkScript() {
    std::ifstream in(engine::AssetPath("scripts/StreamTestWalk.txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace streamtest
