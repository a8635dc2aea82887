// Small fake job handlers and job sets for the foreman and job list tests.
#ifndef VOG_TESTS_THREADS_FAKEJOBS_H
#define VOG_TESTS_THREADS_FAKEJOBS_H

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "threads/Job.h"
#include "threads/JobListMgr.h"
#include "threads/TF_Event.h"

namespace fake {

// What one job does; the job's codec job points at it.
struct JobPlan {
    int index = 0;
    bool fail = false;                     // ends with status 4, error -7
    bool throws = false;                   // doJob throws
    int32_t prepareResult = 0;             // PrepareJob's answer
    dummy_EventObj_type* gate = nullptr;   // doJob waits for it first
    dummy_EventObj_type* opens = nullptr;  // doJob sets it once the job's outcome is marked
    std::atomic<int> runs{0};
};

// Shared by every handler of a set: what ran, in which order, and on which handler.
struct Trace {
    std::mutex mutex;
    std::vector<int> jobOrder;
    std::vector<int> handlerOrder;
    std::atomic<int> inFlight{0};
    std::atomic<int> overlaps{0};  // a handler used by two jobs at once
};

class Handler : public IJobHandler {
public:
    Handler(int id, Trace* trace) : m_id(id), m_trace(trace) {}

    int32_t doJob(Job* job) override {
        if (m_busy.exchange(true)) ++m_trace->overlaps;
        ++m_trace->inFlight;
        if (onRun) onRun(job);
        void* codecJob = nullptr;
        job->GetCodecJob(&codecJob);
        auto* plan = static_cast<JobPlan*>(codecJob);
        if (plan->gate != nullptr) TF_WaitForEvent(plan->gate);
        ++plan->runs;
        {
            std::lock_guard<std::mutex> lock(m_trace->mutex);
            m_trace->jobOrder.push_back(plan->index);
            m_trace->handlerOrder.push_back(m_id);
        }
        --m_trace->inFlight;
        m_busy.store(false);
        if (plan->throws) {
            // The foreman marks a thrown job failed only after this.
            if (plan->opens != nullptr) TF_SetEvent(plan->opens);
            throw std::runtime_error("handler failure");
        }
        if (plan->fail) {
            job->SetJobError(-7);
            job->SetJobErrorString("VIDAVAD ERROR in Memory Allocation");
            job->SetJobStatus(kJobFailed);
        } else {
            job->SetJobStatus(kJobDone);
        }
        // After the outcome: jobs held on the event must not go on before a
        // failure of this one can be seen, or a preempted thread here lets
        // them run the whole list.
        if (plan->opens != nullptr) TF_SetEvent(plan->opens);
        return 0;
    }

    int32_t doJobCompletion(Job*) override { return 0; }

    int32_t PrepareJob(Job* job) override {
        if (onPrepare) onPrepare(job);
        void* codecJob = nullptr;
        job->GetCodecJob(&codecJob);
        auto* plan = static_cast<JobPlan*>(codecJob);
        if (plan->prepareResult != 0) job->SetJobErrorString("prepare refused");
        return plan->prepareResult;
    }

    int32_t SetJobType(long type) override {
        m_type = type;
        return 0;
    }

    int32_t GetJobType(long* type) override {
        *type = m_type;
        return 0;
    }

    std::function<void(Job*)> onPrepare;
    std::function<void(Job*)> onRun;

private:
    int m_id;
    Trace* m_trace;
    long m_type = 0;
    std::atomic<bool> m_busy{false};
};

// Jobs, their plans, handlers and a refreshed job list holding them.
template <class List = JobListMgr>
struct BasicJobSet {
    BasicJobSet(int jobCount, int handlerCount)
        : jobs(jobCount), plans(new JobPlan[jobCount]), count(jobCount) {
        std::vector<Job*> jobPointers;
        for (int i = 0; i < jobCount; ++i) {
            plans[i].index = i;
            jobs[i].SetCodecJob(&plans[i]);
            jobPointers.push_back(&jobs[i]);
        }
        std::vector<IJobHandler*> handlerPointers;
        for (int i = 0; i < handlerCount; ++i) {
            handlers.push_back(std::make_unique<Handler>(i, &trace));
            handlerPointers.push_back(handlers.back().get());
        }
        list.SetCodecJob(jobPointers.data(), jobPointers.size());
        list.SetJobResources(handlerPointers.data(), handlerPointers.size());
        list.refresh();
    }

    int TotalRuns() const {
        int total = 0;
        for (int i = 0; i < count; ++i) total += plans[i].runs.load();
        return total;
    }

    std::vector<Job> jobs;
    std::unique_ptr<JobPlan[]> plans;
    int count;
    Trace trace;
    std::vector<std::unique_ptr<Handler>> handlers;
    List list;
};

using JobSet = BasicJobSet<>;

// Collects what is written to a FILE*.
class CapturedOutput {
public:
    CapturedOutput() : m_file(std::tmpfile()) {}
    ~CapturedOutput() {
        if (m_file != nullptr) std::fclose(m_file);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    FILE* file() const { return m_file; }

    std::string text() const {
        std::fflush(m_file);
        std::rewind(m_file);
        std::string result;
        char buffer[256];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) result.append(buffer, n);
        return result;
    }

private:
    FILE* m_file;
};

// Shape of a foreman run: workers, jobs in the list and handlers serving them.
struct RunShape {
    unsigned long workers;
    int jobs;
    int handlers;
};

inline void PrintTo(const RunShape& c, std::ostream* os) {
    *os << c.workers << "workers_" << c.jobs << "jobs_" << c.handlers << "handlers";
}

}  // namespace fake

#endif
