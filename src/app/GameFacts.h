#pragma once
// What the game tells the engine about itself; the engine names no game. main.cpp puts
// these into the EngineConfig it starts the World with.

#include "platform/core/EngineConfig.h"
#include "platform/input/Input.h"

namespace duskhouse {

inline constexpr const char* kTitle = "Duskhouse";
// Settings live in $XDG_DATA_HOME/duskhouse (or ~/.local/share/duskhouse).
inline constexpr const char* kDataFolderName = "duskhouse";
// The first line of the game's recordings; the number is the layout's own version.
inline constexpr const char* kRecordingMagic = "duskhouse recording 1";

inline void ApplyGameFacts(engine::EngineConfig& config) {
    config.title = kTitle;
    config.dataFolderName = kDataFolderName;
    config.recordingMagic = kRecordingMagic;
    config.navigationDebugKey = engine::Key::F3;
    config.fullscreenKey = engine::Key::F11;
}

}  // namespace duskhouse
