// The real program in a real window on a private X server: it shows the tap-to-start panel,
// a click sent through the server reaches the panel's button, and closing the window ends the
// run with its last frame written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "app/VirtualDisplay.h"
#include "engine/render/Texture.h"
#include "support/TestEngine.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::Color;
using testing_support::VirtualDisplay;

constexpr int kWidth = 540, kHeight = 960;
constexpr unsigned long kKeyF12 = 0xffc9;        // X keysym
const Color kBackground{0.19f, 0.3f, 0.47f, 1};  // the fixture camera's default clear colour

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program as a child process with its output in a file; killed if still running at the end.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& log) : log_(log) {
        std::vector<std::string> envAll;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            std::string key = kv.substr(0, kv.find('='));
            bool overridden = key == "WAYLAND_DISPLAY";
            for (auto& o : env) overridden = overridden || o.compare(0, key.size() + 1, key + "=") == 0;
            if (!overridden) envAll.push_back(kv);
        }
        envAll.insert(envAll.end(), env.begin(), env.end());
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (auto& e : envAll) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            dup2(out, 1);
            dup2(out, 2);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    std::string log() const { return ReadFile(log_); }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    // The exit code, or nullopt when it did not end in time (it is killed then).
    std::optional<int> WaitExit(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
        if (running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return std::nullopt;
        }
        return exitCode_;
    }
    // Waits until the log holds `count` lines containing `text` (or the program ends).
    bool WaitForLog(const std::string& text, size_t count, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (Count(text) >= count) return true;
            if (!running() || std::chrono::steady_clock::now() >= deadline) return Count(text) >= count;
            std::this_thread::sleep_for(50ms);
        }
    }
    size_t Count(const std::string& text) const {
        std::string s = log();
        size_t n = 0;
        for (size_t p = s.find(text); p != std::string::npos; p = s.find(text, p + text.size())) ++n;
        return n;
    }

private:
    fs::path log_;
    pid_t pid_ = -1;
    int exitCode_ = -1;
};

// Where an element of the fixture's canvas lands in a kWidth x kHeight picture (pixels from the
// bottom-left, as Texture::GetPixel counts): the elements are centre-anchored, and the
// 1080 x 1920 reference canvas is fitted to the window's width.
struct Spot {
    std::string path;
    int x = 0, y = 0;
};

Spot Locate(const nlohmann::json& scene, const std::string& path) {
    const nlohmann::json* node = nullptr;
    for (auto& r : scene["roots"])
        if (r["name"] == "MainCanvas") node = &r;
    size_t start = 0;
    while (node && start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        const nlohmann::json* next = nullptr;
        if (auto kids = node->find("children"); kids != node->end())
            for (auto& c : *kids)
                if (c["name"] == part) next = &c;
        node = next;
        start = end + 1;
    }
    if (!node) return {path, -1, -1};
    for (auto& s : (*node)["scripts"])
        if (s["type"] == "RectTransform") {
            auto pos = s["fields"]["anchoredPosition"];
            float scale = static_cast<float>(kWidth) / 1080.0f;
            return {path, static_cast<int>(kWidth / 2.0f + pos[0].get<float>() * scale),
                    static_cast<int>(kHeight / 2.0f + pos[1].get<float>() * scale)};
        }
    return {path, -1, -1};
}

bool IsLit(Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; }  // a white image, perhaps tinted by its button
bool IsBackground(Color c) {
    return std::abs(c.r - kBackground.r) < 0.05f && std::abs(c.g - kBackground.g) < 0.05f && std::abs(c.b - kBackground.b) < 0.05f;
}

