// Whole frames through VOG_CreateEncoder / VOG_EncodeFrame: every accepted
// profile from every input layout it must serve, on several thread counts,
// into exactly the profile's coded bytes, every row readable within its room;
// every other pair refused with its own status; the same input gives the same
// bytes; quality across thread counts stays within a stated margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "support/SanitizedBuild.h"
#include "support/TestPicture.h"
#include "RowReader.h"
#include "encoder/HDEncoder.h"
#include "format/FrameLayout.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"
#include "sdk/types/VOG_Status.h"

namespace encode_frame_test {

using vogpic::Layout;

// A few thread counts under the sanitizers: the full set runs in the plain builds.
constexpr bool kSanitized = vogtest::kSanitizedBuild;

struct LayoutSpec {
    const char* name;
    Layout layout;
    uint32_t componentType;
    uint32_t order;
};

// The columns of the table of profiles below, in this order.
constexpr LayoutSpec kLayouts[] = {
    {"Y0CbY1Cr8", Layout::YCbCr8_Y0CbY1Cr, 0x1, 1},   {"CbY0CrY18", Layout::YCbCr8_CbY0CrY1, 0x1, 2},
    {"YCbCr10_6", Layout::YCbCr16_10_6, 0x4, 2},      {"V210", Layout::V210, 0x400, 2},
    {"YCbCr2_8", Layout::YCbCr10_2_8, 0x40, 2},       {"YCbCr2_14", Layout::YCbCr2_14, 0x8, 2},
    {"YCbCr12_4", Layout::YCbCr16_12_4, 0x20000, 2},  {"ARGB8", Layout::ARGB8, 0x1, 4},
    {"BGRA8", Layout::BGRA8, 0x1, 8},                 {"ARGB10_6", Layout::ARGB16_10_6, 0x4, 4},
    {"ARGB2_14", Layout::ARGB2_14, 0x8, 4},           {"ARGB16", Layout::ARGB16, 0x10, 4},
    {"ARGB12_4", Layout::ARGB16_12_4, 0x20000, 4},
    {"YCbCr444_2_14", Layout::YCbCr444_2_14, 0x8, 0x2000},
};
constexpr size_t kLayoutCount = sizeof kLayouts / sizeof kLayouts[0];

struct ProfileSpec {
    uint32_t id;
    uint32_t width, height;  // resolution-independent IDs: a small picture
    uint32_t fieldOrder;
};

// What VOG_CreateEncoder must answer for a profile and a layout, with 10-bit
// coding asked for and the colour-volume flag the layout's component order
// names.
enum class Create {
    Unset,     // no cell may be left out
    Ok,        // served: the pair is encoded below
    Coarse,    // 8-bit samples for a profile coding 10 bits
    Mismatch,  // a component type or order the profile does not take: the size rules take no buffer of it
    Refused,   // a YCbCr buffer for RGB-coded 4:4:4: the buffer record is refused
};

// The refusal statuses. A buffer the size rules take none of answers -1005
// first; -1002 and -1006 name what is wrong with a buffer that has a size.
constexpr int32_t kCoarseStatus = VOG_ERR_SDK_PRECISION_TOO_LOW;
constexpr int32_t kMismatchStatus = VOG_ERR_SDK_INVALID_VALUE;
constexpr int32_t kRefusedStatus = VOG_ERR_SDK_BAD_UNCOMPRESSED_PARAMS;

int32_t StatusOf(Create c) {
    switch (c) {
        case Create::Ok: return 0;
        case Create::Coarse: return kCoarseStatus;
        case Create::Mismatch: return kMismatchStatus;
        case Create::Refused: return kRefusedStatus;
        case Create::Unset: break;
    }
    return 1;  // no status: the table's own check fails first
}

struct ProfileRow {
    ProfileSpec profile;
    Layout native;  // the layout of the profile's own samples
    Create create[kLayoutCount];
};

constexpr Create Ok = Create::Ok, Lo = Create::Coarse, Mm = Create::Mismatch, Rf = Create::Refused;
constexpr Layout k8 = Layout::YCbCr8_CbY0CrY1, k10 = Layout::YCbCr16_10_6, kRgb = Layout::ARGB16_10_6;

// Every accepted profile against every layout. Full-HD profiles only where
// the profile demands it; the others small. The fixed 4:2:2 profiles take
// 4:2:2 and RGB buffers of at least their own precision, but no 12-bit words
// (only 1270 and 1271 take those); the resolution-independent 4:2:2 profiles
// take 4:2:2 buffers alone, the split 10-bit one excepted; 1256 takes RGB
// words alone and is the only one to take signed 16-bit RGB; 1270 takes the
// other RGB words and 4:4:4 2.14 words.
constexpr ProfileRow kProfiles[] = {
    //                               Y0Cb CbY0 10_6 V210 2_8  2_14 12_4 ARGB BGRA A106 A214 A16  A124 444
    {{1235, 0, 0, 64}, k10,         {Lo,  Lo,  Ok,  Ok,  Ok,  Ok,  Mm,  Lo,  Lo,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1237, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1238, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1241, 0, 0, 1}, k10,          {Lo,  Lo,  Ok,  Ok,  Ok,  Ok,  Mm,  Lo,  Lo,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1242, 0, 0, 4}, k8,           {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1243, 0, 0, 1}, k8,           {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1244, 0, 0, 1}, k8,           {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1250, 0, 0, 64}, k10,         {Lo,  Lo,  Ok,  Ok,  Ok,  Ok,  Mm,  Lo,  Lo,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1251, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1252, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1253, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1256, 0, 0, 64}, kRgb,        {Lo,  Lo,  Rf,  Rf,  Rf,  Rf,  Mm,  Lo,  Lo,  Ok,  Ok,  Ok,  Mm,  Mm}},
    {{1258, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1259, 0, 0, 64}, k8,          {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1260, 0, 0, 1}, k8,           {Ok,  Ok,  Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Ok,  Ok,  Ok,  Mm,  Mm,  Mm}},
    {{1270, 320, 176, 64}, kRgb,    {Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Lo,  Lo,  Ok,  Ok,  Mm,  Ok,  Ok}},
    {{1271, 320, 176, 64}, k10,     {Lo,  Lo,  Ok,  Ok,  Mm,  Ok,  Ok,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm}},
    {{1272, 288, 160, 64}, k8,      {Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm}},
    {{1273, 256, 128, 64}, k8,      {Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm}},
    {{1274, 400, 240, 64}, k8,      {Ok,  Ok,  Ok,  Ok,  Mm,  Ok,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm,  Mm}},
};

// A row shorter than the layouts leaves cells unset; a profile has one row.
constexpr bool TableIsWhole() {
    for (size_t i = 0; i < std::size(kProfiles); ++i) {
        for (Create c : kProfiles[i].create)
            if (c == Create::Unset) return false;
        for (size_t j = 0; j < i; ++j)
            if (kProfiles[j].profile.id == kProfiles[i].profile.id) return false;
    }
    return true;
}
static_assert(TableIsWhole(), "every profile once, every cell set");

uint32_t VolumeFlag(const LayoutSpec& l) { return l.order == 1 || l.order == 2 || l.order == 0x2000 ? 1u : 2u; }

// Signed 2.14 buffers are read with SSE4.1 instructions alone.
bool ProcessorReads(const LayoutSpec& l) { return l.componentType != 0x8 || __builtin_cpu_supports("sse4.1"); }

const ProfileRow& RowOf(uint32_t id) {
    for (const ProfileRow& row : kProfiles)
        if (row.profile.id == id) return row;
    ADD_FAILURE() << "no row for " << id;
    return kProfiles[0];
}

// Whether the table serves the pair; the layout is one of kLayouts.
bool Served(uint32_t id, const LayoutSpec& l) {
    const ptrdiff_t column = &l - kLayouts;
    return column >= 0 && size_t(column) < kLayoutCount && RowOf(id).create[column] == Create::Ok;
}

struct Encoded {
    int32_t createStatus = -1;
    int32_t status = -1;
    uint32_t written = 0;
    std::vector<uint8_t> frame;
    _VOG_Encoder* handle = nullptr;
    VOG_CompressedParams_t cp{};
    VOG_UncompressedParams_t up{};
    ~Encoded() { VOG_DeleteEncoder(handle); }
};

// The generated picture packed for the encoder's buffer, exactly the
// declared size (any overread shows under ASan). The last one is kept: the
// thread counts of a case encode the same picture one after another, and
// packing a full-size picture costs more than encoding it.
const std::vector<uint8_t>& PackedSource(vogpic::Layout layout, uint32_t width, uint32_t lines, size_t rowBytes,
                                         uint32_t bytes, uint32_t seed) {
    struct Kept {
        vogpic::Layout layout;
        uint32_t width, lines;
        size_t rowBytes;
        uint32_t bytes, seed;
        std::vector<uint8_t> source;
    };
    static Kept kept{};
    if (kept.source.empty() || kept.layout != layout || kept.width != width || kept.lines != lines ||
        kept.rowBytes != rowBytes || kept.bytes != bytes || kept.seed != seed) {
        kept = Kept{layout, width, lines, rowBytes, bytes, seed, std::vector<uint8_t>(bytes, 0)};
        vogpic::Pack(layout, width, lines, rowBytes, kept.source.data(), seed);
    }
    return kept.source;
}

// Creates an encoder and encodes the generated picture once.
void Encode(const ProfileSpec& p, const LayoutSpec& l, uint32_t threads, Encoded& e, uint32_t seed = 5,
            uint32_t bitDepth = 10) {
    ASSERT_EQ(VOG_Initialize(), 0);
    VOG_MakeCompressedParamsRI(&e.cp, p.id, p.width, p.height, VolumeFlag(l), bitDepth);
    VOG_MakeUncompressedParams(&e.up, l.componentType, l.order, p.fieldOrder, 1, 0, 0);
    VOG_EncodeOperationParams_t op{};
    VOG_MakeEncodeOperationParams(&op, threads);
    e.createStatus = VOG_CreateEncoder(&e.cp, &e.up, &op, &e.handle);
    if (e.createStatus != 0) return;
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&e.cp, &e.up, 1);
    const uint32_t codedBytes = VOG_GetCompressedBufferSize(&e.cp);
    const FormatterInfo_t& fi = e.handle->FormatterInfo();
    const std::vector<uint8_t>& source =
        PackedSource(l.layout, e.handle->BufferWidth(), fi.lines, fi.srcRowBytes, srcBytes, seed);
    e.frame.assign(codedBytes, 0xEE);
    e.status = VOG_EncodeFrame(e.handle, source.data(), e.frame.data(), srcBytes, codedBytes, &e.written);
}

