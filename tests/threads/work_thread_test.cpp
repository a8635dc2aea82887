/*
 * Drives WorkThread through its states with a callback whose jobs block on a manual-reset gate and
 * report each completion on an auto-reset event. A worker goes from no thread to idle on
 * CreateThread, to busy on StartThread, back to idle when a job completes, and to no thread on
 * DestroyThread. Calls made in the wrong state return an error code and leave a matching message.
 * Tests that start a job set the gate before they end, so teardown never waits on a blocked job.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include "threads/TF_Event.h"
#include "threads/WorkThread.h"

namespace work_thread_test {

using namespace std::chrono_literals;

// Holds each job at a gate and reports completions through an event.
class GatedCallback : public IThreadCallback {
public:
    ~GatedCallback() override {
        TF_DestroyEvent(gate);
        TF_DestroyEvent(completed);
    }
    // Runs on the worker's thread; once the gate is set it stays set, so every later job passes
    // straight through.
    int32_t DoThreadJob(void* argument) override {
        TF_WaitForEvent(gate);
        lastArgument = argument;
        ++jobs;
        return 0;
    }
    // completed is auto-reset, so each TF_WaitForEvent on it in a test consumes exactly one
    // completion.
    int32_t JobCompletion(void*) override {
        TF_SetEvent(completed);
        return 0;
    }

    dummy_EventObj_type* gate = TF_CreateEvent(true, false);
    dummy_EventObj_type* completed = TF_CreateEvent(false, false);
    std::atomic<int> jobs{0};
    void* lastArgument = nullptr;
};

class WorkThreadTest : public ::testing::Test {
protected:
    GatedCallback callback;
    WorkThread worker;  // destroyed first: its thread ends before the callback goes
};

TEST_F(WorkThreadTest, RunsAJobAndReturnsToIdle) {
    EXPECT_EQ(worker.GetState(), kWorkerNoThread);
    ASSERT_EQ(worker.CreateThread(0), 0);
    worker.SetThreadCallback(&callback);
    EXPECT_EQ(worker.GetState(), kWorkerIdle);

    int argument = 0;
    ASSERT_EQ(worker.StartThread(&argument), 0);
    EXPECT_EQ(worker.GetState(), kWorkerBusy);
    TF_SetEvent(callback.gate);
    TF_WaitForEvent(callback.completed);
    EXPECT_EQ(worker.GetState(), kWorkerIdle);
    EXPECT_EQ(callback.jobs.load(), 1);
    EXPECT_EQ(callback.lastArgument, &argument);

    EXPECT_EQ(worker.DestroyThread(), 0);
    EXPECT_EQ(worker.GetState(), kWorkerNoThread);
}

// Messages are compared exactly, trailing tabs included. GetJobStatus answers 3, the value given
// to CreateThread, and the gate is set at the end so the job still blocked there can finish.
TEST_F(WorkThreadTest, RefusedOperationsRecordTheirErrorText) {
    EXPECT_STREQ(worker.GetThreadErrorMessage(), "Worker Thread Succesful\t\t\t\t\t\t");

    EXPECT_EQ(worker.DestroyThread(), kWorkerErrNotFreeToDelete);
    EXPECT_STREQ(worker.GetThreadErrorMessage(), "Worker Thread Error Thread Not free to delete\t");
    EXPECT_EQ(worker.StartThread(nullptr), kWorkerErrNotFreeToStart);

    ASSERT_EQ(worker.CreateThread(3), 0);
    worker.SetThreadCallback(&callback);
    EXPECT_EQ(worker.CreateThread(3), kWorkerErrNotFreeToCreate);
    EXPECT_STREQ(worker.GetThreadErrorMessage(), "Worker Thread Error Thread Not free to create\t");

    ASSERT_EQ(worker.StartThread(nullptr), 0);
    EXPECT_EQ(worker.StartThread(nullptr), kWorkerErrNotFreeToStart);
    EXPECT_STREQ(worker.GetThreadErrorMessage(), "Worker Thread Error Thread Not free to start new job");
    EXPECT_EQ(worker.GetJobStatus(), 3);
    EXPECT_EQ(worker.SetPriorityForThread(10), 0);
    TF_SetEvent(callback.gate);
}

// DestroyThread on a busy worker blocks, still pending after 30 ms, until the gated job is
// released, then returns 0 with the job counted.
TEST_F(WorkThreadTest, StoppingABusyWorkerLetsItsJobFinishFirst) {
    ASSERT_EQ(worker.CreateThread(0), 0);
    worker.SetThreadCallback(&callback);
    ASSERT_EQ(worker.StartThread(nullptr), 0);
    auto stopper = std::async(std::launch::async, [this] { return worker.DestroyThread(); });
    EXPECT_EQ(stopper.wait_for(30ms), std::future_status::timeout);
    TF_SetEvent(callback.gate);
    EXPECT_EQ(stopper.get(), 0);
    EXPECT_EQ(callback.jobs.load(), 1);
}

// WaitAndKill on an idle worker returns 0 without running a job and leaves a state in which starts
// are refused.
TEST_F(WorkThreadTest, WaitAndKillStopsTheThreadAndLaterStartsAreRefused) {
    ASSERT_EQ(worker.CreateThread(0), 0);
    worker.SetThreadCallback(&callback);
    EXPECT_EQ(worker.WaitAndKill(), 0);
    EXPECT_EQ(worker.StartThread(nullptr), kWorkerErrNotFreeToStart);
    EXPECT_EQ(callback.jobs.load(), 0);
}

// The gate stays set across rounds, so each job runs at once and the thread can be created again
// on the same object.
TEST_F(WorkThreadTest, ThreadCanBeCreatedAgainAfterDestroy) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(worker.CreateThread(0), 0);
        worker.SetThreadCallback(&callback);
        TF_SetEvent(callback.gate);
        ASSERT_EQ(worker.StartThread(nullptr), 0);
        TF_WaitForEvent(callback.completed);
        ASSERT_EQ(worker.DestroyThread(), 0);
    }
    EXPECT_EQ(callback.jobs.load(), 3);
}

// A start reaches a polling worker through its hand-off word and a sleeping
// one through its event; the pauses put starts on both sides of the end of
// the poll. Each start must run exactly once with its own argument, and a
// stop right after a start must still let that job run.
TEST_F(WorkThreadTest, EveryStartRunsOnceWhetherTheWorkerPollsOrSleeps) {
    // Setting the gate first means only the hand-off, not the callback, decides when a job runs.
    TF_SetEvent(callback.gate);
    ASSERT_EQ(worker.CreateThread(0), 0);
    worker.SetThreadCallback(&callback);
    int expected = 0;
    int arguments[8] = {};
    for (auto pause : {0us, 20us, 240us, 260us, 400us, 2000us}) {
        for (int& argument : arguments) {
            std::this_thread::sleep_for(pause);
            ASSERT_EQ(worker.StartThread(&argument), 0);
            TF_WaitForEvent(callback.completed);
            ++expected;
            ASSERT_EQ(callback.jobs.load(), expected);
            ASSERT_EQ(callback.lastArgument, &argument);
            // Idle is stored before the completion is reported.
            ASSERT_EQ(worker.GetState(), kWorkerIdle);
        }
    }
    // A start followed at once by DestroyThread must still run that job, counted by the time
    // destroy returns; the thread is then created again for the next pause.
    for (auto pause : {0us, 260us}) {
        std::this_thread::sleep_for(pause);
        ASSERT_EQ(worker.StartThread(nullptr), 0);
        ASSERT_EQ(worker.DestroyThread(), 0);
        EXPECT_EQ(callback.jobs.load(), ++expected);
        ASSERT_EQ(worker.CreateThread(0), 0);
    }
}

}  // namespace
