// Job list: strict list order for jobs, rotation of handlers.
#include "threads/JobListMgr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// One row per JobListError code, indexed by the code itself.
const char ErrorString1[2][kJobListErrorTextSize] = {
    "Job Handler List Is Empty\t\t ",
    "Job Parameter List Is Empty\t ",
};

long HandlerType(IJobHandler* handler) {
    long type = 0;
    // A handler that is null or cannot report its type counts as type 0, so ClearResources(0)
    // removes it too.
    if (handler == nullptr || handler->GetJobType(&type) != 0) return 0;
    return type;
}

}  // namespace

int32_t JobListMgr::SetCodecJob(Job** jobs, unsigned long count) {
    // A null array is accepted only with a count of zero, which appends nothing.
    if (jobs == nullptr && count != 0) return -1;
    // Job counts and indexes are kept in 32 bits (the home ranges pack two
    // indexes in one word).
    if (count > UINT32_MAX - m_jobs.size()) return -1;
    m_jobs.insert(m_jobs.end(), jobs, jobs + count);
    m_jobsAdded += static_cast<uint32_t>(count);
    return 0;
}

// Jobs have no dependencies: the dependency and configuration operations
// exist for the interface only.
int32_t JobListMgr::SetCodecJob(Job**, unsigned long, unsigned long*) { return 0; }
int32_t JobListMgr::SetJobDependency(_zelUID, unsigned long, unsigned long) { return 0; }
int32_t JobListMgr::SetJobDependencies(_zelUID, unsigned long, unsigned long*, unsigned long) {
    return 0;
}
int32_t JobListMgr::Configure(_zelUID) { return 0; }

int32_t JobListMgr::SetJobResources(IJobHandler** handlers, unsigned long count) {
    if (handlers == nullptr && count != 0) return -1;
    // Handlers become free at once, so they can be handed out even before the first refresh.
    m_allHandlers.insert(m_allHandlers.end(), handlers, handlers + count);
    m_freeHandlers.insert(m_freeHandlers.end(), handlers, handlers + count);
    m_handlersAdded += static_cast<uint32_t>(count);
    return 0;
}

int32_t JobListMgr::ClearJobs(long type) {
    // remove_if keeps the remaining jobs in their list order, which GetNextJobAndResource scans.
    m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(),
                                [type](Job* job) { return job->GetJobType() == type; }),
                 m_jobs.end());
    return 0;
}

int32_t JobListMgr::ClearResources(long type) {
    // Only the full handler list changes; a removed handler can still sit in the free or busy list
    // until refresh.
    m_allHandlers.erase(
        std::remove_if(m_allHandlers.begin(), m_allHandlers.end(),
                       [type](IJobHandler* handler) { return HandlerType(handler) == type; }),
        m_allHandlers.end());
    return 0;
}

int32_t JobListMgr::ClearAlljobs() {
    m_jobs.clear();
    return 0;
}

int32_t JobListMgr::ClearAllResources() {
    m_allHandlers.clear();
    return 0;
}

int32_t JobListMgr::Clear() {
    m_allHandlers.clear();
    m_jobs.clear();
    return 0;
}

int32_t JobListMgr::refresh() {
    for (Job* job : m_jobs) {
        job->SetJobStatus(kJobReady);
        job->SetJobError(0);
    }
    m_busyHandlers.clear();
    // Free handlers are rebuilt from the full list in the order they were added, dropping any that
    // were cleared.
    m_freeHandlers.assign(m_allHandlers.begin(), m_allHandlers.end());
    return 0;
}

int32_t JobListMgr::GetNextJobAndResource(Job** job, IJobHandler** handler) {
    // Both outputs are nulled first, so every failing path leaves them null.
    if (job != nullptr) *job = nullptr;
    if (handler != nullptr) *handler = nullptr;
    if (job == nullptr || handler == nullptr) return -1;
    if (m_jobs.empty()) {
        m_errorCode = kJobListNoJob;
        return 1;
    }
    // This returns 0 with null outputs: the caller should wait for a JobCompleted rather than
    // stop.
    if (m_allHandlers.empty() || m_freeHandlers.empty()) {
        m_errorCode = kJobListNoHandler;
        return 0;
    }
    // This takes the earliest ready job in list order. For example, with [done, running, ready,
    // ready], the third job is taken.
    auto ready = std::find_if(m_jobs.begin(), m_jobs.end(),
                              [](Job* candidate) { return candidate->GetJobStatus() == kJobReady; });
    if (ready == m_jobs.end()) {
        m_errorCode = kJobListNoJob;
        return 1;
    }
    // The front handler has waited longest, since JobCompleted appends at the back.
    IJobHandler* free = m_freeHandlers.front();
    // Grow the busy list before anything changes, so that an allocation
    // failure leaves the job and the handler where they were.
    m_busyHandlers.push_back(free);
    m_freeHandlers.pop_front();
    (*ready)->SetJobStatus(kJobRunning);
    *job = *ready;
    *handler = free;
    return 0;
}

int32_t JobListMgr::JobCompleted(Job*, IJobHandler* handler) {
    auto busy = std::find(m_busyHandlers.begin(), m_busyHandlers.end(), handler);
    // A handler that is not busy is ignored, so a repeated completion cannot put it into the free
    // list twice.
    if (busy == m_busyHandlers.end()) return 0;
    m_freeHandlers.push_back(handler);
    m_busyHandlers.erase(busy);
    return 0;
}

int32_t JobListMgr::SetJobListMngErrorCode(int code) {
    m_errorCode = code;
    return 0;
}

int32_t JobListMgr::GetJobListMngErrorString(char* out) {
    if (out == nullptr) return -1;
    // Codes above kJobListNoJob would index past the two table rows.
    if (m_errorCode < 0 || m_errorCode > kJobListNoJob) {
        out[0] = '\0';
        return -1;
    }
    // The whole row is copied, so out must hold kJobListErrorTextSize bytes.
    std::memcpy(out, ErrorString1[m_errorCode], kJobListErrorTextSize);
    return 0;
}
