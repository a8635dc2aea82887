// Reconfiguring a decoder: a refused configuration leaves the handle as it
// was (its sizes, its picture and its output), a configuration that fails
// half-way leaves a handle that decodes nothing until one succeeds, and an
// accepted one leaves nothing of the earlier one behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/DecodeHarness.h"
#include "sdk/VOGDecoder.h"
#include "sdk/types/VOG_Status.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace decoder_reconfigure_test {

using namespace dectest;

// A large v210 picture with wide rows, and a small one.
struct Frames {
    Frames() : large(1271, 1024, 600), small(1271, 256, 120) {
        SimpleEncoder(large.entry, NaturalPicture(1024, 600, large.entry.bitDepth, 5)).Encode(large);
        SimpleEncoder(small.entry, NaturalPicture(256, 120, small.entry.bitDepth, 6)).Encode(small);
    }
    vogtest::CodedFrame large, small;
};
const Frames& SharedFrames() {
    static const Frames* f = new Frames;
    return *f;
}

DecodeSetup LargeSetup() {
    DecodeSetup s;
    s.id = 1271, s.width = 1024, s.height = 600, s.bitDepth = 10;
    s.componentType = 0x400, s.order = 2, s.rowBytes = 8192;
    return s;
}

DecodeSetup SmallSetup() {
    DecodeSetup s = LargeSetup();
    s.width = 256, s.height = 120, s.rowBytes = 700;  // 84,000 bytes; v210 rows need a multiple of 16
    return s;
}

int32_t Configure(_VOG_Decoder* d, const DecodeSetup& s) {
    VOG_CompressedParams_t c = CompressedOf(s);
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, s.componentType, s.order, s.fieldOrder, s.widthSource, s.gap, s.rowBytes);
    VOG_DecodeOperationParams_t o;
    VOG_MakeDecodeOperationParams(&o, s.resolution, s.threads);
    return VOG_ConfigureDecoder(&c, &u, &o, d);
}

int32_t Decode(_VOG_Decoder* d, const std::vector<uint8_t>& frame, GuardedOutput& out) {
    return VOG_DecodeFrame(d, frame.data(), out.data(), uint32_t(frame.size()), uint32_t(out.size()));
}

std::vector<uint8_t> Bytes(const GuardedOutput& out) { return {out.data(), out.data() + out.size()}; }

// The two sequences found by fuzzing: a row-bytes refusal after the new
// picture had been applied, and a refusal that stored a required size of 0.
TEST(DecoderReconfigure, RowBytesRefusalKeepsTheEarlierPicture) {
    const DecodeSetup large = LargeSetup(), small = SmallSetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(large, d), 0);
    GuardedOutput first(OutputBytes(large), 0x11);
    ASSERT_EQ(Decode(d.get(), SharedFrames().large.bytes, first), 0);

    ASSERT_EQ(OutputBytes(small), 0u);  // the size entry refuses what configure refuses
    EXPECT_EQ(Configure(d.get(), small), vog::kErrDecodeRowBytesUnaligned);
    GuardedOutput out(84000);
    EXPECT_NE(Decode(d.get(), SharedFrames().small.bytes, out), 0);
    EXPECT_TRUE(out.GuardsIntact());

    GuardedOutput again(OutputBytes(large), 0x11);
    EXPECT_EQ(Decode(d.get(), SharedFrames().large.bytes, again), 0);
    EXPECT_TRUE(again.GuardsIntact());
    EXPECT_EQ(Bytes(again), Bytes(first));
}

TEST(DecoderReconfigure, RefusedSizeKeepsTheSizeCheck) {
    const DecodeSetup large = LargeSetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(large, d), 0);
    DecodeSetup unknown = large;
    unknown.order = 3;  // no such order: the size entry answers 0
    ASSERT_EQ(OutputBytes(unknown), 0u);
    EXPECT_NE(Configure(d.get(), unknown), 0);
    GuardedOutput tiny(4096);
    EXPECT_EQ(Decode(d.get(), SharedFrames().large.bytes, tiny), vog::kSdkInvalidValue);
    EXPECT_TRUE(tiny.GuardsIntact());
}

// Every kind of refusal, each after a working configuration: the status
// names the refusal, and sizes and output are those of the earlier picture.
struct Refusal {
    const char* name;
    std::function<void(DecodeSetup&)> change;
    int32_t status;
};

