// Content written to break the loader: deep nesting, numbers JSON cannot hold, values of the
// wrong type where the loader reads them first, and values outside the range the game relies
// on. Every case is a "file: JSON path: reason" line, never a crash or another kind of error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentFile.h"
#include "engine/content/SceneLoader.h"
#include "support/ProgramRun.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Each test writes a content folder under root and compares the error lines it gets back with
// expected text. There are two ways in: Errors loads a single file directly and returns the lines
// of the ContentError it catches, while the project tests pass the whole folder to RunProgram with
// --check-content and look at exit code and error output. Scene and MainDataNode wrap a fragment
// in just enough JSON to carry it to the check under test, which is why those expected paths start
// at /roots/0. SetUp has to run before Write or Errors, since both depend on root.
class HostileContentTest : public testing_support::EngineTest {
protected:
    // The base SetUp comes first because root is built under saveDir. The database is then pointed
    // at root, so relative names passed to Errors resolve to the files Write makes.
    void SetUp() override {
        EngineTest::SetUp();
        root = saveDir / "content";
        fs::create_directories(root / "scenes");
        engine::AssetDatabase::SetRoot(root);
    }
    // Parent folders are made on demand, and an existing file is overwritten. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a loader
    // opens it. A rel with ".." is allowed: "../outside.json" lands in saveDir, beside root.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    }
    // The error lines of loading `rel` as a scene (or, for a template, as an asset).
    std::vector<std::string> Errors(const std::string& rel) {
        // Only ContentError is caught. Another exception type escapes to gtest and fails the test,
        // which is how "never another kind of error" is enforced. A load that succeeds returns an
        // empty list, so callers assert that the list is not empty before they index it.
        try {
            // The prefix alone picks the loader, so a scene case must live under scenes/;
            // templates, images and absolute paths take the asset route.
            if (rel.starts_with("scenes/")) engine::SceneLoader::LoadSceneFile(rel, 0);
            else engine::AssetDatabase::Current().Load(rel);
        } catch (const engine::ContentError& e) { return e.lines(); }
        return {};
    }
    // Takes one node as JSON text: {"name":5} becomes {"kind":"scene","roots":[{"name":5}]}, so
    // the error is expected at /roots/0/name.
    static std::string Scene(const std::string& node) { return R"({"kind":"scene","roots":[)" + node + "]}"; }
    // Takes the whole fields object, braces included. A field x then sits at
    // /roots/0/scripts/0/fields/x once Scene has wrapped the node.
    static std::string MainDataNode(const std::string& fields) {
        return R"({"name":"D","scripts":[{"type":"MainData","fields":)" + fields + "}]}";
    }
    fs::path root;
};

