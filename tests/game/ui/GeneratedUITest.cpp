// Panel bindings by node name, showing and hiding, the authoring commands and the content check.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "GameUiTest.h"
#include "engine/render/Camera.h"
#include "game/ui/GeneratedUI.h"
#include "game/ui/UIManager.h"

using engine::LogLevel;
using engine::Vec3;

namespace {

// Checks how panel slots are filled from scene nodes by name, how panels are shown and hidden, and
// what the content check reports. The first group loads the panel scene, edited as JSON where a
// test needs a gap, and then drives the live UIManager and its panels. Panels with an animator are
// judged by its parameter and state, the others by the scale of their first child. The second
// group builds nodes from the same JSON without loading a scene and compares the returned error
// lines word for word. The last test runs the program itself as a child process and reads its exit
// code and output.
class GeneratedUITest : public GameUiTest {
protected:
    // A null manager is reported with EXPECT, since the ASSERT macros return without a value and
    // cannot be used in a function that returns a pointer.
    UIManager* Load(const std::function<void(engine::Json&)>& edit = {}) {
        LoadPanels(edit);
        UIManager* ui = UIManager::Instance();
        EXPECT_NE(ui, nullptr);
        return ui;
    }
    // The walk starts at the parent, so a node that bears the name itself does not count, and it
    // ends at the root, whose parent is null.
    static bool HasAncestorNamed(const engine::Node* n, const std::string& name) {
        for (const engine::Node* p = n->parent(); p; p = p->parent())
            if (p->name() == name) return true;
        return false;
    }
    static Vec3 Scale(engine::Node* n) { return n->transform.localScale(); }
};

TEST_F(GeneratedUITest, EveryElementOfTheTwelvePanelsBindsByItsNodeName) {
    UIManager* ui = Load();
    ASSERT_TRUE(ui->canvas);
    EXPECT_EQ(ui->canvas->name(), "MainCanvas");

    const auto& contract = GeneratedUI::Contract();
    ASSERT_EQ(contract.size(), 12u);
    EXPECT_EQ(contract.front().name, "SideBoostButtonPanel");
    EXPECT_EQ(contract.back().name, "PregnancyChooserMinigamePanel");

    size_t elements = 0;
    for (const auto& b : ui->Bindings()) {
        SCOPED_TRACE(b.panel + "." + b.field);
        // This skip has to come before the null assertion, because a panel without a controller
        // has an animator slot with nothing bound to it.
        if (b.field == "currentAnimator") continue;  // optional for some panels
        ASSERT_NE(b.node, nullptr);
        // The "current" slot holds the panel's root, which is named after the panel and not after
        // the field. It is left out of the element count.
        if (b.field == "current") {
            EXPECT_EQ(b.node->name(), b.panel);
            continue;
        }
        ++elements;
        EXPECT_EQ(b.node->name(), GeneratedUI::NodeNameOf(b.field));
        EXPECT_TRUE(HasAncestorNamed(b.node, b.panel));
    }
    EXPECT_EQ(elements, 98u);
    EXPECT_FALSE(log.Contains("Cant init"));
    // The fixture gives these three panels no controller (they use the scale fallback).
    for (const char* p : {"SideBoostButtonPanel", "LevelRewardPanel", "LevelLosePanel"})
        EXPECT_TRUE(log.Contains(LogLevel::Info, std::string(p) + ": No panel animator found")) << p;
    // Each of the three panels has its line, so a total of three also means that the other nine
    // found their animators.
    EXPECT_EQ(log.Count("No panel animator found"), 3);
}

TEST_F(GeneratedUITest, SameNamedNodesBindToTheirOwnPanels) {
    UIManager* ui = Load();
    // The three panels each have a hand, so a search of the whole scene by name could give them
    // all the same node. Comparing node addresses shows that the lookup stays below each panel.
    engine::Node* cutHand = &ui->cutMinigamePanel.hand->node();
    engine::Node* fingersHand = &ui->fingersMinigamePanel.hand->node();
    engine::Node* pushHand = &ui->pushMinigamePanel.hand->node();
    EXPECT_NE(cutHand, fingersHand);
    EXPECT_NE(fingersHand, pushHand);
    EXPECT_TRUE(HasAncestorNamed(cutHand, "CutMinigamePanel"));
    EXPECT_TRUE(HasAncestorNamed(fingersHand, "FingersMinigamePanel"));
    EXPECT_TRUE(HasAncestorNamed(pushHand, "PushMinigamePanel"));
    EXPECT_TRUE(HasAncestorNamed(&ui->levelRewardPanel.background->node(), "LevelRewardPanel"));
    EXPECT_TRUE(HasAncestorNamed(&ui->tapToStartPanel.background->node(), "TapToStartPanel"));
    EXPECT_TRUE(HasAncestorNamed(&ui->marriageChooserMinigamePanel.correctButton->node(), "MarriageChooserMinigamePanel"));
    EXPECT_TRUE(HasAncestorNamed(&ui->pregnancyChooserMinigamePanel.correctButton->node(), "PregnancyChooserMinigamePanel"));
}

TEST_F(GeneratedUITest, AMissingNodeGetsItsMessageAndANamesakeElsewhereIsNotTaken) {
    UIManager* ui = Load([](engine::Json& j) {
        ASSERT_TRUE(RemoveEntry(j, ElementPath("CutMinigamePanel", "HoldText")));
        // A "HoldText" under another panel must not fill the cut panel's slot.
        engine::Json* moved = FindEntry(j, PanelPath("FingersMinigamePanel") + "/Content");
        (*moved)["children"].push_back({{"name", "HoldText"}, {"scripts", {{{"type", "Text"}}}}});
        // Taking out the panel's root leaves all its slots empty. The log checks below show that
        // the missing root does not stop the messages for its animator and its elements.
        ASSERT_TRUE(RemoveEntry(j, PanelPath("UpgradesPanel")));
        ASSERT_TRUE(RemoveEntry(j, "MainCanvas/UI/LevelLosePanel/Content/LevelLoseTitleText"));
    });
    EXPECT_FALSE(ui->cutMinigamePanel.holdText);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cant init holdText"));
    EXPECT_TRUE(ui->cutMinigamePanel.hand) << "binding goes on with the next field";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cant init levelLoseTitleText"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cant init current panel"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "UpgradesPanel: No panel animator found"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cant init amountUpgradeCostText"));
}

TEST_F(GeneratedUITest, LinkingAgainFillsOnlyWhatIsMissing) {
    UIManager* ui = Load();
    engine::Ref<engine::Text> other = ui->tapToStartPanel.tapToPlayText;
    // This plants a live text from another panel, which a fresh lookup would replace with
    // HoldText, while the next line empties a slot. LinkAll must tell the two apart by whether the
    // reference is live, not by whether its name fits.
    ui->cutMinigamePanel.holdText = other;
    ui->fingersMinigamePanel.tapText = nullptr;
    ui->LinkAll();
    EXPECT_EQ(ui->cutMinigamePanel.holdText.get(), other.get()) << "a live reference is left as it is";
    ASSERT_TRUE(ui->fingersMinigamePanel.tapText);
    EXPECT_EQ(ui->fingersMinigamePanel.tapText->node().name(), "TapText");
}

TEST_F(GeneratedUITest, InstantHideSetsIsShowFalseAndPlaysIdle) {
    UIManager* ui = Load();
    auto& panel = ui->tapToStartPanel;
    Frames(30);  // GameManager showed it when it started
    ASSERT_TRUE(panel.currentAnimator->GetBool("IsShow"));
    ASSERT_EQ(panel.currentAnimator->GetCurrentStateName(), "Show");

    panel.SetPanelActive(false, true);
    EXPECT_FALSE(panel.currentAnimator->GetBool("IsShow"));
    EXPECT_EQ(panel.currentAnimator->GetCurrentStateName(), "Idle") << "at once, before any frame";
    // The child's scale is already zero with no frame run, so the instant hide applies the pose of
    // Idle as well as switching the state.
    EXPECT_EQ(Scale(panel.current->GetChild(0)).x, 0.0f);

    panel.SetPanelActive(true, true);  // isInstant has no effect on showing
    EXPECT_TRUE(panel.currentAnimator->GetBool("IsShow"));
    // Showing only sets the parameter. The animator takes the transition when it next updates, so
    // the state is still Idle here and becomes Show after one frame.
    EXPECT_EQ(panel.currentAnimator->GetCurrentStateName(), "Idle");
    Frames(1);
    EXPECT_EQ(panel.currentAnimator->GetCurrentStateName(), "Show");

    panel.SetPanelActive(false, false);  // through the closing animation
    Frames(1);
    EXPECT_EQ(panel.currentAnimator->GetCurrentStateName(), "Hide");
}

TEST_F(GeneratedUITest, PanelWithoutControllerHidesAndShowsByScale) {
    UIManager* ui = Load();
    auto& reward = ui->levelRewardPanel;
    // The rest of the test depends on the fixture giving this panel no animator. With one, the
    // calls would set IsShow and the scale checks would mean nothing.
    ASSERT_FALSE(reward.currentAnimator);
    engine::Node* first = reward.current->GetChild(0);
    engine::Node* background = &reward.background->node();

    reward.SetPanelActive(true, false);
    EXPECT_EQ(Scale(first), Vec3(1, 1, 1));
    EXPECT_EQ(Scale(background), Vec3(1, 1, 1));
    reward.SetPanelActive(false, true);
    EXPECT_EQ(Scale(first), Vec3(0, 0, 0));
    EXPECT_EQ(Scale(background), Vec3(0, 0, 0)) << "the reward panel's background follows";

    auto& lose = ui->levelLosePanel;
    lose.SetPanelActive(true, false);
    EXPECT_EQ(Scale(lose.current->GetChild(0)), Vec3(1, 1, 1));
    // Even a hide that is not instant takes effect at once here, with no frame in between, because
    // there is no closing animation to wait for.
    lose.SetPanelActive(false, false);
    EXPECT_EQ(Scale(lose.current->GetChild(0)), Vec3(0, 0, 0));
}

TEST_F(GeneratedUITest, PanelWithNeitherControllerNorChildFailsInTheEngine) {
    // Without Content the lose panel has neither an animator nor a child to scale. Loading still
    // succeeds, since linking only logs what it cannot find, and the exception comes when the
    // panel is first shown.
    UIManager* ui = Load([](engine::Json& j) { ASSERT_TRUE(RemoveEntry(j, PanelPath("LevelLosePanel") + "/Content")); });
    EXPECT_THROW(ui->levelLosePanel.SetPanelActive(true, false), engine::MissingReference);
}

TEST_F(GeneratedUITest, ShowAllAndHideAllScaleEveryPanelsFirstChild) {
    UIManager* ui = Load();
    ui->HideAllUI();
    for (const auto& b : ui->Bindings()) {
        // Only x and y go to zero and z stays 1, unlike the hide of a single panel without a
        // controller, which sets all three to zero.
        if (b.field == "current") { EXPECT_EQ(Scale(b.node->GetChild(0)), Vec3(0, 0, 1)) << b.panel; }
    }
    ui->ShowAllUI();
    for (const auto& b : ui->Bindings()) {
        if (b.field == "current") { EXPECT_EQ(Scale(b.node->GetChild(0)), Vec3(1, 1, 1)) << b.panel; }
    }
}

TEST_F(GeneratedUITest, EditorLayoutPutsPanelsSideBySideAndBack) {
    UIManager* ui = Load([](engine::Json& j) {
        // A reference twice the screen: the canvas is drawn at scale 0.5.
        auto& scripts = (*FindEntry(j, "MainCanvas"))["scripts"];
        scripts[0]["fields"] = {{"referenceResolution", {2160, 3840}}};
    });
    Frames(1);
    ASSERT_EQ(engine::Camera::main()->pixelWidth(), 1080);
    ASSERT_FLOAT_EQ(ui->canvas->transform.lossyScale().x, 0.5f);
    ui->PositionEditorOnly();
    // One slot is the screen width in canvas units, 1080 / 0.5 = 2160. Slots count from 1, so the
    // first panel sits at 2160, this one at 3 * 2160 = 6480 and the twelfth at 25920.
    EXPECT_FLOAT_EQ(ui->tapToStartPanel.current->transform.localPosition().x, 6480.0f);  // k = 3
    EXPECT_FLOAT_EQ(ui->sideBoostButtonPanel.current->transform.localPosition().x, 2160.0f);
    EXPECT_FLOAT_EQ(ui->pregnancyChooserMinigamePanel.current->transform.localPosition().x, 12 * 2160.0f);
    ui->PositionGameReady();
    for (const auto& b : ui->Bindings()) {
        if (b.field == "current") { EXPECT_EQ(b.node->transform.localPosition(), Vec3(0, 0, 0)) << b.panel; }
    }
}

// ---- the content check ----

class PanelCheckTest : public GameUiTest {
protected:
    // The unique pointers in roots own the nodes and must outlive the call to CheckPanels, as raw
    // only borrows them. The result is plain strings, so it can be returned after the nodes are
    // gone.
    std::vector<std::string> Check(const std::function<void(engine::Json&)>& edit) {
        engine::Json j = engine::AssetDatabase::ReadJson(kPanelScene);
        edit(j);
        auto roots = engine::SceneLoader::LoadRoots(j["roots"], kPanelScene, "/roots");
        std::vector<engine::Node*> raw;
        for (auto& r : roots) raw.push_back(r.get());
        return GeneratedUI::CheckPanels(raw, kPanelScene);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& text) {
        for (auto& l : lines)
            if (l == text) return true;
        return false;
    }
};

// This is the baseline for the tests below: the unedited scene gives no lines, so whatever they
// find comes from their own edits.
TEST_F(PanelCheckTest, TheFixtureSceneHoldsTheWholeContract) { EXPECT_TRUE(GeneratedUI::CheckMainScene().empty()); }

TEST_F(PanelCheckTest, EveryMissingPanelNodeIsOneErrorLine) {
    auto lines = Check([](engine::Json& j) {
        RemoveEntry(j, ElementPath("CutMinigamePanel", "HoldText"));
        RemoveEntry(j, ElementPath("FingersMinigamePanel", "Hand"));
        RemoveEntry(j, PanelPath("RouletteWinPanel"));
        // A button node without its Button; a mini-game panel without its controller.
        (*FindEntry(j, ElementPath("TapToStartPanel", "TapToPlayButton")))["scripts"].erase(2);
        (*FindEntry(j, PanelPath("PushMinigamePanel")))["scripts"].erase(1);
        // A controller-less panel without a child to scale.
        RemoveEntry(j, PanelPath("LevelLosePanel") + "/Content");
    });
    for (auto& l : lines) SCOPED_TRACE(l);
    EXPECT_TRUE(
        Has(lines,
            "scenes/main.json: MainCanvas/UI/CutMinigamePanel/HoldText: missing text node \"HoldText\" (field holdText) below the panel"));
    EXPECT_TRUE(
        Has(lines, "scenes/main.json: MainCanvas/UI/FingersMinigamePanel/Hand: missing image node \"Hand\" (field hand) below the panel"));
    // A missing panel root gives this one line and none for the elements that went with it, which
    // the total at the end depends on.
    EXPECT_TRUE(Has(lines, "scenes/main.json: RouletteWinPanel: no panel root node named \"RouletteWinPanel\""));
    EXPECT_TRUE(
        Has(lines, "scenes/main.json: MainCanvas/UI/TapToStartPanel/Content/TapToPlayButton: node has no Button (field tapToPlayButton)"));
    EXPECT_TRUE(Has(
        lines,
        "scenes/main.json: MainCanvas/UI/PushMinigamePanel: panel needs an Animator whose controller has the bool parameter \"IsShow\""));
    EXPECT_TRUE(Has(lines, "scenes/main.json: MainCanvas/UI/LevelLosePanel: panel without an Animator needs a child node to scale"));
    // Each of the lose panel's six elements went with its Content.
    int lose = 0;
    // The slash in the search text matters: the line about the child to scale has a colon after
    // the panel's name, so only element lines are counted.
    for (auto& l : lines) lose += l.find("LevelLosePanel/") != std::string::npos;
    EXPECT_EQ(lose, 6);
    // Five lines come from the first five edits, one from the lose panel having no child to scale
    // and six from its elements, twelve in all.
    EXPECT_EQ(lines.size(), 5u + 1u + 6u);
}

TEST_F(PanelCheckTest, ControllersNeedIsShowAndIdleWhereTheGameHidesInstantly) {
    auto lines = Check([](engine::Json& j) {
        auto& status = (*FindEntry(j, PanelPath("PlayerStatusPanel")))["scripts"][1]["fields"]["controller"];
        status = {{"asset", "controllers/widgets.json"}};  // has IsShow and Idle: fine
        auto& tap = (*FindEntry(j, PanelPath("TapToStartPanel")))["scripts"][1]["fields"]["controller"];
        tap = {{"asset", "controllers/no_idle.json"}};
        auto& cut = (*FindEntry(j, PanelPath("CutMinigamePanel")))["scripts"][1]["fields"]["controller"];
        cut = {{"asset", "controllers/no_idle.json"}};  // mini-game panels are never hidden instantly
        auto& push = (*FindEntry(j, PanelPath("PushMinigamePanel")))["scripts"][1]["fields"];
        // The Animator stays and only its controller field goes, which gives a different message
        // from removing the whole script, as the test above does.
        push.erase("controller");
    });
    for (auto& l : lines) SCOPED_TRACE(l);
    EXPECT_TRUE(Has(
        lines,
        "scenes/main.json: MainCanvas/UI/TapToStartPanel: the panel's controller has no state \"Idle\" (the game hides this panel instantly)"));
    EXPECT_TRUE(Has(lines, "scenes/main.json: MainCanvas/UI/PushMinigamePanel: the panel's Animator has no controller"));
    // The exact count shows that the status panel and the cut panel gave no line, although the cut
    // panel's controller has no Idle either.
    EXPECT_EQ(lines.size(), 2u);
}

// The program's own --check-content run over a copy of the fixture content.
TEST_F(PanelCheckTest, CheckContentRunReportsMissingPanelNodes) {
    namespace fs = std::filesystem;
    fs::path dir = saveDir / "content";
    fs::copy(ContentRoot(), dir, fs::copy_options::recursive);
    auto run = [&](std::string& out) {
        // popen captures standard output only, so the error stream is merged into it to make the
        // report readable here.
        std::string cmd = std::string(TAPSTORY_BINARY) + " --check-content --content " + dir.string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        out.clear();
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        // pclose returns a wait status, from which the exit code has to be extracted.
        int status = pclose(p);
        return WEXITSTATUS(status);
    };
    std::string out;
    // The unedited copy has to pass first, so that the exit code 2 below can only come from the
    // removed button.
    EXPECT_EQ(run(out), 0) << out;

    engine::Json j = engine::AssetDatabase::ReadJson(kPanelScene);
    RemoveEntry(j, ElementPath("LevelRewardPanel", "LevelRewardButton"));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(dir / "scenes" / "main.json") << j.dump(1);
    EXPECT_EQ(run(out), 2) << out;
    EXPECT_NE(
        out.find(
            "scenes/main.json: MainCanvas/UI/LevelRewardPanel/LevelRewardButton: missing button node \"LevelRewardButton\" (field levelRewardButton) below the panel"),
        std::string::npos)
        << out;
}

}  // namespace
