// libFuzzer target: mutated and truncated coded frames into the frame
// information, user-data and decode entries (built by the "fuzz" preset).
// Built a second time as vog_decode_out_of_memory_fuzzer, where each input
// runs again with one allocation inside the decoder entries failing.
#include <cstddef>
#include <cstdint>

#include "support/FuzzAllocationFailure.h"
#include "support/FuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vogtest::RunFuzzInput(data, size,
                          [&](dectest::FuzzEntryWindow window) { dectest::FuzzDecodeOne(data, size, window); });
    return 0;
}
