#pragma once
// What the game tells the engine about itself; the engine names no game. main.cpp puts
// these into the EngineConfig it starts the World with.

#include "platform/core/EngineConfig.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"

namespace duskhouse {

inline constexpr const char* kTitle = "Duskhouse";
// Settings live in $XDG_DATA_HOME/duskhouse (or ~/.local/share/duskhouse).
inline constexpr const char* kDataFolderName = "duskhouse";
// The first line of the game's recordings; the number is the layout's own version.
inline constexpr const char* kRecordingMagic = "duskhouse recording 2";

// The installed game's files are in share/duskhouse; a build tree leaves this note beside
// its executables (CMakeLists.txt writes it) naming its asset folders.
inline constexpr const char* kShareFolderName = "duskhouse";
inline constexpr const char* kBuildTreeNote = "duskhouse-build-roots.txt";

inline void ApplyGameFacts(engine::EngineConfig& config) {
    config.title = kTitle;
    config.dataFolderName = kDataFolderName;
    config.recordingMagic = kRecordingMagic;
    config.navigationDebugKey = engine::Key::F3;
    config.fullscreenKey = engine::Key::F11;
    config.shareFolderName = kShareFolderName;
    config.buildTreeNote = kBuildTreeNote;
}

// For a program that reads the shipped files before it makes a World with the game's
// facts, or makes Worlds without them (main before its World, tests, benchmarks, fuzz
// targets).
inline void UseGameFileNames() {
    engine::files::SetShippedNames({kShareFolderName, kBuildTreeNote});
}

}  // namespace duskhouse
