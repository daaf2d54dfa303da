/*
 * Checks a key-value settings store that keeps its values in memory and in an SQLite file, with
 * writes collected until a commit puts them in one transaction. Most tests write through one
 * store, end it by scope, close or a killed child process, then open a second store or a raw
 * SQLite connection on the same directory to see what really reached the disk. Others feed it
 * overwritten files, a locked database, rows of odd types or a directory that cannot exist, and
 * check both the values and how often it logs. The process-wide current store and save directory
 * outlive a test, so the tests that use them reset both before they end. The last part checks the
 * conversion between doubles and text.
 */
#include "engine/platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <locale>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"
#include "engine/platform/ScratchDir.h"

namespace engine {
namespace {

using test::ScratchDir;

// An independent connection, to look at the file as SQLite sees it.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& file) {
        // SQLite normally gives back a handle even when opening fails, so the message can be read
        // from it and the destructor still has to close it.
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(db_);
    }
    ~RawDb() { sqlite3_close(db_); }
    void Exec(const std::string& sql) {
        // SQLite allocates the message, so it must go back through sqlite3_free, which accepts the
        // null left by a successful call.
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) ADD_FAILURE() << sql << ": " << err;
        sqlite3_free(err);
    }
    // The first column of every row, as text.
    std::vector<std::string> Column(const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            // The text pointer is good only until the next step or finalize, so it is copied at
            // once. A NULL value gives a null pointer, from which a std::string must not be built,
            // hence the word NULL.
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
        }
        // A statement left open would make sqlite3_close refuse to close the connection in the
        // destructor.
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// GoogleTest builds a new fixture object for each test, so the directory and the captured log
// lines are not shared between tests.
class SettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return dir_ / SettingsStore::kFileName; }
    // Lists what was moved aside, journals included, since a journal's name starts with the same
    // prefix. Directory order is unspecified, so the result is sorted: a name sorts before the
    // same name with "-wal" added, which makes front() the database file rather than its journal.
    std::vector<std::filesystem::path> DamagedFiles() const {
        std::vector<std::filesystem::path> out;
        for (auto& e : std::filesystem::directory_iterator(dir_.path()))
            if (e.path().filename().string().starts_with("prefs.sqlite3.damaged-")) out.push_back(e.path());
        std::sort(out.begin(), out.end());
        return out;
    }

    ScratchDir dir_;
    LogCapture log_;
};

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
    // Pasted into SQL text unescaped, this would end the quoted value and drop the table. It
    // serves as both key and value, so both have to reach SQLite as plain data.
    const std::string injection = "x'); DROP TABLE prefs; --";
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_.path())) << log_.Dump();
        store.SetInt("money", 200);
        store.SetInt("min", INT_MIN);
        store.SetInt("max", INT_MAX);
        store.SetFloat("activeTime", 0.1f);
        store.SetFloat("negative", -12.75f);
        store.SetString("name", "caf\xc3\xa9 \"quoted\" 'single'");
        store.SetString("empty", "");
        // The lengths are given because a plain literal would stop at the NUL: 3 + 1 + 6 = 10
        // characters for the key and 3 for the value. A store that passed C strings along would
        // cut both short.
        store.SetString(std::string("nul\0inside", 10), std::string("a\0b", 3));
        store.SetString(injection, injection);
        store.SetInt("deleted", 1);
        ASSERT_TRUE(store.Commit());
        // The key is already on disk by now, so the delete has to remove a row at the next save
        // and not just forget a pending set.
        store.DeleteKey("deleted");
        store.SetInt("money", 350);  // pending at close: a normal close still saves it
    }
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path()));
    EXPECT_EQ(store.GetInt("money"), 350);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    // Comparing bits shows that 0.1f, which has no exact binary form, comes back without the
    // slightest rounding on its way through the file.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("activeTime")), std::bit_cast<uint32_t>(0.1f));
    EXPECT_EQ(store.GetFloat("negative"), -12.75f);
    EXPECT_EQ(store.GetString("name"), "caf\xc3\xa9 \"quoted\" 'single'");
    // An empty string is a stored value. HasKey and the unused default tell it apart from an
    // absent key.
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString(std::string("nul\0inside", 10)), std::string("a\0b", 3));
    EXPECT_EQ(store.GetString(injection), injection);
    EXPECT_FALSE(store.HasKey("deleted"));
    EXPECT_FALSE(log_.Contains(LogLevel::Error, "")) << log_.Dump();
}

