// The level check run by --check-content, on the mini-game test level and broken copies of it.
#include <algorithm>
#include <array>
#include <fstream>
#include <functional>

#include "engine/anim/AnimationClip.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/NodeTemplate.h"
#include "game/flow/Level.h"
#include "game/flow/LevelContentCheck.h"
#include "game/flow/MiniGamesController.h"
#include "game/flow/MinigameBase.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/minigames/ChooserMiniGame.h"
#include "game/minigames/FingerController.h"
#include "support/TestEngine.h"

namespace {

// Both the edits and the check reach the level through Root(), which loads the template again at
// each call, so an edit is seen only because Load hands back the same object. The check reads the
// template itself, not a clone in a scene.
class LevelContentCheckTest : public testing_support::EngineTest {
public:
    std::string ContentRoot() const override { return testing_support::SourcePath("tests/fixtures/minigames"); }
    engine::Node& Root() { return *engine::AssetDatabase::Current().Load<engine::NodeTemplate>("levels/minigames.json")->root(); }
    std::vector<std::string> Check() { return LevelContentCheck::CheckLevel(Root(), "levels/minigames.json", questions); }
    // Null means the check runs without question panels. The one case that sets it points it at
    // texts, whose entries belong to panel, so all three have to be reset or refilled together.
    const std::array<engine::Text*, 2>* questions = nullptr;
    std::unique_ptr<engine::Node> panel;  // a question panel to measure against
    std::array<engine::Text*, 2> texts{};
};

// Comparing with an empty list instead of asking for emptiness makes a failure print the messages.
TEST_F(LevelContentCheckTest, APlayableLevelPasses) { EXPECT_EQ(Check(), std::vector<std::string>{}); }

// Each case damages one thing in an otherwise playable level and looks for the one message it must
// cause; further messages are tolerated.
TEST_F(LevelContentCheckTest, EachMissingPieceIsNamed) {
    using Edit = std::function<void(LevelContentCheckTest&)>;
    struct Case {
        const char* name;
        Edit edit;
        const char* expected;
    };
    // Returns a reference into the template, so changes to confetti or minigames are changes to
    // the asset that Check() reads.
    auto seq = [](LevelContentCheckTest& t) -> MiniGamesController& { return *t.Root().GetScript<Level>()->miniGamesController; };
    const Case cases[] = {
        {"no confetti", [&](auto& t) { seq(t).confetti = nullptr; }, "MiniLevel/Sequence: MiniGamesController.confetti is not set"},
        {"no chooser", [&](auto& t) { seq(t).minigames.pop_back(); }, "the sequence has no chooser"},
        {"two right fingers",
         [](auto& t) { t.Root().Find("Hand/Finger1")->template GetScript<FingerController>()->isCorrectFinger = true; },
         "exactly one finger must be the right one, found 2"},
        {"cut stops short of 1",
         [](auto&) {
             // The last key is (1.5, 0.99): close to 1 is not enough, the value has to be exactly
             // 1.
             auto* clip = engine::AssetDatabase::Current().Load<engine::AnimationClip>("clips/cut.json");
             clip->curves[0].curve = engine::AnimationCurve({{0, 0}, {1.5f, 0.99f}}, engine::AnimationCurve::Mode::Linear);
         },
         "MiniLevel/Sequence/Cut: the cut clip's last key of t is not exactly 1"},
        {"cut completes before t is 1",
         [](auto&) {
             // Here the last key is exactly 1, so the rule of the case before holds, but it is
             // reached only at 2.0, after the clip's event.
             auto* clip = engine::AssetDatabase::Current().Load<engine::AnimationClip>("clips/cut.json");
             clip->curves[0].curve = engine::AnimationCurve({{0, 0}, {2.0f, 1}}, engine::AnimationCurve::Mode::Linear);
         },
         "the cut clip must reach t = 1 before its CompleteMiniGame event"},
        {"chooser too early",
         [&](auto& t) {
             // Rotating by one from the end brings the last entry to the front, [a, b, chooser]
             // becoming [chooser, a, b]; the message counts from 1, hence "it is 1 of".
             auto& m = seq(t).minigames;
             std::rotate(m.begin(), m.end() - 1, m.end());
         },
         "MiniLevel/Sequence/Chooser: the chooser must be the last mini-game of the sequence or the one before it (it is 1 of"},
        {"two choosers", [&](auto& t) { seq(t).minigames.insert(seq(t).minigames.end() - 1, seq(t).minigames.back()); },
         "a sequence has one chooser"},
        {"no viewpoint", [&](auto& t) { seq(t).minigames[2]->camTransform = nullptr; }, "MiniLevel/Sequence/Push: camTransform"},
        {"no hint on the right finger", [](auto& t) { t.Root().Find("Hand/Finger3/Ring")->instanceOf.clear(); },
         "MiniLevel/Hand/Finger3: the right finger carries no hint"},
        {"a clip moves a node that is not there",
         [](auto&) { engine::AssetDatabase::Current().Load<engine::AnimationClip>("clips/fingers_wrong.json")->curves[0].path = "Nobody"; },
         "no node 'Nobody' under"},
        {"a question too long for its panel",
         [](auto& t) {
             // The panel stays outside the scene and is owned by the fixture, because it must
             // outlive this lambda until Check() has measured the text.
             t.panel = std::make_unique<engine::Node>("Panel");
             t.panel->template AddScript<engine::RectTransform>()->SetSizeDelta({400, 100});
             auto* text = t.panel->template AddScript<engine::Text>();
             text->fontSize = 60;
             // Both slots share one Text, so the question is measured against the same 400 by 100
             // box whichever slot is used.
             t.texts = {text, text};
             t.questions = &t.texts;
             t.Root().template GetScriptInChildren<ChooserMiniGame>(true)->question = "WHO WILL CARRY THE HEAVY BASKET HOME TONIGHT?";
         },
         "does not fit its panel's text box"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel goes before TearDown, and questions is cleared with it, since texts would
        // otherwise lead to a destroyed Text in the next case.
        panel.reset();
        questions = nullptr;
        // Edits change loaded templates and clips, so the fixture is rebuilt by hand for each
        // case; otherwise the damage of one case would leak into the next. The framework's own
        // TearDown matches the last SetUp.
        TearDown();
        SetUp();
        c.edit(*this);
        auto errors = Check();
        bool found = false;
        // The level's path must open the message (position 0), while the expected text may stand
        // anywhere in it.
        for (auto& e : errors) found = found || (e.rfind("levels/minigames.json: ", 0) == 0 && e.find(c.expected) != std::string::npos);
        EXPECT_TRUE(found) << ::testing::PrintToString(errors);
    }
    panel.reset();
}

// A level file that no catalogue lists is named; listed ones are not.
TEST(LevelCatalogueCheckTest, ALevelFileNoCatalogueListsIsAnError) {
    // Works on a copy, so the extra level file never lands in the shared fixture folder.
    auto dir = testing_support::MakeTempDir("unlisted");
    std::filesystem::copy(testing_support::SourcePath("tests/fixtures/flow"), dir, std::filesystem::copy_options::recursive);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the check reads it.
    std::ofstream(dir / "levels/level9.json") << R"({"kind": "template", "root": {"name": "Level9"}})";
    engine::AssetDatabase::SetRoot(dir);
    std::vector<std::string> errors;
    {
        // The engine lives only in this block and is gone before the folder is removed; errors is
        // declared outside to survive it.
        engine::Engine e({.fixedFrameTime = 1.0 / 60.0});
        errors = LevelContentCheck::CheckCatalogue();
    }
    std::filesystem::remove_all(dir);
    size_t unlisted = 0;
    for (auto& l : errors) unlisted += l.find("no catalogue lists this level") != std::string::npos;
    // A count of exactly one shows that the listed levels were not reported; other kinds of error
    // do not disturb it.
    EXPECT_EQ(unlisted, 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(::testing::PrintToString(errors).find("levels/level9.json: /: no catalogue lists this level"), std::string::npos);
}

}  // namespace
