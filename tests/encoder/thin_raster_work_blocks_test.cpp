// A thin raster encoded from a buffer at its frame width goes through a
// resampler in every input handler. When one of a resampler's work blocks
// cannot be had, create and configure answer -7 and the handle encodes
// nothing until a configuration succeeds: no handle is reported ready whose
// frames would then all fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "VOG_SDK.h"
#include "resample/Resampler.h"

namespace thin_raster_work_blocks_test {

constexpr int kBlocksPerResampler = 5;

// The resampler's block allocator for the test: the calls are counted from
// Arm; with a slot set, that block of every resampler fails; with a call
// number set, only that call fails.
struct BlockFailure {
    static inline int calls = 0;
    static inline int slot = -1;
    static inline int call = -1;
    static void* Allocate(size_t n) {
        const int k = calls++;
        if (k == call || (slot >= 0 && k % kBlocksPerResampler == slot)) return nullptr;
        return std::malloc(n);
    }
    static void Arm(int failingSlot, int failingCall) {
        calls = 0;
        slot = failingSlot;
        call = failingCall;
    }
};

// Installs the allocator for its lifetime.
struct FailingBlocks {
    FailingBlocks() : saved(vog::CResampler::SetBlockAllocForTest(&BlockFailure::Allocate)) {}
    ~FailingBlocks() { vog::CResampler::SetBlockAllocForTest(saved); }
    vog::CResampler::BlockAlloc saved;
};

// 1258 codes 960 samples of a 1280-pixel picture: 8-bit 4:2:2 at 1280x720.
struct ThinRaster {
    VOG_CompressedParams_t compressed;
    VOG_UncompressedParams_t uncompressed;
    uint32_t sourceBytes = 0, frameBytes = 0;
    std::vector<uint8_t> source;
    ThinRaster() {
        VOG_MakeCompressedParamsHD(&compressed, 1258);
        VOG_MakeUncompressedParams(&uncompressed, VOG_COMPONENT_8BIT, VOG_ORDER_CBY0CRY1, VOG_FIELDS_PROGRESSIVE,
                                   VOG_WIDTH_FRAME, 0, 0);
        sourceBytes = VOG_GetUncompressedBufferSize(&compressed, &uncompressed, VOG_RESOLUTION_FULL);
        frameBytes = VOG_GetCompressedBufferSize(&compressed);
        source.resize(sourceBytes);
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(64 + (i * 7 + (i / 2560) * 3) % 128);
    }
    VOG_EncodeOperationParams_t Operation(uint32_t threads) const {
        VOG_EncodeOperationParams_t operation;
        VOG_MakeEncodeOperationParams(&operation, threads);
        return operation;
    }
    // The status; the coded bytes in `out` (empty on failure); `written` as the call left it.
    int32_t Encode(_VOG_Encoder* encoder, std::vector<uint8_t>& out, uint32_t& written) const {
        out.assign(frameBytes, 0);
        written = 12345;
        const int32_t status = VOG_EncodeFrame(encoder, source.data(), out.data(), sourceBytes, frameBytes, &written);
        if (status != VOG_SUCCESS) out.clear();
        return status;
    }
    std::vector<uint8_t> Expected(uint32_t threads) const {
        const VOG_EncodeOperationParams_t operation = Operation(threads);
        _VOG_Encoder* encoder = nullptr;
        EXPECT_EQ(VOG_CreateEncoder(&compressed, &uncompressed, &operation, &encoder), VOG_SUCCESS);
        std::vector<uint8_t> out;
        uint32_t written = 0;
        EXPECT_EQ(Encode(encoder, out, written), VOG_SUCCESS);
        VOG_DeleteEncoder(encoder);
        return out;
    }
};

struct Case {
    const char* name;
    uint32_t from;     // threads of the handle configured; 0: the create itself fails
    uint32_t threads;  // of the failing call
    int slot;          // the block of every resampler that fails, or -1
    bool lastOnly;     // only the last block the call asks for fails
};

const Case kCases[] = {
    {"CreateWithoutTheFirstBlock", 0, 2, 0, false},
    {"CreateWithoutTheSecondBlock", 0, 2, 1, false},
    {"CreateWithoutTheThirdBlock", 0, 2, 2, false},
    {"CreateWithoutTheUpLineBlock", 0, 2, 3, false},
    {"CreateWithoutTheExtensionBlock", 0, 2, 4, false},
    {"CreateWithoutTheLastHandlersLastBlock", 0, 3, -1, true},
    {"ConfigureToMoreThreadsWithoutTheLastHandlersLastBlock", 2, 3, -1, true},
    {"ConfigureToFewerThreadsWithoutTheUpLineBlock", 3, 1, 3, false},
    {"ConfigureToTheSameThreadsWithoutTheExtensionBlock", 2, 2, 4, false},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ThinRasterWorkBlocks : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_EQ(VOG_Initialize(), VOG_SUCCESS); }
    ThinRaster r_;
};

