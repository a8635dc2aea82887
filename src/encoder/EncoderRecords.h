// Records shared by the frame encoder and its three job stages: the
// initialisation record the SDK object fills, the resource record of each
// stage (one per encoder, read by every handler of the stage), the job
// record of each stage (one per job, refilled for every frame) and the
// constant tables of the rate-distortion path.
#ifndef VOG_ENCODER_ENCODERRECORDS_H
#define VOG_ENCODER_ENCODERRECORDS_H

#include <cstdint>

#include "format/FrameLayout.h"
#include "resample/ResampleData.h"
#include "sdk/codec/CodecDescriptions.h"
#include "sdk/codec/CompInfo.h"
#include "sdk/types/DF_Types.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/codec/UncompInfo.h"

namespace vog {

class HDBitStreamGen;

// Rate-control path of the stage handlers. The encoder always runs 1; stages
// 2 and 3 take any non-zero value as 1.
enum _RateControlType : int32_t {
    kRateControlModel = 0,
    kRateControlRD = 1,
};

// Scan of the source as stage 1 sees it.
enum Source_scan_type : int32_t {
    kSourceProgressive = 0,
    kSourceInterlaced = 1,
};

// Quantiser levels of the rate-distortion path: level L divides by 2^L.
constexpr int kQuantLevels = 11;
constexpr int kCoarsestQuantLevel = kQuantLevels - 1;
// The one-picture interlaced thin-raster profile stores its scale in 10 bits,
// which cannot hold 1024: its coarsest level is 9.
constexpr uint32_t kIdScaleLimited = 1260;
inline int CoarsestQuantLevel(uint32_t compressionID) {
    return compressionID == kIdScaleLimited ? kCoarsestQuantLevel - 1 : kCoarsestQuantLevel;
}

// Magnitude classes of the coefficient statistics.
constexpr int kStatClasses = 14;

// Scales of the rows of the quantiser reciprocal table.
constexpr int kQuantTableRows = 16;
constexpr int kQuantTableRowEntries = 128;  // 64 luma, then 64 chroma
constexpr uint16_t Quant_Levels_RD[kQuantTableRows] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16, 20, 24, 32, 64, 128};

// Sizes of the bit-length tables.
constexpr int kACBitLengthEntries = 257;
constexpr int kRunBitLengthEntries = 63;

// What the SDK encoder object hands the engine; filled for every set-up.
struct __EncoderInitialize__struct_t_ {
    const struct_vc_id* profile = nullptr;          // the SDK object's completed copy
    const uint32_t* lumaReciprocals = nullptr;      // 64, zig-zag order
    const uint32_t* chromaReciprocals = nullptr;    // 64, zig-zag order
    const uint32_t* dcCodes = nullptr;              // entry of difference 0; index with the difference
    uint8_t resampling = 0;                         // coded width differs from the picture width
    const ICodecResampleData_t* resampleData = nullptr;
    const DCTInfo_t* dctInfo = nullptr;
    const FormatterInfo_t* formatterInfo = nullptr;
    uint16_t pixelPatternLength = 0;
    uint32_t threadCount = 1;
    uint32_t componentType = 0;                     // DF_ComponentType_t of the client buffer
    uint16_t bitDepth = 0;                          // coding depth: 8, 10 or 12
    uint32_t unused = 0;
    const UncompInfo_t* uncompInfo = nullptr;
    const CompInfo_t* compInfo = nullptr;
    Vog_Compression_Type compressionType = kCompressionStandard;
    uint32_t rgbCoded = 0;                          // the profile codes RGB 4:4:4
    uint8_t zero = 0;
    uint32_t colourTransformBypass = 0;             // 1 unless the client orders are RGB
    ColorVolume colorVolume = 0;
};

// Stage 1: one record, given to every handler.
struct __InputFormattingFDCT_Res__struct_t_ {
    uint32_t mbColumns32 = 0;
    const DCTInfo_t* dctInfo = nullptr;
    const ICodecResampleData_t* resampleData = nullptr;
    const FormatterInfo_t* formatterInfo = nullptr;
    uint32_t linesPerMBRow = 16;
    uint16_t mbRowsPerField = 0;
    uint16_t mbColumns = 0;
    const uint32_t* lumaReciprocals = nullptr;
    const uint32_t* chromaReciprocals = nullptr;
    const uint32_t* dcCodes = nullptr;
    const struct_vc_id* profile = nullptr;
    const uint8_t* acBitLengths = nullptr;
    const uint8_t* runBitLengths = nullptr;
    Vog_Compression_Type compressionType = kCompressionStandard;
    uint32_t rgbCoded = 0;
    ColorVolume colorVolume = 0;
};

