/*
 * Quantisation helpers and scale rules of the model rate-control path: index lookup and
 * nearest-scale choice over Quant_Levels_RD, inversion of the rate model exp(A + B ln Q), building
 * of per-scale multiplier rows and their use on one block. The last three functions move the
 * field's per-macroblock table pointers between a ModelFieldTables and the job record's slots, and
 * StoreModelTables undoes ModelTablesFromRecord exactly.
 */
#include "encoder/ModelMBCoder.h"

#include <cmath>

namespace vog {
namespace {

// double -> int32 truncating toward zero, held inside the 32-bit range.
int32_t TruncI32(double v) {
    // NaN fails every comparison, so it is caught first and gives 0.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

int QScaleToIndex(int scale) {
    if (scale >= 160) return kModelScales - 1;
    for (int k = 0; k < kModelScales; ++k)
        if (Quant_Levels_RD[k] == scale) return k;
    return 0;
}

int FindClosestQuantLevel(double x) {
    // Written as a negation so that NaN also gives scale 1.
    if (!(x > 1.0)) return 1;
    if (x > 128.0) return kModelCoarsestScale;
    int k = 1;
    while (double(Quant_Levels_RD[k]) < x) ++k;
    const double above = double(Quant_Levels_RD[k]), below = double(Quant_Levels_RD[k - 1]);
    // A strict test: at an exact tie the finer scale below is kept.
    return above - x < x - below ? Quant_Levels_RD[k] : Quant_Levels_RD[k - 1];
}

int AdjustQHatWhileTracking(double A, double B, double R) {
    // NaN in R or B also takes this exit.
    if (!(R > 0.0) || !(B < 0.0)) return kModelCoarsestScale;
    // x is ln Q, not Q: the log-scale where the model meets R.
    const double x = (std::log(R) - A) / B;
    // x <= 0 means Q <= 1, the finest scale; only NaN reaches the coarsest scale here.
    if (!(x > 0.0)) return x <= 0.0 ? 1 : kModelCoarsestScale;
    int k = 1;
    while (k < kModelScales && !(x <= double(std::log(float(Quant_Levels_RD[k]))))) ++k;
    if (k >= kModelScales - 1) return kModelCoarsestScale;
    const double low = std::exp(A + B * double(std::log(float(Quant_Levels_RD[k - 1]))));
    const double high = std::exp(A + B * double(std::log(float(Quant_Levels_RD[k]))));
    // Distances are truncated to whole bits, so gaps under one bit tie, and ties go to the coarser
    // scale.
    const int32_t dLow = TruncI32(std::fabs(R - low));
    const int32_t dHigh = TruncI32(std::fabs(R - high));
    return dLow < dHigh ? Quant_Levels_RD[k - 1] : Quant_Levels_RD[k];
}

void BuildModelQuantRows(ModelQuantRows& rows, const uint32_t* luma, const uint32_t* chroma, unsigned bitDepth) {
    rows.shift = bitDepth <= 10 ? 10 - bitDepth : 0;
    for (int r = 0; r < kModelScales; ++r) {
        const uint32_t q = Quant_Levels_RD[r];
        for (int j = 0; j < 64; ++j) {
            // Rounded division. For example, depth 8 gives shift 2, and m = 4096 with Q = 4 gives
            // (1024 + 2) / 4 = 256.
            rows.row[r][j] = ((luma[j] >> rows.shift) + (q >> 1)) / q;
            rows.row[r][64 + j] = ((chroma[j] >> rows.shift) + (q >> 1)) / q;
        }
    }
}

void QuantiseBlockModel(const int16_t* coefs, const uint32_t* multipliers, unsigned shift, uint16_t* q) {
    for (unsigned k = 0; k < 64; ++k) {
        const int32_t c = coefs[k];
        // The scaled coefficient is taken whole: a 16-bit lane would wrap for large 8-bit coefficients.
        const uint64_t magnitude = uint64_t(c < 0 ? -c : c) << shift;
        // For example, c = -300, shift 2 and multiplier 256 give 1200 x 256 >> 16 = 4.
        const uint64_t v = (magnitude * multipliers[k]) >> 16;
        q[k] = uint16_t(v > 32767 ? 32767 : v);
    }
}

bool ModelTablesComplete(const ModelFieldTables& t) {
    return t.scale1Bits != nullptr && t.scale1Copy != nullptr && t.peakLevel != nullptr && t.dcBits != nullptr &&
           t.rHat != nullptr && t.qHat != nullptr && t.saturation != nullptr && t.intercept != nullptr &&
           t.slope != nullptr && t.writtenBits != nullptr && t.flat != nullptr && t.usedScale != nullptr;
}

ModelFieldTables ModelTablesFromRecord(const __HDEncMainBodyJobStruct_t_& r) {
    ModelFieldTables t;
    t.scale1Bits = r.estimatedBits;
    t.scale1Copy = r.chosenBits;
    t.usedScale = r.quantLevels;
    // The peak-level table lives in the record's 32-bit macroblock word slot and is read back as
    // signed.
    t.peakLevel = reinterpret_cast<int32_t*>(r.mbWords);
    t.dcBits = static_cast<int32_t*>(r.words7to15[0]);
    t.rHat = static_cast<double*>(r.words7to15[1]);
    t.qHat = static_cast<double*>(r.words7to15[2]);
    t.saturation = static_cast<float*>(r.words7to15[3]);
    t.intercept = static_cast<double*>(r.words7to15[4]);
    t.slope = static_cast<double*>(r.words7to15[5]);
    t.writtenBits = static_cast<int32_t*>(r.words7to15[6]);
    t.flat = static_cast<uint8_t*>(r.words7to15[7]);
    return t;
}

void StoreModelTables(__HDEncMainBodyJobStruct_t_& r, const ModelFieldTables& t) {
    r.estimatedBits = t.scale1Bits;
    r.chosenBits = t.scale1Copy;
    r.quantLevels = t.usedScale;
    r.mbWords = reinterpret_cast<uint32_t*>(t.peakLevel);
    r.words7to15[0] = t.dcBits;
    r.words7to15[1] = t.rHat;
    r.words7to15[2] = t.qHat;
    r.words7to15[3] = t.saturation;
    r.words7to15[4] = t.intercept;
    r.words7to15[5] = t.slope;
    r.words7to15[6] = t.writtenBits;
    r.words7to15[7] = t.flat;
}

}  // namespace vog
