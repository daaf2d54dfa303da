/*
 * Fills in the text, starts the animation and sets the destroy delay in one call, with text and
 * animator each optional.
 */
#include "game/fx/EarningItem.h"

#include "engine/content/ScriptType.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "game/data/Utility.h"

ENGINE_REGISTER_SCRIPT(EarningItem)

namespace {
// An amount that FormatK gives no result for becomes empty text.
std::string ShortForm(double money) { return Utility::FormatK(money, "N0", 1000, 1000, false, true).value_or(""); }
}  // namespace

void EarningItem::Describe(engine::TypeBuilder<EarningItem>& t) {
    t.Field("earnText", &EarningItem::earnText);
    t.Field("animator", &EarningItem::animator);
}

void EarningItem::SetAndShow(double moneyEarn) {
    if (earnText) earnText->text = ShortForm(moneyEarn);
    if (animator) animator->Play("Show");
    engine::Destroy(&node(), kLifetime);
}
