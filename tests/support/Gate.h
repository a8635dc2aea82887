// A manual-reset gate for holding a thread until the test lets it go.
#ifndef VOG_TEST_SUPPORT_GATE_H
#define VOG_TEST_SUPPORT_GATE_H

#include <condition_variable>
#include <mutex>

namespace vogtest {

class Gate {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        cond_.notify_all();
    }
    void pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        cond_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    bool open_ = false;
};

}  // namespace vogtest

#endif
