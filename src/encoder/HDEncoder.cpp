// Frame encoder: construction, set-up from the SDK object's record, the
// per-macroblock tables, the bit-length and quantiser tables, and the stage
// handlers, job records, jobs and job lists for a thread count.
#include "encoder/HDEncoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "sdk/types/VOG_Status.h"
#include "threads/CpuDetect.h"
#include "threads/Job.h"
#include "threads/HomeRangeJobList.h"
#include "threads/JobListMgr.h"
#include "threads/ThreadForeman.h"

namespace vog {
namespace {

// Upper bound on the jobs of any stage. It also bounds the stage-1 job count, which stays within
// the 48 entries of m_rowShare that ComputeRowShare fills. With one thread the count is the number
// of fields, at most 2.
constexpr long kMaxStageJobs = 48;
// Size of the raw quantiser block. GenerateQuantTables moves its start up to the next 16-byte
// boundary, so up to 15 of these bytes come before the table.
constexpr size_t kQuantBlockBytes = 4128;

// Allocates with nothrow new, so a failed allocation gives an empty pointer instead of an
// exception. Every caller tests the result.
template <typename T>
std::unique_ptr<T[]> PlainTable(size_t count, bool zeroed = false) {
    // The `()` form value-initialises, which for these integer types means zero-filled; the other
    // form leaves the contents undefined.
    T* p = zeroed ? new (std::nothrow) T[count]() : new (std::nothrow) T[count];
    return std::unique_ptr<T[]>(p);
}

// Element sizes of the model path's plain per-macroblock tables.
constexpr size_t kModelTableBytes[11] = {2, 4, 4, 8, 8, 4, 8, 8, 4, 1, 2};

}  // namespace

// When the lists or the foreman cannot be built, m_status becomes -1, and CreateResources then
// refuses with -7.
HDEncoder::HDEncoder() { CreateListMangAndThreadForeman(); }

HDEncoder::~HDEncoder() {
    // Goes first: it stops the worker threads and empties the lists before the records, handlers
    // and jobs they reach are freed.
    DeleteListMangAndThreadForeman();
    DropJobRecords();
    DropHandlers();
    DropJobs();
}

uint32_t HDEncoder::PictureBytes() const { return m_profile == nullptr ? 0 : FramePictureBytes(*m_profile); }

uint32_t HDEncoder::HeaderBytes() const { return m_profile == nullptr ? 0 : PictureHeaderBytes(m_profile->height); }

void HDEncoder::SetProfileEntry(const struct_vc_id* entry) {
    m_profile = entry;
    // An exact, case-sensitive match on the scan text; a null entry counts as progressive.
    m_interlaced = entry != nullptr && std::strcmp(entry->scan, "Interlaced") == 0 ? 1 : 0;
}

void HDEncoder::SetCodingFormat(const FormatterInfo_t* formatter, uint16_t codingBitDepth,
                                Vog_Compression_Type family, ColorVolume colorVolume) {
    m_formatterInfo = formatter;
    m_codingBitDepth = codingBitDepth;
    m_compressionType = family;
    m_colorVolume = colorVolume;
}

void HDEncoder::StartPicture(unsigned char* output, uint32_t k) {
    const bool onePicture = m_profile == nullptr || m_profile->onePicture == 1;
    const uint32_t frameBytes = m_profile == nullptr ? 0 : m_profile->codedFrameBytes;
    // Picture k starts k half-frames into the output, rounded down. Example: codedFrameBytes 1000
    // and k 1 give output + 500. A null output keeps the start null.
    m_pictureStart = output == nullptr ? nullptr : output + size_t(k) * (frameBytes / 2);
    // One-picture profiles, and the no-profile case, always get kPictureOneFrame; otherwise k
    // selects the first or second field.
    m_pictureType = onePicture ? kPictureOneFrame : (k == 0 ? kPictureFirstField : kPictureSecondField);
    // The writer's room is one picture, so header writes stay inside the current picture.
    m_headerWriter.Reset(m_pictureStart, PictureBytes());
}

// ------------------------------------------------------------------ set-up

int32_t HDEncoder::InitializeEncoder_MetaData(__EncoderInitialize__struct_t_* record) {
    // Only stores pointers: no tables, handlers or jobs are built, so this alone is not enough for
    // doEncoding.
    if (record == nullptr) return kErrNoInitialization;
    m_initRecord = record;
    SetProfileEntry(record->profile);
    m_lumaReciprocals = record->lumaReciprocals;
    m_chromaReciprocals = record->chromaReciprocals;
    return kSuccessful;
}

int32_t HDEncoder::InitializeEncoder(__EncoderInitialize__struct_t_* record) {
    // The profile and formatter are dereferenced just below, so a null here is refused before any
    // state changes.
    if (record == nullptr || record->profile == nullptr || record->formatterInfo == nullptr)
        return kErrNoInitialization;
    // The later tables rely on this range: the escape bits (bitDepth - 4) come out as 4 or 6, and
    // the quantiser shift (10 - bitDepth) as 0 or 2.
    if (record->profile->bitDepth != 8 && record->profile->bitDepth != 10) return kErrCompInfoValidation;
    // The jobs of the old geometry must not outlive its tables.
    DropResources();
    m_initRecord = record;
    const FormatterInfo_t& fi = *record->formatterInfo;
    m_mbRowsPerField = fi.mbRows;
    m_mbColumns = fi.mbColumns;
    m_pictureHeight = fi.lines;
    m_pictureWidth = fi.width;
    m_fieldLayout = fi.pictureStructure;
    m_srcColorSpace = fi.colorSpace;

    SetProfileEntry(record->profile);
    SetCodingFormat(record->formatterInfo, record->bitDepth, record->compressionType, record->colorVolume);
    m_lumaReciprocals = record->lumaReciprocals;
    m_chromaReciprocals = record->chromaReciprocals;
    m_dcCodes = record->dcCodes;
    m_resampling = record->resampling;
    m_resampleData = record->resampleData;
    m_dctInfo = record->dctInfo;
    m_componentType = record->componentType;
    m_uncompInfo = record->uncompInfo;
    m_compInfo = record->compInfo;
    m_rgbCoded = record->rgbCoded;
    m_colourTransformBypass = record->colourTransformBypass;
    m_planar = record->dctInfo != nullptr && record->dctInfo->planarOutput != 0 ? 1 : 0;
    m_fieldsPerFrame = m_profile->onePicture == 1 ? 1 : 2;
    // Macroblocks of the picture, each dimension rounded up to 16. Example: 1920x1080 gives 120 x
    // 68 = 8160.
    m_tableMBCount = ((m_pictureWidth + 15) >> 4) * ((m_pictureHeight + 15) >> 4);
    // A thin raster is coded narrower than the picture; its tables follow the coded grid.
    m_tableMBCount = std::max<uint32_t>(m_tableMBCount, uint32_t(m_mbColumns) * m_mbRowsPerField * m_fieldsPerFrame);
    // Cleared so the frame driver finds the field source positions again for the new geometry.
    m_fieldSourcesKnown = false;

    // The table set follows whatever rate-control type is current at this point. CreateResources,
    // called further on, sets the type to the rate-distortion one.
    int32_t status = InitialAllocation();
    if (status != kSuccessful) return status;
    BuildBitLengthTables();
    FillResourceRecords();
    // A missing quantiser table would leave stage 3 nothing to quantise with.
    status = GenerateQuantTables();
    if (status != kSuccessful) return status;
    // Set after FillResourceRecords because that function resets both records to their defaults,
    // which would clear this pointer.
    m_bitStreamRes.quantReciprocals = m_quantTable;
    m_mainBodyRes.quantReciprocals = m_quantTable;

    // Coefficients for every macroblock's blocks. Example: 8160 MBs x 64 x 8 blocks = 4,177,920
    // shorts.
    const size_t coefficientCount = size_t(m_tableMBCount) * 64 * BlocksPerMB();
    if (!m_coefficients.resize(coefficientCount) || !m_colourTransformBuffer.resize(coefficientCount))
        return kErrMemoryAllocation;
    std::memset(m_coefficients.data(), 0, coefficientCount * sizeof(short));
    std::memset(m_colourTransformBuffer.data(), 0, coefficientCount * sizeof(short));

    // Any non-zero status from CreateResources is reported as -7.
    if (CreateResources(long(record->threadCount)) != kSuccessful) return kErrMemoryAllocation;

    // The colour-transform flags are left uninitialised. The field-mode flags start zeroed.
    m_colourTransformFlags = PlainTable<uint32_t>(m_tableMBCount);
    m_fieldModeFlags = PlainTable<uint32_t>(m_tableMBCount, true);
    if (!m_colourTransformFlags || !m_fieldModeFlags) return kErrMemoryAllocation;
    return kSuccessful;
}

int32_t HDEncoder::InitialAllocation() {
    return m_RateControlType == kRateControlModel ? AllocateModelTables() : AllocateTables();
}

int32_t HDEncoder::AllocateTables() {
    const size_t n = m_tableMBCount;
    const size_t rows = (m_pictureHeight + 15) >> 4;
    // At least one row entry for each coded macroblock row of the frame, even when the picture's
    // own row count is smaller.
    const size_t frameRows = std::max<size_t>(rows, size_t(m_mbRowsPerField) * m_fieldsPerFrame);
    // Frees the model path's tables, so only one path's per-macroblock tables are held at a time.
    for (auto& table : m_modelTables) table.reset();
    m_modelWords.clear();
    m_mbWords = PlainTable<uint32_t>(n);
    m_quantLevels = PlainTable<uint16_t>(n);
    m_chosenBits = PlainTable<uint16_t>(n);
    // Twelve bytes per macroblock, enough for the 12 blocks of the 4:4:4 layout.
    m_lastCoefficient = PlainTable<uint8_t>(n * 12);
    // The resizes are short-circuited: after the first failure, the later buffers are not resized
    // at all.
    const bool tagged = m_estimatedBits.resize(n * kQuantLevels) && m_dcBits.resize(n) &&
                        m_coefStats.resize(n * kStatClasses);
    m_levelLimits = PlainTable<uint8_t>(n * 2);
    m_rowOffsets = PlainTable<uint32_t>(frameRows, true);
    m_rowEnds = PlainTable<uint32_t>(frameRows, true);
    // All tables are checked together. On failure, the ones that did allocate stay held until the
    // next allocation replaces them.
    if (!tagged || !m_mbWords || !m_quantLevels || !m_chosenBits || !m_lastCoefficient || !m_levelLimits ||
        !m_rowOffsets || !m_rowEnds)
        return kErrMemoryAllocation;
    return kSuccessful;
}

int32_t HDEncoder::AllocateModelTables() {
    const size_t n = m_tableMBCount;
    // Frees every rate-distortion table, so only one path's set is held at a time.
    m_mbWords.reset();
    m_quantLevels.reset();
    m_chosenBits.reset();
    m_lastCoefficient.reset();
    m_estimatedBits.clear();
    m_dcBits.clear();
    m_coefStats.clear();
    m_levelLimits.reset();
    if (!m_modelWords.resize(n)) return kErrMemoryAllocation;
    // Eleven uncleared byte tables, each sized as MBs times its element size. Example: 8160 MBs at
    // 8 bytes is 65,280 bytes. The first failure returns with the earlier tables still held.
    for (int i = 0; i < 11; ++i) {
        m_modelTables[i] = PlainTable<uint8_t>(n * kModelTableBytes[i]);
        if (!m_modelTables[i]) return kErrMemoryAllocation;
    }
    const size_t rows = std::max<size_t>((m_pictureHeight + 15) >> 4, size_t(m_mbRowsPerField) * m_fieldsPerFrame);
    m_rowOffsets = PlainTable<uint32_t>(rows, true);
    m_rowEnds = PlainTable<uint32_t>(rows, true);
    if (!m_rowOffsets || !m_rowEnds) return kErrMemoryAllocation;
    return kSuccessful;
}

void HDEncoder::BuildBitLengthTables() {
    // 12 blocks per macroblock for the 4:4:4 family, otherwise 8.
    const uint32_t blocks = m_compressionType == kCompressionVog444 ? 12 : 8;
    // 4 extra bits at 8-bit depth, 6 at 10-bit.
    const uint32_t escapeBits = uint32_t(m_profile->bitDepth) - 4;
    // Entry 0 is the low byte of levelCodes[0] times the block count. Example: 4 x 8 = 32. The
    // uint8_t cast keeps only the low 8 bits of larger products.
    m_acBitLengths[0] = uint8_t((m_profile->levelCodes[0] & 0xFF) * blocks);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 64; ++i) {
            const int position = 64 * k + i;  // among the 256 entries after end of block
            // Positions 0..127 come from levelCodes[1..128], and positions 128..255 from
            // levelCodesWithRun[0..127].
            const uint32_t entry = position < 128 ? m_profile->levelCodes[1 + position]
                                                  : m_profile->levelCodesWithRun[position - 128];
            const bool escape = k == 1 || k == 3;
            // Each length is the code's low byte plus one; groups 1 and 3 also add the escape
            // bits. Example at 10 bits: position 70 (k = 1) with a low byte of 5 gives 5 + 1 + 6 =
            // 12.
            m_acBitLengths[1 + position] = uint8_t((entry & 0xFF) + 1 + (escape ? escapeBits : 0));
        }
    }
    // Only the low 4 bits of each run code are kept as its length.
    for (int r = 0; r < kRunBitLengthEntries; ++r) m_runBitLengths[r] = uint8_t(m_profile->runCodes[r] & 0x0F);
}

