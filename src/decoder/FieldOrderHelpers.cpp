/*
 * Restores frame line order in field-coded macroblocks, and decimates or averages decoded samples
 * for half- and quarter-resolution output. The restore handles two data layouts. In macroblock
 * blocks, a 16-line column is an upper and a lower 8x8 block. In planar rows, luma comes first,
 * then Cb and Cr. Each layout has an SSE2 path and a plain path. The SSE2 path loads all 16 lines
 * into registers before storing any, and the plain path copies through scratch memory. Both apply
 * the one permutation kSource, whose cycles kCycles drive the in-place planar copy. The decimation
 * routines take the kept field's first line from the buffer layout and step by the downsample
 * factor.
 */
#include "decoder/FieldOrderHelpers.h"

#include <emmintrin.h>

#include <cstring>

namespace vog {
namespace {

constexpr int kLines = 16;
// Restored line L takes old line kSource[L].
constexpr int kSource[kLines] = {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
// The permutation's cycles, each old line moving to the next entry.
constexpr int kCycles[4][4] = {{1, 2, 4, 8}, {3, 6, 12, 9}, {5, 10, -1, -1}, {7, 14, 13, 11}};
// Each entry is {upper, lower}; a block index times 64 gives that block's offset inside the
// macroblock.
constexpr int kBlockPairs[4][2] = {{0, 2}, {1, 3}, {4, 5}, {6, 7}};

// A null flag array restores no macroblock, and only the exact value 1 counts as flagged.
bool Flagged(const _zelBool* flags, uint32_t m) { return flags != nullptr && flags[m] == 1; }

// Line l of a column made of an upper and a lower 8x8 block.
short* BlockLine(short* upper, short* lower, int l) { return l < 8 ? upper + 8 * l : lower + 8 * (l - 8); }

// Restores one 8-sample-wide column held in registers.
void RestoreColumn8(short* upper, short* lower) {
    // All 16 lines are loaded before any store, so no line is overwritten before it is read, and
    // the permutation runs in place without scratch memory.
    __m128i line[kLines];
    for (int l = 0; l < kLines; ++l) line[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(BlockLine(upper, lower, l)));
    for (int l = 0; l < kLines; ++l) _mm_storeu_si128(reinterpret_cast<__m128i*>(BlockLine(upper, lower, l)), line[kSource[l]]);
}

// Restores a column of `width` samples (a multiple of 8) of 16 plane lines.
void RestorePlaneColumnSSE2(short* column, size_t pitch, int width) {
    // Each pass moves eight samples of all 16 lines, so width must be a multiple of 8.
    for (int x = 0; x < width; x += 8) {
        __m128i line[kLines];
        for (int l = 0; l < kLines; ++l)
            line[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + size_t(l) * pitch + x));
        for (int l = 0; l < kLines; ++l)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(column + size_t(l) * pitch + x), line[kSource[l]]);
    }
}

void RestorePlaneColumnBase(short* column, size_t pitch, int width) {
    // Holds one line of at most 16 samples; the planar callers pass 16 for luma and 8 for chroma.
    short scratch[16];
    const size_t bytes = size_t(width) * sizeof(short);
    for (const auto& cycle : kCycles) {
        int k = 0;
        while (k < 4 && cycle[k] >= 0) ++k;
        std::memcpy(scratch, column + size_t(cycle[k - 1]) * pitch, bytes);
        for (int i = k - 1; i >= 1; --i)
            std::memcpy(column + size_t(cycle[i]) * pitch, column + size_t(cycle[i - 1]) * pitch, bytes);
        std::memcpy(column + size_t(cycle[0]) * pitch, scratch, bytes);
    }
}

template <class Restore>
void RestorePlanar(short* planes, uint16_t mbCount, const _zelBool* flags, Restore restore) {
    if (planes == nullptr) return;
    const size_t n = mbCount;
    // Cb starts after 16 luma lines of 16n samples, and Cr after 16 Cb lines of 8n. For example, n
    // = 2 puts Cb at 512 and Cr at 768.
    short* cb = planes + kLines * 16 * n;
    short* cr = cb + kLines * 8 * n;
    for (uint32_t m = 0; m < mbCount; ++m) {
        if (!Flagged(flags, m)) continue;
        // Macroblock m's column starts 16m samples into each luma line and 8m into each chroma
        // line, and the pitch is the plane's whole line.
        restore(planes + 16 * size_t(m), 16 * n, 16);
        restore(cb + 8 * size_t(m), 8 * n, 8);
        restore(cr + 8 * size_t(m), 8 * n, 8);
    }
}

int FirstKeptLine(DF_BufferFieldOrder_t layout) {
    return layout == DF_FIELD_1_ONLY || layout == DF_FIELD_1_REDUCED ? 0 : 1;
}

}  // namespace

void SwapMBRowsRevert_SSE2(short* mbData, uint16_t mbCount, const _zelBool* flags) {
    if (mbData == nullptr) return;
    for (uint32_t m = 0; m < mbCount; ++m) {
        if (!Flagged(flags, m)) continue;
        // Each macroblock is 8 blocks of 64 samples, 512 shorts in all.
        short* mb = mbData + size_t(m) * 8 * 64;
        for (const auto& pair : kBlockPairs) RestoreColumn8(mb + 64 * pair[0], mb + 64 * pair[1]);
    }
}