// Nested(2, "[", "1", "]") gives [[1]]. It loops instead of recursing, so building the text needs
// no deep stack whatever the depth.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST_F(HostileContentTest, EveryFaultIsOneLineNamingFilePathAndReason) {
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        std::string expected;  // the start of the first line
    };
    // Each level opens an object and its children array, and the close string ends them in reverse
    // order, so the text is well-formed JSON and depth is its only problem.
    const std::string deepChildren = Nested(20000, R"({"name":"N","children":[)", R"({"name":"leaf"})", "]}");
    // Expected texts are prefixes, so a case pins only what matters. The two nested cases stop in
    // the middle of a path and leave open at which depth the loader gives up.
    const Case cases[] = {
        {"20000 nested children", "templates/deep.json", R"({"kind":"template","root":)" + deepChildren + "}",
         "templates/deep.json: /root/children/0/children/0/"},
        {"100000 nested arrays in a field", "scenes/arrays.json",
         Scene(MainDataNode(R"({"baseLevelReward":)" + Nested(100000, "[", "1", "]") + "}")), "scenes/arrays.json: /roots/0/scripts/0/"},
        {"number beyond a double", "scenes/big.json", Scene(R"({"name":"A","position":[1e400,0,0]})"),
         "scenes/big.json: /: malformed JSON"},
        {"name that is a number", "scenes/name.json", Scene(R"({"name":5})"), "scenes/name.json: /roots/0/name: expected a string"},
        {"kind that is a number", "scenes/kind.json", R"({"kind":5,"roots":[]})", "scenes/kind.json: /kind: expected \"scene\""},
        {"scene name that is a number", "scenes/sname.json", R"({"kind":"scene","name":[1],"roots":[]})",
         "scenes/sname.json: /name: expected a string"},
        {"template kind that is a number", "templates/kind.json", R"({"kind":7,"root":{}})", "templates/kind.json: /kind:"},
        {"reward of 1e300", "scenes/reward.json", Scene(MainDataNode(R"({"baseLevelReward":1e300})")),
         "scenes/reward.json: /roots/0/scripts/0/fields/baseLevelReward: expected a number from 0 to 1000000000, got 1e+300"},
        {"negative reward", "scenes/negative.json", Scene(MainDataNode(R"({"baseMiniGameReward":-5})")),
         "scenes/negative.json: /roots/0/scripts/0/fields/baseMiniGameReward: expected a number from 0 to"},
        {"position of 1e300", "scenes/pos.json", Scene(R"({"name":"A","position":[0,1e300,0]})"),
         "scenes/pos.json: /roots/0/position: expected 3 finite numbers"},
        {"layer of 99999999999", "scenes/layer.json", Scene(R"({"name":"A","layer":99999999999})"),
         "scenes/layer.json: /roots/0/layer: expected a layer from 0 to 31, got 99999999999"},
        {"layer of 32", "scenes/layer32.json", Scene(R"({"name":"A","layer":32})"),
         "scenes/layer32.json: /roots/0/layer: expected a layer"},
        {"int field beyond int", "scenes/int.json", Scene(R"({"name":"A","scripts":[{"type":"Text","fields":{"fontSize":99999999999}}]})"),
         "scenes/int.json: /roots/0/scripts/0/fields/fontSize: expected an integer, got 99999999999, which is out of range"},
        {"int field beyond its range", "scenes/intrange.json", Scene(MainDataNode(R"({"maxNetUpgradeLevel":99999999999})")),
         "scenes/intrange.json: /roots/0/scripts/0/fields/maxNetUpgradeLevel: expected a number from 0 to 1000, got 99999999999"},
        {"float field beyond float", "scenes/float.json",
         Scene(R"({"name":"A","scripts":[{"type":"Text","fields":{"lineSpacing":1e39}}]})"),
         "scenes/float.json: /roots/0/scripts/0/fields/lineSpacing: expected a finite number"},
    };
    for (const Case& c : cases) {
        Write(c.file, c.text);
        std::vector<std::string> lines = Errors(c.file);
        // Fatal, because lines[0] below would read past the end of an empty list. It ends the
        // whole test, so later cases do not run after a file that loads without error.
        ASSERT_FALSE(lines.empty()) << c.name;
        // rfind with position 0 can match only at the start of the line: it returns 0 for a prefix
        // and npos otherwise.
        EXPECT_EQ(lines[0].rfind(c.expected, 0), 0u) << c.name << "\n  got: " << lines[0].substr(0, 300);
        // Checked on every line, not just the first, so neither a very deep path nor a huge quoted
        // value can flood the output.
        for (const std::string& l : lines) EXPECT_LT(l.size(), 700u) << c.name << ": an error line quotes at most an excerpt";
    }
}

TEST_F(HostileContentTest, ErrorQuotesOnlyAnExcerptOfAHugeValue) {
    // The finished array has 20001 ones and 40003 characters: the opening bracket, 20000 pairs of
    // "1,", and the closing "1]".
    std::string huge = "[";
    for (int i = 0; i < 20000; ++i) huge += "1,";
    huge += "1]";
    Write("scenes/huge.json", Scene(MainDataNode(R"({"startWithMoney":)" + huge + "}")));
    std::vector<std::string> lines = Errors("scenes/huge.json");
    // The array is one wrong value for one field, so it must give one line and not one per
    // element.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("scenes/huge.json: /roots/0/scripts/0/fields/startWithMoney: expected true or false, got [1,1,", 0), 0u)
        << lines[0];
    // The prefix checked above already takes 93 characters, which leaves at most 106 for the rest
    // of the excerpt and its ending.
    EXPECT_LT(lines[0].size(), 200u);
}

