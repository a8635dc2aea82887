// Quantisation statistics of macroblocks (bits, peak level, reconstruction
// error and magnitude classes at a scale) and their text dumps, a tool for
// studying the bit model rather than part of coding.
#include <algorithm>
#include <cstdio>

#include "encoder/HDBitStreamGen.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Reconstruction weights in scan order.
constexpr int32_t wMatZZ[64] = {
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
    37, 32, 32, 32, 32, 32, 33, 32, 32, 32, 32, 32, 33, 34, 37, 36, 32, 32, 32, 33, 34, 37,
    36, 34, 35, 36, 39, 44, 40, 40, 39, 39, 44, 43, 43, 51, 56, 50, 49, 60, 61, 70,
};

// The counters are cumulative: a level of 5 exceeds thresholds 0, 1, 2 and 4, so it adds one to
// each of the first four.
constexpr uint32_t kClassThresholds[9] = {0, 1, 2, 4, 8, 16, 32, 64, 128};
// GetMBStats prints one column per scale, in this order.
constexpr int kStatScales[8] = {1, 2, 4, 8, 16, 32, 64, 128};

}  // namespace

// Component of a stored block and whether it takes the chroma weights.
static unsigned StatComponent(unsigned blocks, unsigned b) {
    // With 12 blocks, b%6/2 maps blocks 0–1, 2–3 and 4–5 to components 0, 1 and 2, repeating for
    // 6–11. With 8 blocks, 0–3, 4–5 and 6–7 map to components 0, 1 and 2.
    if (blocks == 12) return (b % 6) / 2;
    return b < 4 ? 0u : b < 6 ? 1u : 2u;
}

// Level = ((weight + q/2)/q · |c|) >> 16. With weight 65536, q 4 and |c| 40 this gives 16384·40 >>
// 16 = 10. Reconstruction uses w = 32·4 = 128, so y = (64 + 1280 + 16)/32 = 42, an error of 2 and
// a squared error of 4.
uint32_t HDBitStreamGen::HDquantIntraBlkStats(const short* mb, uint32_t mbIndex, float* peak, int* dcBits,
                                              int* eobBits, int qscale, int16_t dcPreds[3], uint64_t* distortion) {
    const unsigned blocks = m_tables.blocks;
    const uint32_t q = uint32_t(std::max(qscale, 1));
    const bool inTables = m_modelReady && mbIndex < MacroblockCount();
    uint32_t peakLevel = 0;
    uint64_t error = 0;
    BitCounter dc, ac;
    uint16_t levels[64];
    for (unsigned b = 0; b < blocks; ++b) {
        const int16_t* coefs = mb + 64 * b;
        // Only 8-block macroblocks switch to the chroma weights; 12-block ones use the luma
        // weights throughout.
        const bool chroma = blocks == 8 && b >= 4;
        const uint32_t* weights = chroma ? m_chromaReciprocals : m_lumaReciprocals;
        // The DC coefficient is not quantised here; CodeDC codes it separately.
        levels[0] = 0;
        for (unsigned k = 1; k < 64; ++k) {
            const int32_t c = coefs[k];
            const uint64_t magnitude = uint64_t(c < 0 ? -c : c);
            const uint64_t v = ((uint64_t(weights[k]) + q / 2) / q * magnitude) >> 16;
            levels[k] = uint16_t(std::min<uint64_t>(v, 32767));
            if (c == 0) continue;
            // Only nonzero coefficients set the peak and add error. The peak is kept as level + 1.
            peakLevel = std::max<uint32_t>(peakLevel, uint32_t(std::min<uint64_t>(v + 1, UINT32_MAX)));
            const int64_t w = int64_t(wMatZZ[k]) * q;
            const int64_t y = (w / 2 + int64_t(v) * w + (w == 32 ? 0 : 16)) / 32;
            const int64_t d = int64_t(magnitude) - y;
            error += uint64_t(d * d);
        }
        CodeDC(dc, m_tables, coefs[0], dcPreds[StatComponent(blocks, b)]);
        CodeBlockAC(ac, m_tables, levels, coefs, 0, LastNonZero(levels, 0, 63));
    }
    const uint32_t total = dc.bits + ac.bits;
    // The tables are updated only for a macroblock of a ready field, so dump calls on other data
    // leave them as they are.
    if (inTables) {
        m_model.peakLevel[mbIndex] = int32_t(std::min<uint32_t>(peakLevel, INT32_MAX));
        m_model.scale1Bits[mbIndex] = uint16_t(std::min<uint32_t>(total, UINT16_MAX));
    }
    if (dcBits != nullptr) *dcBits = int(dc.bits);
    // End-of-block bits are one code length per block.
    if (eobBits != nullptr) *eobBits = int((m_tables.levelCodes[0] & 0xFF) * blocks);
    if (peak != nullptr) *peak = float(peakLevel);
    if (distortion != nullptr) *distortion = error;
    return total;
}

