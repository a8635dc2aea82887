/*
 * Packs planar 10-bit Y, Cb and Cr lines into v210, where three pairs fill one 16-byte group of
 * four little-endian words with three 10-bit fields each. PackV210Line first finishes any group
 * left open by a previous call, then writes 24 pairs per step through PackV210Groups8, then 3-pair
 * groups in scalar code, and the last pairs one at a time. The phase it is passed and the one it
 * ends in let a line be packed across several calls.
 */
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkit_simd.h"
#include "Common/InputOutPutFormater/output/simd/toolkit/OutputToolkitV210_simd.h"

namespace vog {
namespace outkit {
inline namespace VOG_OUTKIT_ISA {

namespace {
inline uint32_t Get32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// phase is the bit offset (0, 10 or 20) of the next free field in the word at p; any other value
// counts as 0.
void PackV210Line(const uint16_t* y, const uint16_t* cb, const uint16_t* cr, uint32_t pairs, uint32_t phase,
                  uint8_t* p, bool padGroup) {
    constexpr uint32_t kFields = 0x3FFFFFFFu;
    if (phase != 10 && phase != 20) phase = 0;
    uint32_t k = 0;
    // One pair at a time until the next group boundary.
    auto pair = [&](uint32_t i) {
        const uint32_t y0 = y[2 * i], y1 = y[2 * i + 1], b = cb[i], r = cr[i];
        if (phase == 0) {
            Put32(p, b | y0 << 10 | r << 20);
            Put32(p + 4, y1);
            p += 4, phase = 10;
        } else if (phase == 10) {
            // The word at p already holds its field 0 from the pair before, so it is read and
            // ORed; the mask keeps only the three 10-bit fields.
            Put32(p, (Get32(p) | b << 10 | y0 << 20) & kFields);
            Put32(p + 4, r | y1 << 10);
            p += 4, phase = 20;
        } else {
            Put32(p, (Get32(p) | b << 20) & kFields);
            Put32(p + 4, y0 | r << 10 | y1 << 20);
            p += 8, phase = 0;
        }
    };
    while (phase != 0 && k < pairs) pair(k++);
    // 24 pairs make eight groups, so p moves 128 bytes per step.
    for (; k + 24 <= pairs; k += 24, p += 128) {
        const uint16_t *ys = y + 2 * k, *bs = cb + k, *rs = cr + k;
        PackV210Groups8(
            [&](int c, __m128i* b, __m128i* r, __m128i* y0, __m128i* y1) {
                *b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bs + 8 * c));
                *r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rs + 8 * c));
                *y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + 16 * c));
                *y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys + 16 * c + 8));
            },
            p);
    }
    for (; k + 3 <= pairs; k += 3) {
        const uint16_t* ys = y + 2 * k;
        const uint16_t* bs = cb + k;
        const uint16_t* rs = cr + k;
        Put32(p, bs[0] | uint32_t(ys[0]) << 10 | uint32_t(rs[0]) << 20);
        Put32(p + 4, ys[1] | uint32_t(bs[1]) << 10 | uint32_t(ys[2]) << 20);
        Put32(p + 8, rs[1] | uint32_t(ys[3]) << 10 | uint32_t(bs[2]) << 20);
        Put32(p + 12, ys[4] | uint32_t(rs[2]) << 10 | uint32_t(ys[5]) << 20);
        p += 16;
    }
    while (k < pairs) pair(k++);
    if (!padGroup) return;
    // Zeroes the words still missing from the open group, e.g. phase 10 has written one of its
    // four words plus field 0 of the next.
    if (phase == 10) Put32(p + 4, 0), Put32(p + 8, 0);
    else if (phase == 20) Put32(p + 4, 0);
}

}  // inline namespace VOG_OUTKIT_ISA
}  // namespace outkit
}  // namespace vog
