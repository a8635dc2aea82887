// The chunked runs of stages 1 and 3 (HDEncoderChunks.h).
#include "encoder/HDEncoderChunks.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <typeinfo>

#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoder.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "format/FrameLayout.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Moves a pointer n elements of T forward, but leaves a null pointer null, so a buffer that a
// record does not use stays absent in every chunk record.
template <class T>
T* Advance(T* p, size_t n) {
    return p == nullptr ? p : p + n;
}

// Cuts jobs of the given row counts into pieces and builds their Job objects
// and job list. False when memory ran out or the list refused them (the
// chunks are then empty); true otherwise, with empty chunks when cutting is
// not worth it.
template <class Record>
bool BuildChunks(StageChunks<Record>& chunks, const uint32_t* jobRows, long jobCount, IJobHandler** handlers,
                 long handlerCount) {
    // Drops the chunks first, so every early return leaves no pieces from an earlier build behind.
    chunks.Drop();
    uint32_t total = 0;
    for (long i = 0; i < jobCount; ++i) total += jobRows[i];
    // For example, 68 rows over 4 handlers gives 68 / (8 * 4) = 2 rows per chunk; too few rows for
    // one per piece still gives 1.
    const uint32_t perChunk = ChunkRows(total, handlerCount);
    // A zero means one handler or no rows: the chunks stay empty, Active() is false, and the stage
    // runs its whole jobs.
    if (perChunk == 0) return true;
    try {
        for (long i = 0; i < jobCount; ++i) {
            // Pieces never cross a job's end, and only the last one can be short. A job of 5 rows
            // at 2 per chunk gives pieces at rows 0, 2 and 4 of 2, 2 and 1 rows; only the last is
            // lastOfJob.
            for (uint32_t first = 0; first < jobRows[i]; first += perChunk) {
                typename StageChunks<Record>::Piece piece;
                piece.job = i;
                piece.firstRow = first;
                piece.rows = std::min(perChunk, jobRows[i] - first);
                piece.lastOfJob = first + piece.rows == jobRows[i];
                chunks.pieces.push_back(piece);
            }
        }
        // The records are sized once, before any Job takes an address in them. Growing the vector
        // later would move them under the pointers given to SetCodecJob.
        chunks.records.resize(chunks.pieces.size());
        // The list gets bare pointers; the Jobs stay owned by chunks.jobs.
        std::vector<Job*> jobs;
        for (size_t k = 0; k < chunks.pieces.size(); ++k) {
            chunks.jobs.push_back(std::make_unique<Job>());
            chunks.jobs.back()->SetCodecJob(&chunks.records[k]);
            jobs.push_back(chunks.jobs.back().get());
        }
        // The list object is kept across builds and only cleared and refilled.
        if (!chunks.list) chunks.list = std::make_unique<HomeRangeJobList>();
        chunks.list->Clear();
        if (chunks.list->SetCodecJob(jobs.data(), jobs.size()) != 0 ||
            chunks.list->SetJobResources(handlers, static_cast<unsigned long>(handlerCount)) != 0) {
            chunks.Drop();
            return false;
        }
    } catch (const std::bad_alloc&) {
        chunks.Drop();
        return false;
    }
    return true;
}

// Needs the exact dynamic type, so a subclass, a null entry or an empty array all give false.
template <class Handler>
bool AllOfType(IJobHandler** handlers, long count) {
    for (long i = 0; i < count; ++i) {
        if (handlers[i] == nullptr || typeid(*handlers[i]) != typeid(Handler)) return false;
    }
    return count > 0;
}

}  // namespace

// A stage-3 chunk handler: the encoder's step before the chunk's rows, then
// the stage-3 handler it stands for, on the same thread.
class HDEncoderRowWriter : public TypedJobHandler {
public:
    // Keeps references only, so the encoder and the wrapped handler must outlive it. The wrappers
    // live in m_rowWriters, which DropChunks clears.
    HDEncoderRowWriter(HDEncoder& owner, IJobHandler& writer) : m_owner(owner), m_writer(writer) {}

