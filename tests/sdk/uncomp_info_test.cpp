/*
 * Tests the uncompressed-buffer description and the checks built on it. PopulateUncompInfo turns a
 * component type, colour-volume flag, public order, width source, resolution and layout into an
 * UncompInfo_t and a ColorVolume. BaseCheckCompAndUncompInfos then judges that description against
 * a profile made by MakeCompInfo. CalcRowBytes and CheckRowBytes derive and police the row pitch
 * from the same pair. pix_pattern_lenght and the public VOG_GetUncompressedBufferSize are tested
 * on their own; refusals show up as -1002 from the internal calls and as a size of 0 from the
 * public one.
 */
#include <gtest/gtest.h>

#include "sdk/codec/CompInfo.h"
#include "sdk/codec/UncompInfo.h"
#include "VOG_SDK.h"

namespace uncomp_info_test {

using namespace vog;

// Every row uses type 0x1, width source 4, resolution 2 and layout 16, and varies only the public
// order and flag. Several public orders share an internal order: 0x2000 and 0x4000 both become
// 0x40, while 0x8000 and 0x10000 become 1 and 2. With flags 1, 2, 4, 8, 16 and 32 the volume reads
// 0 to 5, and flag 0 takes a per-order value: 5 for order 2, 3 for order 0x800 and 4 for order
// 0x2000.
TEST(PopulateUncompInfo, MapsPublicOrders) {
    const struct {
        // Inputs handed to PopulateUncompInfo.
        uint32_t publicOrder, flag;
        // Expected internal order, colour-space code and component count written into the
        // UncompInfo_t.
        uint32_t order, colorSpace, components;
        ColorVolume volume;
    } cases[] = {
        {1, 1, 1, 8, 1, 0},          {2, 4, 2, 8, 1, 2},          {1, 16, 1, 8, 1, 4},
        {2, 0, 2, 8, 1, 5},          {0x8000, 32, 1, 8, 1, 5},    {0x10000, 32, 2, 8, 1, 5},
        {0x8000, 0, 1, 8, 1, 5},     {4, 2, 4, 2, 4, 1},          {8, 8, 8, 2, 4, 3},
        {0x800, 0, 0x800, 2, 4, 3},  {0x1000, 2, 0x1000, 2, 4, 1}, {0x40, 2, 0x40, 2, 2, 1},
        {0x80, 8, 0x80, 2, 2, 3},    {0x2000, 1, 0x40, 2, 2, 0},  {0x2000, 4, 0x40, 2, 2, 2},
        {0x2000, 0, 0x40, 2, 2, 4},  {0x4000, 1, 0x40, 2, 2, 5},  {0x4000, 32, 0x40, 2, 2, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.publicOrder << " flag " << c.flag);
        UncompInfo_t info;
        // 99 is a value no row expects, so a call that leaves the volume unwritten fails the check
        // below.
        ColorVolume volume = 99;
        // The arguments are type, flag, public order, width source 4, resolution 2 and layout 16.
        // That is why resolution, fieldOrder and widthSource are checked against 2, 16 and 4 for
        // every row.
        ASSERT_EQ(PopulateUncompInfo(&info, &volume, 0x1, c.flag, c.publicOrder, 4, 2, 16), 0);
        EXPECT_EQ(info.componentOrder, c.order);
        EXPECT_EQ(info.colorSpace, c.colorSpace);
        EXPECT_EQ(info.components, c.components);
        EXPECT_EQ(volume, c.volume);
        EXPECT_EQ(info.resolution, 2u);
        EXPECT_EQ(info.fieldOrder, 16u);
        EXPECT_EQ(info.widthSource, 4u);
        EXPECT_EQ(info.word16, 16u);
        // Only four-component orders set alpha to 1 and alphaLimit to 1; the rest read 0 and
        // 0x7FFFFFFF.
        EXPECT_EQ(info.alpha, c.components == 4 ? 1u : 0u);
        EXPECT_EQ(info.alphaLimit, c.components == 4 ? 1u : 0x7FFFFFFFu);
    }
}

// Orders just beside the mapped ones (0, 3, 16, 0x100, 0x20000) all return -1002; what the call
// leaves in info and volume is not checked.
TEST(PopulateUncompInfo, UnknownPublicOrderIsRefused) {
    UncompInfo_t info;
    ColorVolume volume;
    for (uint32_t order : {0u, 3u, 16u, 0x100u, 0x20000u})
        EXPECT_EQ(PopulateUncompInfo(&info, &volume, 0x1, 1, order, 0, 1, 64), -1002) << order;
}

// One row of the rules table: profile id, then buffer inputs, then the status Check must return.
struct CheckCase {
    uint32_t id;
    uint32_t type, publicOrder, layout, resolution, flag;
    // 0 for accepted and -1002 for refused. 1 appears only when MakeCompInfo cannot build the
    // profile.
    int32_t expected;
};

// Chains the three steps so each row reports the first refusal. A missing profile returns 1, and a
// PopulateUncompInfo failure returns its own status before BaseCheckCompAndUncompInfos is reached.
// Every profile is 1920x1080 without 12-bit, and the width source is 0.
int32_t Check(const CheckCase& c) {
    CompInfo_t profile;
    if (!MakeCompInfo(c.id, 1920, 1080, false, profile)) return 1;
    UncompInfo_t info;
    ColorVolume volume;
    int32_t status = PopulateUncompInfo(&info, &volume, c.type, c.flag, c.publicOrder, 0, c.resolution, c.layout);
    if (status != 0) return status;
    // The flag and public order are passed again, because the rules on volume and full-range
    // orders read them directly rather than from info.
    return BaseCheckCompAndUncompInfos(&profile, &info, c.flag, c.publicOrder);
}

// Most refusals sit next to an accepted row that differs in one input. For example, id 1235, type
// 0x1 and order 1 pass with flag 1 but fail with flag 2, so each rule is pinned by a pair.
TEST(BaseCheckCompAndUncompInfos, RulesInOrder) {
    const CheckCase cases[] = {
        {1235, 0x1, 1, 64, 1, 1, 0},
        {1235, 0x1, 1, 64, 1, 2, -1002},        // RGB volume with a YCbCr order
        {1256, 0x4, 4, 64, 1, 2, 0},
        {1256, 0x4, 4, 64, 1, 1, -1002},        // YCbCr volume with an RGB order
        {1270, 0x8, 0x4000, 64, 1, 32, 0},
        {1271, 0x1, 0x8000, 64, 1, 1, -1002},   // full-range order needs flag 32
        {1271, 0x1, 0x8000, 64, 1, 32, 0},
        {1235, 0x10, 1, 64, 1, 1, -1002},       // signed 16-bit only with RGB orders
        {1235, 0x400, 1, 64, 1, 1, -1002},      // v210 only with Cb Y0 Cr Y1
        {1235, 0x400, 2, 64, 1, 1, 0},
        {1256, 0x40, 4, 64, 1, 2, -1002},       // 2+8 split only with 4:2:2 orders
        {1235, 0x40, 2, 64, 1, 1, 0},
        {1235, 0x20, 2, 64, 1, 1, -1002},       // float never passes
        {1241, 0x1, 1, 1, 2, 1, -1002},         // interleaved fields need full resolution
        {1241, 0x1, 1, 16, 2, 1, 0},
        {1242, 0x1, 1, 16, 3, 1, 0},            // field-only layouts take any resolution here (the
        {1260, 0x1, 1, 32, 0, 1, 0},            // create entries refuse the ones no transform serves)
        {1244, 0x1, 1, 32, 4, 1, 0},
        {1235, 0x1, 1, 512, 1, 1, -1002},       // reduced field layouts need half or quarter
        {1241, 0x1, 1, 8, 1, 1, -1002},         // field 2 then 1 is refused everywhere
        {1241, 0x1, 1, 128, 1, 1, -1002},
        {1235, 0x1, 1, 1, 1, 1, -1002},         // progressive profile, field layout
        {1241, 0x1, 1, 64, 1, 1, -1002},        // interlaced profile, frame layout
        {1260, 0x1, 1, 4, 1, 1, 0},
        {1235, 0x1, 1, 512, 2, 1, 0},
        {1235, 0x20000, 1, 64, 1, 1, -1002},    // 12 significant bits only for 1270/1271
        {1271, 0x20000, 1, 64, 1, 1, 0},
        {1256, 0x4, 0x40, 64, 1, 2, 0},         // three-component orders only for 1256/1270
        {1235, 0x4, 0x40, 64, 1, 2, -1002},
        {1272, 0x4, 4, 64, 1, 2, -1002},        // 1271-1274 take only 4:2:2 orders
        {1270, 0x4, 1, 64, 1, 1, -1002},        // 1270 refuses them
        {1270, 0x4, 0x2000, 64, 1, 1, 0},
        {1235, 0x4, 1, 512, 2, 1, -1002},       // reduced resolution needs 8-bit
    };
    // The loop has no SCOPED_TRACE, so the streamed message carries every input of a failing row.
    for (const auto& c : cases)
        EXPECT_EQ(Check(c), c.expected) << "id " << c.id << " type " << c.type << " order " << c.publicOrder
                                        << " layout " << c.layout << " res " << c.resolution << " flag " << c.flag;
}

// The same buffer description is judged against a 1272 profile at two widths. 1921 columns is
// refused and 1922 is accepted, so only the profile's width decides.
TEST(BaseCheckCompAndUncompInfos, OddWidthOf422BufferIsRefused) {
    CompInfo_t profile;
    ASSERT_TRUE(MakeCompInfo(1272, 1921, 1080, false, profile));
    UncompInfo_t info;
    ColorVolume volume;
    ASSERT_EQ(PopulateUncompInfo(&info, &volume, 0x1, 1, 1, 0, 1, 64), 0);
    EXPECT_EQ(BaseCheckCompAndUncompInfos(&profile, &info, 1, 1), -1002);
    // MakeCompInfo overwrites the same profile; info is left as populated above.
    ASSERT_TRUE(MakeCompInfo(1272, 1922, 1080, false, profile));
    EXPECT_EQ(BaseCheckCompAndUncompInfos(&profile, &info, 1, 1), 0);
}

// Bytes per row for each profile and buffer. 1235 with type 0x1 gives 3840, which is 1920 x 2;
// resolution 2 and 4 divide it to 1920 and 960. 1244 with width source 4 gives 1440 x 2 = 2880.
// The v210 rows pack six pixels into 16 bytes: 1920 / 6 = 320 groups, or 5120 bytes, and 1284 / 6
// = 214 groups, or 3424 bytes. For 1272 at 1922 and quarter resolution, 480.5 pixels truncate to
// 480, giving 960 bytes.
TEST(CalcRowBytes, ByLayout) {
    const struct {
        uint32_t id, width, type, publicOrder, widthSource, resolution, expected;
    } cases[] = {
        {1235, 0, 0x1, 1, 0, 1, 3840},      {1235, 0, 0x4, 2, 0, 1, 7680},
        {1256, 0, 0x4, 4, 0, 1, 15360},     {1256, 0, 0x10, 0x40, 0, 1, 11520},
        {1235, 0, 0x400, 2, 0, 1, 5120},    {1250, 0, 0x400, 2, 0, 1, 3424},  // 1280 -> 1284
        {1235, 0, 0x40, 1, 0, 1, 3840},     {1235, 0, 0x1, 1, 0, 2, 1920},
        {1235, 0, 0x1, 1, 0, 4, 960},       {1244, 0, 0x1, 1, 0, 1, 3840},
        {1244, 0, 0x1, 1, 4, 1, 2880},      {1272, 1922, 0x1, 1, 0, 4, 960},  // 480.5 -> 480
        {1271, 3840, 0x20000, 2, 0, 1, 15360},
    };
    for (const auto& c : cases) {
        CompInfo_t profile;
        // Rows with width 0 rely on the size the id itself gives, which the expected values
        // assume.
        ASSERT_TRUE(MakeCompInfo(c.id, c.width, 1080, false, profile));
        UncompInfo_t info;
        ColorVolume volume;
        // Flag 0 and layout 64 in every row; only type, order, width source and resolution change.
        ASSERT_EQ(PopulateUncompInfo(&info, &volume, c.type, 0, c.publicOrder, c.widthSource, c.resolution, 64), 0);
        EXPECT_EQ(CalcRowBytes(&profile, &info), c.expected) << c.id << " type " << c.type;
        // CheckRowBytes accepts 0 and the exact computed pitch, and refuses one byte less.
        EXPECT_EQ(CheckRowBytes(&profile, &info, 0), 0);
        EXPECT_EQ(CheckRowBytes(&profile, &info, c.expected), 0);
        EXPECT_EQ(CheckRowBytes(&profile, &info, c.expected - 1), -1002);
    }
}

// The second argument takes the colour-space codes and the third the internal orders seen in
// MapsPublicOrders. An unlisted colour space (3) or type (0x100) yields 0. Types 0x8 and 0x20 give
// larger patterns for the same order: 3 becomes 6 and 12 for order 0x40.
TEST(PixPatternLength, ByTypeAndSpace) {
    EXPECT_EQ(pix_pattern_lenght(0x1, 8, 1), 2u);
    EXPECT_EQ(pix_pattern_lenght(0x4, 8, 2), 4u);
    EXPECT_EQ(pix_pattern_lenght(0x20, 4, 1), 8u);
    EXPECT_EQ(pix_pattern_lenght(0x1, 2, 4), 4u);
    EXPECT_EQ(pix_pattern_lenght(0x10, 2, 8), 8u);
    EXPECT_EQ(pix_pattern_lenght(0x1, 2, 0x40), 3u);
    EXPECT_EQ(pix_pattern_lenght(0x8, 2, 0x80), 6u);
    EXPECT_EQ(pix_pattern_lenght(0x20, 2, 0x40), 12u);
    EXPECT_EQ(pix_pattern_lenght(0x1, 1, 1), 1u);
    EXPECT_EQ(pix_pattern_lenght(0x1, 3, 1), 0u);
    EXPECT_EQ(pix_pattern_lenght(0x100, 8, 1), 0u);
}

// Size of the whole uncompressed buffer through the public API: lines times row bytes, plus any
// inter-field gap. For 1241, layout 1 gives 1080 x 3840, layout 16 gives 540 lines, and layout 4
// with a 64-byte gap adds 64 once. A given row pitch of 4096 is used as is. With type 0x40 a given
// 3840 still yields 4800-byte rows, so the size is not always the given pitch times the lines.
TEST(UncompressedBufferSize, Layouts) {
    const struct {
        uint32_t id, w, h, type, order, layout, resolution, rowBytes, gap, expected;
    } cases[] = {
        {1241, 0, 0, 0x1, 1, 1, 1, 0, 0, 1080 * 3840},
        {1241, 0, 0, 0x1, 1, 16, 1, 0, 0, 540 * 3840},
        {1241, 0, 0, 0x1, 1, 16, 2, 0, 0, 540 * 1920},
        {1241, 0, 0, 0x1, 1, 4, 1, 0, 64, 1080 * 3840 + 64},
        {1235, 0, 0, 0x1, 1, 512, 4, 0, 0, 270 * 960},
        {1235, 0, 0, 0x40, 1, 64, 1, 3840, 0, 1080 * 4800},
        {1235, 0, 0, 0x1, 1, 64, 1, 4096, 0, 1080 * 4096},
        {1260, 0, 0, 0x1, 2, 4, 1, 0, 0, 1080 * 3840},
        {1256, 0, 0, 0x10, 4, 64, 1, 0, 0, 1080 * 15360},
        {1272, 1280, 720, 0x1, 2, 64, 1, 0, 0, 720 * 2560},
        {1270, 4096, 2160, 0x4, 0x2000, 64, 1, 0, 0, 2160u * 4096 * 6},
        // refusals answer 0
        {1235, 0, 0, 0x1, 1, 1, 1, 0, 0, 0},               // progressive profile, field layout
        {1235, 0, 0, 0x1, 1, 64, 1, 3839, 0, 0},           // row bytes below one line
        {1272, 1280, 720, 0x40, 1, 64, 1, 0, 0, 0},        // 2+8 split with a RI profile
        {1235, 0, 0, 0x1, 0x8000, 64, 1, 0, 0, 0},         // full-range order below 1270
        {1235, 0, 0, 0x10, 4, 64, 1, 0, 0, 0},             // signed 16-bit only for 1256
        {1233, 0, 0, 0x1, 1, 64, 1, 0, 0, 0},              // no engine record
        {1235, 0, 0, 0x1, 3, 64, 1, 0, 0, 0},              // unknown order
        {1272, 70000, 720, 0x1, 1, 64, 1, 0, 0, 0},        // width beyond 16 bits
    };
    for (const auto& c : cases) {
        VOG_CompressedParams_t cp;
        // The id, width and height come from the row; a width and height of 0 keep the id's own
        // size.
        VOG_MakeCompressedParamsRI(&cp, c.id, c.w, c.h, 1, 8);
        VOG_UncompressedParams_t up;
        // The arguments are type, order, layout, 0, gap and row bytes, taken from the matching row
        // fields.
        VOG_MakeUncompressedParams(&up, c.type, c.order, c.layout, 0, c.gap, c.rowBytes);
        EXPECT_EQ(VOG_GetUncompressedBufferSize(&cp, &up, c.resolution), c.expected)
            << c.id << " type " << c.type << " order " << c.order << " layout " << c.layout;
    }
    // Either descriptor being null answers 0 rather than failing.
    VOG_CompressedParams_t cp;
    VOG_MakeCompressedParamsHD(&cp, 1235);
    EXPECT_EQ(VOG_GetUncompressedBufferSize(&cp, nullptr, 1), 0u);
    VOG_UncompressedParams_t up;
    VOG_MakeUncompressedParams(&up, 1, 1, 64, 0, 0, 0);
    EXPECT_EQ(VOG_GetUncompressedBufferSize(nullptr, &up, 1), 0u);
}

}  // namespace
