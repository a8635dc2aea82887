// Metadata packets copied out of picture headers, field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "decoder/HDDecoder.h"
#include "format/FrameLayout.h"
#include "sdk/types/VOG_Status.h"

namespace metadata_extraction_test {

using vog::HDDecoder;

std::vector<uint8_t> Packet(uint32_t line, uint8_t payload, uint8_t fill = 0x11) {
    std::vector<uint8_t> p = {0xFF, uint8_t(0x80 | (line & 0x7F)), uint8_t(line >> 7), 0x01, 0x02, payload};
    for (uint8_t i = 0; i < payload; ++i) p.push_back(uint8_t(fill + i));
    p.push_back(0xC0);
    return p;
}

// A header of 640 bytes whose packet area holds `packets`.
std::vector<uint8_t> Header(const std::vector<std::vector<uint8_t>>& packets, uint8_t label = 0x80) {
    std::vector<uint8_t> h(640, 0);
    std::vector<uint8_t> area;
    for (const auto& p : packets) area.insert(area.end(), p.begin(), p.end());
    h[0x5F] = label;
    h[0x60] = uint8_t(area.size());
    std::memcpy(h.data() + 0x164 - area.size(), area.data(), area.size());
    return h;
}

TEST(MetaDataExtraction, FieldsTakeTheirLines) {
    const auto p9 = Packet(9, 3), p572 = Packet(572, 4), p564 = Packet(564, 1);
    const auto first = Header({p9, p572}), second = Header({p564, p9});
    uint8_t out[256] = {};
    uint32_t used = 0;
    ASSERT_EQ(HDDecoder::ExtractMetaData(first.data(), out, &used, vog::kPictureFirstField), 0);
    ASSERT_EQ(used, p9.size());
    EXPECT_EQ(0, std::memcmp(out, p9.data(), p9.size()));
    ASSERT_EQ(HDDecoder::ExtractMetaData(second.data(), out + used, &used, vog::kPictureSecondField), 0);
    ASSERT_EQ(used, p9.size() + p564.size());
    EXPECT_EQ(0, std::memcmp(out + p9.size(), p564.data(), p564.size()));
    // A whole frame keeps every packet.
    used = 0;
    ASSERT_EQ(HDDecoder::ExtractMetaData(first.data(), out, &used, vog::kPictureOneFrame), 0);
    EXPECT_EQ(used, p9.size() + p572.size());
}

TEST(MetaDataExtraction, NoPackets) {
    uint8_t out[256];
    uint32_t used = 5;
    EXPECT_EQ(HDDecoder::ExtractMetaData(Header({Packet(9, 2)}, 0x01).data(), out, &used, vog::kPictureOneFrame),
              vog::kErrNoMetaData);
    std::vector<uint8_t> empty(640, 0);
    empty[0x5F] = 0x80;
    EXPECT_EQ(HDDecoder::ExtractMetaData(empty.data(), out, &used, vog::kPictureOneFrame), vog::kErrNoMetaData);
    EXPECT_EQ(used, 5u);
}

// The 256-byte limit counts across calls; when it stops the walk, what was
// copied stays counted.
TEST(MetaDataExtraction, LimitKeepsTheCopiedCount) {
    const auto a = Packet(9, 100), b = Packet(10, 100);  // 107 bytes each
    const auto header = Header({a, b});
    uint8_t out[512];
    std::memset(out, 0xEE, sizeof out);
    uint32_t used = 42;  // 42 + 214 = 256: both fit exactly
    ASSERT_EQ(HDDecoder::ExtractMetaData(header.data(), out, &used, vog::kPictureOneFrame), 0);
    EXPECT_EQ(used, 256u);
    used = 43;  // the second no longer fits
    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(HDDecoder::ExtractMetaData(header.data(), out, &used, vog::kPictureOneFrame), 0);
    EXPECT_EQ(used, 43u + a.size());
    EXPECT_EQ(out[a.size()], 0xEE);
}

// A length byte that would carry a packet past the packet area (into the
// scan-index block) ends the walk; the packets before it count.
TEST(MetaDataExtraction, PacketsStayInsideTheArea) {
    const auto a = Packet(9, 2);
    auto bad = Packet(10, 4);
    bad[5] = 200;  // claims 207 bytes
    auto header = Header({a, bad});
    uint8_t out[256];
    std::memset(out, 0xEE, sizeof out);
    uint32_t used = 0;
    ASSERT_EQ(HDDecoder::ExtractMetaData(header.data(), out, &used, vog::kPictureOneFrame), 0);
    EXPECT_EQ(used, a.size());
    EXPECT_EQ(out[a.size()], 0xEE);
    // A packet whose length byte itself lies past the area end.
    header = Header({a});
    header[0x60] = uint8_t(a.size() + 3);
    header[0x164 - a.size() - 3] = 0xFF;
    used = 0;
    ASSERT_EQ(HDDecoder::ExtractMetaData(header.data(), out, &used, vog::kPictureOneFrame), 0);
}

}  // namespace
