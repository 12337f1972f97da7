// Duskhouse: the desktop entry point. Parses flags, starts the engine systems,
// loads the first scene and runs the frame loop (or a fixed number of frames
// headless).

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#ifdef __EMSCRIPTEN__
#include "app/WebMain.h"
#endif

#include "app/GameFacts.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Entry.h"
#include "platform/files/Files.h"
#include "platform/render/RenderSystem.h"
#include "platform/services/Services.h"

namespace {

using namespace engine::flagcheck;

// Where the whole numbers of the flags may go: a day of frames at 60 fps at the most,
// a seed of 64 bits, memory up to 16 TB.
constexpr int64_t kMaxFrames = 60LL * 60 * 60 * 24;
// That is 16777216 MB, and kMaxFrames is 5184000: both fit an int, which the casts in main rely
// on. Raising either past the int range would make those casts lose digits.
constexpr int64_t kMaxMemoryMB = 16LL * 1024 * 1024;

// A check pairs the wording of what is accepted, which PrintHelp shows in brackets, with the test
// itself. Change the two together, or the help will promise something else than the test allows.
engine::FlagCheck LocaleCheck() {
    return {"a language code such as ko, en, ja, zh-TW or zh-CN (any locale: zh-Hant, ko_KR, ...)",
            [](const std::string& s) { return engine::Device::IsKnownLocale(s); }};
}

engine::FlagCheck SeedCheck() {
    return {"a whole number from 0 to 18446744073709551615", [](const std::string& s) {
                uint64_t v = 0;
                auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                // All three conditions are needed: from_chars stops quietly at the first character
                // it cannot use, so "12x" parses as 12 with p short of the end, and a number past
                // 64 bits comes back as an error code. For an unsigned target it takes no sign, so
                // "-1" is refused here, whereas the stoull in main would wrap it round.
                return !s.empty() && ec == std::errc() && p == s.data() + s.size();
            }};
}

// The table of the flags main handles itself. It is a local static, built on the first call, so it
// is ready when the initializer of kAppFlagsRegistered asks for it before main runs. A flag added
// here also needs a branch in main's loop, or it ends up in config.extra like a flag registered
// elsewhere.
const std::vector<engine::FlagInfo>& AppFlags() {
    static const std::vector<engine::FlagInfo> flags = {
        {"--help", "", "print this list and exit", {}},
        {"--version", "", "print the game's version and exit", {}},
        {"--headless",
         "",
         "no window and null audio; runs --frames frames at a fixed frame time, then exits",
         {}},
        {"--frames", "N", "number of frames to run, then exit (headless default 60; windowed: until quit)",
         Integer(0, kMaxFrames)},
        {"--scene", "NAME", "first scene: a scene name (assets/scenes/NAME.json) or a path to a scene file",
         NonEmpty("a scene name or a scene file")},
        {"--data-dir", "DIR",
         "where stored settings live (default: the platform's folder for the game, on Linux "
         "$XDG_DATA_HOME/duskhouse or ~/.local/share/duskhouse)",
         NonEmpty("a folder")},
        {"--assets", "DIR",
         "a folder of source assets (scenes, templates, data) looked in before the game's own",
         NonEmpty("a folder")},
        {"--generated-assets", "DIR",
         "a folder of build-time assets (textures, sounds) looked in before the game's own",
         NonEmpty("a folder")},
        {"--seed", "N", "seed of the random source (default 12345)", SeedCheck()},
        {"--mobile",
         "",
         "behave as a phone (simulated phone services); may be followed by android (default) or ios, "
         "which adds the tracking prompt",
         {}},
        {"--system-memory", "MB", "report this much system memory instead of the machine's",
         Integer(1, kMaxMemoryMB)},
        {"--language", "CODE", "report this system language (ko, en, ja, zh-TW, zh-CN, ...)", LocaleCheck()},
        {"--offline", "", "report no internet connection", {}},
        {"--input-script", "FILE",
         "play this input script (docs/input-scripts.md); headless without --frames, run until it ends",
         NonEmpty("a script file")},
        {"--record", "FILE", "record the run (input, frame times, flags, seed) into FILE for --replay",
         NonEmpty("a file")},
        {"--replay", "FILE",
         "play a recording back (with --headless as fast as possible) and print the digest; settings go "
         "to a temporary folder unless --data-dir is given",
         NonEmpty("a recording file")},
        {"--digest", "", "print a one-line digest of where the run ended", {}},
        {"--fast-forward",
         "",
         "in a window, a script or a replay shows its frames as fast as they are made instead of at their "
         "pace",
         {}},
        {"--autopilot",
         "",
         "the game plays itself (docs/autopilot.md); headless, the run ends at the end (exit 0) or where it "
         "got stuck (exit 1) and prints game time, revives and frames",
         {}},
        {"--autopilot-piece-seconds", "S",
         "game seconds the autopilot may spend on one stretch before it counts as stuck (default 180)",
         Integer(1, 36000)},
        {"--autopilot-trace", "", "the autopilot prints what it sees and where it heads, twice a second", {}},
        {"--slow-frames", "MS",
         "print at the end every frame that took longer than MS milliseconds of real time, with its scene",
         Integer(1, 60000)},
        {"--stats",
         "",
         "print the live object, sequence, tween, audio-source and texture counts at the end",
         {}},
        {"--log-level", "LEVEL", "the least level of log line shown on the terminal (default warning)",
         OneOf({"debug", "info", "warning", "error"})},
        {"--verbose", "", "show every log line on the terminal (--log-level debug)", {}},
    };
    return flags;
}
// The value itself carries nothing; the initializer is there for its side effect, which puts the
// app's flags in the shared registry before main looks them up with FindFlag.
const bool kAppFlagsRegistered = [] {
    for (auto& f : AppFlags()) engine::FlagRegistrar(f.name, f.valueName, f.help, f.check);
    return true;
}();

void PrintHelp() {
    std::printf("Duskhouse - a top-down horror escape game.\n\nUsage: duskhouse [flags]\n\n");
    // The app's own flags first, then the facilities' in name order.
    auto flags = engine::RegisteredFlags();
    // Tells the app's flags from the rest by name, since the registry holds both kinds in one
    // list.
    auto isApp = [](const engine::FlagInfo& f) {
        for (auto& a : AppFlags())
            if (a.name == f.name) return true;
        return false;
    };
    // Two app flags compare as equal, so the stable sort leaves them in the order the registry
    // returned them; a plain sort could shuffle them. A mixed pair puts the app's flag first, and
    // two others go by name.
    std::stable_sort(flags.begin(), flags.end(), [&](const engine::FlagInfo& a, const engine::FlagInfo& b) {
        if (isApp(a) != isApp(b)) return isApp(a);
        return !isApp(a) && a.name < b.name;
    });
    for (auto& f : flags) {
        std::string left = f.name + (f.valueName.empty() ? "" : " " + f.valueName);
        std::string help = f.help;
        if (!f.check.accepted.empty()) help += " [" + f.check.accepted + "]";
        // The left column is padded to 28 characters; a longer flag is not cut but pushes its help
        // text to the right.
        std::printf("  %-28s %s\n", left.c_str(), help.c_str());
    }
}

// The error line for a --scene value that names no scene file, with where names are looked for.
std::optional<std::string> UnknownScene(const std::string& scene, const engine::EngineConfig& config) {
    // Builds the search roots from the asset folders in the config, so it must be called after the
    // flags that set them have been read. Returning nothing means that the scene was found.
    const auto roots = engine::files::RootsFor(config.assetDir, config.generatedAssetDir);
    if (!engine::SceneManager::ResolvePath(scene, roots).empty()) return std::nullopt;
    return "--scene: '" + scene +
           "' is not accepted (no such scene: a name is looked for as scenes/NAME.json in " +
           engine::files::DescribeRoots(roots) + "; a path must name a scene file)";
}

// A run whose requested output was not produced fails, with one line.
[[maybe_unused]] int FinishRun(engine::World& world) {
    // Without a render system there is no output to wait for, and the run counts as successful.
    // The browser branch of main does not call this function, hence the maybe_unused.
    auto* render = world.GetSystem<engine::RenderSystem>();
    if (render && !render->FinishRequestedOutput()) {
        std::fprintf(stderr, "duskhouse: the screenshot was not written (see the log above)\n");
        return 1;
    }
    return 0;
}

}  // namespace