// The blocks asked for while `call` runs, none failing.
template <typename Call>
int CountBlocks(Call call) {
    FailingBlocks blocks;
    BlockFailure::Arm(-1, -1);
    call();
    return BlockFailure::calls;
}

TEST_P(ThinRasterWorkBlocks, CreateAndConfigureAnswerMemoryAllocationAndTheHandleEncodesNothing) {
    const Case& c = GetParam();
    const VOG_EncodeOperationParams_t operation = r_.Operation(c.threads);
    _VOG_Encoder* encoder = nullptr;
    if (c.from != 0) {
        const VOG_EncodeOperationParams_t created = r_.Operation(c.from);
        ASSERT_EQ(VOG_CreateEncoder(&r_.compressed, &r_.uncompressed, &created, &encoder), VOG_SUCCESS);
    }
    // The call on `handle` (configure) or into it (create).
    auto call = [&](_VOG_Encoder*& handle) {
        if (c.from != 0) return VOG_ConfigureEncoder(&r_.compressed, &r_.uncompressed, &operation, handle);
        return VOG_CreateEncoder(&r_.compressed, &r_.uncompressed, &operation, &handle);
    };
    int last = -1;
    if (c.lastOnly) {
        // Counted on a handle like the one under test.
        _VOG_Encoder* probe = nullptr;
        if (c.from != 0) {
            const VOG_EncodeOperationParams_t created = r_.Operation(c.from);
            ASSERT_EQ(VOG_CreateEncoder(&r_.compressed, &r_.uncompressed, &created, &probe), VOG_SUCCESS);
        }
        const int blocks = CountBlocks([&] { EXPECT_EQ(call(probe), VOG_SUCCESS); });
        VOG_DeleteEncoder(probe);
        ASSERT_GE(blocks, kBlocksPerResampler) << "no resampler was made";
        last = blocks - 1;
    }
    int32_t status;
    {
        FailingBlocks blocks;
        BlockFailure::Arm(c.slot, last);
        status = call(encoder);
    }
    EXPECT_EQ(status, VOG_ERR_MEMORY_ALLOCATION);
    if (c.from == 0) {
        EXPECT_EQ(encoder, nullptr);
        VOG_DeleteEncoder(encoder);
        return;
    }
    std::vector<uint8_t> out;
    uint32_t written = 0;
    EXPECT_EQ(r_.Encode(encoder, out, written), VOG_ERR_SDK_INVALID_STATE);
    EXPECT_EQ(written, 0u);
    // Everything again once a configuration succeeds.
    EXPECT_EQ(VOG_ConfigureEncoder(&r_.compressed, &r_.uncompressed, &operation, encoder), VOG_SUCCESS);
    EXPECT_EQ(r_.Encode(encoder, out, written), VOG_SUCCESS);
    EXPECT_EQ(written, r_.frameBytes);
    EXPECT_TRUE(out == r_.Expected(c.threads)) << "codes other bytes after the configuration that succeeded";
    VOG_DeleteEncoder(encoder);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinRasterWorkBlocks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace thin_raster_work_blocks_test
