// Thread foreman: dispatch of a job list onto the worker threads.
#include "threads/ThreadForeman.h"

#include <new>

#include "sdk/types/VOG_Status.h"
#include "threads/SpinWait.h"
#include "threads/WorkThread.h"

ThreadForeman::ThreadForeman() = default;

ThreadForeman::~ThreadForeman() {
    // Workers first: each one finishes its job and joins its thread before the
    // latch it counts out through goes away.
    for (auto& worker : m_workers) worker.reset();
    m_records.clear();
}

ICodecWorkThread* ThreadForeman::NewWorkThread() { return new WorkThread; }

void ThreadForeman::RunOne(DispatchRecord& record) {
    Job* job = record.job.load(std::memory_order_relaxed);
    try {
        record.handler->doJob(job);
    } catch (...) {
        // An escaping exception would end the process; it fails the job instead.
        job->SetJobStatus(kJobFailed);
        job->SetJobError(vog::kErrFatalException);
        job->SetJobErrorString(vog::StatusText(vog::kErrFatalException));
    }
}

void ThreadForeman::RunJobs(DispatchRecord& record) {
    if (record.job.load(std::memory_order_relaxed) != nullptr) RunOne(record);
    while (TakeNextJob(record)) RunOne(record);
}

int32_t ThreadForeman::WorkerRun(void* argument) {
    auto* record = static_cast<DispatchRecord*>(argument);
    if (record == nullptr) return 0;
    int32_t posted = DispatchRecord::kPosted;
    // Taken back: the run this start was for has ended, perhaps long ago.
    if (!record->claim.compare_exchange_strong(posted, DispatchRecord::kTaken)) return 0;
    RunJobs(*record);
    // The last thing this run's worker touches.
    m_runEnd.CountOut();
    return 0;
}

void ThreadForeman::StopDispatch(bool diagnostics) {
    std::lock_guard<vog::SpinLock> lock(m_dispatchMutex);
    m_stopDispatch = true;
    m_runFailed = true;
    if (diagnostics) m_printDiagnostics = true;
}

bool ThreadForeman::TakeNextJob(DispatchRecord& record) {
    if (m_unlocked) return TakeNextJobUnlocked(record);
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    {
        std::lock_guard<vog::SpinLock> lock(m_dispatchMutex);
        try {
            Job* finished = Settle(record);
            if (finished != nullptr) {
                if (finished->GetJobStatus() == kJobDone) {
                    m_jobList->JobCompleted(finished, record.handler);
                } else {
                    // In continue mode the handler of a failed job is not handed out again.
                    m_jobFailed.store(true);
                    if (m_stopOnError) return false;
                }
            }
            if (m_stopDispatch.load(std::memory_order_relaxed) || (m_stopOnError && RunningJobFailed())) return false;
            if (m_jobList->GetNextJobFor(record.threadIndex, &job, &handler) != 0 || job == nullptr ||
                handler == nullptr)
                return false;
        } catch (...) {
            m_stopDispatch = true;
            m_runFailed = true;
            return false;
        }
    }
    return Prepare(record, job, handler);
}

bool ThreadForeman::TakeNextJobUnlocked(DispatchRecord& record) {
    // Stop mode only: a failed job ends its thread's part of the run.
    Job* finished = Settle(record);
    if (finished != nullptr && finished->GetJobStatus() != kJobDone) {
        m_jobFailed.store(true);
        return false;
    }
    if (m_stopDispatch.load(std::memory_order_acquire) || RunningJobFailed()) return false;
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    try {
        job = m_jobList->TakeUnlocked(record.threadIndex, &handler);
    } catch (...) {
        std::lock_guard<vog::SpinLock> lock(m_dispatchMutex);
        m_stopDispatch = true;
        m_runFailed = true;
        return false;
    }
    if (job == nullptr || handler == nullptr) return false;
    return Prepare(record, job, handler);
}

