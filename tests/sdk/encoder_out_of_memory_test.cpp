// The encoder entries when memory runs out: one allocation of the whole
// process is made to fail, in turn, during a create, a configure to another
// thread count, a frame call and a delete. Every call returns; it answers 0
// with every byte as a call without the failure gives, or a negative status
// that claims nothing (no handle, a handle that codes nothing until a
// configuration succeeds); no thread is left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "VOG_SDK.h"
#include "support/AllocationFailure.h"
#include "support/AllocationSweep.h"

namespace encoder_out_of_memory_test {

using vogtest::Sweep;
using Block = vogtest::SweepBlock;

// An encoder makes some 120 to 400 allocations in a create or configure, and
// each run costs milliseconds of page faults in its large tables: every
// sweep of the encoder tries at most this many allocations, evenly spread
// (each configure sweep from another first one). A thread the engine's
// foreman cannot start answers the foreman's own status (-1), the handle's
// own blocks the entry's -1000 for an exception; a failure elsewhere -7.
constexpr uint64_t kEncoderPoints = 40;

struct EncoderCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;
    uint32_t colorVolume, bitDepth;
    uint32_t type, order;
    uint32_t threads;  // of the create; configure goes to 1, 2 and 4 from it
};

const EncoderCase kEncoderCases[] = {
    {"id1272_yuv16_2threads", 1272, 256, 120, VOG_COLOR_VOLUME_YCBCR, 0, VOG_COMPONENT_16BIT_10_6,
     VOG_ORDER_CBY0CRY1, 2},
    {"id1270_argb16_3threads", 1270, 256, 120, VOG_COLOR_VOLUME_RGB, 12, VOG_COMPONENT_16BIT_12_4, VOG_ORDER_ARGB,
     3},
};

struct Encoding {
    VOG_CompressedParams_t compressed;
    VOG_UncompressedParams_t uncompressed;
    uint32_t sourceBytes = 0, frameBytes = 0;
    std::vector<uint8_t> source;
    // The frame coded without any failure, by a handle of 1 to 4 threads
    // (how the rows are shared out shapes the frame).
    std::vector<uint8_t> expected[5];
};

VOG_EncodeOperationParams_t EncodeOperation(uint32_t threads) {
    VOG_EncodeOperationParams_t operation;
    VOG_MakeEncodeOperationParams(&operation, threads);
    return operation;
}

int32_t Encode(_VOG_Encoder* encoder, const Encoding& e, Block& out) {
    Block source(e.sourceBytes);
    std::memcpy(source.data, e.source.data(), e.sourceBytes);
    out.Fill();
    uint32_t written = 0;
    const int32_t status = VOG_EncodeFrame(encoder, source.data, out.data, e.sourceBytes, e.frameBytes, &written);
    if (status == VOG_SUCCESS && written != e.frameBytes) return -1;
    return status;
}

class EncoderOutOfMemory : public ::testing::TestWithParam<EncoderCase> {
protected:
    void SetUp() override {
        const EncoderCase& c = GetParam();
        ASSERT_EQ(VOG_Initialize(), VOG_SUCCESS);
        VOG_MakeCompressedParamsRI(&e_.compressed, c.id, c.width, c.height, c.colorVolume, c.bitDepth);
        VOG_MakeUncompressedParams(&e_.uncompressed, c.type, c.order, VOG_FIELDS_PROGRESSIVE, VOG_WIDTH_FRAME, 0, 0);
        e_.sourceBytes = VOG_GetUncompressedBufferSize(&e_.compressed, &e_.uncompressed, VOG_RESOLUTION_FULL);
        e_.frameBytes = VOG_GetCompressedBufferSize(&e_.compressed);
        ASSERT_GT(e_.sourceBytes, 0u);
        ASSERT_GT(e_.frameBytes, 0u);
        // 16-bit samples with 12 significant bits in a smooth ramp.
        e_.source.resize(e_.sourceBytes);
        for (size_t i = 0; i + 1 < e_.source.size(); i += 2) {
            const uint32_t v = uint32_t(1024 + (i * 7 + (i / 512) * 13) % 2048) << 4;
            e_.source[i] = uint8_t(v);
            e_.source[i + 1] = uint8_t(v >> 8);
        }
        for (uint32_t threads = 1; threads <= 4; ++threads) {
            const VOG_EncodeOperationParams_t operation = EncodeOperation(threads);
            _VOG_Encoder* encoder = nullptr;
            ASSERT_EQ(VOG_CreateEncoder(&e_.compressed, &e_.uncompressed, &operation, &encoder), VOG_SUCCESS);
            Block out(e_.frameBytes);
            const int32_t status = Encode(encoder, e_, out);
            VOG_DeleteEncoder(encoder);
            ASSERT_EQ(status, VOG_SUCCESS);
            e_.expected[threads] = out.Bytes();
        }
        if (!vogtest::MallocIsCovered()) GTEST_SKIP() << "the C allocators are not wrapped in this build";
    }
    Encoding e_;
};

