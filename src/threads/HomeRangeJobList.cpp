// Job list with a home range of jobs and a handler per thread.
#include "threads/HomeRangeJobList.h"

void HomeRangeJobList::CutRanges() {
    const size_t jobs = m_jobs.size();
    const size_t count = m_allHandlers.empty() ? 1 : m_allHandlers.size();
    m_ranges.assign(count, Range());
    for (size_t r = 0; r < count; ++r) {
        m_ranges[r].begin = r * jobs / count;
        m_ranges[r].end = (r + 1) * jobs / count;
    }
    m_handlerBusy.assign(m_allHandlers.size(), 0);
    m_cutForJobs = jobs;
    m_cutForHandlers = m_allHandlers.size();
}

int32_t HomeRangeJobList::refresh() {
    JobListMgr::refresh();
    CutRanges();
    return 0;
}

Job* HomeRangeJobList::TakeFrom(Range& range, bool farEnd) {
    // Jobs taken some other way (a list changed since the cut) are passed over.
    const bool fromEnd = m_backward != farEnd;
    while (range.begin < range.end) {
        Job* job = fromEnd ? m_jobs[--range.end] : m_jobs[range.begin++];
        if (job != nullptr && job->GetJobStatus() == kJobReady) return job;
    }
    return nullptr;
}

int32_t HomeRangeJobList::GetNextJobFor(unsigned long thread, Job** job, IJobHandler** handler) {
    if (job != nullptr) *job = nullptr;
    if (handler != nullptr) *handler = nullptr;
    if (job == nullptr || handler == nullptr) return -1;
    if (m_jobs.empty()) {
        SetJobListMngErrorCode(kJobListNoJob);
        return 1;
    }
    if (m_allHandlers.empty()) {
        SetJobListMngErrorCode(kJobListNoHandler);
        return 0;
    }
    if (m_cutForJobs != m_jobs.size() || m_cutForHandlers != m_allHandlers.size()) CutRanges();

    const size_t handlers = m_allHandlers.size();
    size_t free = thread % handlers;
    if (m_handlerBusy[free]) {
        free = handlers;
        for (size_t h = 0; h < handlers; ++h) {
            if (!m_handlerBusy[h]) {
                free = h;
                break;
            }
        }
        if (free == handlers) {
            SetJobListMngErrorCode(kJobListNoHandler);
            return 0;
        }
    }

    Job* next = TakeFrom(m_ranges[thread % m_ranges.size()], false);
    while (next == nullptr) {
        // Steal from the range with the most left, where its owner would come last.
        Range* victim = nullptr;
        for (Range& range : m_ranges) {
            if (range.end > range.begin && (victim == nullptr || range.end - range.begin > victim->end - victim->begin))
                victim = &range;
        }
        if (victim == nullptr) {
            SetJobListMngErrorCode(kJobListNoJob);
            return 1;
        }
        next = TakeFrom(*victim, true);
    }
    m_handlerBusy[free] = 1;
    next->SetJobStatus(kJobRunning);
    *job = next;
    *handler = m_allHandlers[free];
    return 0;
}

int32_t HomeRangeJobList::JobCompleted(Job*, IJobHandler* handler) {
    for (size_t h = 0; h < m_allHandlers.size() && h < m_handlerBusy.size(); ++h) {
        if (m_allHandlers[h] == handler && m_handlerBusy[h]) {
            m_handlerBusy[h] = 0;
            break;
        }
    }
    return 0;
}
