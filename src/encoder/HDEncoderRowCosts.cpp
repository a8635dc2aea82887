// Stage 2 of the frame driver, and the row-count jobs it runs between the two
// rate-control passes.
#include "encoder/HDEncoderRowCosts.h"

#include <algorithm>
#include <new>

#include "encoder/HDEncMainBody.h"
#include "encoder/HDEncoderChunks.h"
#include "encoder/HDEncoder.h"
#include "sdk/VOG_Status.h"
#include "threads/JobListMgr.h"
#include "threads/ThreadForeman.h"

namespace vog {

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
            m_body->ComputeRowBitCosts(*rec->field, rec->firstRow, rec->rows);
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
    m_rowCostJobs.clear();
    m_rowCostRecords.clear();
    m_rowCostHandlers.clear();
}

// Without these jobs stage 2 runs whole jobs, which gives the same result;
// with one handler there is nothing to share.
void HDEncoder::BuildRowCostJobs() {
    DropRowCostJobs();
    if (m_RateControlType != kRateControlRD || m_stage2HandlerCount < 2 || m_stage2JobCount < 1 ||
        m_mbRowsPerField == 0)
        return;
    try {
        for (long i = 0; i < m_stage2HandlerCount; ++i) {
            const auto* body = dynamic_cast<const HDEncMainBody*>(m_stage2Handlers[i]);
            if (body == nullptr || !body->Initialised()) {
                DropRowCostJobs();
                return;
            }
            m_rowCostHandlers.push_back(std::make_unique<HDEncoderRowCostHandler>(body));
        }
        // A few jobs per handler, so that a thread that finishes early takes
        // over rows instead of waiting.
        const uint32_t fields = m_fieldsPerFrame;
        const uint32_t rows = m_mbRowsPerField;
        const uint32_t handlers = uint32_t(m_stage2HandlerCount);
        // Jobs of equal row counts (the last one shorter), as the chunks of
        // stages 1 and 3: a field shared out evenly would mix jobs of one and
        // two rows whenever it has a few more rows than jobs.
        const uint32_t target = std::max<uint32_t>(1, kPiecesPerThread * handlers / fields);
        const uint32_t perJob = std::max<uint32_t>(1, rows / target);
        m_rowCostRecords.reserve(size_t(fields) * ((rows + perJob - 1) / perJob));
        for (uint32_t f = 0; f < fields; ++f) {
            const __HDEncMainBodyJobStruct_t_* field = &m_stage2Records[f == 0 ? 0 : m_stage2JobCount / 2];
            for (uint32_t first = 0; first < rows; first += perJob) {
                HDEncoderRowCostRecord rec;
                rec.field = field;
                rec.firstRow = first;
                rec.rows = std::min(perJob, rows - first);
                m_rowCostRecords.push_back(rec);
            }
        }
        std::vector<Job*> jobs;
        std::vector<IJobHandler*> handlerList;
        for (HDEncoderRowCostRecord& rec : m_rowCostRecords) {
            m_rowCostJobs.push_back(std::make_unique<Job>());
            m_rowCostJobs.back()->SetCodecJob(&rec);
            jobs.push_back(m_rowCostJobs.back().get());
        }
        for (auto& h : m_rowCostHandlers) handlerList.push_back(h.get());
        if (!m_rowCostList) m_rowCostList = std::make_unique<JobListMgr>();
        m_rowCostList->Clear();
        if (m_rowCostList->SetCodecJob(jobs.data(), jobs.size()) != 0 ||
            m_rowCostList->SetJobResources(handlerList.data(), handlerList.size()) != 0)
            DropRowCostJobs();
    } catch (...) {
        DropRowCostJobs();
    }
}

int32_t HDEncoder::RunRateControl() {
    if (m_rowCostJobs.empty()) return RunStage(m_stage2List, m_stage2Jobs, m_stage2JobCount);
    auto part = [this](HDEncMainBody::Part p) {
        for (long i = 0; i < m_stage2HandlerCount; ++i) static_cast<HDEncMainBody*>(m_stage2Handlers[i])->SetPart(p);
    };
    part(HDEncMainBody::Part::FirstPass);
    int32_t status = RunStage(m_stage2List, m_stage2Jobs, m_stage2JobCount);
    if (status == kSuccessful) {
        status = RunChunks(m_rowCostList.get(), m_rowCostJobs);
    }
    if (status == kSuccessful) {
        part(HDEncMainBody::Part::SecondPass);
        status = RunStage(m_stage2List, m_stage2Jobs, m_stage2JobCount);
    }
    part(HDEncMainBody::Part::Whole);
    return status;
}

}  // namespace vog
