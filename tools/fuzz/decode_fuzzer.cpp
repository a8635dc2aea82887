// libFuzzer target: mutated and truncated coded frames into the frame
// information, user-data and decode entries (built by the "fuzz" preset).
#include <cstddef>
#include <cstdint>

#include "support/FuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dectest::FuzzDecodeOne(data, size);
    return 0;
}
