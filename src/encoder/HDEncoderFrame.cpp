// The frame driver: picture headers, the three job stages on the foreman,
// row sizing into the scan index, the fit loop, padding and trailers.
#include <algorithm>
#include <chrono>
#include <cstring>

#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoder.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "format/ByteOrder.h"
#include "format/PictureTrailer.h"
#include "format/ScanIndex.h"
#include "sdk/types/VOG_Status.h"
#include "threads/Job.h"
#include "threads/JobListMgr.h"
#include "threads/ThreadForeman.h"

namespace vog {
namespace {

using Clock = std::chrono::steady_clock;

// Returns the seconds since mark and moves mark to now, so back-to-back calls measure consecutive
// intervals; doEncoding uses this to split its time between the stage slots and the setup slot 4.
double Since(Clock::time_point& mark) {
    const Clock::time_point now = Clock::now();
    const double s = std::chrono::duration<double>(now - mark).count();
    mark = now;
    return s;
}

// Classifies m_fieldLayout: the first set means the fields are interleaved line by line, and the
// other two say which half of a split buffer holds field 0. For two-field pictures, doEncoding
// rejects any value in none of the three sets.
bool FrameLayout(uint32_t layout) { return layout == 1 || layout == 2 || layout == 64; }
bool FirstFieldFirst(uint32_t layout) { return layout == 4 || layout == 128; }
bool SecondFieldFirst(uint32_t layout) { return layout == 8 || layout == 256; }

}  // namespace

// Runs one stage to completion on the foreman, which stops on the first error. It then returns the
// first nonzero job error in job order, so a job's own error wins over the foreman's result; the
// foreman's result is returned only when every job reports 0.
int32_t HDEncoder::RunStage(JobListMgr* list, Job** jobs, long count) {
    list->refresh();
    m_foreman->SetCodecJob(list);
    const int32_t result = m_foreman->ExecuteJob(kErrorModeStop, 0);
    for (long i = 0; i < count; ++i) {
        const int32_t error = jobs[i]->GetJobError();
        if (error != 0) return error;
    }
    return result;
}

// Computes the start of the field's main samples (m_fieldImage) and of its low-bit plane
// (m_fieldPlane). Example: with an interleaved layout, two fields, r = 7680 and no split, field 1
// gets image = src + 7680 and plane = src + 1920.
void HDEncoder::SetFieldSources(uint32_t field, unsigned char* src) {
    const size_t r = m_srcRowBytes, g = m_interFieldGap, h = m_pictureHeight, p = m_splitPlaneOffset;
    const bool split = m_componentType == DF_COMPONENT_10BIT_2_8;
    unsigned char* image = src;
    unsigned char* plane = src;
    // One field per frame: the plane stays at src, and a split source's samples follow the plane,
    // a whole p or half of it depending on the layout.
    if (m_fieldsPerFrame == 1) {
        if (split) image = src + (FrameLayout(m_fieldLayout) ? p : p / 2);
    } else if (FrameLayout(m_fieldLayout)) {
        image = src + field * r + (split ? p : 0);
        plane = src + (field * r) / 4;
    } else {
        // Which half of the buffer holds this field.
        const bool second = FirstFieldFirst(m_fieldLayout) ? field == 1 : field == 0;
        if (second) {
            if (split) {
                // The low-bit plane of the second half follows the gap and the first half, counted
                // at 10/8 of a row per line. Example: r = 3840, h = 1080 gives 3840*10*540/8 =
                // 2,592,000 bytes.
                plane = src + g + (r * 10 * (h / 2)) / 8;
                image = plane + p / 2;
            } else {
                image = src + (h / 2) * r + g;
            }
        } else if (split) {
            image = src + p / 2;
        }
    }
    m_fieldImage = image;
    m_fieldPlane = plane;
    m_fieldSourcesKnown = true;
}

// Drives one frame. It validates, writes each field's header, fills the stage-1 records and runs
// stage 1. It then fills the stage-2 records and runs rate control. Under RD it sizes the rows,
// and finally it fills and runs stage 3 and writes the trailers. Slots 0 to 3 of m_stageSeconds
// are overwritten with stage times, and slot 4 accumulates the setup between them.
int32_t HDEncoder::doEncoding(unsigned char* src, unsigned char* dst) {
    m_headerWriter.Reset(nullptr, 0);
    if (m_profile == nullptr || m_initRecord == nullptr || m_stage1Jobs == nullptr || m_stage2Jobs == nullptr ||
        m_stage3Jobs == nullptr || m_foreman == nullptr || m_quantTable == nullptr || !m_jobsLoaded)
        return kErrNoInitialization;
    // Null buffers are reported as an allocation error, not as missing initialisation.
    if (src == nullptr || dst == nullptr) return kErrMemoryAllocation;
    // A handler without its formatter, transform or resampler (a layout this
    // build cannot read) would fail its first job only after the headers.
    for (long i = 0; i < m_stage1HandlerCount; ++i) {
        if (!static_cast<InputFormatAndFDCTRes*>(m_stage1Handlers[i])->Ready()) return kErrNoInitialization;
    }
    if (m_profile->onePicture > 1) return kErrEncodeModeNotSupported;
    // onePicture 0 means two fields and 1 means one field; this must match the field count set up
    // at initialisation.
    const uint32_t fields = m_profile->onePicture == 0 ? 2 : 1;
    if (fields != m_fieldsPerFrame) return kErrNoInitialization;
    // A two-field picture in a layout without field positions has no source
    // for its fields.
    if (fields == 2 && !FrameLayout(m_fieldLayout) && !FirstFieldFirst(m_fieldLayout) &&
        !SecondFieldFirst(m_fieldLayout))
        return kErrEncodeModeNotSupported;

    std::fill(std::begin(m_stageSeconds), std::end(m_stageSeconds), 0.0);
    m_choicesInSlots = false;
    Clock::time_point mark = Clock::now();
    // Source bytes per macroblock row of one field. Example: interleaved layout, two fields, r =
    // 7680 gives 2*16*7680 = 245,760.
    const uint32_t stride = fields * (FrameLayout(m_fieldLayout) ? 16 : 8) * m_srcRowBytes;
    const uint32_t blocks = BlocksPerMB();
    const size_t mbShorts = size_t(blocks) * 64;
    const uint32_t mbsPerField = uint32_t(m_mbRowsPerField) * m_mbColumns;
    // The stage-1 jobs are split evenly between the fields: the first half belongs to field 0.
    const long jobsPerField1 = m_stage1JobCount / long(fields);

    // Headers, then the stage-1 records of each field.
    uint32_t mb = 0;
    // k runs over the records and m_rowShare across both fields, and mb is not reset, so field 1's
    // tables start right after field 0's.
    long k = 0;
    for (uint32_t f = 0; f < fields; ++f) {
        m_fieldOutput[f] = dst + size_t(f) * (m_profile->codedFrameBytes / 2);
        StartPicture(dst, f);
        PutPictureHeader();
        SetFieldSources(f, src);
        unsigned char* image = m_fieldImage;
        unsigned char* plane = m_fieldPlane;
        // When resampling without the split layout, the low-bit source is the image itself.
        if (m_resampling && m_componentType != DF_COMPONENT_10BIT_2_8) plane = image;
        for (long j = 0; j < jobsPerField1; ++j, ++k) {
            __InputFormattingFDCT_Job__struct_t_& rec = m_stage1Records[k];
            const uint32_t rows = m_rowShare[k];
            rec.planeFill = 0;
            rec.optionByte = 0;
            rec.noLevelShift = 0;
            // Marks the final job of each field, not only of the frame.
            rec.lastJob = j == jobsPerField1 - 1 ? 1 : 0;
            rec.coefficients = m_coefficients.data() + size_t(mb) * mbShorts;
            rec.colourTransformBuffer = m_colourTransformBuffer.data() + size_t(mb) * mbShorts;
            rec.imageSource = image;
            rec.lowBitsSource = plane;
            rec.sourceBytesPerRow = stride;
            rec.rows = rows;
            rec.splitLayout = m_componentType == DF_COMPONENT_10BIT_2_8 ? 1 : 0;
            rec.colourTransformBypass = m_colourTransformBypass;
            rec.estimatedBits = m_estimatedBits.data() + size_t(mb) * kQuantLevels;
            rec.lastCoefficient = m_lastCoefficient.get() + size_t(mb) * blocks;
            rec.dcBits = m_dcBits.data() + mb;
            rec.coefStats = m_coefStats.data() + size_t(mb) * kStatClasses;
            rec.colourTransformFlags = m_colourTransformFlags.get() + mb;
            rec.fieldModeFlags = m_fieldModeFlags.get() + mb;
            // Advances all sources by this job's rows; the plane moves a quarter as fast. Example:
            // 4 rows at stride 245,760 move the image by 983,040 and the plane by 245,760.
            mb += rows * m_mbColumns;
            image += size_t(rows) * stride;
            plane += size_t(rows) * stride / 4;
        }
    }

    m_stageSeconds[4] += Since(mark);
    int32_t status = RunStage1();
    m_stageSeconds[0] = Since(mark);
    if (status != kSuccessful) return status;

    for (long i = 0; i < m_stage2JobCount; ++i) {
        __HDEncMainBodyJobStruct_t_& rec = m_stage2Records[i];
        // With two fields, the second half of the stage-2 jobs belongs to field 1, whose tables
        // start mbsPerField macroblocks in; every job of a field gets the same starting pointers.
        const bool second = fields == 2 && i >= m_stage2JobCount / 2;
        const size_t first = second ? mbsPerField : 0;
        rec.clearedWord = 0;
        rec.word5 = nullptr;
        // The model path runs one job per field; every job points into its own field.
        rec.mbWords = m_mbWords.get() + first;
        std::fill(std::begin(rec.words7to15), std::end(rec.words7to15), nullptr);
        rec.coefficients = m_coefficients.data() + first * mbShorts;
        rec.estimatedBits = m_estimatedBits.data() + first * kQuantLevels;
        rec.quantLevels = m_quantLevels.get() + first;
        rec.chosenBits = m_chosenBits.get() + first;
        rec.dcBits = m_dcBits.data() + first;
        rec.coefStats = m_coefStats.data() + first * kStatClasses;
        rec.lastCoefficient = m_lastCoefficient.get() + first * blocks;
        rec.levelLimits = m_levelLimits.get() + first * 2;
    }
    m_stageSeconds[4] += Since(mark);
    status = RunRateControl();
    m_stageSeconds[1] = Since(mark);
    if (status != kSuccessful) return status;

    // Does work only under RD rate control, and must run before FillStage3Records, which reads the
    // row offsets and ends it fills.
    status = SizeFields(dst);
    m_stageSeconds[3] = Since(mark);
    if (status != kSuccessful) return status;

    FillStage3Records();
    m_stageSeconds[4] += Since(mark);
    status = RunStage3();
    m_stageSeconds[2] = Since(mark);
    if (status != kSuccessful) return status;
    status = PadFields(dst);
    m_stageSeconds[4] += Since(mark);
    return status;
}

// Writes each row's byte offset from the field's data start into the scan index as big-endian 32
// bits, and records the row's start and end at frame row index firstRow + k. Example: rows of
// 1000, 1200 and 900 bytes give offsets 0, 1000 and 2200, and a return value of 3100.
uint32_t HDEncoder::SizeFieldRows(uint32_t field, unsigned char* pictureStart) {
    uint64_t offset = 0;
    const uint32_t firstRow = field * m_mbRowsPerField;
    // While the final choices are still in the pass slots, the row totals come from there.
    bool fromSlots = false;
    if (m_choicesInSlots) {
        const HDEncMainBody* body = ChoiceSource();
        const size_t fieldRecord = FieldRecordOf(field);
        fromSlots = body != nullptr && m_rowBits.size() >= m_mbRowsPerField &&
                    body->FieldRowChoiceBits(fieldRecord, m_rowBits.data());
        // When the slot totals cannot be read, the choices are copied into the field tables so
        // that the per-macroblock path below sees the final choices.
        if (!fromSlots) CopyAllChoices();
    }
    for (uint32_t k = 0; k < m_mbRowsPerField; ++k) {
        const uint32_t row = firstRow + k;
        StoreBE32(pictureStart + hdr::kScanIndex + 4 * k, uint32_t(offset));
        m_rowOffsets[row] = uint32_t(offset);
        offset += fromSlots ? ScanRowBytesOfTotal(m_rowBits[k], m_mbColumns)
                            : ScanRowBytes(m_chosenBits.get() + size_t(row) * m_mbColumns, m_mbColumns);
        // Offsets are stored in 32 bits; a field never comes near that.
        offset = std::min<uint64_t>(offset, UINT32_MAX);
        m_rowEnds[row] = uint32_t(offset);
    }
    return uint32_t(offset);
}

// Raises macroblocks of the field one quantiser step in order, recounting each with the stage-3
// coder, until the saved bits exceed the target: header bits per macroblock plus the excess.
// Example: overBytes = 100 adds 800 bits to the target. Macroblocks after that point are only
// checked. The result is overflow only when every level was already at the coarsest on entry.
int32_t HDEncoder::RaiseFieldLevels(uint32_t field, uint32_t overBytes) {
    CopyAllChoices();
    const uint32_t mbsPerField = uint32_t(m_mbRowsPerField) * m_mbColumns;
    const int coarsest = CoarsestQuantLevel(m_profile->compressionID);
    const int64_t target = int64_t(kMacroblockHeaderBits) * mbsPerField + 8 * int64_t(overBytes);
    int64_t saved = 0;
    bool allCoarsest = true;
    const uint32_t first = field * mbsPerField;
    for (uint32_t i = first; i < first + mbsPerField; ++i) {
        const int level = m_quantLevels[i];
        if (level < coarsest) allCoarsest = false;
        if (saved > target) continue;
        const int raised = std::min(level + 1, coarsest);
        const uint32_t bits = RaisedMacroblockBits(i, raised);
        saved += int64_t(m_chosenBits[i]) - int64_t(bits);
        m_quantLevels[i] = uint16_t(raised);
        // The table holds 16 bits, so larger counts are stored as 65535.
        m_chosenBits[i] = uint16_t(std::min<uint32_t>(bits, UINT16_MAX));
    }
    return allCoarsest ? kErrEncodeBufferOverflow : kSuccessful;
}

// For each field, it alternately sizes the rows and raises levels until header + row data +
// trailer fit within PictureBytes. It stops with an error when no macroblock can be raised. The
// field's data length is then the end of its last row.
int32_t HDEncoder::SizeFields(unsigned char* dst) {
    if (m_RateControlType != kRateControlRD) return kSuccessful;
    const uint32_t h = HeaderBytes();
    const uint32_t area = PictureBytes();
    for (uint32_t f = 0; f < m_fieldsPerFrame; ++f) {
        unsigned char* pictureStart = dst + size_t(f) * (m_profile->codedFrameBytes / 2);
        for (;;) {
            const uint64_t used = uint64_t(h) + SizeFieldRows(f, pictureStart) + kTrailerBytes;
            if (used <= area) break;
            // The excess is clamped so that it fits the 32-bit argument.
            const int32_t status = RaiseFieldLevels(f, uint32_t(std::min<uint64_t>(used - area, UINT32_MAX / 8)));
            if (status != kSuccessful) return status;
        }
        m_fieldDataBytes[f] = m_rowEnds[f * m_mbRowsPerField + m_mbRowsPerField - 1];
    }
    return kSuccessful;
}

// Without RD, job i codes field i from the start of that field's output. With RD, jobs take
// consecutive runs of m_rowShare rows, continuing mb and row across fields just as SizeFieldRows
// numbers rows, and each job writes after its field's header. Jobs from index 48 on get no rows.
void HDEncoder::FillStage3Records() {
    const uint32_t blocks = BlocksPerMB();
    const size_t mbShorts = size_t(blocks) * 64;
    const uint32_t h = HeaderBytes();
    const long firstFieldJobs = m_stage3JobCount / long(m_fieldsPerFrame);
    uint32_t mb = 0, row = 0;
    for (long i = 0; i < m_stage3JobCount; ++i) {
        __BitStreamGenJobStruct_t_& rec = m_stage3Records[i];
        const uint32_t field = m_fieldsPerFrame == 2 && i >= firstFieldJobs ? 1 : 0;
        rec.clearedWord = 0;
        rec.bytesWritten = 0;
        if (m_RateControlType != kRateControlRD) {
            const size_t first = size_t(i) * m_mbRowsPerField * m_mbColumns;
            rec.coefficients = m_coefficients.data() + first * mbShorts;
            rec.dataStart = m_fieldOutput[0] + size_t(i) * (m_profile->codedFrameBytes / 2);
            continue;
        }
        const uint32_t rows = i < 48 ? m_rowShare[i] : 0;
        rec.dataStart = m_fieldOutput[field] + h;
        rec.coefficients = m_coefficients.data() + size_t(mb) * mbShorts;
        rec.quantLevels = m_quantLevels.get() + mb;
        rec.lastCoefficient = m_lastCoefficient.get() + size_t(mb) * blocks;
        rec.colourTransformFlags = m_colourTransformFlags.get() + mb;
        rec.fieldModeFlags = m_fieldModeFlags.get() + mb;
        rec.rowOffsets = m_rowOffsets.get() + row;
        rec.rowEnds = m_rowEnds.get() + row;
        rec.rows = rows;
        mb += rows * m_mbColumns;
        row += rows;
    }
}

// Writes each field's trailer after header + data. Without RD, the data length is what stage-3
// record f reported. A zero-filled tail counts as data up to the trailer, so the trailer lands at
// the end of the area. Otherwise the sized length is used.
int32_t HDEncoder::PadFields(unsigned char* dst) {
    const uint32_t h = HeaderBytes();
    const uint32_t area = PictureBytes();
    for (uint32_t f = 0; f < m_fieldsPerFrame; ++f) {
        unsigned char* pictureStart = dst + size_t(f) * (m_profile->codedFrameBytes / 2);
        uint64_t data = m_fieldDataBytes[f];
        if (m_RateControlType != kRateControlRD && f < uint32_t(m_stage3JobCount))
            data = m_stage3Records[f].bytesWritten;
        // Zero-filled already beside stage 3: only the trailer is left.
        else if (m_tailZeroed[f])
            data = area - kTrailerBytes - h;
        const int32_t status = WritePictureTrailer(pictureStart, area, uint64_t(h) + data);
        if (status != kSuccessful) return status;
    }
    return kSuccessful;
}

}  // namespace vog
