/*
 * Sends each message to the live captures and then, if enabled, to a coloured stderr logger.
 * Everything shares one LogState, whose mutex guards the captures, the Once keys, the console
 * switch and the lazily made logger. LogCapture objects add themselves to that state when built
 * and leave it when destroyed.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <set>

namespace engine {

namespace {
struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::set<std::string, std::less<>> onceKeys;
    std::shared_ptr<spdlog::logger> logger;
    bool console = true;
};
LogState& State() {
    // Built on first use, so static initialisers in other files can log too.
    static LogState s;
    return s;
}
// Takes no lock itself; Write calls it with the mutex held, so the logger is made only once.
spdlog::logger& Logger() {
    auto& s = State();
    if (!s.logger) {
        s.logger = std::make_shared<spdlog::logger>("duskhouse",
                                                    std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        s.logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // spdlog loggers start at info, which would drop Debug lines.
        s.logger->set_level(spdlog::level::debug);
    }
    return *s.logger;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Captures come before the console check, so they record with the console off too.
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(message)});
    if (!s.console) return;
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
    // The message is an argument and not the format, so braces in it print as they are.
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
void Once(std::string_view key, LogLevel level, std::string_view message) {
    {
        // The inner block frees the mutex before Write locks it again; std::mutex is not
        // recursive, so keeping it would deadlock.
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
}  // namespace Log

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
