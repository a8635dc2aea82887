// Band compression's answers beyond the plain round trip: the sizes it
// reports and keeps to, pre-compress negotiation, the encoder made again for
// any change of picture or buffer, the source checks and where alpha goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BandFixture.h"
#include "extensions/Extensions.h"

using namespace host;
using namespace component_test;

namespace band_compress_test {

constexpr OSType kARGB32 = tarn::kPixelFormatARGB32;
constexpr OSType k2vuy = tarn::kPixelFormat2vuy;
constexpr OSType kB64a = tarn::kPixelFormatB64a;
constexpr OSType kV216 = tarn::kPixelFormatV216;
// Alpha-mode codes passed as ApplySettings' second argument. The sizes checked below show Tqvc
// needing twice the frame's room and Qrw8 the frame plus one byte per pixel.
constexpr uint32_t kTqvc = FourCC("Tqvc");
constexpr uint32_t kQrw8 = FourCC("Qrw8");

// Unpacks the code most significant byte first, so FourCC("Tqvc") prints as "Tqvc"; the trailing
// zero ends the string.
std::string FourCCText(uint32_t code) {
    const char c[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return c;
}

class BandCompressTest : public ComponentTest {
protected:
    // The Rect is {top, left, bottom, right}, so a picture of right x bottom pixels at the origin.
    // The size starts at -1, so a call that leaves it unwritten shows as a failed comparison
    // rather than a plausible value.
    int32_t MaxSize(ComponentInstance instance, int16_t right, int16_t bottom, int16_t depth, PixMap* source) {
        Rect rect = {0, 0, bottom, right};
        int32_t size = -1;
        EXPECT_EQ(CallComponent(instance, kCodecGetMaxCompressionSizeSelect, source, static_cast<const Rect*>(&rect),
                                depth, uint32_t(0), &size),
                  noErr);
        return size;
    }
};

// Adds each match as 0 or 1, so duplicates are counted and tests can demand exactly one of a type.
size_t CountExtensions(const ImageDescription& description, OSType type) {
    size_t n = 0;
    for (const ImageDescriptionExtension& e : description.extensions) n += e.type == type;
    return n;
}

// One instance, settings reapplied per row. Depth alone can raise the bound: depth 32 with no
// alpha mode already adds one byte per pixel, and 2vuy with Qrw8 at depth 32 still gets it, while
// 2vuy with Tqvc at depth 24 gets the frame only.
TEST_F(BandCompressTest, MaximumSizeCoversAppendedAlphaAtAnyDepth) {
    ComponentInstance instance = Open();
    const uint32_t frame = tarn::CodedFrameBytes(1270, 1920, 1080);
    // 1920 * 1080 = 2,073,600, the one byte per pixel added for a byte-per-pixel alpha plane.
    const int32_t pixels = 1920 * 1080;
    PixMap argb = {};
    argb.pixelFormat = kARGB32;
    PixMap yuv = {};
    yuv.pixelFormat = k2vuy;
    struct Row {
        uint32_t alpha;
        PixMap* source;
        int16_t depth;
        int64_t expected;
    };
    // With Tqvc at depth 32 the room added is whichever is larger of a second frame and one byte
    // per pixel.
    const Row rows[] = {
        {0, &argb, 24, frame},
        {0, &argb, 32, int64_t(frame) + pixels},  // a host offering alpha keeps its room
        {kQrw8, &argb, 24, int64_t(frame) + pixels},
        {kQrw8, nullptr, 24, int64_t(frame) + pixels},
        {kTqvc, &argb, 24, 2 * int64_t(frame)},
        {kTqvc, &argb, 32, int64_t(frame) + std::max<int64_t>(frame, pixels)},
        {kTqvc, &yuv, 24, frame},  // "2vuy" carries no alpha to append
        {kQrw8, &yuv, 32, int64_t(frame) + pixels},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(ApplySettings(instance, 1, row.alpha, 1), noErr);
        EXPECT_EQ(MaxSize(instance, 1920, 1080, row.depth, row.source), row.expected)
            << "alpha " << row.alpha << " depth " << row.depth;
    }
    CloseComponent(instance);
}

TEST_F(BandCompressTest, MaximumSizeIsForThePictureAsPreCompressRaisesIt) {
    ComponentInstance instance = Open();
    // Each dimension is raised on its own: 200 x 100 is sized as 256 x 120, while a 300 width and
    // a 200 height keep their values.
    EXPECT_EQ(MaxSize(instance, 200, 100, 24, nullptr), int32_t(tarn::CodedFrameBytes(1270, 256, 120)));
    EXPECT_EQ(MaxSize(instance, 300, 100, 24, nullptr), int32_t(tarn::CodedFrameBytes(1270, 300, 120)));
    EXPECT_EQ(MaxSize(instance, 200, 200, 24, nullptr), int32_t(tarn::CodedFrameBytes(1270, 256, 200)));

    // A 200 x 100 picture is coded at 256 x 120, within the size reported.
    const Picture picture = MakePicture(256, 120);
    // The description asks for 200 x 100 but the buffer holds 256 x 120; compression rewrites the
    // description's size, and the frame header read back below carries the same size.
    ImageDescription description = DescriptionFor(200, 100);
    PixelBuffer source(kARGB32, 256, 120, 256 * 4, 0);
    WriteSource(picture, 1, &source);
    std::vector<uint8_t> coded;
    ASSERT_EQ(CompressImage(instance, &description, source.map, &coded), noErr);
    EXPECT_EQ(description.width, 256);
    EXPECT_EQ(description.height, 120);
    // The bound asked for the 200 x 100 picture must already cover the 256 x 120 frame actually
    // coded.
    EXPECT_LE(coded.size(), size_t(MaxSize(instance, 200, 100, 24, nullptr)));
    // The record is zeroed first so the width and height checked can only come from the frame.
    VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
    ASSERT_EQ(VOG_GetInfoFromCompressedFrame(coded.data(), coded.size(), &info, nullptr, nullptr), 0);
    EXPECT_EQ(info.width, 256u);
    EXPECT_EQ(info.height, 120u);
    CloseComponent(instance);
}

// At 32767 x 32767 twice the coded frame may not fit in 32 bits. Either answer is accepted, but a
// noErr size must not be below the true bound, so a wrapped, smaller value fails.
TEST_F(BandCompressTest, MaximumSizeNeverWrapsAndNullResultsAreRefused) {
    ComponentInstance instance = Open();
    ASSERT_EQ(ApplySettings(instance, 1, kTqvc, 1), noErr);
    Rect rect = {0, 0, 32767, 32767};
    int32_t size = 0;
    const ComponentResult result = CallComponent(instance, kCodecGetMaxCompressionSizeSelect,
                                                 static_cast<PixMap*>(nullptr), static_cast<const Rect*>(&rect),
                                                 int16_t(32), uint32_t(0), &size);
    if (result == noErr) {
        EXPECT_GE(int64_t(size), 2 * int64_t(tarn::CodedFrameBytes(1270, 32767, 32767)));
    } else {
        EXPECT_EQ(result, codecErr);
    }
    // A null result pointer is refused with paramErr rather than written through.
    EXPECT_EQ(CallComponent(instance, kCodecGetMaxCompressionSizeSelect, static_cast<PixMap*>(nullptr),
                            static_cast<const Rect*>(&rect), int16_t(32), uint32_t(0), static_cast<int32_t*>(nullptr)),
              paramErr);
    int32_t imageSize = 0;
    // With no description or data the component answers the size it was handed, here 1234.
    EXPECT_EQ(CallComponent(instance, kCodecGetCompressedImageSizeSelect, static_cast<ImageDescription*>(nullptr),
                            static_cast<void*>(nullptr), int32_t(1234), static_cast<void*>(nullptr), &imageSize),
              noErr);
    EXPECT_EQ(imageSize, 1234);
    CloseComponent(instance);
}

// Each row gives profile index, alpha mode, the format the host offers, then the result, the
// format the component asks for and the pixel size it wants. The component may substitute: "yuvs"
// becomes 2vuy under profile 3 but ARGB32 under profile 1, and Tqvc alpha with a 2vuy offer is
// refused outright.
TEST_F(BandCompressTest, PreCompressNegotiatesTheSourceFormat) {
    ComponentInstance instance = Open();
    struct Row {
        uint32_t profileIndex;
        uint32_t alpha;
        OSType offered;
        ComponentResult result;
        OSType wanted;
        int16_t pixelSize;
    };
    const Row rows[] = {
        {1, 0, kV216, noErr, kV216, 24},          {3, 0, FourCC("yuvs"), noErr, k2vuy, 24},
        {1, 0, FourCC("yuvs"), noErr, kARGB32, 24}, {2, kTqvc, k2vuy, codecErr, 0, 32},
        {2, kQrw8, kB64a, noErr, kB64a, 32},       {5, kTqvc, kARGB32, noErr, kARGB32, 32},
    };
    for (const Row& row : rows) {
        // Settings are reapplied on the same instance for each row.
        ASSERT_EQ(ApplySettings(instance, row.profileIndex, row.alpha, 1), noErr);
        ImageDescription description = DescriptionFor(200, 100);
        CodecCapabilities capabilities = {};
        CodecCompressParams params = {};
        params.imageDescription = &description;
        params.capabilities = &capabilities;
        params.srcPixMap.pixelFormat = row.offered;
        params.srcPixMap.bounds = {0, 0, 100, 200};
        EXPECT_EQ(CallComponent(instance, kCodecPreCompressSelect, &params), row.result);
        // These three are checked before the refusal skip, so the description is raised to 256 x
        // 120 and the wanted pixel size set even when codecErr is answered.
        EXPECT_EQ(description.width, 256);
        EXPECT_EQ(description.height, 120);
        // 32 for rows with an alpha mode, 24 for those without.
        EXPECT_EQ(capabilities.wantedPixelSize, row.pixelSize);
        if (row.result != noErr) continue;
        EXPECT_EQ(params.wantedSourcePixelType, row.wanted);
        // The buffer requested is the raised picture size, not the 200 x 100 the host described.
        EXPECT_EQ(params.requestedBufferWidth, 256);
        EXPECT_EQ(params.requestedBufferHeight, 120);
        EXPECT_EQ(capabilities.bandMin, 100);
        EXPECT_EQ(capabilities.flags, 0x00C00000);
        EXPECT_EQ(capabilities.time, 200u);
    }
    CloseComponent(instance);
}

// Band compress with everything a host sets, over a destination with guards.
struct DirectCompress {
    ImageDescription description;
    CodecCapabilities capabilities = {};
    CodecCompressParams params = {};
    std::vector<uint8_t> destination;
    // Guard bytes after the stated capacity, filled with 0xEE, which NothingPastCapacity checks
    // afterwards.
    static constexpr size_t kGuard = 256;

    DirectCompress(const PixMap& source, int w, int h, int32_t capacity)
        : description(DescriptionFor(w, h)), destination(size_t(capacity) + kGuard, 0xEE) {
        params.imageDescription = &description;
        params.srcPixMap = source;
        params.capabilities = &capabilities;
        params.data = destination.data();
        // Only this capacity is told to the component; the guard after it is not.
        params.dataCapacity = capacity;
    }
    bool NothingPastCapacity() const {
        // Scans from the stated capacity to the end, so it looks at the guard region only.
        for (size_t i = size_t(params.dataCapacity); i < destination.size(); ++i)
            if (destination[i] != 0xEE) return false;
        return true;
    }
};

// Each row finds the exact room a frame needs: one byte short is refused, the exact amount
// succeeds. 256 * 120 = 30,720 is the per-pixel alpha added for Qrw8, so the plain frame size
// alone is refused there, and zero room is always refused.
TEST_F(BandCompressTest, NeverWritesPastTheHostsRoom) {
    const Picture picture = MakePicture(256, 120);
    PixelBuffer source(kARGB32, 256, 120, 256 * 4, 0);
    WriteSource(picture, 1, &source);
    const uint32_t frame = tarn::CodedFrameBytes(1272, 256, 120);
    struct Row {
        uint32_t alpha;
        int64_t capacity;
        ComponentResult result;
    };
    const Row rows[] = {
        {0, frame - 1, codecErr},           {0, frame, noErr},
        {kTqvc, 2 * frame - 1, codecErr},   {kTqvc, 2 * frame, noErr},
        {kQrw8, frame + 256 * 120 - 1, codecErr}, {kQrw8, frame, codecErr},
        {kQrw8, frame + 256 * 120, noErr},  {0, 0, codecErr},
    };
    for (const Row& row : rows) {
        // A fresh instance per row, so no encoder or scratch state is carried from the row before.
        ComponentInstance instance = Open();
        ASSERT_EQ(ApplySettings(instance, 3, row.alpha, 1), noErr);
        DirectCompress compress(source.map, 256, 120, int32_t(row.capacity));
        EXPECT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), row.result)
            << "alpha " << row.alpha << " capacity " << row.capacity;
        // The guard is checked on refusals too: a refused frame must not have written past
        // capacity either.
        EXPECT_TRUE(compress.NothingPastCapacity());
        if (row.result == noErr) {
            // Rows succeed only at the exact room needed, so the size written must equal the
            // capacity.
            EXPECT_EQ(compress.params.compressedDataSize, int32_t(row.capacity));
        }
        CloseComponent(instance);
    }
}

