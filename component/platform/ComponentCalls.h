// Calls into a component: the parameter block, the procedure-information word
// that describes a handler's parameters, and the typed thunks through which a
// dispatcher reaches its handlers. A thunk is instantiated for one handler and
// unpacks the block into that handler's own parameter types, so no handler is
// ever called through a function-pointer type other than its own.
#ifndef VOG_COMPONENT_PLATFORM_COMPONENTCALLS_H
#define VOG_COMPONENT_PLATFORM_COMPONENTCALLS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/PlatformTypes.h"
#include "platform/Status.h"

namespace host {

constexpr int kMaxComponentParams = 8;

// One slot per parameter, first parameter first; `paramSize` counts the bytes
// of the parameters at their declared widths (4 for pointers and 32-bit
// values, 2 for 16-bit values).
struct ComponentParameters {
    uint8_t flags;
    uint8_t paramSize;
    int16_t what;  // the selector
    uint32_t reserved;
    uintptr_t params[kMaxComponentParams];
};

enum : int16_t {
    kComponentOpenSelect = -1,
    kComponentCloseSelect = -2,
    kComponentCanDoSelect = -3,
    kComponentVersionSelect = -4,
    kComponentRegisterSelect = -5,
    kComponentTargetSelect = -6,
};

// Procedure information: bits 0-3 the calling convention (0), bits 4-5 the
// result's size code, then two bits per parameter from bit 6 up, the first
// parameter being the instance storage. Size codes: 1 one byte, 2 two bytes,
// 3 four bytes (or a pointer).
using ProcInfoType = uint32_t;

template <typename T>
constexpr uint32_t SizeCodeOf() {
    if constexpr (std::is_pointer_v<T>) {
        return 3;
    } else {
        static_assert(std::is_integral_v<T> && (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4),
                      "component parameters are pointers or 8-, 16- or 32-bit integers");
        return sizeof(T) == 4 ? 3 : sizeof(T);
    }
}

constexpr uint32_t BytesOfSizeCode(uint32_t code) { return code == 3 ? 4 : code; }

template <typename R, typename S, typename... A>
constexpr ProcInfoType ProcInfoOf(R (*)(S, A...)) {
    ProcInfoType info = (SizeCodeOf<R>() << 4) | (SizeCodeOf<S>() << 6);
    uint32_t shift = 8;
    ((info |= SizeCodeOf<A>() << shift, shift += 2), ...);
    return info;
}

// Bytes of the parameters after the storage, as a parameter block carries them.
constexpr uint32_t ParameterBytesOf(ProcInfoType info) {
    uint32_t bytes = 0;
    for (uint32_t shift = 8; shift < 32; shift += 2) bytes += BytesOfSizeCode((info >> shift) & 3);
    return bytes;
}

template <typename T>
uintptr_t ToSlot(T value) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<uintptr_t>(value);
    } else {
        return uintptr_t(intptr_t(value));
    }
}

template <typename T>
T FromSlot(uintptr_t slot) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(slot);
    } else {
        return T(intptr_t(slot));
    }
}

template <typename... A>
ComponentParameters MakeComponentParameters(int16_t selector, A... args) {
    static_assert(sizeof...(A) <= kMaxComponentParams, "too many component parameters");
    ComponentParameters block{};
    block.what = selector;
    block.paramSize = uint8_t((0u + ... + BytesOfSizeCode(SizeCodeOf<A>())));
    size_t i = 0;
    ((block.params[i++] = ToSlot(args)), ...);
    return block;
}

using ComponentThunk = ComponentResult (*)(void* storage, const ComponentParameters* params);

template <auto F>
struct TypedThunk;

template <typename S, typename... A, ComponentResult (*F)(S*, A...)>
struct TypedThunk<F> {
    static_assert(sizeof...(A) <= kMaxComponentParams, "too many component parameters");
    static ComponentResult Call(void* storage, const ComponentParameters* params) {
        return Unpack(static_cast<S*>(storage), params, std::index_sequence_for<A...>());
    }

private:
    template <size_t... I>
    static ComponentResult Unpack(S* storage, const ComponentParameters* params, std::index_sequence<I...>) {
        return F(storage, FromSlot<A>(params->params[I])...);
    }
};

// Calls a handler's thunk once the procedure information allows it: a zero or
// foreign-convention word answers badComponentSelector, a block whose
// parameter bytes differ from what the handler takes answers paramErr.
ComponentResult CallComponentFunctionWithStorageProcInfo(void* storage, const ComponentParameters* params,
                                                          ComponentThunk thunk, ProcInfoType procInfo);

}  // namespace host

#endif
