#include "engine/platform/store/SettingsStore.h"

#include <algorithm>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/savedir/SaveDir.h"

namespace engine {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), "
    "value NOT NULL)";

std::unique_ptr<SettingsStore> g_current;

const char* KindName(size_t index) {
    static const char* names[] = {"int", "float", "string"};
    return names[index];
}

std::string ErrorText(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Not a database, or a database SQLite finds malformed: the file itself is at fault.
bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

int SettingsStoreCommitHook(void* self) {
    auto* store = static_cast<SettingsStore*>(self);
    if (store->failCommits_) return 1;  // SQLite rolls the transaction back
    ++store->stats_.transactions;
    return 0;  // let the commit go ahead
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { Close(); }

// ---- opening ---------------------------------------------------------------------------------

bool SettingsStore::Open(const std::filesystem::path& dir) {
    Close();
    values_.clear();
    dirty_.clear();
    deleteAll_ = false;
    commitErrorLogged_ = false;
    lastCommitFailed_ = false;
    lastCommitError_.clear();
    detachedReason_.clear();
    readOnly_ = false;
    wanted_ = true;
    everAttached_ = false;
    path_ = dir / kFileName;
    return Attach(true);
}

void SettingsStore::OpenWithout(const std::string& reason) {
    Close();
    path_.clear();
    wanted_ = true;
    everAttached_ = false;
    readOnly_ = false;
    detachedReason_ = reason;
}

// Opens the file and loads it. The first time the values are the file's; on a retry the run's
// own changes win over what the file holds, and the next commit writes them.
bool SettingsStore::Attach(bool first) {
    lastAttach_ = std::chrono::steady_clock::now();
    if (path_.empty()) return false;
    const std::filesystem::path dir = path_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return Detached(first, fmt::format("cannot create {}: {}", dir.string(), ec.message()));

    ValueMap loaded;
    std::string reason;
    OpenResult r = OpenFile(loaded, reason);
    if (r == OpenResult::Damaged) {
        // Leave the damaged file and its journal exactly as found.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        CloseFile();
        loaded.clear();
        std::string movedTo, moveError;
        if (!MoveAside(movedTo, moveError)) {
            // Never delete what may be the player's data; run without the file instead.
            return Detached(first, fmt::format("{} is damaged ({}) and cannot be moved aside: {}", path_.string(), reason, moveError));
        }
        Log::ErrorF("settings store: {} is damaged ({}); moved to {}, starting with {}", path_.string(), reason, movedTo,
                    first ? "empty settings" : "this run's settings");
        r = OpenFile(loaded, reason);
    }
    if (r == OpenResult::Ok && sqlite3_db_readonly(db_, "main") == 1) {
        CloseFile();
        reason = "the file is read-only";
        r = OpenResult::Unusable;
    }
    if (r != OpenResult::Ok) {
        CloseFile();
        loaded.clear();
        // A save that exists but cannot be written (read-only folder or mount) is still the
        // player's progress: show it rather than starting over.
        std::error_code existsError;
        std::string readOnlyReason;
        if (std::filesystem::exists(path_, existsError) && OpenReadOnly(loaded, readOnlyReason)) {
            Merge(std::move(loaded));
            if (first || !readOnly_)
                Log::WarningF("settings store: cannot open {} for writing ({}); progress is shown, but changes will not be kept", path_.string(),
                              reason);
            readOnly_ = true;
            detachedReason_ = fmt::format("cannot open {} for writing: {}", path_.string(), reason);
            return false;
        }
        return Detached(first, fmt::format("cannot use {}: {}", path_.string(), reason));
    }
    Merge(std::move(loaded));
    if (!first) Log::InfoF("settings store: {} can be written again; this run's progress is saved to it", path_.string());
    readOnly_ = false;
    everAttached_ = true;
    detachedReason_.clear();
    return true;
}

bool SettingsStore::Detached(bool first, const std::string& reason) {
    if (first) GoMemoryOnly(reason);
    detachedReason_ = reason;
    return false;
}

void SettingsStore::Merge(ValueMap&& loaded) {
    if (deleteAll_) return;  // the run cleared everything: the file's old values do not come back
    for (auto& [key, value] : loaded)
        if (dirty_.find(key) == dirty_.end()) values_.insert_or_assign(key, std::move(value));
}

bool SettingsStore::OpenReadOnly(ValueMap& into, std::string& reason) {
    // Read-only first; a WAL file whose shared-memory index cannot be made is then read as an
    // immutable file (a cleanly closed store has no WAL left to miss).
    for (const char* form : {"file:{}?mode=ro", "file:{}?immutable=1"}) {
        std::string uri = fmt::format(fmt::runtime(form), path_.string());
        int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool ok = rc == SQLITE_OK && sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  LoadValues(into, reason);
        if (rc != SQLITE_OK || !ok) reason = ErrorText(db_);
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        if (ok) return true;
        into.clear();
    }
    return false;
}

SettingsStore::OpenResult SettingsStore::OpenFile(ValueMap& into, std::string& reason) {
    // A file that is not a database is told by its header before SQLite touches it; SQLite
    // would otherwise delete a journal lying beside it when the connection closes.
    {
        std::ifstream in(path_, std::ios::binary);
        char header[16] = {};
        if (in && in.read(header, sizeof header).gcount() > 0 &&
            (in.gcount() < static_cast<std::streamsize>(sizeof header) || std::memcmp(header, "SQLite format 3", sizeof header) != 0)) {
            reason = "not a database";
            return OpenResult::Damaged;
        }
    }
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = ErrorText(db_);
        return OpenResult::Unusable;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process holding the file briefly is waited for at open only; a frame never waits.
    sqlite3_busy_timeout(db_, 200);

    // Runs one statement, sorting a failure into "the file is damaged" or "the file cannot be used".
    auto exec = [&](const char* sql) -> OpenResult {
        char* msg = nullptr;
        int code = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
        if (code == SQLITE_OK) return OpenResult::Ok;
        reason = msg ? msg : sqlite3_errstr(code);
        sqlite3_free(msg);
        return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::Unusable;
    };

    // The first read of the header tells a file that is not a database.
    if (auto r = exec("SELECT count(*) FROM sqlite_master"); r != OpenResult::Ok) return r;

    // Integrity, then schema: the table must be exactly ours, or absent from an otherwise empty database.
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const char* first = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string verdict = first ? first : "";
        sqlite3_finalize(st);
        if (verdict != "ok") {
            reason = "integrity check failed: " + verdict;
            return OpenResult::Damaged;
        }
    } else {
        reason = ErrorText(db_);
        sqlite3_finalize(st);
        return IsDamageCode(rc) ? OpenResult::Damaged : OpenResult::Unusable;
    }

    // The table needs our three columns; other columns and other tables are someone else's and
    // are left alone. A table we cannot read is not damage either: the file stays as it is.
    std::vector<std::string> columns;
    sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        columns.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    for (const char* needed : {"key", "kind", "value"}) {
        if (columns.empty()) break;
        if (std::none_of(columns.begin(), columns.end(), [&](const std::string& c) { return sqlite3_stricmp(c.c_str(), needed) == 0; })) {
            reason = fmt::format("its prefs table has no column '{}'", needed);
            return OpenResult::Unusable;
        }
    }

    // Only a file found sound is changed: WAL mode, then the table if it is new.
    if (auto r = exec("PRAGMA journal_mode=WAL"); r != OpenResult::Ok) return r;
    if (auto r = exec("PRAGMA synchronous=NORMAL"); r != OpenResult::Ok) return r;
    // A frame commits a page or two, so the default checkpoint (every 1,000 pages) lets the
    // write-ahead file reach 4 MiB and keep that size. Checkpoint every 128 pages instead, and
    // cut the file back to 256 KiB whenever a checkpoint lets it start again.
    if (auto r = exec("PRAGMA wal_autocheckpoint=128"); r != OpenResult::Ok) return r;
    if (auto r = exec("PRAGMA journal_size_limit=262144"); r != OpenResult::Ok) return r;
    if (columns.empty())
        if (auto r = exec(kCreateTable); r != OpenResult::Ok) return r;

    if (!PrepareStatements(reason)) return OpenResult::Unusable;
    if (!LoadValues(into, reason)) return IsDamageCode(sqlite3_errcode(db_)) ? OpenResult::Damaged : OpenResult::Unusable;
    sqlite3_busy_timeout(db_, 0);
    sqlite3_commit_hook(db_, SettingsStoreCommitHook, this);
    return OpenResult::Ok;
}

bool SettingsStore::PrepareStatements(std::string& reason) {
    struct {
        sqlite3_stmt** slot;
        const char* sql;
    } list[] = {
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
        // Two statements rather than one upsert: the CHECK on kind builds a temporary table for
        // its IN list each time it runs, which made an upsert cost ~60 us a row. An update that
        // keeps the kind does not run the CHECK at all.
        {&update_, "UPDATE prefs SET value = ?3 WHERE key = ?1 AND kind = ?2"},
        // Updates in place rather than replacing the row, so columns of other tools keep their values.
        {&updateKind_, "UPDATE prefs SET kind = ?2, value = ?3 WHERE key = ?1"},
        {&insert_, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&delete_, "DELETE FROM prefs WHERE key = ?1"},
        {&deleteAllStmt_, "DELETE FROM prefs"},
    };
    for (auto& s : list) {
        if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.slot, nullptr) != SQLITE_OK) {
            reason = ErrorText(db_);
            return false;
        }
    }
    return true;
}

