#pragma once
// Start-up settings of the engine, filled from the command line by the app and
// directly by tests.

#include <cstdint>
#include <map>
#include <string>

#include "platform/core/BackgroundWork.h"

namespace engine {

struct EngineConfig {
    bool headless = true;                 // no window, null audio, fixed frame time
    float fixedFrameTime = 1.0f / 60.0f;  // seconds per frame when headless
    uint64_t randomSeed = 12345;
    std::string assetDir;           // source assets (scenes, templates, data)
    std::string generatedAssetDir;  // build-time assets (textures, sounds)
    std::string dataDir;            // stored settings live here
    int windowWidth = 1280;
    int windowHeight = 720;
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
};

}  // namespace engine
