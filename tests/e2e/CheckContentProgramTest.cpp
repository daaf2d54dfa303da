// `tapstory --check-content` as a player or designer runs it: on a copy of the shipped content
// with planted faults, every problem is one line of its report, printed once, and the exit
// code is 2; the shipped content itself passes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

struct CheckRun {
    int code = -1;
    std::string out, err;
};

CheckRun Check(const fs::path& content, const fs::path& errFile) {
    // Paths made by the test: no quote in them.
    std::string cmd =
        std::string("'") + TAPSTORY_BINARY + "' --check-content --content '" + content.string() + "' 2>'" + errFile.string() + "'";
    CheckRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
    return r;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

TEST(CheckContentProgram, EachProblemIsOneLinePrintedOnce) {
    const fs::path base = testing_support::MakeTempDir("check-content");
    const fs::path content = base / "content";
    fs::copy(testing_support::SourcePath("content"), content, fs::copy_options::recursive);

    CheckRun ok = Check(content, base / "ok.txt");
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(ok.out, "content OK\n");

    // Two faults: an unknown field on level 1's root script, an unknown script type in level 2.
    auto edit = [&](const std::string& file, const std::function<void(engine::Json&)>& f) {
        engine::Json j;
        {
            std::ifstream in(content / file);
            j = engine::Json::parse(in);
        }
        f(j);
        std::ofstream(content / file) << j.dump(1);
    };
    edit("levels/level1.json", [](engine::Json& j) { j["root"]["scripts"][0]["fields"]["bogusField"] = 1; });
    edit("levels/level2.json", [](engine::Json& j) { j["root"]["scripts"].push_back({{"type", "NoSuchScript"}}); });

    CheckRun bad = Check(content, base / "bad.txt");
    EXPECT_EQ(bad.code, 2);
    std::vector<std::string> lines = Lines(bad.err);
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 2u) << bad.err;
    EXPECT_EQ(lines[0].rfind("levels/level1.json: /root/scripts/0/fields/bogusField: unknown field 'bogusField'", 0), 0u) << bad.err;
    EXPECT_EQ(lines[1].rfind("levels/level2.json: /root/scripts/", 0), 0u) << bad.err;
    EXPECT_NE(lines[1].find("NoSuchScript"), std::string::npos) << bad.err;
    std::error_code ec;
    fs::remove_all(base, ec);
}

