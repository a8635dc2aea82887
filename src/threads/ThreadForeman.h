// The thread foreman: owns a fixed set of worker threads and runs one job list
// at a time on behalf of the calling thread, which hands out the jobs,
// prepares each one itself and waits until the list is done or has failed.
#ifndef VOG_THREADS_THREADFOREMAN_H
#define VOG_THREADS_THREADFOREMAN_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "threads/Job.h"
#include "threads/JobListMgr.h"
#include "threads/TF_Event.h"
#include "threads/ThreadInterfaces.h"

// Handed to a worker as its job argument.
struct DispatchRecord {
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    dummy_GroupableEventObj_type* freeEvent = nullptr;
    unsigned long threadIndex = 0;
};

enum ForemanState : int32_t {
    kForemanIdle = 1,
    kForemanRunning = 2,
};

// Used by one calling thread at a time. A run starts one job on each worker
// (the calling thread takes worker 0's share itself); from then on every
// thread that finishes a job takes the next ready one from the job list under
// the dispatch lock, so no job waits for a dispatching thread to be
// scheduled. Workers are started and reported free through events, whose
// mutexes also order the memory accesses to jobs and dispatch records.
class ThreadForeman : public IThreadCallback, public ISyncThreadForeman {
public:
    static constexpr unsigned long kMaxThreads = 255;

    ThreadForeman();
    // Stops and joins every worker thread.
    ~ThreadForeman() override;

    ThreadForeman(const ThreadForeman&) = delete;
    ThreadForeman& operator=(const ThreadForeman&) = delete;

    // Worker side: run the record's job and the next ready ones, then
    // report the worker free.
    int32_t DoThreadJob(void* record) override;
    int32_t JobCompletion(void* record) override;

    // Brings the foreman to exactly `count` running workers (at most
    // kMaxThreads). 0, -1 when not idle, on a count above the limit or when
    // memory runs out, or the failing worker's CreateThread code. After a
    // failure every run answers -1 until a later call succeeds.
    int32_t SetNumOfThreads(unsigned long count) override;
    int32_t CreateThreads(unsigned long count) override;

    // Stops every worker's thread but keeps the workers and the thread count;
    // a later SetNumOfThreads starts them again.
    int32_t DestroyThreads() override;

    unsigned long GetNumOfThreads() override { return m_threadCount; }
    int32_t SetCodecJob(IJobMgr* jobList) override;

    // Runs every job of the job list (refreshed by the caller). 0 when every
    // job finished with kJobDone; -1 when a job failed or could not be
    // prepared or started, once the jobs already running have finished; -1 at
    // once without a job list or a live worker. In stop mode no job is handed
    // out once one has failed. A handler serves one job at a time, and each
    // job's PrepareJob runs before its doJob on the thread that hands the job
    // out: the calling thread for each worker's first job, the worker itself
    // for the jobs it takes afterwards. The second argument is unused.
    int32_t ExecuteJob(_ErrorMode_t_ mode, unsigned long unused) override;

    int32_t PrintDiagnosticError() override;

    int32_t SetPriorityForThreads(int priority);

    int32_t GetState() const { return m_state; }

    // Where the diagnostic block is written; standard output by default.
    void SetDiagnosticOutput(FILE* out) { m_diagnostics = out; }

protected:
    // Makes a worker object; tests substitute their own.
    virtual ICodecWorkThread* NewWorkThread();

    // The two halves of SetNumOfThreads: one free event (clear) per thread,
    // and the worker objects with their dispatch records.
    int32_t CreateSyncEvent(unsigned long count);
    int32_t CreateWorkerThreadObjects(unsigned long count);

private:
    int32_t StartWorkerThreads(unsigned long count);
    void RecoverFromFailedSetup();
    void SetAllFreeEvents();
    void RunOne(DispatchRecord& record);
    // Worker side: gives the handler of the record's finished job back (or
    // notes its failure) and pairs the next ready job with a free handler,
    // prepared; false when the worker has nothing more to do in this run.
    bool TakeNextJob(DispatchRecord& record);
    bool RunningJobFailed() const;

    std::vector<std::unique_ptr<ICodecWorkThread>> m_workers;
    int32_t m_state = kForemanIdle;
    std::vector<std::unique_ptr<DispatchRecord>> m_records;
    unsigned long m_threadCount = 0;
    IJobMgr* m_jobList = nullptr;
    dummy_EventGroupObj_type* m_group;
    std::vector<dummy_GroupableEventObj_type*> m_freeEvents;  // set while the worker is free
    std::map<dummy_GroupableEventObj_type*, unsigned long> m_eventToThread;
    bool m_setupFailed = false;
    std::atomic<bool> m_jobFailed{false};  // set by a worker whose job did not end done
    // Guards the job list and the run state below while a run is going on.
    std::mutex m_dispatchMutex;
    bool m_stopOnError = true;
    bool m_stopDispatch = false;      // no further job is to be handed out
    bool m_runFailed = false;         // a job could not be prepared, started or taken
    bool m_printDiagnostics = false;
    FILE* m_diagnostics = stdout;
    // Workers started and not yet reported free; polled by the dispatcher.
    std::atomic<long> m_busyWorkers{0};
};

#endif
