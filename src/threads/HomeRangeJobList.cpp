// Job list with a home range of jobs and a handler per thread.
#include "threads/HomeRangeJobList.h"

// Splits the job indexes into one contiguous home range per handler, or a single range when there
// are none: 10 jobs and 3 handlers give [0,3), [3,6) and [6,10). It also clears every busy flag
// and records the sizes it was cut for, so callers recut once jobs or handlers change.
void HomeRangeJobList::CutRanges() {
    const size_t jobs = m_jobs.size();
    const size_t count = m_allHandlers.empty() ? 1 : m_allHandlers.size();
    if (m_ranges.size() != count) m_ranges = std::vector<Range>(count);
    for (size_t r = 0; r < count; ++r)
        m_ranges[r].span.store(Span(r * jobs / count, (r + 1) * jobs / count), std::memory_order_relaxed);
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
    // A range's owner takes from one end and a thief from the other (which end is the front
    // depends on m_backward), so both shrink the same span. Example: [3,6) taken at the front
    // yields job 3 and leaves [4,6).
    uint64_t span = range.span.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t begin = span & 0xFFFFFFFFu, end = span >> 32;
        if (begin >= end) return nullptr;
        const uint64_t taken = fromEnd ? end - 1 : begin;
        const uint64_t rest = fromEnd ? Span(begin, end - 1) : Span(begin + 1, end);
        if (!range.span.compare_exchange_weak(span, rest, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        Job* job = m_jobs[taken];
        // An index already claimed is dropped from the span even when its job is null or no longer
        // ready; the loop goes on with what is left.
        if (job != nullptr && job->GetJobStatus() == kJobReady) return job;
        span = rest;
        // Another thread may have moved the range meanwhile; the failed
        // exchange above then reloads it.
    }
}

Job* HomeRangeJobList::TakeForThread(unsigned long thread) {
    // Threads beyond the number of ranges share a home range by modulo.
    Job* next = TakeFrom(m_ranges[thread % m_ranges.size()], false);
    // Loops because the chosen victim may be drained, or hold only jobs that are not ready, by the
    // time TakeFrom reaches it. The scan returns null once every range is empty.
    while (next == nullptr) {
        // Steal from the range with the most left, where its owner would come last.
        Range* victim = nullptr;
        uint64_t most = 0;
        for (Range& range : m_ranges) {
            const uint64_t span = range.span.load(std::memory_order_acquire);
            const uint64_t begin = span & 0xFFFFFFFFu, end = span >> 32;
            if (end > begin && end - begin > most) {
                most = end - begin;
                victim = &range;
            }
        }
        if (victim == nullptr) return nullptr;
        next = TakeFrom(*victim, true);
    }
    return next;
}

bool HomeRangeJobList::ServesThreadsUnlocked(unsigned long threads) {
    if (m_jobs.empty() || m_allHandlers.empty() || threads == 0 || m_allHandlers.size() < threads) return false;
    if (m_cutForJobs != m_jobs.size() || m_cutForHandlers != m_allHandlers.size()) CutRanges();
    return true;
}

Job* HomeRangeJobList::TakeUnlocked(unsigned long thread, IJobHandler** handler) {
    *handler = nullptr;
    if (thread >= m_allHandlers.size()) return nullptr;
    Job* job = TakeForThread(thread);
    if (job == nullptr) return nullptr;
    job->SetJobStatus(kJobRunning);
    *handler = m_allHandlers[thread];
    return job;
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

    // A handler is chosen before a job is taken, so no job is marked running when no handler is
    // free. The thread's own handler, thread % handlers, is preferred; otherwise the first one not
    // busy is used.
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

    Job* next = TakeForThread(thread);
    if (next == nullptr) {
        SetJobListMngErrorCode(kJobListNoJob);
        return 1;
    }
    m_handlerBusy[free] = 1;
    next->SetJobStatus(kJobRunning);
    *job = next;
    *handler = m_allHandlers[free];
    return 0;
}

int32_t HomeRangeJobList::JobCompleted(Job*, IJobHandler* handler) {
    // Frees the first busy slot holding this handler. The size check covers a handler list that
    // changed since the last cut.
    for (size_t h = 0; h < m_allHandlers.size() && h < m_handlerBusy.size(); ++h) {
        if (m_allHandlers[h] == handler && m_handlerBusy[h]) {
            m_handlerBusy[h] = 0;
            break;
        }
    }
    return 0;
}
