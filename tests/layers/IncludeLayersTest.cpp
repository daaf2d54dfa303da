// Reads every #include of engine/, game/, tools/ and apps/ and fails, naming the file and line,
// when a folder includes one that layers.txt (beside this file) does not allow it to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks that source folders include one another only as layers.txt allows, and that what it
// allows contains no loop. ReadLayers turns the text into a table that TheLayers keeps for both
// tests; a bad line ends up in its error field, which each test asserts to be empty before using
// the rest. The first test sends a source file's own path and the paths it includes through
// LayerOf and looks up each pair. The second walks the table depth first. Paths start from
// TAPSTORY_SOURCE_DIR, which the build must define.
const char* const kTopFolders[] = {"engine", "game", "tools", "apps", "tests", "bench"};
// tests and bench are missing here on purpose of the check: including them from these folders is
// judged, but their own includes are not read.
const char* const kCheckedFolders[] = {"engine", "game", "tools", "apps"};

// "engine/ui/Canvas.h" -> "engine/ui"; "game/core/X.h" -> "game/core" (the services the toolkit
// shares with the game); "game/flow/X.h" -> "game"; other paths -> "".
std::string LayerOf(const std::string& path) {
    auto slash = path.find('/');
    if (slash == std::string::npos) return "";
    std::string top = path.substr(0, slash);
    // An unknown first folder, as in "gtest/gtest.h", gives an empty layer, and the caller then
    // leaves the include unjudged.
    if (std::find(std::begin(kTopFolders), std::end(kTopFolders), top) == std::end(kTopFolders)) return "";
    if (top == "game") return path.rfind("game/core/", 0) == 0 ? "game/core" : top;
    if (top != "engine") return top;
    auto second = path.find('/', slash + 1);
    // A header directly under engine/ has no second slash and so belongs to no layer.
    return second == std::string::npos ? "" : path.substr(0, second);
}

// The other fields count only while error is empty; after a failed read they may be filled in
// part.
struct Layers {
    std::vector<std::string> names;                    // in file order
    std::map<std::string, std::set<std::string>> may;  // layer -> layers it may include
    std::string error;
};

// Lines "layer: other other ..."; '#' starts a comment. "engine" stands for every engine/ layer.
Layers ReadLayers(const fs::path& file) {
    Layers l;
    std::ifstream in(file);
    if (!in) {
        l.error = "cannot read " + file.string();
        return l;
    }
    std::string line;
    int n = 0;
    // Rows are resolved only after the whole file is read, so a layer may name one further down
    // and "engine" can stand for all engine layers wherever they are listed.
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    while (std::getline(in, line)) {
        ++n;
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        auto colon = line.find(':');
        if (colon == std::string::npos) {
            l.error = file.string() + ":" + std::to_string(n) + ": expected 'layer: layers it may include'";
            return l;
        }
        std::istringstream key(line.substr(0, colon)), rest(line.substr(colon + 1));
        std::string name, other;
        key >> name;
        std::vector<std::string> others;
        while (rest >> other) others.push_back(other);
        l.names.push_back(name);
        rows.push_back({name, others});
    }
    for (auto& [name, others] : rows) {
        auto& set = l.may[name];
        // A layer may include itself without the file saying so.
        set.insert(name);
        for (auto& o : others) {
            if (o == "engine") {
                for (auto& e : l.names)
                    if (e.rfind("engine/", 0) == 0) set.insert(e);
            } else if (!l.may.count(o) && std::find(l.names.begin(), l.names.end(), o) == l.names.end()) {
                l.error = file.string() + ": layer " + name + " names unknown layer " + o;
                return l;
            } else {
                set.insert(o);
            }
        }
    }
    return l;
}