// Mistakes that once loaded and locked or spoiled a level: each is one line of the report.
TEST(CheckContentProgram, MistakesThatWouldLockOrSpoilALevelAreReported) {
    const fs::path base = testing_support::MakeTempDir("check-content-rules");
    const fs::path pristine = testing_support::SourcePath("content");
    using Edit = std::function<void(engine::Json&)>;
    struct Case {
        const char* name;
        const char* file;
        Edit edit;
        const char* expected;  // in the report
    };
    auto override = [](engine::Json& j, const std::string& field) -> engine::Json& {
        std::function<engine::Json*(engine::Json&)> find = [&](engine::Json& n) -> engine::Json* {
            if (n.is_object() && n.value("field", std::string()) == field) return &n;
            if (n.is_structured())
                for (auto& v : n)
                    if (engine::Json* r = find(v)) return r;
            return nullptr;
        };
        return *find(j);
    };
    const Case cases[] = {
        {"a chooser type that is neither", "levels/level1.json", [&](auto& j) { override(j, "chooserType")["value"] = 2; },
         "expected a number from 0 to 1, got 2"},
        {"a roulette slot of no kind", "scenes/main.json",
         [](auto& j) {
             std::function<void(engine::Json&)> walk = [&](engine::Json& n) {
                 if (n.is_object() && n.contains("bonuses") && n["bonuses"].is_array() && n["bonuses"][0].contains("effect")) n["bonuses"][1]["type"] = 7;
                 else if (n.is_structured())
                     for (auto& v : n) walk(v);
             };
             walk(j);
         },
         "RouletteGame.bonuses/1/type: expected one of the enum's values 0 to 4, got 7"},
        {"a background short", "scenes/main.json",
         [](auto& j) {
             std::function<void(engine::Json&)> walk = [&](engine::Json& n) {
                 if (n.is_object() && n.contains("backgroundColors")) n["backgroundColors"].erase(5);
                 else if (n.is_structured())
                     for (auto& v : n) walk(v);
             };
             walk(j);
         },
         "EditorDatabase.backgroundColors has 5 materials for 6 levels"},
        {"no hint on the right finger", "levels/level1.json",
         [](auto& j) {
             auto& o = j["root"]["children"];
             for (auto& c : o)
                 if (c.value("name", std::string()) == "Hand")
                     for (auto it = c["overrides"].begin(); it != c["overrides"].end(); ++it)
                         if (it->contains("children")) {
                             c["overrides"].erase(it);
                             break;
                         }
         },
         "Level1/Hand/Finger3: the right finger carries no hint"},
        {"a clip moving a node that is not there", "clips/levels/fingers_wrong.json",
         [](auto& j) { j["curves"][0]["path"] = "@/Nose"; }, "no node 'Bride/Nose' under"},
        {"an override naming nothing in its asset", "levels/level3.json",
         [&](auto& j) { override(j, "controller")["value"]["overrides"][0]["path"] = "states/Pushh/clip"; },
         "'states/Pushh/clip' names nothing in the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = base / "content";
        std::error_code ec;
        fs::remove_all(content, ec);
        fs::copy(pristine, content, fs::copy_options::recursive);
        engine::Json j;
        {
            std::ifstream in(content / c.file);
            j = engine::Json::parse(in);
        }
        c.edit(j);
        std::ofstream(content / c.file) << j.dump(1);
        CheckRun r = Check(content, base / "err.txt");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
    std::error_code ec;
    fs::remove_all(base, ec);
}

// A new level in one command: a file of its own, listed in the catalogue, that passes the check
// and that the bot plays to its reward. The check also finds the content from inside content/.
TEST(CheckContentProgram, ANewLevelIsMadeListedCheckedAndPlayed) {
    const fs::path base = testing_support::MakeTempDir("new-level");
    const fs::path content = base / "content";
    fs::copy(testing_support::SourcePath("content"), content, fs::copy_options::recursive);
    auto run = [&](const std::string& args, const std::string& in = "") {
        const fs::path err = base / "err.txt";
        std::string cmd = (in.empty() ? "" : "cd '" + in + "' && ") + "'" + std::string(TAPSTORY_BINARY) + "' " + args + " 2>'" + err.string() + "'";
        CheckRun r;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
        int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(err);
        r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
        return r;
    };
    CheckRun made = run("--new-level --from 3 --content '" + content.string() + "'");
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_NE(made.out.find("levels/level7.json"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("--level 7 --reload"), std::string::npos) << made.out;
    engine::Json level = engine::Json::parse(std::ifstream(content / "levels/level7.json"));
    EXPECT_EQ(level["root"]["name"], "Level7");
    EXPECT_NE(level.dump().find("\"Level7/Views/Start\""), std::string::npos);
    EXPECT_EQ(level.dump().find("Level3/"), std::string::npos);
    const std::string scene = [&] {
        std::ifstream in(content / "scenes/main.json");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    EXPECT_NE(scene.find("{\"asset\": \"levels/level7.json\"}"), std::string::npos);
    // Both lists grew by one: the level and the background of the level it came from.
    engine::Json sj = engine::Json::parse(scene);
    std::function<void(const engine::Json&)> lists = [&](const engine::Json& n) {
        if (n.is_object() && n.contains("levelDatas")) {
            EXPECT_EQ(n["levelDatas"].size(), 7u);
            EXPECT_EQ(n["backgroundColors"].size(), 7u);
            EXPECT_EQ(n["backgroundColors"][6], n["backgroundColors"][2]);
        } else if (n.is_structured())
            for (auto& v : n) lists(v);
    };
    lists(sj);

    CheckRun checked = run("--check-content --content '" + content.string() + "'");
    EXPECT_EQ(checked.code, 0) << checked.err;
    CheckRun played = run("--headless --autoplay --levels 1 --level 7 --content '" + content.string() + "'");
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_NE(played.out.find(": happy"), std::string::npos) << played.out;

    // From inside a content folder, with no --content: the program's own content is found.
    CheckRun inside = run("--check-content", (content / "levels").string());
    EXPECT_EQ(inside.code, 0) << inside.err;
    EXPECT_EQ(inside.out, "content OK\n");
    std::error_code ec;
    fs::remove_all(base, ec);
}

}  // namespace
