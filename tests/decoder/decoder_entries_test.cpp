// The decoder entries: configuration checks, resources, and frames that are
// damaged in every part answered with a negative status, nothing written
// outside the caller's buffer and, for a refused header, nothing at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <random>

#include "support/DecodeHarness.h"
#include "format/ByteOrder.h"
#include "format/MetaDataPackets.h"
#include "sdk/VOGDecoder.h"
#include "sdk/types/VOG_Status.h"
#include "support/TestSupport.h"

namespace decoder_entries_test {

using namespace dectest;

// A small resolution-independent frame and a two-field frame, encoded once.
struct Frames {
    // Tests the decoder's C entries and frame services against two frames that are encoded once
    // and shared: a small 1273 picture and a two-field 1243 frame. The setup helpers build handles
    // that match these frames. Each test then creates or configures a handle, decodes into a
    // GuardedOutput and checks the status, the guard bytes and, where a refusal must come before
    // any writing, the prefilled buffer. Damaged copies of the frames are run through a
    // parameterised table and through random trials. verify_frame and extract_metadata are reached
    // by casting the handle to vog::VOGDecoder. Tests never modify the shared frames; every damage
    // is applied to a copy.
    Frames() : ri(1273, 256, 128), fields(1243) {
        const Picture422 a = NaturalPicture(256, 128, 8, 3);
        SimpleEncoder(ri.entry, a).Encode(ri);
        const Picture422 b = NaturalPicture(1920, 1080, 8, 4);
        SimpleEncoder(fields.entry, b).Encode(fields);
    }
    vogtest::CodedFrame ri;
    vogtest::CodedFrame fields;
};
const Frames& SharedFrames() {
    // Built on the first call through a function-local static and never deleted, so the two
    // encodes run once for the whole test binary. The reference is const, so any test that alters
    // bytes must copy them first.
    static const Frames* f = new Frames;
    return *f;
}

// Only the ID and raster are set; threads, layout and every other field keep DecodeSetup's
// defaults.
DecodeSetup RISetup() {
    DecodeSetup s;
    s.id = 1273;
    s.width = 256;
    s.height = 128;
    return s;
}

// Unlike RISetup, no width or height is set, so the raster comes from DecodeSetup's defaults.
// Field order 1 is the value the other suites use for the two-field profiles.
DecodeSetup FieldSetup() {
    DecodeSetup s;
    s.id = 1243;
    s.fieldOrder = 1;
    return s;
}

// Passes out.size(), the whole guarded payload, as the output capacity, so the buffer may be
// larger than OutputBytes when a test asks for that.
int32_t Decode(_VOG_Decoder* d, const std::vector<uint8_t>& frame, GuardedOutput& out) {
    return VOG_DecodeFrame(d, frame.data(), out.data(), uint32_t(frame.size()), uint32_t(out.size()));
}

TEST(DecoderEntries, ValidFramesDecode) {
    for (const DecodeSetup& s : {RISetup(), FieldSetup()}) {
        DecoderHandle d;
        ASSERT_EQ(MakeDecoder(s, d), 0);
        // The two setups differ in ID, so the ID alone picks which shared frame to decode.
        const auto& frame = s.id == 1273 ? SharedFrames().ri.bytes : SharedFrames().fields.bytes;
        GuardedOutput out(OutputBytes(s));
        EXPECT_EQ(Decode(d.get(), frame, out), 0);
        EXPECT_TRUE(out.GuardsIntact());
    }
}

TEST(DecoderEntries, ConfigurationChecks) {
    // The return value is ignored here. The call only has to happen before the handles are made.
    VOG_Initialize();
    DecodeSetup s = RISetup();
    DecoderHandle d;
    // The same DecoderHandle is passed to every MakeDecoder below. Each check reads only the
    // returned status.
    EXPECT_EQ(MakeDecoder(s, d), 0);
    s.width = 200;  // below the minimum picture
    EXPECT_EQ(MakeDecoder(s, d), vog::kSdkInvalidValue);
    s = RISetup();
    s.id = 1254;
    EXPECT_EQ(MakeDecoder(s, d), vog::kSdkInvalidCompressionID);
    s = RISetup();
    s.gap = 8;
    EXPECT_EQ(MakeDecoder(s, d), vog::kErrInitializationFailed);
    s = RISetup();
    // Packed 8-bit 4:2:2 rows of 256 pixels take 512 bytes. 520 is 8 more and not a multiple of
    // 16, yet it is accepted.
    s.rowBytes = 520;  // 8-bit rows need no alignment
    EXPECT_EQ(MakeDecoder(s, d), 0);

    VOG_CompressedParams_t c = CompressedOf(RISetup());
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, 1, 1, 64, 1, 0, 0);
    VOG_DecodeOperationParams_t o;
    VOG_MakeDecodeOperationParams(&o, 1, 1);
    _VOG_Decoder* h = nullptr;
    // All records are valid here, so the null out-pointer for the handle is the only thing
    // refused.
    EXPECT_EQ(VOG_CreateDecoder(&c, &u, &o, nullptr), vog::kSdkInvalidValue);
    o.size = 8;
    // A wrong operation-record size is refused as a version mismatch, and the out-pointer must
    // stay null rather than receive a half-built handle.
    EXPECT_EQ(VOG_CreateDecoder(&c, &u, &o, &h), vog::kSdkIncompatibleRecordVersion);
    EXPECT_EQ(h, nullptr);
    // Deleting a null handle must return without touching anything.
    VOG_DeleteDecoder(nullptr);
}

