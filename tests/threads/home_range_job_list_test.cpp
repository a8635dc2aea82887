/*
 * Checks HomeRangeJobList, a job list that gives each thread a contiguous home range of jobs and,
 * once that range is used up, takes jobs from the far end of the fullest other range. The first
 * tests call GetNextJobFor and JobCompleted by hand, one job at a time, and call refresh between
 * runs to start over. SetBackward reverses the direction of travel. The unlocked path,
 * TakeUnlocked, must give the same order with the thread's own handler. The last tests run the
 * list on a ThreadForeman and count runs and overlaps for each job.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "FakeJobs.h"
#include "threads/HomeRangeJobList.h"
#include "threads/ThreadForeman.h"

namespace home_range_job_list_test {

using RangeSet = fake::BasicJobSet<HomeRangeJobList>;
using fake::RunShape;

// The job's codec record is the fake::JobPlan, and its index is the job's position in the set,
// which is the number the expected orders list.
int PlanIndex(Job* job) {
    void* plan = nullptr;
    job->GetCodecJob(&plan);
    return static_cast<fake::JobPlan*>(plan)->index;
}

// Takes one job for `thread` and gives its handler back at once; -1 when the
// list has none left.
int TakeAndComplete(RangeSet& set, unsigned long thread, IJobHandler** handlerOut = nullptr) {
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    // A zero answer with a null job also ends the caller's loop; the list gives that answer when
    // every handler is busy.
    if (set.list.GetNextJobFor(thread, &job, &handler) != 0 || job == nullptr) return -1;
    EXPECT_NE(handler, nullptr);
    if (handlerOut != nullptr) *handlerOut = handler;
    // The job is marked done before its handler goes back, so it counts as finished for the rest
    // of the run.
    job->SetJobStatus(kJobDone);
    set.list.JobCompleted(job, handler);
    return PlanIndex(job);
}

// --- order of the jobs one thread takes -----------------------------------------

struct OrderCase {
    int jobs;
    int handlers;
    bool backward;
    unsigned long thread;
    std::vector<int> order;  // everything, its own range first, then stolen jobs
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.jobs << "jobs_" << c.handlers << "handlers_thread" << c.thread << (c.backward ? "_backward" : "");
}

class HomeRangeOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(HomeRangeOrder, OneThreadTakesItsRangeThenTheFarEndOfTheFullestRange) {
    const OrderCase c = GetParam();
    RangeSet set(c.jobs, c.handlers);
    set.list.SetBackward(c.backward);
    set.list.refresh();
    // The second pass checks that refresh restores the ranges, so the same order comes out again.
    for (int run = 0; run < 2; ++run) {
        std::vector<int> order;
        // The loop stops when TakeAndComplete answers -1, so order holds every job the thread was
        // given: its own range first, then the stolen jobs.
        for (int index; (index = TakeAndComplete(set, c.thread)) >= 0;) order.push_back(index);
        EXPECT_EQ(order, c.order) << "run " << run;
        set.list.refresh();  // the next run starts over
    }
    // Without the lock: the same order, always with the thread's own handler.
    if (!set.list.ServesThreadsUnlocked(c.thread + 1)) {
        EXPECT_LT(c.handlers, int(c.thread + 1));
        return;
    }
    std::vector<int> order;
    IJobHandler* handler = nullptr;
    // TakeUnlocked hands out jobs already marked running and needs no JobCompleted. Once the
    // thread has nothing left, it answers null and clears the handler.
    while (Job* job = set.list.TakeUnlocked(c.thread, &handler)) {
        EXPECT_EQ(job->GetJobStatus(), kJobRunning);
        EXPECT_EQ(handler, set.handlers[c.thread].get());
        order.push_back(PlanIndex(job));
    }
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(order, c.order);
}

// Trace for thread 0 with 9 jobs: after 0, 1 and 2, both other ranges hold 3, so the first, [3,6),
// gives its far end 5. Then [6,9) holds 3 against 2 and gives 8, and the two alternate from there.
// Backward, the own range runs downward and the far end is the range start, so thread 1 takes 5,
// 4, 3 and then 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeRangeOrder,
    ::testing::Values(
        // Ranges [0,3) [3,6) [6,9): ties go to the first fullest range.
        OrderCase{9, 3, false, 0, {0, 1, 2, 5, 8, 4, 7, 3, 6}},
        OrderCase{9, 3, false, 1, {3, 4, 5, 2, 8, 1, 7, 0, 6}},
        OrderCase{9, 3, true, 1, {5, 4, 3, 0, 6, 1, 7, 2, 8}},
        // Uneven ranges [0,3) [3,6) [6,10); thread 4 is thread 1's range.
        OrderCase{10, 3, false, 4, {3, 4, 5, 9, 2, 8, 1, 7, 0, 6}},
        // More handlers than jobs: empty ranges are skipped.
        OrderCase{2, 4, false, 0, {0, 1}},
        OrderCase{2, 4, false, 3, {1, 0}},
        OrderCase{1, 1, true, 0, {0}}));

// --- handlers -------------------------------------------------------------------

TEST(HomeRangeJobList, EachThreadKeepsItsOwnHandlerAndBorrowsOnlyWhenItIsBusy) {
    RangeSet set(12, 3);
    IJobHandler* handler = nullptr;
    // Each handler is returned before the next take, so every thread, even on a repeat visit, gets
    // back its own handler.
    for (unsigned long thread : {0ul, 1ul, 2ul, 1ul, 0ul}) {
        TakeAndComplete(set, thread, &handler);
        EXPECT_EQ(handler, set.handlers[thread].get()) << "thread " << thread;
    }
    // Thread 3 maps onto thread 0's handler; while thread 0 holds it, thread 3
    // gets the first free one.
    Job* held = nullptr;
    IJobHandler* heldHandler = nullptr;
    // Thread 0 keeps handler 0 from here on, which blocks thread 3's own handler.
    ASSERT_EQ(set.list.GetNextJobFor(0, &held, &heldHandler), 0);
    ASSERT_EQ(heldHandler, set.handlers[0].get());
    Job* job = nullptr;
    // Handler 0 is taken, so thread 3 gets handler 1, the first free one.
    ASSERT_EQ(set.list.GetNextJobFor(3, &job, &handler), 0);
    EXPECT_EQ(handler, set.handlers[1].get());
    Job* job2 = nullptr;
    IJobHandler* handler2 = nullptr;
    // Thread 1's own handler is now held for thread 3, so thread 1 gets handler 2.
    ASSERT_EQ(set.list.GetNextJobFor(1, &job2, &handler2), 0);
    EXPECT_EQ(handler2, set.handlers[2].get());
    // Every handler busy: no job is handed out, and none is lost.
    Job* none = nullptr;
    IJobHandler* noHandler = nullptr;
    EXPECT_EQ(set.list.GetNextJobFor(2, &none, &noHandler), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(noHandler, nullptr);
    // Returning handler 0 frees it, so thread 2, whose own handler is still busy, gets handler 0
    // and a job.
    set.list.JobCompleted(held, heldHandler);
    ASSERT_EQ(set.list.GetNextJobFor(2, &none, &noHandler), 0);
    EXPECT_EQ(noHandler, set.handlers[0].get());
    EXPECT_NE(none, nullptr);
}

TEST(HomeRangeJobList, EmptyListsAnswerAsTheBaseList) {
    HomeRangeJobList list;
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
    // An empty list answers 1 for no job, and a null job out-pointer is refused with -1.
    EXPECT_EQ(list.GetNextJobFor(5, &job, &handler), 1);  // no job
    EXPECT_EQ(list.GetNextJobFor(0, nullptr, &handler), -1);
    Job one;
    Job* jobs[1] = {&one};
    list.SetCodecJob(jobs, 1);
    list.refresh();
    // With a job but no handler the answer is 0 with both outputs null, as when every handler is
    // busy.
    EXPECT_EQ(list.GetNextJobFor(0, &job, &handler), 0);  // no handler
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(handler, nullptr);
}

// --- on the foreman ---------------------------------------------------------------

// The calling thread runs as thread 0: alone, it takes its own range first.
TEST(HomeRangeJobList, ForemanHandsTheCallingThreadItsOwnRange) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(1), 0);
    RangeSet set(9, 3);
    set.list.refresh();
    ASSERT_EQ(foreman.SetCodecJob(&set.list), 0);
    ASSERT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
    // Thread 0 works alone, so it takes its range 0 to 2 and then steals in the same order as the
    // first order case, always with handler 0.
    EXPECT_EQ(set.trace.jobOrder, (std::vector<int>{0, 1, 2, 5, 8, 4, 7, 3, 6}));
    EXPECT_EQ(set.trace.handlerOrder, (std::vector<int>(9, 0)));
}

class HomeRangeRun : public ::testing::TestWithParam<RunShape> {};

TEST_P(HomeRangeRun, EveryJobRunsOnceAndNoHandlerServesTwoAtOnce) {
    const RunShape c = GetParam();
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(c.workers), 0);
    RangeSet set(c.jobs, c.handlers);
    ASSERT_EQ(foreman.SetCodecJob(&set.list), 0);
    for (int run = 1; run <= 3; ++run) {
        // Run 2 goes backward and runs 1 and 3 go forward, so the counts also cover a change of
        // direction between runs.
        set.list.SetBackward(run == 2);
        set.list.refresh();
        ASSERT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), 0);
        for (int i = 0; i < c.jobs; ++i) EXPECT_EQ(set.plans[i].runs.load(), run) << "job " << i;
    }
    EXPECT_EQ(set.trace.overlaps.load(), 0);
}

// The shapes include fewer jobs than workers (3 on 8), more handlers than workers (5 on 3) and one
// handler shared by 8 workers.
INSTANTIATE_TEST_SUITE_P(Workers, HomeRangeRun,
                         ::testing::Values(RunShape{8, 68, 8}, RunShape{8, 3, 8}, RunShape{4, 50, 2},
                                           RunShape{3, 40, 5}, RunShape{8, 200, 1}));

TEST(HomeRangeJobList, AFailedJobStopsTheRunAndIsReported) {
    ThreadForeman foreman;
    ASSERT_EQ(foreman.SetNumOfThreads(4), 0);
    RangeSet set(40, 4);
    set.plans[17].fail = true;
    set.list.refresh();
    ASSERT_EQ(foreman.SetCodecJob(&set.list), 0);
    // How many other jobs ran depends on timing, so only the failed job's single run and the
    // absence of overlaps are checked.
    EXPECT_EQ(foreman.ExecuteJob(kErrorModeStop, 0), -1);
    EXPECT_EQ(set.plans[17].runs.load(), 1);
    EXPECT_EQ(set.trace.overlaps.load(), 0);
}

}  // namespace