    // The job's codec record is a stage-3 chunk record. BeforeRowWrite runs first. If it throws,
    // the job is marked failed with kErrFatalException and the wrapped handler never runs.
    int32_t doJob(Job* job) override {
        if (job == nullptr) return kErrFile;
        void* record = nullptr;
        job->GetCodecJob(&record);
        try {
            m_owner.BeforeRowWrite(static_cast<const __BitStreamGenJobStruct_t_*>(record));
        } catch (...) {
            job->SetJobError(kErrFatalException);
            job->SetJobErrorString(StatusText(kErrFatalException));
            job->SetJobStatus(kJobFailed);
            return kErrFatalException;
        }
        return m_writer.doJob(job);
    }
    // Completion and preparation pass straight to the wrapped handler.
    int32_t doJobCompletion(Job* job) override { return m_writer.doJobCompletion(job); }
    int32_t PrepareJob(Job* job) override { return m_writer.PrepareJob(job); }

private:
    HDEncoder& m_owner;
    IJobHandler& m_writer;
};

// Chunks exist only under RD rate control. Stage 1 is cut only when all its handlers are exactly
// InputFormatAndFDCTRes, and stage 3 only when all are HDBitStreamGen.
bool HDEncoder::BuildChunks() {
    DropChunks();
    if (m_RateControlType != kRateControlRD) return true;
    try {
        std::vector<uint32_t> rows;
        if (AllOfType<InputFormatAndFDCTRes>(m_stage1Handlers, m_stage1HandlerCount)) {
            // Row counts come from m_rowShare. Jobs beyond its size get 0 rows and so no pieces.
            rows.assign(m_rowShare, m_rowShare + std::min<long>(m_stage1JobCount, long(std::size(m_rowShare))));
            rows.resize(size_t(m_stage1JobCount), 0);
            // If stage 1 fails, stage 3 is never built; the failed stage's chunks are already
            // dropped.
            if (!vog::BuildChunks(m_stage1Chunks, rows.data(), m_stage1JobCount, m_stage1Handlers,
                                  m_stage1HandlerCount))
                return false;
        }
        if (!AllOfType<HDBitStreamGen>(m_stage3Handlers, m_stage3HandlerCount)) return true;
        rows.assign(m_rowShare, m_rowShare + std::min<long>(m_stage3JobCount, long(std::size(m_rowShare))));
        rows.resize(size_t(m_stage3JobCount), 0);
        std::vector<IJobHandler*> writers;
        for (long i = 0; i < m_stage3HandlerCount; ++i) {
            // There is one wrapper per stage-3 handler, so the chunk list hands its work to
            // wrappers that call BeforeRowWrite before the real writer.
            m_rowWriters.push_back(std::make_unique<HDEncoderRowWriter>(*this, *m_stage3Handlers[i]));
            writers.push_back(m_rowWriters.back().get());
        }
        if (!vog::BuildChunks(m_stage3Chunks, rows.data(), m_stage3JobCount, writers.data(), long(writers.size())))
            return false;
        // When cutting is not worth it, the unused wrappers are discarded.
        if (!m_stage3Chunks.Active()) {
            m_rowWriters.clear();
            return true;
        }
        // Without row-cost jobs, m_stage3Copies stays empty. RunStage3's size check then copies
        // all choices before the stage instead.
        if (m_rowCostJobs.empty()) return true;
        // Each chunk copies its own rows' final choices out of the pass slots.
        std::vector<uint32_t> jobFirstRow(rows.size(), 0);
        // A running sum of job starts: rows {34, 34} give starts {0, 34}.
        for (size_t j = 1; j < rows.size(); ++j) jobFirstRow[j] = jobFirstRow[j - 1] + rows[j - 1];
        for (const auto& piece : m_stage3Chunks.pieces) {
            // With two fields, the second half of the stage-3 jobs belongs to field 1. Its rows
            // are made field-relative: with rows {34, 34} and 34 rows per field, job 1 at firstRow
            // 4 gives 34 + 4 - 34 = 4.
            const uint32_t field = m_fieldsPerFrame == 2 && piece.job >= m_stage3JobCount / 2 ? 1 : 0;
            const size_t fieldRecord = FieldRecordOf(field);
            HDEncoderRowCostRecord copy;
            copy.field = &m_stage2Records[fieldRecord];
            copy.fieldRecord = fieldRecord;
            copy.firstRow = jobFirstRow[size_t(piece.job)] + piece.firstRow - field * m_mbRowsPerField;
            copy.rows = piece.rows;
            m_stage3Copies.push_back(copy);
        }
        // One zeroed entry per macroblock row of a field.
        m_rowBits.assign(m_mbRowsPerField, 0);
    } catch (const std::bad_alloc&) {
        DropChunks();
        return false;
    }
    return true;
}

