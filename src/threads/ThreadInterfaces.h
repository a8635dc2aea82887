// The interfaces between the thread foreman and its worker threads.
#ifndef VOG_THREADS_THREADINTERFACES_H
#define VOG_THREADS_THREADINTERFACES_H

#include <cstdint>

class IJobMgr;

// What a run does with a failed job.
enum _ErrorMode_t_ : int32_t {
    kErrorModeStop = 0,      // hand out no further job
    kErrorModeContinue = 2,  // run the other jobs, report the failure at the end
};

// Called by a worker thread with the argument of its StartThread.
class IThreadCallback {
public:
    virtual ~IThreadCallback() = default;
    virtual int32_t DoThreadJob(void* argument) = 0;
    // Called after DoThreadJob, once the worker is idle again.
    virtual int32_t JobCompletion(void* argument) = 0;
};

class ISyncThreadForeman {
public:
    virtual int32_t CreateThreads(unsigned long count) = 0;
    virtual int32_t DestroyThreads() = 0;
    virtual int32_t SetNumOfThreads(unsigned long count) = 0;
    virtual unsigned long GetNumOfThreads() = 0;
    virtual int32_t SetCodecJob(IJobMgr* jobList) = 0;
    virtual int32_t ExecuteJob(_ErrorMode_t_ mode, unsigned long unused) = 0;
    virtual int32_t PrintDiagnosticError() = 0;

protected:
    ~ISyncThreadForeman() = default;
};

// Worker states.
enum WorkThreadState : int32_t {
    kWorkerNoThread = 0,
    kWorkerIdle = 1,
    kWorkerBusy = 2,
};

class ICodecWorkThread {
public:
    virtual ~ICodecWorkThread() = default;
    virtual int32_t CreateThread(unsigned long index) = 0;
    virtual int32_t DestroyThread() = 0;
    virtual int32_t SetThreadCallback(IThreadCallback* callback) = 0;
    virtual int32_t StartThread(void* argument) = 0;
    virtual int32_t ClearJob(unsigned long index) = 0;
    virtual int32_t GetState() const = 0;
    virtual int32_t GetJobStatus() const = 0;
    virtual const char* GetThreadErrorMessage() const = 0;
    virtual int32_t SetPriorityForThread(int priority) = 0;
};

#endif
