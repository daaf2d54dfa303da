#pragma once
// Turns the stored level number into a catalogue index (wrapping past the last template),
// instantiates that level and destroys it again. One level exists at a time.
#include "engine/core/TypeInfo.h"
#include "engine/core/Ref.h"
#include "game/core/DLog.h"
#include "game/core/Singleton.h"

class Level;

class LevelManager : public Singleton<LevelManager, SingletonDuplicate::SilentDestroy> {
    ENGINE_SCRIPT(LevelManager)
    DLOG_SWITCH(LevelManager)
public:
    engine::Ref<Level> currentLevel;  // the level that exists now
    int currentIndex = 0;             // catalogue index of the last creation request
    int alwaysLoadLevelId = -1;       // designer override: not -1 loads this index every time

    void Initialize();

    // CreateLevel(MainData.currentLevel, true).
    void CreateCurrentLevel();
    // Replaces the current level by the level of number `index`. With isRewriteMainDataLevelId
    // the number (not the wrapped index) becomes the stored level number, only on success.
    void CreateLevel(int index, bool isRewriteMainDataLevelId);
    void DestroyCurrentLevel();
    // Catalogue index of the template the current level was made from, or -1.
    int GetLevelIdInList() const;

    // Authoring shortcuts.
    void CreateLevel1() { CreateLevel(1, true); }
    void CheckAllLevels();

    static void Describe(engine::TypeBuilder<LevelManager>& t);
};
