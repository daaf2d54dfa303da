// libFuzzer target: a whole glTF file through the importer.
#include "fuzz/GltfInput.h"
#include "fuzz/QuietEngine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunGltfInput(data, size);
    return 0;
}
