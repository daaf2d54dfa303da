/*
 * Checks how player data is loaded, changed and stored again, by adding a MainData script to a
 * bare scene and reading its fields, the settings store and the log. Most stored-value tests write
 * a key, restart the engine and the store on the same save directory, then create MainData so that
 * it has to read the saved value. Loading happens while the node is added to the scene, so keys
 * and flags must be in place before that. Pointers from before a restart are dead after it and
 * have to be fetched again. The expected sums build on a starting balance of 200 and a reward of
 * 600 at level index 0.
 */
#include "game/data/MainData.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "game/data/CacheUtil.h"
#include "game/data/PrefsStore.h"
#include "game/rewards/BonusController.h"
#include "game/services/ShowAds.h"

class MainDataTest : public game_data_testing::RestartableTest {
protected:
    // Sets the flag between AddScript and AddToScene, because the starting balance is chosen while
    // the node enters the scene; set later, it would have no effect on the money read back. The
    // scene owns the node, so the returned pointer lasts only until the node is destroyed or the
    // engine restarts.
    MainData* Create(bool startWithMoney = false) {
        auto node = std::make_unique<engine::Node>("MainData");
        auto* d = node->AddScript<MainData>();
        d->startWithMoney = startWithMoney;
        eng->AddToScene(std::move(node), scene);
        return d;
    }
    ShowAds* CreateAds() { return AddNode("Ads")->AddScript<ShowAds>(); }
};

TEST_F(MainDataTest, FirstRunDefaults) {
    struct Case {
        bool startWithMoney;
        double money;
    };
    for (const auto& c : {Case{false, 200}, Case{true, 8000}}) {
        // The restart removes the MainData of the previous case, which would otherwise make the
        // new one a duplicate. The save directory stays the same, so its keys are deleted as well
        // before loading.
        Restart();
        engine::SettingsStore::Current().DeleteAll();
        MainData* d = Create(c.startWithMoney);
        EXPECT_EQ(d->money, c.money);
        EXPECT_EQ(d->currentLevel, 0);
        EXPECT_EQ(d->netUpgradeLevel + d->earningUpgradeLevel + d->speedUpgradeLevel, 0);
    }
}

TEST_F(MainDataTest, PlainRewardAtLevelFourThenNextLevelSurvivesRestart) {
    CacheUtil::Set("currentLevel", 4);
    MainData* d = Create();
    d->TryAddLevelReward(false);
    // Level index 4 pays 600 * (0.1 * 4 + 1) = 840.
    EXPECT_EQ(d->money, 200 + 840);
    d->IncreaceLevel();
    EXPECT_EQ(d->currentLevel, 5);
    Frames(1);
    Restart();
    // The earlier object went with the old engine, so d is replaced by one that has only the saved
    // values to go by.
    d = Create();
    EXPECT_EQ(d->money, 1040);
    EXPECT_EQ(d->currentLevel, 5);
}

TEST_F(MainDataTest, RewardsAreSinglePrecisionWidened) {
    MainData* d = Create();
    struct Case {
        int level;
        double level_reward;
    };
    // The reward is worked out in float and then widened to double. Index 10 gives a round 600 * 2
    // = 1200, but for index 3 the expected value is built with the same float steps, since a
    // double calculation may differ in the last digits and the comparison is exact.
    for (const auto& c : {Case{0, 600}, Case{1, 660}, Case{10, 1200}, Case{3, static_cast<double>(600.0f * (0.1f * 3 + 1))}}) {
        d->currentLevel = c.level;
        EXPECT_EQ(d->GetLevelRewardValue(), c.level_reward) << c.level;
        EXPECT_EQ(d->GetMiniGameRewardValue(), c.level_reward) << c.level;
    }
}

// The tripled amount is counted when the advert reports its end, from the level number then in
// force: the claim has raised it by then.
TEST_F(MainDataTest, TripledRewardPaysOnlyWhenTheAdvertSucceedsAtTheLevelThenInForce) {
    auto* ads = CreateAds();
    CacheUtil::Set("currentLevel", 4);
    MainData* d = Create();
    d->TryAddLevelReward(true);
    EXPECT_EQ(d->money, 200);  // no advert network: nothing is paid
    ASSERT_EQ(ads->successCallback.size(), 1u);
    d->IncreaceLevel();
    ads->successCallback[0]();  // as an advert network would report it, later
    // The level index is 5 by now, so the base reward is 600 * 1.5 = 900 and the payment 2700. Had
    // the amount been fixed at the claim, it would have been 3 * 840 = 2520.
    EXPECT_EQ(d->money, 200 + 3 * 900) << "level 6's reward: the one in force when the advert ends";
}

TEST_F(MainDataTest, LateAdvertAfterMainDataIsGoneIsIgnored) {
    auto* ads = CreateAds();
    MainData* d = Create();
    d->TryAddMinigameReward(true);
    // Destruction is carried out by the following frame. The ShowAds script sits on its own node
    // and lives on, still holding the callback made by the destroyed MainData.
    engine::Destroy(&d->node());
    Frames(1);
    ASSERT_EQ(ads->successCallback.size(), 1u);
    ads->successCallback[0]();  // must not touch the destroyed script
}

