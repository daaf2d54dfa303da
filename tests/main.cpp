#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "game/rewards/TimeManager.h"

int main(int argc, char** argv) {
    // The software GL driver renders on the calling thread: its worker threads can crash the
    // leak checker's thread suspension at exit. Programs the tests start inherit this.
    setenv("LP_NUM_THREADS", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // Scenes with a TimeManager ask for the network time at start; in tests that request never
    // leaves the machine (port 9 on the loopback refuses) unless a test points it at its server.
    TimeManager::defaultNetTimeUrl = "http://127.0.0.1:9/";
    // Tests read the log through LogCapture; the console stays quiet unless asked for.
    const char* show = std::getenv("TAPSTORY_TEST_LOG");
    engine::Log::SetConsole(show && *show == '1');
    return RUN_ALL_TESTS();
}
