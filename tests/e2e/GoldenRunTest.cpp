// The golden run: the shipped game played by the bot with a fixed seed and frame time, its state
// hashed every kEvery frames and compared with the hashes kept in tests/golden/. It catches what
// no single test sees: a changed order of hooks, a timing shift, an animation that now ends a
// frame later. A change that alters the run on purpose rewrites the files with
// scripts/update-golden.sh (the test build, which is where they are checked) in the same commit.
//
// What is hashed is the game's state only, written as text first: each scene node's path,
// active flag and local transform, each script's type and enabled flag, each animator's current
// and next state, each text widget's text, every stored value, and the bot's lines. Object ids
// and addresses are left out (they change with unrelated code), floats are rounded to a
// thousandth so that a last-bit difference between builds does not count, and no wall clock
// counts: the frame time is fixed, the device's clocks are driven by the game's time and the
// network is away.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/platform/reachability/Reachability.h"
#include "engine/ui/Text.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/rewards/TimeManager.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEvery = 30;         // frames between two samples
constexpr int kMaxFrames = 60000;  // per run; the bot's own watchdog fires long before
constexpr uint64_t kSeed = 20261224;

struct GoldenCase {
    const char* name;  // also the file's name under tests/golden/
    AutoPlayer::Answer answer;
    int levels;
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

struct Sample {
    std::string frame;  // frame number, or "end <frame>" for the last frame of the run
    std::string hash;
};

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// A float rounded to a thousandth, written as an integer; -0 and 0 read alike.
void Put(std::ostringstream& out, float v) {
    if (!std::isfinite(v)) {
        out << ' ' << (std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"));
        return;
    }
    long long q = std::llround(static_cast<double>(v) * 1000.0);
    out << ' ' << (q == 0 ? 0 : q);
}

std::string StateText(engine::Engine& eng, const AutoPlayer& bot) {
    std::ostringstream out;
    for (engine::Scene* scene : eng.loadedScenes()) {
        out << "scene " << scene->name() << '\n';
        for (auto& root : scene->roots())
            root->Walk(
                [&](engine::Node& n) {
                    out << n.Path() << (n.activeSelf() ? " on" : " off");
                    engine::Vec3 p = n.transform.localPosition(), s = n.transform.localScale();
                    engine::Quat r = n.transform.localRotation();
                    for (float v : {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z}) Put(out, v);
                    out << '\n';
                    for (auto& script : n.scripts()) {
                        out << "  " << script->TypeName() << (script->enabled() ? " on" : " off");
                        if (auto* a = dynamic_cast<engine::Animator*>(script.get())) {
                            if (a->isActiveAndEnabled()) {
                                out << " state " << a->GetCurrentStateName() << " next " << a->GetNextAnimatorStateInfo().name;
                                Put(out, a->GetCurrentAnimatorStateInfo().normalizedTime);
                            }
                        } else if (auto* t = dynamic_cast<engine::Text*>(script.get())) {
                            out << " \"" << t->text << '"';
                        }
                        out << '\n';
                    }
                },
                true);
    }
    for (auto& e : engine::SettingsStore::Current().Entries()) out << "stored " << e.key << ' ' << e.kind << ' ' << e.value << '\n';
    for (auto& l : bot.lines()) out << "bot " << l << '\n';
    return out.str();
}

std::vector<Sample> ReadGolden(const fs::path& file) {
    std::vector<Sample> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        auto cut = line.rfind(' ');
        if (cut == std::string::npos) continue;
        out.push_back({line.substr(0, cut), line.substr(cut + 1)});
    }
    return out;
}

class GoldenRun : public testing_support::EngineTest, public testing::WithParamInterface<GoldenCase> {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
};

TEST_P(GoldenRun, MatchesTheRecordedHashes) {
    const GoldenCase& c = GetParam();
    // The program's own window size and a fixed seed, on a fresh engine.
    eng.reset();
    eng = std::make_unique<engine::Engine>(
        engine::EngineSettings{.fixedFrameTime = dt, .screenWidth = 540, .screenHeight = 960, .seed = kSeed});
    // The device's clocks follow the game's own time and the network is away, so timers,
    // time stamps and the network time read the same in every run (an answer from a time
    // server would arrive in whichever frame the network allows).
    const auto epoch = engine::Clock::SystemPoint(std::chrono::sys_days(std::chrono::year(2026) / 1 / 1));
    auto sinceStart = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(engine::Time::unscaledTime()));
    };
    engine::Clock::SetUtcSource([=] { return epoch + sinceStart(); });
    engine::Clock::SetSteadySource([=] { return engine::Clock::SteadyPoint() + sinceStart(); });
    engine::Clock::SetUtcOffset(std::chrono::seconds(0));
    engine::Reachability::SetProvider([] { return engine::NetworkReachability::NotReachable; });
    TimeManager::netTimeUrl = "offline:";  // fails in the next frame, without a transfer

    engine::SceneLoader::InstallProject();
    eng->LoadScene(0);
    AutoPlayer* bot = AutoPlayer::Start({.levels = c.levels, .answer = c.answer});
    bot->output = [](const std::string&) {};

    std::vector<Sample> got;
    std::vector<std::string> texts;  // the state text of each sample, for the failure report
    auto sample = [&](const std::string& frame) {
        texts.push_back(StateText(*eng, *bot));
        got.push_back({frame, Hex(Fnv1a(texts.back()))});
    };
    int frame = 0;
    while (!bot->done() && !bot->failed() && frame < kMaxFrames) {
        eng->RunFrame();
        ++frame;
        if (frame % kEvery == 0) sample(std::to_string(frame));
    }
    ASSERT_FALSE(bot->failed()) << bot->failure();
    ASSERT_TRUE(bot->done()) << "the bot did not finish " << c.levels << " levels in " << kMaxFrames << " frames";
    sample("end " + std::to_string(frame));

    const fs::path file = testing_support::SourcePath(std::string("tests/golden/") + c.name + ".txt");
    if (const char* update = std::getenv("TAPSTORY_GOLDEN_UPDATE"); update && *update) {
        fs::create_directories(file.parent_path());
        std::ofstream out(file);
        out << "# Golden run '" << c.name << "': the shipped content played by the bot (" << c.levels << " levels, seed " << kSeed
            << ", 1/60 s frames, 540x960).\n"
            << "# Each line: a frame and the hash of the game's state after it, every " << kEvery << " frames.\n"
            << "# Written by scripts/update-golden.sh; do not edit by hand.\n";
        for (auto& s : got) out << s.frame << ' ' << s.hash << '\n';
        ASSERT_TRUE(out.good()) << "could not write " << file;
        std::printf("golden run '%s': wrote %zu hashes to %s\n", c.name, got.size(), file.c_str());
        return;
    }

    std::vector<Sample> want = ReadGolden(file);
    ASSERT_FALSE(want.empty()) << file << " is missing or empty; write it with scripts/update-golden.sh";
    for (size_t i = 0; i < got.size() || i < want.size(); ++i) {
        const bool same = i < got.size() && i < want.size() && got[i].frame == want[i].frame && got[i].hash == want[i].hash;
        if (same) continue;
        // The state where it first differs goes beside the test binary, to compare with a run of
        // the previous commit.
        std::string where = "(no state: the run had ended)";
        if (i < texts.size()) {
            fs::path dump = fs::path(TAPSTORY_BINARY).parent_path() / "golden-diff" / (std::string(c.name) + ".txt");
            fs::create_directories(dump.parent_path());
            std::ofstream(dump) << texts[i];
            where = "the state there is in " + dump.string();
        }
        FAIL() << "golden run '" << c.name << "' first differs at sample " << i + 1 << ": expected "
               << (i < want.size() ? "frame " + want[i].frame + " hash " + want[i].hash : std::string("the run to have ended")) << ", got "
               << (i < got.size() ? "frame " + got[i].frame + " hash " + got[i].hash : std::string("the end of the run")) << "; " << where
               << ". If the change is meant, rewrite the file with scripts/update-golden.sh in the same commit.";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, GoldenRun,
                         testing::Values(GoldenCase{"autoplay-right", AutoPlayer::Answer::Right, 6},
                                         GoldenCase{"autoplay-wrong", AutoPlayer::Answer::Wrong, 3},
                                         GoldenCase{"autoplay-random", AutoPlayer::Answer::Random, 6}),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (ch == '-') ch = '_';
                             return n;
                         });

}  // namespace