Job* ThreadForeman::Settle(DispatchRecord& record) {
    Job* job = record.job.load(std::memory_order_relaxed);
    if (job != nullptr) job->SetFailureSignal(nullptr);
    return job;
}

bool ThreadForeman::Prepare(DispatchRecord& record, Job* job, IJobHandler* handler) {
    record.job.store(job, std::memory_order_release);
    record.handler = handler;
    job->SetFailureSignal(&m_runningJobFailed);
    // The handler is this thread's alone until its job is settled.
    bool prepared = false;
    try {
        prepared = handler->PrepareJob(job) == 0;
    } catch (...) {
        // Thrown, not refused: no diagnostics, as for the first job.
        Settle(record);
        StopDispatch(false);
        return false;
    }
    if (!prepared) {
        Settle(record);
        StopDispatch(true);
        return false;
    }
    return true;
}

// A job that has failed is seen as soon as its handler marks it, before its
// thread has settled it.
bool ThreadForeman::RunningJobFailed() const {
    return m_jobFailed.load() || m_runningJobFailed.load(std::memory_order_acquire);
}

int32_t ThreadForeman::CreateThreads(unsigned long count) { return SetNumOfThreads(count); }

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
        m_workers[i]->SetThreadCallback(&m_entry);
    }
    for (unsigned long i = m_threadCount; i < count; ++i) {
        int32_t result = m_workers[i]->CreateThread(i);
        if (result != 0) return result;
        m_workers[i]->SetThreadCallback(&m_entry);
        ++m_threadCount;
    }
    return 0;
}

// Keeps the workers that run and marks the foreman so that runs answer -1
// instead of waiting for workers that do not exist.
void ThreadForeman::RecoverFromFailedSetup() {
    m_setupFailed = true;
    m_workers.resize(m_threadCount);
    m_records.resize(m_threadCount);
}

