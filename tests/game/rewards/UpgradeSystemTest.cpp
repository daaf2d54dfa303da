// The upgrades panel: prices, captions and looks of the three buttons, purchases through
// injected clicks, the stored levels, and stored levels out of range.
#include <gtest/gtest.h>

#include "RewardsUiTest.h"
#include "engine/platform/haptics/Haptics.h"
#include "game/data/CacheUtil.h"
#include "game/data/PrefsStore.h"
#include "game/rewards/UpgradeSystem.h"
#include "game/ui/ButtonOutlook.h"
#include "game/ui/UIManager.h"

namespace {

// Loads the panel scene and reads its three buttons by index: 0 is net, 1 speed, 2 earning.
class UpgradeSystemTest : public RewardsUiTest {
protected:
    void SetUp() override {
        RewardsUiTest::SetUp();
        // The pulse count is shared by the whole program, so it starts from zero for each test
        // that compares it.
        engine::Haptics::Reset();
    }
    // `mainData` replaces settings such as the level caps. Stored levels have to be written before
    // this call, because they are read during loading.
    UpgradeSystem& Start(engine::Json mainData = engine::Json::object()) {
        LoadPanels([&](engine::Json& j) {
            AddUpgradeLooks(j);
            SetMainData(j, mainData);
            AddManager(j, "UpgradeSystem", {{"isDebug", true}});
        });
        ui = UIManager::Instance();
        Frames(2);
        return *UpgradeSystem::Instance();
    }
    void Open() {
        UpgradeSystem::Instance()->ShowPanel();
        Frames(30);  // the panel's show animation has played
    }
    // The looks are numbered: 0 can be bought, 1 is too dear, 2 has reached its cap.
    ButtonOutlook& Look(int i) {
        return *ui->upgradesPanel.current->Find("Content/" + std::string(kButtons[i]))->GetScript<ButtonOutlook>();
    }
    engine::Button& Button(int i) { return *Look(i).GetScript<engine::Button>(); }
    std::string Cost(int i) {
        return ui->upgradesPanel.current->Find("Content/" + std::string(kPrefixes[i]) + "UpgradeCostText")->GetScript<engine::Text>()->text;
    }
    std::string Caption(int i) {
        return ui->upgradesPanel.current->Find("Content/" + std::string(kPrefixes[i]) + "UpgradeLevelText")
            ->GetScript<engine::Text>()
            ->text;
    }

    UIManager* ui = nullptr;
};

TEST(UpgradePrices, GrowWithTheLevelInSinglePrecision) {
    // Each step is 20 more than the one before: 120, 140, 160 and so on up to 260.
    const double expected[] = {100, 220, 360, 520, 700, 900, 1120, 1360, 1620};
    for (int l = 0; l < 9; ++l) EXPECT_EQ(UpgradeSystem::PriceAtLevel(l), expected[l]) << "level " << l;
    // Single-precision rounding puts some prices just above the whole number.
    EXPECT_EQ(static_cast<double>(UpgradeSystem::PriceAtLevel(9)), static_cast<double>(1900.0001f));
    // The balance is a double, so the small excess counts and 1900 in hand is not enough.
    EXPECT_GT(static_cast<double>(UpgradeSystem::PriceAtLevel(9)), 1900.0);
    EXPECT_EQ(static_cast<double>(UpgradeSystem::PriceAtLevel(13)), static_cast<double>(3220.0002f));
}

TEST_F(UpgradeSystemTest, AClickAtLevelZeroSpendsTheHundredAndStoresLevelOne) {
    UpgradeSystem& up = Start({{"startWithMoney", false}});
    data().money = 100;
    Open();
    EXPECT_TRUE(ui->upgradesPanel.currentAnimator->GetBool("IsShow"));
    EXPECT_EQ(Cost(0), "100");
    // The caption is the stored level plus one.
    EXPECT_EQ(Caption(0), "LEVEL 1");
    EXPECT_EQ(Look(0).currentOutlookId, 0);
    EXPECT_EQ(log.Count("UpgradeSystem: Show panel"), 1);

    Click(Button(0));
    EXPECT_EQ(data().money, 0);
    EXPECT_EQ(data().netUpgradeLevel, 1);
    EXPECT_EQ(PrefsStore::GetInt("netUpgradeLevel", -1), 1);
    EXPECT_EQ(up.lastBuyedUpgrade, UpgradeType::Net);
    EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Medium), 1) << "OnEvent_UpgradeBuyed pulses";
    EXPECT_EQ(log.Count("UpgradeSystem: OnClick_UpgradeButton Net"), 1);
    // The purchase takes effect at once, but the texts and looks follow in the next frame.
    Frames(1);
    EXPECT_EQ(Cost(0), "220");
    EXPECT_EQ(Caption(0), "LEVEL 2");
    EXPECT_EQ(Look(0).currentOutlookId, 1) << "0 left: too dear";
    EXPECT_FALSE(Button(0).IsInteractable());
    // The speed button was not touched, but its price of 100 is out of reach too once the balance
    // is 0.
    EXPECT_EQ(Look(1).currentOutlookId, 1);

    up.HidePanel();
    EXPECT_FALSE(ui->upgradesPanel.currentAnimator->GetBool("IsShow"));
}