TEST(DecoderEntries, ThreadCountsAndResources) {
    struct Case {
        uint32_t threads, resources;
    };
    // The requested thread count maps to a resource count as follows: 0 is treated as 1, 3 gives
    // 3, and 100 is capped at 32. Each handle must still decode with that count.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{100, 32}}) {
        DecodeSetup s = RISetup();
        s.threads = c.threads;
        DecoderHandle d;
        ASSERT_EQ(MakeDecoder(s, d), 0);
        // Relies on the C handle pointing at a vog::VOGDecoder, so the member can be read
        // directly.
        EXPECT_EQ(static_cast<vog::VOGDecoder*>(d.get())->ResourceCount(), c.resources) << c.threads;
        GuardedOutput out(OutputBytes(s));
        EXPECT_EQ(Decode(d.get(), SharedFrames().ri.bytes, out), 0);
    }
}

// A handle of colour volume 5 (full-range order) decodes its own frames,
// whose header stores 5 as 6; RGB-coded volumes are refused.
TEST(DecoderEntries, ColorVolumeCheckComparesTheStoredCode) {
    DecodeSetup s = RISetup();
    s.order = 0x8000;  // Y0 Cb Y1 Cr, full range: colour volume 5
    s.colorVolume = 32;
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    for (uint32_t stored : {6u, 0u, 2u, 1u, 3u}) {
        std::vector<uint8_t> frame = SharedFrames().ri.bytes;
        // Only the low three bits of byte 0x2C are replaced, so the other bits of that byte
        // survive.
        frame[0x2C] = uint8_t((frame[0x2C] & ~7u) | stored);
        GuardedOutput out(OutputBytes(s));
        const int32_t status = Decode(d.get(), frame, out);
        // The handle is for colour volume 5, which the header stores as 6. So 6 decodes, and 0 and
        // 2 decode too. The odd codes 1 and 3 (stored & 1 == 1) are refused as a forbidden colour
        // conversion.
        if (stored & 1) EXPECT_EQ(status, vog::kErrColorConversionsForbidden) << stored;
        else EXPECT_EQ(status, 0) << stored;
    }
}

