// The test process's own threads: how many there are, and a watchdog that
// ends the process when a call under test does not return in time, so that
// a hang fails its test at once instead of holding up the suite.
#ifndef VOG_TESTS_SUPPORT_PROCESSTHREADS_H
#define VOG_TESTS_SUPPORT_PROCESSTHREADS_H

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vogtest {

// Threads of this process, from /proc/self/task; 0 when it cannot be read.
inline size_t ProcessThreadCount() {
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return 0;
    size_t count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count;
}

// The thread count to compare with after a call under test: taken once a
// thread has been started and joined, since a sanitizer's runtime starts a
// helper thread of its own with the process's first thread, and once that
// thread is no longer listed, as a joined thread may be for a moment.
inline size_t BaselineThreadCount() {
    pid_t tid = 0;
    std::thread([&tid] { tid = pid_t(syscall(SYS_gettid)); }).join();
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld", long(tid));
    for (int i = 0; i < 1000 && access(path, F_OK) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ProcessThreadCount();
}

// The thread count once it is `expected`, or after a second of waiting: a
// joined thread may be listed a moment after its join returned.
inline size_t SettledThreadCount(size_t expected) {
    size_t count = ProcessThreadCount();
    for (int i = 0; i < 200 && count != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        count = ProcessThreadCount();
    }
    return count;
}

// Ends the process with a message when a watched call does not return
// within its time. One thread watches call after call, so that each call of
// a long run has the limit to itself.
class Watchdog {
public:
    // Watches nothing until Watch.
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Run(); }) {}
    // Watches `what` until destroyed.
    Watchdog(const char* what, std::chrono::seconds limit) : Watchdog(limit) { Watch(what); }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        cond_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Times `call` from now until Release; `context`, when not null, says
    // in the message what the call was part of. Both must outlive the
    // watch. Allocates nothing, so it may be called while allocations fail.
    void Watch(const char* call, const char* context = nullptr) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            call_ = call;
            context_ = context;
            deadline_ = std::chrono::steady_clock::now() + limit_;
            ++watch_;
        }
        cond_.notify_all();
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            call_ = nullptr;
            ++watch_;
        }
        cond_.notify_all();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (call_ == nullptr) {
                cond_.wait(lock);
                continue;
            }
            const uint64_t watch = watch_;
            if (cond_.wait_until(lock, deadline_, [&] { return done_ || watch_ != watch; })) continue;
            std::fprintf(stderr, "%s did not return within %lld s%s%s%s\n", call_,
                         static_cast<long long>(limit_.count()), context_ ? " (" : "", context_ ? context_ : "",
                         context_ ? ")" : "");
            std::fflush(stderr);
            std::abort();
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable cond_;
    bool done_ = false;
    const char* call_ = nullptr;
    const char* context_ = nullptr;
    std::chrono::steady_clock::time_point deadline_;
    uint64_t watch_ = 0;
    std::thread thread_;  // last: starts once the members it reads are made
};

}  // namespace vogtest

#endif