TEST_P(EncoderOutOfMemory, CreateAnswersAFailureOrAWorkingHandle) {
    const VOG_EncodeOperationParams_t operation = EncodeOperation(GetParam().threads);
    Block out(e_.frameBytes);
    const uint64_t failures = Sweep("VOG_CreateEncoder", [&](uint64_t nth) {
        _VOG_Encoder* encoder = nullptr;
        vogtest::FailAllocation(nth);
        const int32_t status = VOG_CreateEncoder(&e_.compressed, &e_.uncompressed, &operation, &encoder);
        const bool hit = vogtest::DisarmAllocationFailure();
        if (status == VOG_SUCCESS) {
            EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
            EXPECT_TRUE(out.Bytes() == e_.expected[GetParam().threads]) << "a handle created with a failure codes other bytes";
            VOG_DeleteEncoder(encoder);
        } else {
            EXPECT_TRUE(hit) << "status " << status << " without a failure";
            EXPECT_LT(status, 0);
            EXPECT_EQ(encoder, nullptr);
        }
        return hit;
    }, kEncoderPoints);
    EXPECT_GT(failures, 0u);
}

TEST_P(EncoderOutOfMemory, ConfigureToOtherThreadCountsAnswersAFailureOrEncodes) {
    const EncoderCase& c = GetParam();
    const VOG_EncodeOperationParams_t created = EncodeOperation(c.threads);
    Block out(e_.frameBytes);
    for (uint32_t threads : {1u, 2u, 4u}) {
        if (threads == c.threads) continue;
        const VOG_EncodeOperationParams_t operation = EncodeOperation(threads);
        const std::string what = "VOG_ConfigureEncoder to " + std::to_string(threads) + " threads";
        Sweep(what.c_str(), [&](uint64_t nth) {
            _VOG_Encoder* encoder = nullptr;
            EXPECT_EQ(VOG_CreateEncoder(&e_.compressed, &e_.uncompressed, &created, &encoder), VOG_SUCCESS);
            if (encoder == nullptr) return false;
            vogtest::FailAllocation(nth);
            const int32_t status = VOG_ConfigureEncoder(&e_.compressed, &e_.uncompressed, &operation, encoder);
            const bool hit = vogtest::DisarmAllocationFailure();
            if (status == VOG_SUCCESS) {
                EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Bytes() == e_.expected[threads]) << "codes other bytes after a configure that succeeded";
            } else {
                EXPECT_TRUE(hit) << "status " << status << " without a failure";
                EXPECT_LT(status, 0);
                EXPECT_NE(Encode(encoder, e_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Untouched()) << "a handle whose configuration failed wrote a frame";
                EXPECT_EQ(VOG_ConfigureEncoder(&e_.compressed, &e_.uncompressed, &operation, encoder), VOG_SUCCESS);
                EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Bytes() == e_.expected[threads]);
            }
            VOG_DeleteEncoder(encoder);
            return hit;
        }, kEncoderPoints, threads);
    }
}

TEST_P(EncoderOutOfMemory, FrameCallCodesEveryByteOrAnswersAFailure) {
    const VOG_EncodeOperationParams_t operation = EncodeOperation(GetParam().threads);
    Block out(e_.frameBytes);
    Block source(e_.sourceBytes);
    std::memcpy(source.data, e_.source.data(), e_.sourceBytes);
    Sweep("VOG_EncodeFrame", [&](uint64_t nth) {
        _VOG_Encoder* encoder = nullptr;
        EXPECT_EQ(VOG_CreateEncoder(&e_.compressed, &e_.uncompressed, &operation, &encoder), VOG_SUCCESS);
        if (encoder == nullptr) return false;
        out.Fill();
        uint32_t written = 0;
        vogtest::FailAllocation(nth);
        const int32_t status =
            VOG_EncodeFrame(encoder, source.data, out.data, e_.sourceBytes, e_.frameBytes, &written);
        const bool hit = vogtest::DisarmAllocationFailure();
        if (status == VOG_SUCCESS) {
            EXPECT_EQ(written, e_.frameBytes);
            EXPECT_TRUE(out.Bytes() == e_.expected[GetParam().threads])
                << "an encode that met a failure answered 0 with other bytes";
        } else {
            EXPECT_TRUE(hit) << "status " << status << " without a failure";
            EXPECT_LT(status, 0);
            EXPECT_EQ(written, 0u);
            EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
            EXPECT_TRUE(out.Bytes() == e_.expected[GetParam().threads]);
        }
        VOG_DeleteEncoder(encoder);
        return hit;
    }, kEncoderPoints);
}

TEST_P(EncoderOutOfMemory, DeleteReturnsAndStopsEveryThread) {
    const VOG_EncodeOperationParams_t operation = EncodeOperation(GetParam().threads);
    Block out(e_.frameBytes);
    Sweep("VOG_DeleteEncoder", [&](uint64_t nth) {
        _VOG_Encoder* encoder = nullptr;
        EXPECT_EQ(VOG_CreateEncoder(&e_.compressed, &e_.uncompressed, &operation, &encoder), VOG_SUCCESS);
        if (encoder == nullptr) return false;
        EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
        vogtest::FailAllocation(nth);
        VOG_DeleteEncoder(encoder);
        return vogtest::DisarmAllocationFailure();
    }, kEncoderPoints);
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderOutOfMemory, ::testing::ValuesIn(kEncoderCases),
                         [](const ::testing::TestParamInfo<EncoderCase>& info) { return info.param.name; });

}  // namespace encoder_out_of_memory_test
