// The rig demo (project scene 3): the designer's authoring commands reproduce the shipped file
// byte for byte and keep its pairing, a command aimed at the wrong node changes nothing, and the
// scene plays: the visible puppet follows the hidden one, the pushed arm swings out on its shoulder and eases back, the hat is
// worn by the guest, the buttons start idle-then-loop pairs; and a picture (TAPSTORY_SCREENS_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/app/App.h"
#include "engine/app/Headless.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Button.h"
#include "tools/rig/AnimatorControllEntity.h"
#include "tools/rig/QAnimator.h"
#include "tools/rig/QBone.h"
#include "support/LevelPlayTest.h"

namespace {
namespace fs = std::filesystem;

// Tests the rig tools from two sides that share no state. The authoring tests run the program
// in-process on a temporary copy of the content and compare the scene file as raw bytes, which is
// why files are read in binary mode. The scene tests load the demo into an engine, press its
// buttons and measure how far apart matching nodes of two puppets are after a set number of
// frames. Those distances depend on the pairing stored in the scene file, so a change to the
// authoring commands can show up in both.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The commands content/README.md gives for making the file.
const std::vector<std::string> kCommands = {
    "--run", "Rig/Puppet/Invisible:QRemover.DisableSMRs",
    "--run", "Rig/ArmFollow/Guide:QRemover.DisableSMRs",
    "--run", "Rig/Puppet/Visible:QAnimator.Init",
    "--run", "Rig/ArmFollow/Visible:QAnimator.Init",
    "--run", "Rig/Puppet/Visible/Hat:SkinnedMeshAddon.Editor_InitWithoutRootBoneChange",
};

// Works on a copy of content/ because --save writes into the scene file; the repository's own file
// stays as it is.
class RigAuthoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing_support::MakeTempDir("rig-authoring");
        fs::copy(testing_support::SourcePath("content"), dir, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir); }
    int Run(std::vector<std::string> args) {
        // Puts the content folder and the scene ahead of the caller's commands. The vector is
        // taken by value, so kCommands is left unchanged for other uses.
        args.insert(args.begin(), {"--content", dir.string(), "--edit", "scenes/rig.json"});
        testing::internal::CaptureStderr();
        int code = engine::RunApp(args);
        // Kept in a member so that the tests can search it or print it when a check fails.
        err = testing::internal::GetCapturedStderr();
        return code;
    }
    fs::path dir;
    std::string err;
};

TEST_F(RigAuthoringTest, TheDesignersCommandsRemakeTheShippedFile) {
    // Read before the run, since the run overwrites this file. The commands act on a scene that
    // already holds their results, so running them again must not add or reorder anything.
    const std::string shipped = ReadText(dir / "scenes/rig.json");
    std::vector<std::string> args = kCommands;
    args.push_back("--save");
    ASSERT_EQ(Run(args), 0) << err;
    // Comparing to a bool first keeps two whole scene files out of the failure message.
    EXPECT_TRUE(ReadText(dir / "scenes/rig.json") == shipped) << "the commands and --save give back the shipped bytes";
}

TEST_F(RigAuthoringTest, ACommandOnANodeWithoutTheScriptChangesNothing) {
    const std::string shipped = ReadText(dir / "scenes/rig.json");
    // The first command is valid and the second is not. The run ends with code 2 and the file
    // keeps its bytes even though --save was given.
    EXPECT_EQ(Run({"--run", "Rig/Puppet/Visible:QAnimator.Init", "--run", "Rig/Dancer:QAnimator.Init", "--save"}), 2);
    EXPECT_NE(err.find("node 'Rig/Dancer' has no QAnimator"), std::string::npos) << err;
    EXPECT_TRUE(ReadText(dir / "scenes/rig.json") == shipped);
}

class RigSceneTest : public testing_support::LevelPlayTest {
protected:
    std::string ContentRoot() const override { return testing_support::SourcePath("content"); }
    void SetUp() override {
        LevelPlayTest::SetUp();
        eng->SetScreenSize(540, 960);
        engine::SceneLoader::InstallProject();
        eng->LoadScene(3);
        // Lets the scripts start before a test looks at them.
        Frames(2);
    }
    // Splits at the first slash: "Rig/Puppet/Visible" finds the root Rig, then Puppet/Visible
    // below it. A path without a slash is the root itself.
    engine::Node* N(const std::string& path) const {
        const auto slash = path.find('/');
        engine::Node* root = eng->FindNode(path.substr(0, slash));
        return slash == std::string::npos ? root : root->Find(path.substr(slash + 1));
    }
    void Press(const std::string& button) { Click(*N("MainCanvas/UI/Buttons/" + button)->GetScript<engine::Button>()); }
    float Apart(const std::string& a, const std::string& b) const { return glm::distance(N(a)->transform.position(), N(b)->transform.position()); }
    static constexpr const char* kArm = "Hips/Spine/Chest/ShoulderR/UpperArmR";
};

