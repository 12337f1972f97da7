// Duskhouse: the desktop entry point. Parses flags, starts the engine systems,
// loads the first scene and runs the frame loop (or a fixed number of frames
// headless).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/EngineConfig.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"

namespace {

const engine::FlagInfo kAppFlags[] = {
    {"--help", "", "print this list and exit"},
    {"--headless", "", "no window and null audio; runs --frames frames at a fixed frame time, then exits"},
    {"--frames", "N", "number of frames to run headless (default 60)"},
    {"--scene", "NAME", "first scene: a scene name (assets/scenes/NAME.json) or a path to a scene file"},
    {"--data-dir", "DIR",
     "where stored settings live (default $XDG_DATA_HOME/duskhouse or ~/.local/share/duskhouse)"},
    {"--assets", "DIR", "source asset folder (scenes, templates, data)"},
    {"--generated-assets", "DIR", "build-time asset folder (textures, sounds)"},
    {"--seed", "N", "seed of the random source (default 12345)"},
    {"--mobile", "", "behave as a phone (simulated phone services)"},
    {"--system-memory", "MB", "report this much system memory instead of the machine's"},
    {"--language", "CODE", "report this system language (ko, en, ja, zh-TW, zh-CN, ...)"},
    {"--offline", "", "report no internet connection"},
    {"--input-script", "FILE",
     "play this input script (docs/input-scripts.md); headless without --frames, run until it ends"},
};
const bool kAppFlagsRegistered = [] {
    for (auto& f : kAppFlags) engine::FlagRegistrar(f.name, f.valueName, f.help);
    return true;
}();

void PrintHelp() {
    std::printf("Duskhouse - a top-down horror escape game.\n\nUsage: duskhouse [flags]\n\n");
    // The app's own flags first, then the facilities' in name order.
    auto flags = engine::RegisteredFlags();
    auto isApp = [](const engine::FlagInfo& f) {
        for (auto& a : kAppFlags)
            if (a.name == f.name) return true;
        return false;
    };
    std::stable_sort(flags.begin(), flags.end(), [&](const engine::FlagInfo& a, const engine::FlagInfo& b) {
        if (isApp(a) != isApp(b)) return isApp(a);
        return !isApp(a) && a.name < b.name;
    });
    for (auto& f : flags) {
        std::string left = f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        std::printf("  %-28s %s\n", left.c_str(), f.help.c_str());
    }
}

const engine::FlagInfo* FindFlag(const std::string& name) {
    for (auto& f : engine::RegisteredFlags())
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    engine::EngineConfig config;
    config.headless = false;
    std::string scene;
    int frames = 60;
    bool framesGiven = false;
    std::string dataDir;
    std::string inputScriptPath;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const engine::FlagInfo* flag = FindFlag(arg);
        if (!flag) {
            std::fprintf(stderr, "duskhouse: unknown flag '%s' (see --help)\n", arg.c_str());
            return 2;
        }
        std::string value;
        if (!flag->valueName.empty()) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "duskhouse: %s needs a value %s\n", arg.c_str(),
                             flag->valueName.c_str());
                return 2;
            }
            value = argv[++i];
        }
        try {
            if (arg == "--help") {
                PrintHelp();
                return 0;
            } else if (arg == "--headless") {
                config.headless = true;
            } else if (arg == "--frames") {
                frames = std::stoi(value);
                framesGiven = true;
            } else if (arg == "--scene") {
                scene = value;
            } else if (arg == "--data-dir") {
                dataDir = value;
            } else if (arg == "--assets") {
                config.assetDir = value;
            } else if (arg == "--generated-assets") {
                config.generatedAssetDir = value;
            } else if (arg == "--seed") {
                config.randomSeed = std::stoull(value);
            } else if (arg == "--mobile") {
                config.mobile = true;
            } else if (arg == "--system-memory") {
                config.systemMemoryMB = std::stoi(value);
            } else if (arg == "--language") {
                config.language = value;
            } else if (arg == "--offline") {
                config.offline = true;
            } else if (arg == "--input-script") {
                inputScriptPath = value;
            } else {
                config.extra[arg.substr(2)] = flag->valueName.empty() ? "1" : value;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "duskhouse: bad value '%s' for %s\n", value.c_str(), arg.c_str());
            return 2;
        }
    }
    if (framesGiven) config.extra["frames"] = std::to_string(frames);
    config.dataDir = dataDir.empty() ? engine::Settings::DefaultDirectory() : dataDir;

    // A script that does not read stops the run before anything is loaded or stored.
    std::optional<engine::InputScript> inputScript;
    if (!inputScriptPath.empty()) {
        try {
            inputScript = engine::InputScript::Load(inputScriptPath);
        } catch (const engine::InputScriptError& e) {
            std::fprintf(stderr, "duskhouse: %s\n", e.what());
            return 2;
        }
    }

    engine::World world(config);
    if (scene.empty()) {
        // The logo screen when the content has one; until then the playable test room.
        for (const char* candidate : {"Logo", "PlayerRoom"})
            if (!world.scenes().ResolvePath(candidate).empty()) {
                scene = candidate;
                break;
            }
        if (scene.empty()) scene = "Logo";
    }
    world.CreateRegisteredSystems();
    try {
        world.scenes().LoadSceneNow(scene);
    } catch (const engine::SceneDataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    if (config.headless && inputScript && !framesGiven) {
        try {
            engine::RunInputScript(world, *inputScript);
        } catch (const engine::InputScriptError& e) {
            std::fprintf(stderr, "duskhouse: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::optional<engine::InputScriptPlayer> player;
    if (inputScript) player.emplace(world, std::move(*inputScript));

    if (config.headless) {
        for (int i = 0; i < frames && !world.quitRequested(); ++i) {
            if (player) player->BeforeFrame();
            world.Frame();
        }
        return 0;
    }

    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!world.quitRequested()) {
        auto now = Clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        if (player) player->BeforeFrame();
        world.Frame(dt);
        int fps = world.time().targetFrameRate;
        if (fps > 0) {
            // vsync usually paces us; this caps the rate where it does not.
            auto next =
                now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
    return 0;
}
