/*
 * Checks thread_pool from the outside: resizing within its 32-thread limit, first-in-first-out
 * order on one thread, bursts added with add_tasks, tasks that throw, and what happens to queued
 * tasks when the last thread goes. Tests hold pool threads on a Gate so that later tasks stay
 * queued, and they count runs with atomics or the Finished counter. add_task returns a shared
 * thread_task whose wait tells whether it ran to its end and whose get gives its return value, and
 * wait_all combines the waits of a list. The last test covers the process-wide pool between
 * threadpool_init and threadpool_deinit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/Gate.h"
#include "swl/thread_pool.h"

namespace thread_pool_test {

using swl::thread_pool;
using swl::thread_task;
using TaskList = std::vector<std::shared_ptr<thread_task>>;

using vogtest::Gate;

// Blocks the pool thread until the test opens the gate, keeping that thread busy.
void* PassGate(void* gate) {
    static_cast<Gate*>(gate)->pass();
    return gate;
}

// Each run adds one, so a count above 1 would show a task that ran twice.
void* Count(void* counter) {
    ++*static_cast<std::atomic<int>*>(counter);
    return counter;
}

// One call in a resize sequence, with the result and the thread count expected after it.
struct ResizeStep {
    enum Kind { kSet, kAdd, kSub } kind;
    unsigned long argument;
    unsigned long expectedResult;  // new count for kSet, 1/0 for add and sub
    unsigned long expectedCount;
};

// Names a step in test output as its kind followed by its argument, such as set48.
void PrintTo(const ResizeStep& step, std::ostream* os) {
    static const char* const names[] = {"set", "add", "sub"};
    *os << names[step.kind] << step.argument;
}

class ThreadPoolResize : public ::testing::TestWithParam<std::vector<ResizeStep>> {};

TEST_P(ThreadPoolResize, StaysWithinItsLimit) {
    thread_pool pool;
    for (const ResizeStep& step : GetParam()) {
        unsigned long result = 0;
        switch (step.kind) {
            case ResizeStep::kSet: result = pool.set_threads(step.argument); break;
            case ResizeStep::kAdd: result = pool.add_threads(step.argument); break;
            case ResizeStep::kSub: result = pool.sub_threads(step.argument); break;
        }
        EXPECT_EQ(result, step.expectedResult);
        EXPECT_EQ(pool.num_threads(), step.expectedCount);
    }
    // Whatever size it ended at, it still serves tasks.
    if (pool.num_threads() != 0) {
        std::atomic<int> counter{0};
        TaskList tasks{pool.add_task(Count, &counter), pool.add_task(Count, &counter)};
        EXPECT_TRUE(pool.wait_all(tasks));
        EXPECT_EQ(counter.load(), 2);
    }
}

// The pool caps at 32 threads. Setting 48 or 40 gives 32; adding 10 to 30 succeeds but stops at
// 32; adding at 32 still reports 1 with no change. Subtracting 4 from 3 fails and leaves 3, and
// subtracting 3 reaches 0, from which the pool can grow again.
INSTANTIATE_TEST_SUITE_P(
    Steps, ThreadPoolResize,
    ::testing::Values(
        std::vector<ResizeStep>{{ResizeStep::kSet, 48, 32, 32},
                                {ResizeStep::kSet, 40, 32, 32},
                                {ResizeStep::kSet, 4, 4, 4},
                                {ResizeStep::kSet, 0, 0, 0}},
        std::vector<ResizeStep>{{ResizeStep::kSet, 30, 30, 30},
                                {ResizeStep::kAdd, 10, 1, 32},
                                {ResizeStep::kAdd, 1, 1, 32}},
        std::vector<ResizeStep>{{ResizeStep::kSet, 5, 5, 5},
                                {ResizeStep::kSub, 2, 1, 3},
                                {ResizeStep::kSub, 4, 0, 3},
                                {ResizeStep::kSub, 3, 1, 0},
                                {ResizeStep::kAdd, 2, 1, 2}}));

TEST(ThreadPool, OneThreadRunsTasksFirstInFirstOut) {
    thread_pool pool;
    ASSERT_EQ(pool.set_threads(1), 1u);
    Gate gate;
    std::vector<int> order;  // written by the one pool thread only
    struct Step {
        std::vector<int>* order;
        int value;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 5; ++i) steps.push_back({&order, i});
    auto record = [](void* arg) -> void* {
        auto* step = static_cast<Step*>(arg);
        step->order->push_back(step->value);
        return &step->value;
    };

    TaskList tasks{pool.add_task(PassGate, &gate)};  // holds the thread while the rest queue
    for (Step& step : steps) tasks.push_back(pool.add_task(record, &step));
    gate.open();
    ASSERT_TRUE(pool.wait_all(tasks));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    // get gives back each task's return value, here the address of its own step.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tasks[i + 1]->get(), &steps[i].value);
}

TEST(ThreadPool, WaitAllOnNoTasksReturnsTrue) {
    thread_pool pool;
    TaskList none;
    // An empty list has no task that failed, so the result is true.
    EXPECT_TRUE(pool.wait_all(none));
}

TEST(ThreadPool, ManyThreadsRunEveryTaskOnce) {
    thread_pool pool;
    pool.set_threads(8);
    std::vector<std::atomic<int>> counters(200);
    TaskList tasks;
    // 200 tasks over 8 threads; every counter at exactly 1 means no task ran twice or was dropped.
    for (auto& counter : counters) tasks.push_back(pool.add_task(Count, &counter));
    EXPECT_TRUE(pool.wait_all(tasks));
    for (auto& counter : counters) EXPECT_EQ(counter.load(), 1);
}

// Counts finished tasks and lets the test wait for a number of them.
class Finished {
public:
    // Notifies under the lock, so a waiter checking m_count cannot miss the change.
    void add() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_cond.notify_all();
    }
    // False when fewer than n finished within a generous while (a lost task).
    bool wait_for(int n) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate guards against spurious wakeups; the timeout turns a lost task into a
        // failure instead of a hang.
        return m_cond.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_count = 0;
};

TEST(ThreadPoolBurst, EveryTaskRunsOnceInQueueOrder) {
    thread_pool pool;
    ASSERT_EQ(pool.set_threads(1), 1u);
    Gate gate;
    Finished finished;
    std::vector<int> order;  // written by the one pool thread only
    struct Step {
        std::vector<int>* order;
        Finished* finished;
        int value;
    };
    std::vector<Step> steps;
    // 40 steps split 25 and 15 across two add_tasks calls, so the order has to carry over from one
    // burst to the next.
    for (int i = 0; i < 40; ++i) steps.push_back({&order, &finished, i});
    std::vector<void*> args;
    for (Step& step : steps) args.push_back(&step);
    auto record = [](void* arg) -> void* {
        auto* step = static_cast<Step*>(arg);
        step->order->push_back(step->value);
        step->finished->add();
        return arg;
    };

    TaskList held{pool.add_task(PassGate, &gate)};  // the burst queues behind it
    // add_tasks returns how many tasks it queued; each task takes its own entry of the argument
    // array.
    EXPECT_EQ(pool.add_tasks(record, args.data(), 25), 25u);
    EXPECT_EQ(pool.add_tasks(record, args.data() + 25, 15), 15u);
    gate.open();
    // add_tasks gives no task handles, so completion is counted through Finished.
    ASSERT_TRUE(finished.wait_for(40));
    // The gate task is the only handle; waiting on it makes sure it has ended before the pool is
    // destroyed.
    ASSERT_TRUE(pool.wait_all(held));
    std::vector<int> expected;
    for (int i = 0; i < 40; ++i) expected.push_back(i);
    EXPECT_EQ(order, expected);
}

// Every task of a burst must be under way at the same time before any can
// end: a burst that woke one sleeping thread instead of all would never end.
TEST(ThreadPoolBurst, WakesEverySleepingThreadAtOnce) {
    constexpr int kThreads = 6;
    thread_pool pool;
    ASSERT_EQ(pool.set_threads(kThreads), static_cast<unsigned long>(kThreads));
    struct Meeting {
        std::mutex mutex;
        std::condition_variable cond;
        int arrived = 0;
        bool allMet = true;
        Finished finished;
    } meeting;
    auto meet = [](void* arg) -> void* {
        auto* m = static_cast<Meeting*>(arg);
        {
            std::unique_lock<std::mutex> lock(m->mutex);
            ++m->arrived;
            m->cond.notify_all();
            // A task that waits 20 s without all six arriving marks allMet false rather than
            // blocking its thread for ever.
            if (!m->cond.wait_for(lock, std::chrono::seconds(20), [m] { return m->arrived >= kThreads; }))
                m->allMet = false;
        }
        m->finished.add();
        return arg;
    };
    // Six tasks sharing one argument, one for each thread.
    std::vector<void*> args(kThreads, &meeting);
    for (int round = 0; round < 3; ++round) {
        // Long enough for every thread to stop polling and go to sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard<std::mutex> lock(meeting.mutex);
            // arrived is reset before each burst, under the mutex the tasks use.
            meeting.arrived = 0;
        }
        ASSERT_EQ(pool.add_tasks(meet, args.data(), args.size()), args.size());
        // finished counts across rounds, so round r waits for 6 * (r + 1) tasks.
        ASSERT_TRUE(meeting.finished.wait_for(kThreads * (round + 1)));
        std::lock_guard<std::mutex> lock(meeting.mutex);
        EXPECT_TRUE(meeting.allMet) << "round " << round;
    }
}

TEST(ThreadPoolBurst, QueuesNothingWithoutThreadsOrWork) {
    thread_pool pool;
    std::atomic<int> counter{0};
    void* args[2] = {&counter, &counter};
    // Without threads nothing is queued; with two threads a null function, a null argument array
    // or a count of 0 still queues nothing.
    EXPECT_EQ(pool.add_tasks(Count, args, 2), 0u);
    ASSERT_EQ(pool.set_threads(2), 2u);
    EXPECT_EQ(pool.add_tasks(nullptr, args, 2), 0u);
    EXPECT_EQ(pool.add_tasks(Count, nullptr, 2), 0u);
    EXPECT_EQ(pool.add_tasks(Count, args, 0), 0u);
    pool.set_threads(0);  // joins the threads: nothing may have run
    EXPECT_EQ(counter.load(), 0);
}

TEST(ThreadPool, PoolWithoutThreadsQueuesNothing) {
    thread_pool pool;
    std::atomic<int> counter{0};
    TaskList tasks{pool.add_task(Count, &counter)};
    // A pool without threads gives a null task rather than one that would never run.
    EXPECT_EQ(tasks[0], nullptr);
    // wait_all reports false for a list holding a null task.
    EXPECT_FALSE(pool.wait_all(tasks));
    pool.set_threads(1);
    // A null function is refused as well.
    EXPECT_EQ(pool.add_task(nullptr, nullptr), nullptr);
}

TEST(ThreadPool, TaskThatThrowsReportsFalseAndThePoolGoesOn) {
    thread_pool pool;
    pool.set_threads(1);
    std::atomic<int> counter{0};
    TaskList tasks{pool.add_task([](void*) -> void* { throw std::runtime_error("task"); }, nullptr),
                   pool.add_task(Count, &counter)};
    // The throw stays inside the pool: the task reports false, its get gives null, and the same
    // thread goes on to run the next task.
    EXPECT_FALSE(pool.wait_all(tasks));
    EXPECT_EQ(tasks[0]->get(), nullptr);
    EXPECT_TRUE(tasks[1]->wait());
    EXPECT_EQ(counter.load(), 1);
}

// The pool loses its last thread while one task runs and two wait in the queue.
enum class Loss { kShrinkToZero, kDestroy };

void PrintTo(Loss loss, std::ostream* os) { *os << (loss == Loss::kShrinkToZero ? "shrink_to_zero" : "destroy"); }

class ThreadPoolLoss : public ::testing::TestWithParam<Loss> {};

// Opens `entered`, then waits for `gate`.
struct HeldTask {
    // entered tells the test that a thread has taken this task; gate then keeps it running.
    Gate entered;
    Gate gate;
    static void* Run(void* self) {
        auto* held = static_cast<HeldTask*>(self);
        held->entered.open();
        held->gate.pass();
        return nullptr;
    }
};

TEST_P(ThreadPoolLoss, RunningTaskFinishesAndQueuedTasksAreCancelled) {
    auto pool = std::make_unique<thread_pool>();
    ASSERT_EQ(pool->set_threads(1), 1u);
    HeldTask held;
    Gate& gate = held.gate;
    std::atomic<int> counter{0};
    TaskList tasks{pool->add_task(HeldTask::Run, &held)};
    held.entered.pass();  // the thread has taken it, so the next two stay queued
    tasks.push_back(pool->add_task(Count, &counter));
    tasks.push_back(pool->add_task(Count, &counter));

    // Runs on another thread because stopping waits for the held task, which ends only once the
    // test opens the gate below.
    auto owner = std::async(std::launch::async, [&] {
        if (GetParam() == Loss::kShrinkToZero) {
            pool->set_threads(0);
        } else {
            pool.reset();
        }
    });
    // Waits end for tasks that can no longer run, while the first still runs.
    EXPECT_FALSE(tasks[1]->wait());
    EXPECT_FALSE(tasks[2]->wait());
    // Only now may the running task end, so that the stop can finish.
    gate.open();
    owner.get();
    EXPECT_TRUE(tasks[0]->wait());
    // Neither queued Count task ran.
    EXPECT_EQ(counter.load(), 0);

    if (GetParam() == Loss::kShrinkToZero) {
        // After shrinking, the pool still exists; wait_all is false because two tasks of the list
        // were cancelled.
        EXPECT_FALSE(pool->wait_all(tasks));
    }
    // The weak_ptr expiring shows that the pool keeps no reference to a cancelled task once the
    // test drops its own.
    std::weak_ptr<thread_task> cancelled = tasks[1];
    tasks.clear();  // destructors of cancelled tasks return
    EXPECT_TRUE(cancelled.expired());
}

INSTANTIATE_TEST_SUITE_P(Ways, ThreadPoolLoss, ::testing::Values(Loss::kShrinkToZero, Loss::kDestroy));

TEST(ThreadPool, ShrinkingKeepsQueuedTasksForTheRemainingThreads) {
    thread_pool pool;
    pool.set_threads(4);
    Gate gate;
    std::atomic<int> counter{0};
    TaskList held;
    for (int i = 0; i < 4; ++i) held.push_back(pool.add_task(PassGate, &gate));
    TaskList queued;
    for (int i = 0; i < 20; ++i) queued.push_back(pool.add_task(Count, &counter));
    // Shrinking runs apart from the test thread, since it may wait for threads that stay held on
    // the gate until gate.open below.
    auto owner = std::async(std::launch::async, [&] { return pool.set_threads(1); });
    gate.open();
    EXPECT_EQ(owner.get(), 1u);
    // All 20 queued tasks run on the one remaining thread, so shrinking cancels nothing while a
    // thread is left.
    EXPECT_TRUE(pool.wait_all(queued));
    EXPECT_TRUE(pool.wait_all(held));
    EXPECT_EQ(counter.load(), 20);
}

TEST(ThreadPool, ProcessorCountIsPositive) { EXPECT_GE(thread_pool::num_cores(), 1); }

TEST(ThreadPool, SinglePoolLivesFromInitToDeinit) {
    // No process-wide pool exists before threadpool_init.
    EXPECT_EQ(swl::threadpool(), nullptr);
    EXPECT_EQ(swl::threadpool_init(), 0);
    ASSERT_NE(swl::threadpool(), nullptr);
    // The pool it creates starts with no threads.
    EXPECT_EQ(swl::threadpool()->num_threads(), 0u);
    // A second init returns 1 instead of 0.
    EXPECT_EQ(swl::threadpool_init(), 1);
    swl::threadpool_deinit();
    EXPECT_EQ(swl::threadpool(), nullptr);
    // A deinit with no pool left is harmless.
    swl::threadpool_deinit();
}

}  // namespace
