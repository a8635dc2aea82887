/*
 * Implements stage 2 of the encoder, in which each job chooses quantiser levels for its
 * interleaved share of a field's macroblocks through a rate controller. InitEncoderMainBody copies
 * the resource record and builds the job offset table and the packed store order. It then builds
 * either a model controller or, with coder tables and a code book, an RDOptController. doJob binds
 * the job record to m_job and runs SetUpTrackBits or RunJob. RunJob runs pass 1 on the stage-1
 * estimates, counts exact bits around each pass-1 level, then runs pass 2 inside those level
 * limits. With Part set to FirstPass or SecondPass, the encoder counts rows itself in between, and
 * the passes leave packed slots and per-job stores that the copy and count helpers move into or
 * out of the field tables.
 */
#include "encoder/HDEncMainBody.h"

#include <algorithm>
#include <cstring>

#include "encoder/HDBitStreamGen.h"
#include "encoder/LLLMController.h"
#include "encoder/RDOptController.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Marks the job failed with the code and its status text, and returns the code so callers can
// return it directly.
int32_t FailJob(Job* job, int32_t code) {
    job->SetJobStatus(kJobFailed);
    job->SetJobError(code);
    job->SetJobErrorString(StatusText(code));
    return code;
}

// True only for a non-null profile whose scan string is exactly "Interlaced"; the result is handed
// to the coder table setup.
bool InterlacedProfile(const struct_vc_id* profile) {
    return profile != nullptr && std::strcmp(profile->scan, "Interlaced") == 0;
}

}  // namespace

HDEncMainBody::HDEncMainBody() = default;

HDEncMainBody::~HDEncMainBody() = default;

int32_t HDEncMainBody::InitEncoderMainBody(const __HDEncMainBodyResStruct_t_* res, _RateControlType type) {
    if (res == nullptr) {
        m_initialised = false;
        return kErrNoInitialization;
    }
    m_rateControlType = type;
    m_res = *res;
    m_bitStreamGen = res->pairedBitStreamGen;
    m_targetBits = res->targetBitsPerJob;
    m_codingUnitSize = res->mbsPerJob;
    m_interleave = res->jobsPerField;
    m_family = res->compressionType;
    // m_jobTable is indexed as [job × n + row mod n] and gives the job's first column in that row;
    // BuildStoreOrder reads it, so it must come after this.
    SetJobInterleavingOffsets(m_jobTable, m_interleave);
    BuildStoreOrder();
    if (m_bitStreamGen == nullptr) {
        m_initialised = false;
        return kErrNoInitialization;
    }
    // Any earlier controller is released here, so a coder-table failure below leaves none and
    // doJob refuses to run.
    m_controller.reset();
    if (type == kRateControlModel) {
        // One job per field: the controller covers the whole field.
        auto controller = std::make_unique<LLLMController>();
        controller->InitRateControl(res->mbColumns32, res->mbRowsPerField, res->mbColumns);
        controller->SetTargetBitRate(m_targetBits);
        m_controller = std::move(controller);
        m_initialised = true;
        return kSuccessful;
    }
    // Both steps must return 0; the && means the code book is built only from successfully
    // initialised tables.
    m_tablesReady = InitMBCoderTables(m_tables, res->profile, res->dcCodes, res->lumaReciprocals,
                                      res->chromaReciprocals, res->compressionType,
                                      InterlacedProfile(res->profile)) == 0 &&
                   m_book.Build(m_tables) == 0;
    if (!m_tablesReady) {
        m_initialised = false;
        return kErrNoInitialization;
    }
    auto controller = std::make_unique<RDOptController>();
    // Where the scale field cannot hold the coarsest scale, neither pass may choose it.
    controller->SetLevelCeiling(m_tables.maxLevel);
    controller->InitRateControl(res->mbColumns32, res->mbRowsPerField, res->mbColumns);
    controller->SetTargetBitRate(m_targetBits);
    controller->SetCodingUnitSize(m_codingUnitSize);
    m_controller = std::move(controller);
    m_initialised = true;
    return kSuccessful;
}

