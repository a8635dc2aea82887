// Stage 2 of the frame driver, and the row-count jobs it runs between the two
// rate-control passes.
#include "encoder/HDEncoderRowCosts.h"

#include <algorithm>
#include <new>

#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoderChunks.h"
#include "encoder/HDEncoder.h"
#include "sdk/types/VOG_Status.h"
#include "threads/JobListMgr.h"
#include "threads/ThreadForeman.h"

namespace vog {
namespace {

// Count pieces per handler: a little finer than the chunks of stages 1 and 3
// (HDEncoderChunks.h), as the pieces need not be whole rows.
constexpr uint32_t kCountPiecesPerThread = 12;

}  // namespace

int32_t HDEncoderRowCostHandler::doJob(Job* job) {
    if (job == nullptr) return kErrFile;
    void* record = nullptr;
    job->GetCodecJob(&record);
    const auto* rec = static_cast<const HDEncoderRowCostRecord*>(record);
    int32_t status = kSuccessful;
    if (rec == nullptr || rec->field == nullptr || m_body == nullptr) {
        status = kErrNoInitialization;
    } else {
        try {
            if (rec->mbs != 0) {
                m_body->CopyAndCountMacroblocks(*rec->field, rec->fieldRecord, rec->firstMB, rec->mbs, m_counting);
            } else {
                m_body->CopyRowChoices(*rec->field, rec->fieldRecord, rec->firstRow, rec->rows);
                if (m_counting) m_body->ComputeRowBitCosts(*rec->field, rec->firstRow, rec->rows);
            }
        } catch (...) {
            status = kErrFatalException;
        }
    }
    job->SetJobError(status);
    job->SetJobErrorString(StatusText(status));
    job->SetJobStatus(status == kSuccessful ? kJobDone : kJobFailed);
    return status;
}

void HDEncoder::DropRowCostJobs() {
    if (m_rowCostList) m_rowCostList->Clear();
    if (m_rowCopyList) m_rowCopyList->Clear();
    m_rowCostJobs.clear();
    m_rowCopyJobs.clear();
    m_rowCostRecords.clear();
    m_rowCostHandlers.clear();
    for (long i = 0; i < m_stage2HandlerCount; ++i) {
        if (auto* body = dynamic_cast<HDEncMainBody*>(m_stage2Handlers[i])) {
            body->SetPassOutput(nullptr, 0, nullptr, 0);
            body->SetPassStores(nullptr, nullptr);
        }
    }
    m_passSlots.clear();
    m_passCosts.clear();
    m_passLimits.clear();
}

// Without these jobs stage 2 runs whole jobs, which gives the same result;
// with one handler there is nothing to share, and handlers of another kind
// cannot count. False only when memory ran out or a list refused the jobs.
bool HDEncoder::BuildRowCostJobs() {
    DropRowCostJobs();
    if (m_RateControlType != kRateControlRD || m_stage2HandlerCount < 2 || m_stage2JobCount < 1 ||
        m_mbRowsPerField == 0)
        return true;
    try {
        for (long i = 0; i < m_stage2HandlerCount; ++i) {
            const auto* body = dynamic_cast<const HDEncMainBody*>(m_stage2Handlers[i]);
            if (body == nullptr || !body->Initialised()) {
                DropRowCostJobs();
                return true;
            }
            m_rowCostHandlers.push_back(std::make_unique<HDEncoderRowCostHandler>(body));
        }
        // A few jobs per handler, so that a thread that finishes early takes
        // over rows instead of waiting.
        const uint32_t fields = m_fieldsPerFrame;
        const uint32_t rows = m_mbRowsPerField;
        const uint32_t handlers = uint32_t(m_stage2HandlerCount);
        // Pieces of equal macroblock counts, a whole number of them per
        // handler: each thread's share of a field is then the same to a
        // macroblock, where pieces of whole rows leave some threads a row
        // more than others whenever the rows do not divide evenly. Counting
        // depends on the macroblock alone, so a piece may end inside a row.
        const uint32_t mbsPerField = rows * uint32_t(m_mbColumns);
        const uint32_t countPieces =
            std::max<uint32_t>(1, std::min<uint32_t>(mbsPerField, kCountPiecesPerThread * handlers / fields));
        // The copy of the final choices is a few hundred nanoseconds a row,
        // less than handing out a job: one job per handler.
        const uint32_t perCopy = std::max<uint32_t>(1, (rows * fields + handlers - 1) / handlers);
        const size_t countJobs = size_t(fields) * countPieces;
        m_rowCostRecords.reserve(countJobs + size_t(fields) * ((rows + perCopy - 1) / perCopy));
        for (uint32_t f = 0; f < fields; ++f) {
            const size_t fieldRecord = FieldRecordOf(f);
            for (uint32_t i = 0; i < countPieces; ++i) {
                HDEncoderRowCostRecord rec;
                rec.field = &m_stage2Records[fieldRecord];
                rec.fieldRecord = fieldRecord;
                rec.firstMB = uint32_t(uint64_t(mbsPerField) * i / countPieces);
                rec.mbs = uint32_t(uint64_t(mbsPerField) * (i + 1) / countPieces) - rec.firstMB;
                m_rowCostRecords.push_back(rec);
            }
        }
        for (uint32_t f = 0; f < fields; ++f) {
            const size_t fieldRecord = FieldRecordOf(f);
            for (uint32_t first = 0; first < rows; first += perCopy) {
                HDEncoderRowCostRecord rec;
                rec.field = &m_stage2Records[fieldRecord];
                rec.fieldRecord = fieldRecord;
                rec.firstRow = first;
                rec.rows = std::min(perCopy, rows - first);
                m_rowCostRecords.push_back(rec);
            }
        }
        // The passes leave their choices in slots of their own, which the
        // row jobs copy into the field tables.
        const auto* first = static_cast<const HDEncMainBody*>(m_stage2Handlers[0]);
        const size_t perRecord = size_t(rows) * first->SlotsPerRow();
        m_passSlots.assign(size_t(m_stage2JobCount) * perRecord, 0);
        // The counts leave each job's costs and limits together for its second pass.
        m_passCosts.assign(size_t(m_stage2JobCount) * perRecord * kQuantLevels, 0);
        m_passLimits.assign(size_t(m_stage2JobCount) * perRecord * 2, 0);
        for (long i = 0; i < m_stage2HandlerCount; ++i) {
            auto* body = static_cast<HDEncMainBody*>(m_stage2Handlers[i]);
            body->SetPassOutput(m_passSlots.data(), perRecord, m_stage2Records, size_t(m_stage2JobCount));
            body->SetPassStores(m_passCosts.data(), m_passLimits.data());
        }
        std::vector<IJobHandler*> handlerList;
        for (auto& h : m_rowCostHandlers) handlerList.push_back(h.get());
        auto makeList = [&](std::unique_ptr<HomeRangeJobList>& list, std::vector<std::unique_ptr<Job>>& owned,
                            size_t from, size_t to) {
            std::vector<Job*> jobs;
            for (size_t k = from; k < to; ++k) {
                owned.push_back(std::make_unique<Job>());
                owned.back()->SetCodecJob(&m_rowCostRecords[k]);
                jobs.push_back(owned.back().get());
            }
            if (!list) list = std::make_unique<HomeRangeJobList>();
            list->Clear();
            return list->SetCodecJob(jobs.data(), jobs.size()) == 0 &&
                   list->SetJobResources(handlerList.data(), handlerList.size()) == 0;
        };
        if (!makeList(m_rowCostList, m_rowCostJobs, 0, countJobs) ||
            !makeList(m_rowCopyList, m_rowCopyJobs, countJobs, m_rowCostRecords.size())) {
            DropRowCostJobs();
            return false;
        }
        // Stage 1 walked its rows forward and stage 3 will again.
        m_rowCostList->SetBackward(true);
    } catch (const std::bad_alloc&) {
        DropRowCostJobs();
        return false;
    }
    return true;
}

int32_t HDEncoder::RunRateControl() {
    if (m_rowCostJobs.empty()) return RunStage(m_stage2List, m_stage2Jobs, m_stage2JobCount);
    auto part = [this](HDEncMainBody::Part p) {
        for (long i = 0; i < m_stage2HandlerCount; ++i) static_cast<HDEncMainBody*>(m_stage2Handlers[i])->SetPart(p);
    };
    auto counting = [this](bool on) {
        for (auto& h : m_rowCostHandlers) static_cast<HDEncoderRowCostHandler*>(h.get())->SetCounting(on);
    };
    part(HDEncMainBody::Part::FirstPass);
    int32_t status = RunStage(m_stage2List, m_stage2Jobs, m_stage2JobCount);
    if (status == kSuccessful) {
        counting(true);
        status = RunChunks(m_rowCostList.get(), m_rowCostJobs);
    }
    if (status == kSuccessful) {
        part(HDEncMainBody::Part::SecondPass);
        status = RunStage(m_stage2List, m_stage2Jobs, m_stage2JobCount);
    }
    if (status == kSuccessful) {
        if (!m_stage3Copies.empty()) {
            // The stage-3 chunks copy them, each its own rows: one run fewer.
            m_choicesInSlots = true;
        } else {
            counting(false);
            status = RunChunks(m_rowCopyList.get(), m_rowCopyJobs);
        }
    }
    part(HDEncMainBody::Part::Whole);
    return status;
}

}  // namespace vog