int32_t HDEncoder::GenerateQuantTables() {
    // Cleared first, so a failure below never leaves the pointer aimed into a freed block.
    m_quantTable = nullptr;
    m_quantBlock = PlainTable<uint8_t>(kQuantBlockBytes);
    // A missing reciprocal table is reported with the same -7 as a failed allocation.
    if (!m_quantBlock || m_lumaReciprocals == nullptr || m_chromaReciprocals == nullptr)
        return kErrMemoryAllocation;
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_quantBlock.get());
    // Rounds the start up to a multiple of 16 inside the block, for aligned loads.
    m_quantTable = reinterpret_cast<uint16_t*>((base + 15) & ~uintptr_t(15));
    const uint32_t shift = 10 - m_profile->bitDepth;
    for (int r = 0; r < kQuantTableRows; ++r) {
        const uint32_t q = Quant_Levels_RD[r];
        uint16_t* row = m_quantTable + r * kQuantTableRowEntries;
        for (int j = 0; j < 64; ++j) {
            // A rounded division of the depth-scaled reciprocal by the level. Example: 4096 at 8
            // bits shifts to 1024; with q = 6, (1024 + 3) / 6 = 171. Each row holds 64 luma
            // entries followed by 64 chroma entries.
            row[j] = uint16_t(((m_lumaReciprocals[j] >> shift) + (q >> 1)) / q);
            row[64 + j] = uint16_t(((m_chromaReciprocals[j] >> shift) + (q >> 1)) / q);
        }
    }
    return kSuccessful;
}

