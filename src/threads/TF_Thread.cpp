// Threads of the thread layer on POSIX threads.
#include "threads/TF_Thread.h"

thread_impl::thread_impl(int (*fn)(void*), void* arg)
    : m_fn(fn), m_arg(arg), m_done(TF_CreateEvent(true, false)) {
    m_started = pthread_create(&m_thread, nullptr, &thread_impl::ThreadProc, this) == 0;
    // Nothing will ever set the event of a thread that did not start, so waits
    // on it must end at once.
    if (!m_started) TF_SetEvent(m_done);
}

thread_impl::~thread_impl() {
    // Freeing the record under a running thread would leave it writing freed
    // memory, so a thread nobody has joined is waited for here.
    if (m_started && !m_joined) wait_for(-1);
    TF_DestroyEvent(m_done);
}

void* thread_impl::ThreadProc(void* record) {
    auto* self = static_cast<thread_impl*>(record);
    if (self->m_fn != nullptr) {
        try {
            self->m_fn(self->m_arg);
        } catch (...) {
            // The result is discarded anyway; an escaping exception would end
            // the process and leave every waiter without its done event.
        }
    }
    TF_SetEvent(self->m_done);
    return nullptr;
}

int thread_impl::wait_for(int milliseconds) {
    if (!m_started || m_joined) return 1;
    if (TF_WaitForEventTimed(m_done, milliseconds) == 0) return 0;
    // The body has returned, so the thread is about to end. A join fails only
    // for reasons a retry cannot cure (the thread is no longer joinable), so
    // it is tried once and the wait is over either way.
    pthread_join(m_thread, nullptr);
    m_joined = true;
    return 1;
}

void* TF_CreateThread(int (*fn)(void*), void* arg) { return new thread_impl(fn, arg); }

int TF_WaitForThread(void* thread, int milliseconds) {
    if (thread == nullptr) return 0;
    return static_cast<thread_impl*>(thread)->wait_for(milliseconds);
}

void TF_DestroyThread(void* thread) { delete static_cast<thread_impl*>(thread); }

int TF_SetThreadPriority(void*, int) { return 1; }
