#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
    // Tests read the log through LogCapture; the console stays quiet.
    engine::Log::SetConsole(false);
    // A temporary folder of this process's own: tests name their files after
    // themselves, so two runs at once (two checkouts, or ctest and a developer) must
    // not share one.
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path();
    const fs::path own = base / ("duskhouse-tests-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(own, ec);
    if (!ec) ::setenv("TMPDIR", own.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!ec) fs::remove_all(own, ec);
    return result;
}
