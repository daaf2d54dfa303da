// One stored value of the settings store, read straight from its SQLite file in a save folder.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

inline std::optional<std::string> Stored(const std::filesystem::path& saveDir, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    if (sqlite3_open_v2((saveDir / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace testing_support