TEST_F(SettingsStoreTest, FileHoldsTheTableWithValuesOfTheirKind) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_.path()));
        store.SetInt("i", 3);
        store.SetFloat("f", 1.5f);
        store.SetString("s", "7");
        store.Commit();
    }
    RawDb raw(File());
    EXPECT_EQ(raw.Column("SELECT sql FROM sqlite_master WHERE name = 'prefs'"),
              std::vector<std::string>{"CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
                                       "('int','float','string')), value NOT NULL)"});
    // The value column has no declared type, so SQLite keeps what it is given. The string "7" must
    // therefore show up as text, not as an integer, and the float as a real.
    EXPECT_EQ(raw.Column("SELECT key || ':' || kind || ':' || typeof(value) || ':' || value FROM prefs ORDER BY key"),
              (std::vector<std::string>{"f:float:real:1.5", "i:int:integer:3", "s:string:text:7"}));
    // Write-ahead mode is recorded in the database file, so a second connection sees it without
    // asking for it.
    EXPECT_EQ(raw.Column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
}

TEST_F(SettingsStoreTest, DeleteAllThenSetKeepsOnlyTheNewKeys) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_.path()));
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.Commit();
        store.SetInt("c", 3);  // set before DeleteAll in the same frame: gone too
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        // This key has a row from the first commit. The commit must clear the table before it
        // writes the new value, or b would be wiped along with a.
        store.SetInt("b", 20);
        store.Commit();
    }
    SettingsStore store;
    store.Open(dir_.path());
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("b"), 20);
}

// A child process commits a frame, sets more, and is killed before its next commit.
TEST_F(SettingsStoreTest, CommittedFrameSurvivesAKilledProcess) {
    // The child has its own copy of the fixture and must leave through _exit or a signal.
    // Returning would run the rest of the test and the fixture's cleanup a second time, on the
    // directory the parent still needs.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore store;
        if (!store.Open(dir_.path())) _exit(3);
        store.SetInt("currentLevel", 12);
        store.SetString("money", "1234.5");
        store.SetFloat("activeTime", 42.25f);
        if (!store.Commit()) _exit(4);
        store.SetInt("currentLevel", 13);  // the frame that never completes
        store.SetInt("uncommitted", 1);
        // SIGKILL cannot be caught, so no destructor runs. A normal close would save the two
        // pending values and spoil the test.
        kill(getpid(), SIGKILL);
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code tells which step went wrong in the child: 3 for Open, 4 for Commit, 5 if the
    // signal did not end it.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path())) << log_.Dump();
    EXPECT_EQ(store.GetInt("currentLevel"), 12);
    EXPECT_EQ(store.GetString("money"), "1234.5");
    EXPECT_EQ(store.GetFloat("activeTime"), 42.25f);
    EXPECT_FALSE(store.HasKey("uncommitted"));
    // A store left open by a dead process is not a damaged one, so nothing may have been moved
    // aside.
    EXPECT_TRUE(DamagedFiles().empty());
}

