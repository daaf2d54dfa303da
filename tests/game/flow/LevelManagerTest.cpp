/*
 * Drives the level manager over a small catalogue built in code, where the entry at index i is
 * named "L" plus i, so the name of the created node tells which entry was used. A test fills the
 * catalogue, calls a create, destroy or check method, then compares the places that have to agree:
 * the manager's current level, the static Level instance, the stored number, the background
 * material and the log. Destroyed nodes stay in memory until a frame has run, which is why some
 * tests step one frame before expecting a node to be gone.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/content/NodeTemplate.h"
#include "engine/platform/store/SettingsStore.h"
#include "engine/render/Material.h"
#include "game/data/MainData.h"
#include "game/flow/EditorDatabase.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/fx/BackgroundScript.h"
#include "support/TestEngine.h"

namespace {

// A catalogue of bare level templates ("L0", "L1", ...) and background materials, made in code.
class LevelManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Turned on because some tests read the manager's debug lines from the log.
        LevelManager::isDebug = true;
        engine::Node* managers = AddNode("Managers");
        managers->AddScript<MainData>();
        db = managers->AddScript<EditorDatabase>();
        lm = managers->AddScript<LevelManager>();
        bg = AddNode("Background")->AddScript<BackgroundScript>();
        // This material is in no catalogue, so finding it on the background later proves that the
        // call left the background alone.
        startMaterial = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Material>());
        bg->material = startMaterial;
    }

    // Replaces the whole catalogue. The two counts are separate so that a test can have more
    // levels than backgrounds.
    void Catalogue(int templates, int materials) {
        db->levelDatas.clear();
        db->backgroundColors.clear();
        for (int i = 0; i < templates; ++i) {
            auto* tpl = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::NodeTemplate>());
            auto root = std::make_unique<engine::Node>("L" + std::to_string(i));
            root->AddScript<Level>();
            tpl->SetRoot(std::move(root));
            // The entry only points at the template's root; the template owns that root and the
            // asset database keeps the template.
            db->levelDatas.emplace_back(tpl->root());
        }
        for (int i = 0; i < materials; ++i)
            db->backgroundColors.emplace_back(engine::AssetDatabase::Current().Adopt(std::make_unique<engine::Material>()));
    }

    std::string LevelName() const { return lm->currentLevel ? lm->currentLevel->node().name() : "none"; }
    // The default of -1 tells "nothing stored" apart from a stored level number 0.
    static int Stored() { return engine::SettingsStore::Current().GetInt("currentLevel", -1); }

    EditorDatabase* db = nullptr;
    LevelManager* lm = nullptr;
    BackgroundScript* bg = nullptr;
    engine::Material* startMaterial = nullptr;
};

TEST_F(LevelManagerTest, CreationWrapsOverridesAndChecksTheCatalogue) {
    struct Case {
        const char* name;
        // An override of -1 means that none is set.
        int templates, materials, override, number;
        const char* level;  // created node, or "none"
        int index;          // currentIndex after the call
        int stored;         // stored level number (-1: nothing stored)
        int background;     // material index on the background (-1: unchanged)
        std::vector<std::pair<engine::LogLevel, std::string>> lines;
    };
    using L = engine::LogLevel;
    // A level number wraps by the count but is stored unwrapped: 12 with 10 entries creates L2 and
    // stores 12. An override is taken as an index and does not wrap, so 20 of 10 is an error.
    // Backgrounds do not wrap either: index 8 with 7 materials leaves the old one. With no entries
    // the index stays the plain number, 4, and number -1 is reported, not turned into the last
    // entry.
    const Case cases[] = {
        {"number past the end wraps", 10, 10, -1, 12, "L2(Clone)", 2, 12, 2, {}},
        {"number equal to the count wraps to 0", 10, 10, -1, 10, "L0(Clone)", 0, 10, 0, {}},
        {"override loads its index, stores the number",
         10,
         10,
         3,
         5,
         "L3(Clone)",
         3,
         5,
         3,
         {{L::Warning, "<color=yellow>Caution, alwaysLoadLevelId is not -1, so it will load always the same level! levelId: 3</color>"}}},
        {"override past the end", 10, 10, 20, 5, "none", 20, -1, -1, {{L::Error, "levelDatas is out of range db:10, id:20"}}},
        {"fewer backgrounds than levels", 10, 7, -1, 8, "L8(Clone)", 8, 8, -1, {{L::Info, "Cant create bg for level with index 8"}}},
        {"empty catalogue",
         0,
         0,
         -1,
         4,
         "none",
         4,
         -1,
         -1,
         {{L::Error, "You forgot fill level data?"}, {L::Error, "levelDatas is empty!"}}},
        {"negative number", 3, 3, -1, -1, "none", -1, -1, -1, {{L::Error, "levelDatas is out of range db:3, id:-1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store, MainData, the level and the background are all put back first, so that a -1,
        // a 0 or an unchanged material after the call cannot be left over from the case before.
        engine::SettingsStore::Current().DeleteKey("currentLevel");
        MainData::Instance()->currentLevel = 0;
        lm->DestroyCurrentLevel();
        bg->material = startMaterial;
        Catalogue(c.templates, c.materials);
        lm->alwaysLoadLevelId = c.override;
        // Cleared last, as destroying the old level above writes to the log as well.
        log.Clear();

        lm->CreateLevel(c.number, true);

        EXPECT_EQ(LevelName(), c.level);
        EXPECT_EQ(lm->currentIndex, c.index);
        EXPECT_EQ(Stored(), c.stored);
        // Holds for failures too, where both have to be null.
        EXPECT_EQ(Level::Instance.get(), lm->currentLevel.get());
        engine::Material* expectedBackground =
            c.background < 0 ? startMaterial : db->backgroundColors[static_cast<size_t>(c.background)].get();
        EXPECT_EQ(bg->material.get(), expectedBackground);
        for (auto& [level, text] : c.lines) EXPECT_TRUE(log.Contains(level, text)) << text << "\n" << log.Dump();
        // Only cases without expected lines demand a log free of warnings and errors; the others
        // just need their lines to be present.
        if (c.lines.empty()) { EXPECT_FALSE(log.Contains(L::Warning, "") || log.Contains(L::Error, "")) << log.Dump(); }
        if (c.stored == -1) {
            EXPECT_EQ(MainData::Instance()->currentLevel, 0);  // a failed creation stores nothing
        }
        // Lets the nodes destroyed in this pass really go before the next catalogue is built.
        Frames(1);
    }
}

// The old level is destroyed before the new entry proves usable, so a failed creation leaves no
// level at all, while the stored number stays at 0 from the first, successful call.
TEST_F(LevelManagerTest, AnEmptyEntryIsReportedAndTheOldLevelIsGoneAnyway) {
    Catalogue(3, 3);
    lm->CreateLevel(0, true);
    engine::Ref<engine::Node> first = &lm->currentLevel->node();
    db->levelDatas[1] = nullptr;

    lm->CreateLevel(1, true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levelDatas at index 1 is null"));
    EXPECT_EQ(lm->currentLevel.get(), nullptr);
    EXPECT_FALSE(Level::Instance);
    EXPECT_EQ(Stored(), 0);
    // The reference turns false only once the node is really destroyed, which takes a frame.
    Frames(1);
    EXPECT_FALSE(first);
}

TEST_F(LevelManagerTest, CreatingReplacesTheLevelAndRecordsItsCatalogueIndex) {
    Catalogue(10, 10);
    EXPECT_EQ(lm->GetLevelIdInList(), -1);
    lm->CreateLevel(4, false);
    EXPECT_EQ(lm->GetLevelIdInList(), 4);
    EXPECT_EQ(Stored(), -1);  // not asked to store
    engine::Ref<engine::Node> four = &lm->currentLevel->node();

    // 17 wraps to index 7 among 10 entries; MainData and the store keep 17, and only the catalogue
    // index is 7.
    lm->CreateLevel(17, true);
    // No frame has run since the replacement, so the old node can still be read and is merely
    // marked for destruction.
    EXPECT_TRUE(four->pendingDestroy());
    EXPECT_EQ(lm->GetLevelIdInList(), 7);
    EXPECT_EQ(MainData::Instance()->currentLevel, 17);
    EXPECT_EQ(Stored(), 17);

    lm->DestroyCurrentLevel();
    EXPECT_EQ(lm->GetLevelIdInList(), -1);
    EXPECT_FALSE(Level::Instance);
}

TEST_F(LevelManagerTest, CreateCurrentLevelUsesAndReStoresTheStoredNumber) {
    Catalogue(3, 3);
    // The number is put only into MainData, so the 5 found in the store afterwards was written by
    // the call. Index 5 of 3 wraps to 2.
    MainData::Instance()->currentLevel = 5;
    lm->CreateCurrentLevel();
    EXPECT_EQ(LevelName(), "L2(Clone)");
    EXPECT_EQ(Stored(), 5);
}

TEST_F(LevelManagerTest, DestroyingWithoutALevelOnlyWritesTheDebugLine) {
    Catalogue(3, 3);
    log.Clear();
    lm->DestroyCurrentLevel();
    ASSERT_EQ(log.Lines().size(), 1u) << log.Dump();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LevelManager: DestroyCurrentLevel null"));
}

TEST_F(LevelManagerTest, ALevelDestroysItselfAndClearsInstanceOnlyWhenItIsTheCurrentOne) {
    Catalogue(3, 3);
    lm->CreateLevel(0, false);
    Level* first = lm->currentLevel.get();
    lm->CreateLevel(1, false);
    Level* second = lm->currentLevel.get();
    // The pointer is still valid here because no frame has run since the second creation. A level
    // that is no longer current must leave Instance alone, or the new level would lose its
    // registration.
    first->DestroySelf();  // already on its way out; the current level stays named
    EXPECT_EQ(Level::Instance.get(), second);
    second->DestroySelf();
    EXPECT_FALSE(Level::Instance);
}

TEST_F(LevelManagerTest, ATemplateWithoutItsLevelScriptCreatesNothing) {
    Catalogue(2, 2);
    auto* tpl = engine::AssetDatabase::Current().Adopt(std::make_unique<engine::NodeTemplate>());
    // The root exists but has no Level script, which is a different error from a null entry.
    tpl->SetRoot(std::make_unique<engine::Node>("Bare"));
    db->levelDatas[1] = tpl->root();

    lm->CreateLevel(1, true);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levelDatas at index 1 has no Level at its root"));
    EXPECT_EQ(lm->currentLevel.get(), nullptr);
    EXPECT_EQ(Stored(), -1);
    Frames(1);
    // Whatever the failed call may have put into the scene has to be gone after one frame.
    EXPECT_EQ(eng->FindNode("Bare(Clone)"), nullptr);
}

TEST_F(LevelManagerTest, CheckAllLevelsNamesEveryEmptyEntry) {
    Catalogue(0, 0);
    lm->CheckAllLevels();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levelDatas is empty!"));

    Catalogue(4, 0);
    // Two gaps, one of them the last entry, show that the check carries on after the first error
    // and reaches the end of the list.
    db->levelDatas[1] = nullptr;
    db->levelDatas[3] = nullptr;
    log.Clear();
    lm->CheckAllLevels();
    EXPECT_TRUE(log.Contains("LevelManager: IsLevelValidLogs 3"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "levelDatas at index 0 is null"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levelDatas at index 1 is null"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "levelDatas at index 3 is null"));
}

}  // namespace
