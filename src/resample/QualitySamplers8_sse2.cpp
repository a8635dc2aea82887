// SIMD samplers of the quality resampler for 8-bit lines: the line is
// widened to 16 bits in the work block, filtered by the polyphase engine and
// packed back to bytes.
#include <emmintrin.h>

#include "resample/PolyKernels.h"

namespace vog {

namespace {

// The three byte-to-sample mappings. kCentred matches the scalar up-sampler and kCentredClamped
// matches the scalar down-sampler.
enum Widening { kPlain, kCentred, kCentredClamped };

// Bytes to 16-bit samples: as they are, or as 4s - 512 (clamped to
// [-508, 507] for the general down-sampler).
template <int W>
void Widen(const uint8_t* in, long n, int16_t* out) {
    // Sixteen bytes at a time are unpacked against zero into two sets of eight 16-bit lanes. The
    // scalar tail applies the same mapping to the last n mod 16 bytes.
    const __m128i zero = _mm_setzero_si128();
    auto apply = [](__m128i v) {
        if (W == kPlain) return v;
        // Shifting left by 2 and subtracting 512 is the vector form of 4s - 512.
        v = _mm_sub_epi16(_mm_slli_epi16(v, 2), _mm_set1_epi16(512));
        return W == kCentred ? v : polysimd::Clamp16(v, -508, 507);
    };
    long i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), apply(_mm_unpacklo_epi8(v, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), apply(_mm_unpackhi_epi8(v, zero)));
    }
    for (; i < n; ++i) {
        const int32_t s = in[i];
        out[i] = int16_t(W == kPlain ? s : W == kCentred ? 4 * s - 512 : quality::Clamp(4 * s - 512, -508, 507));
    }
}

// Samples already in 0 .. 255 to bytes.
void Narrow(const int16_t* in, long n, uint8_t* out) {
    // Sixteen samples are packed with unsigned saturation. The tail converts with a plain cast,
    // and both agree only for samples already in 0..255.
    long i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    for (; i < n; ++i) out[i] = uint8_t(in[i]);
}

// Whole kernel periods needed to cover n inputs, times the outputs per period. For example, n = 10
// with S = 3 and P = 4 gives 4 × 4 = 16.
template <class K>
long Outputs(long n) {
    return ((n + K::S - 1) / K::S) * K::P;
}

}  // namespace

// Uses m_Extend twice: the widened line occupies its first n samples and the filter's count
// results follow them. Only the first keep results are narrowed into the caller's line.
template <typename Map, typename Filter>
int32_t COptQualityPolyLine::EightBit(const uint8_t* in, uint8_t* out, long n, long count, long keep, Map map,
                                      Filter filter) {
    // m_Extend is null when its block could not be allocated. n + count must fit both halves in
    // the block.
    if (in == nullptr || out == nullptr || n <= 0 || m_Extend == nullptr || n + count > long(kExtendSamples))
        return kResampleBadArguments;
    int16_t* wide = m_Extend;
    int16_t* result = m_Extend + n;
    map(in, n, wide);
    filter(wide, n, result);
    Narrow(result, keep, out);
    return kResampleOk;
}

int32_t COptQualityPolyLine::PolyPhaseUcharUpSampler(int8_t* in, int8_t* out, long component, const FILTERBANK* bank,
                                                     DF_FilterType_t kind) {
    // When IsKindBank rejects this bank and kind, the base scalar version runs instead.
    if (!IsKindBank(bank, kind, true))
        return CBaseQualityPolyLine::PolyPhaseUcharUpSampler(in, out, component, bank, kind);
    using namespace polysimd;
    const long n = LineLength(m_InputWidth, component);
    // Kind 2 uses the 2-to-3 kernel, and every other kind uses 3 to 4.
    const bool threeToTwo = kind == DF_FILTER_1280_1920;
    const long count = threeToTwo ? Outputs<Up2To3>(n) : Outputs<Up3To4>(n);
    return EightBit(reinterpret_cast<const uint8_t*>(in), reinterpret_cast<uint8_t*>(out), n, count, count,
                    Widen<kCentred>, threeToTwo ? Run<Up2To3, kUp8> : Run<Up3To4, kUp8>);
}

int32_t COptQualityPolyLine::PolyPhaseUcharDownSampler(uint8_t* in, uint8_t* out, long component,
                                                       const FILTERBANK* bank, DF_FilterType_t kind) {
    // When IsKindBank rejects this bank and kind, the base scalar version runs instead.
    if (!IsKindBank(bank, kind, false))
        return CBaseQualityPolyLine::PolyPhaseUcharDownSampler(in, out, component, bank, kind);
    using namespace polysimd;
    const long n = LineLength(m_InputWidth, component);
    const bool threeToTwo = kind == DF_FILTER_1280_1920;
    const long count = threeToTwo ? Outputs<Down3To2>(n) : Outputs<Down4To3>(n);
    // The clamped widening matches the scalar down-sampler's -508..507 range.
    return EightBit(in, out, n, count, count, Widen<kCentredClamped>,
                    threeToTwo ? Run<Down3To2, kDown8> : Run<Down4To3, kDown8>);
}

int32_t COptQualityPolyLine::PolyPhaseUcharDownSampler4_1(uint8_t* in, uint8_t* out, long component,
                                                          const FILTERBANK* bank, DF_FilterType_t kind) {
    // Only the default bank, null or the 1280-to-320 pre-filter, takes the SIMD path.
    if (bank != nullptr && bank != &m_PreFilter1280_320P)
        return CBaseQualityPolyLine::PolyPhaseUcharDownSampler4_1(in, out, component, bank, kind);
    using namespace polysimd;
    const long n = LineLength(m_InputWidth, component);
    // The kernel fills whole periods, but only (n + 3) / 4 bytes are kept; n = 10 keeps 3.
    return EightBit(in, out, n, Outputs<Down4To1>(n), (n + 3) / 4, Widen<kPlain>, Run<Down4To1, kShift11>);
}

int32_t COptQualityPolyLine::PolyPhaseUcharUpSampler4_1(uint8_t* in, uint8_t* out, long component,
                                                        const FILTERBANK* bank, DF_FilterType_t kind) {
    // Only the default bank, null or the 320-to-1280 post-filter, takes the SIMD path.
    if (bank != nullptr && bank != &m_PostFilter320_1280P)
        return CBaseQualityPolyLine::PolyPhaseUcharUpSampler4_1(in, out, component, bank, kind);
    using namespace polysimd;
    const long n = LineLength(m_InputWidth, component);
    // Four outputs per input sample, all of them kept.
    return EightBit(in, out, n, 4 * n, 4 * n, Widen<kPlain>, Run<Up1To4, kShift9>);
}

int32_t COptQualityPolyLine::PolyPhaseUcharDownSampler2_1(uint8_t* in, uint8_t* out, long component,
                                                          const FILTERBANK*, DF_FilterType_t) {
    using namespace polysimd;
    const long n = LineLength(m_InputWidth, component);
    // Keeps n / 2 bytes, the same count as the scalar 2-to-1 down-sampler.
    return EightBit(in, out, n, Outputs<Down2To1>(n), n / 2, Widen<kPlain>, Run<Down2To1, kShift11>);
}

int32_t COptQualityPolyLine::PolyPhaseUcharUpSampler2_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK*,
                                                        DF_FilterType_t) {
    using namespace polysimd;
    const long n = LineLength(m_InputWidth, component);
    // Two outputs per input sample, all of them kept.
    return EightBit(in, out, n, 2 * n, 2 * n, Widen<kPlain>, Run<Up1To2, kShift10>);
}

}  // namespace vog
