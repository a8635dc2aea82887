/*
 * Keeps a process-wide ready flag that Init sets with release ordering and IsInitialized reads
 * with acquire ordering.
 */
#include "encoder/HDHighPerformanceroutines.h"

#include <atomic>

namespace {
std::atomic<bool> routinesReady{false};
}

int32_t HDHighPerformanceroutines::Init() {
    routinesReady.store(true, std::memory_order_release);
    return 0;
}

bool HDHighPerformanceroutines::IsInitialized() { return routinesReady.load(std::memory_order_acquire); }
