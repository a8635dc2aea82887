// Thread foreman: dispatch of a job list onto the worker threads.
#include "threads/ThreadForeman.h"

#include <new>

#include "sdk/VOG_Status.h"
#include "threads/WorkThread.h"

ThreadForeman::ThreadForeman() : m_group(TF_CreateEventGroup()) {}

ThreadForeman::~ThreadForeman() {
    // Workers first: each one finishes its job and joins its thread before the
    // events it sets go away.
    for (auto& worker : m_workers) worker.reset();
    m_records.clear();
    for (auto* event : m_freeEvents) TF_RemoveEventFromGroup(event);
    TF_DestroyEventGroup(m_group);
}

ICodecWorkThread* ThreadForeman::NewWorkThread() { return new WorkThread; }

int32_t ThreadForeman::DoThreadJob(void* argument) {
    auto* record = static_cast<DispatchRecord*>(argument);
    if (record == nullptr || record->job == nullptr || record->handler == nullptr) return 0;
    try {
        record->handler->doJob(record->job);
    } catch (...) {
        // An escaping exception would end the process; it fails the job instead.
        record->job->SetJobStatus(kJobFailed);
        record->job->SetJobError(vog::kErrFatalException);
        record->job->SetJobErrorString(vog::StatusText(vog::kErrFatalException));
    }
    return 0;
}

int32_t ThreadForeman::JobCompletion(void* argument) {
    auto* record = static_cast<DispatchRecord*>(argument);
    if (record == nullptr) return 0;
    // Before the free event, so the dispatcher sees the failure as soon as it
    // sees any worker free, not only when this worker is the lowest free one.
    if (record->job != nullptr && record->job->GetJobStatus() != kJobDone) m_jobFailed.store(true);
    TF_SetEvent(record->freeEvent);
    return 0;
}

int32_t ThreadForeman::CreateThreads(unsigned long count) { return SetNumOfThreads(count); }

int32_t ThreadForeman::CreateSyncEvent(unsigned long count) {
    for (auto* event : m_freeEvents) TF_RemoveEventFromGroup(event);
    m_freeEvents.clear();
    m_eventToThread.clear();
    m_freeEvents.reserve(count);
    // Created in index order, so the lowest event id is the lowest thread index.
    for (unsigned long i = 0; i < count; ++i) {
        dummy_GroupableEventObj_type* event = TF_AddEventToGroup(m_group, true, false);
        m_freeEvents.push_back(event);
        m_eventToThread[event] = i;
    }
    return 0;
}

int32_t ThreadForeman::CreateWorkerThreadObjects(unsigned long count) {
    // Surplus workers go from the top, so the arrays stay indexed by thread.
    // A worker without a thread has nothing to stop and is simply deleted.
    while (m_threadCount > count) {
        ICodecWorkThread& worker = *m_workers[m_threadCount - 1];
        if (worker.GetState() != kWorkerNoThread) {
            int32_t result = worker.DestroyThread();
            if (result != 0) return result;
        }
        m_workers.pop_back();
        m_records.pop_back();
        --m_threadCount;
    }
    m_workers.reserve(count);
    m_records.reserve(count);
    while (m_workers.size() < count) {
        std::unique_ptr<ICodecWorkThread> worker(NewWorkThread());
        if (!worker) return -1;
        auto record = std::make_unique<DispatchRecord>();
        m_workers.push_back(std::move(worker));
        m_records.push_back(std::move(record));
    }
    return 0;
}

int32_t ThreadForeman::StartWorkerThreads(unsigned long count) {
    // Workers kept from before whose threads DestroyThreads stopped.
    for (unsigned long i = 0; i < m_threadCount; ++i) {
        if (m_workers[i]->GetState() != kWorkerNoThread) continue;
        int32_t result = m_workers[i]->CreateThread(i);
        if (result != 0) return result;
        m_workers[i]->SetThreadCallback(this);
    }
    for (unsigned long i = m_threadCount; i < count; ++i) {
        int32_t result = m_workers[i]->CreateThread(i);
        if (result != 0) return result;
        m_workers[i]->SetThreadCallback(this);
        ++m_threadCount;
    }
    return 0;
}

void ThreadForeman::SetAllFreeEvents() {
    for (auto* event : m_freeEvents) TF_SetEvent(event);
}

// Keeps the workers that run, one free event each, and marks the foreman so
// that runs answer -1 instead of waiting for workers that do not exist.
void ThreadForeman::RecoverFromFailedSetup() {
    m_setupFailed = true;
    m_workers.resize(m_threadCount);
    m_records.resize(m_threadCount);
    try {
        CreateSyncEvent(m_threadCount);
        SetAllFreeEvents();
    } catch (const std::bad_alloc&) {
        // The event count then differs from the thread count, which runs refuse too.
    }
}

int32_t ThreadForeman::SetNumOfThreads(unsigned long count) {
    if (m_state != kForemanIdle || count > kMaxThreads) return -1;
    int32_t result;
    try {
        result = CreateSyncEvent(count);
        if (result == 0) result = CreateWorkerThreadObjects(count);
        if (result == 0) result = StartWorkerThreads(count);
    } catch (const std::bad_alloc&) {
        result = -1;
    }
    if (result != 0) {
        RecoverFromFailedSetup();
        return result;
    }
    m_setupFailed = false;
    SetAllFreeEvents();
    return 0;
}

