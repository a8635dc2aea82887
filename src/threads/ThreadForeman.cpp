// Thread foreman: dispatch of a job list onto the worker threads.
#include "threads/ThreadForeman.h"

#include <new>

#include "sdk/VOG_Status.h"
#include "threads/SpinWait.h"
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

void ThreadForeman::RunOne(DispatchRecord& record) {
    try {
        record.handler->doJob(record.job);
    } catch (...) {
        // An escaping exception would end the process; it fails the job instead.
        record.job->SetJobStatus(kJobFailed);
        record.job->SetJobError(vog::kErrFatalException);
        record.job->SetJobErrorString(vog::StatusText(vog::kErrFatalException));
    }
}

// A worker that has finished a job takes the next one itself, so that a run
// never waits for the dispatching thread to be scheduled between two jobs.
int32_t ThreadForeman::DoThreadJob(void* argument) {
    auto* record = static_cast<DispatchRecord*>(argument);
    if (record == nullptr || record->job == nullptr || record->handler == nullptr) return 0;
    do {
        RunOne(*record);
    } while (TakeNextJob(*record));
    return 0;
}

bool ThreadForeman::TakeNextJob(DispatchRecord& record) {
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        try {
            if (record.job->GetJobStatus() == kJobDone) {
                m_jobList->JobCompleted(record.job, record.handler);
            } else {
                // In continue mode the handler of a failed job is not handed out again.
                m_jobFailed.store(true);
                if (m_stopOnError) return false;
            }
            if (m_stopDispatch || (m_stopOnError && RunningJobFailed())) return false;
            if (m_jobList->GetNextJobAndResource(&job, &handler) != 0 || job == nullptr || handler == nullptr)
                return false;
        } catch (...) {
            m_stopDispatch = true;
            m_runFailed = true;
            return false;
        }
        record.job = job;
        record.handler = handler;
    }
    // The handler is this worker's alone until its job is settled.
    bool prepared = false;
    try {
        prepared = handler->PrepareJob(job) == 0;
    } catch (...) {
        // Thrown, not refused: no diagnostics, as on the dispatching thread.
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        m_stopDispatch = true;
        m_runFailed = true;
        return false;
    }
    if (!prepared) {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        m_stopDispatch = true;
        m_runFailed = true;
        m_printDiagnostics = true;
        return false;
    }
    return true;
}

// Called with the dispatch lock held. A job that has failed is seen as soon
// as its handler marks it, before its worker has settled it.
bool ThreadForeman::RunningJobFailed() const {
    if (m_jobFailed.load()) return true;
    for (const auto& record : m_records) {
        if (record->job != nullptr && record->job->GetJobStatus() == kJobFailed) return true;
    }
    return false;
}

int32_t ThreadForeman::JobCompletion(void* argument) {
    auto* record = static_cast<DispatchRecord*>(argument);
    if (record == nullptr) return 0;
    TF_SetEvent(record->freeEvent);
    // After the event: a dispatcher that sees the count drop finds the event set.
    m_busyWorkers.fetch_sub(1, std::memory_order_release);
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

int32_t ThreadForeman::ExecuteJob(_ErrorMode_t_ mode, unsigned long) {
    // Without these the wait for the workers would never end.
    if (m_state != kForemanIdle || m_jobList == nullptr || m_threadCount == 0 || m_setupFailed ||
        m_freeEvents.size() != m_threadCount) {
        return -1;
    }
    m_state = kForemanRunning;
    {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        m_stopOnError = mode != kErrorModeContinue;
        m_jobFailed.store(false);
        m_stopDispatch = false;
        m_runFailed = false;
        m_printDiagnostics = false;
        for (auto& record : m_records) {
            record->job = nullptr;
            record->handler = nullptr;
        }
    }

    // One job for each worker, in worker order; from then on the workers take
    // the jobs left themselves. Worker 0's share is run by the calling thread
    // itself, which would otherwise only wait: that leaves one thread fewer
    // to wake, and none to wake when the run ends.
    const bool callerRuns = m_workers[0]->GetState() == kWorkerIdle;
    bool callerHasJob = false;
    try {
        for (unsigned long index = 0; index < m_threadCount; ++index) {
            DispatchRecord& record = *m_records[index];
            dummy_GroupableEventObj_type* freeEvent = m_freeEvents[index];
            Job* job = nullptr;
            IJobHandler* handler = nullptr;
            {
                std::lock_guard<std::mutex> lock(m_dispatchMutex);
                if (m_stopDispatch || (m_stopOnError && RunningJobFailed())) break;
                if (m_jobList->GetNextJobAndResource(&job, &handler) != 0 || job == nullptr || handler == nullptr)
                    break;  // no job left, or no free handler until a running job returns one
                record.job = job;
                record.handler = handler;
                record.freeEvent = freeEvent;
                record.threadIndex = index;
            }
            if (handler->PrepareJob(job) != 0) {
                std::lock_guard<std::mutex> lock(m_dispatchMutex);
                m_stopDispatch = true;
                m_runFailed = true;
                m_printDiagnostics = true;
                break;
            }
            if (index == 0 && callerRuns) {
                callerHasJob = true;
                continue;
            }
            TF_ResetEvent(freeEvent);
            m_busyWorkers.fetch_add(1, std::memory_order_relaxed);
            if (m_workers[index]->StartThread(&record) != 0) {
                m_busyWorkers.fetch_sub(1, std::memory_order_relaxed);
                TF_SetEvent(freeEvent);
                std::lock_guard<std::mutex> lock(m_dispatchMutex);
                m_stopDispatch = true;
                m_runFailed = true;
                m_printDiagnostics = true;
                break;
            }
        }
    } catch (...) {
        // From a handler's PrepareJob or the job list: fail the run, but only
        // after the jobs already running have finished.
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        m_stopDispatch = true;
        m_runFailed = true;
    }
    if (callerHasJob) DoThreadJob(m_records[0].get());

    vog::SpinUntil([this] { return m_busyWorkers.load(std::memory_order_acquire) == 0; }, vog::kDispatcherSpin);
    TF_WaitForAllEvents(m_group);

    int32_t result = 0;
    bool printDiagnostics;
    {
        std::lock_guard<std::mutex> lock(m_dispatchMutex);
        bool failed = m_runFailed || (m_stopOnError && m_jobFailed.load());
        printDiagnostics = m_printDiagnostics;
        if (!failed) {
            try {
                // Every worker has stopped. A job still ready then had no
                // handler, and none will come back: it can never run.
                Job* job = nullptr;
                IJobHandler* handler = nullptr;
                const int32_t next = m_jobList->GetNextJobAndResource(&job, &handler);
                if (next == 0) {
                    failed = true;
                    printDiagnostics = true;
                }
            } catch (...) {
                failed = true;
            }
        }
        if (failed || m_jobFailed.load()) result = -1;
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
