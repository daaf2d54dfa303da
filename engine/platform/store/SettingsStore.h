#pragma once
// The persistent key-value settings store: text keys holding an int, a float or a text.
// Every value lives in memory, so reads never touch the disk; writes are visible at once and
// are written to prefs.sqlite3 (SQLite, WAL) in one transaction by Commit, which the frame loop
// runs at the end of each frame. A value set in a completed frame therefore survives a crash.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // What Commit has done so far; the counts come from SQLite itself (commit hook, changed rows).
    struct Stats {
        int64_t transactions = 0;   // transactions SQLite committed
        int64_t rowsWritten = 0;    // rows inserted, updated or deleted by them
        int64_t failedCommits = 0;  // commits rolled back; their writes stay pending
    };

    SettingsStore();   // in memory until Open
    ~SettingsStore();  // commits what is pending, then closes
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens (or creates) dir/prefs.sqlite3 and loads every value. A file SQLite finds corrupt is
    // moved aside to prefs.sqlite3.damaged-<unix time> and the store starts empty; a directory
    // that cannot be used leaves the store in memory only. Both are logged once. A file that can
    // be read but not written (read-only folder or mount) is read, with one warning. In both
    // cases the run's changes are kept in memory and commits try the file again (at most every
    // RetryInterval); once it can be written, what the run holds is written to it. Returns true
    // when file-backed.
    bool Open(const std::filesystem::path& dir);
    // A store that should have had a file but has no place for one at all (no save directory).
    void OpenWithout(const std::string& reason);
    // Commits, then detaches from the file; the values stay readable in memory.
    void Close();
    bool IsPersistent() const { return db_ != nullptr; }
    // The values came from a file that could not be opened for writing.
    bool IsReadOnly() const { return readOnly_; }
    // Progress is not reaching the file: it was opened for a save but runs in memory only or
    // read-only, or the last commit failed and its writes are still pending (a full disk, a
    // vanished folder). Never true for a store that was never opened (tests, tools).
    bool SavingFails() const { return wanted_ && (db_ == nullptr || (lastCommitFailed_ && PendingCount() > 0)); }
    // Changes of this run that are in memory only; the last commit attempt could not write them.
    bool HasUnsavedChanges() const { return wanted_ && PendingCount() > 0; }
    // The store has never been able to write its file in this run.
    bool NeverSaved() const { return wanted_ && !everAttached_; }
    // Why the last commit failed, or why there is no writable file.
    const std::string& LastCommitError() const { return db_ ? lastCommitError_ : detachedReason_; }
    const std::filesystem::path& FilePath() const { return path_; }

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // A number reads as a number whatever kind holds it (an int 5 as the float 5 or the text
    // "5", the text "3.0" as the int 3); what is not a number reads as the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes what is pending now instead of at the end of the frame.
    void Save() { Commit(); }

    // Writes every key changed since the last commit, and the deletions, in one transaction.
    // Returns true when nothing is left pending on disk. On failure the transaction is rolled
    // back, the writes stay pending for the next commit and the error is logged once per run
    // of failures. In memory-only mode pending writes are dropped without a log line.
    bool Commit();
    // As Commit, but a store without its file tries to open it now, whenever it last tried (the
    // program's last commit).
    bool CommitNow();
    // How often a store without its file tries to open it again.
    static constexpr std::chrono::milliseconds kRetryInterval{5000};
    void SetRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }

    // Fault injection: while on, Set*, DeleteKey and DeleteAll throw std::runtime_error and
    // leave the store as it was (the game's typed cache above has already taken the new value;
    // the store keeps the old one, as a store that refused the write would).
    void SetFailWrites(bool on) { failWrites_ = on; }
    bool FailWrites() const { return failWrites_; }
    // Fault injection in the write path: while on, every COMMIT is turned into a rollback by
    // SQLite itself (as a full disk would make it fail), so the retry path is the real one.
    void SetFailCommits(bool on) { failCommits_ = on; }
    // Every value counts as unsaved again, as if no commit had reached the file: for a file whose
    // copy elsewhere was lost (the browser refused to keep it), so the next commit writes it all.
    void MarkAllUnsaved();

    // Every key with its kind and value as text ("int", "7"), sorted by key: a stable picture
    // of the store for tests and tools, independent of the hash map's order.
    struct Entry {
        std::string key, kind, value;
    };
    std::vector<Entry> Entries() const;

    const Stats& GetStats() const { return stats_; }
    size_t PendingCount() const { return dirty_.size() + (deleteAll_ ? 1 : 0); }

    // Doubles are kept by the game as text: the shortest form that reads back to the same bits,
    // independent of the locale ("200", "1.5", "1e+20", "inf").
    static std::string FormatDouble(double value);
    // Parses the whole text (no spaces, no leading '+'); false leaves value unchanged.
    static bool ParseDouble(std::string_view text, double& value);

    // The process-wide store; in memory only until OpenCurrent.
    static SettingsStore& Current();
    static SettingsStore& OpenCurrent(const std::filesystem::path& dir);
    // Opens in SaveDir::Get(); when no save directory can be made, stays in memory (SaveDir logs it).
    static SettingsStore& OpenCurrent();
    // Drops the current store after committing it (tests, shutdown).
    static void ResetCurrent();
    // The frame loop's end-of-frame hook: commits the current store, if one exists.
    static void CommitCurrent();

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Value = std::variant<int, float, std::string>;
    using ValueMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;
    enum class OpenResult { Ok, Damaged, Unusable };

    bool Attach(bool first);
    bool Detached(bool first, const std::string& reason);
    void Merge(ValueMap&& loaded);
    bool CommitPending();
    OpenResult OpenFile(ValueMap& into, std::string& reason);
    bool OpenReadOnly(ValueMap& into, std::string& reason);
    bool PrepareStatements(std::string& reason);
    bool LoadValues(ValueMap& into, std::string& reason);
    bool MoveAside(std::string& movedTo, std::string& reason);
    void CloseFile();
    void GoMemoryOnly(const std::string& reason);
    template <typename T>
    void Put(std::string_view key, T&& value);
    void MarkDirty(std::string_view key);
    void ThrowIfFailing(std::string_view op, std::string_view key) const;
    bool Step(sqlite3_stmt* stmt, std::string& reason);

    ValueMap values_;
    std::unordered_set<std::string, StringHash, std::equal_to<>> dirty_;  // set or deleted since the last commit
    bool deleteAll_ = false;                                              // DeleteAll since the last commit; runs before the dirty keys
    bool failWrites_ = false;
    bool failCommits_ = false;
    bool commitErrorLogged_ = false;
    bool lastCommitFailed_ = false;
    bool readOnly_ = false;
    bool wanted_ = false;         // opened for a save: without a file, progress is being lost
    bool everAttached_ = false;   // the file could be written at some point of the run
    std::string lastCommitError_;
    std::string detachedReason_;  // why there is no writable file
    std::chrono::milliseconds retryInterval_ = kRetryInterval;
    std::chrono::steady_clock::time_point lastAttach_{};

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* updateKind_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAllStmt_ = nullptr;
    Stats stats_;
    friend int SettingsStoreCommitHook(void*);
};

}  // namespace engine