bool SettingsStore::LoadValues(ValueMap& into, std::string& reason) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        reason = ErrorText(db_);
        return false;
    }
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(st, 0);
        if (!keyText) {
            ++skipped;
            continue;
        }
        std::string key(reinterpret_cast<const char*>(keyText), sqlite3_column_bytes(st, 0));
        const unsigned char* kindText = sqlite3_column_text(st, 1);
        std::string_view kind = kindText ? std::string_view(reinterpret_cast<const char*>(kindText), sqlite3_column_bytes(st, 1)) : "";
        const int type = sqlite3_column_type(st, 2);
        // A tool may write a number in any SQL form: it is read as the number it is.
        std::optional<double> number;
        std::string text;
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) number = sqlite3_column_double(st, 2);
        if (type == SQLITE_TEXT) {
            text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
            if (double d; ParseDouble(text, d)) number = d;
        }
        if (kind == "int" && number && !std::isnan(*number)) {
            const double whole = std::trunc(*number);
            int v = whole >= static_cast<double>(INT_MAX) ? INT_MAX : whole <= static_cast<double>(INT_MIN) ? INT_MIN : static_cast<int>(whole);
            if (type == SQLITE_INTEGER) {
                const sqlite3_int64 exact = sqlite3_column_int64(st, 2);
                v = exact > INT_MAX ? INT_MAX : exact < INT_MIN ? INT_MIN : static_cast<int>(exact);
                if (exact != v) Log::WarningF("settings store: '{}' holds {}, beyond the range of an int; it reads as {}", key, exact, v);
            } else if (whole != *number || whole != static_cast<double>(v)) {
                Log::WarningF("settings store: '{}' holds {}, not a whole int; it reads as {}", key, FormatDouble(*number), v);
            }
            into.emplace(std::move(key), v);
        } else if (kind == "float" && number) {
            into.emplace(std::move(key), static_cast<float>(*number));
        } else if (kind == "string" && type == SQLITE_TEXT) {
            into.emplace(std::move(key), std::move(text));
        } else if (kind == "string" && type == SQLITE_INTEGER) {
            into.emplace(std::move(key), std::to_string(sqlite3_column_int64(st, 2)));
        } else if (kind == "string" && type == SQLITE_FLOAT) {
            into.emplace(std::move(key), FormatDouble(*number));
        } else {
            ++skipped;  // not a number or text of its kind; left in the file until the key is set again
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        reason = ErrorText(db_);
        return false;
    }
    if (skipped > 0) Log::WarningF("settings store: ignored {} entries of {} whose value does not match its kind", skipped, path_.string());
    return true;
}

