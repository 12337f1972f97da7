#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameFacts.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "support/Folders.h"
#include "support/Process.h"

int main(int argc, char** argv) {
    // Tests read the log through LogCapture; the console stays quiet.
    engine::Log::SetConsole(false);
    // Run from the build tree: the shipped files are the build's asset folders.
    duskhouse::UseGameFileNames();
    // A temporary folder of this process's own: tests name their files after
    // themselves, so two runs at once (two checkouts, or ctest and a developer) must
    // not share one.
    namespace fs = std::filesystem;
    const fs::path own = engine::os::MakeTempDirectory("duskhouse-tests-");
    std::error_code ec;
    if (own.empty()) ec = std::make_error_code(std::errc::io_error);
    // TMPDIR on POSIX, TMP on Windows.
    if (!ec) testsupport::SetEnv("TMPDIR", engine::os::Utf8(own));
    if (!ec) testsupport::SetEnv("TMP", engine::os::Utf8(own));
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!ec) testsupport::RemoveTree(own);
    return result;
}
