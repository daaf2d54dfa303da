#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read the log through LogCapture; the console stays quiet unless asked for.
    const char* show = std::getenv("TAPSTORY_TEST_LOG");
    engine::Log::SetConsole(show && *show == '1');
    return RUN_ALL_TESTS();
}
