/*
 * Checks that the manager and its locations keep at most one location node active. Fill() hands
 * the list to the manager and initializes it, which hides them all; after that either the manager
 * or a location's own Activate() can change the choice. Shown() reads the active flags in list
 * order, and the static LevelLocation::Current has to agree with them.
 */
#include "game/flow/LevelLocation.h"
#include "game/flow/LevelLocationManager.h"
#include "support/TestEngine.h"

namespace {

class LevelLocationManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* name : {"Street", "Shop", "Park"}) locations.push_back(AddNode(name)->AddScript<LevelLocation>());
        manager = AddNode("Locations")->AddScript<LevelLocationManager>();  // created after: the list is filled below
    }
    // The manager's own start-up with its list set, as a scene would have it.
    void Fill() {
        for (auto* l : locations) manager->locationData.push_back({engine::Vec2(0, 100), l});
        manager->Initialize();
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (auto* l : locations) out.push_back(l->node().activeSelf());
        return out;
    }
    std::vector<LevelLocation*> locations;
    LevelLocationManager* manager = nullptr;
};

TEST_F(LevelLocationManagerTest, AtMostOneLocationIsShown) {
    Fill();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(LevelLocation::Current);

    manager->ShowFirstLocation();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(LevelLocation::Current.get(), locations[0]);

    // Activated directly, not through the manager, and the first location still has to go dark.
    locations[2]->Activate();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(LevelLocation::Current.get(), locations[2]);

    locations[2]->Activate();  // activating the shown one keeps it shown
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));

    // With this data the call hides the shown location and puts none in its place. The next call
    // proves that a location can be shown again afterwards.
    manager->ShowLocationDependingOnPlayerItemPrice();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));

    manager->ShowFirstLocation();
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(LevelLocationManagerTest, AnEmptyListShowsNothingAndSaysSo) {
    // Fill() is not called, so the manager's list is empty although three location nodes exist.
    manager->ShowFirstLocation();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no first location to show"));
    EXPECT_FALSE(LevelLocation::Current);
}

TEST_F(LevelLocationManagerTest, ASecondManagerIsDestroyedWithTheSingletonLine) {
    // SetUp already made the first manager, so this one is the duplicate, and the log line names
    // its node.
    AddNode("Second")->AddScript<LevelLocationManager>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Destroying Second, caused by one singleton instance"));
}

}  // namespace