void HDEncoder::FillResourceRecords() {
    // m_initRecord must be set; every caller assigns it first.
    const __EncoderInitialize__struct_t_& rec = *m_initRecord;
    // Each record starts from value-initialised defaults; any field not set here stays zero or
    // null.
    m_inputRes = __InputFormattingFDCT_Res__struct_t_{};
    m_inputRes.mbColumns32 = m_mbColumns;
    m_inputRes.dctInfo = m_dctInfo;
    m_inputRes.resampleData = m_resampleData;
    m_inputRes.formatterInfo = m_formatterInfo;
    // Macroblock rows are 16 lines high.
    m_inputRes.linesPerMBRow = 16;
    m_inputRes.mbRowsPerField = m_mbRowsPerField;
    m_inputRes.mbColumns = m_mbColumns;
    m_inputRes.lumaReciprocals = m_lumaReciprocals;
    m_inputRes.chromaReciprocals = m_chromaReciprocals;
    m_inputRes.dcCodes = m_dcCodes;
    m_inputRes.profile = m_profile;
    m_inputRes.acBitLengths = m_acBitLengths;
    m_inputRes.runBitLengths = m_runBitLengths;
    m_inputRes.compressionType = m_compressionType;
    m_inputRes.rgbCoded = m_rgbCoded;
    m_inputRes.colorVolume = m_colorVolume;

    // Provisional stage-2 values; CreateResources sets the real shares.
    m_mainBodyRes = __HDEncMainBodyResStruct_t_{};
    m_mainBodyRes.mbColumns32 = m_mbColumns;
    m_mainBodyRes.mbRowsPerField = m_mbRowsPerField;
    m_mainBodyRes.mbColumns = m_mbColumns;
    m_mainBodyRes.targetBitsPerJob = m_profile->bitBudget;
    m_mainBodyRes.mbsPerJob = uint32_t(m_mbRowsPerField) * m_mbColumns;
    // Uses the thread count from before CreateResources runs; PlanJobs overwrites these three
    // shares.
    m_mainBodyRes.jobsPerField = uint32_t(std::max<long>(1, m_requestedThreads));
    m_mainBodyRes.lumaReciprocals = m_lumaReciprocals;
    m_mainBodyRes.chromaReciprocals = m_chromaReciprocals;
    m_mainBodyRes.dcCodes = m_dcCodes;
    m_mainBodyRes.profile = m_profile;
    m_mainBodyRes.acBitLengths = m_acBitLengths;
    m_mainBodyRes.runBitLengths = m_runBitLengths;
    m_mainBodyRes.compressionType = m_compressionType;
    m_mainBodyRes.pictureWidth = m_pictureWidth;
    m_mainBodyRes.pictureHeight = m_pictureHeight;

    m_bitStreamRes = __BitStreamGenResStruct_t_{};
    m_bitStreamRes.profile = m_profile;
    m_bitStreamRes.mbColumns32 = m_mbColumns;
    m_bitStreamRes.mbRowsPerField32 = m_mbRowsPerField;
    m_bitStreamRes.lumaReciprocals = m_lumaReciprocals;
    m_bitStreamRes.chromaReciprocals = m_chromaReciprocals;
    m_bitStreamRes.dcCodes = m_dcCodes;
    m_bitStreamRes.mbRowsPerField = m_mbRowsPerField;
    m_bitStreamRes.mbColumns = m_mbColumns;
    m_bitStreamRes.compressionType = m_compressionType;
    m_bitStreamRes.interlaced = m_interlaced;
    (void)rec;
}

