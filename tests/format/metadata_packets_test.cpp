#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestFrames.h"
#include "format/MetaDataPackets.h"
#include "sdk/types/VOG_Status.h"

namespace metadata_packets_test {

using vogtest::CodedFrame;
using Bytes = std::vector<uint8_t>;

// A packet on `line` with `payload` payload bytes (payload + 7 bytes in all).
Bytes Packet(uint32_t line, uint8_t payload, uint8_t fill = 0x5A, bool lineFlag = true) {
    Bytes p = {0xFF, uint8_t((lineFlag ? 0x80 : 0x00) | (line & 0x7F)), uint8_t(0xA0 | ((line >> 7) & 0x0F)),
               0x12, 0x34, payload};
    p.insert(p.end(), payload, fill);
    p.push_back(0xEE);
    return p;
}

// A list of packets followed by the end of the list and room behind it.
Bytes List(std::initializer_list<Bytes> packets) {
    Bytes list;
    for (const Bytes& p : packets) list.insert(list.end(), p.begin(), p.end());
    // The zeros put a byte other than a start byte right after the last packet, and they keep any
    // read past it inside the vector.
    list.resize(list.size() + 300, 0x00);
    return list;
}

// What the decoder's extraction reads from one picture header: the picture's
// packets that belong to its field, stopping at a missing start byte.
Bytes ReadPackets(const unsigned char* header, uint32_t type) {
    Bytes out;
    if (!(header[0x05F] & 0x80) || header[0x060] == 0) return out;
    // Packets end at 0x164 and start count bytes before it, so the 17 bytes of Packet(21, 10)
    // start at 0x153. Type 2 keeps lines below 564, type 3 keeps lines from 564 on, and any other
    // type keeps every line.
    for (uint32_t at = 0x164 - header[0x060]; at < 0x164;) {
        const unsigned char* p = header + at;
        if (p[0] != 0xFF) break;
        const uint32_t line = (p[1] & 0x7Fu) | uint32_t(p[2] & 0x0F) << 7;
        const uint32_t bytes = p[5] + 7u;
        const bool keep = type == 2 ? line < 564 : type == 3 ? line >= 564 : true;
        if (keep) out.insert(out.end(), p, p + bytes);
        at += bytes;
    }
    return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Inserted {
    explicit Inserted(uint32_t id) : frame(id) {
        frame.WriteFrame();
        // A CRC flag and a user-data label to be cleared or kept.
        for (uint32_t k = 0; k < frame.Pictures(); ++k) {
            // Both bytes are set so that ExpectCarries can see the CRC flag cleared and the
            // label's low bits kept.
            frame.Picture(k)[0x006] |= 0x10;
            frame.Picture(k)[0x05F] = 0x31;
        }
        before = frame.bytes;
    }
    int32_t Insert(const Bytes& list) {
        return vog::InsertMetaDataPackets(frame.bytes.data(), frame.entry.codedFrameBytes,
                                          frame.entry.onePicture == 1, list.data());
    }
    bool PictureUnchanged(uint32_t k) {
        const size_t at = size_t(k) * frame.PictureBytes();
        return std::equal(frame.bytes.begin() + at, frame.bytes.begin() + at + frame.PictureBytes(),
                          before.begin() + at);
    }
    CodedFrame frame;
    Bytes before;
};

// Checks a picture header that received `packets` and that nothing outside
// the changed bytes moved.
void ExpectCarries(Inserted& in, uint32_t k, const Bytes& packets) {
    const unsigned char* h = in.frame.Picture(k);
    const unsigned char* was = in.before.data() + size_t(k) * in.frame.PictureBytes();
    EXPECT_EQ(h[0x006], was[0x006] & ~0x10) << "CRC flag cleared";
    EXPECT_EQ(h[0x05F], was[0x05F] | 0x80) << "label kept, metadata flag set";
    EXPECT_EQ(h[0x060], packets.size());
    EXPECT_EQ(Bytes(h + 0x164 - packets.size(), h + 0x164), packets);
    // Every byte outside the flag, the label, the count and the packet area must match the copy,
    // so a packet written at the wrong offset or into the other picture fails here.
    for (uint32_t i = 0; i < in.frame.PictureBytes(); ++i) {
        if (i == 0x006 || i == 0x05F || i == 0x060 || (i >= 0x164 - packets.size() && i < 0x164)) continue;
        if (h[i] != was[i]) FAIL() << "byte " << i << " of picture " << k << " changed";
    }
}

TEST(MetaDataPackets, TwoFieldFramePlacesPacketsByLine) {
    Inserted in(1241);
    const Bytes a = Packet(21, 10), b = Packet(584, 3);
    ASSERT_EQ(in.Insert(List({a, b})), vog::kSuccessful);
    ExpectCarries(in, 0, a);
    ExpectCarries(in, 1, b);
    EXPECT_EQ(ReadPackets(in.frame.Picture(0), 2), a);
    EXPECT_EQ(ReadPackets(in.frame.Picture(1), 3), b);
}

struct LineCase {
    uint32_t line;
    uint32_t picture;
};

class MetaDataFieldBoundary : public ::testing::TestWithParam<LineCase> {};

TEST_P(MetaDataFieldBoundary, LineDecidesTheField) {
    Inserted in(1241);
    const Bytes p = Packet(GetParam().line, 4);
    ASSERT_EQ(in.Insert(List({p})), vog::kSuccessful);
    ExpectCarries(in, GetParam().picture, p);
    // The other picture keeps even its CRC flag, because a field that gets no packet is not
    // touched.
    EXPECT_TRUE(in.PictureUnchanged(1 - GetParam().picture));
}

INSTANTIATE_TEST_SUITE_P(Lines, MetaDataFieldBoundary,
                         ::testing::Values(LineCase{0, 0}, LineCase{563, 0}, LineCase{564, 1}, LineCase{2047, 1}));

TEST(MetaDataPackets, OnePictureFrameKeepsEveryLineInListOrder) {
    Inserted in(1235);
    // In a one-picture frame the line does not choose a place, so packets stay in list order even
    // when their lines are not in order.
    const Bytes a = Packet(900, 2), b = Packet(9, 5), c = Packet(600, 0);
    ASSERT_EQ(in.Insert(List({a, b, c})), vog::kSuccessful);
    ExpectCarries(in, 0, Concat({a, b, c}));
    EXPECT_EQ(ReadPackets(in.frame.Picture(0), 1), Concat({a, b, c}));
}

TEST(MetaDataPackets, PacketsAreKeptInListOrderPerField) {
    Inserted in(1241);
    const Bytes a = Packet(21, 1, 1), b = Packet(600, 2, 2), c = Packet(40, 3, 3), d = Packet(700, 4, 4);
    ASSERT_EQ(in.Insert(List({a, b, c, d})), vog::kSuccessful);
    ExpectCarries(in, 0, Concat({a, c}));
    ExpectCarries(in, 1, Concat({b, d}));
}

// Which leading packets are kept: at most 256 bytes in the frame and 255 in
// any one picture; the first that does not fit ends the list.
struct LimitCase {
    const char* name;
    uint32_t id;
    std::vector<std::pair<uint32_t, uint8_t>> packets;  // line, payload
    size_t kept;                                         // leading packets kept
};

class MetaDataLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(MetaDataLimits, KeepsTheLeadingPacketsThatFit) {
    const LimitCase& c = GetParam();
    Inserted in(c.id);
    Bytes list;
    Bytes kept[2];
    for (size_t i = 0; i < c.packets.size(); ++i) {
        const Bytes p = Packet(c.packets[i].first, c.packets[i].second, uint8_t(i));
        list.insert(list.end(), p.begin(), p.end());
        // The expected placement follows the insertion: a one-picture frame takes every packet,
        // and otherwise lines from 564 on go to the second field.
        const uint32_t picture = in.frame.Pictures() == 1 || c.packets[i].first < 564 ? 0 : 1;
        if (i < c.kept) kept[picture].insert(kept[picture].end(), p.begin(), p.end());
    }
    list.resize(list.size() + 300, 0);
    ASSERT_EQ(in.Insert(list), vog::kSuccessful);
    for (uint32_t k = 0; k < in.frame.Pictures(); ++k) {
        SCOPED_TRACE("picture " + std::to_string(k));
        // An empty field of a two-field frame is left untouched, while a one-picture frame is
        // still marked, with a count of 0, even when nothing is kept.
        if (kept[k].empty() && in.frame.Pictures() == 2) {
            EXPECT_TRUE(in.PictureUnchanged(k));
        } else {
            ExpectCarries(in, k, kept[k]);
            EXPECT_EQ(ReadPackets(in.frame.Picture(k), in.frame.Pictures() == 1 ? 1 : k + 2), kept[k]);
        }
    }
}

// Each packet is its payload plus 7 bytes. Payloads of 93 give 100 bytes each, so two fit in 255
// and a third would make 300. 193 + 48 gives 200 + 55 = 255, while 49 would make 256. Across two
// fields, 200 + 56 = 256 fits the frame but 200 + 57 does not. In TwoFieldsOneField256, 256 bytes
// in field 0 end the list before the line-600 packet.
INSTANTIATE_TEST_SUITE_P(
    Cases, MetaDataLimits,
    ::testing::Values(
        LimitCase{"ThreeHundredBytePackets", 1235, {{10, 93}, {11, 93}, {12, 93}}, 2},
        LimitCase{"OnePictureExactly255", 1235, {{10, 193}, {11, 48}}, 2},
        // 256 bytes in one picture would be stored with a count of 0: left out.
        LimitCase{"OnePicture256", 1235, {{10, 193}, {11, 49}}, 1},
        LimitCase{"OnePictureSingle256", 1235, {{10, 249}}, 0},
        LimitCase{"FirstAloneTooLong", 1235, {{10, 250}, {11, 1}}, 0},
        LimitCase{"TwoFields256Split", 1241, {{21, 193}, {600, 49}}, 2},
        LimitCase{"TwoFieldsFrameLimit", 1241, {{21, 193}, {600, 50}}, 1},
        LimitCase{"TwoFieldsOneField256", 1241, {{21, 193}, {22, 49}, {600, 0}}, 1},
        LimitCase{"TwoFieldsFirstAloneTooLong", 1241, {{21, 250}}, 0},
        LimitCase{"AllBelow564LeaveSecondField", 1241, {{21, 5}, {300, 6}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MetaDataPackets, LineFlagIsRequiredOnlyInTwoFieldFrames) {
    const Bytes noFlag = Packet(30, 2, 0x5A, false);
    Inserted one(1235);
    ASSERT_EQ(one.Insert(List({noFlag})), vog::kSuccessful);
    ExpectCarries(one, 0, noFlag);

    Inserted two(1241);
    // The first packet is valid, yet the whole list is refused and the frame stays as it was, so
    // the packets are checked before any byte is written.
    EXPECT_EQ(two.Insert(List({Packet(21, 1), noFlag})), vog::kErrMetaDataInsertion);
    EXPECT_EQ(two.frame.bytes, two.before) << "nothing written";

    // A dropped packet is not examined.
    EXPECT_EQ(two.Insert(List({Packet(21, 249), Packet(30, 2, 0, false)})), vog::kSuccessful);
}

TEST(MetaDataPackets, ListWithoutAPacketIsRefused) {
    Inserted in(1235);
    const Bytes list(300, 0x00);
    // A list of zeros has no start byte where the first packet should be, a null list has no
    // packets at all, and a frame size of 0x100 ends before the packet area does at 0x164. Each of
    // these is refused and leaves the frame unchanged.
    EXPECT_EQ(in.Insert(list), vog::kErrMetaDataInsertion);
    EXPECT_EQ(vog::InsertMetaDataPackets(in.frame.bytes.data(), in.frame.entry.codedFrameBytes, true, nullptr),
              vog::kErrMetaDataInsertion);
    EXPECT_EQ(vog::InsertMetaDataPackets(in.frame.bytes.data(), 0x100, true, list.data()),
              vog::kErrMetaDataInsertion);
    EXPECT_EQ(in.frame.bytes, in.before);
}

TEST(MetaDataPackets, OverwritesAUserDataPayload) {
    Inserted in(1235);
    // The user-data area from 0x061 to 0x163 is filled and the copy is taken again, so
    // ExpectCarries shows that only its last 27 bytes, the packet, are replaced.
    for (uint32_t i = 0x061; i < 0x164; ++i) in.frame.bytes[i] = uint8_t(i);
    in.before = in.frame.bytes;
    const Bytes p = Packet(21, 20);
    ASSERT_EQ(in.Insert(List({p})), vog::kSuccessful);
    ExpectCarries(in, 0, p);
    EXPECT_EQ(in.frame.bytes[0x05F], 0xB1);
}

}  // namespace
