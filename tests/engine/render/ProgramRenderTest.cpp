// The real program drawing the sample scene: headless through EGL, and in a window under a
// virtual display. Both write their last frame with --screenshot.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;

struct Shot {
    int exitCode = -1;
    std::unique_ptr<engine::Texture> png;
    std::string log;
};

// Runs the program with the sample content; `env` is prefixed to the command line.
Shot RunProgram(const fs::path& dir, const std::string& env, const std::string& flags) {
    Shot s;
    fs::path png = dir / "shot.png", log = dir / "log.txt";
    std::string cmd = env + " '" TAPSTORY_BINARY "' --content '" + testing_support::SourcePath("tests/fixtures/render/sample") +
                      "' --save-dir '" + (dir / "save").string() + "' --screenshot '" + png.string() + "' " + flags + " >'" + log.string() +
                      "' 2>&1";
    int rc = std::system(cmd.c_str());
    s.exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(log);
    s.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (fs::exists(png)) s.png = engine::Texture::FromFile(png.string());
    return s;
}

bool IsRed(Color c) { return c.r > 0.5f && c.g < 0.15f && c.b < 0.15f; }
bool IsBlue(Color c) { return c.b > 0.9f && c.r < 0.05f && c.g < 0.05f; }

class ProgramRenderTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A display for the window: the one we run under, else a virtual one of our own.
    std::string Display() {
        if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
        if (!fs::exists("/usr/bin/Xvfb")) return "";
        int n = 90 + static_cast<int>(getpid() % 100);
        while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) ++n;
        std::string disp = ":" + std::to_string(n);
        xvfb = fork();
        if (xvfb == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/Xvfb", "Xvfb", disp.c_str(), "-screen", "0", "800x1000x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) ? disp : "";
    }
    fs::path dir;
    pid_t xvfb = -1;
};

TEST_F(ProgramRenderTest, HeadlessScreenshotShowsTheSampleScene) {
    Shot s = RunProgram(dir, "", "--headless --frames 3");
    ASSERT_EQ(s.exitCode, 0) << s.log;
    if (!s.png && s.log.find("no offscreen GL") != std::string::npos) GTEST_SKIP() << s.log;
    ASSERT_TRUE(s.png) << "no screenshot written: " << s.log;
    // Headless frames have the window's size: 540 x 960 unless --size says otherwise.
    EXPECT_EQ(s.png->width(), 540);
    EXPECT_EQ(s.png->height(), 960);
    int w = s.png->width(), h = s.png->height();
    EXPECT_TRUE(IsRed(s.png->GetPixel(w / 2, h / 2)));
    EXPECT_TRUE(IsBlue(s.png->GetPixel(4, 4)));
}

TEST_F(ProgramRenderTest, HeadlessRunWithoutScreenshotDrawsNothingAndSaysNothing) {
    fs::path log = dir / "log.txt";
    std::string cmd = "'" TAPSTORY_BINARY "' --headless --frames 2 --content '" +
                      testing_support::SourcePath("tests/fixtures/render/sample") + "' --save-dir '" + (dir / "save").string() + "' >'" +
                      log.string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 0);
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("GL"), std::string::npos) << text;
}

TEST_F(ProgramRenderTest, WindowOnAVirtualDisplayShowsTheSampleScene) {
    std::string display = Display();
    if (display.empty()) GTEST_SKIP() << "no display and no Xvfb";
    // The X and GL driver libraries SDL loads leave allocations behind after they are unloaded,
    // where the leak checker can't name them: leak checking is off for this run only.
    Shot s = RunProgram(dir, "DISPLAY=" + display + " ASAN_OPTIONS=detect_leaks=0", "--frames 10 --size 270x480");
    ASSERT_EQ(s.exitCode, 0) << s.log;
    ASSERT_TRUE(s.png) << "no screenshot written: " << s.log;
    EXPECT_EQ(s.log.find("running headless"), std::string::npos) << "the window did not open: " << s.log;
    // The window's drawable is the engine's screen: the picture has the window's size.
    EXPECT_EQ(s.png->width(), 270);
    EXPECT_EQ(s.png->height(), 480);
    EXPECT_TRUE(IsRed(s.png->GetPixel(135, 240)));
    EXPECT_TRUE(IsBlue(s.png->GetPixel(3, 3)));
}

TEST_F(ProgramRenderTest, WithoutADisplayTheWindowRunFallsBackToHeadlessInOneLine) {
    Shot s = RunProgram(dir, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "--frames 3");
    ASSERT_EQ(s.exitCode, 0) << s.log;
    EXPECT_NE(s.log.find("running headless"), std::string::npos) << s.log;
    size_t lines = static_cast<size_t>(std::count(s.log.begin(), s.log.end(), '\n'));
    EXPECT_EQ(lines, 1u) << s.log;
    ASSERT_TRUE(s.png) << "the headless fallback still writes the screenshot: " << s.log;
    EXPECT_TRUE(IsRed(s.png->GetPixel(s.png->width() / 2, s.png->height() / 2)));
}

TEST_F(ProgramRenderTest, WithoutEglTheHeadlessRunGoesOnAndSaysSoOnce) {
    // No EGL vendor library: the surfaceless platform is gone, as on a machine without Mesa.
    Shot s =
        RunProgram(dir, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json __EGL_VENDOR_LIBRARY_DIRS=/nonexistent", "--headless --frames 3");
    EXPECT_EQ(s.exitCode, 0) << s.log;
    EXPECT_FALSE(s.png);
    EXPECT_NE(s.log.find("no screenshot will be written"), std::string::npos) << s.log;
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), '\n'), 1) << s.log;
}

}  // namespace