bool SettingsStore::MoveAside(std::string& movedTo, std::string& reason) {
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::string base = fmt::format("{}.damaged-{}", path_.string(), now.count());
    std::error_code ec;
    // Two damaged files within one second must not overwrite each other.
    std::string target = base;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = fmt::format("{}-{}", base, n);
    std::filesystem::rename(path_, target, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = path_.string() + suffix;
        if (std::filesystem::exists(side, ec)) {
            std::filesystem::rename(side, target + suffix, ec);
            // A journal left behind would be replayed into the new file; remove it if it cannot move.
            if (ec) std::filesystem::remove(side, ec);
        }
    }
    movedTo = target;
    return true;
}

void SettingsStore::CloseFile() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &update_, &updateKind_, &insert_, &delete_, &deleteAllStmt_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsStore::GoMemoryOnly(const std::string& reason) {
    Log::ErrorF("settings store: {}; settings are kept in memory only until it can be written", reason);
}

void SettingsStore::Close() {
    if (db_) Commit();
    CloseFile();
}

// ---- values ----------------------------------------------------------------------------------

void SettingsStore::ThrowIfFailing(std::string_view op, std::string_view key) const {
    if (failWrites_) throw std::runtime_error(fmt::format("settings store refused {}(\"{}\")", op, key));
}

