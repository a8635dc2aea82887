// Formatter framework: the common base of every pixel formatter and colour
// converter, and the two faces through which the engines reach the input and
// output formatters.
#ifndef VOG_FORMATTER_FORMATTER_H
#define VOG_FORMATTER_FORMATTER_H

#include <cstddef>
#include <cstdint>

#include "Common/InputOutPutFormater/framework/FormattingStructs.h"
#include "sdk/codec/CodecDescriptions.h"

namespace vog {

// Status codes shared by every formatter operation.
enum FormatterStatus : int32_t {
    kFmtSuccess = 0,
    kFmtNotConfigured = -1,
    kFmtNullBuffer = -2,
    kFmtUnsupportedStructure = -3,
    kFmtLineBufferAlloc = -4,
    kFmtOddWidth = -5,
    kFmtNotProvided = -8,           // operation not provided, or colour conversion failed
    kFmtOrderNotProvided = 3,       // component order or mode not provided
    kFmtSimdModeNotProvided = 12,   // structure or mode not provided by a SIMD second path
};

// Vectors of the SIMD constant block, in block order.
enum FormatterVector : int {
    kVecRange = 0,           // u16 x 8: white - black
    kVecBlack256,            // u32 x 4: black x 256
    kVecLumaRecipQ18Low,     // u16 x 8: low half of 2^18 / range
    kVecBlackRatio,          // u32 x 4: black x 2^26 / range
    kVecChromaAnd64,         // u16 pairs (chroma excursion, 64)
    kVecLumaRecipRounded,    // u16 x 8: (range / 2 + 2^(sY+8)) / range
    kVecBlackImage,          // u16 x 8: black x 64
    kVecLumaRounding,        // u32 x 4: 2^(sY-1)
    kVecChromaRecip,         // u16 x 8: (C / 2 + 2^(sC+7)) / C, 0 when C is 0
    kVecChromaCentre,        // u16 x 8: 8192
    kVecChromaRounding,      // u32 x 4: 2^(sC-1)
    kVecLumaCode1,           // s16 x 8: signed 2.14 image of luma code 1
    kVecLumaCode254,         // s16 x 8: ... of luma code 254
    kVecChromaCode1,         // s16 x 8: ... of chroma code 1
    kVecChromaCode254,       // s16 x 8: ... of chroma code 254
    kFormatterVectorCount
};
constexpr std::size_t kFormatterConstantBytes = 16 * kFormatterVectorCount;  // 240

constexpr int kBlockOffsetEntries = 20;

class Formatter {
public:
    Formatter();
    virtual ~Formatter();
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    // Copies the description and derives the level constants, the SIMD
    // constant block and the block-offset table. A null description is ignored.
    void SetParameters(const FormatterInfo_t* info);
    void SetRowBytes(uint32_t rowBytes);
    void SetInterFieldGap(uint32_t bytes);

    // Vector i of the 16-byte aligned constant block.
    const uint8_t* ConstantVector(int i) const { return simdConstants + 16 * i; }

    // Copied from the description.
    uint32_t samplingMode = 0;      // 1 for 4:2:2; 1, 2 or 4 for the 4:4:4 family
    uint32_t pictureStructure = 0;  // DF_BufferFieldOrder_t
    uint32_t componentOrder = 0;
    uint32_t resolution = 0;        // 1, 2 or 4
    uint32_t colorSpace = 0;        // also the colour converters' conversion mode
    uint8_t bitDepth = 0;
    uint32_t srcRowBytes = 0;
    uint32_t dstRowBytes = 0;
    uint32_t interFieldGap = 0;
    uint16_t lines = 0;             // frame lines
    uint16_t width = 0;
    uint16_t mbRows = 0;
    uint16_t mbColumns = 0;
    uint16_t paddingLines = 0;      // lines of the last macroblock row below the picture
    // Set by each output formatter before SetOutBufParams.
    uint8_t samplesPerPixel = 0;
    uint8_t spareByte = 0;
    // Written by SetOutBufParams, in samples.
    uint32_t secondFieldOffset = 0;
    uint32_t pitch = 0;
    uint32_t spareWords[2] = {0, 0};
    uint32_t onePicture = 1;
    uint32_t blockLayoutType = 0;
    uint16_t blockOffsets[kBlockOffsetEntries] = {};  // in units of 8 samples
    uint32_t colorConversion = 0;
    uint32_t matrixSelector = 0;
    uint16_t clipLimits[4] = {0, 0, 0, 0};  // first high, first low, second high, second low
    uint16_t matrixIndex = 0;
    uint32_t modeWord = 2;          // input formatters: planar sample size
    uint32_t flag = 0;
    uint32_t reserved[2] = {0, 0};
    uint16_t blackLevel = 0;
    uint16_t whiteLevel = 0;
    uint16_t chromaExcursion = 0;
    uint32_t compactPlanes = 0;     // semi-planar lines at half and quarter resolution one width apart

