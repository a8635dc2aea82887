// Opening and closing instances, the thread count, version and codec
// information, the load hook, and the handlers no selector reaches.
#include <gtest/gtest.h>

#include <cstring>

#include "ComponentFixture.h"
#include "TarnHandlers.h"
#include "platform/CodecRecords.h"

using namespace host;
using component_test::ComponentTest;

namespace instance_test {

class InstanceTest : public ComponentTest {};

// Opening the component must fill the record with its defaults, open the base codec exactly once
// and point it at the new instance, and leave the encoder, decoder and every scratch buffer empty;
// closing must then close the base codec once.
TEST_F(InstanceTest, OpenSetsTheRecordUpAndTargetsTheBaseCodec) {
    ComponentInstance instance = Open();
    ASSERT_NE(instance, nullptr);
    TARN_GlobalsRecord* globals = Globals(instance);
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(globals->self, instance);
    EXPECT_EQ(globals->target, instance);
    EXPECT_NE(globals->baseCodec, nullptr);
    EXPECT_EQ(globals->encoder, nullptr);
    EXPECT_EQ(globals->decoder, nullptr);
    EXPECT_EQ(globals->settings.magic, FourCC("TARN"));
    EXPECT_EQ(globals->settings.version, 1u);
    EXPECT_EQ(globals->settings.colorLevels, 1u);
    EXPECT_EQ(globals->settings.profileIndex, 1u);
    EXPECT_EQ(globals->settings.alphaMode, 0u);
    EXPECT_EQ(globals->extensionsAdded, 0);
    EXPECT_EQ(globals->currentCompressionID, 0u);
    EXPECT_EQ(GetHandleSize(globals->wantedPixelTypes), 16u);
    ASSERT_EQ(GetHandleSize(globals->reserveHandle), 1024u);
    // The whole 1024-byte reserve handle must read as zero, so the open has to clear it rather
    // than take whatever the allocator returns.
    for (size_t i = 0; i < 1024; ++i) ASSERT_EQ((*globals->reserveHandle)[i], 0);
    // Each of the four scratch buffers starts with no block at all (raw null, size 0); they are
    // grown only when work needs them.
    for (AlignedBuffer* buffer :
         {&globals->convertBuffer, &globals->yuvBuffer, &globals->frameCopyBuffer, &globals->alphaBuffer}) {
        EXPECT_EQ(buffer->size, 0u);
        EXPECT_EQ(buffer->raw, nullptr);
    }
    // The base codec log counts opens and closes and records the target, which ties the base
    // codec's delegation to this instance.
    EXPECT_EQ(GetBaseCodecLog().opens, 1);
    EXPECT_EQ(GetBaseCodecLog().target, instance);

    EXPECT_EQ(CloseComponent(instance), noErr);
    EXPECT_EQ(GetBaseCodecLog().closes, 1);
}

// One processor-count source, which writes a count and returns a status, paired with the thread
// count the open must derive from it.
struct CountCase {
    int (*source)(int32_t*);
    int32_t expected;
};

// Traced through the cases: 24 and 17 clamp to 16; 16, 3 and 1 pass through; a source that fails
// with -1, or that reports 0 or -8, gives 1.
TEST_F(InstanceTest, ThreadCountFollowsTheProcessorCountWithinOneToSixteen) {
    const CountCase cases[] = {
        {[](int32_t* n) { return *n = 24, 0; }, 16},
        {[](int32_t* n) { return *n = 17, 0; }, 16},
        {[](int32_t* n) { return *n = 16, 0; }, 16},
        {[](int32_t* n) { return *n = 3, 0; }, 3},
        {[](int32_t* n) { return *n = 1, 0; }, 1},
        {[](int32_t*) { return -1; }, 1},
        {[](int32_t* n) { return *n = 0, 0; }, 1},
        {[](int32_t* n) { return *n = -8, 0; }, 1},
    };
    for (const CountCase& c : cases) {
        // The source is installed before each Open because the thread count is read while the
        // instance is opened, not later.
        SetProcessorCountSource(c.source);
        ComponentInstance instance = Open();
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(Globals(instance)->threadCount, c.expected);
        EXPECT_EQ(CloseComponent(instance), noErr);
    }
}

// A successful open first counts its allocations, then each one is failed in turn to check that
// every partial open unwinds completely.
TEST_F(InstanceTest, AllocationFailureAtEveryStepOfOpenLeavesNothingBehind) {
    ResetAllocationAttempts();
    ComponentInstance instance = Open();
    // steps is how many allocations a full open attempts; the loop below fails indices 0 through
    // steps - 1.
    const long steps = AllocationAttempts();
    ASSERT_GE(steps, 4);  // the instance, the record, two handles, the base codec
    EXPECT_EQ(CloseComponent(instance), noErr);

    for (long step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "failing allocation " << step);
        // Resetting the stub makes the open and close counts below belong to this iteration only.
        ResetBaseCodecStub();
        // Blocks alive before the failed open; any block the open keeps after failing shows up as
        // a difference.
        const long live = LiveBlocks();
        InjectAllocationFailure(step);
        ComponentInstance failed = nullptr;
        // Each failed step must surface as memFullErr and leave the out parameter null.
        EXPECT_EQ(OpenComponent(component_, &failed), memFullErr);
        ClearAllocationFailure();
        EXPECT_EQ(failed, nullptr);
        EXPECT_EQ(LiveBlocks(), live);
        // Equal counts mean that if the base codec was opened before the failure, it was closed
        // again.
        EXPECT_EQ(GetBaseCodecLog().opens, GetBaseCodecLog().closes);
    }
    // Failing index steps, one past the last attempt, must not disturb a normal open, which shows
    // the count above missed no allocation.
    InjectAllocationFailure(steps);
    instance = Open();
    ClearAllocationFailure();
    EXPECT_EQ(CloseComponent(instance), noErr);
}

