#include "game/rewards/BonusController.h"

#include "engine/content/ScriptType.h"
#include "game/data/PrefsStore.h"

ENGINE_REGISTER_SCRIPT(BonusController)

void BonusController::DeletePP() {
    for (auto& house : houses)
        for (auto& bonus : house.bonuses) {
            PrefsStore::DeleteKey(bonus.saveString + "isActive");
            PrefsStore::DeleteKey(bonus.saveString + "activeTime");
        }
}
