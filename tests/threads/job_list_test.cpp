/*
 * Checks JobListMgr, the base list that pairs each ready job with a free handler. The fixture
 * builds three jobs and three fake handlers. LoadAll gives both to the list and calls refresh, as
 * a run would. The tests then call GetNextJobAndResource, JobCompleted and the clearing methods by
 * hand and read the answers, job states, handler order and error text.
 */
#include <gtest/gtest.h>

#include <string>

#include "FakeJobs.h"
#include "threads/JobListMgr.h"

namespace job_list_test {

using fake::Handler;
using fake::Trace;

// Three jobs A, B, C and three handlers H1, H2, H3.
class JobListTest : public ::testing::Test {
protected:
    // The vector owns the handlers; the raw arrays hold the same pointers in the form the list
    // takes, with handler numbers 1 to 3.
    JobListTest() {
        for (int i = 0; i < 3; ++i) {
            jobPointers[i] = &jobs[i];
            handlers.push_back(std::make_unique<Handler>(i + 1, &trace));
            handlerPointers[i] = handlers.back().get();
        }
    }

    void LoadAll() {
        list.SetCodecJob(jobPointers, 3);
        list.SetJobResources(handlerPointers, 3);
        list.refresh();
    }

    std::string ErrorText() {
        char text[kJobListErrorTextSize];
        list.GetJobListMngErrorString(text);
        return text;
    }

    Job jobs[3];
    Job* jobPointers[3];
    Trace trace;
    std::vector<std::unique_ptr<Handler>> handlers;
    IJobHandler* handlerPointers[3];
    JobListMgr list;
    Job* job = nullptr;
    IJobHandler* handler = nullptr;
};

TEST_F(JobListTest, HandsOutReadyJobsInListOrderThenReportsNoJob) {
    LoadAll();
    // B is marked done, so the list skips it and gives A and then C.
    jobs[1].SetJobStatus(kJobDone);

    ASSERT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
    EXPECT_EQ(job, &jobs[0]);
    EXPECT_EQ(jobs[0].GetJobStatus(), kJobRunning);
    ASSERT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
    EXPECT_EQ(job, &jobs[2]);

    // With no ready job left the answer is 1, both outputs are cleared, and the error text names
    // the empty job list.
    EXPECT_EQ(list.GetNextJobAndResource(&job, &handler), 1);
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(ErrorText(), "Job Parameter List Is Empty\t ");
}

TEST_F(JobListTest, RefusesMoreJobsThanThirtyTwoBitIndexesReach) {
    LoadAll();
    // Refused before a pointer is read: one job over the limit is enough.
    EXPECT_EQ(list.SetCodecJob(jobPointers, 0xFFFFFFFDul), -1);
    // A count past 32 bits is refused the same way.
    EXPECT_EQ(list.SetCodecJob(jobPointers, 0x100000000ul), -1);
    // The list is as it was.
    list.refresh();
    // Both refusals left the three loaded jobs in place, so after a refresh the list gives A, B
    // and C, then no job.
    for (Job& expected : jobs) {
        ASSERT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
        EXPECT_EQ(job, &expected);
    }
    list.GetNextJobAndResource(&job, &handler);
    EXPECT_EQ(job, nullptr);
}

TEST_F(JobListTest, EmptyJobListReportsNoJobEvenWithFreeHandlers) {
    list.SetJobResources(handlerPointers, 3);
    list.refresh();
    // Free handlers alone do not make a job: the answer is 1 and the code is kJobListNoJob.
    EXPECT_EQ(list.GetNextJobAndResource(&job, &handler), 1);
    EXPECT_EQ(list.GetJobListMngErrorCode(), kJobListNoJob);
}

TEST_F(JobListTest, JobsWithoutHandlersAreLeftAlone) {
    list.SetCodecJob(jobPointers, 3);
    // The code is set beforehand so the check below shows that the call replaced it with the
    // handler-list error.
    list.SetJobListMngErrorCode(kJobListNoJob);
    // No handler gives an answer of 0 with null outputs, not the no-job answer 1, and no job is
    // marked running.
    EXPECT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
    EXPECT_EQ(job, nullptr);
    EXPECT_EQ(handler, nullptr);
    EXPECT_EQ(ErrorText(), "Job Handler List Is Empty\t\t ");
    for (const Job& each : jobs) EXPECT_EQ(each.GetJobStatus(), kJobReady);
}

TEST_F(JobListTest, ReturnedHandlerGoesToTheBackOfTheFreeList) {
    LoadAll();
    list.GetNextJobAndResource(&job, &handler);
    EXPECT_EQ(handler, handlerPointers[0]);
    list.GetNextJobAndResource(&job, &handler);
    EXPECT_EQ(handler, handlerPointers[1]);
    // H1 returns behind H3, so the next two requests get H3 and then H1.
    list.JobCompleted(&jobs[0], handlerPointers[0]);
    list.GetNextJobAndResource(&job, &handler);
    EXPECT_EQ(handler, handlerPointers[2]);
    // All three jobs are running now; A is made ready again so that the fourth request has a job.
    jobs[0].SetJobStatus(kJobReady);
    list.GetNextJobAndResource(&job, &handler);
    EXPECT_EQ(handler, handlerPointers[0]);
}

TEST_F(JobListTest, CompletingAHandlerThatIsNotBusyChangesNothing) {
    LoadAll();
    // H2 was never handed out, so returning it answers 0 and adds no second copy.
    EXPECT_EQ(list.JobCompleted(&jobs[0], handlerPointers[1]), 0);
    // The free list still holds each handler once, in order.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
        EXPECT_EQ(handler, handlerPointers[i]);
    }
}

