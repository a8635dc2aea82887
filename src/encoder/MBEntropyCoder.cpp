/*
 * Fills the coder tables from a profile entry and the reciprocal weights, builds the 12-bit
 * macroblock header, and gives the reference helpers: level-0 quantisation, the DC predictors
 * carried over from the previous macroblock, and an exact bit count. That count runs the shared
 * body template through a BitCounter, so it matches what the row writer would emit.
 */
#include "encoder/MBEntropyCoder.h"

#include <algorithm>

namespace vog {
namespace {

// A reciprocal with the top bit set reads as negative: 0x80000000 becomes -536870912 after the
// shift and is clamped to 0.
int16_t Multiplier(uint32_t reciprocal) {
    // The reciprocal is read as signed 32-bit; floor(m / 4) kept to 0..32767
    // (a negative multiplier would make magnitudes negative).
    const int32_t m = static_cast<int32_t>(reciprocal) >> 2;
    return static_cast<int16_t>(std::clamp<int32_t>(m, 0, 32767));
}

}  // namespace

int32_t InitMBCoderTables(MBCoderTables& t, const struct_vc_id* profile, const uint32_t* dcCodeTable,
                          const uint32_t* lumaReciprocals, const uint32_t* chromaReciprocals, uint32_t family,
                          bool interlaced) {
    if (profile == nullptr || dcCodeTable == nullptr || lumaReciprocals == nullptr || chromaReciprocals == nullptr)
        return -8;
    if (profile->bitDepth != 8 && profile->bitDepth != 10) return -35;
    t.levelCodes = profile->levelCodes;
    t.levelCodesWithRun = profile->levelCodesWithRun;
    t.runCodes = profile->runCodes;
    t.dcCodes = dcCodeTable;
    // Bit depth 8 gives escapeBits 4 and maxMagnitude 64 << 4 = 1024; bit depth 10 gives 6 and
    // 4096.
    t.dcLimit = profile->bitDepth == 8 ? 2047 : 8191;
    t.escapeBits = profile->bitDepth - 4u;
    t.maxMagnitude = 64u << t.escapeBits;
    t.family = family;
    t.blocks = family == kCompressionVog444 ? 12 : 8;
    t.fieldModeHeader = family == kCompressionVog100 && interlaced;
    // With the 10-bit scale field, level 10 (scale 1024) would be masked to 0, so level 9 (scale
    // 512) is the highest.
    t.maxLevel = t.fieldModeHeader ? kQuantLevelCount - 2 : kQuantLevelCount - 1;
    for (unsigned k = 0; k < 64; ++k) {
        t.lumaMultipliers[k] = Multiplier(lumaReciprocals[k]);
        t.chromaMultipliers[k] = Multiplier(chromaReciprocals[k]);
    }
    return 0;
}

uint32_t MacroblockHeader(const MBCoderTables& t, unsigned level, uint32_t flag) {
    const uint32_t scale = 1u << EffectiveLevel(t, level);
    // Field mode puts the flag at bit 11 and the scale in bits 1..10. Otherwise the scale takes
    // bits 1..11, and bit 0 is set only for 4:4:4 with a zero flag. For example, level 3 gives
    // scale 8 and header 16.
    if (t.fieldModeHeader) return ((flag != 0 ? 1u : 0u) << 11) | ((scale & 0x3FF) << 1);
    uint32_t header = (scale & 0x7FF) << 1;
    if (t.family == kCompressionVog444 && flag == 0) header |= 1;
    return header;
}

const CodingBlock* CodingOrder(const MBCoderTables& t) { return t.blocks == 12 ? kOrder444 : kOrder422; }

void QuantiseBlockLevel0(const int16_t* coefs, const int16_t* multipliers, uint16_t* q0) {
    for (unsigned k = 0; k < 64; ++k) {
        const int32_t c = coefs[k];
        const uint32_t magnitude = static_cast<uint32_t>(c < 0 ? -c : c);  // up to 32768
        // floor(4|c| M / 65536) = floor(|c| M / 16384); at most 65534.
        q0[k] = static_cast<uint16_t>((magnitude * static_cast<uint32_t>(multipliers[k])) >> 14);
    }
}

void PredictorsAfter(const MBCoderTables& t, const int16_t* previousMB, int16_t predictors[3]) {
    predictors[0] = predictors[1] = predictors[2] = 0;
    if (previousMB == nullptr) return;
    const CodingBlock* order = CodingOrder(t);
    // Blocks of one class overwrite each other in coding order, so each predictor ends as that
    // class's last DC.
    for (unsigned p = 0; p < t.blocks; ++p) predictors[order[p].predictor] = previousMB[64 * order[p].stored];
}

uint32_t CountMacroblockBits(const MBCoderTables& t, const int16_t* mb, const int16_t* previousMB, unsigned level,
                             const uint8_t* lastCoef) {
    int16_t predictors[3];
    PredictorsAfter(t, previousMB, predictors);
    BitCounter counter;
    CodeMacroblockBody(counter, t, mb, level, lastCoef, predictors);
    return counter.bits;
}

}  // namespace vog
