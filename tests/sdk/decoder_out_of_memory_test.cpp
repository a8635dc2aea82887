// The decoder entries when memory runs out: one allocation of the whole
// process is made to fail, each in turn, during a create, a configure to
// another thread count, a frame call and a delete. Every call returns; it
// answers 0 with every byte as a call without the failure gives, or a
// status the header names for the entry that claims nothing (no handle, a
// handle that writes nothing until a configuration succeeds, a destination
// left as it was); no thread is left behind. A sanitized build fails each
// allocation site's first and last allocation and looks at the handle after
// a failure in a spread of the runs (Sweep).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "VOG_SDK.h"
#include "resample/Resampler.h"
#include "support/AllocationFailure.h"
#include "support/AllocationSweep.h"
#include "support/DrawBandFrames.h"
#include "support/ProcessThreads.h"

namespace decoder_out_of_memory_test {

using vogtest::Sweep;
using vogtest::SweepRun;
using vogtest::Timed;
using Block = vogtest::SweepBlock;

struct DecoderCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;  // of the made frame (resolution-independent profiles)
    uint32_t variant;        // how the frame is made (DrawBandFrames.h)
    uint32_t type, order;    // the decoded buffer
    uint32_t fields;         // its field layout
    uint32_t threads;        // of the create; configure goes to 1, 2 and 4 from it
};

const DecoderCase kDecoderCases[] = {
    // A 10-bit 4:2:2 frame into 8-bit 2vuy rows, on two threads.
    {"id1272_2vuy_2threads", 1272, 256, 120, 0, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE, 2},
    // RGB-coded, through the colour transform, into the 16-bit ARGB rows
    // the component's "b64a" band takes.
    {"id1270_rgb_argb16_3threads", 1270, 256, 120, 0, VOG_COMPONENT_16BIT_12_4, VOG_ORDER_ARGB,
     VOG_FIELDS_PROGRESSIVE, 3},
    // A thin raster widened by the resampler.
    {"id1258_thin_2vuy_1thread", 1258, 0, 0, 0, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE, 1},
    // Two fields, one picture after the other: a call that failed in the
    // second must not leave the first written.
    {"id1243_two_fields_2vuy_2threads", 1243, 0, 0, 0, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, VOG_FIELDS_1_THEN_2,
     2},
};

// What the header names for each entry when memory runs out. Create: a
// part of the handle that cannot take its memory (-32), an exception, memory
// for the handle itself among them (-1000); configure answers as create
// does. A frame call: nothing, as configuration took what a frame needs.
const std::vector<int32_t> kCreateStatuses = {VOG_ERR_INITIALIZATION_FAILED, VOG_ERR_SDK_UNEXPECTED};
const std::vector<int32_t> kConfigureStatuses = kCreateStatuses;
const std::vector<int32_t> kFrameStatuses = {};