TEST(DecoderReconfigure, EveryRefusalLeavesTheHandleAsItWas) {
    const Refusal kRefusals[] = {
        {"row bytes unaligned", [](DecodeSetup& s) { s.rowBytes = 8200; }, vog::kErrDecodeRowBytesUnaligned},
        {"row bytes below a line", [](DecodeSetup& s) { s.rowBytes = 1024; }, vog::kSdkInvalidValue},
        {"gap unaligned", [](DecodeSetup& s) { s.gap = 24; }, vog::kErrInitializationFailed},
        // Buffers the size rules refuse answer -1005, whatever else is wrong.
        {"unknown order", [](DecodeSetup& s) { s.order = 3; }, vog::kSdkInvalidValue},
        {"frame layout at half resolution", [](DecodeSetup& s) { s.resolution = 2; }, vog::kSdkInvalidValue},
        {"unknown compression ID", [](DecodeSetup& s) { s.id = 1236; }, vog::kSdkInvalidCompressionID},
        {"picture below the minimum", [](DecodeSetup& s) { s.height = 100; }, vog::kSdkInvalidValue},
        {"RGB colour volume for a 4:2:2 order", [](DecodeSetup& s) { s.colorVolume = 2; },
         vog::kSdkBadUncompressedParams},
        {"signed 2.14 levels", [](DecodeSetup& s) { s.componentType = 0x8, s.rowBytes = 0; }, vog::kSdkInvalidValue},
    };
    const DecodeSetup large = LargeSetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(large, d), 0);
    auto* object = static_cast<vog::VOGDecoder*>(d.get());
    const uint64_t codedBytes = object->RequiredCodedBytes(), outputBytes = object->RequiredUncompressedBytes();
    GuardedOutput first(OutputBytes(large), 0x33);
    ASSERT_EQ(Decode(d.get(), SharedFrames().large.bytes, first), 0);

    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        DecodeSetup s = large;
        r.change(s);
        VOG_CompressedParams_t c = CompressedOf(s);
        VOG_UncompressedParams_t u;
        VOG_MakeUncompressedParams(&u, s.componentType, s.order, s.fieldOrder, s.widthSource, s.gap, s.rowBytes);
        if (s.componentType == 0x8) u.whiteLevel = u.blackLevel;  // white must lie above black
        VOG_DecodeOperationParams_t o;
        VOG_MakeDecodeOperationParams(&o, s.resolution, s.threads);
        EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &o, d.get()), r.status);
        EXPECT_EQ(object->RequiredCodedBytes(), codedBytes);
        EXPECT_EQ(object->RequiredUncompressedBytes(), outputBytes);
        GuardedOutput out(OutputBytes(large), 0x33);
        EXPECT_EQ(Decode(d.get(), SharedFrames().large.bytes, out), 0);
        EXPECT_TRUE(out.GuardsIntact());
        EXPECT_EQ(Bytes(out), Bytes(first));
    }
}

// A configuration that fails once the handle has begun to change (here: no
// 10-bit inverse transform without SIMD) leaves a handle VOG_DecodeFrame
// refuses; the next working configuration makes it whole again.
TEST(DecoderReconfigure, HalfBuiltHandleIsRefusedUntilReconfigured) {
    const DecodeSetup large = LargeSetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(large, d), 0);
    {
        vog::ScopedCapabilityOverride scalar(0);
        ASSERT_EQ(Configure(d.get(), large), vog::kErrInitializationFailed);
    }
    GuardedOutput out(OutputBytes(large), 0x55);
    EXPECT_EQ(Decode(d.get(), SharedFrames().large.bytes, out), vog::kSdkInvalidState);
    EXPECT_TRUE(out.GuardsIntact());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out.data()[i], 0x55) << i;

    ASSERT_EQ(Configure(d.get(), large), 0);
    EXPECT_EQ(Decode(d.get(), SharedFrames().large.bytes, out), 0);
    EXPECT_TRUE(out.GuardsIntact());
}

// An accepted configuration with another inter-field gap than the one
// before (none after one, one after none): the second field lands where the
// new size counts it, as with a fresh decoder; also when the resampler, not
// the formatter, places the fields (1260 at the frame width).
TEST(DecoderReconfigure, NewGapReplacesAnEarlierGap) {
    struct Case {
        uint32_t id, width, gapBefore, gapAfter, threads;
    };
    const Case cases[] = {{1243, 1920, 65536, 0, 1}, {1260, 1440, 65536, 0, 3}, {1260, 1440, 0, 64, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " gap " + std::to_string(c.gapBefore) + " to " + std::to_string(c.gapAfter));
        vogtest::CodedFrame fields(c.id);
        SimpleEncoder(fields.entry, NaturalPicture(c.width, 1080, 8, 7)).Encode(fields);
        DecodeSetup s;
        s.id = c.id, s.fieldOrder = 4, s.gap = c.gapBefore, s.threads = c.threads;
        DecoderHandle d;
        ASSERT_EQ(MakeDecoder(s, d), 0);
        s.gap = c.gapAfter;
        ASSERT_EQ(Configure(d.get(), s), 0);
        GuardedOutput out(OutputBytes(s), 0x66);
        ASSERT_EQ(Decode(d.get(), fields.bytes, out), 0);
        EXPECT_TRUE(out.GuardsIntact());

        const GuardedDecode fresh = DecodeGuarded(s, fields.bytes, 0x66);
        ASSERT_EQ(fresh.decoded, 0);
        EXPECT_EQ(Bytes(out), fresh.bytes);
    }
}

}  // namespace