// Each job gets a running sum of its macroblocks row by row, so entry [j × rows + r] is the packed
// index of job j's first macroblock in row r. For example, with 10 columns, n = 3 and offsets 0,
// 1, 2 in rows 0 to 2, the rows hold 4, 3 and 3 macroblocks and start at 0, 4 and 7. The table
// stays empty when n is 0 or the offset table is short, which turns the stores off.
void HDEncMainBody::BuildStoreOrder() {
    m_jobRowStart.clear();
    const uint32_t n = m_interleave, rows = m_res.mbRowsPerField;
    if (n == 0 || m_jobTable.size() < size_t(n) * n) return;
    m_jobRowStart.resize(size_t(n) * rows);
    for (uint32_t j = 0; j < n; ++j) {
        uint32_t next = 0;
        for (uint32_t r = 0; r < rows; ++r) {
            m_jobRowStart[size_t(j) * rows + r] = next;
            next += JobMacroblocksInRow(j, r);
        }
    }
}

// Counts the columns first, first + n, … below perRow, which is the ceiling of (perRow − first) /
// n; for example, offset 1 in a 10-column row with n = 3 gives 3.
uint32_t HDEncMainBody::JobMacroblocksInRow(uint32_t job, uint32_t row) const {
    const uint32_t n = m_interleave, perRow = m_res.mbColumns;
    const uint32_t first = m_jobTable[size_t(job) * n + row % n];
    return first < perRow ? (perRow - first + n - 1) / n : 0;
}

template <class Visit>
void HDEncMainBody::ForEachJobColumn(uint32_t row, uint32_t firstColumn, uint32_t endColumn, Visit visit) const {
    const uint32_t n = m_interleave;
    endColumn = std::min<uint32_t>(endColumn, m_res.mbColumns);
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t offset = m_jobTable[size_t(j) * n + row % n];
        // The job's first macroblock of the row at or after firstColumn is its kth.
        uint32_t k = firstColumn > offset ? (firstColumn - offset + n - 1) / n : 0;
        // k is the rounded-up number of strides from the offset to firstColumn. With offset 2, n =
        // 3 and firstColumn 6, k = 2, so the walk starts at column 8, the job's third macroblock
        // of the row.
        for (uint32_t c = offset + k * n; c < endColumn; c += n, ++k) visit(j, c, k);
    }
}

// Only a record inside the SetPassOutput array qualifies, and its whole field of n records must
// fit there. For example, with n = 4, record 10 maps to field record 8, which needs at least 12
// records.
size_t HDEncMainBody::StoreField(const __HDEncMainBodyJobStruct_t_& rec) const {
    const uint32_t n = m_interleave;
    if (m_storeCosts == nullptr || m_storeLimits == nullptr || m_jobRowStart.empty() || m_records == nullptr ||
        &rec < m_records || &rec >= m_records + m_recordCount)
        return kNoStore;
    // The jobs of a field have consecutive records.
    const size_t index = size_t(&rec - m_records);
    const size_t fieldRecord = index - index % n;
    return fieldRecord + n <= m_recordCount ? fieldRecord : kNoStore;
}

void HDEncMainBody::CountRow(const __HDEncMainBodyJobStruct_t_& rec, uint32_t row, uint32_t first,
                             uint32_t end) const {
    const uint32_t perRow = m_res.mbColumns;
    const size_t fieldRecord = StoreField(rec);
    // Rows past the field are still counted into the tables but never stored.
    const bool stored = fieldRecord != kNoStore && row < m_res.mbRowsPerField;
    // The passes' threads hold copies of the field tables' lines: counted
    // into a local copy and written back in one run, the stores wait once
    // for those copies to be dropped instead of once a macroblock.
    uint16_t estimates[kCountRun * kQuantLevels];
    uint8_t limits[kCountRun * 2];
    for (uint32_t runFirst = first; runFirst < end; runFirst += kCountRun) {
        const uint32_t runEnd = std::min(end, runFirst + kCountRun);
        const size_t firstMB = size_t(row) * perRow + runFirst, mbs = runEnd - runFirst;
        uint16_t* fieldEstimates = rec.estimatedBits + firstMB * kQuantLevels;
        uint8_t* fieldLimits = rec.levelLimits + firstMB * 2;
        // The field's estimates are copied in first because CountMacroblock writes only the
        // window's levels; the other levels must survive the write-back. The limits are always
        // written in full, so they need no copy in.
        std::memcpy(estimates, fieldEstimates, mbs * kQuantLevels * sizeof(uint16_t));
        for (uint32_t c = runFirst; c < runEnd; ++c) {
            const size_t i = c - runFirst;
            CountMacroblock(rec, uint32_t(firstMB + i), c, estimates + i * kQuantLevels, limits + 2 * i, false);
        }
        std::memcpy(fieldEstimates, estimates, mbs * kQuantLevels * sizeof(uint16_t));
        std::memcpy(fieldLimits, limits, mbs * 2);
        if (!stored) continue;
        // Then job by job into the stores, the same way.
        ForEachJobColumn(row, runFirst, runEnd, [&](uint32_t job, uint32_t c, uint32_t k) {
            // Each job's block of m_slotsPerRecord entries starts at its own record, and within it
            // the row start plus k gives the macroblock's position in the job's visiting order.
            const size_t entry = (fieldRecord + job) * m_slotsPerRecord +
                                 m_jobRowStart[size_t(job) * m_res.mbRowsPerField + row] + k;
            const size_t i = c - runFirst;
            std::memcpy(m_storeCosts + entry * kQuantLevels, estimates + i * kQuantLevels,
                        kQuantLevels * sizeof(uint16_t));
            std::memcpy(m_storeLimits + entry * 2, limits + 2 * i, 2);
        });
    }
}

