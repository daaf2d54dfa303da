// libFuzzer target: the HTTP Date header of the network clock, and the stored time stamp text.
#include "fuzz/HttpDateInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::RunHttpDateInput(data, size);
    return 0;
}