// Both the row-cost jobs and the chunks are rebuilt from scratch. The result of BuildChunks is
// ignored, since a failure leaves empty chunks and the stages run whole.
void HDEncoder::SetStageSplitting(bool on) {
    m_splitStages = on;
    DropRowCostJobs();
    DropChunks();
    // Only a complete set-up has the jobs to split. Pieces that cannot be
    // had leave whole jobs, which code the same bytes.
    if (on && m_jobsLoaded && m_stage1JobCount > 0 && m_stage2JobCount > 0 && m_stage3JobCount > 0) {
        if (BuildRowCostJobs()) BuildChunks();
    }
}

void HDEncoder::DropChunks() {
    m_stage1Chunks.Drop();
    m_stage3Chunks.Drop();
    m_rowWriters.clear();
    m_stage3Copies.clear();
    m_choicesInSlots = false;
    m_tailsPending = false;
}

// Null when there is no stage-2 handler or the first one is not an HDEncMainBody.
const HDEncMainBody* HDEncoder::ChoiceSource() const {
    return m_stage2HandlerCount > 0 ? dynamic_cast<const HDEncMainBody*>(m_stage2Handlers[0]) : nullptr;
}

// The flag is cleared before copying, so a second call does nothing. Each field's rows are copied
// in one call, 0 up to m_mbRowsPerField.
void HDEncoder::CopyAllChoices() {
    if (!m_choicesInSlots) return;
    m_choicesInSlots = false;
    const HDEncMainBody* body = ChoiceSource();
    if (body == nullptr) return;
    for (uint32_t f = 0; f < m_fieldsPerFrame; ++f) {
        const size_t fieldRecord = FieldRecordOf(f);
        body->CopyRowChoices(m_stage2Records[fieldRecord], fieldRecord, 0, m_mbRowsPerField);
    }
}

// The record's address tells which chunk is running. A pointer outside m_stage3Chunks.records is
// ignored.
void HDEncoder::BeforeRowWrite(const __BitStreamGenJobStruct_t_* chunkRecord) {
    const auto* first = m_stage3Chunks.records.data();
    if (chunkRecord == nullptr || chunkRecord < first || chunkRecord >= first + m_stage3Chunks.records.size()) return;
    const size_t k = size_t(chunkRecord - first);
    // The index k matches m_stage3Copies because the copies were built in piece order.
    if (m_choicesInSlots && k < m_stage3Copies.size()) {
        const HDEncoderRowCostRecord& copy = m_stage3Copies[k];
        if (const HDEncMainBody* body = ChoiceSource())
            body->CopyRowChoices(*copy.field, copy.fieldRecord, copy.firstRow, copy.rows);
    }
    // From behind each field's last row up to its trailer: no row is written
    // there, so the zero fill runs beside the row writers.
    if (k == 0 && m_tailsPending) {
        // Only the worker of chunk 0 does the zero fill.
        const uint32_t h = HeaderBytes();
        const uint32_t area = PictureBytes();
        for (uint32_t f = 0; f < m_fieldsPerFrame; ++f) {
            const uint64_t used = uint64_t(h) + m_fieldDataBytes[f];
            // A field is skipped when its header, data and trailer would not fit the picture area,
            // or when it has no output buffer. With h = 100, 600 data bytes and area 1000, bytes
            // from 700 up to 1000 minus kTrailerBytes are zeroed.
            if (used + kTrailerBytes > area || m_fieldOutput[f] == nullptr) continue;
            std::memset(m_fieldOutput[f] + used, 0, size_t(area - kTrailerBytes - used));
            m_tailZeroed[f] = true;
        }
    }
}