void SettingsStore::MarkDirty(std::string_view key) {
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

template <typename T>
void SettingsStore::Put(std::string_view key, T&& value) {
    auto it = values_.find(key);
    if (it != values_.end()) it->second = std::forward<T>(value);
    else values_.emplace(std::string(key), std::forward<T>(value));
    MarkDirty(key);
}

void SettingsStore::SetInt(std::string_view key, int value) {
    ThrowIfFailing("SetInt", key);
    Put(key, Value(std::in_place_type<int>, value));
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    ThrowIfFailing("SetFloat", key);
    Put(key, Value(std::in_place_type<float>, value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    ThrowIfFailing("SetString", key);
    Put(key, Value(std::in_place_type<std::string>, value));
}

std::vector<SettingsStore::Entry> SettingsStore::Entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (auto& [key, value] : values_) {
        std::string text;
        if (const int* i = std::get_if<int>(&value)) text = std::to_string(*i);
        else if (const float* f = std::get_if<float>(&value)) text = FormatDouble(*f);
        else text = std::get<std::string>(value);
        out.push_back({key, KindName(value.index()), std::move(text)});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

namespace {
// The number a value holds, whatever its kind.
std::optional<double> NumberOf(const std::variant<int, float, std::string>& value) {
    if (const int* i = std::get_if<int>(&value)) return *i;
    if (const float* f = std::get_if<float>(&value)) return *f;
    if (double d; SettingsStore::ParseDouble(std::get<std::string>(value), d)) return d;
    return std::nullopt;
}
}  // namespace

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    std::optional<double> n = NumberOf(it->second);
    if (!n || std::isnan(*n)) return defaultValue;
    const double whole = std::trunc(*n);
    return whole >= static_cast<double>(INT_MAX) ? INT_MAX : whole <= static_cast<double>(INT_MIN) ? INT_MIN : static_cast<int>(whole);
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    std::optional<double> n = NumberOf(it->second);
    return n ? static_cast<float>(*n) : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    if (const int* i = std::get_if<int>(&it->second)) return std::to_string(*i);
    return FormatDouble(std::get<float>(it->second));
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::DeleteKey(std::string_view key) {
    ThrowIfFailing("DeleteKey", key);
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    MarkDirty(key);
}

void SettingsStore::DeleteAll() {
    ThrowIfFailing("DeleteAll", "");
    values_.clear();
    dirty_.clear();
    deleteAll_ = true;
}

// ---- commit ----------------------------------------------------------------------------------

bool SettingsStore::Step(sqlite3_stmt* stmt, std::string& reason) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    reason = sqlite3_errstr(rc);
    if (const char* msg = sqlite3_errmsg(db_); msg && reason != msg) reason += fmt::format(" ({})", msg);
    return false;
}

bool SettingsStore::Commit() {
    // Without its file the store tries it again now and then: a disk with room again, a mount
    // made writable, a folder that appeared.
    if (!db_ && wanted_ && std::chrono::steady_clock::now() - lastAttach_ >= retryInterval_) Attach(false);
    return CommitPending();
}

bool SettingsStore::CommitNow() {
    if (!db_ && wanted_) Attach(false);
    return CommitPending();
}

bool SettingsStore::CommitPending() {
    if (!deleteAll_ && dirty_.empty()) return true;
    if (!db_) {
        // Kept for the file when it can be written; a store never opened for a save has none.
        if (!wanted_) {
            dirty_.clear();
            deleteAll_ = false;
        }
        return false;
    }

    std::string reason;
    int64_t changesBefore = sqlite3_total_changes64(db_);
    bool ok = Step(begin_, reason);
    if (ok && deleteAll_) ok = Step(deleteAllStmt_, reason);
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
        const std::string& key = *it;
        auto v = values_.find(key);
        bool notANumber = false;
        if (v != values_.end())
            if (const float* f = std::get_if<float>(&v->second)) notANumber = std::isnan(*f);
        if (notANumber) {
            // SQLite turns NaN into NULL, which would fail the whole transaction. The key is
            // removed from the file instead, so a later run does not bring back an older value.
            Log::WarningF("settings store: \"{}\" is not a number; kept for this run only", key);
        }
        if (v == values_.end() || notANumber) {
            sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = Step(delete_, reason);
            sqlite3_clear_bindings(delete_);
            continue;
        }
        const Value& value = v->second;
        auto bind = [&](sqlite3_stmt* st) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, KindName(value.index()), -1, SQLITE_STATIC);
            if (const int* i = std::get_if<int>(&value)) sqlite3_bind_int(st, 3, *i);
            else if (const float* fl = std::get_if<float>(&value)) sqlite3_bind_double(st, 3, *fl);
            else {
                const std::string& s = std::get<std::string>(value);
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        };
        bind(update_);
        ok = Step(update_, reason);
        sqlite3_clear_bindings(update_);
        if (ok && sqlite3_changes(db_) == 0) {  // a key that changes its kind
            bind(updateKind_);
            ok = Step(updateKind_, reason);
            sqlite3_clear_bindings(updateKind_);
        }
        if (ok && sqlite3_changes(db_) == 0) {  // a new key
            bind(insert_);
            ok = Step(insert_, reason);
            sqlite3_clear_bindings(insert_);
        }
    }
    if (ok) ok = Step(commit_, reason);

    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) {
            std::string ignored;
            Step(rollback_, ignored);
        }
        ++stats_.failedCommits;
        if (!commitErrorLogged_) Log::ErrorF("settings store: cannot save to {}: {}; will retry", path_.string(), reason);
        commitErrorLogged_ = true;
        lastCommitFailed_ = true;
        lastCommitError_ = reason;
        return false;
    }
    stats_.rowsWritten += sqlite3_total_changes64(db_) - changesBefore;
    dirty_.clear();
    deleteAll_ = false;
    if (commitErrorLogged_) {
        Log::InfoF("settings store: saving to {} works again", path_.string());
        // The failed attempts may have left the write-ahead file long; fold it back into the
        // database and cut it to nothing now that there is room again.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    commitErrorLogged_ = false;
    lastCommitFailed_ = false;
    lastCommitError_.clear();
    return true;
}

