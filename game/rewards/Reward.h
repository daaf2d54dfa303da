#pragma once
// One gift of the daily chain (TimeGiftPanel): its widgets, contents and unlock interval.
#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/rewards/BonusDescription.h"
#include "game/rewards/TimeStamp.h"

// The gift's picture: its index in TimeGiftPanel::icons.
enum class TimeGiftIcon { AutoTap = 0, Money = 1, Freespin = 2, Booster = 3 };
enum class TimeGiftState { ClosedCausePrevNotOpened = 0, OpenedCausePrevOpened = 1, Taken = 2 };

struct Reward {
    engine::Ref<engine::Node> activeGO;  // highlight of the current gift
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> effectText;
    engine::Ref<engine::Text> timer;  // the interval in minutes, until taken
    engine::Ref<engine::Node> takenGO;
    TimeGiftIcon iconEnum = TimeGiftIcon::Money;
    BonusDescription bonusDescription;
    TimeGiftState state = TimeGiftState::ClosedCausePrevNotOpened;
    int giftId = 0;
    int availableHour = 0, availableMin = 0, availableSec = 0;

    TimeStamp::Duration Interval() const;
    void Init(int giftId);
    void SetTaken();
    // Makes this the current gift: highlighted, its timer shown.
    void SetCurrent();

    static std::string EffectText(const BonusDescription& d);
    std::string TimerText() const;

    static void DescribeStruct(engine::StructBuilder<Reward>& s);
};
