/*
 * Decides, for each 4:2:2 macroblock of 512 shorts, whether it is coded as fields or as a frame,
 * and reorders the lines of a field-coded macroblock to match. Each decision sums vertical
 * differences over the four luma blocks: differences between neighbouring lines give the frame
 * sum, and differences two lines apart give the field sum. FieldMode compares the two sums, and a
 * field verdict triggers the row swap on the macroblock in place. The scalar and SSE2 versions of
 * each step produce the same layout, and a process-wide flag records that Init has run.
 */
#include "encoder/HDHighPerformanceroutines.h"

#include <emmintrin.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// Written with release order by Init and read with acquire order by IsInitialized, so a thread
// that sees true also sees every write made before Init.
std::atomic<bool> routinesReady{false};

// Block pairs stacked vertically in a 4:2:2 macroblock: the left and right luma columns (0 over 2,
// 1 over 3), then Cb (4 over 5) and Cr (6 over 7).
constexpr int kPairs[4][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 7}};

// Field coding only when the frame sum exceeds the field sum by more than a
// tenth, compared in integers.
inline bool FieldMode(uint64_t frameSum, uint64_t fieldSum) { return 10 * frameSum > 11 * fieldSum; }
}  // namespace

// Never fails: it always returns 0.
int32_t HDHighPerformanceroutines::Init() {
    routinesReady.store(true, std::memory_order_release);
    return 0;
}

bool HDHighPerformanceroutines::IsInitialized() { return routinesReady.load(std::memory_order_acquire); }

namespace vog {

void SwapMBRowsForward_Base(short* mb) {
    for (const auto& pair : kPairs) {
        short* upper = mb + 64 * pair[0];
        short* lower = mb + 64 * pair[1];
        short lines[16][8];
        std::memcpy(lines[0], upper, 64 * sizeof(short));
        std::memcpy(lines[8], lower, 64 * sizeof(short));
        for (int k = 0; k < 8; ++k) {
            std::memcpy(upper + 8 * k, lines[2 * k], 8 * sizeof(short));
            std::memcpy(lower + 8 * k, lines[2 * k + 1], 8 * sizeof(short));
        }
    }
}

// Same reordering as the scalar version, with one 128-bit register per 8-sample line. All 16 lines
// are loaded before any store, because the stores overwrite the rows being read.
void SwapMBRowsForward_SSE2(short* mb) {
    for (const auto& pair : kPairs) {
        __m128i* upper = reinterpret_cast<__m128i*>(mb + 64 * pair[0]);
        __m128i* lower = reinterpret_cast<__m128i*>(mb + 64 * pair[1]);
        __m128i lines[16];
        for (int k = 0; k < 8; ++k) {
            lines[k] = _mm_loadu_si128(upper + k);
            lines[8 + k] = _mm_loadu_si128(lower + k);
        }
        for (int k = 0; k < 8; ++k) {
            _mm_storeu_si128(upper + k, lines[2 * k]);
            _mm_storeu_si128(lower + k, lines[2 * k + 1]);
        }
    }
}

// Walks nMB macroblocks laid out back to back and writes one flag per macroblock, 1 for field
// coding. Only the four luma blocks are measured.
void IdentifyMBCodingModeYUV422_Base(short* mb, int nMB, _zelBool* flags) {
    for (int m = 0; m < nMB; ++m) {
        short* p = mb + size_t(m) * 512;
        uint64_t frameSum = 0, fieldSum = 0;
        for (int b = 0; b < 4; ++b) {
            const short* s = p + 64 * b;
            // Both sums use rows 0 to 5 of each block, so each block adds 48 differences to each
            // sum and the two sums can be compared directly.
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) {
                    frameSum += uint64_t(std::abs(s[8 * y + x] - s[8 * (y + 1) + x]));
                    fieldSum += uint64_t(std::abs(s[8 * y + x] - s[8 * (y + 2) + x]));
                }
            }
        }
        flags[m] = FieldMode(frameSum, fieldSum) ? 1 : 0;
        if (flags[m]) SwapMBRowsForward_Base(p);
    }
}