// ---- doubles as text -------------------------------------------------------------------------

std::string SettingsStore::FormatDouble(double value) { return fmt::format("{}", value); }

bool SettingsStore::ParseDouble(std::string_view text, double& value) {
    double parsed = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (ec != std::errc{} || ptr != end || text.empty()) return false;
    value = parsed;
    return true;
}

// ---- the process-wide store ------------------------------------------------------------------

SettingsStore& SettingsStore::Current() {
    if (!g_current) g_current = std::make_unique<SettingsStore>();
    return *g_current;
}

SettingsStore& SettingsStore::OpenCurrent(const std::filesystem::path& dir) {
    g_current.reset();
    g_current = std::make_unique<SettingsStore>();
    g_current->Open(dir);
    return *g_current;
}

SettingsStore& SettingsStore::OpenCurrent() {
    SaveDirResult dir = SaveDir::Get();
    // A folder that cannot be made now (a dangling link, a full disk) may be usable later.
    if (!dir.path.empty()) return OpenCurrent(dir.path);
    g_current = std::make_unique<SettingsStore>();
    g_current->OpenWithout(dir.error);
    return *g_current;
}

void SettingsStore::ResetCurrent() { g_current.reset(); }

void SettingsStore::CommitCurrent() {
    if (g_current) g_current->Commit();
}

}  // namespace engine