// Read as signed 16 bits, so a stored 0xFFFF becomes −1 and clamps to 0; values above maxLevel
// clamp to maxLevel.
int HDEncMainBody::PassOneLevel(const __HDEncMainBodyJobStruct_t_& rec, uint32_t mb) const {
    return std::clamp(int(int16_t(rec.quantLevels[mb])), 0, int(m_tables.maxLevel));
}

void HDEncMainBody::CountMacroblock(const __HDEncMainBodyJobStruct_t_& rec, uint32_t mb, uint32_t column,
                                    uint16_t* estimates, uint8_t* limits, bool lowestOnly) const {
    const int maxLevel = int(m_tables.maxLevel);
    const int level = PassOneLevel(rec, mb);
    // The window is one level each side of pass 1's choice, held to [0, maxLevel]. Level 3 gives
    // lo 2, hi 4 and three counts; level 0 gives 0 and 1, or the single count of level 0 when
    // lowestOnly is set.
    const int lo = std::max(level - 1, 0);
    const int hi = std::min(level + 1, maxLevel);
    limits[0] = uint8_t(lo);
    limits[1] = uint8_t(hi);
    // Pass 2 reads the levels above lo only when its job does not fit at
    // the lowest levels; with lowestOnly its level 1 is left to pass 2 to
    // ask for. Above level 0, lo is finer than what the estimates fitted,
    // and one walk over the window costs less than two.
    const unsigned count = lowestOnly && level == 0 ? 1 : unsigned(hi - lo + 1);
    CountLevels(rec, mb, column, unsigned(lo), count, rec.lastCoefficient + size_t(mb) * m_tables.blocks,
                estimates);
}

void HDEncMainBody::CountLevels(const __HDEncMainBodyJobStruct_t_& rec, uint32_t mb, uint32_t column,
                                unsigned lowest, unsigned count, uint8_t* lastCoef, uint16_t* estimates) const {
    const size_t mbShorts = size_t(m_tables.blocks) * 64;
    // Each macroblock holds blocks × 64 coefficients, back to back in field order.
    const short* coefs = rec.coefficients + mb * mbShorts;
    uint32_t bits[kQuantLevelCount];
    // Stage 1 measured the DC bits with the same table and predictors.
    if (rec.dcBits != nullptr)
        m_book.CountLevelsWithDC(coefs, rec.dcBits[mb], lowest, count, lastCoef, bits);
    else
        m_book.CountLevels(coefs, column == 0 ? nullptr : coefs - mbShorts, lowest, count, lastCoef, bits);
    // A count beyond 16 bits is kept at the largest value, which the row
    // room check then refuses rather than under-reserving.
    for (unsigned i = 0; i < count; ++i) estimates[lowest + i] = uint16_t(std::min<uint32_t>(bits[i], UINT16_MAX));
}

