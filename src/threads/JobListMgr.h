// Job lists: the interface the foreman runs, and the list that pairs the next
// ready job with the handler that has been free longest.
#ifndef VOG_THREADS_JOBLISTMGR_H
#define VOG_THREADS_JOBLISTMGR_H

#include <cstdint>
#include <deque>
#include <vector>

#include "threads/Job.h"

typedef uint32_t _zelUID;

// Size of a job list error text, terminator included.
constexpr std::size_t kJobListErrorTextSize = 60;

// Job list error codes, indices into the list's text table.
enum JobListError : int32_t {
    kJobListNoHandler = 0,
    kJobListNoJob = 1,
};

class IJobMgr {
public:
    virtual ~IJobMgr() = default;

    virtual int32_t SetCodecJob(Job** jobs, unsigned long count) = 0;
    virtual int32_t SetCodecJob(Job** jobs, unsigned long count, unsigned long* ids) = 0;
    virtual int32_t SetJobResources(IJobHandler** handlers, unsigned long count) = 0;
    virtual int32_t SetJobDependency(_zelUID uid, unsigned long job, unsigned long dependsOn) = 0;
    virtual int32_t SetJobDependencies(_zelUID uid, unsigned long job, unsigned long* dependsOn,
                                       unsigned long count) = 0;
    virtual int32_t Configure(_zelUID uid) = 0;
    virtual int32_t ClearJobs(long type) = 0;
    virtual int32_t ClearResources(long type) = 0;
    virtual int32_t ClearAlljobs() = 0;
    virtual int32_t ClearAllResources() = 0;
    virtual int32_t Clear() = 0;
    virtual int32_t refresh() = 0;
    // 0 with a job and a handler, 0 with both null when no handler is free,
    // 1 when no ready job is left.
    virtual int32_t GetNextJobAndResource(Job** job, IJobHandler** handler) = 0;
    // The same for the run's thread `thread` (0 is the calling thread); a
    // list may use it to keep each thread on the same jobs and handler.
    virtual int32_t GetNextJobFor(unsigned long thread, Job** job, IJobHandler** handler) {
        (void)thread;
        return GetNextJobAndResource(job, handler);
    }
    virtual int32_t JobCompleted(Job* job, IJobHandler* handler) = 0;
    // True when the list can hand each of the `threads` threads of a run its
    // jobs without the foreman's dispatch lock (TakeUnlocked), every thread
    // keeping one handler of its own for the whole run; asked by the foreman
    // once a run, before any thread takes a job.
    virtual bool ServesThreadsUnlocked(unsigned long threads) {
        (void)threads;
        return false;
    }
    // Safe against the other threads of the run doing the same: the next job
    // for thread `thread`, already marked running, with the thread's handler
    // in *handler; nullptr when no job is left. A handler needs no
    // JobCompleted. Only after ServesThreadsUnlocked answered true.
    virtual Job* TakeUnlocked(unsigned long thread, IJobHandler** handler) {
        (void)thread;
        *handler = nullptr;
        return nullptr;
    }
    virtual int32_t SetJobListMngErrorCode(int code) = 0;
    // Writes the text of the error code into a buffer of kJobListErrorTextSize bytes.
    virtual int32_t GetJobListMngErrorString(char* out) = 0;
};

// Used by one thread at a time (the one that runs it); it has no lock. The
// jobs and handlers belong to the caller.
class JobListMgr : public IJobMgr {
public:
    JobListMgr() = default;
    ~JobListMgr() override = default;

    int32_t SetCodecJob(Job** jobs, unsigned long count) override;
    int32_t SetCodecJob(Job** jobs, unsigned long count, unsigned long* ids) override;
    int32_t SetJobResources(IJobHandler** handlers, unsigned long count) override;
    int32_t SetJobDependency(_zelUID uid, unsigned long job, unsigned long dependsOn) override;
    int32_t SetJobDependencies(_zelUID uid, unsigned long job, unsigned long* dependsOn,
                               unsigned long count) override;
    int32_t Configure(_zelUID uid) override;

    // Remove the jobs of a type, or the handlers whose own GetJobType reports it.
    int32_t ClearJobs(long type) override;
    int32_t ClearResources(long type) override;

    // These three leave the free and busy handlers and the totals alone.
    int32_t ClearAlljobs() override;
    int32_t ClearAllResources() override;
    int32_t Clear() override;

    // Every job ready with error code 0 (texts kept); every handler free, in
    // the order it was added.
    int32_t refresh() override;

    int32_t GetNextJobAndResource(Job** job, IJobHandler** handler) override;

    // Gives a busy handler back to the end of the free list; the job is not used.
    int32_t JobCompleted(Job* job, IJobHandler* handler) override;

    int32_t SetJobListMngErrorCode(int code) override;
    // An error code outside the table yields an empty text and -1.
    int32_t GetJobListMngErrorString(char* out) override;

    int32_t GetJobListMngErrorCode() const { return m_errorCode; }
    uint32_t GetTotalJobsAdded() const { return m_jobsAdded; }
    uint32_t GetTotalHandlersAdded() const { return m_handlersAdded; }

protected:
    std::vector<Job*> m_jobs;
    std::vector<IJobHandler*> m_allHandlers;

private:
    std::deque<IJobHandler*> m_freeHandlers;
    std::vector<IJobHandler*> m_busyHandlers;
    uint32_t m_jobsAdded = 0;
    uint32_t m_handlersAdded = 0;
    int32_t m_errorCode = 0;
};

#endif
