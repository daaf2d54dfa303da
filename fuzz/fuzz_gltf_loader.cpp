// libFuzzer target: a whole glTF file through the importer.
#include "fuzz/GltfInput.h"

#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetConsole(false);
    engine::AssetDatabase::SetRoot(std::string(TAPSTORY_SOURCE_DIR) + "/content");
    static engine::Engine eng(engine::EngineSettings{.fixedFrameTime = 1.0 / 60.0});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunGltfInput(data, size);
    return 0;
}
