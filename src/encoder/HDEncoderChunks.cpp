// The chunked runs of stages 1 and 3 (HDEncoderChunks.h).
#include "encoder/HDEncoderChunks.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <typeinfo>

#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoder.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "format/FrameLayout.h"
#include "format/ScanIndex.h"
#include "sdk/VOG_Status.h"

namespace vog {
namespace {

template <class T>
T* Advance(T* p, size_t n) {
    return p == nullptr ? p : p + n;
}

// Cuts jobs of the given row counts into pieces of whole rows.
template <class Record>
void CutRows(StageChunks<Record>& chunks, const uint32_t* jobRows, long jobCount, long handlerCount) {
    uint32_t total = 0;
    for (long i = 0; i < jobCount; ++i) total += jobRows[i];
    const uint32_t perChunk = ChunkRows(total, handlerCount);
    if (perChunk == 0) return;
    for (long i = 0; i < jobCount; ++i) {
        for (uint32_t first = 0; first < jobRows[i]; first += perChunk) {
            typename StageChunks<Record>::Piece piece;
            piece.job = i;
            piece.firstRow = first;
            piece.rows = std::min(perChunk, jobRows[i] - first);
            piece.lastOfJob = first + piece.rows == jobRows[i];
            chunks.pieces.push_back(piece);
        }
    }
}

// Cuts the frame's macroblocks (fields one after another) into one equal
// range per handler, and each range into pieces along its rows: whole rows
// (a few together on large pictures), and a piece of a row where a range
// starts or ends inside one. Whole rows seldom share out evenly (68 rows
// over 8 threads leave half of them a ninth row); equal ranges do, and
// keeping the pieces to rows keeps the extra work of starting inside a row
// to a piece or two per range. Every range gets the same number of pieces
// (its largest pieces cut in two where needed), so that the job list's home
// ranges, equal piece counts, are these ranges. A field's pieces count from
// the field's first job, whose record the other jobs of the field continue.
template <class Record>
void CutMacroblocks(StageChunks<Record>& chunks, const uint32_t* jobRows, long jobCount, uint32_t fields,
                    uint32_t columns, long handlerCount) {
    if (handlerCount <= 1 || columns == 0 || fields == 0 || jobCount % long(fields) != 0) return;
    const long jobsPerField = jobCount / long(fields);
    std::vector<uint64_t> fieldRows(fields, 0);
    for (uint32_t f = 0; f < fields; ++f)
        for (long j = 0; j < jobsPerField; ++j) fieldRows[f] += jobRows[f * jobsPerField + j];
    for (uint32_t f = 1; f < fields; ++f)
        if (fieldRows[f] != fieldRows[0]) return;
    const uint64_t perField = fieldRows[0] * columns, total = perField * fields;
    if (total == 0) return;
    const uint64_t groupRows = std::max<uint32_t>(1, ChunkRows(uint32_t(fieldRows[0] * fields), handlerCount));
    struct Span {
        uint64_t begin, end;
    };
    const uint64_t ranges = uint64_t(handlerCount);
    std::vector<std::vector<Span>> cut(ranges);
    size_t most = 0;
    for (uint64_t t = 0; t < ranges; ++t) {
        const uint64_t end = total * (t + 1) / ranges;
        for (uint64_t pos = total * t / ranges; pos < end;) {
            const uint64_t fieldEnd = (pos / perField + 1) * perField;
            const uint64_t next = pos % columns != 0 ? (pos / columns + 1) * columns : pos + groupRows * columns;
            const uint64_t stop = std::min({end, next, fieldEnd});
            cut[t].push_back({pos, stop});
            pos = stop;
        }
        most = std::max(most, cut[t].size());
    }
    for (auto& spans : cut) {
        while (!spans.empty() && spans.size() < most) {
            auto largest = std::max_element(spans.begin(), spans.end(), [](const Span& x, const Span& y) {
                return x.end - x.begin < y.end - y.begin;
            });
            const Span span = *largest;
            if (span.end - span.begin < 2) break;
            // At a row start inside the span if it has one, else mid-way.
            const uint64_t middle = span.begin + (span.end - span.begin) / 2;
            const uint64_t rowStart = (middle + columns / 2) / columns * columns;
            const uint64_t at = rowStart > span.begin && rowStart < span.end ? rowStart : middle;
            *largest = {span.begin, at};
            spans.insert(largest + 1, Span{at, span.end});
        }
    }
    for (const auto& spans : cut) {
        for (const Span& span : spans) {
            const uint64_t f = span.begin / perField;
            const uint64_t first = span.begin - f * perField, last = span.end - 1 - f * perField;
            typename StageChunks<Record>::Piece piece;
            piece.job = long(f) * jobsPerField;
            piece.firstRow = uint32_t(first / columns);
            piece.firstColumn = uint32_t(first % columns);
            piece.rows = uint32_t(last / columns + 1 - piece.firstRow);
            piece.endColumn = uint32_t((last + 1) % columns);
            piece.lastOfJob = last / columns + 1 == fieldRows[0];
            chunks.pieces.push_back(piece);
        }
    }
    chunks.insideRows = !chunks.pieces.empty();
}

// Cuts jobs of the given row counts into pieces (inside rows where `columns`
// is not 0) and builds their Job objects and job list; leaves the chunks
// empty when that fails or is not worth it.
template <class Record>
void BuildChunks(StageChunks<Record>& chunks, const uint32_t* jobRows, long jobCount, IJobHandler** handlers,
                 long handlerCount, uint32_t fields = 1, uint32_t columns = 0) {
    chunks.Drop();
    try {
        if (columns != 0) CutMacroblocks(chunks, jobRows, jobCount, fields, columns, handlerCount);
        if (chunks.pieces.empty()) CutRows(chunks, jobRows, jobCount, handlerCount);
        if (chunks.pieces.empty()) return;
        chunks.records.resize(chunks.pieces.size());
        std::vector<Job*> jobs;
        for (size_t k = 0; k < chunks.pieces.size(); ++k) {
            chunks.jobs.push_back(std::make_unique<Job>());
            chunks.jobs.back()->SetCodecJob(&chunks.records[k]);
            jobs.push_back(chunks.jobs.back().get());
        }
        if (!chunks.list) chunks.list = std::make_unique<HomeRangeJobList>();
        chunks.list->Clear();
        if (chunks.list->SetCodecJob(jobs.data(), jobs.size()) != 0 ||
            chunks.list->SetJobResources(handlers, static_cast<unsigned long>(handlerCount)) != 0)
            chunks.Drop();
    } catch (const std::exception&) {
        chunks.Drop();
    }
}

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
    HDEncoderRowWriter(HDEncoder& owner, IJobHandler& writer) : m_owner(owner), m_writer(writer) {}