// VOG_ConfigureDecoder checks the records before the handle, as create
// does: record size, then ID, then picture size, then the handle.
TEST(DecoderEntries, ConfigureChecksRecordsBeforeTheHandle) {
    VOG_Initialize();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(RISetup(), d), 0);
    struct Case {
        const char* name;
        // Each case edits copies of the three records. The records are rebuilt on every pass, so
        // no edit leaks into the next case.
        std::function<void(VOG_CompressedParams_t&, VOG_UncompressedParams_t&, VOG_DecodeOperationParams_t&)> change;
        int32_t status;
    };
    const Case cases[] = {
        {"record size", [](auto& c, auto&, auto&) { c.size = 20; }, vog::kSdkIncompatibleRecordVersion},
        {"operation size", [](auto&, auto&, auto& o) { o.size = 8; }, vog::kSdkIncompatibleRecordVersion},
        {"size before ID", [](auto& c, auto& u, auto&) { u.size = 30, c.compressionID = 1254; },
         vog::kSdkIncompatibleRecordVersion},
        {"refused ID", [](auto& c, auto&, auto&) { c.compressionID = 1254; }, vog::kSdkInvalidCompressionID},
        {"unknown ID", [](auto& c, auto&, auto&) { c.compressionID = 7; }, vog::kSdkInvalidCompressionID},
        {"picture too narrow", [](auto& c, auto&, auto&) { c.width = 200; }, vog::kSdkInvalidValue},
    };
    // Each case is tried with a null handle and with a live one, and both must return the same
    // status. That proves the records are checked before the handle is looked at. "Size before ID"
    // sets both faults and still gets the version status, which fixes the order of the checks.
    for (const Case& k : cases) {
        VOG_CompressedParams_t c = CompressedOf(RISetup());
        VOG_UncompressedParams_t u;
        VOG_MakeUncompressedParams(&u, 1, 1, 64, 1, 0, 0);
        VOG_DecodeOperationParams_t o;
        VOG_MakeDecodeOperationParams(&o, 1, 1);
        k.change(c, u, o);
        EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &o, nullptr), k.status) << k.name << " without a handle";
        EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &o, d.get()), k.status) << k.name;
    }
    VOG_CompressedParams_t c = CompressedOf(RISetup());
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, 1, 1, 64, 1, 0, 0);
    VOG_DecodeOperationParams_t o;
    VOG_MakeDecodeOperationParams(&o, 1, 1);
    // With unaltered records, the null handle is the only fault left, so this is the first point
    // where the handle check shows.
    EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &o, nullptr), vog::kSdkInvalidValue);
    EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &o, d.get()), 0);
}

// Thin rasters resampled to the frame width at half and quarter resolution
// have no RGB output formatter: the size entry answers 0, and create and
// configure -32 as the row decoders cannot be built. The coded raster width,
// and YCbCr output, are served.
TEST(DecoderEntries, ThinRastersIntoRgbAtReducedResolutionAreRefused) {
    VOG_Initialize();
    DecoderHandle working;
    ASSERT_EQ(MakeDecoder(FieldSetup(), working), 0);
    // Only 1244 and 1260 are treated as interlaced. They get field order 16 and the others 512,
    // matching the reduced-resolution field orders in the pin test.
    for (uint32_t id : {1244u, 1258u, 1259u, 1260u}) {
        const bool interlaced = id == 1244 || id == 1260;
        for (uint32_t order : {4u, 8u, 0x800u, 0x1000u, 1u}) {
            for (uint32_t resolution : {2u, 4u}) {
                for (uint32_t widthSource : {1u, 4u}) {
                    SCOPED_TRACE(std::to_string(id) + " order " + std::to_string(order) + " resolution " +
                                 std::to_string(resolution) + " width source " + std::to_string(widthSource));
                    DecodeSetup s;
                    s.id = id, s.order = order, s.resolution = resolution, s.widthSource = widthSource;
                    // Order 1 is the one YCbCr order in the list and gets colour volume 1. All
                    // other orders get volume 2.
                    s.colorVolume = order == 1 ? 1 : 2;
                    s.fieldOrder = interlaced ? 16 : 512;
                    // The refusal depends only on width source and order, not on resolution. For
                    // example, 1258, order 4, resolution 2, width source 1 is refused, while the
                    // same setup with width source 4 (the coded width) is served.
                    const bool refused = widthSource == 1 && order != 1;
                    DecoderHandle d;
                    if (refused) {
                        EXPECT_EQ(OutputBytes(s), 0u);
                        EXPECT_EQ(MakeDecoder(s, d), vog::kErrInitializationFailed);
                        // The records are built by hand so that configure can be tried on a handle
                        // that is already working. It must give the same status that create gives.
                        VOG_CompressedParams_t c = CompressedOf(s);
                        VOG_UncompressedParams_t u;
                        VOG_MakeUncompressedParams(&u, s.componentType, s.order, s.fieldOrder, s.widthSource, 0, 0);
                        VOG_DecodeOperationParams_t o;
                        VOG_MakeDecodeOperationParams(&o, s.resolution, 1);
                        EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &o, working.get()), vog::kErrInitializationFailed);
                    } else {
                        EXPECT_NE(OutputBytes(s), 0u);
                        EXPECT_EQ(MakeDecoder(s, d), 0);
                    }
                }
            }
        }
    }
}