void HDEncoder::DropResources() {
    // Lists first: a set-up failing half-way must leave no job pointing at a
    // freed record or handler; the frame driver then finds no jobs and refuses.
    Unload();
    // Freed in this order: jobs, then the records they point at, then the handlers.
    DropJobs();
    DropJobRecords();
    DropHandlers();
}

void HDEncoder::Unload() {
    // The Job objects, records and handlers are kept; only the lists' hold on them, the row-count
    // jobs and the chunks go.
    for (JobListMgr* list : {m_stage1List, m_stage2List, m_stage3List}) {
        if (list != nullptr) list->Clear();
    }
    DropRowCostJobs();
    DropChunks();
    m_jobsLoaded = false;
}

void HDEncoder::DropHandlers() {
    auto drop = [](IJobHandler**& handlers, long& count) {
        if (handlers != nullptr) {
            // Only the first `count` entries are deleted. The builders raise the count per
            // handler, so a partly built array frees exactly what was made.
            for (long i = 0; i < count; ++i) delete handlers[i];
        }
        delete[] handlers;
        handlers = nullptr;
        count = 0;
    };
    drop(m_stage1Handlers, m_stage1HandlerCount);
    drop(m_stage2Handlers, m_stage2HandlerCount);
    drop(m_stage3Handlers, m_stage3HandlerCount);
}

void HDEncoder::DropJobRecords() {
    delete[] m_stage1Records;
    delete[] m_stage2Records;
    delete[] m_stage3Records;
    m_stage1Records = nullptr;
    m_stage2Records = nullptr;
    m_stage3Records = nullptr;
    // Jobs may still hold pointers to the freed records, so they count as detached until
    // SetJobParameters runs again.
    m_jobsAttached = false;
}

void HDEncoder::DropJobs() {
    auto drop = [](Job**& jobs, long& count) {
        if (jobs != nullptr) {
            for (long i = 0; i < count; ++i) delete jobs[i];
        }
        delete[] jobs;
        jobs = nullptr;
        count = 0;
    };
    drop(m_stage1Jobs, m_stage1JobCount);
    drop(m_stage2Jobs, m_stage2JobCount);
    drop(m_stage3Jobs, m_stage3JobCount);
    // With the jobs gone, nothing is attached any more.
    m_jobsAttached = false;
}

