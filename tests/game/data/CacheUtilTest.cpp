/*
 * These tests pin down a typed cache in front of the settings store. The first read of a key fills
 * an entry from the store or the default, a write goes to both entry and store, and later reads
 * are answered from the entry. Restart drops the entries but keeps what was stored, which shows
 * what was really written. The last test covers the log lines of PrefsStore.
 */
#include "game/data/CacheUtil.h"

#include <gtest/gtest.h>

#include "DataTestSupport.h"
#include "game/data/PrefsStore.h"

class CacheUtilTest : public game_data_testing::RestartableTest {};

TEST_F(CacheUtilTest, FirstDefaultWinsForTheRun) {
    EXPECT_EQ(CacheUtil::Get("money", 200.0), 200.0);
    // The first read cached 200, so the second default of 8000 is ignored.
    EXPECT_EQ(CacheUtil::Get("money", 8000.0), 200.0);
    EXPECT_FALSE(store().HasKey("money"));  // reading a default stores nothing
}

TEST_F(CacheUtilTest, StoredFormsSurviveARestart) {
    CacheUtil::Set("isVibration", false);
    CacheUtil::Set("currentLevel", 7);
    CacheUtil::Set("money", 1234.5678);
    CacheUtil::Set("speed", 0.25f);
    CacheUtil::Set("name", "Ann");
    CacheUtil::Set("tiny", 0.1 + 0.2);  // reads back to the same bits
    Frames(1);
    Restart();
    // A bool is stored as an int; the default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().GetInt("isVibration", -1), 0);
    EXPECT_EQ(store().GetString("money"), "1234.5678");
    // The defaults from here on differ from the values written, so a lost value could not pass as
    // a stored one.
    EXPECT_FALSE(CacheUtil::Get("isVibration", true));
    EXPECT_EQ(CacheUtil::Get("currentLevel", 0), 7);
    EXPECT_EQ(CacheUtil::Get("money", 0.0), 1234.5678);
    EXPECT_EQ(CacheUtil::Get("speed", 0.0f), 0.25f);
    EXPECT_EQ(CacheUtil::Get("name", "x"), "Ann");
    // The sum is 0.30000000000000004, so text with too few digits would read back as 0.3 and fail
    // this exact comparison.
    EXPECT_EQ(CacheUtil::Get("tiny", 0.0), 0.1 + 0.2);
}

TEST_F(CacheUtilTest, BoolReadsAnyNonZeroIntAndDefaultsWhenAbsent) {
    store().SetInt("five", 5);
    store().SetInt("zero", 0);
    EXPECT_TRUE(CacheUtil::Get("five", false));
    EXPECT_FALSE(CacheUtil::Get("zero", true));
    EXPECT_TRUE(CacheUtil::Get("absent", true));
}

// The type of the default picks the entry, so one key can hold an int and a double that drift
// apart.
TEST_F(CacheUtilTest, MapsAreIndependentAndNeverInvalidated) {
    store().SetInt("k", 3);
    EXPECT_EQ(CacheUtil::Get("k", 0), 3);
    EXPECT_EQ(CacheUtil::Get("k", 9.5), 3.0);  // an int key read as double: the number, in another entry
    CacheUtil::Set("k", 4);
    EXPECT_EQ(CacheUtil::Get("k", 9.5), 3.0);  // which a write of the int does not touch
    CacheUtil::Set("money", 500.0);
    EXPECT_EQ(CacheUtil::Get("money", 0.0), 500.0);
    // Deleting through PrefsStore goes past the cache, so the entry still answers 500 afterwards.
    PrefsStore::DeleteKey("money");
    EXPECT_FALSE(store().HasKey("money"));
    EXPECT_EQ(CacheUtil::Get("money", 0.0), 500.0);  // until the next run
    Restart();
    EXPECT_EQ(CacheUtil::Get("money", 0.0), 0.0);
}

TEST_F(CacheUtilTest, SetThenGetDoesNotTouchTheStore) {
    CacheUtil::Set("key", 1.5);
    store().SetString("key", "99");  // behind the cache's back
    EXPECT_EQ(CacheUtil::Get("key", 0.0), 1.5);
}

// Text that starts with a number but does not parse as a whole counts as unreadable. The read logs
// a warning naming the key and leaves the text alone; only a later Set replaces it.
TEST_F(CacheUtilTest, UnparsableDoubleGivesDefaultAndKeepsTheText) {
    store().SetString("money", "12,5abc");
    EXPECT_EQ(CacheUtil::Get("money", 200.0), 200.0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'money'"));
    EXPECT_EQ(store().GetString("money"), "12,5abc");
    CacheUtil::Set("money", 300.0);
    EXPECT_EQ(store().GetString("money"), "300");
}

// The entry is updated before the store is written, so when the write throws, the cache holds 2
// and the store still holds 1.
TEST_F(CacheUtilTest, RefusedWriteKeepsTheNewValueInTheCacheAndReachesTheCaller) {
    CacheUtil::Set("currentLevel", 1);
    store().SetFailWrites(true);
    EXPECT_THROW(CacheUtil::Set("currentLevel", 2), std::runtime_error);
    store().SetFailWrites(false);
    EXPECT_EQ(CacheUtil::Get("currentLevel", 0), 2);
    EXPECT_EQ(store().GetInt("currentLevel"), 1);
}

TEST_F(CacheUtilTest, PrefsStoreLinesComeOnlyWhileSwitchedOn) {
    PrefsStore::SetInt("a", 1);
    EXPECT_TRUE(log.Lines().empty());
    PrefsStore::IsShowPrefsStore = true;
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    // Order matters, as the calls share one store and DeleteAll comes last. A getter called
    // without a default logs the key alone, and DeleteKey logs no key.
    const Case cases[] = {
        {[] { PrefsStore::SetInt("a", 5); }, "PP.SetInt(a,5)"},
        {[] { PrefsStore::SetFloat("f", 1.5f); }, "PP.SetFloat(f,1.5)"},
        {[] { PrefsStore::SetString("s", "v"); }, "PP.SetString(s,v)"},
        {[] { PrefsStore::GetInt("a", 3); }, "PP.GetInt(a,3)"},
        {[] { PrefsStore::GetInt("a"); }, "PP.GetInt(a)"},
        {[] { PrefsStore::GetFloat("f", 2); }, "PP.GetFloat(f,2)"},
        {[] { PrefsStore::GetString("s", "d"); }, "PP.GetString(s,d)"},
        {[] { PrefsStore::GetString("s"); }, "PP.GetString(s)"},
        {[] { PrefsStore::HasKey("s"); }, "PP.HasKey(s)"},
        {[] { PrefsStore::DeleteKey("s"); }, "PP.DeleteKey()"},
        {[] { PrefsStore::Save(); }, "PP.Save()"},
        {[] { PrefsStore::DeleteAll(); }, "PP.DeleteAll"},
    };
    for (const auto& c : cases) {
        // Clearing before each call lets the size check prove that one call writes exactly one
        // line.
        log.Clear();
        c.call();
        ASSERT_EQ(log.Lines().size(), 1u) << c.line;
        EXPECT_EQ(log.Lines()[0].text, std::string("<color=#FF0000>PrefsStore: ") + c.line + "</color>");
    }
}
