// A host for the component's tests: the base codec stub and the component
// registered with a resource file, instances opened and closed through the
// platform, and the platform's fault and script state reset around each test.
#ifndef VOG_TESTS_COMPONENT_COMPONENTFIXTURE_H
#define VOG_TESTS_COMPONENT_COMPONENTFIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ComponentDispatch.h"
#include "TarnGlobals.h"
#include "platform/BaseCodecStub.h"
#include "platform/Components.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Status.h"
#include "platform/SystemInfo.h"
#include "resources/TarnResources.h"

namespace component_test {

// Allocates a handle of exactly bytes.size() and copies the bytes in; the copy is skipped for an
// empty vector, so data() is never read then. The caller disposes of the handle, as
// AddForeignExtension does.
inline host::Handle HandleWithBytes(const std::vector<uint8_t>& bytes) {
    host::Handle handle = host::NewHandle(bytes.size());
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

// Copies the handle's whole current size into a new vector, so later changes to the handle do not
// show in it.
inline std::vector<uint8_t> BytesOf(host::Handle handle) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(*handle);
    return std::vector<uint8_t>(data, data + host::GetHandleSize(handle));
}

class ComponentTest : public testing::Test {
protected:
    // Every reset happens before the live-block count, and both registrations after it, so
    // whatever registering allocates must be released by TearDown's unregistering for the leak
    // check to pass.
    void SetUp() override {
        host::ResetBaseCodecStub();
        host::ResetDialogLog();
        host::SetDialogScript({});
        host::ClearAllocationFailure();
        host::SetProcessorCountSource(nullptr);
        liveAtStart_ = host::LiveBlocks();
        stub_ = host::RegisterBaseCodecStub();
        Register(&tarn::TarnResourceFile());
    }

    // The injected failure is cleared first so the unregistering and the final block count run
    // without a pending fault.
    void TearDown() override {
        host::ClearAllocationFailure();
        host::SetProcessorCountSource(nullptr);
        host::UnregisterComponent(component_);
        host::UnregisterBaseCodecStub(stub_);
        EXPECT_EQ(host::LiveBlocks(), liveAtStart_) << "blocks left behind";
    }

    // Registers the component again with another resource file (or none).
    void Register(const host::ResourceFile* resources) {
        if (component_) host::UnregisterComponent(component_);
        component_ = host::RegisterComponent({host::FourCC("imco"), tarn::kCodecSubType, tarn::kCodecManufacturer},
                                             &TARN_ComponentDispatch, resources);
    }

    // EXPECT rather than ASSERT: a failed open is recorded and the instance comes back null, with
    // the test going on.
    host::ComponentInstance Open() {
        host::ComponentInstance instance = nullptr;
        EXPECT_EQ(host::OpenComponent(component_, &instance), host::noErr);
        return instance;
    }

    // Reads the instance's storage as the component's globals record; tests read fields such as
    // alphaType and currentCompressionID from it.
    static TARN_GlobalsRecord* Globals(host::ComponentInstance instance) {
        return static_cast<TARN_GlobalsRecord*>(host::GetComponentInstanceStorage(instance));
    }

    host::Component component_ = nullptr;
    host::Component stub_ = nullptr;
    long liveAtStart_ = 0;
};

}  // namespace component_test

#endif
