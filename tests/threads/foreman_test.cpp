#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "FakeJobs.h"
#include "threads/ThreadForeman.h"
#include "threads/WorkThread.h"

namespace foreman_test {

using fake::CapturedOutput;
using fake::JobSet;
using fake::RunShape;

const std::string kWorkerOk = "Worker Thread Succesful\t\t\t\t\t\t";

std::string WorkerLine(int index, const std::string& text) {
    return "Thread Index = " + std::to_string(index) + ", Job Status " + text + " \n";
}

// --- every job once -------------------------------------------------------------

class ForemanDispatch : public ::testing::TestWithParam<RunShape> {};

TEST_P(ForemanDispatch, EveryJobRunsExactlyOncePerRun) {
    const RunShape c = GetParam();
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(c.workers), 0);
    JobSet set(c.jobs, c.handlers);
    ASSERT_EQ(foreman.SetCodecJob(&set.list), 0);

    // Two runs: workers, events and handlers are reused.
    for (int run = 1; run <= 2; ++run) {
        set.list.refresh();
        ASSERT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
        for (int i = 0; i < c.jobs; ++i) {
            EXPECT_EQ(set.plans[i].runs.load(), run) << "job " << i;
            EXPECT_EQ(set.jobs[i].GetJobStatus(), kJobDone);
        }
    }
    EXPECT_EQ(set.trace.overlaps.load(), 0);
    EXPECT_EQ(foreman.GetState(), kForemanIdle);
}

INSTANTIATE_TEST_SUITE_P(Workers, ForemanDispatch,
                         ::testing::Values(RunShape{1, 7, 1}, RunShape{2, 5, 2},
                                           RunShape{2, 40, 2}, RunShape{8, 2, 8},
                                           RunShape{8, 100, 8},
                                           // fewer handlers than workers
                                           RunShape{4, 30, 2}, RunShape{8, 50, 1}));

TEST(Foreman, OneWorkerRunsJobsInListOrderWithHandlersInRotation) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(1), 0);
    JobSet set(6, 3);
    foreman.SetCodecJob(&set.list);
    ASSERT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
    EXPECT_EQ(set.trace.jobOrder, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(set.trace.handlerOrder, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

// Threads that finish a job take the next one themselves. Whichever thread
// prepares or runs a job, each handler's jobs go prepare, run, prepare, run:
// a job runs right after its own preparation, and a handler never serves two
// jobs at once.
TEST(Foreman, EachHandlerPreparesAndRunsOneJobAfterTheOther) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(8), 0);
    JobSet set(300, 5);
    std::vector<std::unique_ptr<std::atomic<const Job*>>> prepared;
    std::atomic<int> mismatches{0};
    for (auto& handler : set.handlers) {
        prepared.push_back(std::make_unique<std::atomic<const Job*>>(nullptr));
        std::atomic<const Job*>* last = prepared.back().get();
        handler->onPrepare = [last, &mismatches](Job* job) {
            if (last->exchange(job) != nullptr) ++mismatches;  // the previous job has not run
        };
        handler->onRun = [last, &mismatches](Job* job) {
            if (last->exchange(nullptr) != job) ++mismatches;
        };
    }
    foreman.SetCodecJob(&set.list);
    for (int run = 1; run <= 3; ++run) {
        set.list.refresh();
        ASSERT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
        EXPECT_EQ(set.TotalRuns(), run * set.count);
    }
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(set.trace.overlaps.load(), 0);
}

// --- failures ---------------------------------------------------------------------

class ForemanFailingJob : public ::testing::TestWithParam<int> {};

TEST_P(ForemanFailingJob, OneWorkerStopsDispatchAfterTheFailedJob) {
    const int failing = GetParam();
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(1), 0);
    JobSet set(6, 1);
    set.plans[failing].fail = true;
    foreman.SetCodecJob(&set.list);

    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    for (int i = 0; i < set.count; ++i) EXPECT_EQ(set.plans[i].runs.load(), i <= failing ? 1 : 0);
    EXPECT_EQ(set.jobs[failing].GetJobStatus(), kJobFailed);
    EXPECT_EQ(set.jobs[failing].GetJobError(), -7);
    char text[kJobErrorTextSize];
    set.jobs[failing].GetJobErrorString(text);
    EXPECT_STREQ(text, "VIDAVAD ERROR in Memory Allocation");
    EXPECT_EQ(foreman.GetState(), kForemanIdle);
}

INSTANTIATE_TEST_SUITE_P(FailingIndex, ForemanFailingJob, ::testing::Values(0, 2, 5));

