#include "ComponentDispatch.h"

#include "TarnHandlers.h"
#include "platform/Status.h"

namespace tarn {
namespace {

using host::ProcInfoType;

constexpr ComponentDispatchEntry Delegate() { return {kDispatchDelegate, nullptr, 0}; }
constexpr ComponentDispatchEntry NoErr() { return {kDispatchNoErr, nullptr, 0}; }
constexpr ComponentDispatchEntry BadSelector() { return {kDispatchBadSelector, nullptr, 0}; }

// The procedure information of each row is written out as the protocol knows
// it, and checked here against the handler's own parameter types.
template <auto Handler, ProcInfoType Info>
constexpr ComponentDispatchEntry Served() {
    static_assert(host::ProcInfoOf(Handler) == Info, "procedure information does not describe the handler");
    return {kDispatchCall, &host::TypedThunk<Handler>::Call, Info};
}

constexpr ComponentDispatchEntry cdhDispatchInfo0[6] = {
    BadSelector(),                   // -6 target
    BadSelector(),                   // -5 register
    Served<TARN_Version, 0xF0>(),    // -4
    Served<TARN_CanDo, 0x2F0>(),     // -3
    Served<TARN_Close, 0x3F0>(),     // -2
    Served<TARN_Open, 0x3F0>(),      // -1
};

constexpr ComponentDispatchEntry cdhDispatchInfo1[61] = {
    Served<TARN_GetCodecInfo, 0x3F0>(),            // 0x00
    NoErr(),                                       // 0x01 compression time
    Served<TARN_GetMaxCompressionSize, 0x3EFF0>(), // 0x02
    Served<TARN_PreCompress, 0x3F0>(),             // 0x03
    Served<TARN_BandCompress, 0x3F0>(),            // 0x04
    Delegate(), Delegate(), Delegate(),            // 0x05 - 0x07
    Served<TARN_GetCompressedImageSize, 0x3FFF0>(), // 0x08
    Delegate(), Delegate(),                        // 0x09, 0x0A
    Served<TARN_RequestSettings, 0x3FF0>(),        // 0x0B
    Served<TARN_GetSettings, 0x3F0>(),             // 0x0C
    Served<TARN_SetSettings, 0x3F0>(),             // 0x0D
    Delegate(), Delegate(),                        // 0x0E, 0x0F
    BadSelector(),                                 // 0x10 image description equivalent
    Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(),  // 0x11 - 0x17
    Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(),  // 0x18 - 0x1E
    Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(),  // 0x1F - 0x25
    Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(),  // 0x26 - 0x2C
    Delegate(),                                    // 0x2D
    Served<TARN_GetDITLForSize, 0xFF0>(),          // 0x2E
    Served<TARN_DITLInstall, 0xBF0>(),             // 0x2F
    Delegate(),                                    // 0x30
    Served<TARN_DITLItem, 0x2BF0>(),               // 0x31
    Delegate(), Delegate(), Delegate(), Delegate(), Delegate(), Delegate(),  // 0x32 - 0x37
    Delegate(), Delegate(), Delegate(), Delegate(), Delegate(),              // 0x38 - 0x3C
};

constexpr ComponentDispatchEntry cdhDispatchInfo3[7] = {
    Served<TARN_Preflight, 0x3F0>(),    // 0x200
    Served<TARN_Initialize, 0x3F0>(),   // 0x201
    Served<TARN_BeginBand, 0x3FF0>(),   // 0x202
    Served<TARN_DrawBand, 0x3F0>(),     // 0x203
    NoErr(),                            // 0x204 end band
    BadSelector(),                      // 0x205 queue starting
    BadSelector(),                      // 0x206 queue stopping
};

}  // namespace

const ComponentRangeDispatch cdhRangeDispatch[4] = {
    {6, 0, cdhDispatchInfo0},
    {61, 0, cdhDispatchInfo1},
    {0, 0, nullptr},
    {7, 0, cdhDispatchInfo3},
};

const ComponentDispatchEntry* LookUpSelector(const ComponentRangeDispatch* ranges, int16_t selector) {
    if (selector < 0) {
        const int index = selector + 6;
        if (index < 0) return nullptr;
        return &ranges[0].table[index];
    }
    const int range = selector >> 8;
    const int low = selector & 0xFF;
    if (range > 2 || low >= ranges[range + 1].count) return nullptr;
    return &ranges[range + 1].table[low];
}

host::ComponentResult DispatchSelector(const ComponentRangeDispatch* ranges, host::ComponentParameters* params,
                                       TARN_GlobalsRecord* storage) {
    if (!params) return host::paramErr;
    const int16_t selector = params->what;
    host::ComponentInstance base = storage ? storage->baseCodec : nullptr;
    const ComponentDispatchEntry* entry = LookUpSelector(ranges, selector);
    if (!entry || entry->marker == kDispatchDelegate) return host::DelegateComponentCall(params, base);
    if (entry->marker == kDispatchNoErr) return host::noErr;
    if (entry->marker == kDispatchBadSelector || entry->procInfo == 0) return host::badComponentSelector;
    // Only open, close, can-do and version make sense before the instance has a record.
    if (!storage && selector >= 0) return host::badComponentInstance;
    return host::CallComponentFunctionWithStorageProcInfo(storage, params, entry->handler, entry->procInfo);
}

}  // namespace tarn

extern "C" host::ComponentResult TARN_ComponentDispatch(host::ComponentParameters* params, void* storage) {
    return tarn::DispatchSelector(tarn::cdhRangeDispatch, params, static_cast<TARN_GlobalsRecord*>(storage));
}

namespace {

// Sets the SDK up when the library is loaded and finalises it at unload.
class Foo {
public:
    Foo() { VOG_Initialize(); }
    ~Foo() { VOG_Finalize(); }
};

Foo foo;

}  // namespace
