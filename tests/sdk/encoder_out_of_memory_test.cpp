// The encoder entries when memory runs out: one allocation of the whole
// process is made to fail, in turn, during a create, a configure to fewer and
// to more threads, a handle's first frame call and a delete. Every call
// returns; it answers 0 with every byte as a call without the failure gives,
// or a status the header names for the entry when memory runs out, and
// claims nothing (no handle, a handle that codes nothing until a
// configuration succeeds, no coded bytes); no thread is left behind. A
// sanitized build fails each allocation site's first and last allocation and
// looks at the handle after a failure in a spread of the runs (Sweep).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "VOG_SDK.h"
#include "support/AllocationFailure.h"
#include "support/AllocationSweep.h"

namespace encoder_out_of_memory_test {

using vogtest::Sweep;
using vogtest::SweepRun;
using vogtest::Timed;
using Block = vogtest::SweepBlock;

// What VOG_SDK.h names for each entry when memory runs out. A create answers
// -1000 only for the handle object and its records, made before the records
// are read; every allocation of the configuration after them (the engine's
// tables, handlers, jobs and job lists, its worker threads) answers -7, or -1
// for a worker thread.
const std::initializer_list<int32_t> kCreateStatuses = {VOG_ERR_MEMORY_ALLOCATION, -1, VOG_ERR_SDK_UNEXPECTED};
const std::initializer_list<int32_t> kConfigureStatuses = {VOG_ERR_MEMORY_ALLOCATION, -1};
// A stage job that meets the failure fails the frame with -15; the frame
// driver's own allocations are exceptions, -1000.
const std::initializer_list<int32_t> kFrameStatuses = {VOG_ERR_FATAL_EXCEPTION, VOG_ERR_SDK_UNEXPECTED};

bool Named(std::initializer_list<int32_t> statuses, int32_t status) {
    return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
}

constexpr uint32_t kFrameWidth = 0;  // a fixed raster: the profile's own picture

struct EncoderCase {
    const char* name;
    uint32_t id;
    uint32_t width, height;  // resolution-independent profiles; fixed rasters: kFrameWidth
    uint32_t colorVolume, bitDepth;
    uint32_t type, order;
    uint32_t threads;        // of the create and of the handle a configure starts from
    uint32_t fewer, more;    // the configures' thread counts
};

const EncoderCase kEncoderCases[] = {
    {"id1272_yuv16_2threads", 1272, 256, 120, VOG_COLOR_VOLUME_YCBCR, 0, VOG_COMPONENT_16BIT_10_6,
     VOG_ORDER_CBY0CRY1, 2, 1, 4},
    {"id1270_argb16_3threads", 1270, 256, 120, VOG_COLOR_VOLUME_RGB, 12, VOG_COMPONENT_16BIT_12_4, VOG_ORDER_ARGB,
     3, 1, 4},
    // The cheapest thin raster: 1280x720 pixels coded as 960 samples a
    // line, through a resampler in every input handler.
    {"id1258_thin_2vuy_2threads", 1258, kFrameWidth, kFrameWidth, VOG_COLOR_VOLUME_YCBCR, 0, VOG_COMPONENT_8BIT,
     VOG_ORDER_CBY0CRY1, 2, 1, 3},
    {"id1274_2vuy_4threads", 1274, 256, 120, VOG_COLOR_VOLUME_YCBCR, 0, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, 4, 2,
     6},
};

void PrintTo(const EncoderCase& c, std::ostream* os) { *os << c.name; }

constexpr uint32_t kMaxThreads = 6;

struct Encoding {
    VOG_CompressedParams_t compressed;
    VOG_UncompressedParams_t uncompressed;
    uint32_t sourceBytes = 0, frameBytes = 0;
    std::vector<uint8_t> source;
    // The frame coded without any failure by a handle of each thread count
    // used (how the rows are shared out shapes the frame).
    std::vector<uint8_t> expected[kMaxThreads + 1];
    // Allocations a create makes before it reads the records: the handle
    // object and its records.
    uint64_t handleAllocations = 0;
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
    const int32_t status = Timed("VOG_EncodeFrame", [&] {
        return VOG_EncodeFrame(encoder, source.data, out.data, e.sourceBytes, e.frameBytes, &written);
    });
    if (status == VOG_SUCCESS && written != e.frameBytes) return -1;
    return status;
}

// The entry calls of a sweep's runs, each timed by the sweep's watchdog.
int32_t Create(const Encoding& e, const VOG_EncodeOperationParams_t& operation, _VOG_Encoder** encoder) {
    return Timed("VOG_CreateEncoder",
                 [&] { return VOG_CreateEncoder(&e.compressed, &e.uncompressed, &operation, encoder); });
}

int32_t Configure(const Encoding& e, const VOG_EncodeOperationParams_t& operation, _VOG_Encoder* encoder) {
    return Timed("VOG_ConfigureEncoder",
                 [&] { return VOG_ConfigureEncoder(&e.compressed, &e.uncompressed, &operation, encoder); });
}

void Delete(_VOG_Encoder* encoder) {
    Timed("VOG_DeleteEncoder", [&] { VOG_DeleteEncoder(encoder); });
}

class EncoderOutOfMemory : public ::testing::TestWithParam<EncoderCase> {
protected:
    void SetUp() override {
        const EncoderCase& c = GetParam();
        ASSERT_EQ(VOG_Initialize(), VOG_SUCCESS);
        if (c.width == kFrameWidth)
            VOG_MakeCompressedParamsHD(&e_.compressed, c.id);
        else
            VOG_MakeCompressedParamsRI(&e_.compressed, c.id, c.width, c.height, c.colorVolume, c.bitDepth);
        VOG_MakeUncompressedParams(&e_.uncompressed, c.type, c.order, VOG_FIELDS_PROGRESSIVE, VOG_WIDTH_FRAME, 0, 0);
        e_.sourceBytes = VOG_GetUncompressedBufferSize(&e_.compressed, &e_.uncompressed, VOG_RESOLUTION_FULL);
        e_.frameBytes = VOG_GetCompressedBufferSize(&e_.compressed);
        ASSERT_GT(e_.sourceBytes, 0u);
        ASSERT_GT(e_.frameBytes, 0u);
        e_.source.resize(e_.sourceBytes);
        if (c.type == VOG_COMPONENT_8BIT) {
            for (size_t i = 0; i < e_.source.size(); ++i) e_.source[i] = uint8_t(32 + (i * 7 + (i / 512) * 13) % 192);
        } else {
            // 16-bit samples with 12 significant bits in a smooth ramp.
            for (size_t i = 0; i + 1 < e_.source.size(); i += 2) {
                const uint32_t v = uint32_t(1024 + (i * 7 + (i / 512) * 13) % 2048) << 4;
                e_.source[i] = uint8_t(v);
                e_.source[i + 1] = uint8_t(v >> 8);
            }
        }
        for (uint32_t threads : {c.threads, c.fewer, c.more}) {
            ASSERT_LE(threads, kMaxThreads);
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
        // A create refused for its compression ID makes the handle, then
        // reads the records and stops.
        VOG_CompressedParams_t refused = e_.compressed;
        refused.compressionID = 1254;
        const VOG_EncodeOperationParams_t operation = EncodeOperation(c.threads);
        _VOG_Encoder* encoder = nullptr;
        vogtest::FailAllocation(0);
        const int32_t status = VOG_CreateEncoder(&refused, &e_.uncompressed, &operation, &encoder);
        vogtest::DisarmAllocationFailure();
        ASSERT_EQ(status, VOG_ERR_SDK_INVALID_COMPRESSION_ID);
        e_.handleAllocations = vogtest::AllocationsWhileArmed();
        ASSERT_GT(e_.handleAllocations, 0u);
    }

    // Sweeps a configure of a handle made with the case's threads to `threads`.
    void SweepConfigure(uint32_t threads) {
        const VOG_EncodeOperationParams_t created = EncodeOperation(GetParam().threads);
        const VOG_EncodeOperationParams_t operation = EncodeOperation(threads);
        Block out(e_.frameBytes);
        const std::string what = "VOG_ConfigureEncoder to " + std::to_string(threads) + " threads";
        const uint64_t failures = Sweep(what.c_str(), [&](const SweepRun& run) {
            _VOG_Encoder* encoder = nullptr;
            EXPECT_EQ(Create(e_, created, &encoder), VOG_SUCCESS);
            if (encoder == nullptr) return false;
            vogtest::FailAllocation(run);
            const int32_t status = Configure(e_, operation, encoder);
            const bool hit = vogtest::DisarmAllocationFailure();
            if (status == VOG_SUCCESS) {
                EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Bytes() == e_.expected[threads]) << "codes other bytes after a configure that succeeded";
            } else {
                EXPECT_TRUE(hit) << "status " << status << " without a failure";
                EXPECT_TRUE(Named(kConfigureStatuses, status)) << "status " << status;
                // The handle codes nothing now, and everything again once a
                // configuration succeeds.
                EXPECT_EQ(Encode(encoder, e_, out), VOG_ERR_SDK_INVALID_STATE);
                EXPECT_TRUE(out.Untouched()) << "a handle whose configuration failed wrote a frame";
                if (run.recovery) {
                    EXPECT_EQ(Configure(e_, operation, encoder), VOG_SUCCESS);
                    EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
                    EXPECT_TRUE(out.Bytes() == e_.expected[threads]);
                }
            }
            Delete(encoder);
            return hit;
        });
        EXPECT_GT(failures, 0u);
    }

