// One unit of encoder work and the interface of the objects that perform it.
#ifndef VOG_THREADS_JOB_H
#define VOG_THREADS_JOB_H

#include <atomic>
#include <cstddef>
#include <cstdint>

enum _JobStatus_t_ : int32_t {
    kJobReady = 1,
    kJobRunning = 2,  // handed out by a job list
    kJobDone = 3,
    kJobFailed = 4,
};

// Size of a job's error text, terminator included.
constexpr std::size_t kJobErrorTextSize = 256;

// Written by the job list and the foreman before a job starts, by its handler
// while it runs and read again only after its worker reported it free; it has
// no lock of its own. The one exception is the status, which the job list
// reads for every job, running ones included, when it looks for a ready job:
// that field is atomic. Every setter returns 0.
class Job {
public:
    Job();
    Job(const Job& other);
    Job& operator=(const Job& other);

    int32_t SetCodecJob(void* codecJob);
    int32_t GetCodecJob(void** codecJob) const;

    // 0 means no type. The argument of GetJobType is not used.
    int32_t SetJobType(long type);
    long GetJobType(long* unused = nullptr) const;

    int32_t SetJobIdentifier(long identifier);
    int32_t GetJobIdentifier() const { return m_identifier; }

    int32_t SetJobStatus(_JobStatus_t_ status);
    _JobStatus_t_ GetJobStatus() const { return m_status.load(std::memory_order_acquire); }

    // A flag that a failed status also raises, while the job runs under a
    // foreman that watches for failures (nullptr: none). Not copied.
    void SetFailureSignal(std::atomic<bool>* signal) { m_failureSignal = signal; }

    int32_t SetJobError(long code);
    int32_t GetJobError() const { return m_errorCode; }

    // Copies at most kJobErrorTextSize - 1 characters (a longer text is cut);
    // a null text stores an empty one.
    int32_t SetJobErrorString(const char* text);

    // Copies the text, terminator included, into a buffer of `size` bytes,
    // cutting it to fit.
    int32_t GetJobErrorString(char* out, std::size_t size = kJobErrorTextSize) const;

    // Sets the error text to a single space.
    int32_t clearJobErrorString();

private:
    long m_type = 0;
    std::atomic<_JobStatus_t_> m_status{kJobReady};
    int32_t m_errorCode = 0;
    char m_errorText[kJobErrorTextSize] = {};
    int32_t m_identifier = 0;
    void* m_codecJob = nullptr;
    std::atomic<bool>* m_failureSignal = nullptr;
};

// A stage handler. One handler performs one job at a time; all operations
// return 0 for success.
class IJobHandler {
public:
    virtual ~IJobHandler() = default;

    // Runs on a worker thread. Must leave the job at kJobDone or kJobFailed
    // and may set its error code and text; the result is not used.
    virtual int32_t doJob(Job* job) = 0;
    virtual int32_t doJobCompletion(Job* job) = 0;

    // Runs on the thread that runs the job list, right before the job is
    // started; a non-zero result makes the whole run fail.
    virtual int32_t PrepareJob(Job* job) = 0;

    virtual int32_t SetJobType(long type) = 0;
    virtual int32_t GetJobType(long* type) = 0;
};

// A handler whose job type is only kept for its caller to read back.
class TypedJobHandler : public IJobHandler {
public:
    int32_t SetJobType(long type) override {
        m_jobType = type;
        return 0;
    }
    int32_t GetJobType(long* type) override {
        if (type != nullptr) *type = m_jobType;
        return int32_t(m_jobType);
    }

protected:
    long m_jobType = 0;
};

#endif