// Killed at an arbitrary point of a stream of frames, the file holds exactly one whole frame.
TEST_F(SettingsStoreTest, KillDuringFramesLeavesOneWholeFrame) {
    // The pipe lets the parent wait until the child has committed 20 frames, without guessing at a
    // delay.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        SettingsStore store;
        if (!store.Open(dir_.path())) _exit(3);
        for (int frame = 1;; ++frame) {
            // All 50 keys carry the frame's number, so a file holding parts of two frames would
            // show two different numbers.
            for (int k = 0; k < 50; ++k) store.SetInt("k" + std::to_string(k), frame);
            if (!store.Commit()) _exit(4);
            // The byte goes out after the commit of frame 20 has succeeded, which is what lets the
            // parent expect at least that frame. The odd cast keeps the compiler quiet about the
            // unused result.
            if (frame == 20) (void)!write(ready[1], "r", 1);
        }
    }
    // The parent's copy of the write end must be closed before the read. Otherwise a child that
    // died early would leave the parent blocked for good instead of giving it an end of file.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path())) << log_.Dump();
    // The child runs on until the signal lands, so the exact frame is unknown. The first key names
    // it and the others must agree, while the default of -1 makes a missing key fail.
    int frame = store.GetInt("k0", -1);
    EXPECT_GE(frame, 20);
    for (int k = 0; k < 50; ++k) EXPECT_EQ(store.GetInt("k" + std::to_string(k), -1), frame) << "k" << k;
    EXPECT_TRUE(DamagedFiles().empty());
}

// A long run commits every frame; the write-ahead file must not grow to SQLite's 4 MiB default.
TEST_F(SettingsStoreTest, ThousandsOfFramesKeepTheFilesSmall) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path()));
    // A side file may not exist at that moment, and an error then counts as size 0.
    auto size = [&](const char* suffix) {
        std::error_code ec;
        auto n = std::filesystem::file_size(File().string() + suffix, ec);
        return ec ? 0 : n;
    };
    uintmax_t largest = 0;
    for (int frame = 1; frame <= 3000; ++frame) {
        store.SetInt("currentLevel", frame);
        store.SetString("money", std::to_string(frame * 1800));
        ASSERT_TRUE(store.Commit());
        // The peak is kept, not the final size, so a file that grew large and was cut back later
        // would still be noticed.
        largest = std::max(largest, size("") + size("-wal") + size("-shm"));
    }
    // The limit is 1 MiB for the three files together, a quarter of the default named above.
    EXPECT_LT(largest, 1u << 20);
    EXPECT_EQ(store.GetStats().failedCommits, 0);
}

TEST_F(SettingsStoreTest, AFrameOfWritesIsOneTransaction) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path()));
    // Opening may already have counted transactions of its own, so the checks below use
    // differences from this point.
    const auto before = store.GetStats();
    for (int i = 0; i < 1000; ++i) store.SetInt("key" + std::to_string(i), i);
    EXPECT_EQ(store.GetStats().transactions, before.transactions) << "a set must not reach the disk by itself";
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(store.GetStats().transactions - before.transactions, 1);
    EXPECT_EQ(store.GetStats().rowsWritten - before.rowsWritten, 1000);

    // Nothing pending: no transaction at all.
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(store.GetStats().transactions - before.transactions, 1);

    // One key set many times in a frame is one row.
    for (int i = 0; i < 100; ++i) store.SetInt("key5", -i);
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(store.GetStats().transactions - before.transactions, 2);
    // The 100 sets add one row to the 1000 written before. The last one has i = 99, so the file
    // must hold -99, and the row count stays at 1000 because key5 is replaced.
    EXPECT_EQ(store.GetStats().rowsWritten - before.rowsWritten, 1001);

    RawDb raw(File());
    EXPECT_EQ(raw.Column("SELECT count(*) FROM prefs"), std::vector<std::string>{"1000"});
    EXPECT_EQ(raw.Column("SELECT value FROM prefs WHERE key = 'key5'"), std::vector<std::string>{"-99"});
}

// One way to spoil the store's file. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct DamageCase {
    const char* name;
    void (*damage)(const std::filesystem::path& file);
};

void WriteGarbage(const std::filesystem::path& file) {
    // Each temporary stream closes at the end of its statement, so the bytes are on file before
    // the store looks. The text beside it stands for a journal that belongs to the bad file and
    // must move away with it.
    std::ofstream(file, std::ios::binary) << std::string(5000, '\x5a') << "this is not a database";
    std::ofstream(file.string() + "-wal", std::ios::binary) << "stale journal";
}

