/*
 * Keeps the scene references of twelve UI panels in plain structs and drives them all through a
 * few shared templates. Each struct lists its element fields once, in Elements, as pairs of field
 * name and member pointer. DescribePanel walks that list to report the fields to the engine, and
 * LinkPanel walks it to build an array of untyped slots that LinkSlots receives with the panel's
 * name. SetPanelActive hands the bound root, animator and optional background to one common
 * routine, so linking has to come before showing or hiding. The panel order is written out by hand
 * in the member fields, in ForEachPanel and in PanelTypes, and the three must agree.
 */
#pragma once
// Typed references to the main UI canvas and to every element of the game's twelve panels,
// bound by scene node name through the scene registry (CollectorScript).
//
// The node names are the contract with the UI layout: a panel's root node bears the panel's
// name ("TapToStartPanel"), and each element node bears its field name with the first letter
// upper-cased (holdText -> "HoldText") and lies anywhere below its panel's root. So two nodes
// named "Hand" under different panels each bind to their own panel.
//
// When: UIManager::Initialize runs the registry's collection and then LinkAll, before it wires
// its buttons, so the bindings are in place however the scripts are ordered at load. Slots the
// scene already fills (saved by the authoring command) are kept; LinkAll only fills the rest.
//
// Showing and hiding: a panel with an animation controller goes through its bool "IsShow"
// (an instant hide also plays the state "Idle"); a panel without one scales its root's first
// child to one or zero (the tap-to-start and reward panels also scale their "Background").
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/DLog.h"

// The panels are held by value, so their slots live inside this object and the addresses passed on
// during linking stay valid as long as it exists.
class GeneratedUI : public engine::Script {
    ENGINE_SCRIPT(GeneratedUI)
    DLOG_SWITCH(GeneratedUI)
public:
    // One value for each Ref type a panel element may have; KindOf maps the type to the value at
    // compile time. A new kind needs a branch in KindOf and handling wherever an ElementSlot's
    // untyped pointer is turned back into its Ref.
    enum class ElementKind { Node, Image, Button, Text };

    // What the layout must provide for one panel (used by the content check and its tests).
    struct ElementContract {
        std::string field;     // "holdText"
        std::string nodeName;  // "HoldText"
        ElementKind kind;
    };
    // One panel's entry in the contract. Only k has a default here; the two flags have none, so
    // whoever builds an entry has to set both. With the order used below, TapToStartPanel has k =
    // 3 and LevelRewardPanel has k = 4.
    struct PanelContract {
        std::string name;      // root node name, "TapToStartPanel"
        int k = 0;             // 1-based place in the panel order
        bool needsController;  // shown and hidden through its controller only
        bool needsIdle;        // hidden instantly by the game, so its controller needs "Idle"
        std::vector<ElementContract> elements;
    };
    // Static, so a layout can be checked against the contract without any GeneratedUI in the
    // scene.
    static const std::vector<PanelContract>& Contract();
    static const char* KindName(ElementKind k);
    // Only the first letter changes; inner capitals and suffixes stay. "roulettePanelBGImage"
    // gives "RoulettePanelBGImage", and "levelRewardTitleText_2" gives "LevelRewardTitleText_2".
    static std::string NodeNameOf(const std::string& field);

    static constexpr const char* kCanvasName = "MainCanvas";
    // Must match the state's name in the panel controllers exactly. Panels whose contract entry
    // sets needsIdle depend on it.
    static constexpr const char* kIdleState = "Idle";

