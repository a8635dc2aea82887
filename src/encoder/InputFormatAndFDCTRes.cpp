/*
 * Runs stage 1 of the encoder for one handler. InputFormatterResource owns the formatter, the DCT,
 * the resampler and the plane buffers, and it clears m_ready whenever any of them cannot be made.
 * Initialize binds the stage's resource record, PrepareJob loads per-job parameters into those
 * objects, and doJob walks the job's rows through RunRows. For each row, RunRows formats the
 * pixels, either directly or through resampling and a plane gather. It then makes the field/frame
 * choice where needed, runs the forward DCT, applies the colour step for 4:4:4 RGB coding and,
 * under RD rate control, measures the row and estimates its bit costs. After each row it moves the
 * record's output pointers past that row.
 */
#include "encoder/InputFormatAndFDCTRes.h"

#include <cstring>
#include <new>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"
#include "Common/InputOutPutFormater/factory/Factory.h"
#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "encoder/EncoderResampling.h"
#include "encoder/HDHighPerformanceroutines.h"
#include "encoder/MacroblockStatistics.h"
#include "sdk/types/VOG_Status.h"
#include "transform/ForwardDCT.h"

namespace vog {
namespace {

// Engine code of a formatter, transform or resampler result.
int32_t EngineCode(int32_t c) {
    // The codes below are translated so that only non-positive engine codes reach the caller.
    if (c == kFmtNullBuffer) return kErrMemoryAllocation;
    if (c == kFmtNotConfigured) return kErrNoInitialization;
    // Some formatters answer small positive codes for an unsupported order
    // or mode; a positive job error would pass for success further up.
    if (c > 0) return kErrOperationNotSupported;
    // Zero and negative codes pass through unchanged.
    return c;
}

// The number of picture lines in one macroblock row, which is also the line range the resampler is
// given on each call.
constexpr uint32_t kLinesPerRow = 16;

}  // namespace

// ------------------------------------------------------------ resources

InputFormatterResource::InputFormatterResource(DF_ComponentType_t type, DF_ColorSpace_t space, ColorVolume volume,
                                               short bitDepth, bool planar, Vog_Compression_Type family,
                                               unsigned long width, unsigned long height, long simdLevel)
    : m_ready(1), m_bitDepth(bitDepth), m_width(uint32_t(width)), m_height(uint32_t(height)),
      m_simdLevel(int32_t(simdLevel)) {
    // m_ready starts at 1 in the initializer list and is cleared by any failure below, so a partly
    // built resource reports itself as not ready rather than throwing.
    try {
        m_factory = new Factory();
        m_factory->SetBaseline(0);
        if (family == kCompressionVog444) m_factory->SetCompressedRGB(1);
        m_formatter = m_factory->NewCDCTInputFormatter(type, space, volume);
        switch (bitDepth) {
            // A bit depth other than 8, 10 or 12 leaves m_fdct null, which the check below turns
            // into not ready.
            case 8: m_fdct = createOptFDCT_8Bit_FullRes_IEEE(0, simdLevel); break;
            case 10: m_fdct = createOptFDCT_10Bit_FullRes_IEEE(0, simdLevel); break;
            case 12: m_fdct = createForwardDCT12Bit(simdLevel); break;
            default: break;
        }
        if (m_formatter == nullptr || m_fdct == nullptr) m_ready = 0;
        if (planar) {
            m_resampler = m_factory->NewResampler(DF_RES_FULL);
            // A resampler short of a work block would fail every row it is given.
            if (!EncoderResamplerUsable(m_resampler)) m_ready = 0;
            // Rounds the height up to a whole macroblock row: for example, 1080 becomes 1088.
            const unsigned long h16 = (height + 15) & ~15ul;
            // The planar input holds Y at full width and Cb and Cr at half width each, so it is
            // sized at twice the 16-rounded width. For a width of 1920 that is 120 × 32 × h16
            // shorts.
            if (!m_planarInput.resize((width + 15) / 16 * 32 * h16) || !m_resampledPlanes.resize(h16 * 2880))
                m_ready = 0;
        }
    } catch (...) {
        // Catches any exception thrown while building, including a throwing new; the handler is
        // then left not ready.
        m_ready = 0;
    }
    // Resampling stays off until TurnOnOrOffResampling enables it, even when planar buffers were
    // allocated.
    m_resampling = 0;
}

InputFormatterResource::~InputFormatterResource() {
    // The formatter and DCT come from the factory and are deleted before it.
    delete m_formatter;
    delete m_fdct;
    DeleteEncoderResampler(m_resampler);
    delete m_factory;
}

// Must be called before Initialize for Initialize to check the resampler's parameters.
int32_t InputFormatterResource::TurnOnOrOffResampling(_zelBool on) {
    m_resampling = on != 0 ? 1 : 0;
    return kSuccessful;
}

// -------------------------------------------------------------- handler

InputFormatAndFDCTRes::InputFormatAndFDCTRes(DF_ComponentType_t type, DF_ColorSpace_t space, ColorVolume volume,
                                             short bitDepth, bool planar, Vog_Compression_Type family,
                                             Source_scan_type scan, unsigned long width, unsigned long height,
                                             long simdLevel)
    : InputFormatterResource(type, space, volume, bitDepth, planar, family, width, height, simdLevel),
      m_compressionType(family), m_scanType(scan) {}

// The colour converter is the only object this class owns directly; the base class frees the rest.
InputFormatAndFDCTRes::~InputFormatAndFDCTRes() { delete m_colourConverter; }

// Always returns kSuccessful, and failures show up only through m_ready. A null record returns at
// once and leaves m_resources null, so every later job fails with kErrNoInitialization.
int32_t InputFormatAndFDCTRes::Initialize(__InputFormattingFDCT_Res__struct_t_* resources, _RateControlType type) {
    m_resources = resources;
    m_rateControlType = type;
    if (resources == nullptr) return kSuccessful;
    m_compressionType = resources->compressionType;
    m_rgbCoded = resources->rgbCoded;
    // Only 4:4:4 coding needs a converter, and one is made at most once, scalar when m_simdLevel
    // is 0.
    if (m_compressionType == kCompressionVog444 && m_colourConverter == nullptr) {
        if (m_simdLevel == 0)
            m_colourConverter = new (std::nothrow) BaseColorConversionDCT();
        else
            m_colourConverter = new (std::nothrow) OptColorConversionDCT();
        if (m_colourConverter == nullptr) m_ready = 0;
    }
    if (m_formatter != nullptr) m_formatter->SetParameters(resources->formatterInfo);
    // The resampler is configured again before every job; one that refuses
    // its parameters now would refuse every row.
    if (m_resampling && ConfigureEncoderResampler(m_resampler, resources->resampleData) != kSuccessful) m_ready = 0;
    return kSuccessful;
}

int32_t InputFormatAndFDCTRes::doJobCompletion(Job*) { return kSuccessful; }

// Pushes the formatter and DCT parameters again for each job, because handlers are shared between
// jobs.
int32_t InputFormatAndFDCTRes::PrepareJob(Job* job) {
    if (job == nullptr) return kErrFile;
    // The error text is set before the code is returned.
    if (!m_ready || m_resources == nullptr) {
        job->SetJobErrorString(StatusText(kErrNoInitialization));
        return kErrNoInitialization;
    }
    void* record = nullptr;
    job->GetCodecJob(&record);
    if (record == nullptr) {
        job->SetJobErrorString(StatusText(kErrMemoryAllocation));
        return kErrMemoryAllocation;
    }
    m_jobRecord = static_cast<__InputFormattingFDCT_Job__struct_t_*>(record);
    const FormatterInfo_t* info = m_resources->formatterInfo;
    m_srcRowBytes = info != nullptr ? info->srcRowBytes : 0;
    m_interFieldGap = info != nullptr ? info->interFieldGap : 0;
    m_formatter->InputDataFormatSetParameters(info);
    m_formatter->SetInterFieldGap(m_interFieldGap);
    m_formatter->SetRowBytes(m_srcRowBytes);
    m_fdct->SetForwardDCTParameters(m_resources->dctInfo);
    m_fdct->SetForwardDCTFunc(1);
    if (m_resampling) {
        m_filter = EncoderFilterRows{0, kLinesPerRow, 0, 0};
        ConfigureEncoderResampler(m_resampler, m_resources->resampleData);
    }
    job->SetJobErrorString(StatusText(kSuccessful));
    return kSuccessful;
}

// Marks the job failed and returns the same code, so callers can return the result directly.
int32_t InputFormatAndFDCTRes::Fail(Job* job, int32_t code) {
    job->SetJobStatus(kJobFailed);
    job->SetJobError(code);
    job->SetJobErrorString(StatusText(code));
    return code;
}

int32_t InputFormatAndFDCTRes::doJob(Job* job) {
    if (job == nullptr) return kErrFile;
    void* record = nullptr;
    job->GetCodecJob(&record);
    // Unlike PrepareJob, this path records the failure on the job itself.
    if (!m_ready || record == nullptr || m_resources == nullptr) return Fail(job, kErrNoInitialization);
    m_jobRecord = static_cast<__InputFormattingFDCT_Job__struct_t_*>(record);
    try {
        const int32_t status = RunRows(job, *m_jobRecord);
        // RunRows has already called Fail on its errors, so the status is passed up without being
        // recorded again.
        if (status != kSuccessful) return status;
    } catch (...) {
        // A stage that silently drops a row would hand rate control garbage.
        return Fail(job, kErrFatalException);
    }
    job->SetJobErrorString(StatusText(kSuccessful));
    job->SetJobStatus(kJobDone);
    return kSuccessful;
}

// Formats one macroblock row into record.coefficients. It returns a formatter or resampler code,
// translated later by EngineCode.
int32_t InputFormatAndFDCTRes::FormatRow(__InputFormattingFDCT_Job__struct_t_& record, uint32_t row, bool lastRow) {
    const uint32_t n = m_resources->mbColumns32;
    InPutFormattingStruct options;
    options.lastRowPartial = lastRow ? 1 : 0;
    options.spareByte = record.optionByte;
    options.skipLevelShift = record.noLevelShift;
    options.spareWord = 0;
    uint8_t* image = record.imageSource + size_t(row) * record.sourceBytesPerRow;
    // The low-bits plane advances a quarter of the image's bytes per row: with 10240 bytes per
    // row, row 2 starts 5120 bytes in.
    uint8_t* lowBits =
        record.lowBitsSource == nullptr ? nullptr : record.lowBitsSource + ((size_t(row) * record.sourceBytesPerRow) >> 2);
    options.lowBitsPlane = lowBits;
    options.highBitsImage = image;
    uint8_t* mbData = reinterpret_cast<uint8_t*>(record.coefficients);

    if (!m_resampling) {
        // Widths that are not a multiple of 16, and odd heights, first try the formatter's
        // pixel-count form; any answer other than kFmtNotProvided is final.
        if ((m_width & 15) != 0 || (m_height & 1) != 0) {
            const int32_t status = m_formatter->ExtractMBDataFromInterleavedData2(image, mbData, m_width, &options);
            // A formatter without the pixel-count form still keeps to the
            // picture's width in its macroblock form: use that.
            if (status != kFmtNotProvided) return status;
        }
        return m_formatter->ExtractMBDataFromInterleavedData(image, mbData, 0, n, &options);
    }

    // Counts the lines of the last row that lie beyond the picture, halved when each picture holds
    // two fields. For example, a height of 1080 with 16 lines per row leaves 8, or 4 when
    // onePicture is 0, so 12 lines are extracted. RunRows resets the count after each row.
    if (lastRow) {
        const struct_vc_id* profile = m_resources->profile;
        m_linesBeyond = uint32_t(profile->height) % m_resources->linesPerMBRow;
        if (profile->onePicture == 0) m_linesBeyond /= 2;
    }
    // A split layout takes its planar source from the low-bits pointer.
    uint8_t* src = record.splitLayout ? lowBits : image;
    const uint32_t lines = kLinesPerRow - m_linesBeyond;
    int32_t status = m_formatter->ExtractPlanarDataFromInterleavedData(
        src, reinterpret_cast<uint8_t*>(m_planarInput.data()), 0, lines, &options);
    if (status != kSuccessful) return status;
    // The plane rows below the picture would otherwise hold whatever row this
    // handler did last, and the frame's bytes would depend on which handler
    // took which job. The last picture line is repeated instead.
    if (lines < kLinesPerRow) ExtendPlanesDown(lines);
    status = ResampleEncoderRows(m_resampler, m_planarInput.data(), m_resampledPlanes.data(), m_filter.firstLine,
                                 m_filter.lineCount);
    if (status != kSuccessful) return status;
    return GetMBDataFromPlannarData();
}

// Copies row lines - 1 of each of the Y, Cb and Cr planes into rows lines to 15. The planes lie
// one after another, each planeLines tall, and chroma is half width.
void InputFormatAndFDCTRes::ExtendPlanesDown(uint32_t lines) {
    const ICodecResampleData_t* rd = m_resources->resampleData;
    const size_t planeLines = rd != nullptr && rd->planeLines > 0 ? size_t(rd->planeLines) : m_height;
    const size_t yWidth = m_width, cWidth = m_width / 2;
    short* y = m_planarInput.data();
    short* planes[3] = {y, y + planeLines * yWidth, y + planeLines * yWidth + planeLines * cWidth};
    const size_t widths[3] = {yWidth, cWidth, cWidth};
    // Leaves the planes unchanged when no line was extracted, when the planes are shorter than a
    // macroblock row, or when the last plane would run past the buffer.
    if (lines == 0 || planeLines < kLinesPerRow || planes[2] + planeLines * cWidth > y + m_planarInput.size()) return;
    for (int p = 0; p < 3; ++p) {
        for (uint32_t row = lines; row < kLinesPerRow; ++row)
            std::memcpy(planes[p] + row * widths[p], planes[p] + (lines - 1) * widths[p], widths[p] * sizeof(short));
    }
}

// Gathers the resampled planes, 16n luma and 8n chroma samples wide, into macroblocks of 512
// shorts. The block order is 0 and 1 for the top luma left and right, 2 and 3 for the bottom luma,
// 4 and 5 for Cb top and bottom, and 6 and 7 for Cr top and bottom.
int32_t InputFormatAndFDCTRes::GetMBDataFromPlannarData() {
    const uint32_t n = m_resources->mbColumns32;
    const ICodecResampleData_t* rd = m_resources->resampleData;
    const size_t planeLines = rd != nullptr && rd->planeLines > 0 ? size_t(rd->planeLines) : m_height;
    const size_t yWidth = 16 * size_t(n), cWidth = 8 * size_t(n);
    const short* yPlane = m_resampledPlanes.data();
    const short* cbPlane = yPlane + planeLines * yWidth;
    const short* crPlane = cbPlane + planeLines * cWidth;
    // 8-bit output drops the two low bits of each plane sample.
    const int shift = m_bitDepth == 8 ? 2 : 0;
    // The fill value is half the range of the bit depth.
    const short fill = short(m_bitDepth == 8 ? 128 : m_bitDepth == 10 ? 512 : 2048);
    const bool planeFill = m_jobRecord->planeFill == 1;
    short* mb = m_jobRecord->coefficients;
    for (uint32_t m = 0; m < n; ++m, mb += 512) {
        for (int j = 0; j < 8; ++j) {
            const short* yTop = yPlane + size_t(j) * yWidth + 16 * m;
            const short* yBottom = yPlane + size_t(8 + j) * yWidth + 16 * m;
            const short* cbTop = cbPlane + size_t(j) * cWidth + 8 * m;
            const short* cbBottom = cbPlane + size_t(8 + j) * cWidth + 8 * m;
            const short* crTop = crPlane + size_t(j) * cWidth + 8 * m;
            const short* crBottom = crPlane + size_t(8 + j) * cWidth + 8 * m;
            const bool filled = planeFill && j >= 4;
            for (int x = 0; x < 8; ++x) {
                mb[0 * 64 + 8 * j + x] = short(yTop[x] >> shift);
                mb[1 * 64 + 8 * j + x] = short(yTop[8 + x] >> shift);
                mb[4 * 64 + 8 * j + x] = short(cbTop[x] >> shift);
                mb[6 * 64 + 8 * j + x] = short(crTop[x] >> shift);
                mb[2 * 64 + 8 * j + x] = filled ? fill : short(yBottom[x] >> shift);
                mb[3 * 64 + 8 * j + x] = filled ? fill : short(yBottom[8 + x] >> shift);
                mb[5 * 64 + 8 * j + x] = filled ? fill : short(cbBottom[x] >> shift);
                mb[7 * 64 + 8 * j + x] = filled ? fill : short(crBottom[x] >> shift);
            }
        }
    }
    return kSuccessful;
}

// For 4:4:4 coding, the DCT output sits in colourTransformBuffer and the converter writes into
// coefficients. It sets one flag per macroblock, and a bypass sets every flag to 1.
void InputFormatAndFDCTRes::ColourStep(__InputFormattingFDCT_Job__struct_t_& record, uint32_t n) {
    auto* flags = reinterpret_cast<_zelBool*>(record.colourTransformFlags);
    if (record.colourTransformBypass == 0) {
        m_colourConverter->RGB2YCbCr_enc(record.colourTransformBuffer, record.coefficients, uint16_t(n), flags);
    } else {
        for (uint32_t i = 0; i < n; ++i) flags[i] = 1;
    }
    // A macroblock whose transform clamped is coded as it was.
    constexpr size_t kMBShorts = 12 * 64;
    // Each macroblock flagged 1 takes its 12 blocks straight from the DCT output, replacing the
    // converter's result.
    for (uint32_t i = 0; i < n; ++i) {
        if (flags[i] == 1)
            std::memcpy(record.coefficients + i * kMBShorts, record.colourTransformBuffer + i * kMBShorts,
                        kMBShorts * sizeof(short));
    }
    // Advances both cursors by one row so that the next row uses fresh space.
    record.colourTransformFlags += n;
    record.colourTransformBuffer += n * kMBShorts;
}

// Processes each row of the job in order. Each per-row cursor in the record advances only after
// the row succeeds, and the first failing stage fails the whole job.
int32_t InputFormatAndFDCTRes::RunRows(Job* job, __InputFormattingFDCT_Job__struct_t_& record) {
    const uint32_t n = m_resources->mbColumns32;
    const uint32_t blocks = m_compressionType == kCompressionVog444 ? 12 : 8;
    const size_t mbShorts = size_t(blocks) * 64;
    const uint32_t profileDepth = m_resources->profile->bitDepth;
    RowMeasureParams measure;
    measure.blocks = blocks;
    measure.lumaReciprocals = m_resources->lumaReciprocals;
    measure.chromaReciprocals = m_resources->chromaReciprocals;
    measure.dcCodes = m_resources->dcCodes;
    measure.dcReach = DCTableReach(profileDepth);
    const uint32_t endOfBlockBits = m_resources->acBitLengths != nullptr ? m_resources->acBitLengths[0] : 0;

    for (uint32_t r = 0; r < record.rows; ++r) {
        // Only the final row of the final job is treated as a partial row.
        const bool lastRow = record.lastJob == 1 && r + 1 == record.rows;
        int32_t status = FormatRow(record, r, lastRow);
        if (status != kSuccessful) return Fail(job, EngineCode(status));

        // The field/frame choice applies only to interlaced Vog100 sources. It rewrites the
        // coefficients in place before the DCT, and its flag cursor advances only on this path.
        if (m_compressionType == kCompressionVog100 && m_scanType == kSourceInterlaced) {
            IdentifyMBCodingModeYUV422_SSE2(record.coefficients, int(n),
                                            reinterpret_cast<_zelBool*>(record.fieldModeFlags));
            record.fieldModeFlags += n;
        }

        short* out = m_compressionType == kCompressionVog444 ? record.colourTransformBuffer : record.coefficients;
        status = m_fdct->ForwardDCT(record.coefficients, out, uint16_t(n), nullptr, nullptr);
        // The colour step runs before the DCT status is checked, so its cursors advance even for a
        // row whose DCT failed.
        if (m_compressionType == kCompressionVog444) ColourStep(record, n);
        if (status != kSuccessful) return Fail(job, EngineCode(status));

        if (m_rateControlType == kRateControlRD) {
            // Clears one byte per block of the row before the measurement.
            std::memset(record.lastCoefficient, 0, size_t(n) * blocks);
            const uint32_t id = m_resources->profile->compressionID;
            // The next row's coefficients were last touched a frame ago: fetching
            // them now, while the measurement is busy computing, spares the
            // next row's input step most of its waits (about a third of its time).
            measure.nextRow = r + 1 < record.rows ? record.coefficients + n * mbShorts : nullptr;
            // SIMD level 3 and above use the fused SSE2 kernel; lower levels use the scalar
            // measurement followed by the estimator.
            if (m_simdLevel >= 3) {
                MeasureAndEstimateRow_SSE2(record.coefficients, n, measure, id, endOfBlockBits, record.coefStats,
                                           record.dcBits, record.estimatedBits);
            } else {
                MeasureMacroblockRow(record.coefficients, n, measure, record.coefStats, record.dcBits);
                EstimateRowBitCosts(id, record.coefStats, record.dcBits, endOfBlockBits, n, record.estimatedBits);
            }
        }
        record.coefficients += n * mbShorts;
        m_linesBeyond = 0;
        record.lastCoefficient += size_t(n) * blocks;
        // The per-row cursors advance by different strides: kQuantLevels estimates per macroblock,
        // one DC bit count per macroblock, and kStatClasses statistics per macroblock.
        record.estimatedBits += size_t(n) * kQuantLevels;
        record.dcBits += n;
        record.coefStats += size_t(n) * kStatClasses;
    }
    return kSuccessful;
}

// Measures one row with the scalar kernel, using mbColumns columns, and advances only the
// coefficient cursor.
void InputFormatAndFDCTRes::ComputeModelStatsAndDCBitCost() {
    if (m_jobRecord == nullptr || m_resources == nullptr) return;
    const uint32_t n = m_resources->mbColumns;
    const uint32_t blocks = m_compressionType == kCompressionVog444 ? 12 : 8;
    RowMeasureParams measure;
    measure.blocks = blocks;
    measure.lumaReciprocals = m_resources->lumaReciprocals;
    measure.chromaReciprocals = m_resources->chromaReciprocals;
    measure.dcCodes = m_resources->dcCodes;
    measure.dcReach = DCTableReach(m_resources->profile->bitDepth);
    std::memset(m_jobRecord->lastCoefficient, 0, size_t(n) * blocks);
    MeasureMacroblockRow(m_jobRecord->coefficients, n, measure, m_jobRecord->coefStats, m_jobRecord->dcBits);
    m_jobRecord->coefficients += size_t(n) * blocks * 64;
}

// Returns -1 without a bound record or resources; otherwise it returns the estimator's result for
// mbColumns macroblocks.
int32_t InputFormatAndFDCTRes::LinearModelBitCostEstimation() {
    if (m_jobRecord == nullptr || m_resources == nullptr) return -1;
    const uint32_t endOfBlockBits = m_resources->acBitLengths != nullptr ? m_resources->acBitLengths[0] : 0;
    return EstimateRowBitCosts(m_resources->profile->compressionID, m_jobRecord->coefStats, m_jobRecord->dcBits,
                               endOfBlockBits, m_resources->mbColumns, m_jobRecord->estimatedBits);
}

}  // namespace vog
