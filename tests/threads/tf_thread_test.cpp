/*
 * Checks the thread handle functions and the thread_impl object against a body held at a
 * manual-reset gate, so each test decides when the body may finish. A timed wait answers 0 while
 * the body still runs and 1 once it has ended, and a negative time waits without limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "threads/TF_Thread.h"

namespace tf_thread_test {

// The body waits for a gate, then counts.
struct GatedBody {
    dummy_EventObj_type* gate = TF_CreateEvent(true, false);
    std::atomic<int> runs{0};
    ~GatedBody() { TF_DestroyEvent(gate); }

    // Blocks until the test sets the gate, so runs counts finished bodies; no test checks the
    // return value.
    static int Run(void* self) {
        auto* body = static_cast<GatedBody*>(self);
        TF_WaitForEvent(body->gate);
        ++body->runs;
        return 42;
    }
};

TEST(TFThread, ShortWaitTimesOutWhileTheBodyRunsAndALaterWaitJoins) {
    GatedBody body;
    void* thread = TF_CreateThread(&GatedBody::Run, &body);
    ASSERT_TRUE(static_cast<thread_impl*>(thread)->started());
    EXPECT_EQ(TF_WaitForThread(thread, 10), 0);
    EXPECT_EQ(body.runs.load(), 0);
    TF_SetEvent(body.gate);
    EXPECT_EQ(TF_WaitForThread(thread, -1), 1);
    EXPECT_EQ(body.runs.load(), 1);
    // Already joined: answers at once, and never joins twice.
    EXPECT_EQ(TF_WaitForThread(thread, 0), 1);
    TF_DestroyThread(thread);
}

// Destroying a thread that nobody waited for still lets the body finish, since runs is 1 right
// after the call.
TEST(TFThread, DestroyingAThreadNobodyWaitedForJoinsItFirst) {
    GatedBody body;
    void* thread = TF_CreateThread(&GatedBody::Run, &body);
    TF_SetEvent(body.gate);
    TF_DestroyThread(thread);
    EXPECT_EQ(body.runs.load(), 1);
}

// A null handle answers 0 and destroy accepts it; a null body still gives a thread that can be
// waited for and answers 1.
TEST(TFThread, NullHandleAndNullBody) {
    EXPECT_EQ(TF_WaitForThread(nullptr, -1), 0);
    TF_DestroyThread(nullptr);
    void* thread = TF_CreateThread(nullptr, nullptr);
    EXPECT_EQ(TF_WaitForThread(thread, -1), 1);
    TF_DestroyThread(thread);
}

TEST(TFThread, BodyThatThrowsStillEndsTheWait) {
    void* thread = TF_CreateThread([](void*) -> int { throw std::runtime_error("body"); }, nullptr);
    EXPECT_EQ(TF_WaitForThread(thread, -1), 1);
    TF_DestroyThread(thread);
}

TEST(TFThread, PriorityChangeAlwaysReportsSuccess) {
    GatedBody body;
    void* thread = TF_CreateThread(&GatedBody::Run, &body);
    for (int priority : {-20, 0, 99}) {
        EXPECT_EQ(TF_SetThreadPriority(thread, priority), 1);
        EXPECT_EQ(TF_SetThreadPriority(nullptr, priority), 1);
    }
    TF_SetEvent(body.gate);
    TF_WaitForThread(thread, -1);
    TF_DestroyThread(thread);
}

TEST(TFThread, ThreadObjectWaitsLikeTheHandleFunctions) {
    GatedBody body;
    thread_impl thread(&GatedBody::Run, &body);
    EXPECT_TRUE(thread.started());
    EXPECT_EQ(thread.wait_for(0), 0);
    TF_SetEvent(body.gate);
    EXPECT_EQ(thread.wait_for(-1), 1);
    EXPECT_EQ(body.runs.load(), 1);
}

}  // namespace
