// libFuzzer target: band data of every kind into the component's draw band,
// through its dispatcher (built by the "fuzz" preset).
#include <cstddef>
#include <cstdint>

#include "support/DrawBandFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dectest::FuzzDrawBandOne(dectest::DrawBandFuzzInstance(), data, size);
    return 0;
}
