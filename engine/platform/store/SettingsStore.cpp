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
    readOnly_ = false;
    path_ = dir / kFileName;

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        GoMemoryOnly(fmt::format("cannot create {}: {}", dir.string(), ec.message()));
        return false;
    }

    std::string reason;
    OpenResult r = OpenFile(reason);
    if (r == OpenResult::Damaged) {
        // Leave the damaged file and its journal exactly as found.
        if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        CloseFile();
        values_.clear();
        std::string movedTo, moveError;
        if (!MoveAside(movedTo, moveError)) {
            // Never delete what may be the player's data; run without the file instead.
            GoMemoryOnly(fmt::format("{} is damaged ({}) and cannot be moved aside: {}", path_.string(), reason, moveError));
            return false;
        }
        Log::ErrorF("settings store: {} is damaged ({}); moved to {}, starting with empty settings", path_.string(), reason, movedTo);
        r = OpenFile(reason);
    }
    if (r == OpenResult::Ok && sqlite3_db_readonly(db_, "main") == 1) {
        // The values were read; changes are kept for this run only.
        CloseFile();
        readOnly_ = true;
        Log::WarningF("settings store: {} is read-only; progress is shown, but changes will not be kept", path_.string());
        return false;
    }
    if (r != OpenResult::Ok) {
        CloseFile();
        values_.clear();
        // A save that exists but cannot be written (read-only folder or mount) is still the
        // player's progress: show it rather than starting over.
        std::error_code existsError;
        std::string readOnlyReason;
        if (std::filesystem::exists(path_, existsError) && OpenReadOnly(readOnlyReason)) {
            readOnly_ = true;
            Log::WarningF("settings store: cannot open {} for writing ({}); progress is shown, but changes will not be kept",
                          path_.string(), reason);
            return false;
        }
        values_.clear();
        GoMemoryOnly(fmt::format("cannot use {}: {}", path_.string(), reason));
        return false;
    }
    return true;
}

bool SettingsStore::OpenReadOnly(std::string& reason) {
    // Read-only first; a WAL file whose shared-memory index cannot be made is then read as an
    // immutable file (a cleanly closed store has no WAL left to miss).
    for (const char* form : {"file:{}?mode=ro", "file:{}?immutable=1"}) {
        std::string uri = fmt::format(fmt::runtime(form), path_.string());
        int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        bool ok = rc == SQLITE_OK && sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK &&
                  LoadValues(reason);
        if (rc != SQLITE_OK || !ok) reason = ErrorText(db_);
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        if (ok) return true;
        values_.clear();
    }
    return false;
}

SettingsStore::OpenResult SettingsStore::OpenFile(std::string& reason) {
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

    struct Column {
        std::string name, type;
        bool notNull;
        int pk;
    };
    std::vector<Column> columns;
    int otherTables = 0;
    sqlite3_prepare_v2(db_, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        columns.push_back({text(0), text(1), sqlite3_column_int(st, 2) != 0, sqlite3_column_int(st, 3)});
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name<>'prefs'", -1, &st, nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW) otherTables = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);

    if (columns.empty() && otherTables > 0) {
        reason = "wrong schema: no prefs table";
        return OpenResult::Damaged;
    }
    if (!columns.empty()) {
        auto is = [](const Column& c, const char* name, const char* type, bool notNull, int pk) {
            return sqlite3_stricmp(c.name.c_str(), name) == 0 && sqlite3_stricmp(c.type.c_str(), type) == 0 && c.notNull == notNull &&
                   c.pk == pk;
        };
        bool ours = columns.size() == 3 && is(columns[0], "key", "TEXT", false, 1) && is(columns[1], "kind", "TEXT", true, 0) &&
                    is(columns[2], "value", "", true, 0);
        if (!ours) {
            reason = "wrong schema of the prefs table";
            return OpenResult::Damaged;
        }
    }

    // Only a file found sound is changed: WAL mode, then the table if it is new.
    if (auto r = exec("PRAGMA journal_mode=WAL"); r != OpenResult::Ok) return r;
    if (auto r = exec("PRAGMA synchronous=NORMAL"); r != OpenResult::Ok) return r;
    if (columns.empty())
        if (auto r = exec(kCreateTable); r != OpenResult::Ok) return r;

    if (!PrepareStatements(reason)) return OpenResult::Unusable;
    if (!LoadValues(reason)) return IsDamageCode(sqlite3_errcode(db_)) ? OpenResult::Damaged : OpenResult::Unusable;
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
        {&insert_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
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

bool SettingsStore::LoadValues(std::string& reason) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        reason = ErrorText(db_);
        return false;
    }
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        std::string_view kind(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1));
        int type = sqlite3_column_type(st, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= INT_MIN && v <= INT_MAX) {
                values_.emplace(std::move(key), static_cast<int>(v));
                continue;
            }
        } else if (kind == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            values_.emplace(std::move(key), static_cast<float>(sqlite3_column_double(st, 2)));
            continue;
        } else if (kind == "string" && type == SQLITE_TEXT) {
            values_.emplace(std::move(key),
                            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2)));
            continue;
        }
        ++skipped;  // a value written by something else; left in the file until the key is set again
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
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &update_, &insert_, &delete_, &deleteAllStmt_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsStore::GoMemoryOnly(const std::string& reason) {
    Log::ErrorF("settings store: {}; settings are kept in memory only and will not be saved", reason);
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

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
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
    if (!deleteAll_ && dirty_.empty()) return true;
    if (!db_) {
        // In memory only: the failure was logged when the store opened.
        dirty_.clear();
        deleteAll_ = false;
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
        if (ok && sqlite3_changes(db_) == 0) {  // a new key, or one that changes its kind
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
    if (!dir.ok()) {
        g_current.reset();
        return Current();
    }
    return OpenCurrent(dir.path);
}

void SettingsStore::ResetCurrent() { g_current.reset(); }

void SettingsStore::CommitCurrent() {
    if (g_current) g_current->Commit();
}

}  // namespace engine
