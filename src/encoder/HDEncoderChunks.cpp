// The chunked runs of stages 1 and 3 (HDEncoderChunks.h).
#include "encoder/HDEncoderChunks.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <typeinfo>

#include "encoder/HDBitStreamGen.h"
#include "encoder/HDEncoder.h"
#include "encoder/InputFormatAndFDCTRes.h"
#include "sdk/VOG_Status.h"

namespace vog {
namespace {

template <class T>
T* Advance(T* p, size_t n) {
    return p == nullptr ? p : p + n;
}

// Cuts jobs of the given row counts into pieces and builds their Job objects
// and job list; leaves the chunks empty when that fails or is not worth it.
template <class Record>
void BuildChunks(StageChunks<Record>& chunks, const uint32_t* jobRows, long jobCount, IJobHandler** handlers,
                 long handlerCount) {
    chunks.Drop();
    uint32_t total = 0;
    for (long i = 0; i < jobCount; ++i) total += jobRows[i];
    const uint32_t perChunk = ChunkRows(total, handlerCount);
    if (perChunk == 0) return;
    try {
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

void HDEncoder::BuildChunks() {
    DropChunks();
    if (m_RateControlType != kRateControlRD) return;
    std::vector<uint32_t> rows;
    if (AllOfType<InputFormatAndFDCTRes>(m_stage1Handlers, m_stage1HandlerCount)) {
        rows.assign(m_rowShare, m_rowShare + std::min<long>(m_stage1JobCount, long(std::size(m_rowShare))));
        rows.resize(size_t(m_stage1JobCount), 0);
        vog::BuildChunks(m_stage1Chunks, rows.data(), m_stage1JobCount, m_stage1Handlers, m_stage1HandlerCount);
    }
    if (AllOfType<HDBitStreamGen>(m_stage3Handlers, m_stage3HandlerCount)) {
        rows.assign(m_rowShare, m_rowShare + std::min<long>(m_stage3JobCount, long(std::size(m_rowShare))));
        rows.resize(size_t(m_stage3JobCount), 0);
        vog::BuildChunks(m_stage3Chunks, rows.data(), m_stage3JobCount, m_stage3Handlers, m_stage3HandlerCount);
    }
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
}

int32_t HDEncoder::RunStage1() {
    if (!m_stage1Chunks.Active()) return RunStage(m_stage1List, m_stage1Jobs, m_stage1JobCount);
    const uint32_t blocks = BlocksPerMB();
    const size_t mbShorts = size_t(blocks) * 64;
    for (size_t k = 0; k < m_stage1Chunks.pieces.size(); ++k) {
        const auto& piece = m_stage1Chunks.pieces[k];
        __InputFormattingFDCT_Job__struct_t_ rec = m_stage1Records[piece.job];
        const size_t mbs = size_t(piece.firstRow) * m_mbColumns;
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
        rec.lastJob = piece.lastOfJob ? rec.lastJob : 0;
        m_stage1Chunks.records[k] = rec;
    }
    return RunChunks(m_stage1Chunks.list.get(), m_stage1Chunks.jobs);
}

int32_t HDEncoder::RunStage3() {
    if (!m_stage3Chunks.Active()) return RunStage(m_stage3List, m_stage3Jobs, m_stage3JobCount);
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
        rec.rowOffsets = Advance(rec.rowOffsets, piece.firstRow);
        rec.rowEnds = Advance(rec.rowEnds, piece.firstRow);
        rec.rows = piece.rows;
        m_stage3Chunks.records[k] = rec;
    }
    return RunChunks(m_stage3Chunks.list.get(), m_stage3Chunks.jobs);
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