bool Named(const std::vector<int32_t>& statuses, int32_t status) {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

struct Decoding {
    std::vector<uint8_t> frame;  // copied into an aligned block for each call
    VOG_CompressedParams_t compressed;
    VOG_UncompressedParams_t uncompressed;
    uint32_t outBytes = 0;
    std::vector<uint8_t> expected;  // the decode without any failure
};

VOG_DecodeOperationParams_t DecodeOperation(uint32_t threads) {
    VOG_DecodeOperationParams_t operation;
    VOG_MakeDecodeOperationParams(&operation, VOG_RESOLUTION_FULL, threads);
    return operation;
}

void Prepare(const DecoderCase& c, Decoding& d) {
    ASSERT_EQ(VOG_Initialize(), VOG_SUCCESS);
    const size_t index = dectest::MadeProfileIndex(c.id);
    ASSERT_LT(index, dectest::kMadeProfileCount);
    d.frame = dectest::MakeProfileFrame(dectest::kMadeProfiles[index], c.width, c.height, c.variant);
    ASSERT_FALSE(d.frame.empty());
    d.compressed.size = sizeof d.compressed;
    ASSERT_EQ(VOG_GetInfoFromCompressedFrame(d.frame.data(), uint32_t(d.frame.size()), &d.compressed, nullptr,
                                             nullptr),
              VOG_SUCCESS);
    VOG_MakeUncompressedParams(&d.uncompressed, c.type, c.order, c.fields, VOG_WIDTH_FRAME, 0, 0);
    d.outBytes = VOG_GetUncompressedBufferSize(&d.compressed, &d.uncompressed, VOG_RESOLUTION_FULL);
    ASSERT_GT(d.outBytes, 0u);
    const VOG_DecodeOperationParams_t operation = DecodeOperation(c.threads);
    _VOG_Decoder* decoder = nullptr;
    ASSERT_EQ(VOG_CreateDecoder(&d.compressed, &d.uncompressed, &operation, &decoder), VOG_SUCCESS);
    Block out(d.outBytes);
    Block frame(d.frame.size());
    std::memcpy(frame.data, d.frame.data(), d.frame.size());
    const int32_t status = VOG_DecodeFrame(decoder, frame.data, out.data, uint32_t(d.frame.size()), d.outBytes);
    VOG_DeleteDecoder(decoder);
    ASSERT_EQ(status, VOG_SUCCESS);
    d.expected = out.Bytes();
}

// Decodes with a handle (no failure armed): the status, the bytes in `out`.
int32_t Decode(_VOG_Decoder* decoder, const Decoding& d, Block& out) {
    Block frame(d.frame.size());
    std::memcpy(frame.data, d.frame.data(), d.frame.size());
    out.Fill();
    return Timed("VOG_DecodeFrame", [&] {
        return VOG_DecodeFrame(decoder, frame.data, out.data, uint32_t(d.frame.size()), d.outBytes);
    });
}

// The entry calls of a sweep's runs, each timed by the sweep's watchdog.
int32_t Create(const Decoding& d, const VOG_DecodeOperationParams_t& operation, _VOG_Decoder** decoder) {
    return Timed("VOG_CreateDecoder",
                 [&] { return VOG_CreateDecoder(&d.compressed, &d.uncompressed, &operation, decoder); });
}

int32_t Configure(const Decoding& d, const VOG_DecodeOperationParams_t& operation, _VOG_Decoder* decoder) {
    return Timed("VOG_ConfigureDecoder",
                 [&] { return VOG_ConfigureDecoder(&d.compressed, &d.uncompressed, &operation, decoder); });
}

void Delete(_VOG_Decoder* decoder) {
    Timed("VOG_DeleteDecoder", [&] { VOG_DeleteDecoder(decoder); });
}

class DecoderOutOfMemory : public ::testing::TestWithParam<DecoderCase> {
protected:
    void SetUp() override {
        Prepare(GetParam(), d_);
        if (!vogtest::MallocIsCovered()) GTEST_SKIP() << "the C allocators are not wrapped in this build";
    }
    Decoding d_;
};

TEST_P(DecoderOutOfMemory, CreateAnswersAFailureOrAWorkingHandle) {
    const DecoderCase& c = GetParam();
    const VOG_DecodeOperationParams_t operation = DecodeOperation(c.threads);
    Block out(d_.outBytes);
    const uint64_t failures = Sweep("VOG_CreateDecoder", [&](const SweepRun& run) {
        _VOG_Decoder* decoder = nullptr;
        vogtest::FailAllocation(run);
        const int32_t status = Create(d_, operation, &decoder);
        const bool hit = vogtest::DisarmAllocationFailure();
        if (status == VOG_SUCCESS) {
            EXPECT_EQ(Decode(decoder, d_, out), VOG_SUCCESS);
            EXPECT_TRUE(out.Bytes() == d_.expected) << "a handle created with a failure decodes wrongly";
            Delete(decoder);
        } else {
            EXPECT_TRUE(hit) << "status " << status << " without a failure";
            // The parts' allocations answer -32; the handle's own, which
            // throw, the entry's -1000 for an exception.
            EXPECT_TRUE(Named(kCreateStatuses, status)) << "status " << status;
            EXPECT_EQ(decoder, nullptr);
        }
        return hit;
    });
    EXPECT_GT(failures, 0u);
}

TEST_P(DecoderOutOfMemory, ConfigureToOtherThreadCountsAnswersAFailureOrDecodes) {
    const DecoderCase& c = GetParam();
    const VOG_DecodeOperationParams_t created = DecodeOperation(c.threads);
    Block out(d_.outBytes);
    for (uint32_t threads : {1u, 2u, 4u}) {
        if (threads == c.threads) continue;
        const VOG_DecodeOperationParams_t operation = DecodeOperation(threads);
        const std::string what = "VOG_ConfigureDecoder to " + std::to_string(threads) + " threads";
        Sweep(what.c_str(), [&](const SweepRun& run) {
            _VOG_Decoder* decoder = nullptr;
            EXPECT_EQ(Create(d_, created, &decoder), VOG_SUCCESS);
            if (decoder == nullptr) return false;
            vogtest::FailAllocation(run);
            const int32_t status = Configure(d_, operation, decoder);
            const bool hit = vogtest::DisarmAllocationFailure();
            if (status == VOG_SUCCESS) {
                EXPECT_EQ(Decode(decoder, d_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Bytes() == d_.expected) << "decodes wrongly after a configure that succeeded";
            } else {
                EXPECT_TRUE(hit) << "status " << status << " without a failure";
                EXPECT_TRUE(Named(kConfigureStatuses, status)) << "status " << status;
                // The handle decodes nothing now, and all again once a
                // configuration succeeds.
                EXPECT_NE(Decode(decoder, d_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Untouched()) << "a handle whose configuration failed wrote pixels";
                if (run.recovery) {
                    EXPECT_EQ(Configure(d_, operation, decoder), VOG_SUCCESS);
                    EXPECT_EQ(Decode(decoder, d_, out), VOG_SUCCESS);
                    EXPECT_TRUE(out.Bytes() == d_.expected);
                }
            }
            Delete(decoder);
            return hit;
        });
    }
}

TEST_P(DecoderOutOfMemory, FrameCallDecodesEveryByteOrAnswersAFailure) {
    const DecoderCase& c = GetParam();
    const VOG_DecodeOperationParams_t operation = DecodeOperation(c.threads);
    Block out(d_.outBytes);
    Block frame(d_.frame.size());
    std::memcpy(frame.data, d_.frame.data(), d_.frame.size());
    Sweep("VOG_DecodeFrame", [&](const SweepRun& run) {
        _VOG_Decoder* decoder = nullptr;
        EXPECT_EQ(Create(d_, operation, &decoder), VOG_SUCCESS);
        if (decoder == nullptr) return false;
        out.Fill();
        vogtest::FailAllocation(run);
        const int32_t status = Timed("VOG_DecodeFrame", [&] {
            return VOG_DecodeFrame(decoder, frame.data, out.data, uint32_t(d_.frame.size()), d_.outBytes);
        });
        const bool hit = vogtest::DisarmAllocationFailure();
        if (status == VOG_SUCCESS) {
            EXPECT_TRUE(out.Bytes() == d_.expected) << "a decode that met a failure answered 0 with other bytes";
        } else {
            EXPECT_TRUE(hit) << "status " << status << " without a failure";
            EXPECT_TRUE(Named(kFrameStatuses, status)) << "status " << status;
            // The component decodes bands in place and keeps what it had
            // when a call fails.
            EXPECT_TRUE(out.Untouched()) << "a failed decode wrote pixels";
            // The handle is whole: the next frame decodes.
            if (run.recovery) {
                EXPECT_EQ(Decode(decoder, d_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Bytes() == d_.expected);
            }
        }
        Delete(decoder);
        return hit;
    });
}

TEST_P(DecoderOutOfMemory, DeleteReturnsAndStopsEveryThread) {
    const DecoderCase& c = GetParam();
    const VOG_DecodeOperationParams_t operation = DecodeOperation(c.threads);
    Block out(d_.outBytes);
    Sweep("VOG_DeleteDecoder", [&](const SweepRun& run) {
        _VOG_Decoder* decoder = nullptr;
        EXPECT_EQ(Create(d_, operation, &decoder), VOG_SUCCESS);
        if (decoder == nullptr) return false;
        EXPECT_EQ(Decode(decoder, d_, out), VOG_SUCCESS);
        vogtest::FailAllocation(run);
        Delete(decoder);
        return vogtest::DisarmAllocationFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderOutOfMemory, ::testing::ValuesIn(kDecoderCases),
                         [](const ::testing::TestParamInfo<DecoderCase>& info) { return info.param.name; });

// A 1272 decoder with two threads whose delete meets a failed allocation:
// the delete returns (the watchdog ends a hang) and its threads are gone.
TEST(DecoderOutOfMemoryReproducer, DeleteOfATwoThreadDecoderWhoseNextAllocationFails) {
    ASSERT_EQ(VOG_Initialize(), VOG_SUCCESS);
    VOG_CompressedParams_t compressed;
    VOG_MakeCompressedParamsRI(&compressed, 1272, 256, 120, VOG_COLOR_VOLUME_YCBCR, 0);
    VOG_UncompressedParams_t uncompressed;
    VOG_MakeUncompressedParams(&uncompressed, VOG_COMPONENT_16BIT_10_6, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE,
                               VOG_WIDTH_FRAME, 0, 0);
    const VOG_DecodeOperationParams_t operation = DecodeOperation(2);
    const size_t before = vogtest::BaselineThreadCount();
    {
        vogtest::Watchdog watchdog("VOG_DeleteDecoder", std::chrono::seconds(20));
        _VOG_Decoder* decoder = nullptr;
        ASSERT_EQ(VOG_CreateDecoder(&compressed, &uncompressed, &operation, &decoder), VOG_SUCCESS);
        vogtest::FailAllocation(1);
        VOG_DeleteDecoder(decoder);
        vogtest::DisarmAllocationFailure();
    }
    EXPECT_EQ(vogtest::SettledThreadCount(before), before);
}

// A formatter whose line buffers, or a resampler whose work blocks, cannot
// be had while the decoder is made: the create answers -32 and no handle,
// rather than a handle that fails every frame after some rows are written.
void* NoLineBuffer(void*, size_t) { return nullptr; }
void* NoResamplerBlock(size_t) { return nullptr; }

TEST(DecoderOutOfMemoryParts, CreateRefusesAFormatterOrResamplerWithoutItsMemory) {
    struct Row {
        const char* what;
        uint32_t id, width, height;
        uint32_t type, order;
        bool resampler;  // else the formatter's line buffers
    };
    // The buffers the component's draw band decodes into.
    const Row rows[] = {
        {"formatter line buffers, RGB-coded 1270 into 16-bit ARGB", 1270, 256, 120, VOG_COMPONENT_16BIT_12_4,
         VOG_ORDER_ARGB, false},
        {"formatter line buffers, thin raster 1258 into 2vuy", 1258, 0, 0, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1,
         false},
        {"resampler work blocks, thin raster 1258 into 2vuy", 1258, 0, 0, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const DecoderCase c = {row.what, row.id, row.width, row.height, 0, row.type, row.order,
                               VOG_FIELDS_PROGRESSIVE, 2};
        Decoding d;
        ASSERT_NO_FATAL_FAILURE(Prepare(c, d));
        const VOG_DecodeOperationParams_t operation = DecodeOperation(c.threads);
        _VOG_Decoder* decoder = nullptr;
        int32_t status;
        if (row.resampler) {
            const auto saved = vog::CResampler::SetBlockAllocForTest(NoResamplerBlock);
            status = VOG_CreateDecoder(&d.compressed, &d.uncompressed, &operation, &decoder);
            vog::CResampler::SetBlockAllocForTest(saved);
        } else {
            const auto saved = vog::CDCTOutputFormatter::SetLineReallocForTest(NoLineBuffer);
            status = VOG_CreateDecoder(&d.compressed, &d.uncompressed, &operation, &decoder);
            vog::CDCTOutputFormatter::SetLineReallocForTest(saved);
        }
        EXPECT_EQ(status, VOG_ERR_INITIALIZATION_FAILED);
        EXPECT_EQ(decoder, nullptr);
        VOG_DeleteDecoder(decoder);
    }
}

}  // namespace decoder_out_of_memory_test