// A real store file with its b-tree pages overwritten.
void CorruptPages(const std::filesystem::path& file) {
    {
        SettingsStore store;
        store.Open(file.parent_path());
        // 400 values of 100 bytes make at least 40,000 bytes, so the range overwritten below,
        // which ends at byte 20,480, lies inside the file. The store closes first, which lets
        // SQLite bring the write-ahead content into the main file.
        for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
    }
    // Opening for reading as well as writing keeps the contents. Writing alone would cut the file
    // to nothing.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    // With pages of 4096 bytes this skips the first two and overwrites the next three. The header
    // on the first page stays intact, so the file still looks like a database and the damage has
    // to be found further in.
    f.seekp(4096 * 2);
    f << std::string(4096 * 3, '\xff');
}

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class SettingsStoreDamageTest : public SettingsStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SettingsStoreDamageTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    GetParam().damage(File());
    // The bytes are read after the damage and before Open, to compare with the file moved aside.
    // The log is cleared because CorruptPages runs a store of its own, whose lines must not count.
    const std::string original = test::ReadFile(File());
    log_.Clear();

    SettingsStore store;
    // Damage does not make Open fail: a new file takes the old one's place and the store still
    // saves to disk.
    EXPECT_TRUE(store.Open(dir_.path())) << log_.Dump();
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_FALSE(store.HasKey("money"));
    // CorruptPages did write key1, so this shows that no rows are carried over from the damaged
    // file.
    EXPECT_FALSE(store.HasKey("key1"));
    EXPECT_EQ(log_.Count("damaged"), 1) << log_.Dump();
    EXPECT_TRUE(log_.Contains(LogLevel::Error, "damaged")) << log_.Dump();

    auto damaged = DamagedFiles();
    ASSERT_FALSE(damaged.empty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary bytes.
    EXPECT_TRUE(test::ReadFile(damaged.front()) == original) << "the damaged file is kept as it was";
    // Only the Garbage case writes a journal itself, so only there is one sure to exist.
    if (std::string(GetParam().name) == "Garbage") { EXPECT_TRUE(std::filesystem::exists(damaged.front().string() + "-wal")); }

    // The new file works.
    store.SetInt("money", 9);
    ASSERT_TRUE(store.Commit());
    store.Close();
    SettingsStore again;
    ASSERT_TRUE(again.Open(dir_.path()));
    EXPECT_EQ(again.GetInt("money"), 9);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsStoreDamageTest,
                         ::testing::Values(DamageCase{"Garbage", WriteGarbage}, DamageCase{"CorruptPages", CorruptPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, TwoDamagesKeepBothFiles) {
    // The two rounds follow each other at once, so the moved files need distinct names even within
    // a moment. If the second took the first one's name, fewer than four files would be left.
    WriteGarbage(File());
    { SettingsStore().Open(dir_.path()); }
    WriteGarbage(File());
    { SettingsStore().Open(dir_.path()); }
    EXPECT_EQ(DamagedFiles().size(), 4u) << "two files, each with its journal";
}

TEST_F(SettingsStoreTest, UnusableDirectoryRunsInMemoryAndLogsOnce) {
    // No directory can be made below a plain file, whatever rights the user running the test has.
    const auto dir = dir_.PlainFile() / "sub";
    SettingsStore store;
    EXPECT_FALSE(store.Open(dir));
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_EQ(log_.Count("settings store"), 1) << log_.Dump();
    EXPECT_TRUE(log_.Contains(LogLevel::Error, dir.string())) << log_.Dump();

    store.SetInt("money", 5);
    store.SetString("name", "x");
    EXPECT_EQ(store.GetInt("money"), 5);
    for (int frame = 0; frame < 3; ++frame) {
        store.SetInt("frame", frame);
        EXPECT_FALSE(store.Commit()) << "nothing reached a disk";
    }
    EXPECT_EQ(store.GetInt("frame"), 2);
    // The three keys are money, name and frame. Setting frame three times leaves one pending
    // entry, so failing commits do not make the list grow with each frame.
    EXPECT_EQ(store.PendingCount(), 3u) << "kept for the file, should it become usable";
    EXPECT_EQ(log_.Lines().size(), 1u) << log_.Dump();
}

TEST_F(SettingsStoreTest, CurrentStoreWithoutSaveDirectoryLogsOnce) {
    // The save directory and the current store are process-wide and outlive the fixture, so both
    // are put back at the end for the tests that follow.
    SaveDir::Set(dir_.PlainFile() / "sub");
    SettingsStore& store = SettingsStore::OpenCurrent();
    EXPECT_FALSE(store.IsPersistent());
    store.SetInt("a", 1);
    SettingsStore::CommitCurrent();
    // A second failing commit must stay silent: the count below still expects the single line.
    SettingsStore::CommitCurrent();
    EXPECT_EQ(SettingsStore::Current().GetInt("a"), 1);
    EXPECT_TRUE(SettingsStore::Current().SavingFails());
    EXPECT_EQ(log_.Count("settings store"), 1) << log_.Dump();
    SettingsStore::ResetCurrent();
    SaveDir::Reset();
}

TEST_F(SettingsStoreTest, CurrentStoreCommitsAtTheEndOfFrameHook) {
    SaveDir::Set(dir_.path());
    SettingsStore::OpenCurrent().SetInt("currentLevel", 4);
    SettingsStore::CommitCurrent();
    // The current store is still open here, so the row can only have come from CommitCurrent and
    // not from a save at close.
    EXPECT_EQ(RawDb(File()).Column("SELECT value FROM prefs WHERE key = 'currentLevel'"), std::vector<std::string>{"4"});
    SettingsStore::ResetCurrent();
    SaveDir::Reset();
    EXPECT_FALSE(SettingsStore::Current().HasKey("currentLevel")) << "never opened: in memory and empty";
    // The line above used the current store again, so it is reset once more.
    SettingsStore::ResetCurrent();
}

TEST_F(SettingsStoreTest, ReadingAnotherKindReadsTheNumberItHolds) {
    SettingsStore store;  // in memory: the same rules
    store.SetInt("i", 5);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "12");

    store.SetString("t", "abc");

    // The defaults differ from the stored values, so a read that wrongly fell back to its default
    // would show. The int 5 reads as 5.0 and "5", the float 2.5 as the int 2, and the string "12"
    // as 12.
    EXPECT_EQ(store.GetInt("i", 9), 5);
    EXPECT_EQ(store.GetFloat("i", 9.5f), 5.0f);
    EXPECT_EQ(store.GetString("i", "dflt"), "5");
    EXPECT_EQ(store.GetInt("f", 9), 2);
    EXPECT_EQ(store.GetString("f"), "2.5");
    EXPECT_EQ(store.GetInt("s"), 12);
    EXPECT_EQ(store.GetFloat("s"), 12.0f);
    EXPECT_EQ(store.GetInt("t", 9), 9) << "text that is not a number";
    EXPECT_EQ(store.GetFloat("t", 9.5f), 9.5f);
    EXPECT_TRUE(store.HasKey("s"));

    // One-argument forms on an absent key.
    EXPECT_EQ(store.GetInt("absent"), 0);
    EXPECT_EQ(store.GetFloat("absent"), 0.0f);
    EXPECT_EQ(store.GetString("absent"), "");
    EXPECT_FALSE(store.HasKey("absent"));

    // A set of another kind replaces the value and its kind.
    store.SetString("i", "now text");
    // The new text is not a number, so the default comes back. The 5 held before must not shine
    // through.
    EXPECT_EQ(store.GetInt("i", -1), -1);
    EXPECT_EQ(store.GetString("i"), "now text");
}

TEST_F(SettingsStoreTest, KindChangeIsSaved) {
    {
        SettingsStore store;
        store.Open(dir_.path());
        store.SetInt("k", 1);
        store.Commit();
        // The row is on disk as an int and the close saves this change. Both kind and value must
        // be replaced, or the reopened store would read a real number under the wrong kind.
        store.SetFloat("k", 0.5f);
    }
    SettingsStore store;
    store.Open(dir_.path());
    EXPECT_EQ(store.Entries().front().kind, "float");
    EXPECT_EQ(store.GetFloat("k"), 0.5f);
}

TEST_F(SettingsStoreTest, RefusedWritesThrowAndKeepTheOldValue) {
    {
        SettingsStore store;
        ASSERT_TRUE(store.Open(dir_.path()));
        store.SetInt("money", 5);
        store.Commit();

        store.SetFailWrites(true);
        EXPECT_THROW(store.SetInt("money", 9), std::runtime_error);
        EXPECT_THROW(store.SetFloat("f", 1.0f), std::runtime_error);
        EXPECT_THROW(store.SetString("s", "x"), std::runtime_error);
        EXPECT_THROW(store.DeleteKey("money"), std::runtime_error);
        EXPECT_THROW(store.DeleteAll(), std::runtime_error);
        EXPECT_EQ(store.GetInt("money"), 5);
        EXPECT_FALSE(store.HasKey("f"));
        // A refused write must leave nothing behind in the pending list either, or it would reach
        // the file later, after the caller had been told that it failed.
        EXPECT_EQ(store.PendingCount(), 0u);

        store.SetFailWrites(false);
        // Setting works again once the switch is off, and the close saves it. The reopened store
        // then shows that none of the refused writes slipped in.
        store.SetInt("other", 1);
    }
    SettingsStore store;
    store.Open(dir_.path());
    EXPECT_EQ(store.GetInt("money"), 5);
    EXPECT_EQ(store.GetInt("other"), 1);
    EXPECT_FALSE(store.HasKey("s"));
}

// Another process holding the write lock makes a commit fail; nothing is lost and the next
// commit after the lock is gone writes it all.
TEST_F(SettingsStoreTest, FailedCommitKeepsWritesPendingAndRetries) {
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path()));
    RawDb other(File());
    // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write and
    // leave the store free to commit.
    other.Exec("BEGIN IMMEDIATE");

    store.SetInt("money", 7);
    EXPECT_FALSE(store.Commit());
    store.SetInt("level", 2);
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(store.GetStats().failedCommits, 2);
    // Two commits failed but one line is logged, so a lock held for many frames does not flood the
    // log.
    EXPECT_EQ(log_.Count("cannot save"), 1) << log_.Dump();
    EXPECT_EQ(store.GetInt("money"), 7);

    other.Exec("COMMIT");
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(store.PendingCount(), 0u);
    // The one successful commit wrote both keys, though they were set before different failed
    // commits.
    EXPECT_EQ(other.Column("SELECT key || '=' || value FROM prefs ORDER BY key"), (std::vector<std::string>{"level=2", "money=7"}));
}