    // The largest panel, with 19 elements, and the pattern for the other eleven: a name, the two
    // leading slots, the element fields, the Elements list and three one-line forwarders to the
    // shared templates. The structs share no base class; the templates rely on these member names
    // being the same in each of them.
    struct SideBoostButtonPanel {
        // This string, not the struct's name, is what linking and showing pass on as the panel
        // name, so renaming the struct alone leaves the scene binding as it was.
        static constexpr const char* kName = "SideBoostButtonPanel";
        // The panel's root node. It and currentAnimator are left out of Elements because they are
        // not looked up by an element name: DescribePanel adds them by hand and LinkPanel passes
        // them separately.
        engine::Ref<engine::Node> current;
        // May be left empty: a panel without a controller is shown and hidden by scaling instead.
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Node> giftOpenButtonPanel;
        engine::Ref<engine::Node> giftRouletteOpenButtons;
        engine::Ref<engine::Node> openLocation;
        // Held as a Node in spite of the name. The declared Ref type alone decides the kind, so
        // the layout needs just a node called "DailyOpenOverAnimator".
        engine::Ref<engine::Node> dailyOpenOverAnimator;
        engine::Ref<engine::Image> generalUpArrow;
        engine::Ref<engine::Image> timerPanelImage;
        engine::Ref<engine::Image> giftTimerImage;
        engine::Ref<engine::Image> giftImage;
        engine::Ref<engine::Image> raysImage;
        engine::Ref<engine::Image> rouletteImage;
        engine::Ref<engine::Image> roulettePanelBGImage;
        engine::Ref<engine::Image> rouletteTimerImage;
        engine::Ref<engine::Button> generalUpButton;
        engine::Ref<engine::Button> giftOpenButton;
        engine::Ref<engine::Button> rouletteOpenButton;
        engine::Ref<engine::Button> openLocationButton;
        engine::Ref<engine::Button> dailyOpenButton;
        engine::Ref<engine::Text> giftCounterMainUIText;
        engine::Ref<engine::Text> rouletteNextFreeSpinText;

