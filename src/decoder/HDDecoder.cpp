/*
 * Decodes compressed macroblock rows into the caller's output buffer. Each row's coefficients are
 * parsed, colour-transformed when the row is RGB-coded 4:4:4, inverse-transformed, restored to
 * field order or reduced to one field where needed, and handed to the output formatter. The
 * constructor sets mode, bit depth and block types from the profile, and builds the transform,
 * formatter and optional resampler; ReleaseParts deletes them.
 * performVLDAndIDCTAndOutputFormatting dispatches on rowsInJob: one row, two rows parsed together,
 * or longer runs that overlap one pair's parse with the previous pair's inverse transform. The
 * multi-row paths rewrite rowIndex, rowsInJob and lastRowPartial as they go, and a local Restore
 * object puts them back on every return. ComputeDestination must run before each OutputRow, as it
 * derives the output pointers from rowIndex.
 */
#include "decoder/HDDecoder.h"

#include <cstring>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "decoder/FieldOrderHelpers.h"
#include "decoder/HDDecoderRowImpl.h"
#include "format/ByteOrder.h"
#include "sdk/types/VOG_Status.h"
#include "threads/CpuDetect.h"
#include "transform/InverseDCT.h"

namespace vog {

namespace {

constexpr uint32_t kIdVog100Interlaced = 1260;  // always transformed at full resolution
constexpr uint32_t kId1271 = 1271;

// One block type per block position of a macroblock. RGB 4:4:4 rows hold 12 blocks per macroblock,
// and other rows 8 (RowValues).
constexpr uint8_t kBlockTypes422[12] = {1, 1, 1, 1, 2, 2, 3, 3, 0, 0, 0, 0};
constexpr uint8_t kBlockTypes444[12] = {4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};

// Layout 2 is accepted as a raw value beside the named ones. These layouts make ComputeDestination
// step whole frame lines per row.
bool FieldsInFrameLayout(uint32_t layout) {
    return layout == DF_FIELDS_INTERLEAVED || layout == 2 || layout == DF_PROGRESSIVE;
}

// A transform's, formatter's or resampler's non-zero answer as the row's
// status: a missing buffer is a memory fault, anything else means the row
// was not written as asked.
int32_t PartStatus(int32_t s) {
    // For example, -2 gives kErrMemoryAllocation, while -1 or 5 give kErrNoInitialization.
    if (s == 0) return kSuccessful;
    return s == -2 ? kErrMemoryAllocation : kErrNoInitialization;
}

}  // namespace

HDDecoder::HDDecoder(const UncompInfo_t* buffer, const CompInfo_t* profile, const struct_vc_id*,
                     ColorVolume volume) {
    // A null buffer or profile is read as a zeroed one, so construction goes on with zero
    // settings.
    const UncompInfo_t noBuffer{};
    const UncompInfo_t& buf = buffer != nullptr ? *buffer : noBuffer;
    CompInfo_t noProfile;
    std::memset(&noProfile, 0, sizeof noProfile);
    const CompInfo_t& comp = profile != nullptr ? *profile : noProfile;

    // A part that cannot be had throws; the parts made before it go with
    // it, as no destructor runs for an object that was never made.
    try {
        // Any width source but 4 (the coded raster) asks for the frame width.
        resampleAtConstruction_ = comp.codedWidth != comp.frameWidth && buf.widthSource != 4 ? 1 : 0;
        // A SIMD level of 0 sends RGB 4:4:4 to the base colour conversion.
        simdLevel_ = uint32_t(SimdLevelFromCapabilities(get_cpu_capabilities()));
        compressionID_ = comp.compressionID;
        if (comp.codingFamily == kCodingFamilyRGB444) {
            mode_ = kDecodeModeRGB444;
            if (simdLevel_ != 0) {
                colorTransform_ = new OptColorConversionDCT(int(simdLevel_));
            } else {
                colorTransform_ = new BaseColorConversionDCT;
            }
        } else {
            // The comparison is bounded by the field's size, so it never reads past familyName.
            mode_ = std::strncmp(comp.familyName, "Vog100", sizeof comp.familyName) == 0 ? kDecodeModeVog100
                                                                                          : kDecodeMode422;
        }
        interlaced_ = comp.scan != kScanProgressive ? 1 : 0;
        // Any code other than the 12- and 10-bit codes gives depth 8.
        bitDepth_ = comp.bitDepthCode == kBitDepthCode12 ? 12 : comp.bitDepthCode == kBitDepthCode10 ? 10 : 8;
        std::memcpy(blockTypes_, mode_ == kDecodeModeRGB444 ? kBlockTypes444 : kBlockTypes422, sizeof blockTypes_);

        factory_ = new Factory;
        factory_->SetBaseline(0);
        factory_->SetCompressedRGB(mode_ == kDecodeModeRGB444 ? 1 : 0);
        resolution = buf.resolution;
        const DF_Resolution_t r = DF_Resolution_t(buf.resolution);
        const DF_Resolution_t transformRes = compressionID_ == kIdVog100Interlaced ? DF_RES_FULL : r;
        // Its macroblocks may be coded as fields: they are put back in frame
        // order at full resolution, then reduced to the kept field (OutputRow;
        // the resampled road decimates its planes).
        if (transformRes != r && (r == DF_RES_HALF || r == DF_RES_QUARTER)) fieldReduction_ = uint32_t(r);
        switch (bitDepth_) {
            case 8: idct_ = factory_->NewCInverseDCT8Bit(transformRes); break;
            case 10: idct_ = createIDCT_10Bit_IEEE(0, transformRes, long(simdLevel_)); break;
            // The 12-bit transform is built for `r` itself, not transformRes.
            default: idct_ = createInverseDCT12Bit(r, long(simdLevel_)); break;
        }
        formatter_ = factory_->NewCDCTOutputFormatter(DF_ComponentType_t(buf.componentType), r, resampleAtConstruction_,
                                                      DF_ColorSpace_t(buf.colorSpace), volume, int32_t(simdLevel_));
        // A resampler exists only when resampleAtConstruction_ is 1.
        if (resampleAtConstruction_) resampler_ = factory_->NewResampler(r);
        componentType_ = buf.componentType;
    } catch (...) {
        // Every part pointer starts out null or already holds a built part, so this deletes
        // exactly what was made before the throw.
        ReleaseParts();
        throw;
    }
}

HDDecoder::~HDDecoder() { ReleaseParts(); }

// Each pointer is nulled after its delete, so a repeated call deletes nothing twice.
void HDDecoder::ReleaseParts() {
    delete idct_;
    idct_ = nullptr;
    delete formatter_;
    formatter_ = nullptr;
    delete factory_;
    factory_ = nullptr;
    DeleteResampler();
    delete colorTransform_;
    colorTransform_ = nullptr;
}

// The decoder takes ownership of `formatter`, and ReleaseParts later deletes it.
void HDDecoder::ReplaceOutputFormatterForTest(CDCTOutputFormatter* formatter) {
    delete formatter_;
    formatter_ = formatter;
}

// Four flag entries per macroblock. resize keeps existing entries and zero-fills new ones.
void HDDecoder::SizeFlagArrays(size_t macroblocks) {
    colorFlags_.resize(4 * macroblocks, 0);
    fieldSwapFlags_.resize(4 * macroblocks, 0);
}

unsigned HDDecoder::DequantShift() const {
    // RGB 4:4:4 or id 1271 give 5 whatever the depth. Otherwise only a 10-bit profile gives 3, and
    // a missing profile entry counts as 8, giving 5.
    if (compressionID_ == kId1271 || mode_ == kDecodeModeRGB444) return 5;
    const unsigned depth = profileEntry != nullptr ? profileEntry->bitDepth : 8;
    return depth == 10 ? 3 : 5;
}

bool HDDecoder::RowExtent(uint32_t row, const unsigned char** start, size_t* bytes) const {
    if (scanIndex == nullptr || fieldData == nullptr || row >= macroblockRows) return false;
    // The scan index holds one big-endian 32-bit offset per row, with its two low bits cleared.
    // For example, entries 0x103 and 0x207 give row 0 the bytes 0x100 to 0x204, 0x104 bytes. The
    // last row ends at fieldDataBytes.
    const size_t offset = LoadBE32(scanIndex + 4 * size_t(row)) & ~3u;
    const size_t end = row + 1 < macroblockRows ? size_t(LoadBE32(scanIndex + 4 * size_t(row) + 4) & ~3u)
                                                : fieldDataBytes;
    // Descending offsets and extents past the data are refused.
    if (offset > end || end > fieldDataBytes) return false;
    *start = fieldData + offset;
    *bytes = end - offset;
    return true;
}

int32_t HDDecoder::DecodeRowCoefficients() {
    return DecodeRowWith(rowsyntax::GenericDequantPolicy{DequantShift()});
}

void HDDecoder::DecodeRowPairCoefficients(int32_t status[2]) {
    DecodeRowPairWith(rowsyntax::GenericDequantPolicy{DequantShift()}, status);
}

size_t HDDecoder::RowValues() const {
    // For example, 120 macroblocks of 4:2:2 give 120*8*64 = 61440 values.
    return size_t(macroblocksPerRow) * (mode_ == kDecodeModeRGB444 ? 12u : 8u) * 64;
}

void HDDecoder::ComputeDestination() {
    const uint32_t shift = resolution == DF_RES_HALF ? 1 : resolution == DF_RES_QUARTER ? 2 : 0;
    // Quarter resolution shifts the field-layout offset by 3, not 2.
    const uint32_t tShift = resolution == DF_RES_HALF ? 1 : resolution == DF_RES_QUARTER ? 3 : 0;
    size_t R = rowBytes;
    // A rowBytes of 0 is derived from the width. For example, pattern length 2, width 1920 and
    // half resolution give (2*1920)>>1 = 1920.
    if (R == 0) R = (size_t(pixelPatternLength) * frameWidth) >> shift;
    const bool frameLayout = FieldsInFrameLayout(bufferFieldOrder);
    const bool twoFields = profileEntry != nullptr && profileEntry->onePicture == 0;

    size_t planeOffset = 0;
    if (componentType_ == DF_COMPONENT_10BIT_2_8) {
        // In the 10-bit 2+8 layout, the image lies past frameHeight lines of R/4 bytes. In frame
        // layout, fieldIndex 1 moves it by a further R - R/4.
        planeOffset = frameLayout ? (R - R / 4) * fieldIndex + size_t(frameHeight) * R / 4
                                  : size_t(frameHeight / 2) * R / 4;
    }
    const size_t Rp = R << shift;
    const size_t y = rowIndex < 0 ? 0 : size_t(rowIndex);
    size_t O;
    if (frameLayout) {
        // In frame layout, a macroblock row spans 16 lines, or 32 when the profile codes two
        // fields. For example, y = 3 with Rp = 3840 gives 3*3840*32.
        O = y * Rp * (twoFields ? 32 : 16);
    } else {
        // In field layout, a row spans 8 or 16 lines of Rp, reduced by tShift.
        O = (y * Rp * (twoFields ? 16 : 8)) >> tShift;
    }
    imagePointer_ = destination != nullptr ? destination + planeOffset + O : nullptr;
    // The low-bits plane sits O/4 bytes past the destination start, without planeOffset.
    lowBitsPointer_ = destination != nullptr ? destination + O / 4 : nullptr;
    outputOptions_.twoPlaneLayout = componentType_ == DF_COMPONENT_10BIT_2_8 ? 1 : 0;
    outputOptions_.lowBitsPlane = lowBitsPointer_;
    outputOptions_.highBitsImage = imagePointer_;
}

// The base decoder never takes the overlapped row-run steps; HDDecoder_IntelSSE2 overrides this.
bool HDDecoder::TakesRowRuns() const { return false; }

HDDecoder::PairJobAnswer HDDecoder::MakeRowPairJob(RowPairJob& job, int16_t* rows, size_t flagRow) {
    const uint32_t n = macroblocksPerRow;
    // The flags of rows flagRow and flagRow + 1 must fit in both arrays.
    if (profileEntry == nullptr || colorFlags_.size() < (flagRow + 2) * n ||
        fieldSwapFlags_.size() < (flagRow + 2) * n)
        return kPairUnusable;
    if (!rowimpl::PrepareTables(*profileEntry, fastAc_, job.tables)) return kPairUnusable;
    for (uint32_t i = 0; i < 2; ++i) {
        if (rowIndex < 0 || !RowExtent(uint32_t(rowIndex) + i, &job.start[i], &job.bytes[i]))
            return i == 0 ? kFirstRowUnreadable : kSecondRowUnreadable;
    }
    job.layout.mode = mode_;
    job.layout.interlaced = interlaced_ != 0;
    job.mbCount = n;
    job.lumaWeights = lumaWeights;
    job.chromaWeights = chromaWeights;
    for (size_t i = 0; i < 2; ++i) {
        job.rows[i] = rows + i * RowValues();
        job.flags[i] = nullptr;
        // Only RGB 4:4:4 (colour flags) and interlaced Vog100 (field-swap flags) pass flags; other
        // rows get null.
        if (mode_ == kDecodeModeRGB444) job.flags[i] = colorFlags_.data() + (flagRow + i) * n;
        else if (mode_ == kDecodeModeVog100 && interlaced_) job.flags[i] = fieldSwapFlags_.data() + (flagRow + i) * n;
    }
    return kPairReady;
}

int32_t HDDecoder::performVLDAndIDCTAndOutputFormatting() {
    if (rowsInJob > 2) return DecodeRowRun();
    if (rowsInJob == 2) return DecodeRowPairJob();
    ComputeDestination();
    const int32_t status = DecodeRowCoefficients();
    if (status != kSuccessful) return status;
    return Reconstruct(coefficients, colorFlags_.data(), fieldSwapFlags_.data());
}

int32_t HDDecoder::DecodeRowPairJob() {
    const int16_t first = rowIndex;
    const uint32_t partial = lastRowPartial;
    // Each row as a job of its own: the second is the job's last row.
    struct Restore {
        HDDecoder& d;
        int16_t row;
        uint32_t partial;
        ~Restore() {
            d.rowIndex = row;
            d.rowsInJob = 2;
            d.lastRowPartial = partial;
        }
    } restore{*this, first, partial};
    // With rowsInJob at 1, the calls below take the single-row path rather than coming back here.
    rowsInJob = 1;
    // No second row: the job is the first row's alone.
    if (first < 0 || uint32_t(first) + 1 >= macroblockRows || first == INT16_MAX)
        return performVLDAndIDCTAndOutputFormatting();
    const size_t values = RowValues();
    const size_t n = macroblocksPerRow;
    if (values > scratchElements / 2 || colorFlags_.size() < 2 * n || fieldSwapFlags_.size() < 2 * n) {
        // No room (or no second row) to parse the rows together: in turn.
        lastRowPartial = 0;
        int32_t s = performVLDAndIDCTAndOutputFormatting();
        if (s != kSuccessful) return s;
        rowIndex = int16_t(first + 1);
        lastRowPartial = partial;
        return performVLDAndIDCTAndOutputFormatting();
    }
    int32_t status[2];
    DecodeRowPairCoefficients(status);
    if (status[0] != kSuccessful) return status[0];
    // The first row's pixels are written whatever the second row holds, as
    // when the rows are decoded in turn.
    lastRowPartial = 0;
    ComputeDestination();
    int32_t s = Reconstruct(coefficients, colorFlags_.data(), fieldSwapFlags_.data());
    if (s != kSuccessful) return s;
    // A parse failure of the second row is returned only after the first row is output.
    if (status[1] != kSuccessful) return status[1];
    rowIndex = int16_t(first + 1);
    lastRowPartial = partial;
    ComputeDestination();
    // The second row's coefficients lie `values` further on, and its flags `n` further on.
    return Reconstruct(coefficients + values, colorFlags_.data() + n, fieldSwapFlags_.data() + n);
}

int32_t HDDecoder::DecodeRowRun() {
    const int16_t first = rowIndex;
    const uint32_t count = rowsInJob;
    const uint32_t partial = lastRowPartial;
    struct Restore {
        HDDecoder& d;
        int16_t row;
        uint32_t rows, partial;
        ~Restore() {
            d.rowIndex = row;
            d.rowsInJob = rows;
            d.lastRowPartial = partial;
        }
    } restore{*this, first, count, partial};
    // The run must lie inside the picture. For example, with 68 rows, first 66 and count 3, 66 >
    // 65 is refused.
    if (first < 0 || count > macroblockRows || uint32_t(first) > macroblockRows - count) return kErrNoInitialization;
    const uint32_t end = uint32_t(first) + count;
    const size_t values = RowValues();
    const size_t n = macroblocksPerRow;
    const size_t blocksPerRow = values / 64;
    // The steps need room for two pairs: one being parsed, one being
    // transformed meanwhile.
    const bool steps = TakesRowRuns() && resampleFlag == 0 && coefficients != nullptr && values <= scratchElements / 4;
    // Rows r and on (one or two) as a job of their own.
    auto ordinary = [&](uint32_t r, uint32_t take) {
        rowIndex = int16_t(r);
        rowsInJob = take;
        // Only the run's last row carries the caller's partial flag.
        lastRowPartial = r + take == end ? partial : 0;
        return performVLDAndIDCTAndOutputFormatting();
    };
    // The pair parsed last, colour-transformed, its inverse transform to
    // run (in the next pair's parse, or on its own here).
    struct Pending {
        int16_t* rows = nullptr;
        uint32_t first = 0, count = 0;
        size_t flagRow = 0;
        bool transformed = false;
    } pending;
    // Transforms each pending row unless its transform already ran during the next pair's parse.
    // It then sets that row's destination and writes it, and clears the pending rows once all are
    // written.
    auto writePending = [&]() -> int32_t {
        for (uint32_t i = 0; i < pending.count; ++i) {
            int16_t* const rowCoefficients = pending.rows + i * values;
            if (!pending.transformed) {
                const int32_t s = TransformRow(rowCoefficients);
                if (s != kSuccessful) return s;
            }
            rowIndex = int16_t(pending.first + i);
            lastRowPartial = pending.first + i + 1 == end ? partial : 0;
            ComputeDestination();
            const int32_t s = OutputRow(rowCoefficients, fieldSwapFlags_.data() + (pending.flagRow + i) * n);
            if (s != kSuccessful) return s;
        }
        pending.count = 0;
        return kSuccessful;
    };
    for (uint32_t r = uint32_t(first); r < end; r += 2) {
        const uint32_t take = end - r < 2 ? 1 : 2;
        // `half` alternates per pair (0, 1, 0, ...), so the pair being parsed never shares scratch
        // or flag rows with the pending pair.
        const size_t half = ((r - uint32_t(first)) / 2) & 1;
        int16_t* const rows = coefficients + half * 2 * values;
        RowPairJob job;
        rowIndex = int16_t(r);
        // A lone last row, no steps or an unusable job: the pending rows are flushed, and these
        // rows go the ordinary way.
        if (!steps || take < 2 || MakeRowPairJob(job, rows, half * 2) != kPairReady) {
            // Nothing to overlap: the rows before, then these as a job.
            int32_t s = writePending();
            if (s == kSuccessful) s = ordinary(r, take);
            if (s != kSuccessful) return s;
            continue;
        }
        int32_t status[2];
        if (pending.count != 0) {
            // This pair's parse also runs the pending pair's inverse transform in slots, so
            // writePending then skips that transform.
            DecodeRowPairWithSlotSteps(job, DequantShift(), idct_->SlotStepsDepth(blockTypes_), pending.rows,
                                       pending.count * blocksPerRow, status);
            pending.transformed = true;
        } else {
            rowsyntax::DecodeRowPair(job, rowsyntax::SpecialisedDequantPolicy{DequantShift()}, status);
        }
        int32_t s = writePending();
        if (s != kSuccessful) return s;
        if (status[0] != kSuccessful) return status[0];
        // As in a pair job: the first row's pixels are written whatever
        // the second row holds.
        ColourRow(rows, colorFlags_.data() + half * 2 * n);
        // At first only the row known to be good is pending, so a failed second row is never
        // output.
        pending = Pending{rows, r, 1, half * 2, false};
        if (status[1] != kSuccessful) {
            s = writePending();
            return s != kSuccessful ? s : status[1];
        }
        ColourRow(rows + values, colorFlags_.data() + (half * 2 + 1) * n);
        pending.count = 2;
    }
    // Flushes the last pair, whose transform has not yet run.
    return writePending();
}

int32_t HDDecoder::Reconstruct(int16_t* rowCoefficients, const _zelBool* colorFlags, const _zelBool* swapFlags) {
    return resampleFlag ? ReconstructResampled(rowCoefficients, swapFlags)
                        : ReconstructMacroblocks(rowCoefficients, colorFlags, swapFlags);
}

int32_t HDDecoder::ReconstructMacroblocks(int16_t* rowCoefficients, const _zelBool* colorFlags,
                                          const _zelBool* swapFlags) {
    if (idct_ == nullptr || formatter_ == nullptr) return kErrNoInitialization;
    // Each stage over the whole row: the row's coefficients stay in the
    // second-level cache and every stage runs at full speed from there. The
    // three stages a few macroblocks at a time (first-level cache) measured
    // 1-23% slower on RGB-coded rows: more calls and shorter output lines.
    ColourRow(rowCoefficients, colorFlags);
    const int32_t s = TransformRow(rowCoefficients);
    if (s != kSuccessful) return s;
    return OutputRow(rowCoefficients, swapFlags);
}

void HDDecoder::ColourRow(int16_t* rowCoefficients, const _zelBool* colorFlags) {
    if (mode_ == kDecodeModeRGB444 && colorTransform_ != nullptr)
        colorTransform_->YCbCr2RGB_dec(rowCoefficients, rowCoefficients, uint16_t(macroblocksPerRow), colorFlags);
}

int32_t HDDecoder::TransformRow(int16_t* rowCoefficients) {
    const size_t blocks = RowValues() / 64;
    // The transform takes a 16-bit block count, so larger rows are refused.
    if (idct_ == nullptr || blocks > 0xFFFF) return kErrNoInitialization;
    return PartStatus(idct_->InverseDCT(rowCoefficients, rowCoefficients, uint16_t(blocks), blockTypes_, &idctOptions_));
}

int32_t HDDecoder::OutputRow(int16_t* rowCoefficients, const _zelBool* swapFlags) {
    int16_t* const coefs = rowCoefficients;
    const uint32_t n = macroblocksPerRow;
    if (formatter_ == nullptr) return kErrNoInitialization;
    int32_t s;
    if (mode_ == kDecodeModeVog100 && interlaced_) {
        SwapMBRowsRevert_SSE2(coefs, uint16_t(n), swapFlags);
    }
    // A full-resolution transform's rows at half or quarter resolution: the
    // formatter takes the reduced transforms' block form, one field's lines.
    if (fieldReduction_ != 0)
        ReduceFieldMBYUV(DF_Resolution_t(fieldReduction_), DF_BufferFieldOrder_t(bufferFieldOrder), coefs, n);
    outputOptions_.lastRowPartial = lastRowPartial;
    outputOptions_.fieldCall = 0;
    outputOptions_.sideBySide = 0;
    // Frames with width a multiple of 16 and height a multiple of 8 go by macroblock count; others
    // pass frameWidth to the second extractor.
    if (frameWidth % 16 == 0 && frameHeight % 8 == 0) {
        s = formatter_->ExtractInterleavedDataFromMBData(reinterpret_cast<uint8_t*>(coefs), imagePointer_, 0, n,
                                                         &outputOptions_);
    } else {
        s = formatter_->ExtractInterleavedDataFromMBData2(reinterpret_cast<uint8_t*>(coefs), imagePointer_,
                                                          frameWidth, &outputOptions_);
    }
    return PartStatus(s);
}

void HDDecoder::RestoreFieldOrderPlanar(uint16_t mbCount, const _zelBool* swapFlags) {
    SwapMBRowsRevertPlanar_Base(planes, mbCount, swapFlags);
}

// ---------------------------------------------------------------- SIMD class

bool HDDecoder_IntelSSE2::TakesRowRuns() const {
    // Row runs need both parts, and an inverse transform that reports a nonzero slot-step depth
    // for these block types.
    return idct_ != nullptr && formatter_ != nullptr && idct_->SlotStepsDepth(blockTypes_) != 0;
}

HDDecoder_IntelSSE2::HDDecoder_IntelSSE2(const UncompInfo_t* buffer, const CompInfo_t* profile,
                                         const struct_vc_id* entry, ColorVolume volume)
    : HDDecoder(buffer, profile, entry, volume), zigZag_(IZigZag88) {}

}  // namespace vog