// Without chunks, stage 1 runs its whole jobs. Otherwise each chunk record is its job's record,
// refilled on every run and advanced by the macroblocks of the rows before the chunk.
int32_t HDEncoder::RunStage1() {
    if (!m_stage1Chunks.Active()) return RunStage(m_stage1List, m_stage1Jobs, m_stage1JobCount);
    const uint32_t blocks = BlocksPerMB();
    // Each macroblock holds blocks * 64 coefficient shorts.
    const size_t mbShorts = size_t(blocks) * 64;
    for (size_t k = 0; k < m_stage1Chunks.pieces.size(); ++k) {
        const auto& piece = m_stage1Chunks.pieces[k];
        __InputFormattingFDCT_Job__struct_t_ rec = m_stage1Records[piece.job];
        const size_t mbs = size_t(piece.firstRow) * m_mbColumns;
        const size_t sourceBytes = size_t(piece.firstRow) * rec.sourceBytesPerRow;
        rec.coefficients = Advance(rec.coefficients, mbs * mbShorts);
        rec.colourTransformBuffer = Advance(rec.colourTransformBuffer, mbs * mbShorts);
        rec.imageSource = Advance(rec.imageSource, sourceBytes);
        // The low-bits source moves a quarter as far as the image source.
        rec.lowBitsSource = Advance(rec.lowBitsSource, sourceBytes / 4);
        rec.estimatedBits = Advance(rec.estimatedBits, mbs * kQuantLevels);
        rec.lastCoefficient = Advance(rec.lastCoefficient, mbs * blocks);
        rec.dcBits = Advance(rec.dcBits, mbs);
        rec.coefStats = Advance(rec.coefStats, mbs * kStatClasses);
        rec.colourTransformFlags = Advance(rec.colourTransformFlags, mbs);
        rec.fieldModeFlags = Advance(rec.fieldModeFlags, mbs);
        rec.rows = piece.rows;
        // Only a job's final chunk keeps its lastJob value; all other chunks get 0.
        rec.lastJob = piece.lastOfJob ? rec.lastJob : 0;
        m_stage1Chunks.records[k] = rec;
    }
    return RunChunks(m_stage1Chunks.list.get(), m_stage1Chunks.jobs);
}

int32_t HDEncoder::RunStage3() {
    // The tail flags are reset each run, so a fill from an earlier frame does not count.
    m_tailZeroed[0] = m_tailZeroed[1] = false;
    m_tailsPending = false;
    if (!m_stage3Chunks.Active()) {
        CopyAllChoices();
        return RunStage(m_stage3List, m_stage3Jobs, m_stage3JobCount);
    }
    // When not every piece has its own copy, all choices are copied before the stage.
    if (m_stage3Copies.size() != m_stage3Chunks.pieces.size()) CopyAllChoices();
    m_tailsPending = m_RateControlType == kRateControlRD;
    const uint32_t blocks = BlocksPerMB();
    const size_t mbShorts = size_t(blocks) * 64;
    for (size_t k = 0; k < m_stage3Chunks.pieces.size(); ++k) {
        const auto& piece = m_stage3Chunks.pieces[k];
        __BitStreamGenJobStruct_t_ rec = m_stage3Records[piece.job];
        const size_t mbs = size_t(piece.firstRow) * m_mbColumns;
        rec.coefficients = Advance(rec.coefficients, mbs * mbShorts);
        rec.quantLevels = Advance(rec.quantLevels, mbs);
        rec.lastCoefficient = Advance(rec.lastCoefficient, mbs * blocks);
        rec.colourTransformFlags = Advance(rec.colourTransformFlags, mbs);
        rec.fieldModeFlags = Advance(rec.fieldModeFlags, mbs);
        // Row offsets and row ends are kept per row, so they advance by rows, not macroblocks.
        rec.rowOffsets = Advance(rec.rowOffsets, piece.firstRow);
        rec.rowEnds = Advance(rec.rowEnds, piece.firstRow);
        rec.rows = piece.rows;
        m_stage3Chunks.records[k] = rec;
    }
    return RunChunks(m_stage3Chunks.list.get(), m_stage3Chunks.jobs);
}

// The first failing chunk in row order stands for the first failing job.
int32_t HDEncoder::RunChunks(JobListMgr* list, const std::vector<std::unique_ptr<Job>>& jobs) {
    // The list runs with no whole-job array. The chunk jobs are then checked in piece order, and
    // the first nonzero error wins over the list's result.
    const int32_t result = RunStage(list, nullptr, 0);
    for (const auto& job : jobs) {
        const int32_t error = job->GetJobError();
        if (error != 0) return error;
    }
    return result;
}

}  // namespace vog