        // Calls v once for each element with its field name and member pointer. The pointers have
        // different types, so v must be generic, such as a lambda with an auto parameter. Being
        // static, the list can be read without a panel object, which DescribePanel relies on. A
        // field added to the struct but not here is neither described nor linked.
        template <typename V>
        static void Elements(V&& v) {
            // The string must equal the field's name letter for letter, since the scene node's
            // name is derived from it. Nothing checks it against the member pointer beside it, so
            // the two have to be changed together.
            v("giftOpenButtonPanel", &SideBoostButtonPanel::giftOpenButtonPanel);
            v("giftRouletteOpenButtons", &SideBoostButtonPanel::giftRouletteOpenButtons);
            v("openLocation", &SideBoostButtonPanel::openLocation);
            v("dailyOpenOverAnimator", &SideBoostButtonPanel::dailyOpenOverAnimator);
            v("generalUpArrow", &SideBoostButtonPanel::generalUpArrow);
            v("timerPanelImage", &SideBoostButtonPanel::timerPanelImage);
            v("giftTimerImage", &SideBoostButtonPanel::giftTimerImage);
            v("giftImage", &SideBoostButtonPanel::giftImage);
            v("raysImage", &SideBoostButtonPanel::raysImage);
            v("rouletteImage", &SideBoostButtonPanel::rouletteImage);
            v("roulettePanelBGImage", &SideBoostButtonPanel::roulettePanelBGImage);
            v("rouletteTimerImage", &SideBoostButtonPanel::rouletteTimerImage);
            v("generalUpButton", &SideBoostButtonPanel::generalUpButton);
            v("giftOpenButton", &SideBoostButtonPanel::giftOpenButton);
            v("rouletteOpenButton", &SideBoostButtonPanel::rouletteOpenButton);
            v("openLocationButton", &SideBoostButtonPanel::openLocationButton);
            v("dailyOpenButton", &SideBoostButtonPanel::dailyOpenButton);
            v("giftCounterMainUIText", &SideBoostButtonPanel::giftCounterMainUIText);
            v("rouletteNextFreeSpinText", &SideBoostButtonPanel::rouletteNextFreeSpinText);
        }
        // The shared templates are private and declared further down. This still compiles because
        // a nested struct may use its enclosing class's private members, and inline member bodies
        // are compiled once the whole outer class is known.
        static void DescribeStruct(engine::StructBuilder<SideBoostButtonPanel>& b) { DescribePanel(b); }
        // P is deduced from *this, so the panel's own kName and Elements are chosen at compile
        // time, with no virtual call.
        void Link() { LinkPanel(*this); }
        // True shows the panel and false hides it. It acts through the slots that Link fills, so
        // link the panel first.
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct RouletteWinPanel {
        static constexpr const char* kName = "RouletteWinPanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Node> rouletteBG;
        engine::Ref<engine::Node> rouletteWin;
        // A Node, not an Image, although its name ends in "Image"; rewardBGImage below is a real
        // Image slot. Changing the type here changes the kind that KindOf reports and so what the
        // layout must provide.
        engine::Ref<engine::Node> rewardImage;
        engine::Ref<engine::Node> rewardImagesPanel;
        engine::Ref<engine::Node> rewardTextsPanel;
        engine::Ref<engine::Image> rewardBGImage;
        engine::Ref<engine::Image> rouletteWinRewardMoney;
        engine::Ref<engine::Image> rouletteWinRewardAutoclick;
        engine::Ref<engine::Image> rouletteWinRewardBoost;
        engine::Ref<engine::Image> rouletteWinRewardFreeSpin;
        // An Image slot for the panel behind the text; the text itself is the separate
        // congratulationsText.
        engine::Ref<engine::Image> congratulationsTextPanel;
        engine::Ref<engine::Button> rouletteTakeRewardButton;
        engine::Ref<engine::Button> rouletteTakeX2RewardButton;
        engine::Ref<engine::Text> rouletteRewardValueText;
        engine::Ref<engine::Text> rouletteRewardUnitText;
        engine::Ref<engine::Text> rouletteTakeRewardText;
        engine::Ref<engine::Text> congratulationsText;
        engine::Ref<engine::Text> claimText;

        template <typename V>
        static void Elements(V&& v) {
            v("rouletteBG", &RouletteWinPanel::rouletteBG);
            v("rouletteWin", &RouletteWinPanel::rouletteWin);
            v("rewardImage", &RouletteWinPanel::rewardImage);
            v("rewardImagesPanel", &RouletteWinPanel::rewardImagesPanel);
            v("rewardTextsPanel", &RouletteWinPanel::rewardTextsPanel);
            v("rewardBGImage", &RouletteWinPanel::rewardBGImage);
            v("rouletteWinRewardMoney", &RouletteWinPanel::rouletteWinRewardMoney);
            v("rouletteWinRewardAutoclick", &RouletteWinPanel::rouletteWinRewardAutoclick);
            v("rouletteWinRewardBoost", &RouletteWinPanel::rouletteWinRewardBoost);
            v("rouletteWinRewardFreeSpin", &RouletteWinPanel::rouletteWinRewardFreeSpin);
            v("congratulationsTextPanel", &RouletteWinPanel::congratulationsTextPanel);
            v("rouletteTakeRewardButton", &RouletteWinPanel::rouletteTakeRewardButton);
            v("rouletteTakeX2RewardButton", &RouletteWinPanel::rouletteTakeX2RewardButton);
            v("rouletteRewardValueText", &RouletteWinPanel::rouletteRewardValueText);
            v("rouletteRewardUnitText", &RouletteWinPanel::rouletteRewardUnitText);
            v("rouletteTakeRewardText", &RouletteWinPanel::rouletteTakeRewardText);
            v("congratulationsText", &RouletteWinPanel::congratulationsText);
            v("claimText", &RouletteWinPanel::claimText);
        }
        static void DescribeStruct(engine::StructBuilder<RouletteWinPanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct TapToStartPanel {
        static constexpr const char* kName = "TapToStartPanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        // More than an ordinary element: SetPanelActiveOf looks for a member with exactly this
        // name and passes it on, so that it is scaled together with the panel. Renaming it would
        // still compile but would drop the background from showing and hiding.
        engine::Ref<engine::Image> background;
        engine::Ref<engine::Button> tapToPlayButton;
        engine::Ref<engine::Text> tapToPlayText;

        template <typename V>
        static void Elements(V&& v) {
            v("background", &TapToStartPanel::background);
            v("tapToPlayButton", &TapToStartPanel::tapToPlayButton);
            v("tapToPlayText", &TapToStartPanel::tapToPlayText);
        }
        static void DescribeStruct(engine::StructBuilder<TapToStartPanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct LevelRewardPanel {
        static constexpr const char* kName = "LevelRewardPanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        // As in TapToStartPanel, this name is what makes SetPanelActiveOf include the image. These
        // two structs are the only ones that have such a member.
        engine::Ref<engine::Image> background;
        // An element named "Panel" below the root, not the root itself, which is current.
        engine::Ref<engine::Image> panel;
        engine::Ref<engine::Image> rewardLevelImage;
        engine::Ref<engine::Image> moneyImage;
        engine::Ref<engine::Button> levelRewardX3Button;
        engine::Ref<engine::Button> levelRewardButton;
        engine::Ref<engine::Text> levelRewardTitleText;
        // The suffix is part of the node name, so the layout needs both "LevelRewardTitleText" and
        // "LevelRewardTitleText_2" under this root.
        engine::Ref<engine::Text> levelRewardTitleText_2;
        engine::Ref<engine::Text> levelRewardMoneyText;

        template <typename V>
        static void Elements(V&& v) {
            v("background", &LevelRewardPanel::background);
            v("panel", &LevelRewardPanel::panel);
            v("rewardLevelImage", &LevelRewardPanel::rewardLevelImage);
            v("moneyImage", &LevelRewardPanel::moneyImage);
            v("levelRewardX3Button", &LevelRewardPanel::levelRewardX3Button);
            v("levelRewardButton", &LevelRewardPanel::levelRewardButton);
            v("levelRewardTitleText", &LevelRewardPanel::levelRewardTitleText);
            v("levelRewardTitleText_2", &LevelRewardPanel::levelRewardTitleText_2);
            v("levelRewardMoneyText", &LevelRewardPanel::levelRewardMoneyText);
        }
        static void DescribeStruct(engine::StructBuilder<LevelRewardPanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    // Has no background member, so SetPanelActiveOf passes a null background for it.
    struct LevelLosePanel {
        static constexpr const char* kName = "LevelLosePanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Button> levelLoseRespawnButton;
        engine::Ref<engine::Button> levelLoseRestartButton;
        engine::Ref<engine::Text> levelLoseTitleText;
        engine::Ref<engine::Text> levelLoseMoneyText;
        engine::Ref<engine::Text> levelLoseRespawnText;
        engine::Ref<engine::Text> levelLoseRestartText;

        template <typename V>
        static void Elements(V&& v) {
            v("levelLoseRespawnButton", &LevelLosePanel::levelLoseRespawnButton);
            v("levelLoseRestartButton", &LevelLosePanel::levelLoseRestartButton);
            v("levelLoseTitleText", &LevelLosePanel::levelLoseTitleText);
            v("levelLoseMoneyText", &LevelLosePanel::levelLoseMoneyText);
            v("levelLoseRespawnText", &LevelLosePanel::levelLoseRespawnText);
            v("levelLoseRestartText", &LevelLosePanel::levelLoseRestartText);
        }
        static void DescribeStruct(engine::StructBuilder<LevelLosePanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct PlayerStatusPanel {
        static constexpr const char* kName = "PlayerStatusPanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Node> moneyArea;
        engine::Ref<engine::Node> settingsArea;
        engine::Ref<engine::Node> vibrationParent;
        engine::Ref<engine::Image> moneyIcon;
        // A Button slot despite its name; the panel's controller is in currentAnimator.
        engine::Ref<engine::Button> settingsAnimation;
        engine::Ref<engine::Button> settingsButton;
        engine::Ref<engine::Text> moneyText;

        template <typename V>
        static void Elements(V&& v) {
            v("moneyArea", &PlayerStatusPanel::moneyArea);
            v("settingsArea", &PlayerStatusPanel::settingsArea);
            v("vibrationParent", &PlayerStatusPanel::vibrationParent);
            v("moneyIcon", &PlayerStatusPanel::moneyIcon);
            v("settingsAnimation", &PlayerStatusPanel::settingsAnimation);
            v("settingsButton", &PlayerStatusPanel::settingsButton);
            v("moneyText", &PlayerStatusPanel::moneyText);
        }
        static void DescribeStruct(engine::StructBuilder<PlayerStatusPanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    // Three upgrades (amount, move and earnings) have five elements each: a price panel, a button,
    // and cost, level and name texts. With horizontal that makes 16 elements. A fourth upgrade
    // would bring the count to 21, still within the 32 slots of LinkPanel.
    struct UpgradesPanel {
        static constexpr const char* kName = "UpgradesPanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Node> horizontal;
        engine::Ref<engine::Image> amountUpgradePricePanel;
        engine::Ref<engine::Image> moveUpgradePricePanel;
        engine::Ref<engine::Image> earningsUpgradePricePanel;
        engine::Ref<engine::Button> amountUpgradeButton;
        engine::Ref<engine::Button> moveUpgradeButton;
        engine::Ref<engine::Button> earningsUpgradeButton;
        engine::Ref<engine::Text> amountUpgradeCostText;
        engine::Ref<engine::Text> amountUpgradeLevelText;
        engine::Ref<engine::Text> amountUpgradeNameText;
        engine::Ref<engine::Text> moveUpgradeCostText;
        engine::Ref<engine::Text> moveUpgradeLevelText;
        engine::Ref<engine::Text> moveUpgradeNameText;
        engine::Ref<engine::Text> earningsUpgradeCostText;
        engine::Ref<engine::Text> earningsUpgradeLevelText;
        engine::Ref<engine::Text> earningsUpgradeNameText;

        template <typename V>
        static void Elements(V&& v) {
            v("horizontal", &UpgradesPanel::horizontal);
            v("amountUpgradePricePanel", &UpgradesPanel::amountUpgradePricePanel);
            v("moveUpgradePricePanel", &UpgradesPanel::moveUpgradePricePanel);
            v("earningsUpgradePricePanel", &UpgradesPanel::earningsUpgradePricePanel);
            v("amountUpgradeButton", &UpgradesPanel::amountUpgradeButton);
            v("moveUpgradeButton", &UpgradesPanel::moveUpgradeButton);
            v("earningsUpgradeButton", &UpgradesPanel::earningsUpgradeButton);
            v("amountUpgradeCostText", &UpgradesPanel::amountUpgradeCostText);
            v("amountUpgradeLevelText", &UpgradesPanel::amountUpgradeLevelText);
            v("amountUpgradeNameText", &UpgradesPanel::amountUpgradeNameText);
            v("moveUpgradeCostText", &UpgradesPanel::moveUpgradeCostText);
            v("moveUpgradeLevelText", &UpgradesPanel::moveUpgradeLevelText);
            v("moveUpgradeNameText", &UpgradesPanel::moveUpgradeNameText);
            v("earningsUpgradeCostText", &UpgradesPanel::earningsUpgradeCostText);
            v("earningsUpgradeLevelText", &UpgradesPanel::earningsUpgradeLevelText);
            v("earningsUpgradeNameText", &UpgradesPanel::earningsUpgradeNameText);
        }
        static void DescribeStruct(engine::StructBuilder<UpgradesPanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    // The shortest form of the pattern. Linking it builds two slots: {"hand", Image, &hand} and
    // {"holdText", Text, &holdText}, so LinkSlots gets a count of 2.
    struct CutMinigamePanel {
        static constexpr const char* kName = "CutMinigamePanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Image> hand;
        engine::Ref<engine::Text> holdText;

        template <typename V>
        static void Elements(V&& v) {
            v("hand", &CutMinigamePanel::hand);
            v("holdText", &CutMinigamePanel::holdText);
        }
        static void DescribeStruct(engine::StructBuilder<CutMinigamePanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct FingersMinigamePanel {
        static constexpr const char* kName = "FingersMinigamePanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        // Has the same field name, and so the same node name "Hand", as in the cut and push
        // panels. Each struct keeps its own slot, and the search below the panel's root keeps them
        // apart.
        engine::Ref<engine::Image> hand;
        engine::Ref<engine::Text> tapText;

        template <typename V>
        static void Elements(V&& v) {
            v("hand", &FingersMinigamePanel::hand);
            v("tapText", &FingersMinigamePanel::tapText);
        }
        static void DescribeStruct(engine::StructBuilder<FingersMinigamePanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct PushMinigamePanel {
        static constexpr const char* kName = "PushMinigamePanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Image> hand;
        engine::Ref<engine::Text> tapToPushText;

        template <typename V>
        static void Elements(V&& v) {
            v("hand", &PushMinigamePanel::hand);
            v("tapToPushText", &PushMinigamePanel::tapToPushText);
        }
        static void DescribeStruct(engine::StructBuilder<PushMinigamePanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    struct MarriageChooserMinigamePanel {
        static constexpr const char* kName = "MarriageChooserMinigamePanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        // Not treated as a background when showing or hiding: SetPanelActiveOf tests for a member
        // called exactly background.
        engine::Ref<engine::Image> infoBackground;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Button> correctButton;
        // The layout's node has to be spelled "UncorrectButton" to match. Correcting the spelling
        // here means renaming the node in the scene as well, and likewise for uncorrectText.
        engine::Ref<engine::Button> uncorrectButton;
        engine::Ref<engine::Text> correctText;
        engine::Ref<engine::Text> uncorrectText;
        engine::Ref<engine::Text> infoText;

        template <typename V>
        static void Elements(V&& v) {
            v("infoBackground", &MarriageChooserMinigamePanel::infoBackground);
            v("icon", &MarriageChooserMinigamePanel::icon);
            v("correctButton", &MarriageChooserMinigamePanel::correctButton);
            v("uncorrectButton", &MarriageChooserMinigamePanel::uncorrectButton);
            v("correctText", &MarriageChooserMinigamePanel::correctText);
            v("uncorrectText", &MarriageChooserMinigamePanel::uncorrectText);
            v("infoText", &MarriageChooserMinigamePanel::infoText);
        }
        static void DescribeStruct(engine::StructBuilder<MarriageChooserMinigamePanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    // Has the same elements as MarriageChooserMinigamePanel but stays a separate type, because
    // kName belongs to the type and selects the root node. A change to one does not carry over to
    // the other.
    struct PregnancyChooserMinigamePanel {
        static constexpr const char* kName = "PregnancyChooserMinigamePanel";
        engine::Ref<engine::Node> current;
        engine::Ref<engine::Animator> currentAnimator;
        engine::Ref<engine::Image> infoBackground;
        engine::Ref<engine::Image> icon;
        engine::Ref<engine::Button> correctButton;
        engine::Ref<engine::Button> uncorrectButton;
        engine::Ref<engine::Text> correctText;
        engine::Ref<engine::Text> uncorrectText;
        engine::Ref<engine::Text> infoText;

        template <typename V>
        static void Elements(V&& v) {
            v("infoBackground", &PregnancyChooserMinigamePanel::infoBackground);
            v("icon", &PregnancyChooserMinigamePanel::icon);
            v("correctButton", &PregnancyChooserMinigamePanel::correctButton);
            v("uncorrectButton", &PregnancyChooserMinigamePanel::uncorrectButton);
            v("correctText", &PregnancyChooserMinigamePanel::correctText);
            v("uncorrectText", &PregnancyChooserMinigamePanel::uncorrectText);
            v("infoText", &PregnancyChooserMinigamePanel::infoText);
        }
        static void DescribeStruct(engine::StructBuilder<PregnancyChooserMinigamePanel>& b) { DescribePanel(b); }
        void Link() { LinkPanel(*this); }
        void SetPanelActive(bool value, bool isInstant) { SetPanelActiveOf(*this, value, isInstant); }
    };

    // ---- the twelve panels, in panel order ----
    SideBoostButtonPanel sideBoostButtonPanel;
    RouletteWinPanel rouletteWinPanel;
    TapToStartPanel tapToStartPanel;
    LevelRewardPanel levelRewardPanel;
    LevelLosePanel levelLosePanel;
    PlayerStatusPanel playerStatusPanel;
    UpgradesPanel upgradesPanel;
    CutMinigamePanel cutMinigamePanel;
    FingersMinigamePanel fingersMinigamePanel;
    PushMinigamePanel pushMinigamePanel;
    MarriageChooserMinigamePanel marriageChooserMinigamePanel;
    PregnancyChooserMinigamePanel pregnancyChooserMinigamePanel;

    // Calls fn with each panel in panel order. The panels have different types, so fn must be
    // generic. Self is deduced, so a const GeneratedUI yields const panels. PanelTypes below gives
    // the same order as types, for work that needs only static members such as kName and Elements.
    // A new panel has to be added at the same place in both, as well as to the fields above.
    template <typename Self, typename F>
    static void ForEachPanel(Self& self, F&& fn) {
        fn(self.sideBoostButtonPanel);
        fn(self.rouletteWinPanel);
        fn(self.tapToStartPanel);
        fn(self.levelRewardPanel);
        fn(self.levelLosePanel);
        fn(self.playerStatusPanel);
        fn(self.upgradesPanel);
        fn(self.cutMinigamePanel);
        fn(self.fingersMinigamePanel);
        fn(self.pushMinigamePanel);
        fn(self.marriageChooserMinigamePanel);
        fn(self.pregnancyChooserMinigamePanel);
    }
    using PanelTypes = std::tuple<SideBoostButtonPanel, RouletteWinPanel, TapToStartPanel, LevelRewardPanel, LevelLosePanel,
                                  PlayerStatusPanel, UpgradesPanel, CutMinigamePanel, FingersMinigamePanel, PushMinigamePanel,
                                  MarriageChooserMinigamePanel, PregnancyChooserMinigamePanel>;

    // Belongs to no panel, so neither ForEachPanel nor LinkPanel reaches it and it has to be bound
    // separately.
    engine::Ref<engine::Node> canvas;  // "MainCanvas"

    // What every slot holds now, in panel and field order ("current" and "currentAnimator"
    // first); node is null for an empty slot. For tools and tests.
    struct BoundElement {
        // The names are copies, but node is a plain pointer that owns nothing, so an entry is
        // usable only while the scene node exists. An image, button or text slot is also reported
        // as a node, not as its component.
        std::string panel;
        std::string field;
        engine::Node* node;
    };
    // The result is a snapshot; linking again later does not update a list already returned.
    std::vector<BoundElement> Bindings();

    // Authoring commands (bindable by name); no code of the game flow calls them.
    void LinkAll();
    void PositionEditorOnly();
    void PositionGameReady();
    void ShowAllUI();
    void HideAllUI();

    // Every missing panel node of a loaded tree, as "file: node path: reason" lines.
    static std::vector<std::string> CheckPanels(const std::vector<engine::Node*>& roots, const std::string& file);
    // The same for scene 0 of the project under the asset root (the --check-content check).
    static std::vector<std::string> CheckMainScene();

    static void Describe(engine::TypeBuilder<GeneratedUI>& t);

protected:
    // Protected, so outside code cannot create one directly.
    GeneratedUI() = default;

private:
    // A panel element with its type removed, so that one ordinary function can link every panel.
    // field is the name from Elements, and slot points at the real member inside the panel, so
    // writing through it fills the panel itself.
    struct ElementSlot {
        const char* field;
        ElementKind kind;
        void* slot;  // the Ref<T> matching kind
    };

    // Turns a slot's type into its kind at compile time. It compares exact types, so R must come
    // without a reference or const.
    template <typename R>
    static constexpr ElementKind KindOf() {
        if constexpr (std::is_same_v<R, engine::Ref<engine::Node>>) return ElementKind::Node;
        else if constexpr (std::is_same_v<R, engine::Ref<engine::Image>>) return ElementKind::Image;
        else if constexpr (std::is_same_v<R, engine::Ref<engine::Button>>) return ElementKind::Button;
        else {
            // Reached only when R matched none of the three types above. An element of another
            // type, such as Ref<Animator>, therefore stops the build here instead of being
            // labelled as a text and later cast to the wrong Ref.
            static_assert(std::is_same_v<R, engine::Ref<engine::Text>>, "panel elements are nodes, images, buttons or texts");
            return ElementKind::Text;
        }
    }

    // Reports the root and animator first, then the elements in the order of Elements. The names
    // given to the builder are the C++ field names ("holdText"), not the node names ("HoldText").
    template <typename P>
    static void DescribePanel(engine::StructBuilder<P>& b) {
        b.Field("current", &P::current);
        b.Field("currentAnimator", &P::currentAnimator);
        P::Elements([&](const char* name, auto member) { b.Field(name, member); });
    }

    template <typename P>
    static void LinkPanel(P& p) {
        // Room for 32 elements; n is not tested against that, so no panel may list more. The
        // largest lists 19. The array lives on the stack, so LinkSlots may use it only during the
        // call.
        ElementSlot slots[32];
        size_t n = 0;
        P::Elements([&](const char* name, auto member) {
            using R = std::remove_reference_t<decltype(p.*member)>;
            // decltype of p.*member is a reference, which R strips before KindOf compares it. The
            // kind and the address are taken from the same member, so the later cast from the
            // untyped pointer matches the real type.
            slots[n++] = {name, KindOf<R>(), &(p.*member)};
        });
        // The root and animator go by reference, outside the array, so that LinkSlots can fill
        // them too. n tells it how many of the 32 entries are set; the rest are uninitialised.
        LinkSlots(P::kName, p.current, p.currentAnimator, slots, n);
    }

    template <typename P>
    static void SetPanelActiveOf(P& p, bool value, bool isInstant) {
        const engine::Ref<engine::Image>* background = nullptr;
        // The test depends on P, so a panel without this member makes it false instead of failing
        // to compile, and the assignment is dropped. Such a panel keeps the null pointer set
        // above.
        if constexpr (requires { p.background; }) background = &p.background;
        SetPanelActiveSlots(P::kName, p.current, p.currentAnimator, background, value, isInstant);
    }

    // Not a template: the differences between panels have already been reduced to a name, two
    // references and an array, so one body serves all twelve.
    static void LinkSlots(const char* panel, engine::Ref<engine::Node>& current, engine::Ref<engine::Animator>& animator,
                          ElementSlot* slots, size_t count);
    // Static, because a panel has no pointer back to its GeneratedUI and everything needed is
    // passed in. The bindings are const, so showing a panel cannot rebind them. A null background
    // means the panel type has no such field; a non-null one can still point to an empty Ref,
    // which is a separate case.
    static void SetPanelActiveSlots(const char* panel, const engine::Ref<engine::Node>& current,
                                    const engine::Ref<engine::Animator>& animator, const engine::Ref<engine::Image>* background, bool value,
                                    bool isInstant);
    void SetFirstChildScales(engine::Vec3 scale);
};
