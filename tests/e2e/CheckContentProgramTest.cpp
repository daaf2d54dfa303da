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

}  // namespace