// Each row breaks one field of an otherwise valid b64a map. The description stays 256 x 120, so
// bounds of 255 wide or 119 high and rows of 2046 bytes (256 * 8 is 2048) no longer hold the
// picture.
TEST_F(BandCompressTest, SourcesThatDoNotHoldThePictureAreRefused) {
    const Picture picture = MakePicture(256, 120);
    PixelBuffer good(kB64a, 256, 120, 256 * 8, 0);
    WriteSource(picture, 1, &good);
    struct Row {
        const char* what;
        PixMap map;
    };
    std::vector<Row> rows;
    // Restored from good.map before each change so every row differs from the valid map in one
    // field only.
    PixMap m = good.map;
    m.bounds.right = 255;
    rows.push_back({"narrow bounds", m});
    m = good.map;
    m.bounds.bottom = 119;
    rows.push_back({"short bounds", m});
    m = good.map;
    m.rowBytes = 256 * 8 - 2;
    rows.push_back({"short rows", m});
    m = good.map;
    m.rowBytes = -2048;
    rows.push_back({"negative rows", m});
    m = good.map;
    m.baseAddr = nullptr;
    rows.push_back({"no pixels", m});
    m = good.map;
    m.pixelFormat = FourCC("yuvs");
    rows.push_back({"unknown format", m});
    m = good.map;
    // A bare number rather than a four-character code as the pixel format.
    m.pixelFormat = 24;
    rows.push_back({"24-bit RGB", m});
    for (const Row& row : rows) {
        ComponentInstance instance = Open();
        // 1 << 20 bytes of room, the same for every row.
        DirectCompress compress(row.map, 256, 120, 1 << 20);
        EXPECT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), codecErr) << row.what;
        CloseComponent(instance);
    }
}

