// SIMD draft resampler: each output is the eight newest input samples (the
// line's end samples repeated beyond it) times one reversed table row, plus
// 1024, shifted right by 11 and saturated to a byte.
#include <emmintrin.h>

#include <cstring>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "resample/DraftPolyLine.h"

namespace vog {

namespace {

// Table rows with their taps reversed: lane l multiplies the sample 7 - l
// places before the newest one, so a window of eight samples, oldest first,
// meets its taps in load order.
alignas(16) const int16_t mmx_PostFilter50I[4][8] = {
    {0, 26, -203, 960, 1402, -141, -5, 9},
    {0, 28, -157, 478, 1667, 87, -72, 18},
    {0, 18, -72, 87, 1667, 478, -157, 28},
    {0, 9, -5, -141, 1402, 960, -203, 26},
};
alignas(16) const int16_t mmx_PostFilter60I[3][8] = {
    {0, 26, -198, 876, 1460, -114, -13, 10},
    {0, 22, -112, 263, 1702, 263, -112, 22},
    {0, 10, -13, -114, 1460, 876, -198, 26},
};

// Sum of the four 32-bit lanes of each argument, one per lane of the result.
inline __m128i TransposeAdd(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1));
}

// Widens n samples by L/M (n a multiple of M). Output j uses phase
// (C0 + M j) mod L with newest sample 3 + (C0 + M j) / L. One step makes 4L
// outputs from 4M inputs; windows reaching past either end of the line come
// from a clamped copy, so nothing outside the line is read.
template <int L, int M, int C0>
void Widen(const uint8_t* x, long n, uint8_t* out, const int16_t (*rows)[8]) {
    constexpr int kOut = 4 * L, kIn = 4 * M;
    constexpr int kSpan = (C0 + M * (kOut - 1)) / L + 8;  // window bytes from base - 4
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi32(1024);
    alignas(16) uint8_t local[kSpan];
    const long total = n * L / M;
    for (long o = 0, base = 0; o < total; o += kOut, base += kIn) {
        const uint8_t* w;
        if (base - 4 >= 0 && base - 4 + kSpan <= n) {
            w = x + (base - 4);
        } else {
            for (long k = 0; k < kSpan; ++k) {
                const long i = base - 4 + k;
                local[k] = x[i < 0 ? 0 : i >= n ? n - 1 : i];
            }
            w = local;
        }
        __m128i sums[4];
        for (int v = 0; v < 4; ++v) {
            if (v >= L) {
                sums[v] = zero;
                continue;
            }
            __m128i m[4];
            for (int q = 0; q < 4; ++q) {
                const int u = C0 + M * (4 * v + q);
                const __m128i win = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + u / L)), zero);
                m[q] = _mm_madd_epi16(win, _mm_load_si128(reinterpret_cast<const __m128i*>(rows[u % L])));
            }
            sums[v] = _mm_srai_epi32(_mm_add_epi32(TransposeAdd(m[0], m[1], m[2], m[3]), round), 11);
        }
        const __m128i bytes =
            _mm_packus_epi16(_mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]));
        const long left = total - o;
        if (left >= kOut && L == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), bytes);
        } else if (left >= kOut) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), bytes);
            const int32_t tail = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
            std::memcpy(out + o + 8, &tail, 4);
        } else {
            alignas(16) uint8_t part[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(part), bytes);
            std::memcpy(out + o, part, size_t(left));
        }
    }
}

}  // namespace

int32_t COptiDraftPolyLine::Resample(int16_t* src, int16_t*, CDCTOutputFormatter* formatter, FilterStruct* rows) {
    const bool fourPhase = m_FilterType == DF_FILTER_1440_1920 || m_FilterType == DF_FILTER_960_1280;
    const bool threePhase = m_FilterType == DF_FILTER_1280_1920;
    const long up = fourPhase ? 4 : threePhase ? 3 : 0;
    const long down = fourPhase ? 3 : 2;
    bool work = false;
    const int32_t status = Admit(src, formatter, rows, up, down, &work);
    if (status != kResampleOk || !work) return status;

    const ptrdiff_t pitch = DraftPitch();
    const uintptr_t destBase = reinterpret_cast<uintptr_t>(rows->destBase);
    const long luma = m_InputWidth, chroma = m_InputWidth / 2;
    for (long r = rows->firstRow; r < long(rows->firstRow) + rows->rowCount; ++r) {
        const PlaneLines lines = LinesOf(src, r);
        if (fourPhase) {
            Widen<4, 3, 2>(lines.y, luma, m_DraftLumaLine, mmx_PostFilter50I);
            Widen<4, 3, 2>(lines.cb, chroma, m_DraftCbLine, mmx_PostFilter50I);
            Widen<4, 3, 2>(lines.cr, chroma, m_DraftCrLine, mmx_PostFilter50I);
        } else {
            Widen<3, 2, 0>(lines.y, luma, m_DraftLumaLine, mmx_PostFilter60I);
            Widen<3, 2, 0>(lines.cb, chroma, m_DraftCbLine, mmx_PostFilter60I);
            Widen<3, 2, 0>(lines.cr, chroma, m_DraftCrLine, mmx_PostFilter60I);
        }
        uint8_t* dest = reinterpret_cast<uint8_t*>(destBase + uintptr_t(r * pitch));
        const int32_t s = formatter->ExtractInterleavedDataFromPlanarData(
            m_DraftLumaLine, m_DraftCbLine, m_DraftCrLine, dest, static_cast<unsigned long>(r), 1, nullptr);
        if (s != 0) return s;
    }
    return kResampleOk;
}

}  // namespace vog