// The path named by an #include line, or empty for any other line.
std::string IncludedPath(const std::string& line) {
    // Spaces around the '#' are accepted, so `#  include "a/b.h"` gives a/b.h. A commented-out
    // include starts with '/' and gives an empty path.
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return "";
    // The closing mark has to match the opening one; a line without it gives an empty path.
    size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

fs::path SourceDir() { return fs::path(TAPSTORY_SOURCE_DIR); }
const Layers& TheLayers() {
    // Being a static local, the table is read once, at the first call, and shared by both tests.
    static const Layers l = ReadLayers(SourceDir() / "tests/layers/layers.txt");
    return l;
}

TEST(IncludeLayers, EveryIncludeIsAllowedByTheMatrix) {
    const Layers& layers = TheLayers();
    ASSERT_TRUE(layers.error.empty()) << layers.error;
    std::vector<std::string> problems;
    int files = 0, includes = 0;
    for (const char* top : kCheckedFolders) {
        fs::path dir = SourceDir() / top;
        if (!fs::exists(dir)) continue;
        for (auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl") continue;
            std::string rel = fs::relative(entry.path(), SourceDir()).generic_string();
            std::string from = LayerOf(rel);
            // A folder without a row is no error yet; it is reported below for each of its
            // includes that has a layer.
            auto allowed = layers.may.find(from);
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                ++n;
                std::string target = IncludedPath(line);
                std::string to = LayerOf(target);
                if (to.empty()) continue;  // a system or third-party header
                ++includes;
                if (allowed == layers.may.end()) {
                    // Problems are gathered, not raised one by one, so a single run lists every
                    // include to be changed.
                    problems.push_back(rel + ":" + std::to_string(n) + ": " + from + " is not a layer of tests/layers/layers.txt");
                } else if (!allowed->second.count(to)) {
                    std::string may;
                    for (auto& s : allowed->second) may += " " + s;
                    problems.push_back(rel + ":" + std::to_string(n) + ": " + from + " may not include " + target + " (" + from +
                                       " may include:" + may + ")");
                }
            }
        }
    }
    // A wrong source folder would yield no files, break no rule and pass, so a minimum count is
    // required.
    EXPECT_GT(files, 100) << "the tree was not found under " << SourceDir();
    EXPECT_GT(includes, 100);
    std::string all;
    for (auto& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " include(s) break the layers:\n" << all;
}

// The matrix itself must keep the layers one way: core on nothing, no two folders including each
// other, directly or round a longer loop.
TEST(IncludeLayers, TheMatrixRunsOneWay) {
    const Layers& layers = TheLayers();
    ASSERT_TRUE(layers.error.empty()) << layers.error;
    ASSERT_TRUE(layers.may.count("engine/core"));
    EXPECT_EQ(layers.may.at("engine/core"), std::set<std::string>{"engine/core"}) << "engine/core depends on nothing else of ours";
    for (auto& [name, may] : layers.may)
        EXPECT_FALSE(name.rfind("engine/", 0) == 0 && (may.count("game") || may.count("game/core"))) << name << " may not include game/";
    std::map<std::string, int> state;  // 1: on the path, 2: done
    std::vector<std::string> path;
    // The lambda calls itself, which needs a named std::function captured by reference. A layer
    // not yet in state reads as 0, meaning not visited.
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        state[n] = 1;
        path.push_back(n);
        // at() finds a row for each name reached here, since ReadLayers refuses unknown layers.
        for (auto& o : layers.may.at(n)) {
            // Each set holds its own layer, which would otherwise be reported as a loop.
            if (o == n) continue;
            // Meeting a layer still on the path closes a loop. With a, b, c on the path and c
            // allowing a, the message reads "a -> b -> c -> a".
            if (state[o] == 1) {
                std::string loop;
                for (auto it = std::find(path.begin(), path.end(), o); it != path.end(); ++it) loop += *it + " -> ";
                ADD_FAILURE() << "layers include each other: " << loop << o;
            } else if (state[o] == 0) {
                visit(o);
            }
        }
        path.pop_back();
        // Marked done, a layer reached by a second route is neither walked again nor taken for a
        // loop.
        state[n] = 2;
    };
    for (auto& n : layers.names)
        if (state[n] == 0) visit(n);
}

}  // namespace
