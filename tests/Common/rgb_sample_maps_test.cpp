// Vector forms of the RGB sample maps on every 16-bit sample: the 8-bit
// map's sixteen-byte form (clamped after the pack) against its eight lanes
// packed and its lanes against the two roundings written out, the 12.4
// map's clamp-before-shift form against its scalar form.
#include <gtest/gtest.h>

#include <emmintrin.h>

#include <cstdint>

#include "Common/InputOutPutFormater/output/simd/toolkit/RgbSampleMaps_simd.h"

namespace rgb_sample_maps_test {

using namespace vog::outkit;

template <class Map>
void ExpectBytes16MatchesPackedLanes(const Map& m) {
    for (uint32_t s0 = 0; s0 < 65536; s0 += 16) {
        alignas(16) uint16_t a[8], b[8];
        for (int i = 0; i < 8; ++i) a[i] = uint16_t(s0 + i), b[i] = uint16_t(s0 + 8 + i);
        const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i*>(b));
        alignas(16) uint8_t got[16], want[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(got), m.Bytes16(va, vb));
        _mm_store_si128(reinterpret_cast<__m128i*>(want), _mm_packus_epi16(m.V(va), m.V(vb)));
        for (int i = 0; i < 16; ++i) ASSERT_EQ(got[i], want[i]) << "sample " << s0 + i;
    }
}

TEST(RgbSampleMaps, EightBitSixteenByteFormMatchesItsLanes) {
    ExpectBytes16MatchesPackedLanes(Map8<false>());
    ExpectBytes16MatchesPackedLanes(Map8<true>());
}

// The 8-bit lanes against the two roundings written out (to 10 bits, then
// to 8, the first add wrapping) on every sample, then the clamp.
TEST(RgbSampleMaps, EightBitLanesRoundTwiceOnEverySample) {
    for (uint32_t s0 = 0; s0 < 65536; s0 += 8) {
        alignas(16) uint16_t in[8], plain[8], clamped[8];
        for (int i = 0; i < 8; ++i) in[i] = uint16_t(s0 + i);
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(in));
        _mm_store_si128(reinterpret_cast<__m128i*>(plain), Map8<false>().V(v));
        _mm_store_si128(reinterpret_cast<__m128i*>(clamped), Map8<true>().V(v));
        for (int i = 0; i < 8; ++i) {
            const uint32_t ten = uint16_t(in[i] + 8) >> 4;
            const uint32_t eight = (ten + 2) >> 2;
            ASSERT_EQ(plain[i], eight) << "sample " << in[i];
            ASSERT_EQ(clamped[i], eight > 254 ? 254 : eight < 1 ? 1 : eight) << "sample " << in[i];
        }
    }
}

template <class Map>
void ExpectVectorMatchesScalar(const Map& m) {
    for (uint32_t s0 = 0; s0 < 65536; s0 += 8) {
        alignas(16) uint16_t in[8], out[8];
        for (int i = 0; i < 8; ++i) in[i] = uint16_t(s0 + i);
        _mm_store_si128(reinterpret_cast<__m128i*>(out), m.V(_mm_load_si128(reinterpret_cast<const __m128i*>(in))));
        for (int i = 0; i < 8; ++i) ASSERT_EQ(out[i], m.S(in[i])) << "sample " << s0 + i;
    }
}

TEST(RgbSampleMaps, TwelveFourVectorFormMatchesScalarForm) {
    ExpectVectorMatchesScalar(Map12_4<NoClampU16>());
    ExpectVectorMatchesScalar(Map12_4<ClampU16SSE2>());
}

}  // namespace