int32_t ThreadForeman::DestroyThreads() {
    if (m_state != kForemanIdle) return -1;
    for (auto& worker : m_workers) {
        int32_t result = worker->DestroyThread();
        if (result != 0) return result;
    }
    return 0;
}

int32_t ThreadForeman::SetCodecJob(IJobMgr* jobList) {
    if (m_state != kForemanIdle) return -1;
    m_jobList = jobList;
    return 0;
}

int32_t ThreadForeman::SetPriorityForThreads(int priority) {
    for (auto& worker : m_workers) {
        if (worker->SetPriorityForThread(priority) != 0) break;
    }
    return 0;
}

bool ThreadForeman::SettleRecord(DispatchRecord& record, bool stopOnError) {
    if (record.job->GetJobStatus() == kJobDone) {
        m_jobList->JobCompleted(record.job, record.handler);
        return true;
    }
    // In continue mode the handler of a failed job is not handed out again.
    return !stopOnError;
}

int32_t ThreadForeman::ExecuteJob(_ErrorMode_t_ mode, unsigned long) {
    // Without these the wait for a free worker would never end.
    if (m_state != kForemanIdle || m_jobList == nullptr || m_threadCount == 0 || m_setupFailed ||
        m_freeEvents.size() != m_threadCount) {
        return -1;
    }
    m_state = kForemanRunning;
    const bool stopOnError = mode != kErrorModeContinue;
    m_jobFailed.store(false);
    for (auto& record : m_records) {
        record->job = nullptr;
        record->handler = nullptr;
    }
    // settled[i]: the job of record i has been accounted for.
    std::vector<char> settled(m_threadCount, 1);
    auto settleAll = [&]() {
        for (unsigned long i = 0; i < m_threadCount; ++i) {
            if (settled[i]) continue;
            settled[i] = 1;
            if (!SettleRecord(*m_records[i], stopOnError)) return false;
        }
        return true;
    };

    bool failed = false;
    bool printDiagnostics = false;
    bool drained = false;
    try {
        for (;;) {
            dummy_GroupableEventObj_type* freeEvent = TF_WaitForAnyEvent(m_group);
            auto found = m_eventToThread.find(freeEvent);
            if (found == m_eventToThread.end()) {
                failed = true;
                break;
            }
            const unsigned long index = found->second;
            DispatchRecord& record = *m_records[index];
            if (!settled[index]) {
                settled[index] = 1;
                if (!SettleRecord(record, stopOnError)) {
                    failed = true;
                    break;
                }
            }
            if (stopOnError && m_jobFailed.load()) {
                failed = true;
                break;
            }

            Job* job = nullptr;
            IJobHandler* handler = nullptr;
            if (m_jobList->GetNextJobAndResource(&job, &handler) != 0) break;  // no job left
            if (job == nullptr || handler == nullptr) {
                // No free handler: wait until every running job has given its
                // handler back. If none comes back, the jobs left can never run.
                if (drained) {
                    printDiagnostics = true;
                    failed = true;
                    break;
                }
                TF_WaitForAllEvents(m_group);
                drained = true;
                if (!settleAll()) {
                    failed = true;
                    break;
                }
                continue;
            }
            drained = false;

            record.job = job;
            record.handler = handler;
            record.freeEvent = freeEvent;
            record.threadIndex = index;
            settled[index] = 0;
            if (handler->PrepareJob(job) != 0) {
                printDiagnostics = true;
                failed = true;
                break;
            }
            TF_ResetEvent(freeEvent);
            if (m_workers[index]->StartThread(&record) != 0) {
                TF_SetEvent(freeEvent);
                printDiagnostics = true;
                failed = true;
                break;
            }
        }
    } catch (...) {
        // From a handler's PrepareJob or the job list: fail the run, but only
        // after the jobs already running have finished.
        failed = true;
    }

    TF_WaitForAllEvents(m_group);
    int32_t result = 0;
    if (failed) {
        result = -1;
    } else {
        try {
            if (!settleAll() || m_jobFailed.load()) result = -1;
        } catch (...) {
            result = -1;
        }
    }
    // Written once every worker is free, so that no job text is read while
    // its handler may still write it.
    if (printDiagnostics) PrintDiagnosticError();
    SetAllFreeEvents();
    m_state = kForemanIdle;
    return result;
}

int32_t ThreadForeman::PrintDiagnosticError() {
    FILE* out = m_diagnostics;
    std::fprintf(out, "Job Parameter Error :\n");
    for (unsigned long i = 0; i < m_records.size(); ++i) {
        const Job* job = m_records[i]->job;
        if (job == nullptr) continue;
        char text[kJobErrorTextSize];
        job->GetJobErrorString(text, sizeof text);
        std::fprintf(out, "Thread Index = %d, Job Status %s \n", static_cast<int>(i), text);
    }
    std::fprintf(out, "Worker Thread Errors :\n");
    for (unsigned long i = 0; i < m_workers.size(); ++i) {
        std::fprintf(out, "Thread Index = %d, Job Status %s \n", static_cast<int>(i),
                     m_workers[i]->GetThreadErrorMessage());
    }
    std::fprintf(out, "Job List Manager Error's :\n");
    char listText[kJobListErrorTextSize] = "";
    if (m_jobList != nullptr) m_jobList->GetJobListMngErrorString(listText);
    listText[kJobListErrorTextSize - 1] = '\0';
    std::fprintf(out, "%s\n", listText);
    std::fflush(out);
    return 0;
}
