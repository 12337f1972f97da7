#pragma once
// The game's log (spdlog underneath). Diagnostic lines are part of the game's
// behaviour, so tests read them through LogCapture.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {
void Debug(std::string_view message);
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);
// Logs `message` only the first time `key` is seen in this process.
void Once(std::string_view key, LogLevel level, std::string_view message);
// Forgets the keys of Once (a new World starts a new run).
void ResetOnce();
// Console output on or off (tests and benchmarks keep the console quiet).
void SetConsole(bool enabled);
// The least level the console shows (warnings by default: a player at a terminal sees
// only what went wrong). Captures record every level whatever this is.
void SetConsoleLevel(LogLevel least);
LogLevel ConsoleLevel();
// "debug", "info", "warning" or "error"; nothing for anything else.
std::optional<LogLevel> ParseLevel(std::string_view name);
// Console lines through SDL's log instead of the standard error (the default on
// Android, iOS and in a browser, where SDL's log is what a developer reads).
void UseSdlLog(bool enabled);
}  // namespace Log

// Records every line logged while it exists (nested captures all record).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<Line>& lines() const { return lines_; }
    // Number of lines equal to `text`, or containing it when `substring`.
    size_t Count(std::string_view text, bool substring = false) const;
    bool Contains(std::string_view text) const { return Count(text, true) > 0; }
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<Line> lines_;
};

}  // namespace engine