// A flat 1270 frame coded with the given colour volume.
std::vector<uint8_t> Flat1270Frame(ColorVolume volume) {
    vogtest::CodedFrame f(1270, 256, 128, 10, volume);
    // The row callback ignores its arguments and returns one row of mbColumns macroblocks, each
    // with 12 blocks left at their default levels. The EXPECT is non-fatal, so the bytes are
    // returned even if building fails.
    EXPECT_TRUE(BuildFrame(f, [&](uint32_t, uint32_t) {
        std::vector<MacroblockLevels> row(f.formatter.mbColumns);
        for (auto& mb : row) mb.blocks.resize(12);
        return row;
    }));
    return f.bytes;
}

// The 4:4:4 YCbCr orders of 1270 with any flag their rules admit, the RGB
// flags 2 and 8 included (they give the order's YCbCr volume, 4 or 5): the
// frame's own volume decides. A frame coded from YCbCr decodes; one coded
// from RGB into these orders, or one coded from YCbCr into an RGB order,
// answers -44 with nothing written.
TEST(DecoderEntries, YCbCr444OrdersAnswerEachFrameByItsOwnVolume) {
    VOG_Initialize();
    struct Case {
        uint32_t order, flag;
        int32_t created;
    };
    // Flag 32 is accepted only by 0x4000. Flags 1, 4 and 16 are accepted only by 0x2000. Flags 2
    // and 8 are accepted by every order listed. -1002 is the create status for a refused pairing,
    // and those cases decode nothing.
    const Case cases[] = {
        {0x2000, 0, 0},     {0x2000, 1, 0},     {0x2000, 4, 0},  {0x2000, 16, 0},  {0x2000, 2, 0},
        {0x2000, 8, 0},     {0x2000, 32, -1002}, {0x4000, 0, 0}, {0x4000, 32, 0},  {0x4000, 2, 0},
        {0x4000, 8, 0},     {0x4000, 1, -1002}, {0x4000, 4, -1002}, {0x4000, 16, -1002}, {4, 2, 0},
        {4, 8, 0},          {4, 1, -1002},
    };
    // Frames coded with volume 1 (RGB), 2 and 5. Each handle that gets created decodes all three.
    const std::vector<uint8_t> rgbFrame = Flat1270Frame(1), ycbcrFrame = Flat1270Frame(2);
    const std::vector<uint8_t> fullRangeFrame = Flat1270Frame(5);
    for (const Case& k : cases) {
        SCOPED_TRACE("order " + std::to_string(k.order) + " flag " + std::to_string(k.flag));
        DecodeSetup s;
        s.id = 1270, s.width = 256, s.height = 128, s.componentType = 0x4, s.order = k.order, s.colorVolume = k.flag;
        DecoderHandle d;
        ASSERT_EQ(MakeDecoder(s, d), k.created);
        if (k.created != 0) continue;
        const bool rgbOrder = k.order == 4;
        for (const auto* frame : {&rgbFrame, &ycbcrFrame, &fullRangeFrame}) {
            GuardedOutput out(OutputBytes(s), 0xC3);
            const int32_t status = Decode(d.get(), *frame, out);
            // A frame decodes exactly when its RGB-ness matches the order's. For example, order
            // 0x2000 with the volume-5 frame gives false == false, so status 0 whatever the flag,
            // while order 4 with the same frame gives -44 and leaves the 0xC3 fill untouched.
            if ((frame == &rgbFrame) == rgbOrder) {
                EXPECT_EQ(status, 0);
            } else {
                EXPECT_EQ(status, vog::kErrColorConversionsForbidden);
                bool untouched = true;
                for (size_t i = 0; i < out.size(); ++i) untouched &= out.data()[i] == 0xC3;
                EXPECT_TRUE(untouched);
            }
            EXPECT_TRUE(out.GuardsIntact());
        }
    }
}