// The base codec's own error, -4321, must come back unchanged, and no instance may be handed out.
TEST_F(InstanceTest, ABaseCodecThatWillNotOpenFailsTheOpen) {
    SetBaseCodecOpenResult(-4321);
    ComponentInstance instance = nullptr;
    EXPECT_EQ(OpenComponent(component_, &instance), -4321);
    EXPECT_EQ(instance, nullptr);

    // With no base codec registered, the open fails with invalidComponentID; a stub is registered
    // again afterwards so stub_ is valid for the rest of the test.
    UnregisterBaseCodecStub(stub_);
    stub_ = nullptr;
    EXPECT_EQ(OpenComponent(component_, &instance), invalidComponentID);
    stub_ = RegisterBaseCodecStub();
}

// Creates a real encoder and decoder into the record and grows a scratch buffer, so passing
// depends on Close releasing all three.
TEST_F(InstanceTest, CloseReleasesTheSdkHandles) {
    ComponentInstance instance = Open();
    TARN_GlobalsRecord* globals = Globals(instance);
    VOG_CompressedParams_t picture;
    VOG_MakeCompressedParamsRI(&picture, 1272, 256, 120, 1, 10);
    VOG_UncompressedParams_t buffer;
    VOG_MakeUncompressedParams(&buffer, 0x4, 2, 64, 1, 0, 0);
    VOG_EncodeOperationParams_t encode;
    VOG_MakeEncodeOperationParams(&encode, 1);
    VOG_DecodeOperationParams_t decode;
    VOG_MakeDecodeOperationParams(&decode, 1, 1);
    // The library's load hook initialised the SDK: creation is not refused.
    ASSERT_EQ(VOG_CreateEncoder(&picture, &buffer, &encode, &globals->encoder), 0);
    ASSERT_EQ(VOG_CreateDecoder(&picture, &buffer, &decode, &globals->decoder), 0);
    ASSERT_TRUE(globals->convertBuffer.Resize(1000));
    EXPECT_EQ(CloseComponent(instance), noErr);  // the leak checker sees anything kept
}

// The version packs the major number in the high 16 bits and the minor in the low: 0x00020002 is
// 2.2.
TEST_F(InstanceTest, VersionIsTwoPointTwo) {
    ComponentInstance instance = Open();
    EXPECT_EQ(CallComponent(instance, kComponentVersionSelect), 0x00020002);
    EXPECT_EQ(CloseComponent(instance), noErr);
}

TEST_F(InstanceTest, CodecInformationIsTheResourceRecord) {
    ComponentInstance instance = Open();
    CodecInfo info;
    // Filling with 0xEE first means any byte the handler fails to copy would differ from the
    // resource.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(CallComponent(instance, int16_t(0x00), &info), noErr);
    // The answer must equal resource 'cdci' 256 byte for byte, and that resource must be exactly
    // one CodecInfo long.
    const std::vector<uint8_t>& resource = *tarn::TarnResourceFile().Find(FourCC("cdci"), 256);
    ASSERT_EQ(resource.size(), sizeof info);
    EXPECT_EQ(0, std::memcmp(&info, resource.data(), sizeof info));
    // typeName is a length-prefixed string: a length byte of 5, then five characters.
    EXPECT_EQ(info.typeName[0], 5);
    EXPECT_EQ(0, std::memcmp(info.typeName + 1, "VogHR", 5));
    // A null destination is refused with paramErr.
    EXPECT_EQ(CallComponent(instance, int16_t(0x00), static_cast<CodecInfo*>(nullptr)), paramErr);

    // Failing the first allocation turns into memFullErr, so the handler allocates while fetching
    // the resource.
    InjectAllocationFailure(0);
    EXPECT_EQ(CallComponent(instance, int16_t(0x00), &info), memFullErr);
    ClearAllocationFailure();
    EXPECT_EQ(CloseComponent(instance), noErr);
}

