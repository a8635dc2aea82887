// Macroblock-row decoder: turns one macroblock row of a coded picture into
// client pixels. The SDK decoder object owns one per worker slot, stores the
// picture's data in it before each picture and then hands it row indexes.
#ifndef VOG_DECODER_HDDECODER_H
#define VOG_DECODER_HDDECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/FormattingStructs.h"
#include "decoder/FastAcTable.h"
#include "format/FrameLayout.h"
#include "sdk/CompInfo.h"
#include "sdk/DF_Types.h"
#include "sdk/ProfileTable.h"
#include "sdk/UncompInfo.h"
#include "transform/InverseDCT.h"

namespace vog {

class CDCTOutputFormatter;
class CInverseDCT;
class CResampler;
class ColorConversionDCT;
class Factory;

// Row decoder modes.
enum : uint32_t {
    kDecodeMode422 = 0,
    kDecodeModeRGB444 = 1,
    kDecodeModeVog100 = 2,
};

class HDDecoder {
public:
    HDDecoder(const UncompInfo_t* buffer, const CompInfo_t* profile, const struct_vc_id* entry, ColorVolume volume);
    virtual ~HDDecoder();
    HDDecoder(const HDDecoder&) = delete;
    HDDecoder& operator=(const HDDecoder&) = delete;

    // Decodes the row named by rowIndex and writes its pixels: 0, -5 (the
    // row's codes are damaged or leave the row), -7 or -8 (a transform,
    // formatter or resampler failed, or one is missing).
    virtual int32_t performVLDAndIDCTAndOutputFormatting();

    // First half of the row decode: parses the row into the coefficient
    // buffer (dequantised, in the inverse transform's placement) and the
    // per-macroblock flags. 0 or -5.
    virtual int32_t DecodeRowCoefficients();

    // Copies the metadata packets of one picture header (at least the
    // header's first 356 bytes readable) that belong to the picture type
    // (1 whole frame, 2 first field, 3 second field) to `out`, behind the
    // `*used` bytes earlier calls produced; at most 256 bytes in total.
    // *used becomes the bytes produced so far, also when the walk stops
    // early. 0, or -41 when the header carries no packets.
    static int32_t ExtractMetaData(const unsigned char* header, unsigned char* out, uint32_t* used,
                                   picture_header_type type);

    // Debugging aids: coefficient rows of 12-block macroblocks from and to
    // files; nothing in decoding calls them.
    void ReadCoefs(int16_t* buffer, int mbCount, int row, int rowCount);
    void DumpCoefs(const int16_t* buffer, int mbCount);

    // ---- owned parts, reachable for configuration
    CInverseDCT* InverseTransform() const { return idct_; }
    CDCTOutputFormatter* OutputFormatter() const { return formatter_; }
    CResampler* Resampler() const { return resampler_; }
    ColorConversionDCT* ColorTransform() const { return colorTransform_; }
    // Test seam: replaces the output formatter (the decoder takes ownership).
    void ReplaceOutputFormatterForTest(CDCTOutputFormatter* formatter);

    uint32_t Mode() const { return mode_; }
    bool Interlaced() const { return interlaced_ != 0; }
    uint32_t SimdLevel() const { return simdLevel_; }
    uint8_t BitDepth() const { return bitDepth_; }
    bool ResamplerWanted() const { return resampleAtConstruction_ != 0; }

    // Sizes both per-macroblock flag arrays (new entries 0).
    void SizeFlagArrays(size_t macroblocks);
    const std::vector<_zelBool>& ColorTransformFlags() const { return colorFlags_; }
    const std::vector<_zelBool>& FieldSwapFlags() const { return fieldSwapFlags_; }

    // ---- per picture: stored by the SDK decoder object before each picture
    uint16_t lumaWeights[65] = {};    // scan order; entry 64 stays 0
    uint16_t chromaWeights[65] = {};
    uint32_t rowBytes = 0;            // 0: pixel-pattern length x frame width
    uint32_t interFieldGap = 0;
    int16_t* coefficients = nullptr;  // one macroblock row, 16-byte aligned
    int16_t* planes = nullptr;        // same size, resampled path
    size_t scratchElements = 0;       // 16-bit elements of each of the two
    const unsigned char* fieldData = nullptr;   // first byte after the header
    const unsigned char* scanIndex = nullptr;   // big-endian row offsets
    // Bytes from fieldData to the picture's trailer: a row ends at the next
    // row's offset, the last row here.
    size_t fieldDataBytes = 0;
    unsigned char* destination = nullptr;  // where this picture's output starts
    uint8_t pixelPatternLength = 0;
    const struct_vc_id* profileEntry = nullptr;
    uint32_t bufferFieldOrder = 0;
    uint32_t resolution = 1;
    uint8_t fieldIndex = 0;
    uint8_t colorTransformBit = 0;
    uint8_t resampleFlag = 0;
    uint32_t frameHeight = 0;
    uint32_t frameWidth = 0;
    uint32_t macroblockRows = 0;
    uint32_t macroblocksPerRow = 0;
    uint32_t linesBeyond = 0;

    // ---- per row
    int16_t rowIndex = 0;
    uint32_t lastRowPartial = 0;

    // What the last row call left in the options record (for inspection).
    const OutPutFormattingStruct& OutputOptions() const { return outputOptions_; }

protected:
    // The dequantisation shift of the profile.
    unsigned DequantShift() const;
    // Row start and readable bytes; false when the row cannot be read.
    bool RowExtent(const unsigned char** start, size_t* bytes) const;
    void ComputeDestination();
    int32_t ReconstructMacroblocks();
    int32_t ReconstructResampled();
    virtual void RestoreFieldOrderPlanar(uint16_t mbCount);
    void DeleteResampler();
    // The row parse shared by both classes; Policy picks the dequantiser.
    template <class Policy>
    int32_t DecodeRowWith(const Policy& policy);

    // Construction inputs.
    uint32_t mode_ = kDecodeMode422;
    uint32_t interlaced_ = 0;
    uint32_t simdLevel_ = 0;
    uint8_t bitDepth_ = 8;
    uint32_t componentType_ = 0;
    uint32_t compressionID_ = 0;
    uint8_t resampleAtConstruction_ = 0;
    uint8_t blockTypes_[12] = {};

    Factory* factory_ = nullptr;
    CInverseDCT* idct_ = nullptr;
    CDCTOutputFormatter* formatter_ = nullptr;
    CResampler* resampler_ = nullptr;
    ColorConversionDCT* colorTransform_ = nullptr;

    IDCTStruct idctOptions_;
    OutPutFormattingStruct outputOptions_;
    std::vector<_zelBool> colorFlags_;
    std::vector<_zelBool> fieldSwapFlags_;

    FastAcTable fastAc_;
    unsigned char* imagePointer_ = nullptr;
    unsigned char* lowBitsPointer_ = nullptr;
};

// The SIMD row decoder: the same results, with specialised dequantisation
// loops and the SSE2 field-order restore.
class HDDecoder_IntelSSE2 : public HDDecoder {
public:
    HDDecoder_IntelSSE2(const UncompInfo_t* buffer, const CompInfo_t* profile, const struct_vc_id* entry,
                        ColorVolume volume);
    int32_t DecodeRowCoefficients() override;

protected:
    void RestoreFieldOrderPlanar(uint16_t mbCount) override;

    const uint16_t* zigZag_;
};

}  // namespace vog

#endif