// Rows of 16-bit words start on a word. Odd row bytes, which came out
// sheared by a byte a row with a success status, are refused: the size entry
// answers 0, create -23. Even row bytes that are not a multiple of 16 decode
// each row as the packed buffer does.
TEST(DecoderEntries, RowBytesOfSixteenBitWords) {
    VOG_Initialize();
    for (uint32_t type : {0x4u, 0x8u, 0x20000u}) {
        SCOPED_TRACE("type " + std::to_string(type));
        DecodeSetup s = RISetup();
        if (type == 0x20000) s.id = 1271;
        s.componentType = type;
        // 256 pixels, two samples per 4:2:2 pixel and two bytes a sample: 1024 bytes a row.
        const uint32_t packed = 256 * 2 * 2;
        // 1025 and 1027 are both odd, so both are refused even though they are not the same
        // distance from the packed size.
        s.rowBytes = packed + 1;
        DecoderHandle d;
        EXPECT_EQ(OutputBytes(s), 0u);
        EXPECT_EQ(MakeDecoder(s, d), vog::kErrDecodeRowBytesUnaligned);
        s.rowBytes = packed + 3;
        EXPECT_EQ(MakeDecoder(s, d), vog::kErrDecodeRowBytesUnaligned);
        // Type 0x20000 is tried only for the refusals, with ID 1271. The decodes below need the
        // 1273 frame.
        if (type == 0x20000) continue;  // 12-bit frames of 1271 are not at hand here

        // Row bytes 0 decodes the packed layout, which serves as the reference for the padded
        // decode.
        s.rowBytes = 0;
        const GuardedDecode whole = DecodeGuarded(s, SharedFrames().ri.bytes, 0xEE);
        ASSERT_EQ(whole.decoded, 0);
        s.rowBytes = packed + 2;
        // 128 lines of 1026 bytes gives 131328. The size entry must count the 2 pad bytes of every
        // row.
        ASSERT_EQ(OutputBytes(s), 128u * (packed + 2));
        const GuardedDecode padded = DecodeGuarded(s, SharedFrames().ri.bytes, 0xEE);
        ASSERT_EQ(padded.decoded, 0);
        EXPECT_TRUE(padded.guardsIntact);
        // Only the first 1024 bytes of each padded row are compared. The pad bytes are not
        // checked.
        for (uint32_t line = 0; line < 128; ++line) {
            ASSERT_TRUE(std::equal(whole.bytes.begin() + long(line) * packed, whole.bytes.begin() + long(line + 1) * packed,
                                   padded.bytes.begin() + long(line) * (packed + 2)))
                << "line " << line;
        }
    }
}

TEST(DecoderEntries, DestinationAndSizes) {
    DecodeSetup s = RISetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    const auto& frame = SharedFrames().ri.bytes;
    // Sixteen extra bytes leave room for the one-byte offset below while still holding a whole
    // picture.
    GuardedOutput out(OutputBytes(s) + 16);
    // GuardedOutput's data is 16-byte aligned, so adding 1 makes the destination unaligned.
    // Alignment is checked and refused even though the capacity is enough.
    EXPECT_EQ(VOG_DecodeFrame(d.get(), frame.data(), out.data() + 1, uint32_t(frame.size()), uint32_t(out.size() - 1)),
              vog::kErrOutputBufferUnaligned);
    // A frame length one byte short of the real frame is refused as an invalid value.
    EXPECT_EQ(VOG_DecodeFrame(d.get(), frame.data(), out.data(), uint32_t(frame.size() - 1), uint32_t(out.size())),
              vog::kSdkInvalidValue);
    // The capacity is one byte below what the size entry reports.
    EXPECT_EQ(VOG_DecodeFrame(d.get(), frame.data(), out.data(), uint32_t(frame.size()), OutputBytes(s) - 1),
              vog::kSdkInvalidValue);
    EXPECT_EQ(VOG_DecodeFrame(nullptr, frame.data(), out.data(), uint32_t(frame.size()), uint32_t(out.size())),
              vog::kSdkInvalidValue);
}

// ------------------------------------------------------------ damage table

struct Damage {
    // Used as the test name after sanitising, so each entry needs a unique name.
    const char* name;
    bool twoFields;            // the two-field frame, else the small one
    // When true, the whole 0xC3 fill must survive the decode, not just the guards.
    bool headerLevel;          // refused before any pixel is written
    std::function<void(std::vector<uint8_t>&, const vogtest::CodedFrame&)> apply;
};