// Only macroblocks that pass 1 put at level 0 with a window wider than that level are counted
// here. Limits {0, 1} give above = 1 and count = 1. The store index i follows
// ForEachJobMacroblock's row-by-row order, which is the same order BuildStoreOrder packs.
void HDEncMainBody::CountJobAboveLowest(long jobIndex) {
    const __HDEncMainBodyJobStruct_t_& rec = *m_job;
    uint16_t* store =
        JobStored() ? m_storeCosts + size_t(m_job - m_records) * m_slotsPerRecord * kQuantLevels : nullptr;
    // The last-coefficient entries stay those of the lowest level, which bound the coarser ones.
    uint8_t last[kMaxBlocksPerMB];
    size_t i = 0;
    ForEachJobMacroblock(jobIndex, [&](uint32_t mb, uint32_t column) {
        const uint8_t* limits = rec.levelLimits + 2 * size_t(mb);
        uint16_t* estimates = rec.estimatedBits + size_t(mb) * kQuantLevels;
        // The level table still holds pass 1's choices (pass 2's go in later).
        if (PassOneLevel(rec, mb) == 0 && limits[1] > limits[0]) {
            const unsigned above = unsigned(limits[0]) + 1, count = unsigned(limits[1] - limits[0]);
            CountLevels(rec, mb, column, above, count, last, estimates);
            if (store != nullptr)
                std::memcpy(store + i * kQuantLevels + above, estimates + above, count * sizeof(uint16_t));
        }
        ++i;
    });
}

// Writes straight into the field tables at the job's macroblocks. When m_lowestFirst is set,
// level-0 macroblocks get only their level-0 count.
void HDEncMainBody::ComputeBitCosts(long jobIndex) {
    if (m_job == nullptr || !m_tablesReady) return;
    const __HDEncMainBodyJobStruct_t_& rec = *m_job;
    ForEachJobMacroblock(jobIndex, [&](uint32_t mb, uint32_t column) {
        CountMacroblock(rec, mb, column, rec.estimatedBits + size_t(mb) * kQuantLevels, rec.levelLimits + 2 * mb,
                        m_lowestFirst);
    });
}

// Counts whole rows across every job, in full windows, with rows past the field clamped away.
void HDEncMainBody::ComputeRowBitCosts(const __HDEncMainBodyJobStruct_t_& record, uint32_t firstRow,
                                       uint32_t rows) const {
    if (!m_tablesReady) return;
    const uint32_t perRow = m_res.mbColumns;
    const uint32_t end = std::min<uint32_t>(firstRow + rows, m_res.mbRowsPerField);
    for (uint32_t r = firstRow; r < end; ++r)
        CountRow(record, r, 0, perRow);
}

// The most macroblocks any job can have in a row, and the stride of a job's slots from row to row.
// For example, 10 columns over 3 jobs gives 4 slots, and a job with 3 macroblocks in that row
// leaves its last slot unused.
uint32_t HDEncMainBody::SlotsPerRow() const {
    return m_interleave == 0 ? 0 : (m_res.mbColumns + m_interleave - 1) / m_interleave;
}

template <class Visit>
bool HDEncMainBody::ForEachRowChoice(size_t fieldRecord, uint32_t row, uint32_t firstColumn, uint32_t endColumn,
                                     Visit visit) const {
    const uint32_t n = m_interleave;
    if (m_passSlots == nullptr || n == 0 || m_jobTable.size() < size_t(n) * n || fieldRecord + n > m_recordCount ||
        row >= m_res.mbRowsPerField)
        return false;
    // Job 0's slots for the row start here; job j's slots lie j × m_slotsPerRecord further on, and
    // entry k is its kth macroblock of the row.
    const uint32_t* rowSlots = m_passSlots + fieldRecord * m_slotsPerRecord + size_t(row) * SlotsPerRow();
    ForEachJobColumn(row, firstColumn, endColumn, [&](uint32_t job, uint32_t c, uint32_t k) {
        visit(c, rowSlots[job * m_slotsPerRecord + k]);
    });
    return true;
}

void HDEncMainBody::CopyRowChoices(const __HDEncMainBodyJobStruct_t_& record, size_t fieldRecord, uint32_t firstRow,
                                   uint32_t rows) const {
    const uint32_t end = std::min<uint32_t>(firstRow + rows, m_res.mbRowsPerField);
    for (uint32_t r = firstRow; r < end; ++r) {
        // Stops at the first row whose slots cannot be read.
        if (!CopyChoices(record, fieldRecord, r, 0, m_res.mbColumns)) return;
    }
}

bool HDEncMainBody::CopyChoices(const __HDEncMainBodyJobStruct_t_& record, size_t fieldRecord, uint32_t row,
                                uint32_t firstColumn, uint32_t endColumn) const {
    uint16_t* levels = record.quantLevels + size_t(row) * m_res.mbColumns;
    uint16_t* bits = record.chosenBits + size_t(row) * m_res.mbColumns;
    return ForEachRowChoice(fieldRecord, row, firstColumn, endColumn, [&](uint32_t c, uint32_t slot) {
        // A slot packs the level in its high 16 bits and the bit count in its low 16. For example,
        // 0x00030120 gives level 3 and 288 bits.
        levels[c] = uint16_t(slot >> 16);
        bits[c] = uint16_t(slot);
    });
}

