// Opening and closing an instance, the can-do answer, version and codec
// information, and the handlers that no dispatch entry reaches.
#include <cstring>
#include <new>

#include "ComponentDispatch.h"
#include "TarnHandlers.h"
#include "platform/Status.h"
#include "platform/SystemInfo.h"
#include "settings/CodecSettings.h"

using namespace host;

namespace {

// Upper bound for threadCount: a machine with 24 processors still gets 16 encoder threads.
constexpr int32_t kMaxThreads = 16;

// Asks the system for "hw.ncpu"; a failed query or a count below 1 gives 1, and anything above
// kMaxThreads is clamped to it.
int32_t ProcessorThreadCount() {
    int32_t count = 0;
    size_t size = sizeof count;
    if (SystemControlByName("hw.ncpu", &count, &size) != 0 || count < 1) return 1;
    return count > kMaxThreads ? kMaxThreads : count;
}

// Releases everything the record owns, then the record.
void DestroyGlobals(TARN_GlobalsRecord* globals) {
    // Also called from TARN_Open on a half-built record, where members not yet made are still null
    // from their initialisers, so each owned object is released only if present.
    if (globals->baseCodec) CloseComponent(globals->baseCodec);
    if (globals->decoder) VOG_DeleteDecoder(globals->decoder);
    if (globals->encoder) VOG_DeleteEncoder(globals->encoder);
    DisposeHandle(globals->wantedPixelTypes);
    DisposeHandle(globals->reserveHandle);
    // The record was placement-constructed in a NewPtr block, so its destructor (which runs the
    // AlignedBuffer members' destructors) must run before the raw block is freed.
    globals->~TARN_GlobalsRecord();
    DisposePtr(globals);
}

}  // namespace

// The storage argument is ignored; open always builds a fresh record and hands it to the instance.
ComponentResult TARN_Open(TARN_GlobalsRecord*, ComponentInstance self) {
    void* block = NewPtr(sizeof(TARN_GlobalsRecord));
    if (!block) return memFullErr;
    TARN_GlobalsRecord* globals = new (block) TARN_GlobalsRecord();
    globals->self = self;
    globals->target = self;
    globals->settings = tarn::DefaultSettings();
    globals->threadCount = 1;
    globals->wantedPixelTypes = NewHandleClear(16);
    globals->reserveHandle = NewHandleClear(1024);
    // Either handle failing destroys the record before it is attached, so no instance is left
    // pointing at freed memory.
    if (!globals->wantedPixelTypes || !globals->reserveHandle) {
        DestroyGlobals(globals);
        return memFullErr;
    }
    SetComponentInstanceStorage(self, globals);
    globals->threadCount = ProcessorThreadCount();

    // On failure the record stays attached; the host's close releases it.
    const ComponentResult result = OpenADefaultComponent(FourCC("imdc"), FourCC("base"), &globals->baseCodec);
    if (result != noErr) {
        // Cleared so the later close does not try to close a component that was never opened.
        globals->baseCodec = nullptr;
        return result;
    }
    ComponentSetTarget(globals->baseCodec, self);
    return noErr;
}

ComponentResult TARN_Close(TARN_GlobalsRecord* storage, ComponentInstance self) {
    // Null storage means the record was never attached, so there is nothing to release.
    if (!storage) return noErr;
    DestroyGlobals(storage);
    // Detached after destruction so later dispatches see null storage and are refused by
    // DispatchSelector.
    SetComponentInstanceStorage(self, nullptr);
    return noErr;
}

// Selector 0x01 (a noErr entry) or 0x03 (a handler) answers 1 here; a delegated or bad selector
// such as 0x10 is answered by the base codec, or 0 when none was opened.
ComponentResult TARN_CanDo(TARN_GlobalsRecord* storage, int16_t selector) {
    const tarn::ComponentDispatchEntry* entry = tarn::LookUpSelector(tarn::cdhRangeDispatch, selector);
    if (entry && entry->marker != tarn::kDispatchDelegate && entry->marker != tarn::kDispatchBadSelector) return 1;
    if (storage && storage->baseCodec) return CallComponentCanDo(storage->baseCodec, selector);
    return 0;
}

ComponentResult TARN_Version(TARN_GlobalsRecord*) { return 0x00020002; }

// Dispatch only reaches this with storage attached, since its selector is not negative.
ComponentResult TARN_GetCodecInfo(TARN_GlobalsRecord* storage, CodecInfo* info) {
    if (!info) return paramErr;
    Handle resource = nullptr;
    const ComponentResult result = GetComponentResource(storage->self, FourCC("cdci"), 256, &resource);
    if (result != noErr) return result;
    // A short resource would be read past its end.
    if (GetHandleSize(resource) < sizeof(CodecInfo)) {
        DisposeHandle(resource);
        return resNotFound;
    }
    std::memcpy(info, *resource, sizeof(CodecInfo));
    DisposeHandle(resource);
    return noErr;
}

ComponentResult TARN_Target(TARN_GlobalsRecord* storage, ComponentInstance target) {
    storage->target = target;
    return noErr;
}

ComponentResult TARN_IsImageDescriptionEquivalent(TARN_GlobalsRecord*, ImageDescriptionHandle, Boolean* equivalent) {
    if (equivalent) *equivalent = false;
    return noErr;
}

ComponentResult TARN_GetCompressionTime(TARN_GlobalsRecord*, PixMap*, const Rect*, int16_t, uint32_t*, uint32_t*,
                                        uint32_t* time) {
    if (time) *time = 2000;
    return noErr;
}

ComponentResult TARN_EndBand(TARN_GlobalsRecord*, ImageSubCodecDecompressRecord*, int16_t, int32_t) { return noErr; }

ComponentResult TARN_QueueStarting(TARN_GlobalsRecord*) { return noErr; }

ComponentResult TARN_QueueStopping(TARN_GlobalsRecord*) { return noErr; }
