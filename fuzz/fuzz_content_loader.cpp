// libFuzzer target: a whole scene or template file through the content loader.
#include "fuzz/ContentLoaderInput.h"
#include "fuzz/QuietEngine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartQuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunContentLoaderInput(data, size);
    return 0;
}
