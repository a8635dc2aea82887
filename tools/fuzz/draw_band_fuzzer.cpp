// libFuzzer target: band data of every kind, and frames of every profile the
// SDK makes, into the component's draw band through its dispatcher (built by
// the "fuzz" preset). A write into the guard bytes around the map stops it.
// Built a second time as vog_draw_band_out_of_memory_fuzzer, where each
// input runs again with one allocation inside begin, draw or end band failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "support/DrawBandFuzzBody.h"
#include "support/FuzzAllocationFailure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vogtest::RunFuzzInput(data, size, [&](dectest::DrawBandWindow window) {
        if (dectest::FuzzDrawBandOne(dectest::DrawBandFuzzInstance(), data, size, window) ==
            dectest::kDrawBandWroteOutsideMap) {
            std::abort();
        }
    });
    return 0;
}