TEST_F(MainDataTest, UpgradeLevelsLoadAfterRestart) {
    CacheUtil::Set("earningUpgradeLevel", 1);
    Frames(1);
    Restart();
    MainData* d = Create();
    EXPECT_EQ(d->earningUpgradeLevel, 1);
    EXPECT_EQ(d->GetEarningsValue(), 60);
    d->AddEarnings();
    // One upgrade level gives 60 per earning, so the balance goes from 200 to 260.
    EXPECT_EQ(d->money, 260);
}

TEST_F(MainDataTest, OfflineRewardIsCappedAndClearsCloseTime) {
    MainData* d = Create();
    d->timeToReward = 20000;
    d->ips = 2;
    d->offlineIncomeMul = 0.5f;
    // The getter also changes state: it cuts timeToReward from 20000 to 18000, writes the cut
    // value back and sets CloseTime to 0. The reward is then 18000 * 2 * 0.5 = 18000, and the two
    // checks below depend on this call having run first.
    EXPECT_EQ(d->GetOfflineRewardValue(), 18000.0);
    EXPECT_EQ(d->timeToReward, 18000);
    EXPECT_EQ(engine::SettingsStore::Current().GetInt("CloseTime", -1), 0);
}

TEST_F(MainDataTest, OfflineCheckStoresZeroCloseTimeAndNeverOffers) {
    MainData* d = Create();
    d->OpenOfflinePanel();
    EXPECT_TRUE(engine::SettingsStore::Current().HasKey("CloseTime"));
    EXPECT_GT(d->nowTime, 0);
    Frames(30);
    EXPECT_EQ(d->ips, 0);
    EXPECT_EQ(d->timeToReward, 0);
}