TEST_F(BandCompressTest, OddWidthsAreRefusedWhereThePixelsArePaired) {
    const Picture picture = MakePicture(258, 120);
    // Each pair is format and profile index. The buffer holds 258 pixels per row with 8 bytes
    // each, enough for any of these formats, yet the 257-wide description must be refused.
    for (const auto& [format, profileIndex] : {std::pair{k2vuy, 1u}, std::pair{kV216, 3u}, std::pair{kARGB32, 4u}}) {
        PixelBuffer source(format, 258, 120, 258 * 8, 0);
        WriteSource(picture, 1, &source);
        ComponentInstance instance = Open();
        ASSERT_EQ(ApplySettings(instance, profileIndex, 0, 1), noErr);
        DirectCompress compress(source.map, 257, 120, 1 << 20);
        EXPECT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), codecErr);
        CloseComponent(instance);
    }
}

// Only ARGB32 and b64a sources get alpha appended; 2vuy and v216 never do, and an unknown alpha
// mode with ARGB32 is accepted by ApplySettings yet appends nothing. Every row still compresses
// with noErr.
TEST_F(BandCompressTest, AlphaIsAppendedAndAnnouncedOnlyFromSourcesThatCarryIt) {
    const Picture picture = MakePicture(256, 120);
    struct Row {
        OSType format;
        uint32_t alpha;
        bool appended;
    };
    const Row rows[] = {{k2vuy, kTqvc, false}, {kV216, kQrw8, false}, {kV216, kTqvc, false},
                        {kARGB32, kQrw8, true}, {kB64a, kTqvc, true},  {kARGB32, FourCC("junk"), false}};
    const uint32_t frame = tarn::CodedFrameBytes(1273, 256, 120);
    for (const Row& row : rows) {
        ComponentInstance instance = Open();
        ASSERT_EQ(ApplySettings(instance, 4, row.alpha, 1), noErr);
        PixelBuffer source(row.format, 256, 120, 256 * 8, 0);
        WriteSource(picture, 1, &source);
        // Room for the larger of the two alpha layouts: two frames plus one byte per pixel.
        DirectCompress compress(source.map, 256, 120, 2 * int32_t(frame) + 256 * 120);
        ASSERT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), noErr)
            << FourCCText(row.format) << " " << FourCCText(row.alpha);
        // No alpha: one frame. Tqvc: two frames. Qrw8: the frame plus 256 * 120 = 30,720 bytes.
        const size_t expected = !row.appended ? frame : row.alpha == kTqvc ? 2 * frame : frame + 256 * 120;
        EXPECT_EQ(size_t(compress.params.compressedDataSize), expected);
        EXPECT_EQ(CountExtensions(compress.description, tarn::kAlphaExtension), row.appended ? 1u : 0u);
        EXPECT_EQ(compress.description.depth, row.appended ? 32 : 24);
        // The globals record the alpha mode only when alpha was actually appended, and 0
        // otherwise.
        EXPECT_EQ(Globals(instance)->alphaType, row.appended ? row.alpha : 0u);
        CloseComponent(instance);
    }
}