TEST(Foreman, FailedJobOnManyWorkersEndsTheRunAfterTheRunningJobs) {
    constexpr int kThreads = 4;
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(kThreads), 0);
    JobSet set(200, 4);
    // The other jobs are held until the failing one is over, so the failure
    // happens while most of the list is still waiting.
    dummy_EventObj_type* gate = TF_CreateEvent(true, false);
    set.plans[0].fail = true;
    set.plans[0].opens = gate;
    for (int i = 1; i < set.count; ++i) set.plans[i].gate = gate;
    foreman.SetCodecJob(&set.list);

    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    EXPECT_EQ(set.trace.inFlight.load(), 0);
    EXPECT_LT(set.TotalRuns(), set.count);
    // No held job ends before the failure is marked, so no thread takes a
    // second job: at most one job per thread ran.
    EXPECT_LE(set.TotalRuns(), kThreads);
    for (int i = 0; i < set.count; ++i) {
        EXPECT_LE(set.plans[i].runs.load(), 1);
        // Every job handed out has ended; the others are still ready.
        if (set.plans[i].runs.load() == 0) {
            EXPECT_EQ(set.jobs[i].GetJobStatus(), kJobReady) << "job " << i;
        }
    }
    TF_DestroyEvent(gate);
}

TEST(Foreman, ContinueModeRunsEveryJobAndReportsTheFailure) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    JobSet set(10, 6);  // enough handlers for two of them to be kept by failed jobs
    set.plans[3].fail = true;
    set.plans[7].fail = true;
    foreman.SetCodecJob(&set.list);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeContinue, 0), -1);
    for (int i = 0; i < set.count; ++i) EXPECT_EQ(set.plans[i].runs.load(), 1) << "job " << i;
}

TEST(Foreman, ContinueModeThatRunsOutOfHandlersFailsInsteadOfReportingSuccess) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    JobSet set(10, 2);
    set.plans[0].fail = true;
    set.plans[1].fail = true;
    CapturedOutput out;
    foreman.SetDiagnosticOutput(out.file());
    foreman.SetCodecJob(&set.list);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeContinue, 0), -1);
    EXPECT_LT(set.TotalRuns(), set.count);
    EXPECT_NE(out.text().find("Job Handler List Is Empty"), std::string::npos);
}

TEST(Foreman, ThrowingHandlerFailsTheJobWithFatalException) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    JobSet set(4, 2);
    set.plans[1].throws = true;
    foreman.SetCodecJob(&set.list);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    EXPECT_EQ(set.jobs[1].GetJobStatus(), kJobFailed);
    EXPECT_EQ(set.jobs[1].GetJobError(), -15);
    char text[kJobErrorTextSize];
    set.jobs[1].GetJobErrorString(text);
    EXPECT_STREQ(text, "VIDAVAD ERROR Fatal Exception");

    // The worker survived and serves the next run.
    set.plans[1].throws = false;
    set.list.refresh();
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
}

TEST(Foreman, PrepareFailurePrintsTheDiagnosticBlockAndAnswersMinusOne) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    JobSet set(3, 2);
    set.plans[0].prepareResult = -8;
    CapturedOutput out;
    foreman.SetDiagnosticOutput(out.file());
    foreman.SetCodecJob(&set.list);

    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    // Worker 1 never got a job, so it has no line in the first section.
    const std::string expected = "Job Parameter Error :\n" + WorkerLine(0, "prepare refused") +
                                 "Worker Thread Errors :\n" + WorkerLine(0, kWorkerOk) +
                                 WorkerLine(1, kWorkerOk) +
                                 "Job List Manager Error's :\n"
                                 "Job Handler List Is Empty\t\t \n";
    EXPECT_EQ(out.text(), expected);
    EXPECT_EQ(set.TotalRuns(), 0);

    // Every worker is free again: the next run goes through.
    set.plans[0].prepareResult = 0;
    set.list.refresh();
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
    EXPECT_EQ(set.TotalRuns(), 3);
}

TEST(Foreman, PrepareThatThrowsFailsTheRunAndLeavesTheForemanIdle) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    JobSet set(5, 2);
    // Jobs are prepared by whichever thread takes them, so the count is shared.
    std::atomic<int> prepared{0};
    set.handlers[1]->onPrepare = [&](Job*) {
        if (++prepared == 1) throw std::runtime_error("prepare");
    };
    set.handlers[0]->onPrepare = set.handlers[1]->onPrepare;
    foreman.SetCodecJob(&set.list);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    EXPECT_EQ(foreman.GetState(), kForemanIdle);
    set.list.refresh();
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
}

// --- workers without threads --------------------------------------------------------