// Walks every picture of a coded frame with the test-side row reader.
void ExpectReadableFrame(const Encoded& e) {
    const vog::struct_vc_id& profile = e.handle->Profile();
    const uint32_t pictures = vog::FramePictureCount(profile);
    const uint32_t blocks = profile.family == std::string("Vog444") ? 12 : 8;
    for (uint32_t k = 0; k < pictures; ++k) {
        vog_test::PictureWalk walk;
        const uint8_t* pic = e.frame.data() + size_t(k) * (profile.codedFrameBytes / 2);
        EXPECT_TRUE(vog_test::WalkPicture(pic, vog::FramePictureBytes(profile), profile,
                                          e.handle->FormatterInfo().mbRows, e.handle->FormatterInfo().mbColumns,
                                          blocks, walk))
            << "picture " << k << ": " << walk.error;
    }
}

struct FrameCase {
    ProfileSpec profile;
    LayoutSpec layout;
    bool native;
};

// What VOG_CreateEncoder answers for the pair on one thread.
int32_t CreateStatus(const ProfileSpec& p, const LayoutSpec& l) {
    VOG_Initialize();
    VOG_CompressedParams_t cp{};
    VOG_UncompressedParams_t up{};
    VOG_EncodeOperationParams_t op{};
    VOG_MakeCompressedParamsRI(&cp, p.id, p.width, p.height, VolumeFlag(l), 10);
    VOG_MakeUncompressedParams(&up, l.componentType, l.order, p.fieldOrder, 1, 0, 0);
    VOG_MakeEncodeOperationParams(&op, 1);
    _VOG_Encoder* handle = nullptr;
    const int32_t status = VOG_CreateEncoder(&cp, &up, &op, &handle);
    VOG_DeleteEncoder(handle);
    return status;
}