// Frames of one instance and profile whose picture or source changes: each
// must come back as its own picture.
TEST_F(BandCompressTest, EncoderIsMadeAgainWhenThePictureChanges) {
    ComponentInstance instance = Open();
    ASSERT_EQ(ApplySettings(instance, 3, 0, 1), noErr);
    std::vector<ImageDescriptionExtension> extensions;  // written with the first frame only
    // The second 320 x 160 repeats the size before it; the other entries each change the size.
    for (const auto& [w, h] : {std::pair{256, 120}, std::pair{320, 160}, std::pair{320, 160}, std::pair{256, 128}}) {
        const Picture picture = MakePicture(w, h);
        ImageDescription description = DescriptionFor(w, h);
        PixelBuffer source(k2vuy, w, h, w * 2, 0);
        WriteSource(picture, 1, &source);
        std::vector<uint8_t> coded;
        ASSERT_EQ(CompressImage(instance, &description, source.map, &coded), noErr);
        if (extensions.empty()) extensions = description.extensions;
        // Each later frame is decoded with the first frame's extensions, so its picture size has
        // to come from the frame itself.
        description.extensions = extensions;
        VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
        ASSERT_EQ(VOG_GetInfoFromCompressedFrame(coded.data(), coded.size(), &info, nullptr, nullptr), 0);
        EXPECT_EQ(info.width, uint32_t(w));
        EXPECT_EQ(info.height, uint32_t(h));
        // The size must be exact for the new picture, not the size of an encoder kept from the
        // frame before.
        ASSERT_EQ(coded.size(), tarn::CodedFrameBytes(1272, w, h));

        PixelBuffer destination(k2vuy, w, h, PackedRowBytes(k2vuy, w), 0);
        // A fresh instance decodes each frame so no decoder state is shared between sizes.
        ComponentInstance decoder = Open();
        ASSERT_EQ(DecompressImage(decoder, &description, coded.data(), int32_t(coded.size()), destination.map), noErr);
        CloseComponent(decoder);
        EXPECT_GE(ColourPsnr(picture, destination, false), 45) << w << "x" << h;
    }
    CloseComponent(instance);
}

