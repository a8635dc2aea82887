// The rows of a picture are handed out to the decoding threads costliest
// first (by coded length), with the cheapest cut into single rows at the end,
// and tasks that have not begun when no row is left are taken back. Neither
// may change a pixel: pictures whose rows differ widely in coded length,
// decoded on more threads than there are rows, and frames decoded in turn on
// one handle (so that a task left queued from one picture may serve the
// next), all give what one thread gives. One thread takes a 10-bit picture
// as one row run at level 4 (each pair's inverse transform inside the next
// pair's parse): a damaged row stops it where row pairs would stop.
#include <gtest/gtest.h>

#include "format/VOGParser.h"
#include "support/DecodeHarness.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace decode_job_order_test {

using namespace dectest;

// Flat above `split` lines, noise below (or the other way round): rows of
// a few hundred bytes beside rows near the budget.
Picture422 HalfNoisePicture(uint32_t width, uint32_t height, uint32_t bits, uint32_t split, bool noiseAbove,
                            uint32_t seed) {
    Picture422 p;
    p.width = width;
    p.height = height;
    p.bits = bits;
    const uint16_t mid = uint16_t(1u << (bits - 1));
    const uint32_t mask = (1u << bits) - 1;
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto fill = [&](std::vector<uint16_t>& plane, uint32_t w) {
        plane.resize(size_t(w) * height);
        for (uint32_t line = 0; line < height; ++line) {
            const bool noisy = (line >= split) != noiseAbove;
            for (uint32_t x = 0; x < w; ++x) plane[size_t(line) * w + x] = noisy ? uint16_t(next() & mask) : mid;
        }
    };
    fill(p.y, width);
    fill(p.cb, width / 2);
    fill(p.cr, width / 2);
    return p;
}

struct OrderCase {
    uint32_t id;
    uint32_t width, height;
    uint32_t fieldOrder;
};

// 68 rows, 45 (odd), 8 (fewer pairs than threads), and two fields of 34.
const OrderCase kOrderCases[] = {
    {1238, 1920, 1080, 64}, {1250, 1280, 720, 64}, {1271, 256, 128, 64}, {1241, 1920, 1080, 1}};

class DecodeJobOrder : public testing::TestWithParam<OrderCase> {
protected:
    DecodeSetup Setup(uint32_t threads) const {
        const OrderCase& c = GetParam();
        DecodeSetup s;
        s.id = c.id;
        s.width = c.width;
        s.height = c.height;
        s.fieldOrder = c.fieldOrder;
        s.widthSource = 4;
        s.threads = threads;
        return s;
    }
    std::vector<uint8_t> Frame(bool noiseAbove, uint32_t seed) const {
        const OrderCase& c = GetParam();
        vogtest::CodedFrame f(c.id, c.width, c.height);
        const Picture422 pic = HalfNoisePicture(c.width, c.height, f.entry.bitDepth, c.height * 3 / 4, noiseAbove, seed);
        EXPECT_NE(SimpleEncoder(f.entry, pic).Encode(f), 0u);
        return f.bytes;
    }
};

TEST_P(DecodeJobOrder, UnequalRowsSameOnAnyThreadCount) {
    const std::vector<uint8_t> frame = Frame(false, 1);
    const GuardedDecode one = DecodeGuarded(Setup(1), frame, 0xEE);
    ASSERT_EQ(one.created, 0);
    ASSERT_EQ(one.decoded, 0);
    ASSERT_TRUE(one.guardsIntact);
    for (uint32_t threads : {3u, 8u, 32u}) {
        const GuardedDecode many = DecodeGuarded(Setup(threads), frame, 0xEE);
        ASSERT_EQ(many.decoded, 0) << threads << " threads";
        EXPECT_TRUE(many.guardsIntact) << threads << " threads";
        EXPECT_EQ(many.bytes, one.bytes) << threads << " threads";
    }
}

