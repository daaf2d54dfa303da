// libFuzzer target: a whole scene or template file through the content loader.
#include "fuzz/ContentLoaderInput.h"

#include "engine/core/Log.h"

// Millions of inputs: their log lines would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsole(false);
    // One engine for the whole run.
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
    static engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunContentLoaderInput(data, size);
    return 0;
}
