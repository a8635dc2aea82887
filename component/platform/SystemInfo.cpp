/*
 * Answers the "hw.ncpu" control from an atomically swapped source, which by default is the
 * machine's online processor count clamped to the int32 range.
 */
#include "platform/SystemInfo.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace host {
namespace {

int MachineProcessorCount(int32_t* count) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1) return -1;
    *count = int32_t(online > INT32_MAX ? INT32_MAX : online);
    return 0;
}

std::atomic<ProcessorCountSource> gSource{&MachineProcessorCount};

}  // namespace

int SystemControlByName(const char* name, void* value, size_t* size) {
    // The caller's size must be exactly four bytes, and the value is written only on success.
    if (!name || !value || !size || std::strcmp(name, "hw.ncpu") != 0 || *size != sizeof(int32_t)) return -1;
    int32_t count = 0;
    if (gSource.load()(&count) != 0) return -1;
    std::memcpy(value, &count, sizeof count);
    return 0;
}

void SetProcessorCountSource(ProcessorCountSource source) {
    gSource.store(source ? source : &MachineProcessorCount);
}

}  // namespace host