// Pre-compress on one picture, band compress on another: the scratch, the
// conversions and the encoder all follow the picture being compressed.
TEST_F(BandCompressTest, PictureSizeComesFromTheFrameBeingCompressed) {
    // Pre-compress negotiates 512 x 240, but band compress is handed a 256 x 120 description over
    // a 512 x 240 buffer, with room for a 256 x 120 frame only.
    const Picture large = MakePicture(512, 240);
    for (OSType format : {kARGB32, k2vuy}) {
        ComponentInstance instance = Open();
        ASSERT_EQ(ApplySettings(instance, 1, 0, 1), noErr);
        ImageDescription negotiated = DescriptionFor(512, 240);
        CodecCapabilities capabilities = {};
        CodecCompressParams pre = {};
        pre.imageDescription = &negotiated;
        pre.capabilities = &capabilities;
        // Only the format is set in the pre-compress source map; its bounds stay zero.
        pre.srcPixMap.pixelFormat = format;
        ASSERT_EQ(CallComponent(instance, kCodecPreCompressSelect, &pre), noErr);

        // Rows of 512 * 4 bytes; for 2vuy that is twice the packed width, so the rows are also
        // padded.
        PixelBuffer source(format, 512, 240, 512 * 4, 0);
        WriteSource(large, 1, &source);
        // Room for a 256 x 120 frame only, so one sized for the negotiated 512 x 240 picture would
        // not fit.
        DirectCompress compress(source.map, 256, 120, int32_t(tarn::CodedFrameBytes(1270, 256, 120)));
        ASSERT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), noErr);
        CloseComponent(instance);

        // The top-left 256 x 120 of the source comes back.
        Picture crop = MakePicture(256, 120);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 256; ++x) {
                // i indexes the 256-wide crop and j the same pixel in the 512-wide source.
                const size_t i = size_t(y) * 256 + x, j = size_t(y) * 512 + x;
                crop.r[i] = large.r[j];
                crop.g[i] = large.g[j];
                crop.b[i] = large.b[j];
            }
        }
        // Decoded to b64a whatever the source format was.
        PixelBuffer destination(kB64a, 256, 120, 256 * 8, 0);
        ComponentInstance decoder = Open();
        ASSERT_EQ(DecompressImage(decoder, &compress.description, compress.destination.data(),
                                  compress.params.compressedDataSize, destination.map),
                  noErr);
        CloseComponent(decoder);
        EXPECT_GE(ColourPsnr(crop, destination, false), 40);
    }
}

TEST_F(BandCompressTest, ProfileChangeMakesANewEncoderAndDescribesTheNewFrame) {
    ComponentInstance instance = Open();
    const Picture picture = MakePicture(256, 120);
    // Same instance with profile index 2 and then 5, so the second frame needs an encoder other
    // than the first.
    Compressed first = CompressWith(instance, picture, kARGB32, 2, 0);
    ASSERT_EQ(first.result, noErr);
    Compressed second = CompressWith(instance, picture, kARGB32, 5, 0);
    ASSERT_EQ(second.result, noErr);
    VOG_CompressedParams_t info = tarn::CompressedRecord(0, 0, 0, 0, 0);
    ASSERT_EQ(VOG_GetInfoFromCompressedFrame(second.bytes.data(), second.bytes.size(), &info, nullptr, nullptr), 0);
    EXPECT_EQ(info.compressionID, 1274u);
    EXPECT_EQ(Globals(instance)->currentCompressionID, 1274u);
    for (const auto& [frame, id] : {std::pair{&first, 1271u}, std::pair{&second, 1274u}}) {
        ASSERT_EQ(CountExtensions(frame->description, tarn::kProfileExtension), 1u);
        for (const ImageDescriptionExtension& e : frame->description.extensions) {
            if (e.type == tarn::kProfileExtension) {
                // Each profile extension holds the identifier as a big-endian 32-bit value at byte
                // 4: 1271 for the first frame, 1274 for the second.
                EXPECT_EQ(ReadBE32(&e.bytes[4]), id);
            }
        }
    }
    CloseComponent(instance);
}

