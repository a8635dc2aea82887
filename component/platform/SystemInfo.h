// System control values of the host platform stand-in. Only "hw.ncpu" is
// known; where its value comes from can be replaced, so callers can be tested
// with any processor count or a failing read.
#ifndef VOG_COMPONENT_PLATFORM_SYSTEMINFO_H
#define VOG_COMPONENT_PLATFORM_SYSTEMINFO_H

#include <cstddef>
#include <cstdint>

namespace host {

// 0 and the value on success; -1 for an unknown name, a wrong size or a
// failing source.
int SystemControlByName(const char* name, void* value, size_t* size);

// Returns 0 and the count, or -1. Null restores the machine's own count.
using ProcessorCountSource = int (*)(int32_t* count);
void SetProcessorCountSource(ProcessorCountSource source);

}  // namespace host

#endif
