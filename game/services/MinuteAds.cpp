/*
 * Registers the script and describes its one exposed field, adTime.
 */
#include "game/services/MinuteAds.h"

#include "engine/content/ScriptType.h"

ENGINE_REGISTER_SCRIPT(MinuteAds)

void MinuteAds::Describe(engine::TypeBuilder<MinuteAds>& t) { t.Field("adTime", &MinuteAds::adTime).Range(0, 86400); }
