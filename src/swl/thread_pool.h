// A first-in-first-out task queue served by a resizable set of threads (at
// most 32), with a task object on which the owner waits.
#ifndef VOG_SWL_THREAD_POOL_H
#define VOG_SWL_THREAD_POOL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace swl {

class thread_pool;
class thread_wrapper;

void thread_main(thread_wrapper* self);

// One queued call fn(arg). A task ends either done (its function ran) or
// cancelled (it can no longer run: dropped from the queue when the pool lost
// its threads, or never queued). Waits end in both cases.
class thread_task {
public:
    thread_task(void* (*fn)(void*), void* arg);
    // Waits until the task is done or cancelled; a task whose last handle
    // goes away has always reached one of the two.
    ~thread_task();

    thread_task(const thread_task&) = delete;
    thread_task& operator=(const thread_task&) = delete;

    // True when the function ran to its end; false when the task was
    // cancelled or the function threw.
    bool wait();

    // Waits as wait() does and returns the function's result (null when it
    // did not run to its end).
    void* get();

private:
    friend class thread_pool;
    friend void thread_main(thread_wrapper* self);

    void run();
    void cancel();
    void finish(void* result, bool ran);

    void* (*m_fn)(void*);
    void* m_arg;
    void* m_result = nullptr;
    int32_t m_done = 0;  // 1 once done or cancelled
    bool m_ran = false;
    std::mutex m_mutex;
    std::condition_variable m_cond;
};

// One pool thread.
class thread_wrapper {
public:
    thread_wrapper(unsigned long index, thread_pool* pool);
    // Joins the thread, which must have been told to stop. A join that fails
    // detaches the thread instead of cancelling it: a stopped thread leaves by
    // itself once its current task is done.
    ~thread_wrapper();

    thread_wrapper(const thread_wrapper&) = delete;
    thread_wrapper& operator=(const thread_wrapper&) = delete;

    bool created() const { return m_created; }
    unsigned long index() const { return m_index; }

private:
    friend class thread_pool;
    friend void thread_main(thread_wrapper* self);

    unsigned long m_index;
    thread_pool* m_pool;
    int32_t m_stop = 0;  // guarded by the pool mutex
    std::atomic<bool> m_stopping{false};  // m_stop, for a thread that polls without the mutex
    std::thread m_thread;
    bool m_created = false;
};

// Resizing (set_threads, add_threads, sub_threads, destruction) is done by the
// owner only, one call at a time; add_task may be called from any thread.
class thread_pool {
public:
    static constexpr unsigned long kMaxThreads = 32;

    thread_pool();
    // Stops every thread after its current task, joins them all and cancels
    // the tasks still queued.
    ~thread_pool();

    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    // Only threads that really started are counted.
    unsigned long num_threads() const { return m_count; }

    // Processors online.
    static int32_t num_cores();

    // Brings the pool to n threads (at most 32) and returns the new count,
    // which is lower when threads failed to start. Shrinking waits for the
    // tasks the stopped threads are running; shrinking to 0 cancels the
    // tasks still queued.
    unsigned long set_threads(unsigned long n);

    // Adds k threads, or as many as fit under the limit; true when every one
    // of them started.
    bool add_threads(unsigned long k);

    // Stops and removes the last k threads; false (and nothing changed) when
    // the pool has fewer than k.
    bool sub_threads(unsigned long k);

    // Queues fn(arg) and returns its task; an empty handle when the task could
    // not be queued (no thread to run it, or no memory).
    std::shared_ptr<thread_task> add_task(void* (*fn)(void*), void* arg);

    // Queues fn(args[i]) for i = 0 .. count-1 under one lock and wakes the
    // threads at once; answers how many were queued, always the first ones
    // (0 when no thread serves the queue or memory ran out). A caller that
    // hands out a burst this way meets the threads that take the tasks on
    // the lock once, not once per task. No handles: the caller learns of the
    // ends from the tasks themselves.
    size_t add_tasks(void* (*fn)(void*), void* const* args, size_t count);

    // Waits for every task in vector order. True for an empty vector or when
    // every task ran; false when a handle is empty or a task did not run.
    bool wait_all(std::vector<std::shared_ptr<thread_task>>& tasks);

    // For tests that must act once a stop is under way: every stop (shrink
    // or destruction) that removes threads calls hook(arg) after it has told
    // them to go and cancelled what no thread remains for, before it waits
    // for them; what happens to each task is settled by then. The hook must
    // not allocate or resize the pool. Null (none) unless set; owner only.
    void set_stop_hook_for_test(void (*hook)(void*), void* arg) noexcept {
        m_stop_hook = hook;
        m_stop_hook_arg = arg;
    }

private:
    friend void thread_main(thread_wrapper* self);

    unsigned long grow(unsigned long k);
    // Takes the queue's lock for a thread that has seen tasks queued: polls
    // it a while before blocking, since the holder is most likely queuing or
    // taking a task, and a thread put to sleep on the lock costs a wake-up.
    void lock_for_task();
    void shrink_to(unsigned long n) noexcept;

    unsigned long m_count = 0;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::shared_ptr<thread_task>> m_queue;          // guarded by m_mutex
    std::atomic<size_t> m_queued{0};  // m_queue.size(), for threads that poll without the mutex
    std::vector<std::shared_ptr<thread_wrapper>> m_threads;    // owner only
    unsigned long m_serving = 0;  // threads not told to stop; guarded by m_mutex
    void (*m_stop_hook)(void*) = nullptr;  // owner only
    void* m_stop_hook_arg = nullptr;
};

// The process-wide single pool. Not used by the codec itself.
// 0 when created, 1 when it already existed, -1 when out of memory.
int threadpool_init();
thread_pool* threadpool();
void threadpool_deinit();

}  // namespace swl

#endif