TEST_F(SettingsStoreTest, NotANumberDoesNotSpoilTheFrame) {
    {
        SettingsStore store;
        store.Open(dir_.path());
        store.SetFloat("activeTime", 3.0f);
        store.Commit();
        // SQLite turns a NaN into NULL, which the NOT NULL column refuses. Written as it is, it
        // would fail the whole transaction and take money down with it.
        store.SetFloat("activeTime", std::numeric_limits<float>::quiet_NaN());
        store.SetFloat("inf", std::numeric_limits<float>::infinity());
        store.SetInt("money", 10);
        EXPECT_TRUE(store.Commit()) << log_.Dump();
        EXPECT_TRUE(std::isnan(store.GetFloat("activeTime")));
    }
    SettingsStore store;
    store.Open(dir_.path());
    EXPECT_EQ(store.GetInt("money"), 10);
    EXPECT_EQ(store.GetFloat("inf"), std::numeric_limits<float>::infinity());
    // The 3.0 saved earlier must be removed from the file. In memory the key still reads as NaN
    // until the store closes.
    EXPECT_FALSE(store.HasKey("activeTime")) << "no older value comes back";
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "activeTime"));
}

TEST_F(SettingsStoreTest, RowsOfTheWrongTypeAreIgnored) {
    {
        SettingsStore store;
        store.Open(dir_.path());
        store.SetInt("good", 1);
    }
    // The table's CHECK looks at kind alone, so these rows are accepted. The text under int and
    // the blob under string are the two that get ignored, while the oversized integer and the
    // whole number under float are still usable.
    RawDb(File()).Exec(
        "INSERT INTO prefs VALUES('textInt', 'int', 'abc'), ('huge', 'int', 9000000000), "
        "('blobString', 'string', x'00ff'), ('intFloat', 'float', 2)");
    SettingsStore store;
    ASSERT_TRUE(store.Open(dir_.path()));
    EXPECT_EQ(store.GetInt("good"), 1);
    EXPECT_FALSE(store.HasKey("textInt"));
    // 9000000000 is above INT_MAX, 2147483647, and is held at that limit instead of wrapping
    // round.
    EXPECT_EQ(store.GetInt("huge"), INT_MAX);
    EXPECT_FALSE(store.HasKey("blobString"));
    EXPECT_EQ(store.GetFloat("intFloat"), 2.0f);
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "ignored 2 entries")) << log_.Dump();
    // Odd rows in a sound database cost those rows alone and must not get the whole file moved
    // aside.
    EXPECT_TRUE(DamagedFiles().empty());
}

