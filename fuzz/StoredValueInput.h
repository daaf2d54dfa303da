#pragma once
// One input of the stored-value fuzz target, also replayed by the tests. The first byte picks
// the parser: the store's double text, the game's reading of a stored double, or a whole
// prefs.sqlite3 file opened by the store.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/platform/store/SettingsStore.h"
#include "game/data/CacheUtil.h"

namespace fuzz {

inline void Check(bool ok, const char* what) {
    if (!ok) throw std::logic_error(what);  // uncaught: libFuzzer reports it as a crash
}

inline void RunStoredValueInput(const uint8_t* data, size_t size) {
    if (size == 0) return;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {
            double v = 0;
            if (engine::SettingsStore::ParseDouble(text, v)) {
                // What is written reads back to the same bits.
                double back = 0;
                Check(engine::SettingsStore::ParseDouble(engine::SettingsStore::FormatDouble(v), back), "formatted double does not parse");
                Check(std::isnan(v) ? std::isnan(back) : std::memcmp(&v, &back, sizeof v) == 0, "double does not read back");
            }
            break;
        }
        case 1: {
            double v = 7;
            if (CacheUtil::ParseStoredDouble(text, v)) Check(std::isfinite(v), "finite");
            else Check(v == 7, "a refused value changed the output");
            break;
        }
        case 2: {
            static const std::filesystem::path dir = [] {
                auto d = std::filesystem::temp_directory_path() / ("tapstory-fuzz-store-" + std::to_string(getpid()));
                std::filesystem::create_directories(d);
                return d;
            }();
            std::error_code ec;
            for (auto& e : std::filesystem::directory_iterator(dir, ec)) std::filesystem::remove(e.path(), ec);
            std::ofstream(dir / engine::SettingsStore::kFileName, std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            engine::SettingsStore store;
            store.Open(dir);
            store.SetInt("probe", store.GetInt("probe") == 1 ? 2 : 1);
            store.Commit();
            break;
        }
    }
}

}  // namespace fuzz
