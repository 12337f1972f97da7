#pragma once
// Start-up settings of the engine, filled from the command line by the app and
// directly by tests.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/core/BackgroundWork.h"

namespace engine {

enum class Key : uint32_t;  // platform/input/Input.h

struct EngineConfig {
    bool headless = true;                 // no window, null audio, fixed frame time
    float fixedFrameTime = 1.0f / 60.0f;  // seconds per frame when headless
    uint64_t randomSeed = 12345;
    std::string assetDir;           // source assets (scenes, templates, data)
    std::string generatedAssetDir;  // build-time assets (textures, sounds)
    std::string dataDir;            // stored settings live here
    int windowWidth = 1280;
    int windowHeight = 720;
    bool vsync = true;        // a window's frames wait for the display's refresh
    bool mobile = false;      // --mobile: behave as a phone
    int systemMemoryMB = -1;  // --system-memory; -1: read from the machine
    std::string language;     // --language; empty: the system's
    bool offline = false;     // --offline
    // Stepped unless the caller asks otherwise, so a world gives the same result on any
    // machine at any load; windowed play asks for Real, replays for Replayed.
    BackgroundMode backgroundWork = BackgroundMode::Stepped;
    // Replays pass each recorded frame time to World::Frame, also headless.
    bool frameTimeFromCaller = false;
    std::map<std::string, std::string> extra;  // facility-specific flags

    // What the game tells the engine about itself (the app fills these in main.cpp; the
    // engine names no game, so left empty a window is untitled and the keys do nothing).
    std::string title;                      // the window's title and the app's name in system prompts
    std::string dataFolderName;             // the folder under the user's data directory (Settings)
    std::string recordingMagic;             // the first line of a recording (InputRecording)
    std::optional<Key> navigationDebugKey;  // shows the navigation surface on the desktop
    std::optional<Key> fullscreenKey;       // toggles fullscreen (Alt+Enter does too)
    // Where the shipped files are (platform/files): the install's folder under share/ and
    // the note a build tree leaves beside its executables. Left empty, a World keeps the
    // names the program set (files::SetShippedNames).
    std::string shareFolderName;
    std::string buildTreeNote;
};

}  // namespace engine