// One instance, images in turn, each with the description the host hands
// it: a fresh one for a second image, or one kept for a sequence whose
// alpha mode and profile change between frames. Each frame comes back
// through the description as it stands after its own compression, with the
// alpha it carries, and the description names only the extensions of that
// frame (before, only the first description was written: the second image
// answered codecBadDataErr at preflight, and a kept description announced
// alpha a later frame did not carry, or left out alpha it did).
TEST_F(BandCompressTest, EveryDescriptionDescribesItsOwnFrame) {
    const Picture picture = MakePicture(256, 120);
    PixelBuffer source(kARGB32, 256, 120, 256 * 4, 0);
    WriteSource(picture, 1, &source);
    struct Step {
        bool fresh;  // a new description, else the one kept from the step before
        uint32_t profileIndex;
        uint32_t alpha;
    };
    const Step steps[] = {
        {true, 3, kTqvc}, {true, 3, kTqvc}, {false, 3, 0},     {false, 3, kQrw8},
        {false, 1, kTqvc}, {false, 2, 0},   {true, 4, kQrw8},  {false, 5, 0},
    };
    ComponentInstance compressor = Open();
    // Only assigned on the first step, which is fresh, so it is always set before it is first
    // used.
    ImageDescription kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "profile " << step.profileIndex << " alpha " << FourCCText(step.alpha)
                                        << (step.fresh ? " fresh" : " kept"));
        ASSERT_EQ(ApplySettings(compressor, step.profileIndex, step.alpha, 1), noErr);
        if (step.fresh) kept = DescriptionFor(256, 120);
        std::vector<uint8_t> coded;
        ASSERT_EQ(CompressImage(compressor, &kept, source.map, &coded), noErr);
        EXPECT_EQ(CountExtensions(kept, tarn::kProfileExtension), 1u);
        EXPECT_EQ(CountExtensions(kept, tarn::kLevelsExtension), 1u);
        EXPECT_EQ(CountExtensions(kept, tarn::kAlphaExtension), step.alpha ? 1u : 0u);
        // With an ARGB32 source, depth is 32 exactly when an alpha mode is set.
        EXPECT_EQ(kept.depth, step.alpha ? 32 : 24);

        PixelBuffer destination(kB64a, 256, 120, 256 * 8, 0);
        // The decoder gets a copy so it cannot change the description the next kept step starts
        // from.
        ImageDescription held = kept;
        ComponentInstance decompressor = Open();
        ASSERT_EQ(DecompressImage(decompressor, &held, coded.data(), int32_t(coded.size()), destination.map), noErr);
        CloseComponent(decompressor);
        EXPECT_GE(ColourPsnr(picture, destination, false), 40);
        // Mode 0 must decode fully opaque, Qrw8 with no wrong raw values, and Tqvc to at least 40
        // dB.
        const AlphaFound alpha = AlphaOf(picture, destination);
        if (step.alpha == 0) {
            EXPECT_EQ(alpha.notOpaque, 0u);
        }
        if (step.alpha == kQrw8) {
            EXPECT_EQ(alpha.wrongRaw, 0u);
        }
        if (step.alpha == kTqvc) {
            EXPECT_GE(alpha.psnr, 40);
        }
    }
    CloseComponent(compressor);
}

// A description that cannot be written whole is an error, not a frame the
// host cannot decompress.
TEST_F(BandCompressTest, ADescriptionThatCannotBeWrittenWholeIsRefused) {
    const Picture picture = MakePicture(256, 120);
    PixelBuffer source(kARGB32, 256, 120, 256 * 4, 0);
    WriteSource(picture, 1, &source);
    const uint32_t frame = tarn::CodedFrameBytes(1272, 256, 120);
    ComponentInstance instance = Open();
    ASSERT_EQ(ApplySettings(instance, 3, kTqvc, 1), noErr);
    // Counts allocations over one full frame to learn how many there are to fail in turn.
    ResetAllocationAttempts();
    {
        DirectCompress compress(source.map, 256, 120, int32_t(2 * frame));
        ASSERT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), noErr);
    }
    const long perRun = AllocationAttempts();
    size_t refused = 0;
    // Each allocation of the frame is failed in turn with a fresh description; the frame must then
    // either fail with memFullErr or carry all three extensions.
    for (long step = 0; step < perRun; ++step) {
        DirectCompress compress(source.map, 256, 120, int32_t(2 * frame));
        InjectAllocationFailure(step);
        const ComponentResult result = CallComponent(instance, kCodecBandCompressSelect, &compress.params);
        // Cleared straight after the call so nothing else, including later steps and
        // CloseComponent, meets the fault.
        ClearAllocationFailure();
        if (result != noErr) {
            ++refused;
            EXPECT_EQ(result, memFullErr) << step;
            continue;
        }
        EXPECT_EQ(CountExtensions(compress.description, tarn::kProfileExtension), 1u) << step;
        EXPECT_EQ(CountExtensions(compress.description, tarn::kLevelsExtension), 1u) << step;
        EXPECT_EQ(CountExtensions(compress.description, tarn::kAlphaExtension), 1u) << step;
    }
    // At least one allocation must be one whose failure is answered, not hidden.
    EXPECT_GT(refused, 0u);
    CloseComponent(instance);
}