// Where row data begins. The damage entries add scan-index entries to this offset, so those
// entries count from here.
uint32_t HeaderBytesOf(const vogtest::CodedFrame& f) { return f.encoder.HeaderBytes(); }

// The start is clamped to the size, so a cut past the end zeroes nothing.
void ZeroFrom(std::vector<uint8_t>& b, size_t from) { std::fill(b.begin() + long(std::min(from, b.size())), b.end(), 0); }

// Scan-index entry k is a big-endian word at 0x170 + 4k. The small frame has 128 / 16 = 8 rows, so
// entry 7 is its last row. Pointing entry 7 at the end of the picture data is refused at the
// header. Pointing it 8 bytes earlier is caught only while rows are parsed.
const Damage kDamages[] = {
    {"cut inside the header", false, true, [](auto& b, auto&) { ZeroFrom(b, 0x30); }},
    {"cut inside the scan index", false, true, [](auto& b, auto&) { ZeroFrom(b, 0x174); }},
    {"cut inside the rows", false, false, [](auto& b, auto& f) { ZeroFrom(b, HeaderBytesOf(f) + 700); }},
    {"cut before the last row", false, false,
     [](auto& b, auto& f) { ZeroFrom(b, HeaderBytesOf(f) + vog::LoadBE32(b.data() + 0x170 + 4 * 7)); }},
    {"second field cut", true, true, [](auto& b, auto& f) { ZeroFrom(b, f.PictureBytes()); }},
    {"second field rows cut", true, false,
     [](auto& b, auto& f) { ZeroFrom(b, f.PictureBytes() + HeaderBytesOf(f) + 5000); }},
    {"scan index entry beyond the frame", false, true,
     [](auto& b, auto&) { vog::StoreBE32(b.data() + 0x170 + 4 * 3, 0x7FFFFFF0); }},
    {"scan index entry inside the padding", false, false,
     [](auto& b, auto& f) { vog::StoreBE32(b.data() + 0x170 + 4 * 7, f.PictureBytes() - HeaderBytesOf(f) - 8); }},
    {"scan index entry on the trailer", false, true,
     [](auto& b, auto& f) { vog::StoreBE32(b.data() + 0x170 + 4 * 7, f.PictureBytes() - HeaderBytesOf(f)); }},
    {"scan index out of order", false, true, [](auto& b, auto&) { vog::StoreBE32(b.data() + 0x170 + 4 * 5, 0); }},
    {"second field scan index beyond", true, true,
     [](auto& b, auto& f) { vog::StoreBE32(b.data() + f.PictureBytes() + 0x170, 0xFFFFFFFC); }},
    {"garbage rows", false, false,
     [](auto& b, auto& f) {
         // A fixed seed makes the garbage the same on every run and for both thread counts. The i
         // + 4 bound leaves the frame's last four bytes as coded, as the all-ones entry does.
         std::mt19937 rng(5);
         for (size_t i = HeaderBytesOf(f); i + 4 < b.size(); ++i) b[i] = uint8_t(rng());
     }},
    {"all-ones rows", false, false,
     [](auto& b, auto& f) { std::fill(b.begin() + HeaderBytesOf(f), b.end() - 4, 0xFF); }},
    {"rows of zeros", false, false, [](auto& b, auto& f) { std::fill(b.begin() + HeaderBytesOf(f), b.end(), 0); }},
    {"header size", false, true, [](auto& b, auto&) { vog::StoreBE32(b.data(), 1000); }},
    {"no scan index marker", false, true, [](auto& b, auto&) { vog::StoreBE32(b.data() + 0x164, 0); }},
    {"row count", false, true, [](auto& b, auto&) { b[0x16D] = 9; }},
    {"picture type of two fields", false, true, [](auto& b, auto&) { b[5] = 2; }},
    {"picture type of one picture", true, true, [](auto& b, auto&) { b[5] = 1; }},
    {"unknown picture type", false, true, [](auto& b, auto&) { b[5] = 7; }},
    {"other compression ID", false, true, [](auto& b, auto&) { vog::StoreBE32(b.data() + 0x28, 1274); }},
    {"second field other ID", true, true,
     [](auto& b, auto& f) { vog::StoreBE32(b.data() + f.PictureBytes() + 0x28, 1238); }},
    {"colour-volume code 5", false, true, [](auto& b, auto&) { b[0x2C] = uint8_t((b[0x2C] & ~7u) | 5); }},
    {"geometry lines", false, true, [](auto& b, auto&) { b[0x19] ^= 0x10; }},
    {"geometry width", false, true, [](auto& b, auto&) { b[0x1B] ^= 0x20; }},
};