// --check-content goes on past every kind of fault, reports them all and exits 2.
TEST_F(HostileContentTest, CheckContentReportsEveryBrokenFileAndExitsTwo) {
    // The project lists only main.json. The other scene and both templates are named nowhere, yet
    // their errors are expected below, so the check must go through the folder and not just follow
    // the project's list.
    Write("project.json", R"({"scenes":["scenes/main.json"]})");
    Write("scenes/main.json", Scene(R"({"name":"A","position":[1e400,0,0]})"));
    Write("scenes/other.json", Scene(R"({"name":5})"));
    Write("templates/t.json", R"({"kind":3})");
    Write("templates/u.json", R"({"kind":"template","root":{"name":"B","layer":99999999999}})");
    testing_support::ProgramRun r = testing_support::RunProgram({"--check-content", "--content", root.string()}, saveDir / "err.txt");
    EXPECT_EQ(r.code, 2) << r.err;
    // The message after << is evaluated only when the expectation fails, so r.out[0] is read only
    // if there is an element to read.
    EXPECT_TRUE(r.out.empty()) << r.out[0];
    // Each line is searched for in the whole error text, so the order in which files are reported
    // does not matter.
    for (const char* line : {"scenes/main.json: /: malformed JSON", "scenes/other.json: /roots/0/name: expected a string",
                             "templates/t.json: /kind:", "templates/u.json: /root/layer: expected a layer from 0 to 31"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

TEST_F(HostileContentTest, ProjectWithoutScenesIsAnError) {
    // An empty list, an empty file and an object without the key are three different faults, so
    // only the "project.json: " prefix is compared. Each turn overwrites the file of the turn
    // before.
    for (const char* project : {R"({"scenes":[]})", "", "{}"}) {
        Write("project.json", project);
        testing_support::ProgramRun r = testing_support::RunProgram({"--check-content", "--content", root.string()}, saveDir / "err.txt");
        EXPECT_EQ(r.code, 2) << project << r.err;
        EXPECT_NE(r.err.find("project.json: "), std::string::npos) << project << r.err;
        EXPECT_TRUE(r.out.empty()) << project;
    }
}

// Content names only files of its own folder, of a sound size: anything else is refused before a
// byte of it is read, so no content folder can read the machine, hang on a pipe or fill memory.
TEST_F(HostileContentTest, PathsLeavingTheFolderOrFilesOverTheLimitsAreRefusedBeforeReading) {
    // A valid template on purpose: it would load if it were reached, so an error can come only
    // from where it lies.
    Write("../outside.json", R"({"kind":"template","root":{"name":"X"}})");
    fs::create_directories(root / "inner");
    // A relative link target is resolved from the link's own folder: from root/inner, two steps up
    // is saveDir, where outside.json was written. The name inside the folder looks harmless, so
    // the check has to follow the link.
    fs::create_symlink("../../outside.json", root / "inner" / "link.json");
    // Reading /dev/zero never reaches an end, so a loader that read first and checked later would
    // not return.
    fs::create_symlink("/dev/zero", root / "zero.png");
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. The file type must be known before the open.
    ASSERT_EQ(::mkfifo((root / "pipe.json").c_str(), 0600), 0);
    fs::create_directories(root / "dir.json");
    {
        // The inner scope closes the stream, so the file exists and is no longer held open when it
        // is resized.
        std::ofstream big(root / "big.json");
    }
    // One byte over is the smallest size that must be refused: 33554432 + 1 = 33554433, the number
    // in the expected line.
    fs::resize_file(root / "big.json", engine::ContentFile::kMaxBytes + 1);
    // A PNG whose header claims 16384 x 16384 pixels (2.1 GB once decoded).
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0x40, 0, 0, 0, 0x40, 0,
                                    8, 6, 0, 0, 0, 0, 0, 0, 0};
    // Binary mode keeps the line-ending bytes of the signature as they are. Only the header is
    // written, with no image data after it, so the size has to be refused from the header alone.
    std::ofstream(root / "huge.png", std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    const struct {
        std::string path, expected;
    } cases[] = {
        {"/etc/passwd", "/etc/passwd: /: an absolute path"},
        {"../outside.json", "../outside.json: /: the path leads outside the content folder"},
        {"inner/link.json", "inner/link.json: /: the path leads outside the content folder"},
        {"zero.png", "zero.png: /: the path leads outside the content folder (to /dev/zero)"},
        {"pipe.json", "pipe.json: /: not a regular file"},
        {"dir.json", "dir.json: /: is a directory"},
        {"big.json", "big.json: /: the file is 33554433 bytes, over the limit of 33554432 bytes (32 MiB)"},
        {"huge.png", "huge.png: /: the image is 16384 x 16384 pixels, over the limit of 4096 pixels a side and 16777216 pixels in all"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = Errors(c.path);
        ASSERT_FALSE(lines.empty()) << c.path;
        // Matches the last line instead of the first, so the refusal may follow other lines.
        EXPECT_EQ(lines.back().rfind(c.expected, 0), 0u) << c.path << "\n  got: " << lines.back();
    }
}

TEST_F(HostileContentTest, ProjectFileThatIsADirectorySaysSo) {
    // A directory can often be opened like a file and only fails on reading, so this case wants
    // the plain reason and not a parse error.
    fs::create_directories(root / "project.json");
    testing_support::ProgramRun r = testing_support::RunProgram({"--check-content", "--content", root.string()}, saveDir / "err.txt");
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("project.json: /: is a directory"), std::string::npos) << r.err;
}

}  // namespace