TEST_F(InstanceTest, AShortOrMissingCodecInformationResourceIsNotFound) {
    // A 'cdci' resource that is empty or shorter than a full record (0, 40 or 71 bytes) must be
    // reported as not found.
    for (size_t size : {size_t(0), size_t(40), size_t(71)}) {
        ResourceFile file = tarn::TarnResourceFile();
        file.Set(FourCC("cdci"), 256, std::vector<uint8_t>(size, 0xAB));
        Register(&file);
        ComponentInstance instance = Open();
        CodecInfo info;
        std::memset(&info, 0x11, sizeof info);
        EXPECT_EQ(CallComponent(instance, int16_t(0x00), &info), resNotFound) << size;
        // The first byte still being 0x11 shows nothing was copied from the short resource.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&info)[0], 0x11);
        EXPECT_EQ(CloseComponent(instance), noErr);
    }
    // A resource file with no 'cdci' entry, and then no file registered at all, both give
    // resNotFound too.
    ResourceFile empty;
    Register(&empty);
    ComponentInstance instance = Open();
    CodecInfo info;
    EXPECT_EQ(CallComponent(instance, int16_t(0x00), &info), resNotFound);
    EXPECT_EQ(CloseComponent(instance), noErr);
    Register(nullptr);
    instance = Open();
    EXPECT_EQ(CallComponent(instance, int16_t(0x00), &info), resNotFound);
    EXPECT_EQ(CloseComponent(instance), noErr);
    // The shipped resource file is registered again so later tests see the real record.
    Register(&tarn::TarnResourceFile());
}

// Handlers no selector reaches answer fixed values when called directly,
// and their selectors are answered by the table without calling them.
TEST_F(InstanceTest, UnreachedHandlersAnswerFixedValuesAndTheTableNeverCallsThem) {
    ComponentInstance instance = Open();
    TARN_GlobalsRecord* globals = Globals(instance);
    // Calling the target handler directly sets the record's target to the component it is given.
    EXPECT_EQ(TARN_Target(globals, stub_ ? globals->baseCodec : nullptr), noErr);
    EXPECT_EQ(globals->target, globals->baseCodec);
    // Starting at true makes the handler show that it actively writes false.
    Boolean equivalent = true;
    EXPECT_EQ(TARN_IsImageDescriptionEquivalent(globals, nullptr, &equivalent), noErr);
    EXPECT_FALSE(equivalent);
    uint32_t time = 0;
    // The compression-time handler reports 2000 even when every other argument is null.
    EXPECT_EQ(TARN_GetCompressionTime(globals, nullptr, nullptr, 32, nullptr, nullptr, &time), noErr);
    EXPECT_EQ(time, 2000u);
    EXPECT_EQ(TARN_EndBand(globals, nullptr, 0, 0), noErr);
    EXPECT_EQ(TARN_QueueStarting(globals), noErr);
    EXPECT_EQ(TARN_QueueStopping(globals), noErr);

    // Their selectors: the table answers without calling them.
    time = 7;
    EXPECT_EQ(CallComponent(instance, int16_t(0x01), static_cast<PixMap*>(nullptr), static_cast<Rect*>(nullptr), int16_t(0),
                            static_cast<uint32_t*>(nullptr), static_cast<uint32_t*>(nullptr), &time),
              noErr);
    EXPECT_EQ(time, 7u);
    // Selector 0x10 and the target selector are both refused with badComponentSelector instead of
    // reaching their handlers.
    EXPECT_EQ(CallComponent(instance, int16_t(0x10), ImageDescriptionHandle(nullptr), &equivalent), badComponentSelector);
    EXPECT_EQ(CallComponent(instance, kComponentTargetSelect, instance), badComponentSelector);
    EXPECT_EQ(CloseComponent(instance), noErr);
}

TEST_F(InstanceTest, CloseWithoutARecordSucceeds) {
    // Close with no record at all is a no-op that still returns noErr.
    EXPECT_EQ(TARN_Close(nullptr, nullptr), noErr);
}

}  // namespace