void HDEncoder::DeleteResources() {
    // Unloads first so no list keeps pointers to handlers that are about to be freed.
    Unload();
    DropHandlers();
}

void HDEncoder::DeleteJobStructures() {
    // Unloads first so no list keeps jobs that point at the records being freed.
    Unload();
    DropJobRecords();
}

void HDEncoder::DeleteJobs() {
    // Unloads first so no list keeps Job pointers that are about to be deleted.
    Unload();
    DropJobs();
}

long HDEncoder::GetMaxResources() const {
    if (m_initRecord == nullptr || m_profile == nullptr) return 0;
    // Example: 34 rows per field x 2 fields = 68.
    return long(m_mbRowsPerField) * m_fieldsPerFrame;
}

void HDEncoder::ComputeRowShare() {
    std::fill(std::begin(m_rowShare), std::end(m_rowShare), uint16_t(0));
    const long j1 = m_recordCounts[0];
    if (j1 < 1) return;
    const uint32_t rows = (m_pictureHeight + 15) >> 4;
    if (m_fieldsPerFrame == 1) {
        // A progressive picture splits its rows as evenly as possible, and the first r jobs take
        // one extra row. Example: 68 rows over 5 jobs gives 14, 14, 14, 13, 13.
        const uint32_t q = rows / uint32_t(j1), r = rows % uint32_t(j1);
        for (long i = 0; i < j1; ++i) m_rowShare[i] = uint16_t(q + (uint32_t(i) < r ? 1 : 0));
        return;
    }
    // Each field is shared the same way among half of the jobs.
    const long half = j1 / 2;
    const uint32_t fieldRows = m_mbRowsPerField;
    const uint32_t q = fieldRows / uint32_t(half), r = fieldRows % uint32_t(half);
    for (long i = 0; i < half; ++i) {
        m_rowShare[i] = uint16_t(q + (uint32_t(i) < r ? 1 : 0));
        m_rowShare[half + i] = m_rowShare[i];
    }
}

void HDEncoder::PlanJobs() {
    const long n = std::max<long>(1, m_requestedThreads);
    const long t = std::min(n, kMaxStageJobs);
    // A single thread gets one stage-1 job per field. Otherwise there is one job per thread,
    // capped at 48.
    long j1 = n == 1 ? long(m_fieldsPerFrame) : t;
    // Two fields need an even stage-1 count, so each field gets half. Example: 5 threads give 4
    // jobs.
    if (m_fieldsPerFrame == 2 && (j1 & 1)) --j1;
    long j2, j3, perField;
    if (m_RateControlType == kRateControlModel) {
        // The model path runs one stage-2 and one stage-3 job per field.
        j2 = j3 = m_fieldsPerFrame;
        perField = 1;
    } else {
        j2 = j3 = perField = t;
        if (m_fieldsPerFrame == 2) {
            if ((t & 1) == 0) {
                // With an even count, the t jobs of each stage split between the two fields.
                // Example: t = 4 gives 2 jobs per field.
                perField = t / 2;
            } else {
                // With an odd count, each field gets t stage-2 jobs. Example: t = 3 gives 6
                // stage-2 jobs and 3 stage-3 jobs. For t = 1, stage 3 still gets one job per
                // field.
                j2 = 2 * t;
                if (t == 1) j3 = 2;
            }
        }
    }
    m_recordCounts[0] = j1;
    m_recordCounts[1] = j2;
    m_recordCounts[2] = j3;
    ComputeRowShare();
    const uint32_t mbsPerField = uint32_t(m_mbRowsPerField) * m_mbColumns;
    // The profile's bit budget is shared evenly among a field's jobs, rounded down. Example:
    // 1,000,000 over 3 jobs is 333,333 each.
    if (m_profile != nullptr) m_mainBodyRes.targetBitsPerJob = m_profile->bitBudget / uint32_t(perField);
    // Rounded down, so a field whose macroblock count does not divide evenly leaves the remainder
    // out of this figure.
    m_mainBodyRes.mbsPerJob = mbsPerField / uint32_t(perField);
    m_mainBodyRes.jobsPerField = uint32_t(perField);
}

int32_t HDEncoder::AllocateJobRecords() {
    // Value-initialised records, sized from PlanJobs's counts. On a partial failure, the arrays
    // that were made are freed later by DropJobRecords.
    m_stage1Records = new (std::nothrow) __InputFormattingFDCT_Job__struct_t_[m_recordCounts[0]]();
    m_stage2Records = new (std::nothrow) __HDEncMainBodyJobStruct_t_[m_recordCounts[1]]();
    m_stage3Records = new (std::nothrow) __BitStreamGenJobStruct_t_[m_recordCounts[2]]();
    if (m_stage1Records == nullptr || m_stage2Records == nullptr || m_stage3Records == nullptr)
        return kErrMemoryAllocation;
    return kSuccessful;
}

int32_t HDEncoder::InitialiseInputHandlers() {
    int32_t status = kSuccessful;
    for (long i = 0; i < m_stage1HandlerCount; ++i) {
        // The static cast relies on CreateResources having built every stage-1 handler as an
        // InputFormatAndFDCTRes.
        auto* h = static_cast<InputFormatAndFDCTRes*>(m_stage1Handlers[i]);
        h->TurnOnOrOffResampling(m_resampling);
        h->Initialize(&m_inputRes, _RateControlType(m_RateControlType));
        // Keeps going after a handler that is not ready, so every handler is initialised; the
        // status still reports the failure.
        if (!h->Ready()) status = kErrMemoryAllocation;
    }
    return status;
}

