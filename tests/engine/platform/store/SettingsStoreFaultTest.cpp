// The store under faults of the machine: commits that fail as on a full disk, a save folder
// that cannot be written, and a second process on the same folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDirLock.h"
#include "engine/platform/ScratchDir.h"
#include "engine/platform/store/SettingsStore.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

uintmax_t SizeOr0(const fs::path& p) {
    std::error_code ec;
    uintmax_t n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

TEST(SettingsStoreFault, FailingCommitsKeepValuesSayProgressIsUnsavedAndWriteThemWhenSpaceReturns) {
    ScratchDir dir;
    LogCapture log;
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.path()));
        store.SetInt("currentLevel", 3);
        ASSERT_TRUE(store.Commit());
        EXPECT_FALSE(store.SavingFails());

        store.SetFailCommits(true);
        for (int level = 4; level < 200; ++level) {
            store.SetInt("currentLevel", level);
            store.SetString("blob" + std::to_string(level), std::string(2000, 'x'));
            EXPECT_FALSE(store.Commit());
        }
        EXPECT_TRUE(store.SavingFails());
        EXPECT_FALSE(store.LastCommitError().empty());
        EXPECT_EQ(log.Count("cannot save"), 1) << log.Dump();
        EXPECT_EQ(store.GetInt("currentLevel"), 199);

        store.SetFailCommits(false);
        EXPECT_TRUE(store.Commit());
        EXPECT_FALSE(store.SavingFails());
        EXPECT_TRUE(log.Contains("works again"));
        // Checkpointed and truncated once saving works again.
        EXPECT_EQ(SizeOr0(dir / "prefs.sqlite3-wal"), 0u);
    }
    SettingsStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("currentLevel"), 199);
    EXPECT_EQ(again.GetString("blob150").size(), 2000u);
}

// The store is made by root here (the tests may run as root, whom permissions do not stop);
// it is then opened by an unprivileged user in a child process, for whom the folder and file
// are read-only.
TEST(SettingsStoreFault, SaveInAReadOnlyFolderIsShownAndChangesStayInMemory) {
    ScratchDir dir;
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.path()));
        store.SetInt("currentLevel", 41);
        store.SetString("money", "5000");
    }
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir / SettingsStore::kFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            LogCapture log;
            SettingsStore store;
            int code = 0;
            if (store.Open(dir.path())) code = 10;
            else if (!store.IsReadOnly()) code = 11;
            else if (store.GetInt("currentLevel") != 41 || store.GetString("money") != "5000") code = 12;
            else if (log.Count("will not be kept") != 1) code = 13;
            store.SetInt("currentLevel", 42);
            if (code == 0 && store.GetInt("currentLevel") != 42) code = 14;
            std::fprintf(stderr, "%s", log.Dump().c_str());
            _exit(code);
        },
        ::testing::ExitedWithCode(0), "");
    fs::permissions(dir.path(), fs::perms::owner_all);
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir.path()));
    EXPECT_EQ(store.GetInt("currentLevel"), 41);
}

TEST(SaveDirLockTest, OneHolderPerFolder) {
    ScratchDir dir;
    SaveDirLock first, second;
    std::string why;
    ASSERT_TRUE(first.Acquire(dir.path(), why)) << why;
    EXPECT_FALSE(second.Acquire(dir.path(), why));
    EXPECT_NE(why.find("in use by another tapstory process"), std::string::npos) << why;
    first.Release();
    EXPECT_TRUE(second.Acquire(dir.path(), why)) << why;
}

}  // namespace
}  // namespace engine::test
