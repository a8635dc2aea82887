// The lane-packing table of the encoder's SIMD kernels that list non-zero
// entries: each included copy has internal linkage, so that SIMD units of
// different levels never share one.
#ifndef VOG_ENCODER_KEPTLANES_H
#define VOG_ENCODER_KEPTLANES_H

#include <cstdint>

namespace vog {
namespace {

// For each set of 16-bit lanes to drop (bit L for lane L): the byte shuffle
// moving the kept lanes, in order, to the front (zeros behind them), and
// their number.
struct KeptLanes {
    alignas(16) uint8_t shuffle[256][16];
    uint8_t count[256];
    constexpr KeptLanes() : shuffle(), count() {
        for (unsigned drop = 0; drop < 256; ++drop) {
            unsigned n = 0;
            for (unsigned lane = 0; lane < 8; ++lane) {
                if (drop & (1u << lane)) continue;
                shuffle[drop][2 * n] = uint8_t(2 * lane);
                shuffle[drop][2 * n + 1] = uint8_t(2 * lane + 1);
                ++n;
            }
            for (unsigned b = 2 * n; b < 16; ++b) shuffle[drop][b] = 0x80;
            count[drop] = uint8_t(n);
        }
    }
};
constexpr KeptLanes kKeptLanes;

}  // namespace
}  // namespace vog

#endif
