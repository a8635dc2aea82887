// Descriptions built by the SDK base object and copied by formatters and transforms.
#ifndef VOG_SDK_CODECDESCRIPTIONS_H
#define VOG_SDK_CODECDESCRIPTIONS_H

#include <cstdint>

#include "sdk/types/DF_Types.h"

// Configuration of one pixel formatter, built by the SDK base object and
// copied by Formatter::SetParameters. Levels are in 8-bit code units.
struct FormatterInfo_t {
    virtual ~FormatterInfo_t() = default;

    uint32_t samplingMode = 0;      // 1 4:2:2, 2 4:4:4 (components word for "Vog444")
    uint32_t pictureStructure = 0;  // DF_BufferFieldOrder_t of the buffer
    uint32_t widthSource = 0;
    uint32_t componentOrder = 0;    // internal order
    uint32_t resolution = 0;        // 1, 2 or 4
    uint16_t clipLimits[4] = {0, 0, 0, 0};  // upper, lower, upper, lower
    uint8_t bitDepth = 0;
    uint32_t srcRowBytes = 0;       // encoding
    uint32_t dstRowBytes = 0;       // decoding
    uint32_t interFieldGap = 0;
    uint16_t lines = 0;             // frame height
    uint16_t width = 0;             // samples per line
    uint16_t mbRows = 0;            // per field or picture
    uint16_t mbColumns = 0;
    uint16_t paddingLines = 0;      // lines of the last macroblock row below the picture
    uint32_t onePicture = 1;
    uint32_t reserved0 = 0;
    uint32_t blockLayoutType = 0;   // always 7
    uint32_t colorConversion = 0;   // 1 when the colour space is 4 (Rec.601)
    uint32_t colorSpace = 0;
    uint32_t matrixSelector = 0;
    uint16_t matrixIndex = 0;       // row of the semi-planar RGB coefficient table; always 0
    uint32_t modeWord = 2;          // planar sample size: 1 8-bit, 2 16-bit, 3 32-bit
    _zelBool flag = 0;              // 1 decoders, 0 encoders
    uint32_t reserved2[2] = {0, 0};
    uint16_t blackLevel = 16;
    uint16_t whiteLevel = 235;
    uint16_t chromaExcursion = 112;
    uint32_t compactPlanes = 0;     // 1: reduced semi-planar lines one picture width apart, not two
};

// Transform configuration, built by the SDK base object and copied by the
// forward and inverse transforms when they are configured.
struct DCTInfo_t {
    uint8_t scanOrder = 0;          // 1: coefficients in zig-zag order
    uint8_t secondFlag = 0;         // copied only
    uint32_t fieldLayout = 0;       // DF_BufferFieldOrder_t of the buffer
    uint32_t resolution = 0;
    uint32_t onePicture = 0;
    uint32_t planarOutput = 0;      // resampled path
    uint32_t linesPerMB = 0;        // lines of one macroblock row in the planes
    int32_t planeWidth = 0;         // coded luma samples per plane line
    uint32_t reserved[3] = {0, 0, 0};
    uint32_t weightMode = 0;        // 0: no dequantisation inside the transform
    const uint16_t* lumaWeights = nullptr;
    const uint16_t* chromaWeights = nullptr;
    uint32_t blocksPerMB = 0;       // 8, or 12 for RGB 4:4:4
    uint32_t mismatchControl = 0;
    uint32_t coefficientOrder = 0;
    uint32_t coefficientClamp = 0;  // 1 from the set-up
    uint32_t signedOutput = 0;
    uint32_t inputOrder = 0;        // 0: the decoder's bit-reversed layout
};

#endif