// ---- doubles as text ----

struct CommaDecimal : std::numpunct<char> {
    // Streams and other code that asks the global locale would now write 1.5 as "1,5", which the
    // parser refuses.
    char do_decimal_point() const override { return ','; }
};

TEST(SettingsStoreDoubleTest, FormatReadsBackToTheSameBits) {
    // The list covers both zeros, fractions without an exact binary form, the largest, smallest
    // normal and smallest subnormal doubles, and both infinities.
    const double values[] = {0.0,
                             -0.0,
                             200.0,
                             1.5,
                             0.1,
                             1.0 / 3.0,
                             -2.5e-7,
                             1e20,
                             123456789.123456789,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    // A global locale with a decimal comma must not change the form.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    for (double v : values) {
        std::string text = SettingsStore::FormatDouble(v);
        // 42 is not among the values, so a parser that reported success without storing a result
        // would be caught.
        double back = 42;
        ASSERT_TRUE(SettingsStore::ParseDouble(text, back)) << text;
        // Bits are compared because -0.0 == 0.0 holds, and a lost sign would go unseen.
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << text;
    }
    // The text is the short form: no trailing ".0", and 0.1 rather than the long run of digits its
    // binary value really has.
    EXPECT_EQ(SettingsStore::FormatDouble(200.0), "200");
    EXPECT_EQ(SettingsStore::FormatDouble(1.5), "1.5");
    EXPECT_EQ(SettingsStore::FormatDouble(0.1), "0.1");
    // The global locale belongs to the whole process and would otherwise affect later tests.
    std::locale::global(previous);

    // NaN is tested apart from the list, since its exact bits need not survive the text. That it
    // is still NaN is enough.
    double nan = 0;
    ASSERT_TRUE(SettingsStore::ParseDouble(SettingsStore::FormatDouble(std::nan("")), nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(SettingsStoreDoubleTest, ParseRejectsAnythingButAWholeNumber) {
    // Stream or C parsing would let some of these through, such as a leading space, a plus sign or
    // hexadecimal. 1e999 is well formed but too large for a double.
    for (const char* text : {"", " 1", "1 ", "+1", "1,5", "abc", "1.5x", "1e999", "0x10"}) {
        double v = 7;
        EXPECT_FALSE(SettingsStore::ParseDouble(text, v)) << '"' << text << '"';
        // On failure the output keeps its old value, 7 here, so a caller may put a default there
        // beforehand.
        EXPECT_EQ(v, 7) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace engine