TEST_P(DecodeJobOrder, FramesInTurnOnOneHandleSameAsOneThread) {
    const std::vector<uint8_t> frames[2] = {Frame(false, 2), Frame(true, 3)};
    std::vector<uint8_t> expected[2];
    for (int k = 0; k < 2; ++k) {
        const GuardedDecode one = DecodeGuarded(Setup(1), frames[k], 0);
        ASSERT_EQ(one.decoded, 0);
        expected[k] = one.bytes;
    }
    const DecodeSetup s = Setup(8);
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    for (int i = 0; i < 24; ++i) {
        const int k = i % 3 == 2 ? 1 : i % 2;
        GuardedOutput out(OutputBytes(s), uint8_t(i));
        ASSERT_EQ(VOG_DecodeFrame(d.get(), frames[k].data(), out.data(), uint32_t(frames[k].size()), uint32_t(out.size())), 0)
            << "frame " << i;
        ASSERT_TRUE(out.GuardsIntact()) << "frame " << i;
        ASSERT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), expected[k]) << "frame " << i;
    }
}

// Each row in turn spoilt (its bytes all ones, then cut short by the next
// row's data reading as its own): one thread at level 4 (a row run) gives
// the status and writes the pixels that level 3 gives (row pairs, the
// transform the same). Rows before the damaged one are written, the
// damaged pair's first row too when the second is the damaged one, nothing
// after it.
TEST_P(DecodeJobOrder, DamagedRowStopsRowRunWherePairsStop) {
    if (!vog_test::Level4Available()) GTEST_SKIP() << "no level 4 on this processor";
    const OrderCase& c = GetParam();
    const std::vector<uint8_t> frame = Frame(false, 4);
    vog::VOGParser parser;
    parser.SetPictureStart(frame.data(), frame.size());
    vogtest::CodedFrame shape(c.id, c.width, c.height);
    const uint32_t linesPerPicture = shape.entry.onePicture == 1 ? shape.entry.height : shape.entry.height / 2u;
    const uint32_t rows = (linesPerPicture + 15) / 16;
    ASSERT_EQ(parser.ParsePictureHeader(shape.entry.height, rows), 0);
    const size_t dataStart = size_t(parser.MacroblockData() - frame.data());
    const size_t dataBytes = frame.size() - dataStart;
    ASSERT_EQ(VOG_Initialize(), 0);
    unsigned stopped = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        SCOPED_TRACE(testing::Message() << "row " << r);
        const size_t from = dataStart + (parser.ScanIndexEntry(r) & ~3u);
        const size_t to = dataStart + (r + 1 < rows ? parser.ScanIndexEntry(r + 1) & ~3u : dataBytes);
        std::vector<uint8_t> spoilt = frame;
        std::fill(spoilt.begin() + long(from), spoilt.begin() + long(to), uint8_t(0xFF));
        int32_t status[2];
        std::vector<uint8_t> bytes[2];
        for (int level : {3, 4}) {
            vog::ScopedCapabilityOverride forced(vog_test::CapsForLevel(level));
            const DecodeSetup setup = Setup(1);
            DecoderHandle d;
            ASSERT_EQ(MakeDecoder(setup, d), 0);
            GuardedOutput out(OutputBytes(setup), 0xEE);
            status[level - 3] =
                VOG_DecodeFrame(d.get(), spoilt.data(), out.data(), uint32_t(spoilt.size()), uint32_t(out.size()));
            ASSERT_TRUE(out.GuardsIntact());
            bytes[level - 3].assign(out.data(), out.data() + out.size());
        }
        EXPECT_EQ(status[1], status[0]);
        EXPECT_EQ(bytes[1], bytes[0]);
        stopped += status[0] != 0;
    }
    // Most spoilt rows fail, so the comparison reaches the stopping road.
    EXPECT_GT(stopped, rows / 2);
}

INSTANTIATE_TEST_SUITE_P(Rasters, DecodeJobOrder, testing::ValuesIn(kOrderCases),
                         [](const testing::TestParamInfo<OrderCase>& i) {
                             return std::to_string(i.param.id) + "_" + std::to_string(i.param.width) + "x" +
                                    std::to_string(i.param.height);
                         });

}  // namespace
