/*
 * Makes the settings store refuse commits, writes a value so there is something to commit, and
 * runs frames to see a single notice appear in the persistent scene. Once commits work again, the
 * notice must go and the store must stop reporting failure.
 */
#include "engine/ui/SaveNotice.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "support/TestEngine.h"

namespace {

class SaveNoticeTest : public testing_support::EngineTest {
protected:
    // Skips roots already marked for destruction, since one can still be listed among the roots,
    // so a notice on its way out counts as gone.
    engine::Text* Notice() {
        for (auto& root : eng->persistentScene().roots())
            if (root->name() == engine::SaveNotice::kNodeName && !root->pendingDestroy())
                for (auto& child : root->children())
                    if (auto* t = child->GetScript<engine::Text>()) return t;
        return nullptr;
    }
};

TEST_F(SaveNoticeTest, ShownWhileCommitsFailAndGoneOnceTheyWork) {
    engine::SettingsStore& store = engine::SettingsStore::Current();
    store.SetInt("currentLevel", 1);
    Frames(2);
    EXPECT_EQ(Notice(), nullptr);

    store.SetFailCommits(true);
    store.SetInt("currentLevel", 2);
    Frames(2);
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(Notice()->text, engine::SaveNotice::kText);
    Frames(30);  // one notice, not one per frame
    int notices = 0;
    for (auto& root : eng->persistentScene().roots()) notices += root->name() == engine::SaveNotice::kNodeName;
    EXPECT_EQ(notices, 1);

    store.SetFailCommits(false);
    Frames(2);
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_FALSE(store.SavingFails());
}

}  // namespace