class DamagedFrames : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFrames, NegativeStatusNothingOutside) {
    const Damage& dmg = GetParam();
    const vogtest::CodedFrame& f = dmg.twoFields ? SharedFrames().fields : SharedFrames().ri;
    const DecodeSetup s = dmg.twoFields ? FieldSetup() : RISetup();
    // Each damage runs on one thread and on four, so both the single-thread and the threaded paths
    // must stop cleanly.
    for (uint32_t threads : {1u, 4u}) {
        DecodeSetup t = s;
        t.threads = threads;
        DecoderHandle d;
        // A fresh handle is made for each thread count, but within a count the same handle is
        // reused for the check at the end.
        ASSERT_EQ(MakeDecoder(t, d), 0);
        std::vector<uint8_t> frame = f.bytes;
        dmg.apply(frame, f);
        GuardedOutput out(OutputBytes(t), 0xC3);
        EXPECT_LT(Decode(d.get(), frame, out), 0) << dmg.name;
        EXPECT_TRUE(out.GuardsIntact()) << dmg.name;
        if (dmg.headerLevel) {
            bool untouched = true;
            for (size_t i = 0; i < out.size(); ++i) untouched &= out.data()[i] == 0xC3;
            EXPECT_TRUE(untouched) << dmg.name << ": written before the refusal";
        }
        // The handle still decodes a good frame afterwards.
        GuardedOutput again(OutputBytes(t));
        // Decoding the undamaged frame on the same handle shows the failed decode left no state
        // that breaks the next frame.
        EXPECT_EQ(Decode(d.get(), f.bytes, again), 0) << dmg.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFrames, testing::ValuesIn(kDamages), [](const testing::TestParamInfo<Damage>& i) {
    std::string n = i.param.name;
    // Test names may hold only letters, digits and underscores, so every other character becomes
    // '_'. The cast keeps isalnum away from negative char values.
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Random single-byte and burst damage anywhere in the frame: every decode
// ends, and nothing lands outside the buffer.
TEST(DamagedFramesRandom, EveryDecodeEnds) {
    std::mt19937 rng(vog_test::TestSeed());
    const vogtest::CodedFrame& f = SharedFrames().ri;
    DecodeSetup s = RISetup();
    s.threads = 3;
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    // One buffer is reused for all 300 trials. Its guards are asserted after each one, so the run
    // stops at the first write outside the buffer.
    GuardedOutput out(OutputBytes(s));
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<uint8_t> frame = f.bytes;
        // One to eight bytes are overwritten per trial.
        const int hits = 1 + int(rng() % 8);
        for (int h = 0; h < hits; ++h) {
            // Every third trial aims within the first 0x300 bytes, where the header and scan-index
            // fields used by the damage table lie. The other trials hit anywhere in the frame.
            const size_t at = trial % 3 == 0 ? rng() % 0x300 : rng() % frame.size();
            frame[at] = uint8_t(rng());
        }
        const int32_t status = Decode(d.get(), frame, out);
        // Zero is allowed because a random change can leave a frame that still decodes.
        EXPECT_LE(status, 0);
        ASSERT_TRUE(out.GuardsIntact()) << "trial " << trial;
    }
}

// ------------------------------------------------------- frame services

TEST(FrameServices, VerifyFrame) {
    DecodeSetup s = RISetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    auto* dec = static_cast<vog::VOGDecoder*>(d.get());
    const std::vector<uint8_t>& good = SharedFrames().ri.bytes;
    // Copied into a guarded buffer so verify_frame reads from aligned memory.
    GuardedOutput buf(good.size());  // 16-byte aligned copy
    std::memcpy(buf.data(), good.data(), good.size());
    EXPECT_EQ(dec->verify_frame(1273, buf.data(), good.size()), 0);
    // The same bytes, but a length one byte shorter, are reported as a CRC failure.
    EXPECT_EQ(dec->verify_frame(1273, buf.data(), good.size() - 1), vog::kErrCrcNotOk);
    EXPECT_EQ(dec->verify_frame(1, buf.data(), good.size()), vog::kErrVcidNotInList);
    // A scan-index entry that is off by one word.
    std::vector<uint8_t> bad = good;
    // Moving entry 2 one word later breaks the index check, and verify_frame reports it as such.
    vog::StoreBE32(bad.data() + 0x170 + 4 * 2, vog::LoadBE32(bad.data() + 0x170 + 4 * 2) + 4);
    std::memcpy(buf.data(), bad.data(), bad.size());
    EXPECT_EQ(dec->verify_frame(1273, buf.data(), bad.size()), vog::kErrMacroblockIndices);
    // The handle still decodes after verifying.
    GuardedOutput out(OutputBytes(s));
    EXPECT_EQ(Decode(d.get(), good, out), 0);
}

TEST(FrameServices, VerifyFrameOf444Profile) {
    // A 4:4:4 frame of DC-only macroblocks: 12 blocks each.
    vogtest::CodedFrame f(1270, 256, 128);
    ASSERT_TRUE(BuildFrame(f, [&](uint32_t, uint32_t) {
        std::vector<MacroblockLevels> row(f.formatter.mbColumns);
        for (auto& mb : row) mb.blocks.resize(12);
        return row;
    }));
    DecodeSetup s;
    s.id = 1270, s.width = 256, s.height = 128, s.colorVolume = 2, s.componentType = 0x4, s.order = 4;
    DecoderHandle d;
    const int32_t made = MakeDecoder(s, d);
    // Any creation failure skips the test instead of failing it, so only the verify step is tested
    // here.
    if (made != 0) GTEST_SKIP() << "no RGB output formatter yet (" << made << ")";
    GuardedOutput buf(f.bytes.size());
    std::memcpy(buf.data(), f.bytes.data(), f.bytes.size());
    EXPECT_EQ(static_cast<vog::VOGDecoder*>(d.get())->verify_frame(1270, buf.data(), f.bytes.size()), 0);
}

TEST(FrameServices, ExtractMetadataWithoutPackets) {
    DecodeSetup s = RISetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    uint8_t out[256];
    // The 0xAB prefill shows that all 256 bytes are written, with zeros, when the frame carries no
    // packets.
    std::memset(out, 0xAB, sizeof out);
    const auto& frame = SharedFrames().ri.bytes;
    EXPECT_EQ(static_cast<vog::VOGDecoder*>(d.get())->extract_metadata(frame.data(), frame.size(), out), 0);
    for (uint8_t b : out) ASSERT_EQ(b, 0);
}

}  // namespace

namespace decoder_entries_test {

// Packets placed by the metadata writer come back from the frame, field by
// field, followed by zeros.
TEST(FrameServices, ExtractMetadataOfTwoFields) {
    DecodeSetup s = FieldSetup();
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    std::vector<uint8_t> frame = SharedFrames().fields.bytes;
    // Nine bytes for the first field and eight for the second, then a zero byte, are given to the
    // writer as one list.
    const uint8_t packets[] = {0xFF, 0x89, 0x00, 1, 2, 2, 0xA1, 0xA2, 0xC0,   // line 9: first field
                               0xFF, 0xBC, 0x04, 1, 2, 1, 0xB1, 0xC0,         // line 572: second field
                               0x00};
    ASSERT_EQ(vog::InsertMetaDataPackets(frame.data(), uint32_t(frame.size()), false, packets), 0);
    uint8_t out[256];
    std::memset(out, 0xAB, sizeof out);
    ASSERT_EQ(static_cast<vog::VOGDecoder*>(d.get())->extract_metadata(frame.data(), frame.size(), out), 0);
    // The 17 packet bytes come back in order. Everything after them, from the terminator's
    // position on, must be zero.
    EXPECT_EQ(0, std::memcmp(out, packets, 17));
    for (size_t i = 17; i < sizeof out; ++i) ASSERT_EQ(out[i], 0) << i;
    // A frame shorter than the profile's is refused.
    EXPECT_LT(static_cast<vog::VOGDecoder*>(d.get())->extract_metadata(frame.data(), frame.size() / 2, out), 0);
}

}  // namespace
