// The tables the SDK object hands the encoder (DC code table, reciprocal
// weights in scan order), rebuilt here from their definitions so that the
// entropy-coder tests do not need an SDK handle.
#ifndef VOG_TESTS_ENCODER_CODERTESTTABLES_H
#define VOG_TESTS_ENCODER_CODERTESTTABLES_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "encoder/MBEntropyCoder.h"
#include "sdk/tables/ProfileTable.h"
#include "transform/ZigZagTables.h"

namespace vog_test {

// Copies a profile entry, filling in 1920x1080 for resolution-independent ones, then builds the DC
// code table and both reciprocal weight tables before handing all three to InitMBCoderTables.
struct CoderTestTables {
    vog::struct_vc_id profile;
    // Entry for a difference d sits at d + limit: 4095 entries at 8 bits, 16383 otherwise.
    std::vector<uint32_t> dc;  // centre at dcLimit
    uint32_t luma[64];
    uint32_t chroma[64];
    vog::MBCoderTables coder;
    uint32_t family = 0;
    bool interlaced = false;

    explicit CoderTestTables(uint32_t id) {
        std::memcpy(&profile, vog::find_vcid_struct(uint16_t(id)), sizeof profile);
        if (profile.width == 0) vog::CompleteResolutionIndependentEntry(profile, 1920, 1080);
        family = std::strcmp(profile.family, "Vog444") == 0 ? 1u : std::strcmp(profile.family, "Vog100") == 0 ? 2u : 0u;
        interlaced = std::strcmp(profile.scan, "Interlaced") == 0;
        const int32_t limit = profile.bitDepth == 8 ? 2047 : 8191;
        dc.assign(2 * limit + 1, 0);
        for (int32_t d = -limit; d <= limit; ++d) {
            const uint32_t a = uint32_t(d < 0 ? -d : d);
            // n counts the bits of |d|: d = 5 gives n = 3.
            unsigned n = 0;
            while ((a >> n) != 0) ++n;
            const uint16_t size = profile.dcCodes[n];
            // The size's high byte is the prefix shifted above n value bits; negatives store d +
            // 2^n - 1, so d = -5 gives 2.
            const uint32_t code = (uint32_t(size >> 8) << n) + (d > 0 ? uint32_t(d) : d == 0 ? 0u : uint32_t(d + (1 << n) - 1));
            // Packs the code above a low byte holding total length: prefix length plus n.
            dc[d + limit] = (code << 8) | ((size & 0xFF) + n);
        }
        const unsigned shift = (profile.bitDepth == 8 || id == 1271 || family == 1) ? 5 : 3;
        for (unsigned k = 0; k < 64; ++k) {
            const uint32_t wl = profile.lumaWeights[k], wc = profile.chromaWeights[k];
            // Rounded reciprocal of the weight, stored at the zigzag position of k: w = 4 gives
            // 16384 before the shift.
            luma[vog::DCT_ZigZag1[k]] = (((wl >> 1) + 65536) / wl) << shift;
            chroma[vog::DCT_ZigZag1[k]] = (((wc >> 1) + 65536) / wc) << shift;
        }
        // Passing the centre lets the coder index the DC table with a signed difference.
        vog::InitMBCoderTables(coder, &profile, dc.data() + limit, luma, chroma, family, interlaced);
    }
    CoderTestTables(const CoderTestTables&) = delete;
    CoderTestTables& operator=(const CoderTestTables&) = delete;
};

}  // namespace vog_test

#endif
