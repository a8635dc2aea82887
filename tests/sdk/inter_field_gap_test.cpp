// The inter-field gap of a buffer record: what the size entry counts for it,
// and gaps of 2 GiB and more, which the record's unsigned word holds and the
// entries admit, on the road where the resampler places the fields.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/VOGDecoder.h"
#include "support/DecodeHarness.h"
#include "VOG_SDK.h"

namespace inter_field_gap_test {

using namespace dectest;

// The size entry counts the gap once, for every field layout it sizes: a
// layout that places no gap gets it as room at the buffer's end.
TEST(InterFieldGap, SizeEntryCountsTheGapOnceForEveryLayout) {
    struct Case {
        uint32_t id, type, order, layout, resolution;
    };
    const Case cases[] = {
        {1243, 0x1, 1, 1, 1},  {1243, 0x1, 1, 4, 1},     {1243, 0x1, 1, 16, 1},   {1243, 0x1, 2, 32, 2},
        {1238, 0x1, 2, 64, 1}, {1238, 0x1, 2, 512, 2},   {1238, 0x1, 2, 1024, 4}, {1260, 0x40, 2, 4, 1},
        {1256, 0x4, 4, 64, 1}, {1244, 0x400, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " layout " + std::to_string(c.layout) + " resolution " +
                     std::to_string(c.resolution));
        VOG_CompressedParams_t cp;
        VOG_MakeCompressedParamsHD(&cp, c.id);
        VOG_UncompressedParams_t up;
        VOG_MakeUncompressedParams(&up, c.type, c.order, c.layout, 1, 0, 0);
        const uint32_t bare = VOG_GetUncompressedBufferSize(&cp, &up, c.resolution);
        ASSERT_NE(bare, 0u);
        for (uint32_t gap : {16u, 4096u, 0x80000000u}) {
            up.interFieldGap = gap;
            EXPECT_EQ(VOG_GetUncompressedBufferSize(&cp, &up, c.resolution), uint64_t(bare) + gap);
        }
    }
}

// Address space for a destination larger than the memory a test may take:
// pages are backed only where the decoder writes.
class SparseBytes {
public:
    explicit SparseBytes(size_t bytes) : bytes_(bytes) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        data_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~SparseBytes() {
        if (data_ != nullptr) munmap(data_, bytes_);
    }
    SparseBytes(const SparseBytes&) = delete;
    SparseBytes& operator=(const SparseBytes&) = delete;
    uint8_t* data() const { return data_; }

private:
    size_t bytes_;
    uint8_t* data_ = nullptr;
};

// 1260 resampled to the frame width into fields one after the other: the
// resampler places the second field behind the gap. Gaps of 2 GiB and of
// nearly 4 GiB reach it whole, and the second field lands right behind them;
// the first field and the bytes around the gap's edges are as without one.
TEST(InterFieldGap, GapsOfTwoGibibytesAndMoreReachTheResamplerWhole) {
    ASSERT_EQ(VOG_Initialize(), 0);
    static_assert(sizeof(size_t) >= 8, "the destination spans more than 4 GiB of address space");
    vogtest::CodedFrame frame(1260);
    ASSERT_NE(SimpleEncoder(frame.entry, NaturalPicture(1440, 1080, 8, 3)).Encode(frame), 0u);
    DecodeSetup s;
    s.id = 1260, s.fieldOrder = 4, s.threads = 3;
    const GuardedDecode reference = DecodeGuarded(s, frame.bytes, 0x00);
    ASSERT_EQ(reference.decoded, 0);
    const size_t field = reference.bytes.size() / 2;
    constexpr size_t kEdge = 4096;
    constexpr uint8_t kFill = 0xC3;

    for (uint32_t gap : {0x80000000u, 0xFFC00000u}) {
        SCOPED_TRACE("gap " + std::to_string(gap));
        s.gap = gap;
        const uint32_t bytes = OutputBytes(s);
        ASSERT_EQ(uint64_t(bytes), reference.bytes.size() + uint64_t(gap));
        DecoderHandle d;
        ASSERT_EQ(MakeDecoder(s, d), 0);
        EXPECT_EQ(uint64_t(d->ResampleData().fieldGap), uint64_t(gap));

        SparseBytes out(size_t(bytes) + kEdge);
        ASSERT_NE(out.data(), nullptr);
        std::memset(out.data() + field, kFill, kEdge);
        std::memset(out.data() + field + gap - kEdge, kFill, kEdge);
        std::memset(out.data() + bytes, kFill, kEdge);
        ASSERT_EQ(VOG_DecodeFrame(d.get(), frame.bytes.data(), out.data(), uint32_t(frame.bytes.size()), bytes), 0);

        EXPECT_EQ(0, std::memcmp(out.data(), reference.bytes.data(), field)) << "first field";
        EXPECT_EQ(0, std::memcmp(out.data() + field + gap, reference.bytes.data() + field, field)) << "second field";
        const std::vector<uint8_t> untouched(kEdge, kFill);
        EXPECT_EQ(0, std::memcmp(out.data() + field, untouched.data(), kEdge)) << "the gap's start";
        EXPECT_EQ(0, std::memcmp(out.data() + field + gap - kEdge, untouched.data(), kEdge)) << "the gap's end";
        EXPECT_EQ(0, std::memcmp(out.data() + bytes, untouched.data(), kEdge)) << "past the buffer";
    }
}

}  // namespace