TEST(Foreman, RunWithoutWorkersOrJobListAnswersMinusOneAtOnce) {
    JobSet set(3, 1);
    ThreadForeman noThreads;
    noThreads.SetCodecJob(&set.list);
    EXPECT_EQ(noThreads.ExecuteJob(kErrorModeStop, 0), -1);

    ThreadForeman noList;
    ASSERT_EQ(noList.SetNumOfThreads(2), 0);
    EXPECT_EQ(noList.ExecuteJob(kErrorModeStop, 0), -1);

    ThreadForeman shrunk;
    ASSERT_EQ(shrunk.SetNumOfThreads(2), 0);
    ASSERT_EQ(shrunk.SetNumOfThreads(0), 0);
    shrunk.SetCodecJob(&set.list);
    EXPECT_EQ(shrunk.ExecuteJob(kErrorModeStop, 0), -1);
    EXPECT_EQ(set.TotalRuns(), 0);
}

TEST(Foreman, WorkersStoppedByDestroyThreadsRefuseToStartAndComeBackOnResize) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    ASSERT_EQ(foreman.DestroyThreads(), 0);
    EXPECT_EQ(foreman.GetNumOfThreads(), 2u);
    JobSet set(3, 2);
    CapturedOutput out;
    foreman.SetDiagnosticOutput(out.file());
    foreman.SetCodecJob(&set.list);

    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    const std::string text = out.text();
    EXPECT_NE(text.find(WorkerLine(0, "Worker Thread Error Thread Not free to start new job")),
              std::string::npos);
    EXPECT_EQ(set.TotalRuns(), 0);

    // The same thread count starts the kept workers again.
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    set.list.refresh();
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
    EXPECT_EQ(set.TotalRuns(), 3);
}

// A worker whose thread cannot be started from a given index on.
class UnstartableWorker : public WorkThread {
public:
    UnstartableWorker(unsigned long firstFailing, const bool* failing)
        : m_firstFailing(firstFailing), m_failing(failing) {}
    int32_t CreateThread(unsigned long index) override {
        if (*m_failing && index >= m_firstFailing) return kWorkerErrCreate;
        return WorkThread::CreateThread(index);
    }

private:
    unsigned long m_firstFailing;
    const bool* m_failing;
};

class FlakyForeman : public ThreadForeman {
public:
    explicit FlakyForeman(unsigned long firstFailing) : m_firstFailing(firstFailing) {}
    bool failing = true;

protected:
    ICodecWorkThread* NewWorkThread() override { return new UnstartableWorker(m_firstFailing, &failing); }

private:
    unsigned long m_firstFailing;
};

class ForemanFailedSetup : public ::testing::TestWithParam<unsigned long> {};

TEST_P(ForemanFailedSetup, NextRunAnswersMinusOneUntilASetupSucceeds) {
    const unsigned long firstFailing = GetParam();
    FlakyForeman foreman(firstFailing);
    JobSet set(6, 4);
    foreman.SetCodecJob(&set.list);

    EXPECT_EQ(foreman.SetNumOfThreads(4), kWorkerErrCreate);
    EXPECT_EQ(foreman.GetNumOfThreads(), firstFailing);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    EXPECT_EQ(set.TotalRuns(), 0);

    foreman.failing = false;
    ASSERT_EQ(foreman.SetNumOfThreads(4), 0);
    EXPECT_EQ(foreman.GetNumOfThreads(), 4u);
    set.list.refresh();
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
    EXPECT_EQ(set.TotalRuns(), 6);
}

INSTANTIATE_TEST_SUITE_P(FirstFailingWorker, ForemanFailedSetup, ::testing::Values(0ul, 2ul));

// --- a worker that the system does not schedule ---------------------------------------

// Stands for a thread that is not given a processor: once started, it waits
// for the gate before it enters the foreman.
class GatedEntry : public IThreadCallback {
public:
    GatedEntry(IThreadCallback* inner, dummy_EventObj_type* gate) : m_inner(inner), m_gate(gate) {}
    int32_t DoThreadJob(void* record) override {
        TF_WaitForEvent(m_gate);
        return m_inner->DoThreadJob(record);
    }
    int32_t JobCompletion(void* record) override { return m_inner->JobCompletion(record); }

private:
    IThreadCallback* m_inner;
    dummy_EventObj_type* m_gate;
};

class LateWorker : public WorkThread {
public:
    explicit LateWorker(dummy_EventObj_type* gate) : m_gate(gate) {}
    // The thread uses the entry, so it must end before the entry goes.
    ~LateWorker() override { WaitAndKill(); }
    int32_t SetThreadCallback(IThreadCallback* callback) override {
        m_entry = std::make_unique<GatedEntry>(callback, m_gate);
        return WorkThread::SetThreadCallback(m_entry.get());
    }

private:
    dummy_EventObj_type* m_gate;
    std::unique_ptr<GatedEntry> m_entry;
};

// Worker `late` waits for the gate; the others are ordinary.
class ForemanWithLateWorker : public ThreadForeman {
public:
    ForemanWithLateWorker(unsigned long late, dummy_EventObj_type* gate) : m_late(late), m_gate(gate) {}

protected:
    ICodecWorkThread* NewWorkThread() override {
        if (m_made++ == m_late) return new LateWorker(m_gate);
        return new WorkThread;
    }

private:
    unsigned long m_late;
    unsigned long m_made = 0;
    dummy_EventObj_type* m_gate;
};

