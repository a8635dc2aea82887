// The component's exported entry and its selector tables.
#ifndef VOG_COMPONENT_COMPONENTDISPATCH_H
#define VOG_COMPONENT_COMPONENTDISPATCH_H

#include <cstdint>

#include "TarnGlobals.h"
#include "platform/ComponentCalls.h"

#define TARN_EXPORT __attribute__((visibility("default")))

// The only symbol the library exports. `storage` is the instance's
// TARN_GlobalsRecord (null before open).
extern "C" TARN_EXPORT host::ComponentResult TARN_ComponentDispatch(host::ComponentParameters* params,
                                                                    void* storage);

namespace tarn {

// What a table entry does: delegate to the base codec, answer noErr without a
// call, answer badComponentSelector, or call its handler.
enum DispatchMarker : uint32_t {
    kDispatchDelegate = 0,
    kDispatchCall = 1,
    kDispatchNoErr = 0xFFFFFFFEu,
    kDispatchBadSelector = 0xFFFFFFFFu,
};

struct ComponentDispatchEntry {
    uint32_t marker;
    host::ComponentThunk handler;
    host::ProcInfoType procInfo;
};

struct ComponentRangeDispatch {
    uint16_t count;
    uint16_t zero;
    const ComponentDispatchEntry* table;
};

// Ranges: component selectors -6..-1, then selectors whose high byte is 0, 1, 2.
extern const ComponentRangeDispatch cdhRangeDispatch[4];

// The entry a selector reaches, or null when it is delegated for lying
// outside every range.
const ComponentDispatchEntry* LookUpSelector(const ComponentRangeDispatch* ranges, int16_t selector);

// The dispatcher over any table, for TARN_ComponentDispatch and its tests.
host::ComponentResult DispatchSelector(const ComponentRangeDispatch* ranges, host::ComponentParameters* params,
                                       TARN_GlobalsRecord* storage);

}  // namespace tarn

#endif
