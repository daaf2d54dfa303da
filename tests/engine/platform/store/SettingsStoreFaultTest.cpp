// The store under faults of the machine: commits that fail as on a full disk, a save folder
// that cannot be written, and a second process on the same folder.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDirLock.h"
#include "engine/platform/Mounts.h"
#include "engine/platform/ScratchDir.h"
#include "engine/platform/store/SettingsStore.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// A missing file counts as empty, so the check on the write-ahead log holds whether that file was
// truncated or removed.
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
        // Runs from 4 to 199, which makes 196 failing commits and about 392,000 characters of
        // blobs that have to stay in memory.
        for (int level = 4; level < 200; ++level) {
            store.SetInt("currentLevel", level);
            store.SetString("blob" + std::to_string(level), std::string(2000, 'x'));
            EXPECT_FALSE(store.Commit());
        }
        EXPECT_TRUE(store.SavingFails());
        EXPECT_FALSE(store.LastCommitError().empty());
        // One line for all 196 failures, so a full disk does not flood the log.
        EXPECT_EQ(log.Count("cannot save"), 1) << log.Dump();
        EXPECT_EQ(store.GetInt("currentLevel"), 199);

        store.SetFailCommits(false);
        // A single commit must write everything held back. The reopened store checks this with
        // blob150, whose own commit had failed.
        EXPECT_TRUE(store.Commit());
        EXPECT_FALSE(store.SavingFails());
        EXPECT_TRUE(log.Contains("works again"));
        // Checkpointed and truncated once saving works again.
        EXPECT_EQ(SizeOr0(dir / "prefs.sqlite3-wal"), 0u);
    }
    // A new store, opened after the first has gone out of scope, so its values can only come from
    // the file.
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
    // Done after the inner scope has closed the store. The folder matters as well as the file,
    // since SQLite creates its side files there.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir / SettingsStore::kFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // In this style the child is a newly started process that runs the test again up to the
    // statement below, not a plain fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each exit code names the check that failed, and 3 means that the rights could not be
    // dropped. The group has to change before the user, because after setuid the process may no
    // longer change its group. The log goes to stderr, where GoogleTest shows it on a wrong code.
    // Leaving through _exit skips the destructors, so the child does not clean up the scratch
    // folder.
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
    // Gives the owner write access to the folder again, needed to open the store and to remove the
    // folder later.
    fs::permissions(dir.path(), fs::perms::owner_all);
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir.path()));
    // The 42 set in the child was never more than a value in that process's memory.
    EXPECT_EQ(store.GetInt("currentLevel"), 41);
}

