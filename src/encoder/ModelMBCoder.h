// Macroblock coding of the model rate-control path: quantisation at any of
// the 16 model scales, the scale rules, the per-macroblock tables of a field
// and the 32-bit macroblock index that addresses them. The codes themselves
// come from the shared coding template of MBEntropyCoder.h, so a macroblock
// counted here takes exactly the bits it is written with.
#ifndef VOG_ENCODER_MODELMBCODER_H
#define VOG_ENCODER_MODELMBCODER_H

#include <cstddef>
#include <cstdint>

#include "encoder/EncoderRecords.h"
#include "encoder/MBEntropyCoder.h"

namespace vog {

constexpr int kModelScales = kQuantTableRows;  // the scales of Quant_Levels_RD
constexpr int kModelCoarsestScale = 128;
constexpr unsigned kModelBlocks = 8;           // the model path codes 4:2:2 macroblocks only
constexpr size_t kModelMBShorts = kModelBlocks * 64;

// Index of a scale in Quant_Levels_RD; other values below 160 give 0 (the
// scale-1 row), larger ones the coarsest row rather than a row that is not there.
int QScaleToIndex(int scale);

// The scale of Quant_Levels_RD nearest x; a tie goes to the finer scale.
int FindClosestQuantLevel(double x);

// The scale whose prediction exp(A + B ln Q) is nearest the target R; a tie
// goes to the coarser scale. A target that is not positive, or a model that
// is not falling, gives the coarsest scale: no finer scale can be nearer.
int AdjustQHatWhileTracking(double A, double B, double R);

// Multipliers of the 16 scales, 64 luma then 64 chroma per scale in scan
// order: (floor(m / 2^(10 - depth)) + floor(Q / 2)) / Q. Held in 32 bits, so
// the finest scales of profiles with large reciprocal weights do not wrap.
struct ModelQuantRows {
    uint32_t row[kModelScales][128];
    unsigned shift = 0;  // 10 - bit depth
};
void BuildModelQuantRows(ModelQuantRows& rows, const uint32_t* lumaReciprocals, const uint32_t* chromaReciprocals,
                         unsigned bitDepth);

// Magnitudes of one block: (|c| x 2^shift x t) / 65536, at most 32767.
void QuantiseBlockModel(const int16_t* coefs, const uint32_t* multipliers, unsigned shift, uint16_t* q);

// The 12-bit header of a model macroblock: the scale in 11 bits (modulo
// 2048), then the profile's one-picture flag.
inline uint32_t ModelMacroblockHeader(int scale, bool onePicture) {
    return ((uint32_t(scale) & 0x7FF) << 1) | (onePicture ? 1u : 0u);
}

// One 4:2:2 macroblock without its header at the scale of `row` (a
// ModelQuantRows row): DC, AC and end-of-block codes of every block in
// coding order. With `withDC` false the DC codes are left out (the counter
// takes them from the model DC bit table).
template <class Sink>
inline void CodeModelMacroblock(Sink& sink, const MBCoderTables& t, const int16_t* mb, const uint32_t* row,
                                unsigned shift, int16_t predictors[3], bool withDC = true) {
    const CodingBlock* order = CodingOrder(t);
    uint16_t q[64];
    for (unsigned p = 0; p < kModelBlocks; ++p) {
        const CodingBlock& b = order[p];
        const int16_t* coefs = mb + 64 * b.stored;
        if (withDC) CodeDC(sink, t, coefs[0], predictors[b.predictor]);
        QuantiseBlockModel(coefs, row + (b.chroma ? 64 : 0), shift, q);
        CodeBlockAC(sink, t, q, coefs, 0, LastNonZero(q, 0, 63));
    }
}

// The per-macroblock tables of one field, raster order.
struct ModelFieldTables {
    uint16_t* scale1Bits = nullptr;   // scale-1 estimate, overwritten by each count
    uint16_t* scale1Copy = nullptr;   // scale-1 estimate, kept
    int32_t* peakLevel = nullptr;     // 1 + largest scale-1 AC level
    int32_t* dcBits = nullptr;
    double* rHat = nullptr;
    double* qHat = nullptr;
    float* saturation = nullptr;      // 2 x peak + 1
    double* intercept = nullptr;
    double* slope = nullptr;
    int32_t* writtenBits = nullptr;
    uint8_t* flat = nullptr;
    uint16_t* usedScale = nullptr;
};
bool ModelTablesComplete(const ModelFieldTables& t);

// The stage-2 job record carries the tables of its field in its model slots.
ModelFieldTables ModelTablesFromRecord(const __HDEncMainBodyJobStruct_t_& record);
void StoreModelTables(__HDEncMainBodyJobStruct_t_& record, const ModelFieldTables& tables);

}  // namespace vog

#endif