int32_t HDEncoder::InitialiseHandlers() {
    int32_t status = InitialiseInputHandlers();
    for (long i = 0; i < m_stage2HandlerCount; ++i) {
        // Stage-2 handlers of another type are skipped, so substitutes from NewMainBodyHandler are
        // left alone.
        auto* body = dynamic_cast<HDEncMainBody*>(m_stage2Handlers[i]);
        if (body == nullptr) continue;
        // Stage-2 handler i is paired with stage-3 handler i. The shared record carries the pair
        // only for this one call.
        m_mainBodyRes.pairedBitStreamGen = i < m_stage3HandlerCount ? AsBitStreamGen(m_stage3Handlers[i]) : nullptr;
        try {
            body->InitEncoderMainBody(&m_mainBodyRes, _RateControlType(m_RateControlType));
        } catch (...) {
            status = kErrMemoryAllocation;
        }
    }
    // Cleared so the shared record does not keep the last pair.
    m_mainBodyRes.pairedBitStreamGen = nullptr;
    for (long i = 0; i < m_stage3HandlerCount; ++i) {
        // Stage-3 handlers that are not HDBitStreamGen are skipped.
        if (auto* coder = AsBitStreamGen(m_stage3Handlers[i]))
            coder->InitBitStreamGen(&m_bitStreamRes, _RateControlType(m_RateControlType));
    }
    return status;
}

int32_t HDEncoder::CreateJobStructures() {
    if (m_profile == nullptr || m_initRecord == nullptr) return kErrNoInitialization;
    // Leaves the old Job objects in place but unattached and unloaded. SetJobParameters and
    // LoadListManager must follow.
    DeleteJobStructures();
    PlanJobs();
    const int32_t status = AllocateJobRecords();
    if (status != kSuccessful) return status;
    const int32_t initialised = InitialiseHandlers();
    // The SIMD level is taken even when a handler failed; the handler status is still what is
    // returned.
    m_simdLevel = SimdLevelFromCapabilities(get_cpu_capabilities());
    return initialised;
}

int32_t HDEncoder::SetUpEncoder() {
    if (m_profile == nullptr || m_initRecord == nullptr) return kErrNoInitialization;
    // The jobs and lists stay loaded: only the row-count jobs and chunks,
    // built on what the handlers held, go, and are built again on the
    // re-initialised handlers.
    DropRowCostJobs();
    DropChunks();
    const int32_t status = InitialiseHandlers();
    m_simdLevel = SimdLevelFromCapabilities(get_cpu_capabilities());
    // Re-applies the current splitting choice, so the row-count jobs and chunks come back when
    // splitting is on.
    SetStageSplitting(m_splitStages);
    return status;
}

int32_t HDEncoder::CreateJobs() {
    DeleteJobs();
    Job*** arrays[3] = {&m_stage1Jobs, &m_stage2Jobs, &m_stage3Jobs};
    long* built[3] = {&m_stage1JobCount, &m_stage2JobCount, &m_stage3JobCount};
    for (int s = 0; s < 3; ++s) {
        *arrays[s] = new (std::nothrow) Job*[size_t(m_recordCounts[s])]();
        if (*arrays[s] == nullptr) return kErrMemoryAllocation;
        for (long i = 0; i < m_recordCounts[s]; ++i) {
            Job* job = new (std::nothrow) Job();
            if (job == nullptr) return kErrMemoryAllocation;
            (*arrays[s])[i] = job;
            // The count matches m_recordCounts only when the stage was built in full, which
            // SetJobParameters checks.
            ++*built[s];
        }
    }
    return kSuccessful;
}

int32_t HDEncoder::SetJobParameters() {
    void* records[3] = {m_stage1Records, m_stage2Records, m_stage3Records};
    Job** jobs[3] = {m_stage1Jobs, m_stage2Jobs, m_stage3Jobs};
    const long counts[3] = {m_stage1JobCount, m_stage2JobCount, m_stage3JobCount};
    for (int s = 0; s < 3; ++s) {
        if (records[s] == nullptr || jobs[s] == nullptr || counts[s] != m_recordCounts[s] || counts[s] < 1)
            return kErrNoInitialization;
    }
    // Jobs per field. Example: 6 stage-2 jobs over 2 fields gives 3, so the identifiers run 0, 1,
    // 2, 0, 1, 2. The model path's 2 jobs are numbered 0, 0.
    const long perField = m_stage2JobCount / long(m_fieldsPerFrame);
    if (perField < 1) return kErrNoInitialization;
    for (long i = 0; i < m_stage1JobCount; ++i) m_stage1Jobs[i]->SetCodecJob(&m_stage1Records[i]);
    for (long i = 0; i < m_stage2JobCount; ++i) {
        m_stage2Jobs[i]->SetCodecJob(&m_stage2Records[i]);
        m_stage2Jobs[i]->SetJobIdentifier(i % perField);
    }
    for (long i = 0; i < m_stage3JobCount; ++i) m_stage3Jobs[i]->SetCodecJob(&m_stage3Records[i]);
    m_jobsAttached = true;
    return kSuccessful;
}