TEST_F(JobListTest, RefreshMakesFailedJobsReadyAndKeepsTheirText) {
    LoadAll();
    jobs[1].SetJobStatus(kJobFailed);
    jobs[1].SetJobError(-15);
    jobs[1].SetJobErrorString("VIDAVAD ERROR Fatal Exception");
    // refresh makes the failed job ready and sets its code to 0, but leaves its text.
    list.refresh();
    EXPECT_EQ(jobs[1].GetJobStatus(), kJobReady);
    EXPECT_EQ(jobs[1].GetJobError(), 0);
    char text[kJobErrorTextSize];
    jobs[1].GetJobErrorString(text);
    EXPECT_STREQ(text, "VIDAVAD ERROR Fatal Exception");
}

TEST_F(JobListTest, ClearThenRefreshLeavesNoFreeHandler) {
    LoadAll();
    list.Clear();
    list.refresh();
    list.SetCodecJob(jobPointers, 1);
    EXPECT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
    EXPECT_EQ(handler, nullptr);
    // The totals count every add: 3 jobs plus the 1 added again make 4, and Clear does not lower
    // them.
    EXPECT_EQ(list.GetTotalJobsAdded(), 4u);
    EXPECT_EQ(list.GetTotalHandlersAdded(), 3u);
}

TEST_F(JobListTest, ClearingByTypeKeepsTheOrderOfTheRest) {
    jobs[0].SetJobType(2);
    jobs[2].SetJobType(2);
    handlers[1]->SetJobType(2);
    LoadAll();
    // A, C and handler H2 have type 2 and are removed; B, H1 and H3 keep their order.
    list.ClearJobs(2);
    list.ClearResources(2);
    list.refresh();
    ASSERT_EQ(list.GetNextJobAndResource(&job, &handler), 0);
    EXPECT_EQ(job, &jobs[1]);
    EXPECT_EQ(handler, handlerPointers[0]);
    // B is made ready again so the next request has a job; H1, just returned, waits behind H3.
    jobs[1].SetJobStatus(kJobReady);
    list.JobCompleted(job, handler);
    list.GetNextJobAndResource(&job, &handler);
    EXPECT_EQ(handler, handlerPointers[2]);  // H2 is gone
}

TEST_F(JobListTest, ErrorCodeOutsideTheTableGivesAnEmptyText) {
    list.SetJobListMngErrorCode(5);
    // The buffer starts with other text to show that an unknown code overwrites it with an empty
    // string.
    char text[kJobListErrorTextSize] = "stale";
    EXPECT_EQ(list.GetJobListMngErrorString(text), -1);
    EXPECT_STREQ(text, "");
}

}  // namespace