void HDEncMainBody::CopyAndCountMacroblocks(const __HDEncMainBodyJobStruct_t_& record, size_t fieldRecord,
                                            uint32_t firstMB, uint32_t mbs, bool count) const {
    const uint32_t perRow = m_res.mbColumns;
    if (perRow == 0) return;
    // The piece is clamped to the field. With 10 columns, firstMB 15 and mbs 12, the loop covers
    // row 1 columns 5 to 9 and then row 2 columns 0 to 6.
    const uint32_t end = std::min<uint32_t>(firstMB + mbs, uint32_t(m_res.mbRowsPerField) * perRow);
    // Row by row: the choices of a row's piece first, then their counts.
    for (uint32_t mb = firstMB; mb < end;) {
        const uint32_t row = mb / perRow;
        const uint32_t first = mb % perRow;
        const uint32_t last = std::min(perRow, first + (end - mb));
        // The choices go in first because CountRow builds each window around the level now in the
        // tables.
        CopyChoices(record, fieldRecord, row, first, last);
        if (count && m_tablesReady) {
            CountRow(record, row, first, last);
        }
        mb += last - first;
    }
}

bool HDEncMainBody::FieldRowChoiceBits(size_t fieldRecord, uint64_t* rowBits) const {
    const uint32_t n = m_interleave;
    if (m_passSlots == nullptr || n == 0 || m_jobTable.size() < size_t(n) * n || fieldRecord + n > m_recordCount)
        return false;
    const uint32_t rows = m_res.mbRowsPerField;
    const uint32_t slotsPerRow = SlotsPerRow();
    std::fill(rowBits, rowBits + rows, uint64_t(0));
    // Job by job: each job's slots lie in one block, read front to back.
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t* slots = m_passSlots + (fieldRecord + j) * m_slotsPerRecord;
        for (uint32_t r = 0; r < rows; ++r, slots += slotsPerRow) {
            const uint32_t count = JobMacroblocksInRow(j, r);
            uint64_t bits = 0;
            // Only the job's real macroblocks in the row are summed, so the unused trailing slot
            // is skipped; the sums are 64-bit.
            for (uint32_t k = 0; k < count; ++k) bits += slots[k] & 0xFFFFu;
            rowBits[r] += bits;
        }
    }
    return true;
}

bool HDEncMainBody::Slotted() const {
    // True only for a split part with slots set, and only when the current record lies inside the
    // SetPassOutput array.
    return m_passSlots != nullptr && m_part != Part::Whole && m_job >= m_records && m_job < m_records + m_recordCount;
}

bool HDEncMainBody::JobStored() const {
    // The counts that fill the stores run only between the split passes.
    return Slotted() && m_part == Part::SecondPass && m_storeCosts != nullptr && m_storeLimits != nullptr &&
           !m_jobRowStart.empty();
}

int32_t HDEncMainBody::RunPass(long jobIndex) {
    auto* c = static_cast<RDOptController*>(m_controller.get());
    const __HDEncMainBodyJobStruct_t_& rec = *m_job;
    // Only the split passes are followed by a copy into the tables.
    const bool slotted = Slotted();
    // Both the output and the store pointers are set on every call, and nulled when they don't
    // apply, so no earlier job's pointers carry over.
    if (slotted)
        c->SetPackedOutput(m_passSlots + size_t(m_job - m_records) * m_slotsPerRecord, SlotsPerRow());
    else
        c->SetPackedOutput(nullptr, 0);
    if (JobStored()) {
        const size_t first = size_t(m_job - m_records) * m_slotsPerRecord;
        c->SetJobStore(m_storeCosts + first * kQuantLevels, m_storeLimits + first * 2, uint32_t(m_slotsPerRecord));
    } else {
        c->SetJobStore(nullptr, nullptr, 0);
    }
    m_bitStreamGen->SetJobStruct(m_job);
    // Each step runs only while the previous ones returned 0, and the first non-zero status is
    // returned. The pass reads estimatedBits (estimates for pass 1, exact counts for pass 2) and
    // writes quantLevels and chosenBits.
    int32_t status = c->SetQuantLevels(kQuantLevels, QuantLevels);
    if (status == 0) status = c->AssignBitCosts(rec.estimatedBits, m_interleave);
    if (status == 0) status = c->SetDistortionType(RDOPT_DISTORTION_FIXED);
    if (status == 0)
        status = c->DoRateControl(rec.quantLevels, rec.chosenBits, false, jobIndex, m_res.pictureWidth,
                                  m_res.pictureHeight);
    return status;
}