std::string Describe(const engine::Texture& t, const Spot& s) {
    Color c = t.GetPixel(s.x, s.y);
    return s.path + " at (" + std::to_string(s.x) + ", " + std::to_string(s.y) + ") is (" + std::to_string(c.r) + ", " +
           std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        content = testing_support::SourcePath("tests/fixtures/ui");
        scene = nlohmann::json::parse(ReadFile(content + "/scenes/main.json"));
        tapButton = Locate(scene, "UI/TapToStartPanel/Content/TapToPlayButton");
        tapBackground = Locate(scene, "UI/TapToStartPanel/Content/Background");
        moneyIcon = Locate(scene, "UI/PlayerStatusPanel/Content/MoneyIcon");
        for (auto* s : {&tapButton, &tapBackground, &moneyIcon})
            ASSERT_TRUE(s->x >= 0 && s->x < kWidth && s->y >= 0 && s->y < kHeight) << s->path << " is not on the fixture's canvas";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Presses F12 until a screenshot it saved satisfies `wanted`; the last one read either way.
    std::unique_ptr<engine::Texture> ShotWhen(VirtualDisplay& x, Program& p, const std::function<bool(const engine::Texture&)>& wanted) {
        std::unique_ptr<engine::Texture> shot;
        for (int attempt = 0; attempt < 20 && p.running(); ++attempt) {
            size_t before = p.Count("screenshot saved to ");
            x.PressKey(kKeyF12);
            if (!p.WaitForLog("screenshot saved to ", before + 1, 20s)) continue;
            // The newest "screenshot saved to FILE" line names the file, complete once logged.
            std::string log = p.log();
            size_t at = log.rfind("screenshot saved to ") + std::string("screenshot saved to ").size();
            std::string file = log.substr(at, log.find('\n', at) - at);
            shot = engine::Texture::FromFile(file);
            if (shot && shot->width() == kWidth && shot->height() == kHeight && wanted(*shot)) return shot;
            std::this_thread::sleep_for(200ms);
        }
        return shot;
    }

    fs::path dir;
    std::string content;
    nlohmann::json scene;
    Spot tapButton, tapBackground, moneyIcon;
};

