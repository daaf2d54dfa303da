// The reward loop of the shipped game as a player meets it: a rewarded press with no advert to
// show changes nothing but the notice; a press that starts on a widget never reaches play; an
// advert on screen pauses the game; the roulette and gift badges say what holds; and upgrades
// and bonuses change how play runs, never what it pays.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShippedGame.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/data/MainData.h"
#include "game/flow/GameManager.h"
#include "game/flow/MiniGamesController.h"
#include "game/minigames/CutMinigame.h"
#include "game/minigames/PushMinigame.h"
#include "game/minigames/TongueMinigame.h"
#include "game/rewards/BonusController.h"
#include "game/rewards/ClickBoost.h"
#include "game/rewards/RouletteGame.h"
#include "game/rewards/TimeGiftPanel.h"
#include "game/rewards/TimeManager.h"
#include "game/services/NoVideoNotice.h"
#include "game/services/ShowAds.h"
#include "game/services/TestAdProvider.h"
#include "game/services/TestAdvertPanel.h"
#include "game/ui/UIManager.h"

namespace {

class RewardLoopTest : public ShippedGameTest {
public:
    // A bonus active for ten minutes.
    void Activate(BonusType type) { B(type).Activate(600); }

protected:
    void Seconds(double s) { Frames(static_cast<int>(s / dt + 0.5)); }
    UIManager& Ui() { return *UIManager::Instance(); }
    MainData& Data() { return *MainData::Instance(); }
    Bonus& B(BonusType type) {
        for (Bonus& b : BonusController::Instance()->houses[0].bonuses)
            if (b.bonusType == type) return b;
        throw std::runtime_error("no such bonus");
    }
    MinigameBase* Current() {
        Level* l = level();
        return l && l->miniGamesController ? l->miniGamesController->currentMinigame() : nullptr;
    }
    template <typename T>
    T* Playing() {
        auto* g = dynamic_cast<T*>(Current());
        return g && g->isActiveAndEnabled() ? g : nullptr;
    }
    engine::Vec2 Gear() { return Center(*PanelButton("PlayerStatusPanel", "SettingsButton")); }
    // Tap to start, then wait for the cut to read input.
    CutMinigame& StartToCut() {
        TapToStart();
        EXPECT_TRUE(RunUntil([&] { return Playing<CutMinigame>() && PanelShown("CutMinigamePanel"); }));
        Seconds(0.5);
        return *Playing<CutMinigame>();
    }
    // The bot plays on from here until a push waits for its tap (the shipped first level has
    // none: the second level's), then leaves.
    PushMinigame* BotToPush() {
        AutoPlayer::Settings s;
        s.levelsOnly = true;
        s.wrongFingerChance = 0;
        AutoPlayer* bot = AutoPlayer::Start(s);
        bot->output = [](const std::string&) {};
        const bool reached = RunUntil([&] { return Playing<PushMinigame>() != nullptr; }, 6000);
        engine::Destroy(&bot->node());
        Frames(1);
        EXPECT_TRUE(reached) << "the bot brought the level to its push";
        return Playing<PushMinigame>();
    }
    // Frames from now until the push hands over to the next mini-game.
    int FramesToPushEnd(PushMinigame& push, const std::function<void(int)>& eachFrame = {}) {
        engine::Ref<PushMinigame> ref(&push);
        for (int f = 1; f < 600; ++f) {
            if (eachFrame) eachFrame(f);
            Frames(1);
            if (Current() != ref.get()) return f;
        }
        return -1;
    }
    NoVideoNotice* Notice() { return NoVideoNotice::Current(); }
};

// ---- a rewarded press with no advert ----

TEST_F(RewardLoopTest, AnAdvertLessTripledClaimKeepsThePanelTheLevelAndTheMoney) {
    LoadGame();
    GameManager::Instance()->OnEvent_LevelCompleted();
    ASSERT_TRUE(RunUntil([&] { return PanelShown("LevelRewardPanel"); }));
    Seconds(0.5);
    const double money = Data().money;
    engine::Button& x3 = *Ui().levelRewardPanel.levelRewardX3Button;
    engine::Button& claim = *Ui().levelRewardPanel.levelRewardButton;
    EXPECT_FALSE(claim.node().activeInHierarchy()) << "for the first seconds x3 is the only button";
    Click(x3);
    Frames(2);
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(Notice()->node().GetScriptInChildren<engine::Text>()->text, "NO VIDEO AVAILABLE");
    EXPECT_TRUE(PanelShown("LevelRewardPanel"));
    EXPECT_EQ(Data().currentLevel, 0);
    EXPECT_EQ(Data().money, money);
    // The plain claim comes at its usual time (3 s after the panel) and pays the reward.
    Seconds(3);
    ASSERT_TRUE(claim.node().activeInHierarchy());
    Click(claim);
    Frames(2);
    EXPECT_EQ(Data().money, money + 600);
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_FALSE(PanelShown("LevelRewardPanel"));
}

TEST_F(RewardLoopTest, AnAdvertClosedEarlyStillAdvancesTheLevelUnpaid) {
    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    LoadGame();
    Seconds(1.5);  // the test advert is ready a second after it is attached
    GameManager::Instance()->OnEvent_LevelCompleted();
    ASSERT_TRUE(RunUntil([&] { return PanelShown("LevelRewardPanel"); }));
    Seconds(0.5);
    const double money = Data().money;
    Click(*Ui().levelRewardPanel.levelRewardX3Button);
    TestAdvertPanel* advert = eng->FindFirstOfType<TestAdvertPanel>();
    ASSERT_NE(advert, nullptr);
    Frames(2);
    Click(*advert->closeButton);
    Seconds(1);
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_EQ(Data().money, money);
}

TEST_F(RewardLoopTest, AdvertLessDoubledPrizesAndBonusOffersConsumeNothing) {
    LoadGame();
    // A bonus offer on screen: pressed, it stays on offer and nothing is activated.
    Bonus& boost = B(BonusType::Boost);
    boost.TryShow(1000, true);  // its wait is over
    Seconds(0.5);
    const float left = boost.showingTime;
    Click(*boost.button);
    Frames(2);
    EXPECT_NE(Notice(), nullptr);
    EXPECT_TRUE(boost.isShowing);
    EXPECT_FALSE(boost.isActive);
    EXPECT_LT(boost.showingTime, left) << "its ring keeps draining as before";
    // The wheel: a spin on the free spin held, then x2 on the win.
    Click(*Ui().sideBoostButtonPanel.rouletteOpenButton);
    Seconds(0.5);
    RouletteGame& wheel = *RouletteGame::Instance();
    Click(*wheel.spinButton);
    ASSERT_TRUE(RunUntil([&] { return !wheel.isSpinning; }, 1200));
    Frames(2);
    auto& win = Ui().rouletteWinPanel;
    Click(*win.rouletteTakeX2RewardButton);
    Frames(2);
    EXPECT_NE(Notice(), nullptr);
    EXPECT_TRUE(win.rouletteTakeX2RewardButton->node().activeInHierarchy()) << "the win panel stays";
    for (Bonus& b : BonusController::Instance()->houses[0].bonuses) EXPECT_FALSE(b.isActive);
    Seconds(2.5);
    EXPECT_TRUE(win.rouletteTakeRewardButton->node().activeInHierarchy()) << "and the plain take comes";
}

// ---- presses that start on a widget ----

TEST_F(RewardLoopTest, APressHeldOnTheGearDuringTheCutLeavesTheCutAndTheTapBoostAlone) {
    LoadGame();
    CutMinigame& cut = StartToCut();
    engine::Animator& anim = *cut.animator;
    const float t = cut.t;
    PressAt(Gear());
    Seconds(1);
    EXPECT_FALSE(cut.isHolding);
    EXPECT_EQ(anim.GetFloat("Speed"), 0);
    EXPECT_EQ(cut.t, t);
    EXPECT_FALSE(ClickBoost::Instance()->isActivated);
    ReleaseAt(Gear());
    // The same hold on the game view cuts.
    Press();
    Seconds(1);
    EXPECT_TRUE(cut.isHolding);
    EXPECT_GT(cut.t, t);
    Release();
}

TEST_F(RewardLoopTest, ATapOnAWidgetDoesNotPush) {
    LoadGame();
    StartToCut();
    PushMinigame* push = BotToPush();
    ASSERT_NE(push, nullptr);
    Seconds(0.5);
    Tap(Gear());
    Seconds(0.5);
    EXPECT_EQ(Playing<PushMinigame>(), push) << "still waiting for its tap";
    Tap(kFreePoint);
    EXPECT_EQ(Playing<PushMinigame>(), nullptr);
}

// ---- the game pauses under an advert ----

TEST_F(RewardLoopTest, GameTimeStandsStillUnderTheTestAdvertAndRunsOnWhenItCloses) {
    ShowAds::SetProvider(std::make_shared<TestAdProvider>());
    LoadGame();
    CutMinigame& cut = StartToCut();
    Bonus& boost = B(BonusType::Boost);
    boost.Activate(60);
    Press();
    Seconds(0.5);
    // An offer pressed mid-cut: the advert opens over the held cut.
    bool watched = false;
    BonusController::rewardAdProvider([&](bool ok) { watched = ok; }, "bonus_boost");
    Frames(2);
    ASSERT_TRUE(ShowAds::IsShowingAdvert());
    const double time = engine::Time::timeAsDouble();
    const float t = cut.t, active = boost.activeTime;
    const float speed = cut.animator->GetFloat("Speed");
    Seconds(3);
    EXPECT_EQ(engine::Time::timeAsDouble(), time);
    EXPECT_EQ(cut.t, t);
    EXPECT_EQ(cut.animator->GetFloat("Speed"), speed);
    EXPECT_EQ(boost.activeTime, active);
    // Watched to its end (5 s on the real clock): the game runs on.
    Seconds(2.5);
    EXPECT_TRUE(watched);
    EXPECT_FALSE(ShowAds::IsShowingAdvert());
    Seconds(0.5);
    EXPECT_GT(engine::Time::timeAsDouble(), time);
    EXPECT_GT(cut.t, t);
    EXPECT_LT(boost.activeTime, active + 120) << "the watched boost counts down again";
    Release();
}

// ---- the roulette and gift badges ----

struct BadgeCase {
    const char* name;
    bool netTime;
    int spins;
    const char* badge;   // null: the countdown to the next spin
    const char* button;  // null: the same countdown
    const char* gift;  // the gift counter; null: a countdown
};

class RouletteBadgeTest : public RewardLoopTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(RouletteBadgeTest, TheBadgesAndTheSpinButtonSayWhatHolds) {
    const BadgeCase& c = GetParam();
    LoadGame();
    RouletteGame& wheel = *RouletteGame::Instance();
    TimeGiftPanel& gifts = *TimeGiftPanel::Instance();
    if (c.netTime) {
        TimeManager& tm = *TimeManager::Instance();
        tm.internetTime = TimeStamp::FromSystem(std::chrono::system_clock::now());
        tm.isInternetTimeExist = true;
    }
    wheel.freeSpin.freeSpins = c.spins;
    Seconds(1.5);
    auto& side = Ui().sideBoostButtonPanel;
    const std::string& badge = side.rouletteNextFreeSpinText->text;
    if (c.badge) EXPECT_EQ(badge, c.badge);
    else EXPECT_EQ(badge.substr(0, 7), "02:00:0") << badge;
    EXPECT_EQ(wheel.spinButtonText->text, c.button ? std::string(c.button) : badge);
    ASSERT_TRUE(side.giftOpenButton->node().activeInHierarchy()) << "the gift button stays in view";
    EXPECT_EQ(side.giftOpenButton->interactable, c.netTime);
    if (c.gift) EXPECT_EQ(side.giftCounterMainUIText->text, c.gift);
    else EXPECT_EQ(side.giftCounterMainUIText->text.size(), 8u) << side.giftCounterMainUIText->text;
    EXPECT_EQ(gifts.isGameAvailbalbe, c.netTime);
    if (c.spins == 0) return;
    // A spin: the button says so while the wheel turns and never goes blank after.
    Click(*side.rouletteOpenButton);
    Seconds(0.5);
    Click(*wheel.spinButton);
    Frames(2);
    ASSERT_TRUE(wheel.isSpinning);
    EXPECT_EQ(wheel.spinButtonText->text, "GOOD LUCK!");
    ASSERT_TRUE(RunUntil([&] { return !wheel.isSpinning; }, 1200));
    Frames(1);
    EXPECT_FALSE(wheel.spinButtonText->text.empty());
    EXPECT_EQ(side.rouletteNextFreeSpinText->text == "FREE", c.spins == 2);
}

INSTANTIATE_TEST_SUITE_P(States, RouletteBadgeTest,
                         ::testing::Values(BadgeCase{"OfflineOneSpin", false, 1, "FREE", "SPIN", "OFFLINE"},
                                           BadgeCase{"OfflineTwoSpins", false, 2, "2 FREE", "SPIN", "OFFLINE"},
                                           BadgeCase{"OfflineNoSpin", false, 0, "OFFLINE", "OFFLINE", "OFFLINE"},
                                           BadgeCase{"OnlineOneSpin", true, 1, "FREE", "SPIN", nullptr},
                                           BadgeCase{"OnlineNoSpin", true, 0, nullptr, nullptr, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- upgrades and bonuses in play ----

struct EffectCase {
    const char* name;
    std::function<void(RewardLoopTest&)> set;
    float clipSpeed;  // the cut's and the tongue's animator speed
    float holdSpeed;  // what a held cut's "Speed" eases to
    bool autoTaps;    // the cut and the push go without input
    int pushFrames;   // from the push's tap to its hand-over, at 60 frames a second
};

class PlayEffectsTest : public RewardLoopTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(PlayEffectsTest, EachUpgradeAndBonusChangesThePlayNotThePay) {
    const EffectCase& c = GetParam();
    LoadGame();
    if (c.set) c.set(*this);
    CutMinigame& cut = StartToCut();
    EXPECT_FLOAT_EQ(cut.animator->speed, c.clipSpeed);
    const float t = cut.t;
    if (!c.autoTaps) {
        Seconds(1);
        EXPECT_EQ(cut.t, t) << "a cut waits for the finger";
        Press();
    }
    Seconds(1);
    EXPECT_FLOAT_EQ(cut.animator->GetFloat("Speed"), c.holdSpeed);
    EXPECT_GT(cut.t, t) << "the hold cut";
    if (!c.autoTaps) Release();

    PushMinigame* push = BotToPush();
    ASSERT_NE(push, nullptr);
    int frames = 0;
    if (c.autoTaps) {
        frames = FramesToPushEnd(*push) - static_cast<int>(0.6 / dt + 0.5);
    } else {
        Tap(kFreePoint);
        frames = FramesToPushEnd(*push) + 1;
    }
    EXPECT_NEAR(frames, c.pushFrames, 2);
    auto* tongue = Playing<TongueMinigame>();
    ASSERT_NE(tongue, nullptr);
    EXPECT_FLOAT_EQ(tongue->animator->speed, c.clipSpeed);

    // Money is never touched by play's effects: the first level (which has no push; the bot
    // played it through to the second's) paid its 600 as ever.
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_EQ(Data().money, 200 + 600);
    EXPECT_EQ(Data().GetLevelRewardValue(), 660);
}

void Levels(RewardLoopTest&, int net, int speed) {
    MainData& d = *MainData::Instance();
    d.netUpgradeLevel = net;
    d.speedUpgradeLevel = speed;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayEffectsTest,
    ::testing::Values(EffectCase{"LevelZeroAsAlways", nullptr, 1, 1, false, 90},
                      EffectCase{"SpeedLevel4", [](RewardLoopTest& t) { Levels(t, 0, 4); }, 1.25f, 1, false, 72},
                      EffectCase{"NetLevel4", [](RewardLoopTest& t) { Levels(t, 4, 0); }, 1, 2, false, 45},
                      EffectCase{"NetLevel9IsCapped", [](RewardLoopTest& t) { Levels(t, 9, 0); }, 1, 3, false, 30},
                      EffectCase{"Boost", [](RewardLoopTest& t) { t.Activate(BonusType::Boost); }, 1, 2, false, 45},
                      EffectCase{"AutoTap", [](RewardLoopTest& t) { t.Activate(BonusType::AutoClick); }, 1, 1, true, 90},
                      EffectCase{"Vip", [](RewardLoopTest& t) { t.Activate(BonusType::Vip); }, 1, 2, true, 45},
                      EffectCase{"EarningLevel5", [](RewardLoopTest&) { MainData::Instance()->earningUpgradeLevel = 5; }, 1, 1, false,
                                 90}),
    [](const auto& info) { return std::string(info.param.name); });

// The tap boost's cue lights up beside the push hint, which stays until the push is through.
TEST_F(RewardLoopTest, TapsThatKeepComingPushFasterUnderTheHintAndTheCue) {
    LoadGame();
    StartToCut();
    PushMinigame* push = BotToPush();
    ASSERT_NE(push, nullptr);
    Tap(kFreePoint);
    auto rect = [](engine::Node& n) { return n.GetScript<engine::RectTransform>()->screenRect(); };
    engine::Node& cue = *ClickBoost::Instance()->activatedCue;
    engine::Node& hint = *FindDeep(*Panel("PushMinigamePanel"), "HintPill");
    // A tap every 0.3 s keeps the tap boost on from the second tap (0.3 s in) onwards.
    const int frames = FramesToPushEnd(*push, [&](int f) {
                           if (f % 18 == 0) engine::Input::InjectPointerDown(kFreePoint);
                           if (f % 18 == 1) engine::Input::InjectPointerUp(kFreePoint);
                           if (f == 40) {
                               EXPECT_TRUE(cue.activeInHierarchy());
                               EXPECT_TRUE(PanelShown("PushMinigamePanel"));
                               const engine::Rect a = rect(*FindDeep(cue, "TapBoostBadge")), b = rect(hint);
                               EXPECT_TRUE(a.y + a.height <= b.y || b.y + b.height <= a.y) << "the cue sits clear of the hint";
                           }
                       }) +
                       1;
    EXPECT_NEAR(frames, 18 + (90 - 18) / 1.5, 3);
    Frames(30);
    EXPECT_FALSE(PanelShown("PushMinigamePanel"));
}

}  // namespace

namespace {

TEST_F(RewardLoopTest, EveryUpgradeButtonAndBonusOfferCarriesItsLine) {
    LoadGame();
    Click(*Ui().sideBoostButtonPanel.generalUpButton);
    Seconds(1);
    auto rect = [](engine::Node& n) { return n.GetScript<engine::RectTransform>()->screenRect(); };
    const engine::Rect card = rect(*FindDeep(*Panel("UpgradesPanel"), "UpgradesCard"));
    for (const char* kind : {"Amount", "Move", "Earnings"}) {
        SCOPED_TRACE(kind);
        engine::Node* line = FindDeep(*Panel("UpgradesPanel"), std::string(kind) + "UpgradeInfoText");
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->activeInHierarchy()) << "every look of the button keeps it";
        EXPECT_FALSE(line->GetScript<engine::Text>()->text.empty());
        const engine::Rect r = rect(*line), button = rect(*FindDeep(*Panel("UpgradesPanel"), std::string(kind) + "UpgradeButton"));
        EXPECT_TRUE(r.y >= card.y && r.y + r.height <= button.y) << "under its button, on the card";
    }
    for (Bonus& b : BonusController::Instance()->houses[0].bonuses) {
        engine::Text* line = b.button->node().GetScriptsInChildren<engine::Text>(true).back();
        EXPECT_EQ(line->node().name().substr(line->node().name().size() - 4), "Info");
        EXPECT_FALSE(line->text.empty());
    }
}

}  // namespace
