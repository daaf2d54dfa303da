/*
 * Exercises the Singleton template through three managers, each with a different rule for
 * duplicates or initialisation. Instance returns the stored script or, if there is none, searches
 * for one, so it may hand out a script before that script's OnCreate has run. Destroyed duplicates
 * disappear with the next frame, which is why the tests step one before checking that a node is
 * gone.
 */
#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include "engine/content/ScriptType.h"
#include "support/TestEngine.h"

namespace {

// Takes the default policies: a duplicate's node is destroyed with a log line, and Initialize runs
// once per stored instance.
class LoudManager : public Singleton<LoudManager> {
    ENGINE_SCRIPT(LoudManager)
public:
    static inline int initializeCount = 0;
    void Initialize() { ++initializeCount; }
};
class QuietManager : public Singleton<QuietManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(QuietManager)
public:
    void Initialize() {}
};
// Duplicates stay alive, and each creation runs Initialize again, even for a script that is not
// the stored instance.
class SharedManager : public Singleton<SharedManager, SingletonDuplicate::Keep, SingletonInit::EveryCreate> {
    ENGINE_SCRIPT(SharedManager)
public:
    static inline int initializeCount = 0;
    void Initialize() { ++initializeCount; }
};

// Asks for the manager from its own OnCreate, which runs before the manager's.
class EarlyAsker : public engine::Script {
    ENGINE_SCRIPT(EarlyAsker)
public:
    LoudManager* got = nullptr;
    bool gotWasCreated = true;
    void OnCreate() override {
        got = LoudManager::Instance();
        // Read at once, since created() would turn true later in the same scene setup.
        gotWasCreated = got && got->created();
    }
};

}  // namespace

ENGINE_REGISTER_SCRIPT(EarlyAsker)
ENGINE_REGISTER_SCRIPT(LoudManager)
ENGINE_REGISTER_SCRIPT(QuietManager)
ENGINE_REGISTER_SCRIPT(SharedManager)

class SingletonTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These counters are plain statics that no engine restart clears, so they are zeroed
        // before each test.
        LoudManager::initializeCount = 0;
        SharedManager::initializeCount = 0;
    }
};

TEST_F(SingletonTest, SecondInstanceDestroysItsNodeWithTheLine) {
    auto* a = AddNode("A")->AddScript<LoudManager>();
    auto* bNode = AddNode("B");
    bNode->AddScript<LoudManager>();
    EXPECT_EQ(LoudManager::Instance(), a);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Destroying B, caused by one singleton instance"));
    // The duplicate's node is only marked for destruction until the next frame, so a reference can
    // still be taken here.
    engine::Ref<engine::Node> b(bNode);
    Frames(1);
    EXPECT_FALSE(b);
    EXPECT_EQ(LoudManager::initializeCount, 1);
}

TEST_F(SingletonTest, SilentDuplicateWritesNoLine) {
    AddNode("A")->AddScript<QuietManager>();
    engine::Ref<engine::Node> b(AddNode("B"));
    b->AddScript<QuietManager>();
    Frames(1);
    EXPECT_FALSE(b);
    EXPECT_FALSE(log.Contains("caused by one singleton instance"));
}

TEST_F(SingletonTest, InstanceFindsAScriptWhoseCreateHasNotRun) {
    // The tree is completed before it joins the scene, so both scripts exist when the first
    // OnCreate runs. The parent's comes first and finds a manager that has not been created yet.
    auto root = std::make_unique<engine::Node>("Root");
    auto* asker = root->AddScript<EarlyAsker>();
    auto* mgr = root->CreateChild("Manager")->AddScript<LoudManager>();
    eng->AddToScene(std::move(root), scene);
    EXPECT_EQ(asker->got, mgr);
    EXPECT_FALSE(asker->gotWasCreated);
    // The manager's own OnCreate then finds itself stored and initialises nothing twice.
    EXPECT_EQ(LoudManager::Instance(), mgr);
    EXPECT_EQ(LoudManager::initializeCount, 1);
    EXPECT_FALSE(log.Contains("caused by one singleton instance"));
}

TEST_F(SingletonTest, InstanceLooksUpAgainWhenTheStoredNodeIsGone) {
    auto* a = AddNode("A");
    a->AddScript<LoudManager>();
    engine::Destroy(a);
    Frames(1);
    // The stored reference is dead and the new search finds nothing, so the result is null rather
    // than a dangling pointer.
    EXPECT_EQ(LoudManager::Instance(), nullptr);
    auto* b = AddNode("B")->AddScript<LoudManager>();
    EXPECT_EQ(LoudManager::Instance(), b);
    // Once for the destroyed manager and once for its successor, which counts as a new instance.
    EXPECT_EQ(LoudManager::initializeCount, 2);
}

TEST_F(SingletonTest, EveryCreateReinitialisesAndKeepsBoth) {
    auto* a = AddNode("A")->AddScript<SharedManager>();
    engine::Ref<engine::Node> b(AddNode("B"));
    b->AddScript<SharedManager>();
    Frames(1);
    EXPECT_TRUE(b);
    EXPECT_EQ(SharedManager::Instance(), a);
    EXPECT_EQ(SharedManager::initializeCount, 2);
}

TEST_F(SingletonTest, StateResetsWithANewEngine) {
    AddNode("A")->AddScript<LoudManager>();
    ASSERT_TRUE(LoudManager::_instance);
    // Ending the engine is enough to clear the stored instance and the flag; the new engine below
    // only gives the fixture one again for its teardown.
    eng.reset();
    EXPECT_FALSE(LoudManager::_instance.assigned());
    EXPECT_FALSE(LoudManager::isInitialized);
    eng = std::make_unique<engine::Engine>(engine::EngineSettings{.fixedFrameTime = dt});
}