// Adds to the given counters without clearing them, so the caller zeroes them. The weights are
// applied without any scale, which is scale 1.
void HDBitStreamGen::ComputeDCTStats(const short* mb, uint16_t counts[9]) const {
    const unsigned blocks = m_tables.blocks;
    for (unsigned b = 0; b < blocks; ++b) {
        const int16_t* coefs = mb + 64 * b;
        const uint32_t* weights = blocks == 8 && b >= 4 ? m_chromaReciprocals : m_lumaReciprocals;
        for (unsigned k = 1; k < 64; ++k) {
            const int32_t c = coefs[k];
            const uint64_t v = (uint64_t(c < 0 ? -c : c) * weights[k]) >> 16;
            for (int i = 0; i < 9; ++i)
                if (v > kClassThresholds[i]) ++counts[i];
        }
    }
}

// Writes one line per macroblock to each file: the AC-only bits (total minus DC and end-of-block
// bits) at each of the eight scales, the squared error clamped to INT32_MAX, and the first eight
// class counters. Each call also overwrites the macroblock's scale-1 bit entry.
int32_t HDBitStreamGen::GetMBStats(const short* mb, uint32_t mbIndex, int16_t dcPreds[3], FILE* bitsFile,
                                   FILE* countsFile, FILE* errorFile) {
    for (int scale : kStatScales) {
        float peak = 0;
        int dcBits = 0, eobBits = 0;
        uint64_t distortion = 0;
        const uint32_t total = HDquantIntraBlkStats(mb, mbIndex, &peak, &dcBits, &eobBits, scale, dcPreds, &distortion);
        std::fprintf(bitsFile, "%d ", int(total) - dcBits - eobBits);
        std::fprintf(errorFile, "%d ", int(std::min<uint64_t>(distortion, INT32_MAX)));
    }
    std::fprintf(bitsFile, "\n");
    std::fprintf(errorFile, "\n");
    uint16_t counts[9] = {};
    ComputeDCTStats(mb, counts);
    std::fprintf(countsFile, "%d %d %d %d %d %d %d %d\n", counts[0], counts[1], counts[2], counts[3], counts[4],
                 counts[5], counts[6], counts[7]);
    // Flushing after each macroblock keeps the lines already written if a later step stops.
    std::fflush(bitsFile);
    std::fflush(countsFile);
    std::fflush(errorFile);
    return kSuccessful;
}

// Appends to three files in the working directory. If any of them fails to open, the others are
// closed and kErrInitializationFailed is returned.
int32_t HDBitStreamGen::DumpStats() {
    if (!m_ready || m_modelMB == nullptr) return kErrNoInitialization;
    FILE* bits = std::fopen("bitCostRGB.txt", "a");
    FILE* counts = std::fopen("dctStatsRGB.txt", "a");
    FILE* errors = std::fopen("quantErrRGB.txt", "a");
    if (bits == nullptr || counts == nullptr || errors == nullptr) {
        for (FILE* f : {bits, counts, errors})
            if (f != nullptr) std::fclose(f);
        return kErrInitializationFailed;
    }
    // The stride follows the coder's block count.
    const size_t mbShorts = size_t(m_tables.blocks) * 64;
    for (uint32_t r = 0, i = 0; r < m_mbRows; ++r) {
        // The DC predictors restart at each row.
        int16_t predictors[3] = {0, 0, 0};
        for (uint32_t c = 0; c < m_mbPerRow; ++c, ++i)
            GetMBStats(m_modelMB + size_t(i) * mbShorts, i, predictors, bits, counts, errors);
    }
    std::fclose(bits);
    std::fclose(counts);
    std::fclose(errors);
    return kSuccessful;
}

}  // namespace vog