TEST_F(MainDataTest, ClearGamePPKeepsUpgradesAndVibration) {
    auto* bonuses = AddNode("Bonuses")->AddScript<BonusController>();
    bonuses->houses.resize(1);
    // A bonus stores its state under keys that begin with its saveString, so "boost" leads to
    // boostisActive and boostactiveTime. The controller must hold this entry before the clearing
    // for those two keys to be removed.
    bonuses->houses[0].bonuses.emplace_back().saveString = "boost";
    auto& s = engine::SettingsStore::Current();
    for (const char* k : {"CloseTime", "currentLevel", "lastExitTime", "level", "freeSpinsCount", "currentGiftId", "netUpgradeLevel",
                          "isVibration", "boostisActive", "boostactiveTime"})
        s.SetInt(k, 1);
    s.SetString("money", "900");
    MainData::ClearGamePP();
    for (const char* k : {"CloseTime", "currentLevel", "money", "lastExitTime", "level", "freeSpinsCount", "currentGiftId", "boostisActive",
                          "boostactiveTime"})
        EXPECT_FALSE(s.HasKey(k)) << k;
    EXPECT_TRUE(s.HasKey("netUpgradeLevel"));
    EXPECT_TRUE(s.HasKey("isVibration"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Game PP Cleared"));
}

TEST_F(MainDataTest, ClearOnStartWipesBeforeLoading) {
    CacheUtil::Set("currentLevel", 9);
    Frames(1);
    Restart();
    auto node = std::make_unique<engine::Node>("MainData");
    // The flag has to be set before the node joins the scene, where the wipe and the load take
    // place, so the node is built by hand here instead of through Create.
    node->AddScript<MainData>()->clearPrefsStoreOnStart = true;
    MainData* d = node->GetScript<MainData>();
    eng->AddToScene(std::move(node), scene);
    EXPECT_EQ(d->currentLevel, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Caution! Player Prefs Cleared!"));
}

TEST_F(MainDataTest, MoneyChangeNotifiesOncePerFrame) {
    MainData* d = Create();
    int calls = 0;
    d->OnMoneyChangeEvent().AddListener([&] { ++calls; });
    Frames(1);
    EXPECT_EQ(calls, 1);  // the flag starts set
    Frames(1);
    EXPECT_EQ(calls, 1);
    d->AddMoney(5);
    // Two changes within one frame lead to a single notification, and the balance ends at 200 + 5
    // - 10 = 195. It is stored as text without a decimal part.
    d->AddMoney(-10);
    Frames(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(d->money, 195);
    EXPECT_EQ(engine::SettingsStore::Current().GetString("money"), "195");
}

TEST_F(MainDataTest, DuplicateIsDestroyedSilentlyAndStandardParameters) {
    MainData* d = Create();
    // The Ref turns empty once its node is destroyed, which shows that the second MainData took
    // its whole node with it within one frame.
    engine::Ref<engine::Node> dup(AddNode("Second"));
    dup->AddScript<MainData>();
    Frames(1);
    EXPECT_FALSE(dup);
    EXPECT_FALSE(log.Contains("caused by one singleton instance"));
    d->currentLevel = 2;
    // The reported level number counts from 1, so index 2 is given as 3.
    EXPECT_EQ(MainData::GetStandartParameters(), (std::map<std::string, int>{{"Level Number", 3}}));
}

TEST_F(MainDataTest, DebugLines) {
    // The switch is set before Create because the DebugEnabled line is written while MainData is
    // being created.
    MainData::isDebug = true;
    MainData* d = Create();
    EXPECT_TRUE(log.Contains("MainData: MainData.DebugEnabled"));
    d->TryAddLevelReward(false);
    EXPECT_TRUE(log.Contains("MainData: TryAddLevelReward False"));
    EXPECT_TRUE(log.Contains("MainData: RewardRecieved False"));
    EXPECT_TRUE(log.Contains("MainData: MainData.GetReward(0,1,money:600"));
}

// A stored level number at or beyond the ends of int, or below 0, would overflow on the next
// level or never name a level; it is read as the nearest sound index with a warning.
TEST_F(MainDataTest, StoredLevelNumberOutOfRangeIsReadAsTheNearestSoundOne) {
    struct Case {
        int stored;
        int expected;
        bool warns;
    };
    // The highest index accepted from the store is kMaxLevelIndex - 1, which leaves room for one
    // more level; that value itself loads without a warning. The smallest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int literal.
    for (const auto& c : {Case{2147483647, MainData::kMaxLevelIndex - 1, true}, Case{2147483646, MainData::kMaxLevelIndex - 1, true},
                          Case{-2147483647 - 1, 0, true}, Case{-1, 0, true},
                          Case{MainData::kMaxLevelIndex - 1, MainData::kMaxLevelIndex - 1, false}, Case{7, 7, false}}) {
        Restart();
        CacheUtil::Set("currentLevel", c.stored);
        Frames(1);
        // The second restart makes the load read the saved number instead of a cached one. The log
        // is cleared afterwards so that a warning from an earlier case cannot count for this one.
        Restart();
        log.Clear();
        MainData* d = Create();
        EXPECT_EQ(d->currentLevel, c.expected) << c.stored;
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "'currentLevel'"), c.warns) << c.stored << log.Dump();
        d->IncreaceLevel();  // saturates instead of overflowing (UBSan would stop the run here)
        EXPECT_GE(d->currentLevel, c.expected) << c.stored;
        // The reported number is the index plus 1, so it has to stay at least 1 even after the
        // highest index has been raised.
        EXPECT_GE(MainData::GetStandartParameters()["Level Number"], 1) << c.stored;
    }
}

// Money that is not a finite number is read as the default, with a warning naming the key; the
// stored text is left alone until the game writes money again.
TEST_F(MainDataTest, StoredMoneyThatIsNotAUsableNumberIsReadAsTheDefault) {
    for (const char* stored : {"inf", "-inf", "nan", "1e999", "", "12 coins"}) {
        Restart();
        // The text is written directly as a string, since the bad forms include ones no number
        // would produce: an empty text and digits followed by a word. 1e999 is well formed but too
        // large for a double.
        PrefsStore::SetString("money", stored);
        Frames(1);
        Restart();
        log.Clear();
        MainData* d = Create();
        EXPECT_EQ(d->money, 200) << stored;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'money'")) << stored << log.Dump();
        EXPECT_EQ(PrefsStore::GetString("money"), stored);
        // The first change starts from the default 200 and replaces the bad text at once, without
        // waiting for a frame.
        d->AddMoney(5);
        EXPECT_EQ(d->money, 205) << stored;
        EXPECT_EQ(PrefsStore::GetString("money"), "205");
    }
    Restart();
    PrefsStore::SetString("money", "123.5");
    MainData* d = Create();
    EXPECT_EQ(d->money, 123.5);
}

// A long-playing player's balance survives a restart bit for bit, however large, and a reward
// grows it as a double grows.
TEST_F(MainDataTest, ALargeBalanceReadsBackExactlyAndKeepsGrowing) {
    // The values strain the text form in different ways: 9007199254740994 is 2^53 + 2 and needs
    // all its digits, 0.1 has no exact binary form, and 5e-324 is the smallest positive double.
    for (double stored : {1.5e20, 9007199254740994.0, 1e308, -1e300, 0.1, 5e-324}) {
        Restart();
        CacheUtil::Set("money", stored);
        Frames(1);
        Restart();
        log.Clear();
        MainData* d = Create();
        EXPECT_EQ(d->money, stored);
        EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "'money'")) << stored << log.Dump();
        d->AddMoney(660);
        // Adding 660 to 1.5e20 or 1e308 leaves the value unchanged, as neighbouring doubles lie
        // much further apart there, while 9007199254740994 grows to exactly 9007199254741654. The
        // expected value uses the same double addition, so both outcomes are covered.
        EXPECT_EQ(d->money, stored + 660.0) << stored;
    }
}