TEST_F(WindowTest, TapToStartTakesAClickSentThroughTheXServerAndClosingTheWindowEndsTheRun) {
    if (VirtualDisplay::XvfbPath().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it): no X server to open the window on";
    VirtualDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(kWidth, kHeight, &why)) << why;

    fs::path end = dir / "end.png";
    // --seconds only bounds a run that hangs; the test ends it by closing the window. The X and
    // GL driver libraries leave allocations behind that the leak checker can't name, so leak
    // checking is off for the child; every other sanitizer check stays on.
    Program p({TAPSTORY_BINARY, "--verbose", "--content", content, "--save-dir", (dir / "save").string(), "--screenshot", end.string(), "--size",
               std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seconds", "120", "--debug", "GameManager", "--debug", "Window"},
              {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0", "TAPSTORY_QUIET=0"}, dir / "log.txt");

    VirtualDisplay::WindowInfo w = x.WaitForWindow("Tapstory", 90s);
    ASSERT_NE(w.id, 0u) << "no window appeared: " << p.log();
    EXPECT_EQ(w.width, kWidth);
    EXPECT_EQ(w.height, kHeight);
    x.Focus(w);
    // The pointer rests away from every element, so no hover tint is seen before the click.
    x.MovePointer(w, 2, 2);

    // The game starts on the tap-to-start panel (it grows in over a quarter second).
    auto panelShown = [&](const engine::Texture& t) {
        return IsLit(t.GetPixel(tapButton.x, tapButton.y)) && IsLit(t.GetPixel(tapBackground.x, tapBackground.y));
    };
    std::unique_ptr<engine::Texture> first = ShotWhen(x, p, panelShown);
    ASSERT_TRUE(first) << "F12 saved no screenshot: " << p.log();
    ASSERT_EQ(first->width(), kWidth);
    ASSERT_EQ(first->height(), kHeight);
    EXPECT_TRUE(IsLit(first->GetPixel(tapButton.x, tapButton.y))) << Describe(*first, tapButton);
    EXPECT_TRUE(IsLit(first->GetPixel(tapBackground.x, tapBackground.y))) << Describe(*first, tapBackground);
    EXPECT_TRUE(IsBackground(first->GetPixel(moneyIcon.x, moneyIcon.y)))
        << "the player stats are hidden before the start: " << Describe(*first, moneyIcon);
    EXPECT_TRUE(IsBackground(first->GetPixel(3, 3))) << Describe(*first, {"corner", 3, 3});
    EXPECT_EQ(p.Count("OnClick_TapToStart"), 0u) << "started before any click: " << p.log();

    // A press and release on the button, in window pixels from the top-left.
    x.Click(w, tapButton.x, kHeight - 1 - tapButton.y);
    ASSERT_TRUE(p.WaitForLog("GameManager: OnClick_TapToStart", 1, 30s)) << "the click did not reach the button: " << p.log();

    // The panel goes at once; the player stats come in.
    auto started = [&](const engine::Texture& t) {
        return IsBackground(t.GetPixel(tapButton.x, tapButton.y)) && IsLit(t.GetPixel(moneyIcon.x, moneyIcon.y));
    };
    std::unique_ptr<engine::Texture> after = ShotWhen(x, p, started);
    ASSERT_TRUE(after) << p.log();
    EXPECT_TRUE(IsBackground(after->GetPixel(tapButton.x, tapButton.y))) << Describe(*after, tapButton);
    EXPECT_TRUE(IsBackground(after->GetPixel(tapBackground.x, tapBackground.y))) << Describe(*after, tapBackground);
    EXPECT_TRUE(IsLit(after->GetPixel(moneyIcon.x, moneyIcon.y))) << Describe(*after, moneyIcon);

    x.RequestClose(w);
    std::optional<int> code = p.WaitExit(60s);
    ASSERT_TRUE(code) << "closing the window did not end the run: " << p.log();
    EXPECT_EQ(*code, 0) << p.log();
    std::string log = p.log();
    EXPECT_EQ(log.find("running headless"), std::string::npos) << log;
    EXPECT_EQ(p.Count("OnClick_TapToStart"), 1u) << "one click, one start: " << log;
    EXPECT_EQ(p.Count("Window: first frame shown"), 1u) << "--debug Window times the start once: " << log;

    // --screenshot holds the last frame: the game as it was when the window closed.
    auto last = engine::Texture::FromFile(end.string());
    ASSERT_TRUE(last) << "no --screenshot written: " << log;
    EXPECT_EQ(last->width(), kWidth);
    EXPECT_EQ(last->height(), kHeight);
    EXPECT_TRUE(IsBackground(last->GetPixel(tapButton.x, tapButton.y))) << Describe(*last, tapButton);
    EXPECT_TRUE(IsLit(last->GetPixel(moneyIcon.x, moneyIcon.y))) << Describe(*last, moneyIcon);
}

}  // namespace

namespace {

// The shipped game in a window: the tap-to-start screen ("TAP TO PLAY" in white low on the
// screen, no status bar), then a click through the X server starts the level and the status
// bar comes in at the top right.
TEST_F(WindowTest, TheShippedGameStartsOnTapToStartAndAClickStartsTheLevel) {
    if (VirtualDisplay::XvfbPath().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    VirtualDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(kWidth, kHeight, &why)) << why;
    Program p({TAPSTORY_BINARY, "--verbose", "--content", testing_support::SourcePath("content"), "--save-dir", (dir / "save").string(), "--size",
               std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seconds", "120", "--debug", "GameManager"},
              {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"}, dir / "log.txt");
    VirtualDisplay::WindowInfo w = x.WaitForWindow("Tapstory", 90s);
    ASSERT_NE(w.id, 0u) << "no window appeared: " << p.log();
    x.Focus(w);
    x.MovePointer(w, 2, 2);

    // "TAP TO PLAY": white glyphs in a band about a fifth of the way up the screen.
    auto titleInk = [](const engine::Texture& t) {
        int n = 0;
        for (int y = 150; y < 260; ++y)
            for (int xx = 60; xx < 480; ++xx) n += IsLit(t.GetPixel(xx, y)) ? 1 : 0;
        return n;
    };
    const Spot chip{"PlayerStatusPanel money chip", 500, kHeight - 30};
    auto dark = [](Color c) { return c.r < 0.5f && c.g < 0.5f && c.b < 0.5f; };
    auto first = ShotWhen(x, p, [&](const engine::Texture& t) { return titleInk(t) > 400; });
    ASSERT_TRUE(first) << "F12 saved no screenshot: " << p.log();
    EXPECT_GT(titleInk(*first), 400) << "no TAP TO PLAY on the first screen";
    EXPECT_FALSE(dark(first->GetPixel(chip.x, chip.y))) << "the status bar is hidden before the start: " << Describe(*first, chip);

    x.Click(w, kWidth / 2, kHeight / 2);  // the whole screen is the tap-to-start button
    ASSERT_TRUE(p.WaitForLog("GameManager: OnClick_TapToStart", 1, 30s)) << "the click did not start the level: " << p.log();
    auto after = ShotWhen(x, p, [&](const engine::Texture& t) { return dark(t.GetPixel(chip.x, chip.y)); });
    ASSERT_TRUE(after) << p.log();
    EXPECT_TRUE(dark(after->GetPixel(chip.x, chip.y))) << "the status bar shows once playing: " << Describe(*after, chip);

    x.RequestClose(w);
    std::optional<int> code = p.WaitExit(60s);
    ASSERT_TRUE(code) << "closing the window did not end the run: " << p.log();
    EXPECT_EQ(*code, 0) << p.log();
}

// The shipped game in a window: the side button opens the upgrades, a click through the X
// server buys one (its button turns from the affordable green to the striped grey), and the
// three bonus offers come up under the money chip. Frames of 0.25 s bring the offers (30 to 40 s
// of game time) within a few seconds. TAPSTORY_SCREENS_DIR keeps the pictures.
TEST_F(WindowTest, TheShippedGameSellsAnUpgradeAndShowsTheBonusOffers) {
    if (VirtualDisplay::XvfbPath().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    VirtualDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(kWidth, kHeight, &why)) << why;
    Program p({TAPSTORY_BINARY, "--verbose", "--content", testing_support::SourcePath("content"), "--save-dir", (dir / "save").string(), "--size",
               std::to_string(kWidth) + "x" + std::to_string(kHeight), "--fixed-dt", "0.25", "--seconds", "600", "--debug", "GameManager"},
              {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"}, dir / "log.txt");
    VirtualDisplay::WindowInfo w = x.WaitForWindow("Tapstory", 90s);
    ASSERT_NE(w.id, 0u) << "no window appeared: " << p.log();
    x.Focus(w);
    x.MovePointer(w, 2, 2);
    auto keep = [&](const engine::Texture& t, const std::string& name) {
        if (const char* d = std::getenv("TAPSTORY_SCREENS_DIR")) {
            fs::create_directories(d);
            t.SavePNG((fs::path(d) / name).string());
        }
    };

    // Window pixels (from the bottom-left) of the layout's centres: the reference canvas at half size.
    const Spot up{"GeneralUpButton", 55, 595}, amount{"AmountUpgradeButton", 97, 355};
    const Spot offers[] = {{"BoostOffer", 478, 825}, {"AutoTapOffer", 405, 825}, {"VipOffer", 333, 825}};
    auto near = [](Color c, Color want) {
        return std::abs(c.r - want.r) < 0.12f && std::abs(c.g - want.g) < 0.12f && std::abs(c.b - want.b) < 0.12f;
    };
    const Color green{0.21f, 0.77f, 0.42f, 1}, orange{1, 0.54f, 0.24f, 1}, blue{0.3f, 0.55f, 1, 1}, purple{0.54f, 0.36f, 0.96f, 1};

    // The start screen first, then a click on the side button.
    // Wait for the button's own full colour: while it fades in, a click under load can reach the
    // tap-to-start screen behind it and start the level instead.
    auto start = ShotWhen(x, p, [&](const engine::Texture& t) { return near(t.GetPixel(up.x, up.y), purple); });
    ASSERT_TRUE(start) << p.log();
    std::this_thread::sleep_for(500ms);
    // A click that lands while the side buttons still pop in can miss: click again until it opens.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        x.Click(w, up.x, kHeight - 1 - up.y);
        std::this_thread::sleep_for(1s);
        auto shot = ShotWhen(x, p, [](const engine::Texture&) { return true; });
        opened = shot && near(shot->GetPixel(amount.x, amount.y), green);
    }
    ASSERT_TRUE(opened) << "the side button did not open the upgrades: " << p.log();
    auto open = ShotWhen(x, p, [&](const engine::Texture& t) {
        return near(t.GetPixel(amount.x, amount.y), green) && near(t.GetPixel(offers[0].x, offers[0].y), orange) &&
               near(t.GetPixel(offers[1].x, offers[1].y), blue) && near(t.GetPixel(offers[2].x, offers[2].y), purple);
    });
    ASSERT_TRUE(open) << p.log();
    keep(*open, "window_upgrades_and_offers.png");
    EXPECT_TRUE(near(open->GetPixel(amount.x, amount.y), green)) << Describe(*open, amount);
    for (const Spot& o : offers) EXPECT_FALSE(IsBackground(open->GetPixel(o.x, o.y))) << Describe(*open, o);
    EXPECT_EQ(p.Count("OnClick_TapToStart"), 0u) << "the side button must not start the level: " << p.log();

    x.Click(w, amount.x, kHeight - 1 - amount.y);
    ASSERT_TRUE(p.WaitForLog("GameManager: OnEvent_UpgradeBuyed", 1, 30s)) << "the click bought nothing: " << p.log();
    auto bought = ShotWhen(x, p, [&](const engine::Texture& t) { return !near(t.GetPixel(amount.x, amount.y), green); });
    ASSERT_TRUE(bought) << p.log();
    keep(*bought, "window_upgrade_bought.png");
    EXPECT_FALSE(near(bought->GetPixel(amount.x, amount.y), green)) << "220 is too dear with 100 left: " << Describe(*bought, amount);

    x.RequestClose(w);
    std::optional<int> code = p.WaitExit(60s);
    ASSERT_TRUE(code) << p.log();
    EXPECT_EQ(*code, 0) << p.log();
}

// Content that cannot be played ends the start with its error, though the window was being
// made while it loaded: exit code 2, the reason, and no window was shown.
TEST_F(WindowTest, ContentThatFailsEndsTheStartWithItsReasonAndShowsNoWindow) {
    if (VirtualDisplay::XvfbPath().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs it)";
    VirtualDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(kWidth, kHeight, &why)) << why;
    const fs::path broken = dir / "content";
    fs::copy(content, broken, fs::copy_options::recursive);
    nlohmann::json bad = scene;
    bad["roots"][0]["scripts"] = nlohmann::json::array({{{"type", "NoSuchScript"}}});
    std::ofstream(broken / "scenes" / "main.json") << bad.dump(2);
    Program p({TAPSTORY_BINARY, "--content", broken.string(), "--save-dir", (dir / "save").string(), "--seconds", "30"},
              {"DISPLAY=" + x.name(), "SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"}, dir / "log.txt");
    EXPECT_EQ(x.WaitForWindow("Tapstory", 3s).id, 0u) << p.log();
    std::optional<int> code = p.WaitExit(60s);
    ASSERT_TRUE(code) << p.log();
    EXPECT_EQ(*code, 2) << p.log();
    EXPECT_NE(p.log().find("NoSuchScript"), std::string::npos) << p.log();
}

}  // namespace