// Stage 2: one record; the paired stage-3 handler is rewritten before each
// stage-2 handler is initialised.
struct __HDEncMainBodyResStruct_t_ {
    uint32_t mbColumns32 = 0;
    uint16_t mbRowsPerField = 0;
    uint16_t mbColumns = 0;
    uint32_t targetBitsPerJob = 0;   // picture budget / jobs per field
    uint32_t mbsPerJob = 0;          // coding unit: MBs per field / jobs per field
    uint32_t jobsPerField = 0;
    HDBitStreamGen* pairedBitStreamGen = nullptr;
    const uint32_t* lumaReciprocals = nullptr;
    const uint32_t* chromaReciprocals = nullptr;
    const uint32_t* dcCodes = nullptr;
    const struct_vc_id* profile = nullptr;
    const uint8_t* acBitLengths = nullptr;
    const uint8_t* runBitLengths = nullptr;
    Vog_Compression_Type compressionType = kCompressionStandard;
    uint32_t pictureWidth = 0;
    uint32_t pictureHeight = 0;
    // The quantiser reciprocal table, so that exact counts quantise as stage 3 does.
    const uint16_t* quantReciprocals = nullptr;
};

// Stage 3: one record, given to every handler.
struct __BitStreamGenResStruct_t_ {
    const struct_vc_id* profile = nullptr;
    uint32_t mbColumns32 = 0;
    uint32_t mbRowsPerField32 = 0;
    const uint32_t* lumaReciprocals = nullptr;
    const uint32_t* chromaReciprocals = nullptr;
    const uint32_t* dcCodes = nullptr;
    const uint16_t* quantReciprocals = nullptr;  // 16 rows of 128, rows 256 bytes apart
    uint16_t mbRowsPerField = 0;
    uint16_t mbColumns = 0;
    Vog_Compression_Type compressionType = kCompressionStandard;
    uint32_t interlaced = 0;
};

// Stage 1, one per job. The table positions are cursors: stage 1 moves each
// one it uses past the rows it produced.
struct __InputFormattingFDCT_Job__struct_t_ {
    short* coefficients = nullptr;            // coefficient buffer, job's first macroblock
    short* colourTransformBuffer = nullptr;
    uint32_t planeFill = 0;                   // 1: macroblock lines 12-15 of the resampled path get a constant
    uint8_t optionByte = 0;
    uint32_t noLevelShift = 0;
    uint8_t* lowBitsSource = nullptr;         // split 10-bit layout: the 2-bit plane row
    uint8_t* imageSource = nullptr;           // the job's first source row
    uint16_t* estimatedBits = nullptr;        // 11 per MB
    uint8_t* lastCoefficient = nullptr;       // one per block
    uint16_t* dcBits = nullptr;               // 1 per MB
    uint16_t* coefStats = nullptr;            // 14 per MB
    uint32_t sourceBytesPerRow = 0;           // source bytes per macroblock row
    uint8_t lastJob = 0;                      // last job of its field: its last row may be partial
    uint8_t splitLayout = 0;                  // component type 0x40
    uint32_t rows = 0;
    uint32_t* colourTransformFlags = nullptr;
    uint32_t* fieldModeFlags = nullptr;
    uint32_t colourTransformBypass = 0;
};

// Stage 2, one per job; handed on to the paired stage-3 handler. Every table
// position is the start of the job's field; the jobs of a field share it.
struct __HDEncMainBodyJobStruct_t_ {
    short* coefficients = nullptr;    // word 0
    uint32_t clearedWord = 0;         // word 1
    uint16_t* estimatedBits = nullptr;  // word 2: 11 per MB
    uint16_t* quantLevels = nullptr;    // word 3: 1 per MB
    uint16_t* chosenBits = nullptr;     // word 4: 1 per MB
    void* word5 = nullptr;
    uint32_t* mbWords = nullptr;        // word 6: model path only
    void* words7to15[9] = {};           // model path only
    uint16_t* dcBits = nullptr;         // word 16
    uint16_t* coefStats = nullptr;      // word 17
    void* word18 = nullptr;
    uint8_t* lastCoefficient = nullptr;  // word 19: 12 per MB
    uint8_t* levelLimits = nullptr;      // word 20: lowest and highest level, 2 per MB
};

// Stage 3, one per job.
struct __BitStreamGenJobStruct_t_ {
    short* coefficients = nullptr;     // job's first macroblock
    uint32_t clearedWord = 0;
    uint8_t* dataStart = nullptr;      // the field's first byte after its header
    uint32_t bytesWritten = 0;         // model path only
    uint16_t* quantLevels = nullptr;   // job's first macroblock
    uint8_t* lastCoefficient = nullptr;
    uint32_t* rowOffsets = nullptr;    // job's first row: byte offset from dataStart
    uint32_t rows = 0;
    uint32_t* colourTransformFlags = nullptr;
    uint32_t* fieldModeFlags = nullptr;
    // Job's first row in the row end table: the offset from dataStart where
    // the row's room ends. A row must not be written past it.
    uint32_t* rowEnds = nullptr;
};

}  // namespace vog

#endif