int32_t HDEncoder::LoadListManager(long stage1Handlers) {
    // The first stage may be loaded with fewer handlers than were built, but never with none.
    if (stage1Handlers < 1 || stage1Handlers > m_stage1HandlerCount) return kErrNoInitialization;
    return LoadLists(stage1Handlers, kErrNoInitialization);
}

int32_t HDEncoder::CreateResources(long n) {
    // A non-zero m_status means the lists or the foreman are missing.
    if (m_profile == nullptr || m_initRecord == nullptr || m_status != 0) return kErrMemoryAllocation;
    // No threads would leave nothing to share the rows among.
    if (n < 1) n = 1;
    DropResources();
    m_requestedThreads = n;
    m_RateControlType = kRateControlRD;
    // Stage-1 and stage-3 handlers follow the uncapped thread count; stage-2 handlers and the job
    // counts are capped at 48.
    const long t = std::min(n, kMaxStageJobs);
    m_simdLevel = SimdLevelFromCapabilities(get_cpu_capabilities());

    // Handlers, stage 1 first.
    m_stage1Handlers = new (std::nothrow) IJobHandler*[n]();
    m_stage2Handlers = new (std::nothrow) IJobHandler*[t]();
    m_stage3Handlers = new (std::nothrow) IJobHandler*[n]();
    if (m_stage1Handlers == nullptr || m_stage2Handlers == nullptr || m_stage3Handlers == nullptr)
        return kErrMemoryAllocation;
    const Source_scan_type scan = m_interlaced ? kSourceInterlaced : kSourceProgressive;
    for (long i = 0; i < n; ++i) {
        InputFormatAndFDCTRes* h = nullptr;
        try {
            h = new InputFormatAndFDCTRes(DF_ComponentType_t(m_componentType), DF_ColorSpace_t(m_srcColorSpace),
                                          m_colorVolume, short(m_codingBitDepth), m_planar != 0, m_compressionType,
                                          scan, m_pictureWidth, m_pictureHeight, m_simdLevel);
        } catch (...) {
            h = nullptr;
        }
        // An exception from the constructor is turned into -7 like a failed allocation.
        if (h == nullptr) return kErrMemoryAllocation;
        m_stage1Handlers[i] = h;
        ++m_stage1HandlerCount;
    }
    for (long i = 0; i < n; ++i) {
        IJobHandler* h = NewBitStreamHandler(m_bitStreamRes, i);
        if (h == nullptr) return kErrMemoryAllocation;
        m_stage3Handlers[i] = h;
        ++m_stage3HandlerCount;
    }

    // Must come before the stage-2 handlers are built: they take m_mainBodyRes with the per-job
    // budget and macroblock count.
    PlanJobs();
    // The stage-2 handlers are built once the shares are known, each naming
    // its paired stage-3 handler.
    for (long i = 0; i < t; ++i) {
        m_mainBodyRes.pairedBitStreamGen = AsBitStreamGen(m_stage3Handlers[i]);
        IJobHandler* h = NewMainBodyHandler(m_mainBodyRes, i);
        if (h == nullptr) return kErrMemoryAllocation;
        m_stage2Handlers[i] = h;
        ++m_stage2HandlerCount;
    }
    // Cleared so the shared record does not keep the last pair.
    m_mainBodyRes.pairedBitStreamGen = nullptr;

    int32_t status = AllocateJobRecords();
    if (status != kSuccessful) return status;
    // Only the stage-1 handlers are initialised here.
    status = InitialiseInputHandlers();
    if (status != kSuccessful) return status;
    status = CreateJobs();
    if (status != kSuccessful) return status;
    status = SetJobParameters();
    // A mismatch between jobs and records is reported as -7 here, not -8.
    if (status != kSuccessful) return kErrMemoryAllocation;
    // All built stage-1 handlers go into the first list.
    status = LoadLists(m_stage1HandlerCount, kErrMemoryAllocation);
    if (status != kSuccessful) return status;
    if (m_splitStages && (!BuildRowCostJobs() || !BuildChunks())) {
        // Whole jobs would code the same bytes, but a set-up that met a
        // failed allocation answers it, as every other one here does.
        Unload();
        return kErrMemoryAllocation;
    }
    return kSuccessful;
}

int32_t HDEncoder::LoadLists(long stage1Handlers, int32_t failure) {
    // Unloads first, so a failure at any stage leaves nothing loaded.
    Unload();
    // Lists are only loaded with jobs that hold their current records.
    if (!m_jobsAttached) return failure;
    JobListMgr* lists[3] = {m_stage1List, m_stage2List, m_stage3List};
    Job** jobs[3] = {m_stage1Jobs, m_stage2Jobs, m_stage3Jobs};
    const long jobCounts[3] = {m_stage1JobCount, m_stage2JobCount, m_stage3JobCount};
    IJobHandler** handlers[3] = {m_stage1Handlers, m_stage2Handlers, m_stage3Handlers};
    const long handlerCounts[3] = {stage1Handlers, m_stage2HandlerCount, m_stage3HandlerCount};
    for (int s = 0; s < 3; ++s) {
        if (lists[s] == nullptr || handlers[s] == nullptr || handlerCounts[s] < 1) return failure;
        lists[s]->Clear();
        bool loaded = false;
        // A list grows as it takes jobs and handlers; one that cannot refuses them.
        try {
            // A list accepts the jobs and handlers when both calls return 0. A std::bad_alloc from
            // either counts as a refusal.
            loaded = lists[s]->SetCodecJob(jobs[s], static_cast<unsigned long>(jobCounts[s])) == 0 &&
                     lists[s]->SetJobResources(handlers[s], static_cast<unsigned long>(handlerCounts[s])) == 0;
        } catch (const std::bad_alloc&) {
        }
        if (!loaded) {
            // Also empties the lists already loaded in earlier passes of this loop.
            Unload();
            return failure;
        }
    }
    m_jobsLoaded = true;
    return kSuccessful;
}

