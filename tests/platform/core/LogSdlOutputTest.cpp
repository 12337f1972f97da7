/*
 * Checks that lines written through the engine's log reach SDL's log output callback in order,
 * with the matching SDL priority and their text unchanged.
 */
#include <SDL2/SDL_log.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

using namespace engine;

namespace {

struct Heard {
    SDL_LogPriority priority;
    std::string text;
};

void Record(void* userdata, int, SDL_LogPriority priority, const char* message) {
    static_cast<std::vector<Heard>*>(userdata)->push_back({priority, message});
}

}  // namespace

TEST(LogSdlOutput, EveryLevelReachesSdlsLogWithItsPriority) {
    SDL_LogOutputFunction oldFn = nullptr;
    void* oldData = nullptr;
    SDL_LogGetOutputFunction(&oldFn, &oldData);
    std::vector<Heard> heard;
    // SDL keeps the address of `heard`, a local, so the former callback and its data have to be
    // put back before this test returns.
    SDL_LogSetOutputFunction(&Record, &heard);
    Log::SetConsole(true);
    const LogLevel level = Log::ConsoleLevel();
    Log::SetConsoleLevel(LogLevel::Debug);  // every level shown, as --verbose does
    Log::UseSdlLog(true);

    Log::Debug("quiet detail");
    Log::Info("a scene loaded");
    Log::Warning("a sound is missing");
    // The percent sign shows that the text is not taken as a printf format: "100% sure" has to
    // arrive letter for letter.
    Log::Error("a scene is broken: 100% sure");

    Log::UseSdlLog(false);
    Log::SetConsoleLevel(level);
    Log::SetConsole(false);
    SDL_LogSetOutputFunction(oldFn, oldData);
    const std::vector<std::pair<SDL_LogPriority, std::string>> expected = {
        {SDL_LOG_PRIORITY_DEBUG, "quiet detail"},
        {SDL_LOG_PRIORITY_INFO, "a scene loaded"},
        {SDL_LOG_PRIORITY_WARN, "a sound is missing"},
        {SDL_LOG_PRIORITY_ERROR, "a scene is broken: 100% sure"},
    };
    // Stops here on a wrong count, since the loop indexes `heard` by the length of `expected`.
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(heard[i].priority, expected[i].first);
        EXPECT_EQ(heard[i].text, expected[i].second);
    }
}
