// Macroblock-row decoder: turns one macroblock row of a coded picture into
// client pixels. The SDK decoder object owns one per worker slot, stores the
// picture's data in it before each picture and then hands it row indexes.
#ifndef VOG_DECODER_HDDECODER_H
#define VOG_DECODER_HDDECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/framework/FormattingStructs.h"
#include "decoder/FastAcTable.h"
#include "format/FrameLayout.h"
#include "sdk/codec/CompInfo.h"
#include "sdk/types/DF_Types.h"
#include "sdk/tables/ProfileTable.h"
#include "sdk/codec/UncompInfo.h"
#include "transform/InverseDCT.h"

namespace vog {

class CDCTOutputFormatter;
class CInverseDCT;
struct RowPairJob;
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

    // Decodes the rowsInJob rows from rowIndex on and writes their pixels:
    // 0, or the status of the first row that failed: -5 (the row's codes are
    // damaged or leave the row), -7 or -8 (a transform, formatter or
    // resampler failed, or one is missing). Rows after a failed one are not
    // written.
    virtual int32_t performVLDAndIDCTAndOutputFormatting();

    // True when jobs of more than two rows pay off (row runs, see
    // DecodeRowRun): the inverse transform can run in steps inside the row
    // parse. The picture must also not be resampled.
    virtual bool TakesRowRuns() const;

    // First half of the row decode: parses the row into the coefficient
    // buffer (dequantised, in the inverse transform's placement) and the
    // per-macroblock flags. 0 or -5.
    virtual int32_t DecodeRowCoefficients();
    // The same for rows rowIndex and rowIndex + 1 parsed together, the
    // second row's coefficients and flags one row behind the first's:
    // status[0] is the first row's answer, status[1] the second's (only
    // meaningful when the first decoded). Needs scratch for two rows.
    virtual void DecodeRowPairCoefficients(int32_t status[2]);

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

    // Sizes both per-macroblock flag arrays for two row pairs of
    // `macroblocks` per row (new entries 0); a single row's flags are the
    // first row's.
    void SizeFlagArrays(size_t macroblocks);
    const std::vector<_zelBool>& ColorTransformFlags() const { return colorFlags_; }
    const std::vector<_zelBool>& FieldSwapFlags() const { return fieldSwapFlags_; }

    // ---- per picture: stored by the SDK decoder object before each picture
    uint16_t lumaWeights[65] = {};    // scan order; entry 64 stays 0
    uint16_t chromaWeights[65] = {};
    uint32_t rowBytes = 0;            // 0: pixel-pattern length x frame width
    uint32_t interFieldGap = 0;
    int16_t* coefficients = nullptr;  // up to four macroblock rows, 16-byte aligned
    int16_t* planes = nullptr;        // same size, resampled path
    // 16-bit elements of each of the two; room for two rows lets row pairs
    // be parsed together, room for four lets row runs hold two pairs.
    size_t scratchElements = 0;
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
    uint32_t workers = 1;  // row decoders sharing the picture's rows

    // ---- per row job
    int16_t rowIndex = 0;
    uint32_t rowsInJob = 1;       // 1, 2 (rowIndex and the row after it), more for a row run
    uint32_t lastRowPartial = 0;  // the job's last row is the picture's partial last row

    // What the last row call left in the options record (for inspection).
    const OutPutFormattingStruct& OutputOptions() const { return outputOptions_; }

protected:
    // The dequantisation shift of the profile.
    unsigned DequantShift() const;
    // Start and readable bytes of a row; false when the row cannot be read.
    bool RowExtent(uint32_t row, const unsigned char** start, size_t* bytes) const;
    void ComputeDestination();
    // Transform and output of the row at rowIndex from its coefficients
    // and flags.
    int32_t Reconstruct(int16_t* rowCoefficients, const _zelBool* colorFlags, const _zelBool* swapFlags);
    int32_t ReconstructMacroblocks(int16_t* rowCoefficients, const _zelBool* colorFlags, const _zelBool* swapFlags);
    // The three steps of ReconstructMacroblocks: the colour transform of
    // RGB-coded rows (on the coefficients), the inverse transform, and the
    // field-order restore and output.
    void ColourRow(int16_t* rowCoefficients, const _zelBool* colorFlags);
    int32_t TransformRow(int16_t* rowCoefficients);
    int32_t OutputRow(int16_t* rowCoefficients, const _zelBool* swapFlags);
    int32_t ReconstructResampled(int16_t* rowCoefficients, const _zelBool* swapFlags);
    virtual void RestoreFieldOrderPlanar(uint16_t mbCount, const _zelBool* swapFlags);
    void DeleteResampler();
    // Both rows of a job: parsed together when there is room, in turn
    // otherwise.
    int32_t DecodeRowPairJob();
    // The rows of a job of more than two: in pairs, each pair's inverse
    // transform run in steps inside the next pair's parse (TakesRowRuns),
    // otherwise pair by pair as DecodeRowPairJob does them.
    int32_t DecodeRowRun();
    // Fills `job` for rows rowIndex and rowIndex + 1: their coefficients in
    // `rows` (two rows), their flags from flag row `flagRow` on.
    enum PairJobAnswer { kPairReady, kPairUnusable, kFirstRowUnreadable, kSecondRowUnreadable };
    PairJobAnswer MakeRowPairJob(RowPairJob& job, int16_t* rows, size_t flagRow);
    // The row parses shared by both classes; Policy picks the dequantiser.
    template <class Policy>
    int32_t DecodeRowWith(const Policy& policy);
    template <class Policy>
    void DecodeRowPairWith(const Policy& policy, int32_t status[2]);
    // Coefficient elements of one row.
    size_t RowValues() const;

    // Construction inputs.
    uint32_t mode_ = kDecodeMode422;
    uint32_t interlaced_ = 0;
    uint32_t simdLevel_ = 0;
    uint8_t bitDepth_ = 8;
    uint32_t componentType_ = 0;
    uint32_t compressionID_ = 0;
    uint8_t resampleAtConstruction_ = 0;
    // Half or quarter resolution when the transform runs at full resolution
    // for it (1260): the kept field is taken after the transform; else 0.
    uint32_t fieldReduction_ = 0;
    uint8_t blockTypes_[12] = {};

    // Deletes the transform, formatter, resampler and colour transform.
    void ReleaseParts();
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
    void DecodeRowPairCoefficients(int32_t status[2]) override;
    bool TakesRowRuns() const override;

protected:
    void RestoreFieldOrderPlanar(uint16_t mbCount, const _zelBool* swapFlags) override;

    const uint16_t* zigZag_;
};

// The level-4 row parse with the inverse transform in steps (built with
// SSE4.1; only for a transform whose SlotStepsDepth is `depth`, 10 or 12):
// parses the two rows of `job` as DecodeRowPair does, with a dequantiser
// chosen per macroblock, and transforms the `blockCount` blocks at `blocks`
// (other rows) meanwhile. The blocks are all done on return.
void DecodeRowPairWithSlotSteps(const RowPairJob& job, unsigned dequantShift, uint32_t depth, int16_t* blocks,
                                size_t blockCount, int32_t status[2]);

}  // namespace vog

#endif
