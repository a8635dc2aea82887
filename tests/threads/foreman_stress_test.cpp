#include <gtest/gtest.h>

#include <random>

#include "FakeJobs.h"
#include "threads/HomeRangeJobList.h"
#include "threads/ThreadForeman.h"

namespace foreman_stress_test {

using fake::BasicJobSet;
using fake::CapturedOutput;

// Many short runs with random thread counts, list sizes, handler counts and
// the odd failing job or stopped worker set; every run must end, and report
// exactly what happened. The home-range list serves a run without the
// dispatch lock whenever every thread has a handler, which half its rounds
// ask for.
template <class List>
void RandomRuns(uint32_t seed, bool handlerPerThread) {
    std::mt19937 random(seed);
    ThreadForeman foreman;
    CapturedOutput out;
    foreman.SetDiagnosticOutput(out.file());
    int jobsRun = 0;

    for (int round = 0; round < 60; ++round) {
        const unsigned long threads = std::uniform_int_distribution<unsigned long>(0, 8)(random);
        ASSERT_EQ(foreman.SetNumOfThreads(threads), 0);
        const int handlers = threads == 0                           ? 1
                             : handlerPerThread && round % 2 == 0 ? int(threads)
                                                                    : std::uniform_int_distribution<int>(1, threads)(random);
        BasicJobSet<List> set(std::uniform_int_distribution<int>(1, 120)(random), handlers);
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        const bool failing = kind == 0;
        const bool stopped = kind == 1 && threads != 0;
        if (failing) set.plans[std::uniform_int_distribution<int>(0, set.count - 1)(random)].fail = true;
        if (stopped) {
            ASSERT_EQ(foreman.DestroyThreads(), 0);
        }
        foreman.SetCodecJob(&set.list);

        const int32_t result = foreman.ExecuteJob(kErrorModeStop, 0);
        jobsRun += set.TotalRuns();
        ASSERT_EQ(set.trace.inFlight.load(), 0);
        ASSERT_EQ(set.trace.overlaps.load(), 0);
        if (threads == 0 || stopped) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(set.TotalRuns(), 0);
        } else if (failing) {
            EXPECT_EQ(result, -1);
            for (int i = 0; i < set.count; ++i) ASSERT_LE(set.plans[i].runs.load(), 1);
        } else {
            ASSERT_EQ(result, 0) << "round " << round;
            for (int i = 0; i < set.count; ++i) ASSERT_EQ(set.plans[i].runs.load(), 1);
        }
        EXPECT_EQ(foreman.GetState(), kForemanIdle);
    }
    EXPECT_GT(jobsRun, 1000);
}

TEST(ForemanStress, RandomRunsEndCleanly) { RandomRuns<JobListMgr>(20240611, false); }

TEST(ForemanStress, RandomHomeRangeRunsEndCleanly) { RandomRuns<HomeRangeJobList>(20261214, true); }

}  // namespace