// The frame a fresh instance codes from `source` with the given settings.
Compressed CodedFrom(ComponentInstance instance, const PixMap& source, uint32_t profileIndex, uint32_t alphaMode,
                     uint32_t colorLevels) {
    Compressed out;
    // The picture size comes from the map's bounds, so these must start at the origin.
    out.description = DescriptionFor(source.bounds.right, source.bounds.bottom);
    out.result = ApplySettings(instance, profileIndex, alphaMode, colorLevels);
    // A settings error is returned as is and no compression is tried.
    if (out.result == noErr) out.result = CompressImage(instance, &out.description, source, &out.bytes);
    return out;
}

// Every source layout is read at the host's row bytes, from any address:
// rows padded by an odd or even count of bytes (the padding holds noise), on
// an odd or even base address, code exactly the frame, alpha included, that
// the same pixels packed and aligned give (before, "v216" rows were read at
// row bytes rounded down to even, so with odd row bytes row y was read y
// bytes early and coded wrong with noErr).
TEST_F(BandCompressTest, AnyRowBytesAndBaseAddressCodeThePackedFrame) {
    const Picture picture = MakePicture(256, 120);
    struct Layout {
        OSType format;
        uint32_t profileIndex;
        uint32_t alpha;
        uint32_t colorLevels;
    };
    const Layout layouts[] = {
        {kARGB32, 1, kQrw8, 1}, {kARGB32, 4, kTqvc, 1}, {kB64a, 1, kTqvc, 0}, {kB64a, 3, kQrw8, 1},
        {k2vuy, 1, 0, 1},       {k2vuy, 5, 0, 1},       {kV216, 1, 0, 1},     {kV216, 2, 0, 1},
    };
    struct Placement {
        int32_t pad;    // bytes after each row
        size_t offset;  // of the first pixel past a 16-byte boundary
    };
    // Each is bytes of padding after every row and the base address's offset past a 16-byte
    // boundary; {0, 7} is packed rows on an odd base address.
    const Placement placements[] = {{2, 2}, {2, 1}, {1, 2}, {1, 1}, {0, 7}};
    for (const Layout& layout : layouts) {
        // The packed row length: 256 pixels at the format's bytes per pixel.
        const int32_t packed = int32_t(256 * tarn::BytesPerPixel(layout.format));
        PixelBuffer aligned(layout.format, 256, 120, packed, 0);
        WriteSource(picture, layout.colorLevels, &aligned);
        ComponentInstance instance = Open();
        // The reference comes from packed, aligned rows on its own fresh instance.
        const Compressed reference =
            CodedFrom(instance, aligned.map, layout.profileIndex, layout.alpha, layout.colorLevels);
        CloseComponent(instance);
        ASSERT_EQ(reference.result, noErr) << FourCCText(layout.format);
        for (const Placement& placement : placements) {
            SCOPED_TRACE(testing::Message() << FourCCText(layout.format) << " profile " << layout.profileIndex
                                            << " row bytes " << packed + placement.pad << " offset "
                                            << placement.offset);
            PixelBuffer source(layout.format, 256, 120, packed + placement.pad, placement.offset);
            // Fills the whole region the map covers with 0xC7 before the pixels are written, so
            // padding keeps that value.
            std::fill(source.bytes.begin() + long(source.start), source.bytes.begin() + long(source.start + source.length),
                      uint8_t(0xC7));
            WriteSource(picture, layout.colorLevels, &source);
            // A fresh instance per placement, so nothing kept from the reference run can shape the
            // frame.
            instance = Open();
            const Compressed coded =
                CodedFrom(instance, source.map, layout.profileIndex, layout.alpha, layout.colorLevels);
            CloseComponent(instance);
            ASSERT_EQ(coded.result, noErr);
            // Compared with == so a failure does not print both frames in full.
            EXPECT_TRUE(coded.bytes == reference.bytes);
        }
    }
}

// Everything a host can see of an image description, byte for byte.
std::vector<uint8_t> DescriptionBytes(const ImageDescription& description) {
    std::vector<uint8_t> bytes;
    // Writes the low size bytes of value, most significant first: put(0x0100, 2) pushes 0x01 then
    // 0x00.
    const auto put = [&bytes](uint32_t value, int size) {
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
    };
    put(description.cType, 4);
    put(uint16_t(description.width), 2);
    put(uint16_t(description.height), 2);
    put(uint32_t(description.dataSize), 4);
    put(uint16_t(description.depth), 2);
    for (uint8_t c : description.name) bytes.push_back(c);
    for (const ImageDescriptionExtension& e : description.extensions) {
        put(e.type, 4);
        put(uint32_t(e.bytes.size()), 4);
        for (uint8_t b : e.bytes) bytes.push_back(b);
    }
    return bytes;
}

void AddForeignExtension(ImageDescription* description, OSType type, uint8_t fill) {
    Handle handle = HandleWithBytes(std::vector<uint8_t>(12, fill));
    // ASSERT_EQ in a void helper returns from the helper only, not from the calling test.
    ASSERT_EQ(AddImageDescriptionExtension(description, handle, type), noErr);
    DisposeHandle(handle);
}