    int32_t doJob(Job* job) override {
        if (job == nullptr) return kErrFile;
        void* record = nullptr;
        job->GetCodecJob(&record);
        try {
            m_owner.BeforeRowWrite(static_cast<__BitStreamGenJobStruct_t_*>(record), m_scratch);
        } catch (...) {
            job->SetJobError(kErrFatalException);
            job->SetJobErrorString(StatusText(kErrFatalException));
            job->SetJobStatus(kJobFailed);
            return kErrFatalException;
        }
        return m_writer.doJob(job);
    }
    int32_t doJobCompletion(Job* job) override { return m_writer.doJobCompletion(job); }
    int32_t PrepareJob(Job* job) override { return m_writer.PrepareJob(job); }

private:
    HDEncoder& m_owner;
    IJobHandler& m_writer;
    std::vector<uint16_t> m_scratch;  // BeforeRowWrite's field tables
};

void HDEncoder::BuildChunks() {
    DropChunks();
    if (m_RateControlType != kRateControlRD) return;
    std::vector<uint32_t> rows;
    if (AllOfType<InputFormatAndFDCTRes>(m_stage1Handlers, m_stage1HandlerCount)) {
        rows.assign(m_rowShare, m_rowShare + std::min<long>(m_stage1JobCount, long(std::size(m_rowShare))));
        rows.resize(size_t(m_stage1JobCount), 0);
        const uint32_t columnBytes = SourceColumnBytes();
        vog::BuildChunks(m_stage1Chunks, rows.data(), m_stage1JobCount, m_stage1Handlers, m_stage1HandlerCount,
                         m_fieldsPerFrame, columnBytes != 0 ? m_mbColumns : 0);
        m_sourceColumnBytes = m_stage1Chunks.insideRows ? columnBytes : 0;
    }
    if (AllOfType<HDBitStreamGen>(m_stage3Handlers, m_stage3HandlerCount)) {
        rows.assign(m_rowShare, m_rowShare + std::min<long>(m_stage3JobCount, long(std::size(m_rowShare))));
        rows.resize(size_t(m_stage3JobCount), 0);
        std::vector<IJobHandler*> writers;
        try {
            for (long i = 0; i < m_stage3HandlerCount; ++i) {
                m_rowWriters.push_back(std::make_unique<HDEncoderRowWriter>(*this, *m_stage3Handlers[i]));
                writers.push_back(m_rowWriters.back().get());
            }
        } catch (const std::exception&) {
            m_rowWriters.clear();
            return;
        }
        vog::BuildChunks(m_stage3Chunks, rows.data(), m_stage3JobCount, writers.data(), long(writers.size()),
                         m_fieldsPerFrame, m_mbColumns);
        if (!m_stage3Chunks.Active()) {
            m_rowWriters.clear();
            return;
        }
        if (m_rowCostJobs.empty()) return;
        // Each chunk copies its own rows' final choices out of the pass slots.
        try {
            std::vector<uint32_t> jobFirstRow(rows.size(), 0);
            for (size_t j = 1; j < rows.size(); ++j) jobFirstRow[j] = jobFirstRow[j - 1] + rows[j - 1];
            for (const auto& piece : m_stage3Chunks.pieces) {
                const uint32_t field = m_fieldsPerFrame == 2 && piece.job >= m_stage3JobCount / 2 ? 1 : 0;
                const size_t fieldRecord = FieldRecordOf(field);
                HDEncoderRowCostRecord copy;
                copy.field = &m_stage2Records[fieldRecord];
                copy.fieldRecord = fieldRecord;
                copy.firstRow = jobFirstRow[size_t(piece.job)] + piece.firstRow - field * m_mbRowsPerField;
                copy.rows = piece.rows;
                if (piece.firstColumn != 0 || piece.endColumn != 0) {
                    copy.firstMB = copy.firstRow * m_mbColumns + piece.firstColumn;
                    copy.mbs = (piece.rows - 1) * m_mbColumns + (piece.endColumn != 0 ? piece.endColumn : m_mbColumns) -
                               piece.firstColumn;
                }
                m_stage3Copies.push_back(copy);
            }
            m_rowBits.assign(m_mbRowsPerField, 0);
        } catch (const std::exception&) {
            m_stage3Copies.clear();
        }
    }
}

uint32_t HDEncoder::SourceColumnBytes() const {
    // The formatters' plain macroblock form reads a macroblock's 16 pixels
    // and nothing beside them; the other forms and the resampled path work
    // on whole rows, and v210 and the split 10-bit layout have no whole
    // bytes per macroblock column.
    const uint32_t pattern = m_initRecord != nullptr ? m_initRecord->pixelPatternLength : 0;
    if (pattern == 0 || m_resampling || (m_pictureWidth & 15) != 0 || (m_pictureHeight & 1) != 0 ||
        uint32_t(m_mbColumns) * 16 != m_pictureWidth || m_componentType == DF_COMPONENT_V210 ||
        m_componentType == DF_COMPONENT_10BIT_2_8 || m_componentType == DF_COMPONENT_FLOAT)
        return 0;
    return 16 * pattern;
}

void HDEncoder::SetStageSplitting(bool on) {
    m_splitStages = on;
    DropRowCostJobs();
    DropChunks();
    // Only a complete set-up has the jobs to split.
    if (on && m_stage1JobCount > 0 && m_stage2JobCount > 0 && m_stage3JobCount > 0) {
        BuildRowCostJobs();
        BuildChunks();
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

const HDEncMainBody* HDEncoder::ChoiceSource() const {
    return m_stage2HandlerCount > 0 ? dynamic_cast<const HDEncMainBody*>(m_stage2Handlers[0]) : nullptr;
}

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

void HDEncoder::BeforeRowWrite(__BitStreamGenJobStruct_t_* chunkRecord, std::vector<uint16_t>& scratch) {
    auto* first = m_stage3Chunks.records.data();
    if (chunkRecord == nullptr || chunkRecord < first || chunkRecord >= first + m_stage3Chunks.records.size()) return;
    const size_t k = size_t(chunkRecord - first);
    const HDEncMainBody* body = ChoiceSource();
    const bool fromSlots = m_choicesInSlots && k < m_stage3Copies.size() && body != nullptr;
    if (fromSlots) {
        const HDEncoderRowCostRecord& copy = m_stage3Copies[k];
        if (copy.mbs != 0)
            body->CopyAndCountMacroblocks(*copy.field, copy.fieldRecord, copy.firstMB, copy.mbs, false);
        else
            body->CopyRowChoices(*copy.field, copy.fieldRecord, copy.firstRow, copy.rows);
    }
    const auto& piece = m_stage3Chunks.pieces[k];
    if (piece.firstColumn != 0 || piece.endColumn != 0) {
        // Where the piece's codes start and end in their rows: the bits of
        // the macroblocks before them (and the headers' bits).
        const uint32_t field = m_fieldsPerFrame == 2 && piece.job >= m_stage3JobCount / 2 ? 1 : 0;
        const uint32_t mbsPerField = uint32_t(m_mbRowsPerField) * m_mbColumns;
        const uint16_t* fieldBits = m_chosenBits.get() + size_t(field) * mbsPerField;
        const uint32_t rowFirst = piece.firstRow * m_mbColumns;
        const uint16_t* prefix = fieldBits + rowFirst;
        if (fromSlots && piece.firstColumn != 0) {
            // The row's earlier choices are another piece's to copy into the
            // tables, maybe at this moment: this one reads its own copy.
            const HDEncoderRowCostRecord& copy = m_stage3Copies[k];
            scratch.resize(2 * size_t(mbsPerField));
            __HDEncMainBodyJobStruct_t_ own = *copy.field;
            own.quantLevels = scratch.data();
            own.chosenBits = scratch.data() + mbsPerField;
            body->CopyAndCountMacroblocks(own, copy.fieldRecord, rowFirst, piece.firstColumn, false);
            prefix = own.chosenBits + rowFirst;
        }
        uint64_t start = 0;
        for (uint32_t c = 0; c < piece.firstColumn; ++c) start += prefix[c] + kMacroblockHeaderBits;
        chunkRecord->startBits = start;
        if (piece.endColumn != 0) {
            const uint32_t lastRow = piece.firstRow + piece.rows - 1;
            const uint16_t* own = fieldBits + size_t(lastRow) * m_mbColumns;
            const uint32_t from = piece.rows == 1 ? piece.firstColumn : 0;
            uint64_t end = piece.rows == 1 ? start : 0;
            for (uint32_t c = from; c < piece.endColumn; ++c) end += own[c] + kMacroblockHeaderBits;
            chunkRecord->endBits = end;
        }
    }
    // From behind each field's last row up to its trailer: no row is written
    // there, so the zero fill runs beside the row writers.
    if (k == 0 && m_tailsPending) {
        const uint32_t h = HeaderBytes();
        const uint32_t area = PictureBytes();
        for (uint32_t f = 0; f < m_fieldsPerFrame; ++f) {
            const uint64_t used = uint64_t(h) + m_fieldDataBytes[f];
            if (used + kTrailerBytes > area || m_fieldOutput[f] == nullptr) continue;
            std::memset(m_fieldOutput[f] + used, 0, size_t(area - kTrailerBytes - used));
            m_tailZeroed[f] = true;
        }
    }
}

__InputFormattingFDCT_Job__struct_t_ HDEncoder::Stage1PieceRecord(size_t k) const {
    const uint32_t blocks = BlocksPerMB();
    const size_t mbShorts = size_t(blocks) * 64;
    const auto& piece = m_stage1Chunks.pieces[k];
    __InputFormattingFDCT_Job__struct_t_ rec = m_stage1Records[piece.job];
    const size_t mbs = size_t(piece.firstRow) * m_mbColumns + piece.firstColumn;
    const size_t sourceBytes = size_t(piece.firstRow) * rec.sourceBytesPerRow;
    rec.coefficients = Advance(rec.coefficients, mbs * mbShorts);
    rec.colourTransformBuffer = Advance(rec.colourTransformBuffer, mbs * mbShorts);
    rec.imageSource = Advance(rec.imageSource, sourceBytes);
    rec.lowBitsSource = Advance(rec.lowBitsSource, sourceBytes / 4);
    rec.estimatedBits = Advance(rec.estimatedBits, mbs * kQuantLevels);
    rec.lastCoefficient = Advance(rec.lastCoefficient, mbs * blocks);
    rec.dcBits = Advance(rec.dcBits, mbs);
    rec.coefStats = Advance(rec.coefStats, mbs * kStatClasses);
    rec.colourTransformFlags = Advance(rec.colourTransformFlags, mbs);
    rec.fieldModeFlags = Advance(rec.fieldModeFlags, mbs);
    rec.rows = piece.rows;
    // Pieces cut inside rows count from the field's first job; the field's last row is the last job's.
    rec.lastJob = !piece.lastOfJob ? 0 : m_stage1Chunks.insideRows ? 1 : rec.lastJob;
    rec.firstColumn = piece.firstColumn;
    rec.endColumn = piece.endColumn;
    rec.sourceColumnBytes = m_sourceColumnBytes;
    return rec;
}

int32_t HDEncoder::RunStage1() {
    if (!m_stage1Chunks.Active()) return RunStage(m_stage1List, m_stage1Jobs, m_stage1JobCount);
    for (size_t k = 0; k < m_stage1Chunks.pieces.size(); ++k) m_stage1Chunks.records[k] = Stage1PieceRecord(k);
    const int32_t status = RunChunks(m_stage1Chunks.list.get(), m_stage1Chunks.jobs);
    if (status != kSuccessful) return status;
    // A piece's walk starts its DC predictors at 0; one that starts inside a
    // row is given what the macroblock to its left, coded by another piece, leaves.
    const auto* handler = static_cast<const InputFormatAndFDCTRes*>(m_stage1Handlers[0]);
    for (size_t k = 0; k < m_stage1Chunks.pieces.size(); ++k) {
        if (m_stage1Chunks.pieces[k].firstColumn != 0) handler->JoinRowPieces(Stage1PieceRecord(k));
    }
    return kSuccessful;
}

int32_t HDEncoder::RunStage3() {
    m_tailZeroed[0] = m_tailZeroed[1] = false;
    m_tailsPending = false;
    if (!m_stage3Chunks.Active()) {
        CopyAllChoices();
        return RunStage(m_stage3List, m_stage3Jobs, m_stage3JobCount);
    }
    if (m_stage3Copies.size() != m_stage3Chunks.pieces.size()) CopyAllChoices();
    m_tailsPending = m_RateControlType == kRateControlRD;
    const uint32_t blocks = BlocksPerMB();
    const size_t mbShorts = size_t(blocks) * 64;
    for (size_t k = 0; k < m_stage3Chunks.pieces.size(); ++k) {
        const auto& piece = m_stage3Chunks.pieces[k];
        __BitStreamGenJobStruct_t_ rec = m_stage3Records[piece.job];
        const size_t mbs = size_t(piece.firstRow) * m_mbColumns + piece.firstColumn;
        rec.coefficients = Advance(rec.coefficients, mbs * mbShorts);
        rec.quantLevels = Advance(rec.quantLevels, mbs);
        rec.lastCoefficient = Advance(rec.lastCoefficient, mbs * blocks);
        rec.colourTransformFlags = Advance(rec.colourTransformFlags, mbs);
        rec.fieldModeFlags = Advance(rec.fieldModeFlags, mbs);
        rec.rowOffsets = Advance(rec.rowOffsets, piece.firstRow);
        rec.rowEnds = Advance(rec.rowEnds, piece.firstRow);
        rec.rows = piece.rows;
        rec.firstColumn = piece.firstColumn;
        rec.endColumn = piece.endColumn;
        rec.startBits = rec.endBits = 0;
        m_stage3Chunks.records[k] = rec;
    }
    const int32_t status = RunChunks(m_stage3Chunks.list.get(), m_stage3Chunks.jobs);
    if (status != kSuccessful) return status;
    // The bytes two pieces share: the later one wrote its bits with zeros
    // in front; the earlier one's bits join them now that both are done.
    for (const auto& rec : m_stage3Chunks.records) {
        if (rec.tailAt != nullptr) *rec.tailAt |= rec.tailByte;
    }
    return kSuccessful;
}

// The first failing chunk in row order stands for the first failing job.
int32_t HDEncoder::RunChunks(JobListMgr* list, const std::vector<std::unique_ptr<Job>>& jobs) {
    const int32_t result = RunStage(list, nullptr, 0);
    for (const auto& job : jobs) {
        const int32_t error = job->GetJobError();
        if (error != 0) return error;
    }
    return result;
}

}  // namespace vog
