// Band decompression's answers beyond the plain round trip: the sub-codec
// capabilities, preflight and begin band, the checks of the band's data
// against the frame it claims to hold, the decoder made again for any change
// of picture or destination, and damaged data that must stay inside the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "BandCall.h"
#include "BandFixture.h"
#include "extensions/Extensions.h"
#include "support/DrawBandFuzzBody.h"

using namespace host;
using namespace component_test;

namespace band_decompress_test {

constexpr OSType kARGB32 = tarn::kPixelFormatARGB32;
constexpr OSType k2vuy = tarn::kPixelFormat2vuy;
constexpr OSType kB64a = tarn::kPixelFormatB64a;
constexpr uint32_t kTqvc = FourCC("Tqvc");
constexpr uint32_t kQrw8 = FourCC("Qrw8");

class BandDecompressTest : public ComponentTest {
protected:
    // A frame of the profile, with alpha when asked, from a 32-bit source.
    Compressed Frame(uint32_t profileIndex, uint32_t alpha, int w = 256, int h = 120) {
        ComponentInstance instance = Open();
        Compressed out = CompressWith(instance, MakePicture(w, h), kARGB32, profileIndex, alpha);
        CloseComponent(instance);
        EXPECT_EQ(out.result, noErr);
        return out;
    }
};

TEST_F(BandDecompressTest, InitializeAndPreflightAnswerAsASubCodec) {
    ComponentInstance instance = Open();
    ImageSubCodecDecompressCapabilities sub;
    std::memset(&sub, 0x77, sizeof sub);
    ASSERT_EQ(CallComponent(instance, kCodecInitializeSelect, &sub), noErr);
    EXPECT_EQ(sub.decompressRecordSize, 24);
    EXPECT_EQ(sub.canAsync, 1);
    EXPECT_EQ(sub.flagAt12, 0);

    for (uint32_t profileIndex = 1; profileIndex <= 5; ++profileIndex) {
        Compressed frame = Frame(profileIndex, 0);
        PixelBuffer destination(kB64a, 256, 120, 256 * 8, 0);
        BandCall call(&frame.description, frame.bytes.data(), int32_t(frame.bytes.size()), destination.map);
        ASSERT_EQ(CallComponent(instance, kCodecPreflightSelect, &call.params), noErr);
        ASSERT_EQ(call.params.wantedDestinationPixelTypes, Globals(instance)->wantedPixelTypes);
        const OSType* wanted = reinterpret_cast<const OSType*>(*call.params.wantedDestinationPixelTypes);
        EXPECT_EQ(wanted[0], kB64a);
        if (profileIndex == 1) {
            EXPECT_EQ(wanted[1], 0u);  // an RGB stream is offered "b64a" only
        } else {
            EXPECT_EQ(wanted[1], k2vuy);
            EXPECT_EQ(wanted[2], 0u);
        }
        EXPECT_EQ(call.capabilities.bandMin, 120);
        EXPECT_EQ(call.capabilities.bandInc, 256);
        EXPECT_EQ(call.params.requestedBufferWidth, 256);
        EXPECT_EQ(call.params.requestedBufferHeight, 120);
    }

    ImageDescription bare = DescriptionFor(256, 120);
    PixelBuffer destination(kB64a, 256, 120, 256 * 8, 0);
    BandCall call(&bare, destination.bytes.data(), 100, destination.map);
    EXPECT_EQ(CallComponent(instance, kCodecPreflightSelect, &call.params), codecBadDataErr);
    EXPECT_EQ(CallComponent(instance, kCodecBeginBandSelect, &call.params, &call.band, uint32_t(0)), codecBadDataErr);
    CloseComponent(instance);
}

TEST_F(BandDecompressTest, BeginBandFillsTheBandRecord) {
    Compressed frame = Frame(3, kQrw8);
    ComponentInstance instance = Open();
    PixelBuffer destination(kB64a, 300, 140, 300 * 8, 0);
    BandCall call(&frame.description, frame.bytes.data(), int32_t(frame.bytes.size()), destination.map);
    call.params.dstRect = {4, 6, 140, 300};
    ASSERT_EQ(call.Begin(instance), noErr);
    EXPECT_EQ(call.record.dataSize, frame.bytes.size());
    EXPECT_EQ(call.record.width, 294);
    EXPECT_EQ(call.record.height, 136);
    EXPECT_EQ(call.record.depth, 32);
    EXPECT_EQ(call.record.levels, 1);
    EXPECT_EQ(call.record.pixelFormat, kB64a);
    EXPECT_EQ(call.record.alpha, tarn::kBandAlphaRaw8);
    EXPECT_EQ(Globals(instance)->alphaType, kQrw8);
    EXPECT_EQ(call.band.baseAddr, destination.Row(4) + 6 * 8);

    PixelBuffer yuvDestination(k2vuy, 256, 120, 256 * 2, 0);
    BandCall yuv(&frame.description, frame.bytes.data(), int32_t(frame.bytes.size()), yuvDestination.map);
    ASSERT_EQ(yuv.Begin(instance), noErr);
    EXPECT_EQ(yuv.record.pixelFormat, k2vuy);
    EXPECT_EQ(yuv.record.depth, 24);
    // A rectangle outside the map is refused.
    call.params.dstRect = {-1, 0, 140, 300};
    EXPECT_EQ(CallComponent(instance, kCodecBeginBandSelect, &call.params, &call.band, uint32_t(0)), paramErr);
    CloseComponent(instance);
}

// A band whose data is shorter than the frame and the alpha it announces,
// or whose frame does not fit it, is refused before a pixel is written.
TEST_F(BandDecompressTest, DataAndPictureMustFitTheBand) {
    struct Row {
        const char* what;
        uint32_t profileIndex;
        uint32_t alpha;
        OSType destination;
        int64_t trim;      // bytes taken off the end of the data
        int bandW, bandH;  // of the destination
        int32_t rowBytes;  // 0: packed
        ComponentResult result;
    };
    const Row rows[] = {
        {"whole", 3, 0, k2vuy, 0, 256, 120, 0, noErr},
        {"no data", 3, 0, k2vuy, -1, 256, 120, 0, codecErr},
        {"frame cut", 3, 0, k2vuy, 1, 256, 120, 0, codecErr},
        {"alpha frame cut", 4, kTqvc, kB64a, 1, 256, 120, 0, codecErr},
        {"alpha frame cut, 2vuy", 4, kTqvc, k2vuy, 1, 256, 120, 0, codecErr},
        {"raw alpha cut", 1, kQrw8, kB64a, 1, 256, 120, 0, codecErr},
        {"narrow band", 3, 0, k2vuy, 0, 254, 120, 0, codecErr},
        {"short band", 1, 0, kB64a, 0, 256, 119, 0, codecErr},
        // Rows shorter than the map's bounds: the map contradicts itself.
        {"short rows", 2, 0, k2vuy, 0, 256, 120, 256 * 2 - 2, paramErr},
        {"short rows, b64a", 1, 0, kB64a, 0, 256, 120, 256 * 8 - 8, paramErr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Compressed frame = Frame(row.profileIndex, row.alpha);
        const int32_t size = row.trim < 0 ? 0 : int32_t(frame.bytes.size() - size_t(row.trim));
        HeldData held(frame.bytes, 0);
        const int32_t rowBytes = row.rowBytes ? row.rowBytes : PackedRowBytes(row.destination, row.bandW);
        PixelBuffer destination(row.destination, row.bandW, row.bandH, rowBytes, 0);
        ComponentInstance instance = Open();
        BandCall call(&frame.description, held.data, size, destination.map);
        EXPECT_EQ(call.Run(instance), row.result);
        CloseComponent(instance);
        EXPECT_TRUE(destination.GuardsIntact());
        if (row.result != noErr) {
            EXPECT_TRUE(AllZero(destination));
        }
    }
}

// Data the SDK cannot describe as a frame of a profile it takes is a frame
// no decoder can be made for: codecErr, as for a refused decoder.
TEST_F(BandDecompressTest, UnreadableFramesAreCodecErrors) {
    Compressed frame = Frame(3, 0);
    ComponentInstance instance = Open();
    PixelBuffer destination(k2vuy, 256, 120, 512, 0);
    std::vector<uint8_t> noise(frame.bytes.size(), 0x5A);
    for (const auto& [bytes, size] :
         {std::pair{frame.bytes.data(), int32_t(20)}, std::pair{noise.data(), int32_t(noise.size())}}) {
        BandCall call(&frame.description, bytes, size, destination.map);
        EXPECT_EQ(call.Run(instance), codecErr);
    }
    EXPECT_TRUE(AllZero(destination));
    CloseComponent(instance);
}

// The description and the band say 320 x 160, the frame holds 256 x 120:
// colour, alpha and byte order are walked over the frame's pixels only.
TEST_F(BandDecompressTest, AFrameSmallerThanTheBandFillsOnlyItsOwnPixels) {
    Compressed frame = Frame(3, kQrw8);
    frame.description.width = 320;
    frame.description.height = 160;
    for (OSType format : {k2vuy, kB64a}) {
        PixelBuffer destination(format, 320, 160, PackedRowBytes(format, 320), 0);
        HeldData held(frame.bytes, 0);
        ComponentInstance instance = Open();
        BandCall call(&frame.description, held.data, int32_t(frame.bytes.size()), destination.map);
        ASSERT_EQ(call.Run(instance), noErr);
        CloseComponent(instance);
        EXPECT_TRUE(destination.GuardsIntact());
        const size_t pixelBytes = tarn::BytesPerPixel(format);
        size_t touched = 0;
        for (int y = 0; y < 160; ++y) {
            const uint8_t* row = destination.Row(y);
            for (size_t i = (y < 120 ? 256 * pixelBytes : 0); i < 320 * pixelBytes; ++i) touched += row[i] != 0;
        }
        EXPECT_EQ(touched, 0u);
    }
}

// A coded alpha frame the colour frame's decoder cannot decode is refused
// as a failed decode is, before the colour is drawn.
TEST_F(BandDecompressTest, AnAlphaFrameOfAnotherKindIsRefusedWithNothingWritten) {
    Compressed frame = Frame(4, kTqvc);
    Compressed other = Frame(5, 0);
    const size_t s = frame.bytes.size() / 2;
    ASSERT_EQ(other.bytes.size(), s);  // same size, another profile
    std::vector<uint8_t> mixed(frame.bytes.begin(), frame.bytes.begin() + long(s));
    mixed.insert(mixed.end(), other.bytes.begin(), other.bytes.end());
    PixelBuffer destination(kB64a, 256, 120, 256 * 8, 0);
    ComponentInstance instance = Open();
    BandCall call(&frame.description, mixed.data(), int32_t(mixed.size()), destination.map);
    EXPECT_EQ(call.Run(instance), codecErr);
    CloseComponent(instance);
    EXPECT_TRUE(destination.GuardsIntact());
    EXPECT_TRUE(AllZero(destination));
}

// One decompressor instance, frames of one profile whose picture or
// destination changes, and frames of two profiles in turn: each comes back
// as its own picture.
TEST_F(BandDecompressTest, DecoderIsMadeAgainWhenThePictureOrDestinationChanges) {
    Compressed small = Frame(3, 0, 256, 120);
    Compressed large = Frame(3, 0, 320, 160);
    Compressed rgb = Frame(1, 0, 320, 160);
    const Picture smallPicture = MakePicture(256, 120);
    const Picture largePicture = MakePicture(320, 160);
    struct Step {
        Compressed* frame;
        const Picture* picture;
        OSType format;
        int32_t rowBytes;
    };
    const Step steps[] = {
        {&small, &smallPicture, k2vuy, 512},  {&small, &smallPicture, k2vuy, 544},
        {&large, &largePicture, k2vuy, 640},  {&small, &smallPicture, kB64a, 2048},
        {&rgb, &largePicture, kB64a, 2560},   {&large, &largePicture, kB64a, 2560},
        {&rgb, &largePicture, kB64a, 2576},
    };
    ComponentInstance instance = Open();
    for (const Step& step : steps) {
        const int w = step.picture->w, h = step.picture->h;
        PixelBuffer destination(step.format, w, h, step.rowBytes, 0);
        ASSERT_EQ(DecompressImage(instance, &step.frame->description, step.frame->bytes.data(),
                                  int32_t(step.frame->bytes.size()), destination.map),
                  noErr);
        EXPECT_GE(ColourPsnr(*step.picture, destination, false), 40) << w << "x" << h << " rows " << step.rowBytes;
    }
    CloseComponent(instance);
}

// Truncated data, flipped bits and a header that lies about the picture are
// answered with an error or a picture, never with a write outside the band.
TEST_F(BandDecompressTest, DamagedDataStaysInsideTheBand) {
    const uint32_t seed = std::random_device{}();
    std::printf("damaged band data seed %u\n", seed);
    std::mt19937 random(seed);
    for (const auto& [profileIndex, alpha, format] :
         {std::tuple{1u, kTqvc, kB64a}, std::tuple{4u, kQrw8, kB64a}, std::tuple{5u, 0u, k2vuy}}) {
        Compressed frame = Frame(profileIndex, alpha);
        ComponentInstance instance = Open();
        auto draw = [&](const std::vector<uint8_t>& bytes, size_t size, const char* what) {
            PixelBuffer destination(format, 256, 120, PackedRowBytes(format, 256), 8);
            HeldData held(bytes, 4);
            BandCall call(&frame.description, held.data, int32_t(size), destination.map);
            const ComponentResult result = call.Run(instance);
            EXPECT_TRUE(result == noErr || result == codecErr || result == codecBadDataErr) << what << " " << result;
            EXPECT_TRUE(destination.GuardsIntact()) << what;
            return result;
        };
        for (size_t size : {size_t(1), size_t(44), size_t(45), size_t(0x170), frame.bytes.size() / 3,
                            frame.bytes.size() - 1}) {
            EXPECT_NE(draw(frame.bytes, size, "truncated"), noErr) << size;
        }
        for (int i = 0; i < 40; ++i) {
            std::vector<uint8_t> flipped = frame.bytes;
            const size_t at = random() % (i < 20 ? std::min<size_t>(flipped.size(), 0x400) : flipped.size());
            flipped[at] ^= uint8_t(1u << (random() % 8));
            draw(flipped, flipped.size(), "flipped");
        }
        // The header's picture geometry, each byte made larger and smaller.
        for (size_t at = 0x18; at < 0x28; ++at) {
            for (uint8_t value : {uint8_t(0xFF), uint8_t(0x00), uint8_t(frame.bytes[at] + 1)}) {
                std::vector<uint8_t> lying = frame.bytes;
                lying[at] = value;
                VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
                const bool read = VOG_GetInfoFromCompressedFrame(lying.data(), lying.size(), &info, nullptr,
                                                                 nullptr) == 0;
                const ComponentResult result = draw(lying, lying.size(), "lying header");
                if (read && (info.width > 256 || info.height > 120)) {
                    EXPECT_NE(result, noErr) << at;
                }
            }
        }
        CloseComponent(instance);
    }
}

// Maps whose pixel size, format, row bytes or address draw band cannot
// serve are refused at begin band, before a pixel is written (before: a
// pixel size that contradicts the format placed the band's first pixel by
// one size and drew by another, past the map; odd "b64a" row bytes were
// drawn sheared with success; any other format was drawn as "2vuy").
TEST_F(BandDecompressTest, MapsDrawBandCannotServeAreRefusedAtBeginBand) {
    Compressed frame = Frame(1, kQrw8);
    struct Row {
        const char* what;
        OSType format;
        int16_t pixelSize;  // 0: the format's
        int w, h;           // of the map
        int32_t rowBytes;   // 0: packed
        int left, top;      // of the band
        size_t offset;      // of the map's base address past a 16-byte boundary
        int32_t bandRowBytesDelta;
    };
    const Row rows[] = {
        {"b64a at pixel size 128, band 40 in", kB64a, 128, 296, 120, 0, 40, 0, 0, 0},
        {"b64a at pixel size 32", kB64a, 32, 256, 120, 0, 0, 0, 0, 0},
        {"b64a at pixel size 16, band 40 in", kB64a, 16, 296, 120, 0, 40, 0, 0, 0},
        {"2vuy at pixel size 64, band 40 in", k2vuy, 64, 296, 120, 0, 40, 0, 0, 0},
        {"2vuy at pixel size 0", k2vuy, -1, 256, 120, 0, 0, 0, 0, 0},
        {"32-bit ARGB", kARGB32, 32, 256, 120, 0, 0, 0, 0, 0},
        {"yuvs", FourCC("yuvs"), 16, 256, 120, 0, 0, 0, 0, 0},
        {"v216", tarn::kPixelFormatV216, 32, 256, 120, 0, 0, 0, 0, 0},
        {"b64a, odd row bytes", kB64a, 0, 256, 120, 256 * 8 + 1, 0, 0, 0, 0},
        {"b64a, odd row bytes, band 1 down", kB64a, 0, 256, 121, 256 * 8 + 9, 0, 1, 0, 0},
        {"b64a, odd address", kB64a, 0, 256, 120, 0, 0, 0, 1, 0},
        {"rows shorter than the band's offset and width", kB64a, 0, 296, 120, 256 * 8, 40, 0, 0, 0},
        {"2vuy rows shorter than the band's offset and width", k2vuy, 0, 296, 120, 256 * 2, 40, 0, 0, 0},
        {"band rows longer than the map's", k2vuy, 0, 256, 120, 0, 0, 0, 0, 2},
        {"band rows shorter than the map's", kB64a, 0, 256, 120, 0, 0, 0, 0, -8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint32_t pixelBytes = row.format == kB64a ? 8 : row.format == k2vuy ? 2 : 4;
        const int32_t rowBytes = row.rowBytes ? row.rowBytes : int32_t(row.w * pixelBytes);
        SpareRowsMap map(row.format, row.w, row.h, rowBytes, row.offset);
        map.buffer.map.pixelSize = row.pixelSize < 0 ? 0 : row.pixelSize ? row.pixelSize : int16_t(8 * pixelBytes);
        HeldData held(frame.bytes, 0);
        ComponentInstance instance = Open();
        BandCall call(&frame.description, held.data, int32_t(frame.bytes.size()), map.buffer.map);
        call.params.dstRect = {int16_t(row.top), int16_t(row.left), int16_t(row.h), int16_t(row.w)};
        call.band.rowBytes += row.bandRowBytesDelta;
        const ComponentResult begun = call.Begin(instance);
        EXPECT_EQ(begun, paramErr);
        if (begun == noErr) call.Draw(instance);  // shows where a band so placed would be drawn
        CloseComponent(instance);
        EXPECT_TRUE(AllZero(map.buffer));
    }
}

// A band anywhere inside a larger map lands at its place: the same bytes as
// the frame drawn into a packed map of its own size, nothing written around
// it. "2vuy" rows of odd bytes are served exactly.
TEST_F(BandDecompressTest, ABandInsideALargerMapLandsAtItsPlace) {
    struct Row {
        uint32_t profileIndex;
        uint32_t alpha;
        OSType format;
        int left, top;
        int32_t pad;  // row bytes beyond the map's row
    };
    const Row rows[] = {
        {1, kQrw8, kB64a, 40, 0, 0},  {1, kTqvc, kB64a, 2, 3, 16}, {3, kQrw8, kB64a, 40, 7, 8},
        {4, 0, kB64a, 1, 1, 6},       {3, 0, k2vuy, 40, 0, 0},      {3, 0, k2vuy, 7, 5, 1},
        {5, 0, k2vuy, 0, 0, 3},       {2, 0, k2vuy, 33, 2, 17},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "profile " << row.profileIndex << " at " << row.left << "," << row.top
                                        << " pad " << row.pad << (row.format == kB64a ? " b64a" : " 2vuy"));
        Compressed frame = Frame(row.profileIndex, row.alpha);
        const size_t pixelBytes = tarn::BytesPerPixel(row.format);
        PixelBuffer reference(row.format, 256, 120, int32_t(256 * pixelBytes), 0);
        ComponentInstance instance = Open();
        ASSERT_EQ(DecompressImage(instance, &frame.description, frame.bytes.data(), int32_t(frame.bytes.size()),
                                  reference.map),
                  noErr);

        const int w = row.left + 256 + 6, h = row.top + 120 + 2;
        SpareRowsMap map(row.format, w, h, int32_t(size_t(w) * pixelBytes) + row.pad, 0);
        const Rect rect = {int16_t(row.top), int16_t(row.left), int16_t(h), int16_t(w)};
        ASSERT_EQ(DecompressImage(instance, &frame.description, frame.bytes.data(), int32_t(frame.bytes.size()),
                                  map.buffer.map, rect),
                  noErr);
        CloseComponent(instance);
        EXPECT_TRUE(map.SpareRowsUntouched());
        size_t wrong = 0, touched = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* got = map.buffer.Row(y);
            for (size_t i = 0; i < size_t(map.buffer.map.rowBytes); ++i) {
                const size_t x = i / pixelBytes;
                const bool inFrame = y >= row.top && y < row.top + 120 && x >= size_t(row.left) &&
                                     x < size_t(row.left) + 256 && i < size_t(w) * pixelBytes;
                if (inFrame) {
                    wrong += got[i] != reference.Row(y - row.top)[i - size_t(row.left) * pixelBytes];
                } else {
                    touched += got[i] != 0;
                }
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(touched, 0u);
    }
}

// Thin rasters are coded 960 or 1440 wide for a 1280 or 1920 picture, and
// their header gives the coded width when they were coded from the coded
// raster; the SDK decodes them at the picture's width. A band that cannot
// hold the picture the SDK writes is refused with nothing written (codecErr),
// one that can is drawn there and nowhere else, whether preflight saw the
// frame or only draw band does. Before the band was measured by the header's
// width: in a map as wide as the picture with the band on a 16-byte boundary
// off its left edge, each row ran into the next and the last past the map;
// off the boundary, a cropped picture with success. The map is allocated
// exactly (a write past it is the sanitizer's to see) and again with spare
// rows after it (which any build checks).
TEST_F(BandDecompressTest, FixedRastersAreMeasuredByThePictureTheSDKWrites) {
    struct Row {
        uint32_t id;
        OSType format;
        int left;    // of the band
        bool wider;  // the map is the picture plus the band's offset wide, else the picture
        ComponentResult result;
    };
    const Row rows[] = {
        {1258, k2vuy, 8, false, codecErr}, {1258, k2vuy, 3, false, codecErr}, {1259, k2vuy, 8, false, codecErr},
        {1259, kB64a, 2, false, codecErr}, {1252, k2vuy, 8, false, codecErr}, {1244, k2vuy, 0, false, codecErr},
        {1258, k2vuy, 8, true, noErr},     {1258, k2vuy, 3, true, noErr},     {1259, k2vuy, 8, true, noErr},
        {1259, kB64a, 2, true, noErr},     {1252, k2vuy, 8, true, noErr},     {1244, k2vuy, 8, true, codecErr},
    };
    for (const Row& row : rows) {
        const size_t index = dectest::MadeProfileIndex(row.id);
        const std::vector<uint8_t>& frame = dectest::MadeFrameFor(uint8_t(index), 0);
        ASSERT_FALSE(frame.empty()) << row.id;
        const int pictureW = dectest::kMadeProfiles[index].width, h = dectest::kMadeProfiles[index].height;
        const int w = pictureW + (row.wider ? row.left : 0);
        const size_t pixelBytes = tarn::BytesPerPixel(row.format);
        const int32_t rowBytes = int32_t(size_t(w) * pixelBytes);
        ImageDescription description = DescriptionFor(w, h);
        const auto profile = tarn::ProfileExtension(1272);
        dectest::AddExtensionBytes(&description, profile.data(), profile.size(), tarn::kProfileExtension);
        const Rect rect = {0, int16_t(row.left), int16_t(h), int16_t(w)};
        for (bool preflightSeesData : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.id << (row.format == kB64a ? " b64a" : " 2vuy") << " band "
                                            << row.left << " in a map " << w << " wide, preflight "
                                            << (preflightSeesData ? "with" : "without") << " the frame");
            ComponentInstance instance = Open();
            SpareRowsMap map(row.format, w, h, rowBytes, 0);
            BandCall call(&description, frame.data(), int32_t(frame.size()), map.buffer.map);
            call.params.dstRect = rect;
            EXPECT_EQ(call.Run(instance, preflightSeesData), row.result);
            EXPECT_TRUE(map.SpareRowsUntouched());
            if (row.result != noErr) {
                EXPECT_TRUE(AllZero(map.buffer));
            } else {
                // The picture drawn into a map of its own size, at the band's
                // place, and nothing left of it.
                PixelBuffer reference(row.format, pictureW, h, int32_t(size_t(pictureW) * pixelBytes), 0);
                ASSERT_EQ(DecompressImage(instance, &description, frame.data(), int32_t(frame.size()), reference.map),
                          noErr);
                size_t touched = 0, wrong = 0;
                const size_t offset = size_t(row.left) * pixelBytes;
                for (int y = 0; y < h; ++y) {
                    const uint8_t* line = map.buffer.Row(y);
                    touched += size_t(std::count_if(line, line + offset, [](uint8_t b) { return b != 0; }));
                    wrong += !std::equal(line + offset, line + size_t(rowBytes), reference.Row(y));
                }
                EXPECT_EQ(touched, 0u);
                EXPECT_EQ(wrong, 0u);
            }

            const size_t mapBytes = size_t(rowBytes) * size_t(h);
            std::unique_ptr<uint8_t[]> exact(new uint8_t[mapBytes]());
            const PixMap exactMap = {exact.get(), rowBytes, {0, 0, int16_t(h), int16_t(w)}, row.format,
                                     int16_t(8 * pixelBytes)};
            BandCall exactCall(&description, frame.data(), int32_t(frame.size()), exactMap);
            exactCall.params.dstRect = rect;
            EXPECT_EQ(exactCall.Run(instance, preflightSeesData), row.result);
            if (row.result != noErr) {
                EXPECT_TRUE(std::all_of(exact.get(), exact.get() + mapBytes, [](uint8_t b) { return b == 0; }));
            }
            CloseComponent(instance);
        }
    }
}

// Every allocation of one compression and one decompression, failed in
// turn, with each alpha mode and full-range levels, into destinations drawn
// in place, through a copy of the frame, aside and converted: each run either draws
// exactly the picture an undisturbed run draws, or answers memFullErr with
// the map untouched, and keeps no block. Before: a failed read of "Qlvl"
// drew a full-range frame at video range and one of "Qmsk" lost the alpha,
// both with noErr; a failed read of "Qprf" blamed the data
// (codecBadDataErr); and a failed scratch block for a coded alpha frame of
// a band drawn in place was answered after its colour was drawn.
TEST_F(BandDecompressTest, AFailedAllocationDrawsNothingAndSaysSo) {
    const Picture picture = MakePicture(256, 120);
    PixelBuffer source(kARGB32, 256, 120, 256 * 4, 0);
    WriteSource(picture, 0, &source);
    struct Row {
        uint32_t profileIndex;
        OSType format;
        size_t dataOffset;  // of the coded data past a 16-byte boundary
        size_t mapOffset;   // of the map's first pixel
    };
    const Row rows[] = {
        {1, kB64a, 0, 0},  // 1270 drawn in place
        {4, kB64a, 4, 0},  // 1273 decoded aside from a copy of the frame
        {2, kB64a, 0, 8},  // 1271, 12-bit Y Cb Cr
        {3, k2vuy, 4, 1},  // 1272 decoded aside and copied
        {1, k2vuy, 0, 0},  // 1270 decoded aside and converted
    };
    for (const Row& row : rows) {
        for (uint32_t alpha : {0u, kQrw8, kTqvc}) {
            SCOPED_TRACE(testing::Message() << "profile " << 1269 + row.profileIndex << " alpha " << std::hex << alpha
                                            << std::dec << (row.format == kB64a ? " b64a" : " 2vuy"));
            // One run: a frame coded by one instance and drawn by another,
            // with allocation number `failAt` (from 0) failing, none for -1.
            auto run = [&](long failAt, PixelBuffer* map) {
                ComponentInstance compressor = Open();
                ComponentInstance decompressor = Open();
                EXPECT_EQ(ApplySettings(compressor, row.profileIndex, alpha, 0), noErr);
                ImageDescription description = DescriptionFor(256, 120);
                std::vector<uint8_t> bytes;
                const long live = LiveBlocks();
                ResetAllocationAttempts();
                if (failAt >= 0) InjectAllocationFailure(failAt);
                ComponentResult result = CompressImage(compressor, &description, source.map, &bytes);
                if (result == noErr) {
                    HeldData held(bytes, row.dataOffset);
                    result = DecompressImage(decompressor, &description, held.data, int32_t(bytes.size()), map->map);
                }
                ClearAllocationFailure();
                CloseComponent(compressor);
                CloseComponent(decompressor);
                EXPECT_LE(LiveBlocks(), live) << failAt;
                return result;
            };
            PixelBuffer undisturbed(row.format, 256, 120, PackedRowBytes(row.format, 256), row.mapOffset);
            ASSERT_EQ(run(-1, &undisturbed), noErr);
            const long perRun = AllocationAttempts();
            ASSERT_GT(perRun, 0);
            size_t refused = 0;
            for (long step = 0; step < perRun; ++step) {
                PixelBuffer map(row.format, 256, 120, PackedRowBytes(row.format, 256), row.mapOffset);
                const ComponentResult result = run(step, &map);
                EXPECT_TRUE(map.GuardsIntact()) << step;
                if (result == noErr) {
                    EXPECT_TRUE(std::equal(map.Row(0), map.Row(0) + map.length, undisturbed.Row(0))) << step;
                } else {
                    ++refused;
                    EXPECT_EQ(result, memFullErr) << step;
                    EXPECT_TRUE(AllZero(map)) << step;
                }
            }
            EXPECT_GT(refused, 0u);
        }
    }
}

// Bands queued between begin band and draw band keep the alpha of their own
// description (before: the instance kept the latest band's, so the first of
// two queued bands was drawn with the second's alpha mode: raw alpha came
// back opaque, or a band without alpha was refused as too short).
TEST_F(BandDecompressTest, QueuedBandsKeepTheirOwnAlpha) {
    Compressed raw = Frame(3, kQrw8);
    Compressed coded = Frame(1, kTqvc);
    Compressed none = Frame(3, 0);
    const Picture picture = MakePicture(256, 120);
    struct Band {
        Compressed* frame;
        uint32_t alpha;
    };
    const Band orders[][2] = {{{&raw, kQrw8}, {&none, 0}}, {{&none, 0}, {&raw, kQrw8}},
                              {{&coded, kTqvc}, {&raw, kQrw8}}, {{&none, 0}, {&coded, kTqvc}}};
    for (const auto& order : orders) {
        ComponentInstance instance = Open();
        PixelBuffer first(kB64a, 256, 120, 256 * 8, 0);
        PixelBuffer second(kB64a, 256, 120, 256 * 8, 0);
        BandCall a(&order[0].frame->description, order[0].frame->bytes.data(),
                   int32_t(order[0].frame->bytes.size()), first.map);
        BandCall b(&order[1].frame->description, order[1].frame->bytes.data(),
                   int32_t(order[1].frame->bytes.size()), second.map);
        ASSERT_EQ(a.Begin(instance), noErr);
        ASSERT_EQ(b.Begin(instance), noErr);
        ASSERT_EQ(a.Draw(instance), noErr);
        ASSERT_EQ(b.Draw(instance), noErr);
        CloseComponent(instance);
        PixelBuffer* drawn[2] = {&first, &second};
        for (int i = 0; i < 2; ++i) {
            const AlphaFound alpha = AlphaOf(picture, *drawn[i]);
            if (order[i].alpha == 0) {
                EXPECT_EQ(alpha.notOpaque, 0u) << i;
            }
            if (order[i].alpha == kQrw8) {
                EXPECT_EQ(alpha.wrongRaw, 0u) << i;
            }
            if (order[i].alpha == kTqvc) {
                EXPECT_GE(alpha.psnr, 40) << i;
            }
        }
    }
}

}  // namespace
