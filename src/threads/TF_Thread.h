// Joinable threads whose end is signalled by an event, so that a caller can
// wait for a thread with a time-out before joining it.
#ifndef VOG_THREADS_TF_THREAD_H
#define VOG_THREADS_TF_THREAD_H

#include <pthread.h>

#include "threads/TF_Event.h"

class thread_impl {
public:
    // Starts the thread at once. When it cannot be started the object still
    // exists, with started() false and its done event already set.
    thread_impl(int (*fn)(void*), void* arg);

    // Joins a thread that has not been joined yet, then destroys the done
    // event. Must not run on the thread itself.
    ~thread_impl();

    thread_impl(const thread_impl&) = delete;
    thread_impl& operator=(const thread_impl&) = delete;

    // 0 when the time ran out (the thread keeps running and is not joined);
    // 1 once the body has returned and the join has been tried (once: a
    // failed join is not retried). A negative time waits without limit. Only
    // one thread may wait for a thread at a time.
    int wait_for(int milliseconds);

    // True when the POSIX thread was started.
    bool started() const { return m_started; }

    // Runs the body (its result is discarded), then sets the done event.
    static void* ThreadProc(void* record);

private:
    int (*m_fn)(void*);
    void* m_arg;
    pthread_t m_thread{};
    bool m_started = false;
    bool m_joined = false;
    dummy_EventObj_type* m_done;
};

// Returns a new thread record (a thread_impl) whose thread runs fn(arg).
void* TF_CreateThread(int (*fn)(void*), void* arg);

// As thread_impl::wait_for; a null handle yields 0.
int TF_WaitForThread(void* thread, int milliseconds);

// Frees the record; a thread not joined yet is waited for first.
void TF_DestroyThread(void* thread);

// Priorities are left to the system: changes nothing and reports success (1).
int TF_SetThreadPriority(void* thread, int priority);

#endif