int32_t ThreadForeman::SetNumOfThreads(unsigned long count) {
    if (m_state != kForemanIdle || count > kMaxThreads) return -1;
    int32_t result;
    try {
        result = CreateWorkerThreadObjects(count);
        if (result == 0) result = StartWorkerThreads(count);
    } catch (const std::bad_alloc&) {
        result = -1;
    }
    if (result != 0) {
        RecoverFromFailedSetup();
        return result;
    }
    m_setupFailed = false;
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

bool ThreadForeman::TakeFirstJob(DispatchRecord& record) {
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    if (m_unlocked) {
        job = m_jobList->TakeUnlocked(record.threadIndex, &handler);
    } else {
        std::lock_guard<vog::SpinLock> lock(m_dispatchMutex);
        if (m_jobList->GetNextJobFor(record.threadIndex, &job, &handler) != 0) job = nullptr;
    }
    // No job, or no handler at all.
    if (job == nullptr || handler == nullptr) return false;
    return Prepare(record, job, handler);
}

namespace {

// How long a run waits for a worker that is still returning from the last one.
constexpr std::chrono::microseconds kLateWorkerSpin{20};

}  // namespace

bool ThreadForeman::StartWorker(unsigned long index) {
    DispatchRecord& record = *m_records[index];
    record.revoked = false;
    record.threadIndex = index;
    record.claim.store(DispatchRecord::kPosted, std::memory_order_relaxed);
    m_runEnd.CountIn();
    record.started = true;
    bool started = false;
    try {
        started = m_workers[index]->StartThread(&record) == 0;
    } catch (...) {
        // As refused: nothing was started that the run could wait for.
    }
    if (started) return true;
    record.started = false;
    m_runEnd.TakeBack();
    StopDispatch(true);
    return false;
}

void ThreadForeman::StartWorkers(bool callerRuns) {
    // Workers counted out of the last run but still on their way back to
    // idle are started after the others, and waited for only briefly in all,
    // as the others take their share.
    bool late = false;
    for (unsigned long index = callerRuns ? 1 : 0; index < m_threadCount; ++index) {
        if (m_workers[index]->GetState() == kWorkerBusy) {
            // Unless its thread has not yet run a start taken back in an
            // earlier run; it will, and then be free again.
            if (!m_records[index]->revoked) late = true;
            continue;
        }
        if (!StartWorker(index)) return;
    }
    if (!late) return;
    const auto deadline = std::chrono::steady_clock::now() + kLateWorkerSpin;
    for (unsigned long index = callerRuns ? 1 : 0; index < m_threadCount; ++index) {
        ICodecWorkThread& worker = *m_workers[index];
        if (m_records[index]->started || m_records[index]->revoked) continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (!vog::SpinUntil([&worker] { return worker.GetState() != kWorkerBusy; }, left)) continue;
        if (!StartWorker(index)) return;
    }
}

void ThreadForeman::EndRun(bool revoke) {
    for (auto& record : m_records) {
        if (!record->started) continue;
        record->started = false;
        int32_t posted = DispatchRecord::kPosted;
        if (revoke && record->claim.compare_exchange_strong(posted, DispatchRecord::kRevoked)) {
            record->revoked = true;
            m_runEnd.TakeBack();
        }
    }
    m_runEnd.Wait();
}

int32_t ThreadForeman::ExecuteJob(_ErrorMode_t_ mode, unsigned long) {
    // Without these the wait for the workers would never end.
    if (m_state != kForemanIdle || m_jobList == nullptr || m_threadCount == 0 || m_setupFailed) return -1;
    m_state = kForemanRunning;
    {
        std::lock_guard<vog::SpinLock> lock(m_dispatchMutex);
        m_stopOnError = mode != kErrorModeContinue;
        m_unlocked = m_stopOnError && m_jobList->ServesThreadsUnlocked(m_threadCount);
        m_jobFailed.store(false);
        m_runningJobFailed.store(false);
        m_stopDispatch = false;
        m_runFailed = false;
        m_printDiagnostics = false;
        for (auto& record : m_records) {
            record->job.store(nullptr, std::memory_order_relaxed);
            record->handler = nullptr;
        }
    }

    // The calling thread runs worker 0's share itself, which would otherwise
    // only wait: that leaves one thread fewer to wake, and none to wake when
    // the run ends. Its first job is prepared before any worker starts.
    const bool callerRuns = m_workers[0]->GetState() == kWorkerIdle;
    bool callerHasJob = false;
    try {
        if (callerRuns) {
            m_records[0]->threadIndex = 0;
            callerHasJob = TakeFirstJob(*m_records[0]);
        }
        // Without a first job there is nothing for the others either.
        if (callerHasJob || !callerRuns) StartWorkers(callerRuns);
    } catch (...) {
        // From a handler's PrepareJob or the job list: fail the run, but only
        // after the jobs already running have finished.
        StopDispatch(false);
    }
    if (callerHasJob) RunJobs(*m_records[0]);
    // Once the calling thread finds no job, a worker that has not begun would
    // find none either.
    EndRun(callerRuns);

    int32_t result = 0;
    bool printDiagnostics;
    {
        std::lock_guard<vog::SpinLock> lock(m_dispatchMutex);
        bool failed = m_runFailed || (m_stopOnError && m_jobFailed.load());
        printDiagnostics = m_printDiagnostics;
        if (!failed) {
            try {
                // Every thread of the run has stopped. A job still ready then
                // had no handler, and none will come back: it can never run.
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
    // Written once every thread of the run has stopped, so that no job text
    // is read while its handler may still write it.
    if (printDiagnostics) PrintDiagnosticError();
    m_state = kForemanIdle;
    return result;
}

int32_t ThreadForeman::PrintDiagnosticError() {
    FILE* out = m_diagnostics;
    std::fprintf(out, "Job Parameter Error :\n");
    for (unsigned long i = 0; i < m_records.size(); ++i) {
        const Job* job = m_records[i]->job.load();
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