// A description kept from an earlier frame, with extensions of the host's
// own among the component's, is either fully rewritten for the next frame
// or left as it was: failing each allocation of that frame in turn (the
// extensions' handles and adds among them) answers memFullErr with the
// description byte for byte as before (before, the old extensions were
// removed and the depth set first, so a failed add left a description
// without "Qprf" or "Qlvl" and with the new depth).
TEST_F(BandCompressTest, ADescriptionIsRewrittenWholeOrLeftAsItWas) {
    const Picture picture = MakePicture(256, 120);
    PixelBuffer source(kARGB32, 256, 120, 256 * 4, 0);
    WriteSource(picture, 1, &source);
    struct Settings {
        uint32_t profileIndex, alpha, colorLevels;
    };
    struct Change {
        Settings first, next;
    };
    const Change changes[] = {
        {{3, kTqvc, 1}, {5, 0, 0}},
        {{1, 0, 1}, {2, kQrw8, 0}},
        {{2, kQrw8, 0}, {4, kTqvc, 1}},
        {{1, kTqvc, 1}, {1, kTqvc, 1}},
    };
    // Twice CodedFrameBytes(1270, 256, 120) plus one byte per pixel, the same for every change.
    const int32_t capacity = int32_t(2 * tarn::CodedFrameBytes(1270, 256, 120) + 256 * 120);
    for (const Change& change : changes) {
        SCOPED_TRACE(testing::Message() << "profile " << change.first.profileIndex << " to "
                                        << change.next.profileIndex << ", alpha " << FourCCText(change.first.alpha)
                                        << " to " << FourCCText(change.next.alpha));
        ComponentInstance instance = Open();
        ImageDescription kept = DescriptionFor(256, 120);
        // The host's first extension comes before the component writes any.
        AddForeignExtension(&kept, FourCC("hst1"), 1);
        ASSERT_EQ(ApplySettings(instance, change.first.profileIndex, change.first.alpha, change.first.colorLevels),
                  noErr);
        std::vector<uint8_t> coded;
        ASSERT_EQ(CompressImage(instance, &kept, source.map, &coded), noErr);
        // Added after the first frame, so the component's extensions sit between hst1 and hst2.
        AddForeignExtension(&kept, FourCC("hst2"), 2);
        // hst1, the component's own, then hst2; the rewrite moves hst2 ahead of the component's,
        // so even the last change, with unchanged settings, must alter the bytes.
        const std::vector<uint8_t> before = DescriptionBytes(kept);

        ASSERT_EQ(ApplySettings(instance, change.next.profileIndex, change.next.alpha, change.next.colorLevels),
                  noErr);
        std::vector<uint8_t> rewritten;
        std::vector<OSType> types;
        // Attempts are reset inside each run, so after the loop the count is that of the second
        // run only.
        for (int run = 0; run < 2; ++run) {  // the second run makes only the allocations of every frame
            DirectCompress compress(source.map, 256, 120, capacity);
            // Copied into the struct's own description, which params already points at.
            compress.description = kept;
            ResetAllocationAttempts();
            ASSERT_EQ(CallComponent(instance, kCodecBandCompressSelect, &compress.params), noErr);
            rewritten = DescriptionBytes(compress.description);
            types.clear();
            for (const ImageDescriptionExtension& e : compress.description.extensions) types.push_back(e.type);
        }
        // The host's own extensions stay; the component's are the new frame's.
        std::vector<OSType> expected = {FourCC("hst1"), FourCC("hst2"), tarn::kLevelsExtension};
        // Component extensions follow the host's in the order levels, alpha if any, then profile.
        if (change.next.alpha) expected.push_back(tarn::kAlphaExtension);
        expected.push_back(tarn::kProfileExtension);
        EXPECT_EQ(types, expected);
        const long perFrame = AllocationAttempts();
        ASSERT_NE(rewritten, before);
        long refused = 0;
        // Each allocation of the frame is failed in turn: a success must match the full rewrite
        // and a failure must leave the kept description byte for byte as before.
        for (long step = 0; step < perFrame; ++step) {
            DirectCompress compress(source.map, 256, 120, capacity);
            compress.description = kept;
            InjectAllocationFailure(step);
            const ComponentResult result = CallComponent(instance, kCodecBandCompressSelect, &compress.params);
            ClearAllocationFailure();
            if (result == noErr) {
                EXPECT_TRUE(DescriptionBytes(compress.description) == rewritten) << step;
                continue;
            }
            ++refused;
            EXPECT_EQ(result, memFullErr) << step;
            EXPECT_TRUE(DescriptionBytes(compress.description) == before) << step;
        }
        // Each extension costs a handle and an add, and every one is needed.
        const long extensions = change.next.alpha ? 3 : 2;
        EXPECT_GE(refused, 2 * extensions);
        CloseComponent(instance);
    }
}

}  // namespace
