// Task thread pool.
#include "swl/thread_pool.h"

#include <emmintrin.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "threads/SpinWait.h"

namespace swl {

// --- thread_task --------------------------------------------------------------

thread_task::thread_task(void* (*fn)(void*), void* arg) : m_fn(fn), m_arg(arg) {}

thread_task::~thread_task() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_done != 0; });
}

bool thread_task::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_done != 0; });
    return m_ran;
}

void* thread_task::get() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_done != 0; });
    return m_result;
}

void thread_task::finish(void* result, bool ran) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_result = result;
    m_ran = ran;
    m_done = 1;
    m_cond.notify_all();
}

void thread_task::run() {
    void* result = nullptr;
    bool ran = false;
    try {
        result = m_fn(m_arg);
        ran = true;
    } catch (...) {
        // Reported through wait(); a pool thread must not end the process.
    }
    finish(result, ran);
}

void thread_task::cancel() { finish(nullptr, false); }

// --- thread_wrapper -----------------------------------------------------------

thread_wrapper::thread_wrapper(unsigned long index, thread_pool* pool)
    : m_index(index), m_pool(pool) {
    try {
        m_thread = std::thread(thread_main, this);
        m_created = true;
    } catch (...) {
        // No thread (or no memory for its start, or for the error's text).
        m_created = false;
    }
}

thread_wrapper::~thread_wrapper() {
    if (!m_thread.joinable()) return;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
        return;
    }
    try {
        m_thread.join();
    } catch (...) {
        // Also a failed join whose error could not be built for lack of memory.
        m_thread.detach();
    }
}

void thread_main(thread_wrapper* self) {
    thread_pool* pool = self->m_pool;
    for (;;) {
        std::shared_ptr<thread_task> task;
        {
            // A thread that polled its way here has seen a task queued.
            if (pool->m_queued.load(std::memory_order_relaxed) != 0) pool->lock_for_task();
            else pool->m_mutex.lock();
            std::unique_lock<std::mutex> lock(pool->m_mutex, std::adopt_lock);
            pool->m_cond.wait(lock, [&] { return self->m_stop != 0 || !pool->m_queue.empty(); });
            // Stop before queue: a stopped thread leaves even when tasks wait;
            // the threads that remain serve them.
            if (self->m_stop != 0) return;
            task = std::move(pool->m_queue.front());
            pool->m_queue.pop_front();
            pool->m_queued.store(pool->m_queue.size(), std::memory_order_relaxed);
        }
        task->run();
        task.reset();
        // Tasks come in bursts (the rows of a picture, then the next
        // picture's): a thread that has just run one polls for the next a
        // little while before it sleeps and has to be woken.
        vog::SpinUntil(
            [pool, self] {
                return pool->m_queued.load(std::memory_order_relaxed) != 0 ||
                       self->m_stopping.load(std::memory_order_relaxed);
            },
            vog::kWorkerSpin);
    }
}

// --- thread_pool --------------------------------------------------------------

thread_pool::thread_pool() = default;

void thread_pool::lock_for_task() {
    for (int polls = 0; polls < 256; ++polls) {
        if (m_mutex.try_lock()) return;
        _mm_pause();
    }
    m_mutex.lock();
}

thread_pool::~thread_pool() { shrink_to(0); }

int32_t thread_pool::num_cores() { return static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN)); }

unsigned long thread_pool::grow(unsigned long k) {
    if (k > kMaxThreads - m_count) k = kMaxThreads - m_count;
    unsigned long started = 0;
    try {
        // Reserved first: a started thread must never be lost to a failed append.
        m_threads.reserve(m_count + k);
        for (unsigned long i = 0; i < k; ++i) {
            auto wrapper = std::make_shared<thread_wrapper>(m_threads.size(), this);
            // A thread that did not start would never serve the queue; it is
            // neither listed nor counted.
            if (!wrapper->created()) continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_serving;
            }
            m_threads.push_back(std::move(wrapper));
            m_count = m_threads.size();
            ++started;
        }
    } catch (const std::bad_alloc&) {
    }
    return started;
}