int32_t HDEncoder::CreateListMangAndThreadForeman() {
    // Any old lists and foreman go first, with their workers stopped.
    DeleteListMangAndThreadForeman();
    // A list's or the foreman's constructor may throw too; what was made
    // stays for DeleteListMangAndThreadForeman.
    try {
        // Plain new throws on failure instead of returning null. A throw part-way leaves the
        // objects made so far in place, and they fail the test below.
        m_stage1List = new HomeRangeJobList();
        m_stage2List = new HomeRangeJobList();
        m_stage3List = new HomeRangeJobList();
        m_foreman = new ThreadForeman();
    } catch (...) {
    }
    const bool built = m_foreman != nullptr && m_stage1List != nullptr && m_stage2List != nullptr &&
                       m_stage3List != nullptr;
    // -1 makes CreateResources refuse.
    m_status = built ? 0 : -1;
    return built ? kSuccessful : kErrMemoryAllocation;
}

void HDEncoder::DeleteListMangAndThreadForeman() {
    // The workers must be gone before anything they touch is released.
    if (m_foreman != nullptr) m_foreman->DestroyThreads();
    // Must run while the lists still exist, since it calls Clear on each of them.
    Unload();
    delete m_stage1List;
    delete m_stage2List;
    delete m_stage3List;
    delete m_foreman;
    m_stage1List = m_stage2List = m_stage3List = nullptr;
    m_foreman = nullptr;
}

// Stage 0..2; any other value gives null.
const void* HDEncoder::StageRecords(int stage) const {
    switch (stage) {
        case 0: return m_stage1Records;
        case 1: return m_stage2Records;
        case 2: return m_stage3Records;
        default: return nullptr;
    }
}

// Stage 0..2; any other value gives null.
Job* const* HDEncoder::StageJobs(int stage) const {
    switch (stage) {
        case 0: return m_stage1Jobs;
        case 1: return m_stage2Jobs;
        case 2: return m_stage3Jobs;
        default: return nullptr;
    }
}

int32_t HDEncoder::SetEncoderRowBytes(long rowBytes) {
    if (rowBytes != 0) {
        m_srcRowBytes = uint32_t(rowBytes);
        // The product is formed in 64 bits, then cut to 32. Example: 1080 lines and 3840 row bytes
        // give 1080 x 2 x 3840 / 8 = 1,036,800.
        m_splitPlaneOffset = uint32_t(uint64_t(m_pictureHeight) * 2 * uint32_t(rowBytes) / 8);
        return kSuccessful;
    }
    const uint32_t pattern = m_initRecord != nullptr ? m_initRecord->pixelPatternLength : 0;
    // V210 rows take width x 8 / 3 bytes, rounded down (1920 gives 5120). Other layouts take width
    // x the record's pixel pattern length, or 0 without a record.
    m_srcRowBytes = m_componentType == DF_COMPONENT_V210 ? m_pictureWidth * 8 / 3 : m_pictureWidth * pattern;
    // Example: 1080 x 4 x 1920 / 8 = 1,036,800.
    m_splitPlaneOffset = uint32_t(uint64_t(m_pictureHeight) * 4 * m_pictureWidth / 8);
    return kSuccessful;
}

int32_t HDEncoder::SetEncoderInterFieldGap(long bytes) {
    // Stored as 32 bits; only the low 32 bits of the value are kept.
    m_interFieldGap = uint32_t(bytes);
    return kSuccessful;
}

int32_t HDEncoder::CreateThread(long n) {
    if (m_foreman == nullptr) return kErrMemoryAllocation;
    // The foreman's status is passed on; -7 only when there is no foreman.
    return m_foreman->SetNumOfThreads(static_cast<unsigned long>(n));
}

int32_t HDEncoder::DestroyThreads() {
    if (m_foreman == nullptr) return kErrMemoryAllocation;
    return m_foreman->DestroyThreads();
}

int32_t HDEncoder::SetFormatterInfo(FormatterInfo_t* info) {
    // Before any handlers exist this does nothing and still reports success.
    if (m_stage1Handlers == nullptr) return kSuccessful;
    // Only the input record's pointer changes. m_formatterInfo and the other stages' records keep
    // the earlier description.
    m_inputRes.formatterInfo = info;
    for (long i = 0; i < m_stage1HandlerCount; ++i) {
        if (m_stage1Handlers[i] != nullptr)
            static_cast<InputFormatAndFDCTRes*>(m_stage1Handlers[i])
                ->Initialize(&m_inputRes, _RateControlType(m_RateControlType));
    }
    return kSuccessful;
}

}  // namespace vog
