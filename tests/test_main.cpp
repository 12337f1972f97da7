#include <gtest/gtest.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
    // Tests read the log through LogCapture; the console stays quiet.
    engine::Log::SetConsole(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
