// libFuzzer target: the parsers of stored values (double text, the game's reading of it, and
// whole prefs.sqlite3 files).
#include "fuzz/StoredValueInput.h"

#include "engine/core/Log.h"

// Millions of inputs: their log lines would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsole(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunStoredValueInput(data, size);
    return 0;
}
