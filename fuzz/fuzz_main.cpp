// The libFuzzer entry of one target; FUZZ_ENTRY names the target's function.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return tessaport::fuzz::FUZZ_ENTRY(data, size);
}
