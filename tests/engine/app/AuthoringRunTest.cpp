/*
 * Runs the app's entry point in-process with --edit, --run and --save, and judges it by exit code,
 * stderr and the files left on disk. SetUp writes a small content folder for the test, Run points
 * the app at it, and Read or Text fetch a file afterwards. A change passes from one Run to the
 * next only through a saved file. EditProbe supplies the commands, and its described fields carry
 * what happened inside the run back out through the JSON.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/app/App.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "support/TestEngine.h"

namespace {

// A script with two authoring commands: one that changes a field, one that fails.
class EditProbe : public engine::Script {
    ENGINE_SCRIPT(EditProbe)
public:
    int count = 0;
    // Set inside the command and described as a field, so the mode seen during the run can be read
    // from the saved file.
    bool sawEditMode = false;
    // Static because the tests hold no pointer to the instances the app loads; it counts OnCreate
    // calls across all of them.
    static int created;
    void OnCreate() override { ++created; }
    void Bump() {
        ++count;
        sawEditMode = engine::Engine::IsEditMode();
    }
    // The text must come out on stderr behind the target's name, with exit code 1.
    void Explode() { throw std::runtime_error("the rig has no bones"); }
    // These names are the contract with the outside: field names are the JSON keys, and command
    // names are what --run accepts after the dot and what the unknown-command error lists.
    static void Describe(engine::TypeBuilder<EditProbe>& t) {
        t.Field("count", &EditProbe::count);
        t.Field("sawEditMode", &EditProbe::sawEditMode);
        t.Command("Bump", &EditProbe::Bump);
        t.Command("Explode", &EditProbe::Explode);
    }
};
int EditProbe::created = 0;
ENGINE_REGISTER_SCRIPT(EditProbe)

class AuthoringRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so tests do not share a folder. The rig's probe starts at
        // count 1, while the scene's probe has no "fields" and starts at the default 0.
        dir = testing_support::MakeTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "templates");
        std::filesystem::create_directories(dir / "scenes");
        std::ofstream(dir / "project.json") << R"({"scenes":["scenes/main.json"]})";
        std::ofstream(dir / "templates/rig.json")
            << R"({"kind":"template","root":{"name":"Rig","children":[{"name":"Arm","scripts":[{"type":"EditProbe","fields":{"count":1}}]}]}})";
        std::ofstream(dir / "scenes/main.json")
            << R"({"kind":"scene","name":"Main","roots":[{"name":"World","scripts":[{"type":"EditProbe"}]}]})";
        // The counter outlives a test, so it is reset here.
        EditProbe::created = 0;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Puts --content in front of the given arguments and returns the exit code. err is replaced on
    // each call, so it holds the stderr of the latest run only.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--content", dir.string()});
        testing::internal::CaptureStderr();
        int code = engine::RunApp(args);
        err = testing::internal::GetCapturedStderr();
        return code;
    }
    std::string Text(const std::string& rel) {
        std::ifstream in(dir / rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    engine::Json Read(const std::string& rel) {
        std::ifstream in(dir / rel);
        return engine::Json::parse(in);
    }

    std::filesystem::path dir;
    std::string err;
};

TEST_F(AuthoringRunTest, RunsCommandsInOrderInEditModeAndSavesTheFile) {
    EXPECT_EQ(Run({"--edit", "templates/rig.json", "--run", "Rig/Arm:EditProbe.Bump", "--run", "Rig/Arm:EditProbe.Bump", "--save"}), 0)
        << err;
    auto arm = Read("templates/rig.json")["root"]["children"][0]["scripts"][0]["fields"];
    // 1 from the file plus two Bumps in the same run makes 3.
    EXPECT_EQ(arm["count"], 3);
    EXPECT_EQ(arm["sawEditMode"], true);
    EXPECT_EQ(EditProbe::created, 0) << "edit mode creates no script";
    EXPECT_EQ(Read("templates/rig.json")["kind"], "template");
    // Saved in the saver's ordered form, so saving again with no command changes no byte.
    const std::string saved = Text("templates/rig.json");
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(saved.rfind("{\n  \"kind\": \"template\",\n  \"root\": ", 0), 0u) << saved;
    EXPECT_EQ(Run({"--edit", "templates/rig.json", "--save"}), 0) << err;
    EXPECT_EQ(Text("templates/rig.json"), saved);

    // A scene file, named by a path inside the content folder, and without --save nothing is written.
    EXPECT_EQ(Run({"--edit", "scenes/main.json", "--run", "World:EditProbe.Bump"}), 0) << err;
    EXPECT_FALSE(Read("scenes/main.json")["roots"][0]["scripts"][0].contains("fields"));
    EXPECT_EQ(Run({"--edit", "scenes/main.json", "--run", "World:EditProbe.Bump", "--save"}), 0) << err;
    // 1 and not 2: the Bump of the run without --save was dropped.
    EXPECT_EQ(Read("scenes/main.json")["roots"][0]["scripts"][0]["fields"]["count"], 1);
    EXPECT_EQ(Read("scenes/main.json")["name"], "Main");
}

TEST_F(AuthoringRunTest, BadTargetsExitTwoWithTheReasonAndSaveNothing) {
    struct Case {
        const char* run;
        int code;
        const char* reason;
    };
    // Code 2 marks a target that cannot be resolved, code 1 a command that was found and then
    // threw.
    const Case cases[] = {
        {"Rig/Leg:EditProbe.Bump", 2, "no node at path 'Rig/Leg'"},
        {"Rig/Arm:Nope.Bump", 2, "no script type named 'Nope'"},
        {"Rig:EditProbe.Bump", 2, "node 'Rig' has no EditProbe"},
        {"Rig/Arm:EditProbe.Fly", 2, "EditProbe has no authoring command 'Fly' (its commands: Bump, Explode)"},
        {"Rig/Arm-EditProbe", 2, "expected 'Node/Path:Script.Command'"},
        {"Rig/Arm:EditProbe.Explode", 1, "Rig/Arm:EditProbe.Explode failed: the rig has no bones"},
    };
    const std::string before = Read("templates/rig.json").dump();
    for (const Case& c : cases) {
        // A valid Bump runs first and --save is given, so an unchanged file shows that a later
        // failure also discards the work of earlier commands.
        EXPECT_EQ(Run({"--edit", "templates/rig.json", "--run", "Rig/Arm:EditProbe.Bump", "--run", c.run, "--save"}), c.code) << c.run;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.run << ": " << err;
        EXPECT_EQ(Read("templates/rig.json").dump(), before) << c.run;
    }
    EXPECT_EQ(Run({"--edit", "templates/none.json", "--run", "Rig:EditProbe.Bump"}), 2);
    EXPECT_NE(err.find("templates/none.json"), std::string::npos) << err;
    EXPECT_EQ(Run({"--run", "Rig:EditProbe.Bump"}), 2);
    EXPECT_NE(err.find("--run and --save need --edit FILE"), std::string::npos) << err;
}

}  // namespace
