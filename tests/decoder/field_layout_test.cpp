// Where the fields of a two-field frame land in the buffer for each field
// layout, checked against the interleaved decode; and decoding into every
// output layout this build has a formatter for.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/DecodeHarness.h"

namespace field_layout_test {

using namespace dectest;

const vogtest::CodedFrame& TwoFieldFrame() {
    static vogtest::CodedFrame* f = [] {
        auto* frame = new vogtest::CodedFrame(1243);
        const Picture422 pic = NaturalPicture(1920, 1080, 8, 11);
        SimpleEncoder(frame->entry, pic).Encode(*frame);
        return frame;
    }();
    return *f;
}

std::vector<uint8_t> DecodeLayout(uint32_t layout, uint32_t gap, uint32_t threads = 3) {
    DecodeSetup s;
    s.id = 1243, s.fieldOrder = layout, s.gap = gap, s.threads = threads;
    DecoderHandle d;
    EXPECT_EQ(MakeDecoder(s, d), 0) << layout;
    if (!d) return {};
    GuardedOutput out(OutputBytes(s), 0x77);
    const auto& f = TwoFieldFrame();
    EXPECT_EQ(VOG_DecodeFrame(d.get(), f.bytes.data(), out.data(), uint32_t(f.bytes.size()), uint32_t(out.size())), 0);
    EXPECT_TRUE(out.GuardsIntact());
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

TEST(FieldLayouts, FieldsLandWhereTheLayoutSays) {
    const size_t rb = 3840, lines = 540;
    const std::vector<uint8_t> interleaved = DecodeLayout(1, 0);
    ASSERT_EQ(interleaved.size(), rb * 2 * lines);
    auto line = [&](const std::vector<uint8_t>& b, size_t offset, size_t i) { return &b[offset + i * rb]; };
    struct Case {
        uint32_t layout, gap;
        size_t first, second;  // offset of each field's block, or SIZE_MAX when not decoded
    };
    const size_t none = SIZE_MAX;
    // The buffer records accept these four field layouts for two-field profiles.
    const Case cases[] = {{4, 0, 0, rb * lines}, {4, 32, 0, rb * lines + 32}, {16, 0, 0, none}, {32, 0, none, 0}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = DecodeLayout(c.layout, c.gap);
        ASSERT_FALSE(b.empty());
        for (size_t i = 0; i < lines; ++i) {
            if (c.first != none) {
                ASSERT_EQ(0, std::memcmp(line(b, c.first, i), line(interleaved, 0, 2 * i), rb)) << c.layout << " " << i;
            }
            if (c.second != none) {
                ASSERT_EQ(0, std::memcmp(line(b, c.second, i), line(interleaved, 0, 2 * i + 1), rb))
                    << c.layout << " " << i;
            }
        }
    }
}

// Every output layout below has a formatter (a decoder refusing one with
// -32 fails here), decodes the frame and keeps inside the buffer; the first
// also gives the same bytes on one and several threads.
TEST(OutputLayouts, EveryLayoutWithAFormatter) {
    struct Layout {
        uint32_t type, order;
    };
    const Layout layouts[] = {{0x1, 1}, {0x1, 2}, {0x4, 2}, {0x400, 2}, {0x40, 2}, {0x8, 2}, {0x1, 4},
                              {0x1, 8}, {0x4, 4}, {0x8, 4}, {0x1, 0x800}, {0x1, 0x1000}};
    int decoded = 0;
    for (const Layout& l : layouts) {
        std::vector<uint8_t> first;
        for (uint32_t threads : decoded == 0 ? std::vector<uint32_t>{1, 4} : std::vector<uint32_t>{4}) {
            DecodeSetup s;
            s.id = 1243, s.fieldOrder = 1, s.componentType = l.type, s.order = l.order, s.threads = threads;
            s.colorVolume = l.order <= 2 ? 1 : 2;
            DecoderHandle d;
            const int32_t made = MakeDecoder(s, d);
            ASSERT_NE(made, -32) << l.type << "/" << l.order << ": no formatter serves this layout";
            ASSERT_EQ(made, 0) << l.type << "/" << l.order;
            GuardedOutput out(OutputBytes(s), 0x77);
            const auto& f = TwoFieldFrame();
            ASSERT_EQ(VOG_DecodeFrame(d.get(), f.bytes.data(), out.data(), uint32_t(f.bytes.size()), uint32_t(out.size())),
                      0)
                << l.type << "/" << l.order;
            EXPECT_TRUE(out.GuardsIntact()) << l.type << "/" << l.order;
            std::vector<uint8_t> bytes(out.data(), out.data() + out.size());
            if (first.empty()) {
                first = bytes;
                ++decoded;
            } else {
                EXPECT_EQ(bytes, first) << l.type << "/" << l.order;
            }
        }
    }
    EXPECT_EQ(decoded, int(sizeof layouts / sizeof layouts[0]));
}

}  // namespace