// The run must not wait for the late worker: the others take its share, and
// when its thread finally runs, the start it was given long ago runs nothing.
// It then serves runs again.
TEST(Foreman, RunsDoNotWaitForAWorkerThatIsNotScheduled) {
    dummy_EventObj_type* gate = TF_CreateEvent(true, false);
    {
        ForemanWithLateWorker foreman(2, gate);
        ASSERT_EQ(foreman.SetNumOfThreads(4), 0);
        JobSet set(24, 4);
        foreman.SetCodecJob(&set.list);
        for (int run = 1; run <= 3; ++run) {
            if (run > 1) set.list.refresh();
            auto result = std::async(std::launch::async, [&] { return foreman.ExecuteJob(kErrorModeStop, 0); });
            if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                TF_SetEvent(gate);
                FAIL() << "run " << run << " waited for the late worker";
            }
            EXPECT_EQ(result.get(), 0);
            EXPECT_EQ(set.TotalRuns(), run * set.count);
        }
        TF_SetEvent(gate);
        // The late thread runs its old start; nothing runs twice, and the
        // next runs (which may or may not find it free yet) still go through.
        for (int run = 4; run <= 6; ++run) {
            set.list.refresh();
            EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
            EXPECT_EQ(set.TotalRuns(), run * set.count);
            for (int i = 0; i < set.count; ++i) EXPECT_EQ(set.plans[i].runs.load(), run) << "job " << i;
        }
        EXPECT_EQ(set.trace.overlaps.load(), 0);
    }
    TF_DestroyEvent(gate);
}

// The late worker's start is still pending when the foreman goes away.
TEST(Foreman, DestroyingTheForemanWithAStartNotYetRunEndsCleanly) {
    dummy_EventObj_type* gate = TF_CreateEvent(true, false);
    JobSet set(6, 2);
    std::thread opener;
    {
        ForemanWithLateWorker foreman(1, gate);
        ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
        foreman.SetCodecJob(&set.list);
        EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
        // The destructor joins the late thread, which first needs the gate.
        opener = std::thread([gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            TF_SetEvent(gate);
        });
    }
    opener.join();
    EXPECT_EQ(set.TotalRuns(), set.count);
    TF_DestroyEvent(gate);
}

// --- configuration ------------------------------------------------------------------

TEST(Foreman, ConfigurationIsRefusedWhileAListRuns) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    JobSet set(2, 2);
    JobSet other(1, 1);
    std::vector<int32_t> answers;
    // PrepareJob runs on the calling thread in the middle of the run.
    set.handlers[0]->onPrepare = [&](Job*) {
        if (!answers.empty()) return;
        answers.push_back(foreman.GetState());
        answers.push_back(foreman.SetNumOfThreads(1));
        answers.push_back(foreman.CreateThreads(1));
        answers.push_back(foreman.DestroyThreads());
        answers.push_back(foreman.SetCodecJob(&other.list));
        answers.push_back(foreman.ExecuteJob(kErrorModeStop, 0));
    };
    foreman.SetCodecJob(&set.list);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
    EXPECT_EQ(answers, (std::vector<int32_t>{kForemanRunning, -1, -1, -1, -1, -1}));
    EXPECT_EQ(foreman.GetNumOfThreads(), 2u);
    EXPECT_EQ(set.TotalRuns(), 2);
    EXPECT_EQ(other.TotalRuns(), 0);
}

TEST(Foreman, ResizingKeepsWorkingWorkers) {
    ThreadForeman foreman;
    JobSet set(9, 3);
    foreman.SetCodecJob(&set.list);
    for (unsigned long count : {3ul, 1ul, 3ul, 2ul}) {
        ASSERT_EQ(foreman.SetNumOfThreads(count), 0);
        EXPECT_EQ(foreman.GetNumOfThreads(), count);
        set.list.refresh();
        EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0) << count << " workers";
    }
    EXPECT_EQ(set.TotalRuns(), 4 * 9);
}

TEST(Foreman, ThreadCountAboveTheLimitIsRefused) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    EXPECT_EQ(foreman.SetNumOfThreads(ThreadForeman::kMaxThreads + 1), -1);
    EXPECT_EQ(foreman.GetNumOfThreads(), 2u);
    JobSet set(4, 2);
    foreman.SetCodecJob(&set.list);
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
}

TEST(Foreman, DestroyThreadsTwiceReportsTheWorkerWithoutThread) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(2), 0);
    EXPECT_EQ(foreman.DestroyThreads(), 0);
    EXPECT_EQ(foreman.DestroyThreads(), kWorkerErrNotFreeToDelete);
}

}  // namespace