// Gives the same verdicts as the scalar version while keeping per-column partial sums in eight
// 16-bit lanes.
void IdentifyMBCodingModeYUV422_SSE2(short* mb, int nMB, _zelBool* flags) {
    for (int m = 0; m < nMB; ++m) {
        short* p = mb + size_t(m) * 512;
        // Per column, 24 differences of samples of at most 10 bits fit 16 bits.
        __m128i frameLanes = _mm_setzero_si128(), fieldLanes = _mm_setzero_si128();
        for (int b = 0; b < 4; ++b) {
            const __m128i* s = reinterpret_cast<const __m128i*>(p + 64 * b);
            __m128i line[8];
            for (int y = 0; y < 8; ++y) line[y] = _mm_loadu_si128(s + y);
            for (int y = 0; y < 6; ++y) {
                // The larger minus the smaller of two signed lanes is their absolute difference,
                // because SSE2 has no 16-bit abs instruction.
                const __m128i d1 = _mm_sub_epi16(_mm_max_epi16(line[y], line[y + 1]), _mm_min_epi16(line[y], line[y + 1]));
                const __m128i d2 = _mm_sub_epi16(_mm_max_epi16(line[y], line[y + 2]), _mm_min_epi16(line[y], line[y + 2]));
                frameLanes = _mm_add_epi16(frameLanes, d1);
                fieldLanes = _mm_add_epi16(fieldLanes, d2);
            }
        }
        alignas(16) uint16_t fr[8], fi[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(fr), frameLanes);
        _mm_store_si128(reinterpret_cast<__m128i*>(fi), fieldLanes);
        uint64_t frameSum = 0, fieldSum = 0;
        // The eight column totals are widened to 64 bits before FieldMode compares them.
        for (int i = 0; i < 8; ++i) frameSum += fr[i], fieldSum += fi[i];
        flags[m] = FieldMode(frameSum, fieldSum) ? 1 : 0;
        if (flags[m]) SwapMBRowsForward_SSE2(p);
    }
}

// Uses every pair: 7 rows of neighbouring lines give 56 differences and 6 rows of lines two apart
// give 48. Scaling by 6 and 7 brings both to the weight of 336 differences. Either out-pointer may
// be null, and the return value is always the scaled field sum.
unsigned long FindNormalizedSumAbsDiff8x8(const short* block, unsigned long* frameSum, unsigned long* fieldSum) {
    unsigned long adjacent = 0, apart = 0;
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 7; ++y) adjacent += static_cast<unsigned long>(std::abs(block[8 * y + x] - block[8 * (y + 1) + x]));
        for (int y = 0; y < 6; ++y) apart += static_cast<unsigned long>(std::abs(block[8 * y + x] - block[8 * (y + 2) + x]));
    }
    if (frameSum != nullptr) *frameSum = 6 * adjacent;
    if (fieldSum != nullptr) *fieldSum = 7 * apart;
    return 7 * apart;
}

// Scalar variant built on the normalized per-block sums, so its totals cover all seven
// neighbouring-line rows.
void IdentifyMBCodingModeYUV422(short* mb, int nMB, _zelBool* flags) {
    for (int m = 0; m < nMB; ++m) {
        short* p = mb + size_t(m) * 512;
        uint64_t frameSum = 0, fieldSum = 0;
        for (int b = 0; b < 4; ++b) {
            unsigned long fr = 0, fi = 0;
            FindNormalizedSumAbsDiff8x8(p + 64 * b, &fr, &fi);
            frameSum += fr, fieldSum += fi;
        }
        flags[m] = FieldMode(frameSum, fieldSum) ? 1 : 0;
        if (flags[m]) SwapMBRowsForward_Base(p);
    }
}

}  // namespace vog
