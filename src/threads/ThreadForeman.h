// The thread foreman: owns a fixed set of worker threads and runs one job list
// at a time on behalf of the calling thread, which hands out the jobs,
// prepares each one itself and waits until the list is done or has failed.
#ifndef VOG_THREADS_THREADFOREMAN_H
#define VOG_THREADS_THREADFOREMAN_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "threads/Job.h"
#include "threads/JobListMgr.h"
#include "threads/RunLatch.h"
#include "threads/SpinWait.h"
#include "threads/TF_Event.h"
#include "threads/ThreadInterfaces.h"

// Handed to a worker as its job argument.
struct DispatchRecord {
    // The job the thread runs or ran last in this run; read by the other
    // threads when they look for a failed job.
    std::atomic<Job*> job{nullptr};
    IJobHandler* handler = nullptr;
    unsigned long threadIndex = 0;
    // Who has the worker's start: the worker, once it begins, or the calling
    // thread, which takes it back when the run no longer needs the worker.
    enum : int32_t { kPosted = 0, kTaken = 1, kRevoked = 2 };
    std::atomic<int32_t> claim{kPosted};
    // Calling thread only: started in this run; revoked in an earlier run and
    // perhaps not yet run by its thread.
    bool started = false;
    bool revoked = false;
};

enum ForemanState : int32_t {
    kForemanIdle = 1,
    kForemanRunning = 2,
};

// Used by one calling thread at a time. The calling thread takes and prepares
// the first job itself, then starts every other worker, and runs its job;
// from then on every thread takes the next ready job from the job list under
// the dispatch lock until none is left, naming itself by its worker index
// (0 for the calling thread) so that the list can keep it on the same work.
// A list that serves every thread without the lock (a handler for each)
// is taken from without it, in stop mode: the threads of a run then meet on
// no lock at all.
// No job belongs to a worker before the worker runs, so a worker that the
// system does not schedule at once (a busy machine) holds nothing up: the
// others take its share, and the calling thread takes back the starts that
// no worker has begun once no job is left, instead of waiting for their
// threads.
class ThreadForeman : public IThreadCallback, public ISyncThreadForeman {
public:
    static constexpr unsigned long kMaxThreads = 255;

    ThreadForeman();
    // Stops and joins every worker thread.
    ~ThreadForeman() override;

    ThreadForeman(const ThreadForeman&) = delete;
    ThreadForeman& operator=(const ThreadForeman&) = delete;

    // Worker side: unless the start was taken back, run ready jobs until
    // none is left, then count the worker out of the run.
    int32_t DoThreadJob(void* record) override { return WorkerRun(record); }
    int32_t JobCompletion(void*) override { return 0; }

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
    // prepared or a worker could not be started, once the jobs already running
    // have finished; -1 at once without a job list or a live worker. In stop
    // mode no job is handed out once one has failed. A handler serves one job
    // at a time, and each job's PrepareJob runs right before its doJob on the
    // thread that takes the job: the calling thread for the list's first job.
    // Once it returns no thread touches the job list, the jobs or the
    // handlers. The second argument is unused.
    int32_t ExecuteJob(_ErrorMode_t_ mode, unsigned long unused) override;

    int32_t PrintDiagnosticError() override;

    int32_t SetPriorityForThreads(int priority);

    int32_t GetState() const { return m_state; }

    // Where the diagnostic block is written; standard output by default.
    void SetDiagnosticOutput(FILE* out) { m_diagnostics = out; }

protected:
    // Makes a worker object; tests substitute their own.
    virtual ICodecWorkThread* NewWorkThread();

    // Part of SetNumOfThreads: the worker objects with their dispatch records.
    int32_t CreateWorkerThreadObjects(unsigned long count);

private:
    // What the workers call. A start taken back may be run by its thread at
    // any later time, up to the destructor's join; a member's dispatch stays
    // valid until then, while the foreman's own changes as soon as its
    // destruction (or a derived class's) begins.
    class WorkerEntry : public IThreadCallback {
    public:
        explicit WorkerEntry(ThreadForeman& foreman) : m_foreman(foreman) {}
        int32_t DoThreadJob(void* record) override { return m_foreman.WorkerRun(record); }
        int32_t JobCompletion(void*) override { return 0; }

    private:
        ThreadForeman& m_foreman;
    };

    int32_t WorkerRun(void* record);
    int32_t StartWorkerThreads(unsigned long count);
    void RecoverFromFailedSetup();
    void RunOne(DispatchRecord& record);
    // Runs the record's job, if it has one, and every next one it can take.
    void RunJobs(DispatchRecord& record);
    // Gives the handler of the record's finished job back (or notes its
    // failure) and pairs the next ready job with a free handler, prepared;
    // false when the thread has nothing more to do in this run.
    bool TakeNextJob(DispatchRecord& record);
    // The same without the lock, on a list that serves the run so.
    bool TakeNextJobUnlocked(DispatchRecord& record);
    // Pairs the record with `job` and its handler and prepares it; false
    // (and the run stopped) when preparing fails.
    bool Prepare(DispatchRecord& record, Job* job, IJobHandler* handler);
    // The record's last job, no longer watched for failure; nullptr when none.
    static Job* Settle(DispatchRecord& record);
    bool RunningJobFailed() const;
    // The calling thread's first job, taken and prepared before any worker
    // starts; false when there is none or it could not be prepared.
    bool TakeFirstJob(DispatchRecord& record);
    // Calling thread: starts every other idle worker; the ones it started
    // are marked in their records.
    void StartWorkers(bool callerRuns);
    // Starts worker `index` with its record; false (and the run stopped)
    // when the worker refuses.
    bool StartWorker(unsigned long index);
    // Calling thread: takes back the starts no worker has begun, then waits
    // until every worker that began has counted itself out.
    void EndRun(bool revoke);
    void StopDispatch(bool diagnostics);

    WorkerEntry m_entry{*this};
    std::vector<std::unique_ptr<ICodecWorkThread>> m_workers;
    int32_t m_state = kForemanIdle;
    std::vector<std::unique_ptr<DispatchRecord>> m_records;
    unsigned long m_threadCount = 0;
    IJobMgr* m_jobList = nullptr;
    bool m_setupFailed = false;
    std::atomic<bool> m_jobFailed{false};  // set by a worker whose job did not end done
    // Raised by a running job's failed status (Job::SetFailureSignal), before
    // its thread has settled it.
    std::atomic<bool> m_runningJobFailed{false};
    // Guards the job list and the run state below while a run is going on.
    vog::SpinLock m_dispatchMutex;
    bool m_stopOnError = true;
    bool m_unlocked = false;          // this run takes its jobs without the lock
    std::atomic<bool> m_stopDispatch{false};  // no further job is to be handed out
    bool m_runFailed = false;         // a job could not be prepared, started or taken
    bool m_printDiagnostics = false;
    FILE* m_diagnostics = stdout;
    // Workers started in this run and not yet counted out (or taken back).
    vog::RunLatch m_runEnd;
};

#endif