// A save that cannot be used from the very start: the store says so (the on-screen notice reads
// SavingFails), keeps the run's progress, tries its file again and writes it all once it can.
TEST(SettingsStoreFault, SaveUnusableFromTheStartIsRetriedAndGetsTheRunsProgress) {
    // spoil and mend work as a pair on the same base folder and mount; the loop below runs the
    // same checks between them for each kind of fault.
    struct Case {
        const char* name;
        // Makes the save folder unusable and returns it (empty, with why, when it cannot).
        std::function<fs::path(const fs::path& base, Mount& mount, std::string& why)> spoil;
        // Makes it usable again.
        std::function<void(const fs::path& base, Mount& mount)> mend;
    };
    const Case cases[] = {
        {"full disk",
         [](const fs::path& base, Mount& mount, std::string& why) {
             // 256 << 10 is 262144 bytes, small enough to be filled quickly and without touching
             // the real disk.
             if (!mount.Tmpfs(base / "tmpfs", 256 << 10, why)) return fs::path();
             // The folder is made before the filler takes the remaining space, so it exists but
             // has no room for a database.
             fs::create_directories(base / "tmpfs" / "save");
             FillUp(base / "tmpfs" / "filler");
             return base / "tmpfs" / "save";
         },
         [](const fs::path& base, Mount&) { fs::remove(base / "tmpfs" / "filler"); }},
        {"read-only mount",
         [](const fs::path& base, Mount& mount, std::string& why) {
             {
                 // Writes an earlier save while the folder is still writable; its scope closes the
                 // store before the read-only mount is made.
                 SettingsStore before;
                 before.Open(base / "real");
                 before.SetInt("kept", 7);
             }
             return mount.ReadOnlyBind(base / "real", base / "ro", why) ? base / "ro" : fs::path();
         },
         [](const fs::path&, Mount& mount) {
             std::string why;
             EXPECT_TRUE(mount.SetReadOnly(false, why)) << why;
         }},
        {"dangling symlink",
         [](const fs::path& base, Mount&, std::string&) {
             // The link points at a folder that does not exist yet; mend creates it, and the
             // unchanged save path then works.
             fs::create_symlink(base / "not-yet", base / "link");
             return base / "link";
         },
         [](const fs::path& base, Mount&) { fs::create_directories(base / "not-yet"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir base;
        Mount mount;  // gone before the folder is removed
        std::string why;
        const fs::path save = c.spoil(base.path(), mount, why);
        // Mounting needs rights that the machine may not give. Only this case is passed over then;
        // GTEST_SKIP would leave the whole test and the cases after it.
        if (save.empty()) {
            std::printf("[  SKIPPED ] %s: %s\n", c.name, why.c_str());
            continue;
        }
        LogCapture log;
        {
            SettingsStore store;
            // An hour keeps the store from retrying by itself during the test. The first commit
            // after mend therefore still fails although the folder works again, and only the
            // interval of 0 further down lets the next commit try the file.
            store.SetRetryInterval(std::chrono::hours(1));
            EXPECT_FALSE(store.Open(save)) << log.Dump();
            EXPECT_TRUE(store.SavingFails());
            store.SetInt("currentLevel", 12);
            store.SetString("money", "950");
            EXPECT_FALSE(store.Commit());
            EXPECT_TRUE(store.HasUnsavedChanges());
            // Tells a save that never worked from one that stopped working, as nothing of this run
            // has reached the file yet.
            EXPECT_TRUE(store.NeverSaved());
            EXPECT_FALSE(store.LastCommitError().empty());

            c.mend(base.path(), mount);
            EXPECT_FALSE(store.Commit()) << "not tried again before the interval";
            store.SetRetryInterval(std::chrono::milliseconds(0));
            EXPECT_TRUE(store.Commit()) << log.Dump();
            EXPECT_FALSE(store.SavingFails());
            EXPECT_TRUE(log.Contains("can be written again")) << log.Dump();
        }
        // Read back through a second store to show that the values set during the fault are in the
        // file.
        SettingsStore again;
        ASSERT_TRUE(again.Open(save)) << log.Dump();
        EXPECT_EQ(again.GetInt("currentLevel"), 12);
        EXPECT_EQ(again.GetString("money"), "950");
        // Only this case had a file before the run. Its old value must survive beside the new
        // ones, so the retry adds to the file and does not replace it.
        if (std::string(c.name) == "read-only mount") {
            EXPECT_EQ(again.GetInt("kept"), 7) << "the file's own values stay";
        }
    }
}

// The file is a plain table that tools and players edit: numbers in another SQL type, columns
// and tables of their own. All of it is read around; only SQLite's own verdict of corruption
// moves a file aside.
TEST(SettingsStoreFault, EditedTableIsReadAroundAndNeverMovedAside) {
    // Uses a connection of its own, closed again before the store opens, so the edits arrive as
    // from another program. The error text belongs to SQLite and has to be released with
    // sqlite3_free, which accepts null.
    auto exec = [](const fs::path& file, const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    };
    // Counts the files that have "damaged" in their name, the mark of a database moved aside.
    auto movedAside = [](const fs::path& dir) {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().find("damaged") != std::string::npos;
        return n;
    };
    {
        ScratchDir dir;
        const fs::path file = dir / SettingsStore::kFileName;
        // The value column has no declared type, so SQLite keeps each value as it was inserted:
        // 5000 stays an integer under the kind 'string', and '4' stays text under 'int'. The note
        // column and the notes table are unknown to the store.
        exec(file,
             "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value NOT NULL, note TEXT DEFAULT 'tool');"
             "CREATE TABLE notes(x TEXT); INSERT INTO notes VALUES('mine');"
             "INSERT INTO prefs(key, kind, value, note) VALUES('money', 'string', 5000, 'edited'), ('currentLevel', 'int', 3.0, 'edited'),"
             "('bigLevel', 'int', 5000000000, NULL), ('intMoney', 'int', 7000, NULL), ('textLevel', 'int', '4', NULL),"
             "('realTime', 'float', '2.5', NULL), ('fracMoney', 'string', 12.5, NULL)");
        LogCapture log;
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.path())) << log.Dump();
        EXPECT_EQ(store.GetString("money"), "5000");
        EXPECT_EQ(store.GetInt("currentLevel"), 3);
        // 5000000000 does not fit an int, whose largest value is 2147483647, so it is held at that
        // limit and a warning names the key.
        EXPECT_EQ(store.GetInt("bigLevel"), INT_MAX);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "'bigLevel' holds 5000000000")) << log.Dump();
        // Stored as an int but asked for as a string: the number is converted and not treated as
        // missing.
        EXPECT_EQ(store.GetString("intMoney"), "7000");
        EXPECT_EQ(store.GetInt("textLevel"), 4);
        EXPECT_EQ(store.GetFloat("realTime"), 2.5f);
        EXPECT_EQ(store.GetString("fracMoney"), "12.5");
        // Changes one edited row and adds one new row, so that the raw queries below can tell an
        // update from an insert.
        store.SetInt("currentLevel", 4);
        store.SetString("currentLevel2", "new");
        ASSERT_TRUE(store.Commit()) << log.Dump();
        // Closed before the folder is searched and the file is opened directly, so that everything
        // is on disk.
        store.Close();
        EXPECT_EQ(movedAside(dir.path()), 0);

        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        // Returns the first column of the first row, or "(none)" for no row, a NULL or a statement
        // that does not compile. The text is copied before sqlite3_finalize, which frees SQLite's
        // own buffer.
        auto one = [&](const char* sql) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            std::string out = st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)
                                  ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                                  : "(none)";
            sqlite3_finalize(st);
            return out;
        };
        // The note "edited" is still there, so the row was updated in place. Writing the whole row
        // anew would have reset the note to its default, 'tool'.
        EXPECT_EQ(one("SELECT value || ' ' || note FROM prefs WHERE key = 'currentLevel'"), "4 edited");
        // The new row gets the default of a column that the store does not name, so the insert
        // must list its own columns.
        EXPECT_EQ(one("SELECT note FROM prefs WHERE key = 'currentLevel2'"), "tool");
        EXPECT_EQ(one("SELECT x FROM notes"), "mine");
        sqlite3_close(db);
    }
    // A prefs table that lacks one of the store's columns cannot be read, but is no damage either.
    {
        ScratchDir dir;
        const fs::path file = dir / SettingsStore::kFileName;
        exec(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT); INSERT INTO prefs VALUES('money', '5')");
        // Kept byte for byte, to show later that the failed open wrote nothing to the file.
        const std::string before = ReadFile(file);
        LogCapture log;
        SettingsStore store;
        EXPECT_FALSE(store.Open(dir.path()));
        EXPECT_TRUE(store.SavingFails());
        EXPECT_TRUE(log.Contains("no column 'kind'")) << log.Dump();
        store.Close();
        EXPECT_EQ(movedAside(dir.path()), 0);
        // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
        EXPECT_TRUE(ReadFile(file) == before);
    }
    // Another program's database with no prefs table gets one beside its own.
    {
        ScratchDir dir;
        exec(dir / SettingsStore::kFileName, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir.path()));
        // The commit below can only succeed if opening has created the prefs table in this file.
        store.SetInt("money", 9);
        EXPECT_TRUE(store.Commit());
        EXPECT_EQ(movedAside(dir.path()), 0);
    }
}

TEST(SaveDirLockTest, OneHolderPerFolder) {
    ScratchDir dir;
    // Both locks are in one process, so the folder has to belong to a single SaveDirLock object. A
    // lock held by the process as a whole would let the second one in.
    SaveDirLock first, second;
    std::string why;
    ASSERT_TRUE(first.Acquire(dir.path(), why)) << why;
    EXPECT_FALSE(second.Acquire(dir.path(), why));
    EXPECT_NE(why.find("in use by another tapstory process"), std::string::npos) << why;
    // An explicit release is enough; the first object still exists when the second takes the
    // folder.
    first.Release();
    EXPECT_TRUE(second.Acquire(dir.path(), why)) << why;
}

}  // namespace
}  // namespace engine::test