// Allocates nothing, since it runs in the destructor: memory may have run
// out, and a stop that failed half-way would leave threads waiting for
// work that are then joined for ever.
void thread_pool::shrink_to(unsigned long n) noexcept {
    if (n >= m_count) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (unsigned long i = n; i < m_threads.size(); ++i) {
            m_threads[i]->m_stop = 1;
            m_threads[i]->m_stopping.store(true, std::memory_order_relaxed);
        }
        m_serving = n;
        if (n == 0) {
            // Nobody is left to run them: cancelled, their waits end. Taken
            // from the queue one at a time, since a spare queue to swap
            // with would be an allocation.
            while (!m_queue.empty()) {
                std::shared_ptr<thread_task> task = std::move(m_queue.front());
                m_queue.pop_front();
                task->cancel();
            }
        }
        m_queued.store(m_queue.size(), std::memory_order_relaxed);
        m_cond.notify_all();
    }
    if (m_stop_hook != nullptr) m_stop_hook(m_stop_hook_arg);
    // Each release joins its thread after the task it is running.
    while (m_threads.size() > n) m_threads.pop_back();
    m_count = m_threads.size();
}

unsigned long thread_pool::set_threads(unsigned long n) {
    if (n > kMaxThreads) n = kMaxThreads;
    if (n > m_count) {
        grow(n - m_count);
    } else {
        shrink_to(n);
    }
    return m_count;
}

bool thread_pool::add_threads(unsigned long k) {
    unsigned long wanted = k > kMaxThreads - m_count ? kMaxThreads - m_count : k;
    return grow(wanted) == wanted;
}

bool thread_pool::sub_threads(unsigned long k) {
    if (k > m_count) return false;
    unsigned long before = m_count;
    shrink_to(m_count - k);
    return m_count == before - k;
}

std::shared_ptr<thread_task> thread_pool::add_task(void* (*fn)(void*), void* arg) {
    if (fn == nullptr) return {};
    std::shared_ptr<thread_task> task;
    try {
        task = std::make_shared<thread_task>(fn, arg);
    } catch (const std::bad_alloc&) {
        return {};
    }
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_serving != 0) {
            try {
                m_queue.push_back(task);
                m_queued.store(m_queue.size(), std::memory_order_relaxed);
                queued = true;
                m_cond.notify_one();
            } catch (const std::bad_alloc&) {
            }
        }
    }
    if (!queued) {
        task->cancel();
        return {};
    }
    return task;
}

size_t thread_pool::add_tasks(void* (*fn)(void*), void* const* args, size_t count) {
    if (fn == nullptr || args == nullptr || count == 0) return 0;
    std::vector<std::shared_ptr<thread_task>> made;
    try {
        made.reserve(count);
        for (size_t i = 0; i < count; ++i) made.push_back(std::make_shared<thread_task>(fn, args[i]));
    } catch (const std::bad_alloc&) {
    }
    size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_serving != 0) {
            try {
                for (; queued < made.size(); ++queued) m_queue.push_back(made[queued]);
            } catch (const std::bad_alloc&) {
            }
            m_queued.store(m_queue.size(), std::memory_order_relaxed);
        }
    }
    // After the lock is let go: a woken thread's first step is to take it, and
    // a waker put off its processor by the wake-up must not be holding it.
    if (queued > 1) m_cond.notify_all();
    else if (queued == 1) m_cond.notify_one();
    // The tasks that did not make it end cancelled, so that nothing waits on them.
    for (size_t i = queued; i < made.size(); ++i) made[i]->cancel();
    return queued;
}

bool thread_pool::wait_all(std::vector<std::shared_ptr<thread_task>>& tasks) {
    // Every task is waited for, even after a failure, so that no task is
    // still running when the caller looks at what the tasks wrote.
    bool allRan = true;
    for (auto& task : tasks) {
        if (!task || !task->wait()) allRan = false;
    }
    return allRan;
}

// --- the single pool ----------------------------------------------------------

namespace {
std::mutex single_pool_mutex;
std::atomic<thread_pool*> single_pool{nullptr};
}  // namespace

int threadpool_init() {
    std::lock_guard<std::mutex> lock(single_pool_mutex);
    if (single_pool.load() != nullptr) return 1;
    thread_pool* pool = new (std::nothrow) thread_pool;
    if (pool == nullptr) return -1;
    single_pool.store(pool);
    return 0;
}

thread_pool* threadpool() { return single_pool.load(); }

void threadpool_deinit() {
    std::lock_guard<std::mutex> lock(single_pool_mutex);
    delete single_pool.exchange(nullptr);
}

}  // namespace swl