TEST_F(RigSceneTest, TheStoredPairingLoadsAndTheVisiblePuppetFollows) {
    auto* q = N("Rig/Puppet/Visible")->GetScript<QAnimator>();
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(q->isInited);
    ASSERT_EQ(q->controllableBones.size(), 18u);
    for (size_t i = 0; i < q->controllableBones.size(); ++i) {
        const ControllableBone& r = q->controllableBones[i];
        // Fatal, because both links are dereferenced in the checks that follow.
        ASSERT_TRUE(r.tr && r.animationBone);
        EXPECT_TRUE(r.tr->IsChildOf(N("Rig/Puppet/Visible")));
        EXPECT_TRUE(r.animationBone->IsChildOf(N("Rig/Puppet/Invisible")));
        // Compares addresses: the QBone must refer to this very element of the list. A copy with
        // equal values would fail, and so would a link left behind when the list moved its
        // elements.
        EXPECT_EQ(&r.tr->GetScript<QBone>()->controllable(), &r) << "re-linked at start";
    }
    EXPECT_FALSE(N("Rig/Puppet/Invisible/Shirt")->GetScript<engine::SkinnedMeshRenderer>()->enabled());
    Frames(50);  // waving
    const std::string hand = "/Hips/Spine/Chest/ShoulderR/UpperArmR/ForeArmR/HandR";
    // Shows that the hidden puppet really has its hand up; otherwise two puppets standing still
    // would pass the distance check below.
    EXPECT_GT(N("Rig/Puppet/Invisible" + hand)->transform.position().y, 1.6f);
    EXPECT_LT(Apart("Rig/Puppet/Visible" + hand, "Rig/Puppet/Invisible" + hand), 0.02f);
}

TEST_F(RigSceneTest, ThePushedArmSwingsOutOnItsShoulderAndEasesBack) {
    const std::string visible = std::string("Rig/ArmFollow/Visible/") + kArm, guide = std::string("Rig/ArmFollow/Guide/") + kArm;
    const std::string hand = "/ForeArmR/HandR";
    Frames(60);
    EXPECT_LT(Apart(visible + hand, guide + hand), 0.1f) << "follows the wave";
    // The path ends at UpperArmR, so this is the joint the arm turns on. It is copied here to
    // compare with after the push.
    const engine::Vec3 shoulder = N(visible)->transform.position();
    Press("PushArmButton");
    Frames(2);
    // Above the 0.1 allowed while following, so ordinary lag cannot pass for a swing.
    EXPECT_GT(Apart(visible + hand, guide + hand), 0.15f) << "swung out";
    EXPECT_LT(glm::distance(N(visible)->transform.position(), shoulder), 0.02f) << "the arm stays on its shoulder";
    Frames(150);
    EXPECT_LT(Apart(visible + hand, guide + hand), 0.1f) << "eased back into the wave";
    Press("PushArmButton");
    // Pressed straight after the push, without the 150 frames the arm was given to ease back
    // above, so the return must be immediate.
    Press("ReturnArmButton");
    // The dot product of two unit quaternions is the cosine of half the angle between them; 0.999
    // allows about 5 degrees. The abs is needed because q and -q are the same rotation.
    EXPECT_GT(std::abs(glm::dot(N(visible)->transform.rotation(), N(guide)->transform.rotation())), 0.999f) << "put back at once";
}

TEST_F(RigSceneTest, TheHatIsWornByTheGuestAndTheButtonsPlayPairs) {
    auto* hat = N("Rig/Puppet/Visible/Hat")->GetScript<engine::SkinnedMeshRenderer>();
    // The hat's node lies under the visible puppet, yet this bone is the guest's head: what a
    // skinned mesh follows is set by its bones, not by its parent.
    EXPECT_EQ(hat->bones[4].get(), N("Rig/Guest/Hips/Spine/Chest/Neck/Head"));

    auto* guest = N("Rig/Guest")->GetScript<engine::Animation>();
    Frames(5);
    EXPECT_TRUE(guest->IsPlaying("Idle"));
    Press("GuestWaveButton");
    EXPECT_TRUE(guest->IsPlaying("Wave"));
    // Long enough for the wave to end and the queued loop to take over.
    Frames(150);
    EXPECT_TRUE(guest->IsPlaying("Idle")) << "then the loop";

    auto* dancer = N("Rig/Dancer")->GetScript<engine::Animator>();
    Press("DancerPushButton");
    Frames(2);
    EXPECT_EQ(dancer->GetCurrentStateName(), "Push");
    Frames(80);
    EXPECT_EQ(dancer->GetCurrentStateName(), "Idle");
}

TEST_F(RigSceneTest, APicture) {
    std::string why;
    // Skips on machines without an offscreen context, where nothing could be drawn.
    if (!engine::Headless::Start(&why)) GTEST_SKIP() << "no offscreen GL context: " << why;
    Frames(40);  // mid-wave
    EXPECT_TRUE(engine::RenderSystem::Current()->RenderFrame());
    // The frame is drawn and checked in any case; only saving the picture depends on the variable.
    if (const char* dir = std::getenv("TAPSTORY_SCREENS_DIR")) {
        std::filesystem::create_directories(dir);
        engine::Screenshot::Save((std::filesystem::path(dir) / "rig.png").string());
    }
    engine::Headless::Stop();
}

}  // namespace