// Goes from flags to a running game in a fixed order: the game's facts fill the config, a replay
// may rewrite the arguments, the flags are applied, the scene name is checked, the session
// prepares, and only then is the world made and its first scene loaded. Each stage can end the
// process early. A refused flag, value or scene name gives 2, scene data that cannot be loaded
// gives 1, and --help and --version give 0.
int main(int argc, char* argv[]) {
    engine::EngineConfig config;
    duskhouse::ApplyGameFacts(config);
    duskhouse::UseGameFileNames();  // a --scene is looked for before the World is made
    config.headless = false;
    std::string scene;
    int frames = 60;
    bool framesGiven = false;
    std::string dataDir;
    // On the heap: in a browser the run outlives main().
    auto sessionOwner = std::make_unique<duskhouse::Session>();
    duskhouse::Session& session = *sessionOwner;
    // Skips argv[0], the program's own name, which the loop below would reject as an unknown flag.
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef __EMSCRIPTEN__
    args = duskhouse::BrowserArguments(std::move(args));
#endif
    // Must come before LoadReplay, which rewrites args: the session keeps the command line as it
    // was given, not the expanded one.
    session.args = args;
    // A replay runs with the recorded flags; a bad recording stops here.
    if (auto code = session.LoadReplay(args)) return *code;

    // Flags are applied from left to right and a later value replaces an earlier one. This is how
    // a replay's command line overrides the recording: with a recorded "--seed 5" followed by
    // "--seed 7", the seed is 7. Switches without a value can only be turned on, not off again.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        const engine::FlagInfo* flag = engine::FindFlag(arg);
        if (!flag) {
            std::fprintf(stderr, "duskhouse: unknown flag '%s' (see --help)\n", arg.c_str());
            return 2;
        }
        std::string value;
        if (!flag->valueName.empty()) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "duskhouse: %s needs a value %s\n", arg.c_str(),
                             flag->valueName.c_str());
                return 2;
            }
            // The next argument is taken as the value even if it begins with '-'. Moving i past it
            // keeps the loop from reading it as a flag.
            value = args[++i];
            if (auto error = engine::CheckFlagValue(*flag, value)) {
                std::fprintf(stderr, "duskhouse: %s\n", error->c_str());
                return 2;
            }
        }
        // The values have passed their checks; a conversion that still fails is a
        // check that is too loose, reported the same way.
        try {
            // Help and version return from inside the loop, so a bad flag before them still ends
            // with 2, while those after them are not looked at.
            if (arg == "--help") {
                PrintHelp();
                return 0;
            } else if (arg == "--version") {
                std::printf("duskhouse %s\n", duskhouse::BuildVersion());
                return 0;
            } else if (arg == "--headless") {
                config.headless = true;
            } else if (arg == "--frames") {
                // The dereference relies on the check made above, whose range of 0 to kMaxFrames
                // also keeps the cast within int.
                frames = static_cast<int>(*engine::ParseWholeNumber(value));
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
                // stoull covers the full 64 bits that SeedCheck lets through.
                config.randomSeed = std::stoull(value);
            } else if (arg == "--mobile") {
                config.mobile = true;
                // The platform is optional, so --mobile is declared without a value and the next
                // argument is only peeked at: "--mobile ios" uses it, while "--mobile --digest"
                // leaves it to the next turn of the loop.
                if (i + 1 < args.size() && args[i + 1][0] != '-') {
                    if (auto error = engine::services::CheckMobilePlatform(args[i + 1])) {
                        std::fprintf(stderr, "duskhouse: %s\n", error->c_str());
                        return 2;
                    }
                    // The increment consumes the platform name, which would otherwise be reported
                    // as an unknown flag.
                    config.extra["mobile"] = args[++i];
                }
            } else if (arg == "--system-memory") {
                config.systemMemoryMB = static_cast<int>(*engine::ParseWholeNumber(value));
            } else if (arg == "--language") {
                config.language = value;
            } else if (arg == "--offline") {
                config.offline = true;
            } else if (arg == "--input-script") {
                session.inputScriptPath = value;
            } else if (arg == "--record") {
                session.recordPath = value;
            } else if (arg == "--replay") {
                // read by LoadReplay
            } else if (arg == "--digest") {
                session.digest = true;
            } else if (arg == "--fast-forward") {
                // Both have to go: with vsync left on, presenting could still hold each frame back
                // to the display's refresh.
                session.paceFrames = false;
                config.vsync = false;
            } else if (arg == "--autopilot") {
                session.autopilot = true;
            } else if (arg == "--autopilot-piece-seconds") {
                session.autopilotPieceSeconds = static_cast<float>(*engine::ParseWholeNumber(value));
            } else if (arg == "--autopilot-trace") {
                session.autopilotTrace = true;
            } else if (arg == "--stats") {
                session.stats = true;
            } else if (arg == "--slow-frames") {
                session.slowFrameMs = static_cast<double>(*engine::ParseWholeNumber(value));
            } else if (arg == "--log-level") {
                // value() throws if the level does not parse, which leads to the handler below and
                // exit code 2. The level takes effect at once, so the last of --log-level and
                // --verbose counts.
                engine::Log::SetConsoleLevel(engine::Log::ParseLevel(value).value());
            } else if (arg == "--verbose") {
                engine::Log::SetConsoleLevel(engine::LogLevel::Debug);
            } else {
                // Flags that other parts registered are passed on under their name without the two
                // dashes: "--name 5" is stored as "name" = "5", and a switch without a value as
                // "1".
                config.extra[arg.substr(2)] = flag->valueName.empty() ? "1" : value;
            }
        } catch (const std::exception&) {
            std::fprintf(stderr, "duskhouse: %s: '%s' is not accepted\n", arg.c_str(), value.c_str());
            return 2;
        }
    }
    // Stored only when asked for, so that the default of 60 cannot be mistaken for a count the
    // user gave.
    if (framesGiven) config.extra["frames"] = std::to_string(frames);
    config.dataDir = dataDir.empty() ? engine::Settings::DefaultDirectory(config.dataFolderName) : dataDir;
    session.frames = frames;
    session.framesGiven = framesGiven;
    // By now config.dataDir is filled in either way, so the session needs this to tell a chosen
    // folder from the default; a replay keeps its settings in a temporary folder only when none
    // was chosen.
    session.dataDirGiven = !dataDir.empty();
    // The game starts at the logo screen, which leads to the title.
    if (scene.empty()) scene = "Logo";
    // A scene that is nowhere is a bad value of --scene, found before anything starts.
    if (auto error = UnknownScene(scene, config)) {
        std::fprintf(stderr, "duskhouse: %s\n", error->c_str());
        return 2;
    }
    // A bad script or recording target stops the run before anything is loaded or stored.
    if (auto code = session.Prepare(config)) return *code;

    // Made after Prepare, which may still change the config, for instance the data folder of a
    // replay. Being declared after sessionOwner, the world is destroyed first on the desktop,
    // while the session still exists.
    auto worldOwner = std::make_unique<engine::World>(config);
    engine::World& world = *worldOwner;
    world.CreateRegisteredSystems();
    try {
        // UnknownScene has only shown that a file exists; its contents can still turn out to be
        // unusable, which is caught here.
        world.scenes().LoadSceneNow(scene);
    } catch (const engine::SceneDataError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

#ifdef __EMSCRIPTEN__
    // Both owners are handed over, because main returns while the frames go on. After the moves
    // the references world and session no longer belong to anything main owns.
    return duskhouse::RunInBrowser(std::move(worldOwner), std::move(sessionOwner), scene);
#else
    // FinishRun is called even when Run reports a failure, so output that was asked for is still
    // completed.
    const int code = session.Run(world, scene);
    const int output = FinishRun(world);
    // The run's own code comes first: 0 with a missing screenshot gives 1, while a run that ended
    // with 2 stays 2 whatever became of the output.
    return code != 0 ? code : output;
#endif
}