// Under the sanitizers the other layouts run only where they meet every
// picture structure: small resolution-independent pictures, 720 lines,
// fields one after the other, interleaved fields of a thin raster.
bool RunsInThisBuild(const FrameCase& c) {
    const uint32_t id = c.profile.id;
    return !kSanitized || c.native || c.profile.width != 0 || id == 1251 || id == 1242 || id == 1244;
}

// The served pairs of the table: a pair the SDK stops serving fails here, one
// it starts serving fails the refusals below.
std::vector<FrameCase> ServedFrameCases() {
    std::vector<FrameCase> cases;
    for (const ProfileRow& row : kProfiles)
        for (size_t i = 0; i < kLayoutCount; ++i) {
            const FrameCase c{row.profile, kLayouts[i], kLayouts[i].layout == row.native};
            if (row.create[i] == Create::Ok && RunsInThisBuild(c)) cases.push_back(c);
        }
    return cases;
}

class EveryProfileAndLayout : public testing::TestWithParam<FrameCase> {};

TEST_P(EveryProfileAndLayout, EncodesIntoExactlyTheFrameSizeOnAnyThreadCount) {
    const FrameCase& c = GetParam();
    if (!ProcessorReads(c.layout)) GTEST_SKIP() << "this processor has no SSE4.1 for signed 2.14 words";
    // Every thread count for every layout in the plain builds; under the
    // sanitizers the profile's native layout takes two counts and the others
    // one odd count, which still splits fields unevenly.
    std::vector<uint32_t> counts{1, 2, 8, 48};
    if (kSanitized) counts = c.native ? std::vector<uint32_t>{1, 48} : std::vector<uint32_t>{3};
    for (uint32_t threads : counts) {
        Encoded e;
        Encode(c.profile, c.layout, threads, e);
        ASSERT_EQ(e.createStatus, 0) << threads << " threads";
        ASSERT_EQ(e.status, 0) << threads << " threads";
        EXPECT_EQ(e.written, VOG_GetCompressedBufferSize(&e.cp));
        ExpectReadableFrame(e);
        if (testing::Test::HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, EveryProfileAndLayout, testing::ValuesIn(ServedFrameCases()),
                         [](const testing::TestParamInfo<FrameCase>& info) {
                             return "Id" + std::to_string(info.param.profile.id) + "_" + info.param.layout.name;
                         });

// Every other pair of the table answers its own status, and the size query
// takes no buffer exactly of the mismatched ones.
TEST(EncodeFrame, RefusedProfileAndLayoutPairsSayWhy) {
    ASSERT_EQ(VOG_Initialize(), 0);
    for (const ProfileRow& row : kProfiles) {
        const ProfileSpec& p = row.profile;
        for (size_t i = 0; i < kLayoutCount; ++i) {
            const LayoutSpec& l = kLayouts[i];
            if (row.create[i] == Create::Ok) continue;
            SCOPED_TRACE("Id" + std::to_string(p.id) + "_" + l.name);
            EXPECT_EQ(CreateStatus(p, l), StatusOf(row.create[i]));
            VOG_CompressedParams_t cp{};
            VOG_UncompressedParams_t up{};
            VOG_MakeCompressedParamsRI(&cp, p.id, p.width, p.height, VolumeFlag(l), 10);
            VOG_MakeUncompressedParams(&up, l.componentType, l.order, p.fieldOrder, 1, 0, 0);
            EXPECT_EQ(VOG_GetUncompressedBufferSize(&cp, &up, 1) == 0, row.create[i] == Create::Mismatch);
        }
    }
}

// Resolution-independent pictures whose width is not a multiple of 16 or
// whose height is odd: partial macroblocks at the right and at the bottom.
TEST(EncodeFrame, UnevenResolutionIndependentPictures) {
    struct Uneven {
        ProfileSpec profile;
        const LayoutSpec& layout;
    };
    const Uneven cases[] = {{{1273, 1000, 122, 64}, kLayouts[1]}, {{1272, 258, 121, 64}, kLayouts[0]},
                            {{1271, 262, 135, 64}, kLayouts[2]},  {{1270, 290, 127, 64}, kLayouts[9]},
                            {{1274, 330, 200, 64}, kLayouts[3]}};
    for (const Uneven& u : cases) {
        ASSERT_TRUE(Served(u.profile.id, u.layout)) << u.profile.id << " " << u.layout.name;
        for (uint32_t threads : {1u, 4u}) {
            Encoded e;
            Encode(u.profile, u.layout, threads, e);
            ASSERT_EQ(e.createStatus, 0) << u.profile.id << " " << u.layout.name;
            ASSERT_EQ(e.status, 0) << u.profile.id << " " << u.layout.name << " " << threads;
            EXPECT_EQ(e.written, VOG_GetCompressedBufferSize(&e.cp));
            ExpectReadableFrame(e);
        }
    }
}

// 12-bit coding of the two profiles that offer it, from the layouts precise enough for it.
TEST(EncodeFrame, TwelveBitCodingFromPreciseLayouts) {
    const ProfileSpec profiles[] = {{1270, 320, 176, 64}, {1271, 320, 176, 64}};
    int encoded = 0;
    for (const ProfileSpec& p : profiles) {
        for (const LayoutSpec& l : kLayouts) {
            if (l.componentType != 0x8 && l.componentType != 0x20000 && l.componentType != 0x10) continue;
            if (!Served(p.id, l) || !ProcessorReads(l)) continue;
            for (uint32_t threads : {1u, 5u}) {
                Encoded e;
                Encode(p, l, threads, e, 5, 12);
                ASSERT_EQ(e.createStatus, 0) << p.id << " " << l.name;
                ASSERT_EQ(e.status, 0) << p.id << " " << l.name << " " << threads;
                EXPECT_EQ(e.handle->InitRecord().bitDepth, 12);
                ExpectReadableFrame(e);
                ++encoded;
            }
        }
    }
    EXPECT_GE(encoded, 4);  // the 12-bit words of both profiles at least
}

TEST(EncodeFrame, SamePictureAndThreadCountGiveTheSameBytes) {
    const ProfileSpec p{1238, 0, 0, 64};
    for (uint32_t threads : kSanitized ? std::vector<uint32_t>{8} : std::vector<uint32_t>{1, 8}) {
        Encoded a, b;
        Encode(p, kLayouts[1], threads, a);
        Encode(p, kLayouts[1], threads, b);
        ASSERT_EQ(a.status, 0);
        ASSERT_EQ(b.status, 0);
        EXPECT_TRUE(a.frame == b.frame) << threads << " threads";
        // The same handle again.
        std::vector<uint8_t> again(a.frame.size(), 0);
        const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&a.cp, &a.up, 1);
        std::vector<uint8_t> source(srcBytes, 0);
        vogpic::Pack(kLayouts[1].layout, 1920, 1080, a.handle->FormatterInfo().srcRowBytes, source.data(), 5);
        ASSERT_EQ(VOG_EncodeFrame(a.handle, source.data(), again.data(), srcBytes, uint32_t(again.size()), nullptr), 0);
        EXPECT_TRUE(again == a.frame);
    }
}

// A frame must not depend on what the handle encoded before: the thin-raster
// path's last macroblock row of each field reaches below the picture, and on
// 48 threads that row is a job of its own, run by any of the handlers.
TEST(EncodeFrame, FrameDoesNotDependOnTheFrameBefore) {
    const LayoutSpec& layout = kLayouts[1];
    for (const ProfileSpec& p : {ProfileSpec{1244, 0, 0, 1}, ProfileSpec{1259, 0, 0, 64}}) {
        Encoded used, fresh;
        Encode(p, layout, 48, used, 11);  // picture 11 first
        ASSERT_EQ(used.status, 0);
        Encode(p, layout, 48, fresh, 12);
        ASSERT_EQ(fresh.status, 0);
        const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&used.cp, &used.up, 1);
        std::vector<uint8_t> source(srcBytes, 0), again(used.frame.size(), 0);
        const FormatterInfo_t& fi = used.handle->FormatterInfo();
        vogpic::Pack(layout.layout, used.handle->BufferWidth(), fi.lines, fi.srcRowBytes, source.data(), 12);
        ASSERT_EQ(VOG_EncodeFrame(used.handle, source.data(), again.data(), srcBytes, uint32_t(again.size()), nullptr), 0);
        EXPECT_TRUE(again == fresh.frame) << p.id;
    }
}