    Encoding e_;
};

TEST_P(EncoderOutOfMemory, CreateAnswersAFailureOrAWorkingHandle) {
    const uint32_t threads = GetParam().threads;
    const VOG_EncodeOperationParams_t operation = EncodeOperation(threads);
    Block out(e_.frameBytes);
    const uint64_t failures = Sweep("VOG_CreateEncoder", [&](const SweepRun& run) {
        _VOG_Encoder* encoder = nullptr;
        vogtest::FailAllocation(run);
        const int32_t status = Create(e_, operation, &encoder);
        const bool hit = vogtest::DisarmAllocationFailure();
        if (status == VOG_SUCCESS) {
            // Never a handle whose frames then fail.
            EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
            EXPECT_TRUE(out.Bytes() == e_.expected[threads]) << "a handle created with a failure codes other bytes";
            Delete(encoder);
        } else {
            EXPECT_TRUE(hit) << "status " << status << " without a failure";
            EXPECT_TRUE(Named(kCreateStatuses, status)) << "status " << status;
            if (status == VOG_ERR_SDK_UNEXPECTED) {
                EXPECT_LE(vogtest::FailedAllocationNumber(), e_.handleAllocations) << "-1000 for memory of the configuration, not of the handle";
            }
            EXPECT_EQ(encoder, nullptr);
        }
        return hit;
    });
    EXPECT_GT(failures, 0u);
}

TEST_P(EncoderOutOfMemory, ConfigureToFewerThreadsAnswersAFailureOrEncodes) { SweepConfigure(GetParam().fewer); }

TEST_P(EncoderOutOfMemory, ConfigureToMoreThreadsAnswersAFailureOrEncodes) { SweepConfigure(GetParam().more); }

TEST_P(EncoderOutOfMemory, FirstFrameCallCodesEveryByteOrAnswersAFailureWithNoBytes) {
    const uint32_t threads = GetParam().threads;
    const VOG_EncodeOperationParams_t operation = EncodeOperation(threads);
    Block out(e_.frameBytes);
    Block source(e_.sourceBytes);
    std::memcpy(source.data, e_.source.data(), e_.sourceBytes);
    const uint64_t failures = Sweep("VOG_EncodeFrame", [&](const SweepRun& run) {
        _VOG_Encoder* encoder = nullptr;
        EXPECT_EQ(Create(e_, operation, &encoder), VOG_SUCCESS);
        if (encoder == nullptr) return false;
        out.Fill();
        uint32_t written = 0xA5A5A5A5;
        vogtest::FailAllocation(run);
        const int32_t status = Timed("VOG_EncodeFrame", [&] {
            return VOG_EncodeFrame(encoder, source.data, out.data, e_.sourceBytes, e_.frameBytes, &written);
        });
        const bool hit = vogtest::DisarmAllocationFailure();
        if (status == VOG_SUCCESS) {
            EXPECT_EQ(written, e_.frameBytes);
            EXPECT_TRUE(out.Bytes() == e_.expected[threads]) << "an encode that met a failure answered 0 with other bytes";
        } else {
            EXPECT_TRUE(hit) << "status " << status << " without a failure";
            EXPECT_TRUE(Named(kFrameStatuses, status)) << "status " << status;
            EXPECT_EQ(written, 0u) << "a failed frame call claims coded bytes";
            // The handle is whole: the next frame codes every byte.
            if (run.recovery) {
                EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
                EXPECT_TRUE(out.Bytes() == e_.expected[threads]);
            }
        }
        Delete(encoder);
        return hit;
    });
    EXPECT_GT(failures, 0u);
}

TEST_P(EncoderOutOfMemory, DeleteReturnsAndStopsEveryThread) {
    const VOG_EncodeOperationParams_t operation = EncodeOperation(GetParam().threads);
    Block out(e_.frameBytes);
    Sweep("VOG_DeleteEncoder", [&](const SweepRun& run) {
        _VOG_Encoder* encoder = nullptr;
        EXPECT_EQ(Create(e_, operation, &encoder), VOG_SUCCESS);
        if (encoder == nullptr) return false;
        EXPECT_EQ(Encode(encoder, e_, out), VOG_SUCCESS);
        vogtest::FailAllocation(run);
        Delete(encoder);
        return vogtest::DisarmAllocationFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderOutOfMemory, ::testing::ValuesIn(kEncoderCases),
                         [](const ::testing::TestParamInfo<EncoderCase>& info) { return info.param.name; });

}  // namespace encoder_out_of_memory_test