TEST_F(UpgradeSystemTest, ABalanceOfExactly1900DoesNotBuyLevelTen) {
    CacheUtil::Set("speedUpgradeLevel", 9);
    // With the usual cap of 10, level 9 would already be the highest and the button would show its
    // cap and not the price.
    Start({{"maxSpeedUpgradeLevel", 20}});
    data().money = 1900;
    Open();
    EXPECT_EQ(Look(1).currentOutlookId, 1) << "the price is 1900.0001";
    // Calls the handler directly, past the disabled button, so the purchase itself has to refuse.
    Button(1).onClick.Invoke();
    EXPECT_EQ(data().speedUpgradeLevel, 9);
    EXPECT_EQ(data().money, 1900);
    // 1900.001 is just above the price of about 1900.0001.
    data().AddMoney(0.001);
    Frames(1);
    EXPECT_EQ(Look(1).currentOutlookId, 0);
}

TEST_F(UpgradeSystemTest, TheCapStopsPurchasesOneBelowItAndTheCaptionShowsIt) {
    struct Case {
        // Because the caption runs one ahead of the level, a cap of 5 stops at level 4, and caps 0
        // and 1 both allow no purchase.
        int max;
        int reachable;
    } cases[] = {{0, 0}, {1, 0}, {5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        // Each case needs a fresh scene, log and pulse count. The framework has already run SetUp
        // and will run the last TearDown, so the calls here stay paired.
        TearDown();
        SetUp();
        Start({{"maxEarningUpgradeLevel", c.max}});
        data().money = 1e9;
        Open();
        // Eight clicks are more than the four purchases that the largest case allows.
        for (int i = 0; i < 8; ++i) {
            Click(Button(2));
            Frames(1);
        }
        EXPECT_EQ(data().earningUpgradeLevel, c.reachable);
        EXPECT_EQ(Caption(2), "MAX " + std::to_string(c.max));
        EXPECT_EQ(Look(2).currentOutlookId, 2);
        EXPECT_EQ(engine::Haptics::Count(engine::HapticType::Medium), c.reachable);
    }
}

TEST_F(UpgradeSystemTest, WithThePanelClosedAPressStillBuysAndTheLooksCatchUpWhenItOpens) {
    Start();
    data().money = 1000;
    Open();
    EXPECT_EQ(Caption(2), "LEVEL 1");
    UpgradeSystem::Instance()->HidePanel();
    Frames(30);
    // The panel is closed, so the handler is called directly. It spends 100 of the 1000 and raises
    // the level, while the caption stays as it was.
    Button(2).onClick.Invoke();
    Frames(2);
    EXPECT_EQ(data().earningUpgradeLevel, 1);
    EXPECT_EQ(Caption(2), "LEVEL 1") << "closed: no refresh";
    Open();
    EXPECT_EQ(Caption(2), "LEVEL 2");
    EXPECT_EQ(Cost(2), "220");
}

TEST_F(UpgradeSystemTest, StoredLevelsOutOfRangeAreClampedWithAWarningAndTheRestOfTheSaveStays) {
    CacheUtil::Set("netUpgradeLevel", -3);
    CacheUtil::Set("speedUpgradeLevel", 42);
    CacheUtil::Set("earningUpgradeLevel", 4);
    CacheUtil::Set("money", 1234.0);
    // Empties the values held in memory, so that Start has to read them back from the store.
    CacheUtil::intDictionary.clear();
    CacheUtil::doubleDictionary.clear();
    Start();
    EXPECT_EQ(data().netUpgradeLevel, 0);
    // The highest level is one below the cap, so 42 becomes 9. The valid 4 and the money pass
    // through unchanged.
    EXPECT_EQ(data().speedUpgradeLevel, 9) << "the cap is 10";
    EXPECT_EQ(data().earningUpgradeLevel, 4);
    EXPECT_EQ(data().money, 1234);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'netUpgradeLevel'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'speedUpgradeLevel'"));
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "'earningUpgradeLevel'"));
    Open();
    EXPECT_EQ(Caption(1), "MAX 10");
}

}  // namespace