    // Derived from the levels.
    uint32_t range = 0;
    uint32_t lumaBias = 0;
    uint32_t lumaRecipQ18 = 0;
    uint32_t blackRatio = 0;
    uint32_t chromaRecipQ22 = 0;
    uint32_t chromaRecipQ37 = 0;
    uint32_t lumaShift = 0;
    uint32_t chromaShift = 0;
    uint8_t* simdConstants = nullptr;  // kFormatterConstantBytes, 16-byte aligned, owned
    uint16_t lumaRecip = 0;
    uint16_t blackImage = 0;
    uint16_t lumaRounding = 0;
    uint16_t chromaRecip = 0;
    uint16_t chromaCentre = 0;
    uint16_t chromaRounding = 0;

private:
    void DeriveLevelConstants();
    void FillBlockOffsets();
};

class CDCTInputFormatter : public Formatter {
public:
    CDCTInputFormatter() = default;
    ~CDCTInputFormatter() override = default;

    virtual int32_t ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* mbData, unsigned long,
                                                     unsigned long mbCount, InPutFormattingStruct* opts);
    virtual int32_t ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* mbData, unsigned long pixels,
                                                      InPutFormattingStruct* opts);
    virtual int32_t ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* planes, unsigned long firstLine,
                                                         unsigned long lineCount, InPutFormattingStruct* opts);

    // Configures the formatter and makes it ready; -2 for a null description.
    int32_t InputDataFormatSetParameters(const FormatterInfo_t* info);

    uint32_t ready = 0;
};

class CDCTOutputFormatter : public Formatter {
public:
    CDCTOutputFormatter();
    ~CDCTOutputFormatter() override;

    // Configures the formatter and sizes its line buffers. The formatter is
    // ready only when everything succeeded: -2 for a null description, -4
    // when a line buffer cannot be had.
    virtual int32_t OutputDataFormatSetParameters(const FormatterInfo_t* info);
    virtual int32_t ExtractInterleavedDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long first,
                                                     unsigned long mbCount, OutPutFormattingStruct* opts);
    virtual int32_t ExtractInterleavedDataFromMBData2(uint8_t* mbData, uint8_t* dst, unsigned long pixels,
                                                      OutPutFormattingStruct* opts);
    virtual int32_t ExtractPlanarDataFromMBData(uint8_t* mbData, uint8_t* dst, unsigned long, unsigned long,
                                                OutPutFormattingStruct* opts);
    virtual int32_t ExtractInterleavedDataFromPlanarData(uint8_t* yLine, uint8_t* cbLine, uint8_t* crLine,
                                                         uint8_t* dst, unsigned long firstLine,
                                                         unsigned long lineCount, OutPutFormattingStruct* opts);
    virtual int32_t ExtractInterleavedDataFromMixedPlanarData(uint8_t* yLine, uint8_t* cbcrLine, uint8_t* dst,
                                                              unsigned long, unsigned long,
                                                              OutPutFormattingStruct* opts);

    // Stepping of one extract call, from the configuration, the call options
    // (which may be null) and the bytes per output sample; answers 0.
    int32_t SetOutBufParams(const OutPutFormattingStruct* opts, uint8_t bytesPerSample);

    // Test seam: the allocator the line buffers are resized with (realloc
    // semantics). Answers the previous one; null restores the C allocator.
    using LineRealloc = void* (*)(void*, std::size_t);
    static LineRealloc SetLineReallocForTest(LineRealloc fn);
    // Resizes a block of a formatter's own with the line-buffer allocator
    // (so the seam above reaches it); null when it cannot be had, the old
    // block then still valid.
    static void* ResizeLineBlock(void* block, std::size_t bytes);

    uint32_t ready = 0;
    // Stepping, written by SetOutBufParams.
    uint16_t reducedField = 0;   // reduced-resolution single-field walk
    uint16_t upperRows = 0;      // sample rows taken from the upper 8-row half
    uint16_t lowerRows = 0;      // ... and from the lower half
    uint16_t rowStep = 1;        // increment through source rows
    uint16_t columnStep = 1;     // increment through chroma columns
    uint16_t parityOffset = 0;   // added to a row index before its parity selects the field
    uint16_t rowDivisor = 1;     // maps a source row to an output line
    uint16_t firstRow = 0;
    uint16_t lineStep = 0;       // multiplier of the output line index
    uint16_t blockRowShift = 0;  // scales the offset of a row inside a reduced block
    uint16_t samplesPerMB = 0;   // output width of one macroblock in samples
    uint16_t componentPos[4] = {0, 0, 0, 0};  // filled by the concrete classes
    uint32_t secondFieldFlag = 0;
    uint32_t upperRowsFieldSelect = 0;
    uint32_t lowerRowsFieldSelect = 0;
    // Line buffers (C allocator) and their 16-byte aligned views.
    uint8_t* lumaLineBuffer = nullptr;
    uint8_t* cbLineBuffer = nullptr;
    uint8_t* crLineBuffer = nullptr;
    uint8_t* lumaLine = nullptr;
    uint8_t* cbLine = nullptr;
    uint8_t* crLine = nullptr;

private:
    void ReleaseLineBuffers();
};

}  // namespace vog

#endif