void SwapMBRowsRevert_Base(short* mbData, uint16_t mbCount, const _zelBool* flags) {
    if (mbData == nullptr) return;
    // All 16 permuted lines are gathered here before any is written back, as the SSE2 path does in
    // registers.
    short scratch[kLines][8];
    for (uint32_t m = 0; m < mbCount; ++m) {
        if (!Flagged(flags, m)) continue;
        short* mb = mbData + size_t(m) * 8 * 64;
        for (const auto& pair : kBlockPairs) {
            short* upper = mb + 64 * pair[0];
            short* lower = mb + 64 * pair[1];
            for (int l = 0; l < kLines; ++l) std::memcpy(scratch[l], BlockLine(upper, lower, kSource[l]), sizeof scratch[l]);
            for (int l = 0; l < kLines; ++l) std::memcpy(BlockLine(upper, lower, l), scratch[l], sizeof scratch[l]);
        }
    }
}

void SwapMBRowsRevertPlanar_SSE2(short* planes, uint16_t mbCount, const _zelBool* flags) {
    RestorePlanar(planes, mbCount, flags, RestorePlaneColumnSSE2);
}

void SwapMBRowsRevertPlanar_Base(short* planes, uint16_t mbCount, const _zelBool* flags) {
    RestorePlanar(planes, mbCount, flags, RestorePlaneColumnBase);
}

void IDCToverflowTest(short*, short*, short) {}

// Unknown resolutions give 0. The decimation routines accept only half and quarter before asking,
// so they never divide or step by 0.
int get_downsample_factor(DF_Resolution_t resolution) {
    switch (resolution) {
        case DF_RES_FULL: return 1;
        case DF_RES_HALF: return 2;
        case DF_RES_QUARTER: return 4;
        default: return 0;
    }
}

void DownSamplePlanarYUV(DF_Resolution_t resolution, DF_BufferFieldOrder_t layout, const short* planes,
                         unsigned char* out, unsigned long lumaWidth) {
    if (resolution != DF_RES_HALF && resolution != DF_RES_QUARTER) return;
    if (planes == nullptr || out == nullptr) return;
    const size_t f = size_t(get_downsample_factor(resolution));
    const size_t q = size_t(FirstKeptLine(layout));
    // Every byte written lies at or before the sample it comes from, so the
    // destination may be the source's own memory.
    auto take = [&](const short* plane, size_t width) {
        for (size_t line = q; line < kLines; line += f) {
            const short* src = plane + line * width;
            // Samples drop their two low bits and are cast to a byte, so 1023 becomes 255.
            for (size_t x = 0; x < width / f; ++x) *out++ = static_cast<unsigned char>(src[x * f] >> 2);
        }
    };
    const size_t w = lumaWidth;
    take(planes, w);
    // A luma width of 0 or 1 leaves no chroma of nonzero width, so only luma is written.
    if (w <= 1) return;
    // `out` keeps advancing, so the Cb bytes follow the luma bytes directly, and the Cr bytes
    // follow the Cb bytes.
    take(planes + kLines * w, w / 2);
    take(planes + kLines * w + kLines * (w / 2), w / 2);
}

void DownSampleMBYUV(DF_Resolution_t resolution, DF_BufferFieldOrder_t layout, short* mbData, short*,
                     unsigned long mbCount) {
    if (resolution != DF_RES_HALF && resolution != DF_RES_QUARTER) return;
    if (mbData == nullptr) return;
    const int f = get_downsample_factor(resolution);
    const int q = FirstKeptLine(layout);
    // At half resolution 4 samples are kept per line; at quarter, 2.
    const int perRow = 8 / f;
    for (size_t b = 0; b < size_t(mbCount) * 8; ++b) {
        short* block = mbData + 64 * b;
        int i = 0;
        for (int row = q; row < 8; row += f, ++i) {
            // Each write index i*perRow+j is at most the read index row*8+j*f, since row >= i*f.
            // Both indices only grow, so in-place packing never overwrites a sample still to be
            // read.
            for (int j = 0; j < perRow; ++j) block[i * perRow + j] = block[row * 8 + j * f];
        }
    }
}

void ReduceFieldMBYUV(DF_Resolution_t resolution, DF_BufferFieldOrder_t layout, short* mbData,
                      unsigned long mbCount) {
    if (resolution != DF_RES_HALF && resolution != DF_RES_QUARTER) return;
    if (mbData == nullptr) return;
    const int f = get_downsample_factor(resolution);
    const int q = FirstKeptLine(layout);
    const int side = 8 / f;                  // output lines and samples per block line
    const int fieldLines = f / 2;            // field lines behind one output line
    const int shift = f == 2 ? 1 : 3;        // log2 of the samples behind one output sample
    for (size_t b = 0; b < size_t(mbCount) * 8; ++b) {
        short* block = mbData + 64 * b;
        short out[16];
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < side; ++j) {
                int32_t sum = 0;
                for (int k = 0; k < fieldLines; ++k) {
                    const short* line = block + 8 * (q + 2 * (i * fieldLines + k)) + j * f;
                    for (int x = 0; x < f; ++x) sum += line[x];
                }
                // The mean is rounded to nearest. Half sums 2 samples (add 1, shift 1); quarter
                // sums 2 lines of 4, 8 samples (add 4, shift 3).
                out[i * side + j] = short((sum + (1 << (shift - 1))) >> shift);
            }
        }
        // Only side*side results (16 at half, 4 at quarter) are copied back; the rest of the block
        // keeps its old samples.
        std::memcpy(block, out, sizeof(short) * size_t(side * side));
    }
}

}  // namespace vog
