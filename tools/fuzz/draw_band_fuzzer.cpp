// libFuzzer target: band data of every kind, and frames of every profile the
// SDK makes, into the component's draw band through its dispatcher (built by
// the "fuzz" preset). A write into the guard bytes around the map stops it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "support/DrawBandFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dectest::FuzzDrawBandOne(dectest::DrawBandFuzzInstance(), data, size) == dectest::kDrawBandWroteOutsideMap) {
        std::abort();
    }
    return 0;
}
