/*
 * Sends each log line first to the live LogCapture objects, then, if the console is on and the
 * level is high enough, to an spdlog logger. The logger writes either to the standard error or to
 * SDL's log and is built when the first line needs it. Settings, captures and the keys of Once
 * share one state behind one mutex. That mutex is not recursive, so code holding it must not call
 * back into the public functions.
 */
#include "platform/core/Log.h"

#include <SDL_log.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace engine {

namespace {

// Lines through SDL's log: logcat on Android, the system log on iOS, the console in a
// browser, where nobody reads the standard error.
class SdlLogSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    // Trace and debug map to SDL's debug, err and critical to its error, and the rest but warn
    // stay info. The payload is passed with its length because it need not end in a null
    // character.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        SDL_LogPriority p = SDL_LOG_PRIORITY_INFO;
        if (msg.level <= spdlog::level::debug) p = SDL_LOG_PRIORITY_DEBUG;
        if (msg.level == spdlog::level::warn) p = SDL_LOG_PRIORITY_WARN;
        if (msg.level >= spdlog::level::err) p = SDL_LOG_PRIORITY_ERROR;
        SDL_LogMessage(SDL_LOG_CATEGORY_APPLICATION, p, "%.*s", static_cast<int>(msg.payload.size()),
                       msg.payload.data());
    }
    // Pure virtual in base_sink, so it has to be defined; this sink keeps no buffer of its own.
    void flush_() override {}
};

#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(__EMSCRIPTEN__)
constexpr bool kSdlLogByDefault = true;
#else
constexpr bool kSdlLogByDefault = false;
#endif

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::set<std::string, std::less<>> onceKeys;
    std::shared_ptr<spdlog::logger> logger;
    bool console = true;
    LogLevel consoleLevel = LogLevel::Warning;
    bool sdl = kSdlLogByDefault;
};
LogState& State() {
    static LogState s;
    return s;
}
// Call with the state's mutex held, as Write does: the lazy creation has no lock of its own.
spdlog::logger& Logger() {
    auto& s = State();
    if (!s.logger) {
        if (s.sdl) {
            // SDL stamps its own time and level; debug lines pass too.
            SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_DEBUG);
            s.logger = std::make_shared<spdlog::logger>("engine", std::make_shared<SdlLogSink>());
        } else {
            s.logger = std::make_shared<spdlog::logger>(
                "engine", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
            s.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        }
        // The logger lets every level from debug up through, because Write has already applied
        // consoleLevel.
        s.logger->set_level(spdlog::level::debug);
    }
    return *s.logger;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Captures come before the console test, so they also get lines the console hides.
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(message)});
    // Relies on the enum running from Debug up to Error: with the least level at Warning, Info is
    // dropped and Error passes.
    if (!s.console || level < s.consoleLevel) return;
    spdlog::level::level_enum l = spdlog::level::info;
    switch (level) {
        case LogLevel::Debug:
            l = spdlog::level::debug;
            break;
        case LogLevel::Info:
            l = spdlog::level::info;
            break;
        case LogLevel::Warning:
            l = spdlog::level::warn;
            break;
        case LogLevel::Error:
            l = spdlog::level::err;
            break;
    }
    // The message is an argument, not the format string, so braces in it are printed as they are.
    Logger().log(l, "{}", message);
}
void Debug(std::string_view m) {
    Write(LogLevel::Debug, m);
}
void Info(std::string_view m) {
    Write(LogLevel::Info, m);
}
void Warning(std::string_view m) {
    Write(LogLevel::Warning, m);
}
void Error(std::string_view m) {
    Write(LogLevel::Error, m);
}
// The inner block releases the mutex before Write locks it again; holding it across the call would
// deadlock. The key counts as seen even if the console then hides the line.
void Once(std::string_view key, LogLevel level, std::string_view message) {
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        if (!s.onceKeys.emplace(key).second) return;
    }
    Write(level, message);
}
void ResetOnce() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.onceKeys.clear();
}
void SetConsole(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
}
void SetConsoleLevel(LogLevel least) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleLevel = least;
}
LogLevel ConsoleLevel() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.consoleLevel;
}
// Matches exactly, in lower case: "Warning" gives nothing.
std::optional<LogLevel> ParseLevel(std::string_view name) {
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warning") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}
void UseSdlLog(bool enabled) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.sdl == enabled) return;
    s.sdl = enabled;
    // Dropping the logger makes the next console line build one with the other sink.
    s.logger.reset();
}
}  // namespace Log

// The state keeps a bare pointer to this object, which the destructor takes out again; copying is
// deleted so that no unregistered twin exists.
LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
}

size_t LogCapture::Count(std::string_view text, bool substring) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) {
        return substring ? l.text.find(text) != std::string::npos : l.text == text;
    }));
}

}  // namespace engine