// Quality of a coded picture measured against the transform coefficients the
// encoder quantised: every coded level is brought back to the middle of its
// quantiser interval. The scale of the transform is the same for every
// thread count, so differences of this figure are differences of picture PSNR.
double CoefficientPsnr(const Encoded& e) {
    const vog::struct_vc_id& profile = e.handle->Profile();
    const FormatterInfo_t& fi = e.handle->FormatterInfo();
    vog_test::PictureWalk walk;
    if (!vog_test::WalkPicture(e.frame.data(), vog::FramePictureBytes(profile), profile, fi.mbRows, fi.mbColumns, 8,
                               walk))
        return 0;
    static const int kStored[8] = {0, 1, 4, 6, 2, 3, 5, 7};
    const short* coefficients = e.handle->Engine()->CoefficientBuffer();
    double error = 0;
    uint64_t count = 0;
    for (uint32_t r = 0; r < fi.mbRows; ++r) {
        for (uint32_t c = 0; c < fi.mbColumns; ++c) {
            const vog_test::ReadMacroblock& mb = walk.rows[r].macroblocks[c];
            const double scale = double((mb.header >> 1) & 0x7FF);
            const short* orig = coefficients + (size_t(r) * fi.mbColumns + c) * 512;
            for (int p = 0; p < 8; ++p) {
                const int stored = kStored[p];
                const uint32_t* recip = stored >= 4 ? e.handle->ChromaReciprocals() : e.handle->LumaReciprocals();
                for (int k = 1; k < 64; ++k) {
                    const double m = double(std::min<uint32_t>(recip[k] >> 2, 32767));
                    const int level = mb.levels[p][k];
                    const double step = 16384.0 * scale / m;
                    const double rebuilt = level == 0 ? 0.0 : (std::abs(level) + 0.5) * step * (level < 0 ? -1 : 1);
                    const double d = rebuilt - orig[64 * stored + k];
                    error += d * d;
                    ++count;
                }
            }
        }
    }
    const double peak = 255.0 * 8;
    return 10 * std::log10(peak * peak * double(count) / std::max(error, 1e-9));
}

TEST(EncodeFrame, QualityAcrossThreadCountsStaysWithinHalfADecibel) {
    const ProfileSpec p{1238, 0, 0, 64};
    std::vector<double> psnr;
    for (uint32_t threads : kSanitized ? std::vector<uint32_t>{1, 48} : std::vector<uint32_t>{1, 2, 8, 48}) {
        Encoded e;
        Encode(p, kLayouts[1], threads, e);
        ASSERT_EQ(e.status, 0);
        psnr.push_back(CoefficientPsnr(e));
        std::printf("[ PSNR     ] %u threads: %.3f dB\n", threads, psnr.back());
    }
    const auto [lo, hi] = std::minmax_element(psnr.begin(), psnr.end());
    EXPECT_GT(*lo, 20.0);
    EXPECT_LE(*hi - *lo, 0.5);
}

}  // namespace