int32_t HDEncMainBody::DoRDOpt(long jobIndex) {
    if (m_job == nullptr || !m_initialised || !m_controller) return kErrNoInitialization;
    return RunPass(jobIndex);
}

int32_t HDEncMainBody::RunJob(long jobIndex) {
    const __HDEncMainBodyJobStruct_t_& rec = *m_job;
    if (rec.coefficients == nullptr || rec.estimatedBits == nullptr || rec.quantLevels == nullptr ||
        rec.chosenBits == nullptr || rec.lastCoefficient == nullptr || rec.levelLimits == nullptr)
        return kErrNoInitialization;
    // A split second pass always runs without lowest-first, since CountRow has already counted
    // full windows.
    m_lowestFirst = false;
    if (m_part == Part::SecondPass) return RunSecondPass(jobIndex);
    int32_t status = RunPass(jobIndex);
    // FirstPass stops after pass 1, as does any failure of pass 1.
    if (status != kSuccessful || m_part == Part::FirstPass) return status;
    // Lowest levels first only where pass 1 put the whole job at level 0
    // (its estimates fitted there): a job with coarser macroblocks seldom
    // fits at their finer levels, and a mixed one would count its level-0
    // macroblocks twice (measured 20% more rate time on such a picture).
    bool allFinest = true;
    // A single macroblock above level 0 clears the flag; a job with no macroblocks keeps it set.
    ForEachJobMacroblock(jobIndex, [&](uint32_t mb, uint32_t) { allFinest = allFinest && PassOneLevel(rec, mb) == 0; });
    m_lowestFirst = allFinest;
    ComputeBitCosts(jobIndex);
    status = RunSecondPass(jobIndex);
    m_lowestFirst = false;
    return status;
}

int32_t HDEncMainBody::RunSecondPass(long jobIndex) {
    auto* c = static_cast<RDOptController*>(m_controller.get());
    // A failing AssignQLevelLimits skips the pass, but the clean-up below still runs.
    int32_t status = c->AssignQLevelLimits(m_job->levelLimits);
    struct Completion {
        HDEncMainBody* body;
        long job;
    } completion{this, jobIndex};
    // The controller may call back to count the levels left out. The callback's argument lives on
    // this stack frame, so the callback is cleared on every exit, including when an exception is
    // thrown.
    if (m_tablesReady && m_lowestFirst)
        c->SetCostCompletion(
            [](void* p) {
                auto* what = static_cast<Completion*>(p);
                what->body->CountJobAboveLowest(what->job);
            },
            &completion);
    // The controller must start every job without limits, whatever pass 2 does.
    try {
        if (status == 0) status = RunPass(jobIndex);
    } catch (...) {
        c->ClearQLevelLimits();
        c->SetCostCompletion(nullptr, nullptr);
        throw;
    }
    c->ClearQLevelLimits();
    c->SetCostCompletion(nullptr, nullptr);
    return status;
}

int32_t HDEncMainBody::doJob(Job* job) {
    // A null job gets no status update, only the returned code.
    if (job == nullptr) return kErrFile;
    void* record = nullptr;
    job->GetCodecJob(&record);
    if (record == nullptr) return FailJob(job, kErrNoInitialization);
    // m_job is set before the initialisation check, so it keeps pointing at this record even when
    // the job fails.
    m_job = static_cast<__HDEncMainBodyJobStruct_t_*>(record);
    const long jobIndex = job->GetJobIdentifier();
    if (!m_initialised || !m_controller) return FailJob(job, kErrNoInitialization);
    int32_t status;
    try {
        // Any exception from either path is reported as a fatal exception on the job rather than
        // passed on.
        status = m_rateControlType == kRateControlModel ? SetUpTrackBits() : RunJob(jobIndex);
    } catch (...) {
        return FailJob(job, kErrFatalException);
    }
    if (status != kSuccessful) return FailJob(job, status);
    job->SetJobError(0);
    job->SetJobErrorString(StatusText(kSuccessful));
    job->SetJobStatus(kJobDone);
    return kSuccessful;
}

}  // namespace vog
