/*
 * Checks Job on its own: the state a new job starts in, that its type is kept inside the object,
 * how error text is cut to the field and to the caller's buffer, and which status changes raise
 * the failure signal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "threads/Job.h"

namespace job_test {

std::string ErrorText(const Job& job) {
    char text[kJobErrorTextSize];
    job.GetJobErrorString(text);
    return text;
}

TEST(Job, StartsReadyWithoutErrorTypeOrRecord) {
    Job job;
    // The pointer starts non-null, so the test proves GetCodecJob writes null for a new job.
    void* codecJob = &job;
    job.GetCodecJob(&codecJob);
    EXPECT_EQ(codecJob, nullptr);
    EXPECT_EQ(job.GetJobStatus(), kJobReady);
    EXPECT_EQ(job.GetJobError(), 0);
    EXPECT_EQ(job.GetJobIdentifier(), 0);
    EXPECT_EQ(job.GetJobType(), 0);
    EXPECT_EQ(ErrorText(job), "");
}

TEST(Job, KeepsItsTypeWithoutAnyOutsideStorage) {
    Job first;
    Job second;
    first.SetJobType(7);
    second.SetJobType(-3);
    // The argument keeps 99, so the type comes from the job itself and nothing is written out.
    long unused = 99;
    EXPECT_EQ(first.GetJobType(&unused), 7);
    EXPECT_EQ(second.GetJobType(), -3);
    EXPECT_EQ(unused, 99);
}

TEST(Job, ErrorTextLongerThanItsFieldIsCutAndTerminated) {
    Job job;
    job.SetJobIdentifier(5);
    const std::string longText(600, 'x');
    job.SetJobErrorString(longText.c_str());
    EXPECT_EQ(ErrorText(job), std::string(kJobErrorTextSize - 1, 'x'));
    EXPECT_EQ(job.GetJobIdentifier(), 5);  // the field after the text is intact
}

TEST(Job, ErrorTextIsCutToTheCallersBuffer) {
    Job job;
    job.SetJobErrorString("VIDAVAD ERROR in Memory Allocation");
    char small[8];
    // The '#' fill would show a missing terminator; 8 bytes hold 7 characters and the terminator.
    std::memset(small, '#', sizeof small);
    job.GetJobErrorString(small, sizeof small);
    EXPECT_STREQ(small, "VIDAVAD");
}

TEST(Job, ClearedErrorTextIsOneSpaceAndNullTextIsEmpty) {
    Job job;
    job.SetJobErrorString("failure");
    job.clearJobErrorString();
    // Clearing leaves one space, while a null text leaves an empty string.
    EXPECT_EQ(ErrorText(job), " ");
    job.SetJobErrorString(nullptr);
    EXPECT_EQ(ErrorText(job), "");
}

// A foreman watches its running jobs through the signal; a copy is not watched.
TEST(Job, OnlyAFailedStatusRaisesTheFailureSignalAndCopiesHaveNone) {
    std::atomic<bool> failed{false};
    Job job;
    job.SetFailureSignal(&failed);
    for (_JobStatus_t_ status : {kJobReady, kJobRunning, kJobDone}) job.SetJobStatus(status);
    EXPECT_FALSE(failed.load());
    // The copy is made after the signal is set, yet its failure does not raise it.
    Job copy(job);
    copy.SetJobStatus(kJobFailed);
    EXPECT_FALSE(failed.load());
    job.SetJobStatus(kJobFailed);
    EXPECT_TRUE(failed.load());
    failed = false;
    // A null signal detaches the job, so a later failure is not reported.
    job.SetFailureSignal(nullptr);
    job.SetJobStatus(kJobFailed);
    EXPECT_FALSE(failed.load());
}

}  // namespace
