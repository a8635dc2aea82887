#include "demo_decode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>

#include "VOG_SDK.h"
#include "demo_io.h"
#include "format/FrameLayout.h"
#include "sdk/VOGDecoder.h"
#include "sdk/types/VOG_Status.h"
#include "sdk/tables/ProfileTable.h"
#include "support/TestPicture.h"

namespace vogdemo {
namespace {

using Clock = std::chrono::steady_clock;

// A 16-byte aligned byte buffer.
struct Aligned {
    explicit Aligned(size_t n) : raw(n + 16) {}
    uint8_t* data() { return raw.data() + (16 - reinterpret_cast<uintptr_t>(raw.data()) % 16) % 16; }
    std::vector<uint8_t> raw;
};

struct Decoder {
    _VOG_Decoder* handle = nullptr;
    uint32_t codedBytes = 0, outBytes = 0;
    ~Decoder() { VOG_DeleteDecoder(handle); }
};

int32_t MakeDecoder(uint32_t id, uint32_t w, uint32_t h, const vogpic::LayoutInfo& l, uint32_t threads,
                    uint32_t resolution, Decoder& d) {
    VOG_CompressedParams_t cp;
    VOG_MakeCompressedParamsRI(&cp, id, w, h, vogpic::VolumeFlag(l), 10);
    const uint32_t layout = resolution == 1 ? (Interlaced(id) ? 1 : 64) : (Interlaced(id) ? 16 : 512);
    VOG_UncompressedParams_t up;
    VOG_MakeUncompressedParams(&up, l.componentType, l.order, layout, 1, 0, 0);
    VOG_DecodeOperationParams_t op;
    VOG_MakeDecodeOperationParams(&op, resolution, threads);
    d.codedBytes = VOG_GetCompressedBufferSize(&cp);
    d.outBytes = VOG_GetUncompressedBufferSize(&cp, &up, resolution);
    // A layout the SDK takes no buffer of for the profile: the create entry
    // names the refusal.
    return VOG_CreateDecoder(&cp, &up, &op, &d.handle);
}

// The first output layout the SDK admits for the frame at the resolution,
// by the frame's colour volume: RGB for a frame coded from RGB (volume flag 2
// or 8); for a 4:4:4-coded frame from Y'CbCr, the SDK's 4:4:4 Y'CbCr order
// (its unclamped one for the full-range volume, as the component draws
// them); 4:2:2 Y'CbCr for the others; deeper before shallower (12-bit words
// first for a 12-bit frame; the SDK gives reduced resolutions in 8 bits
// only). Null when none.
const vogpic::LayoutInfo* ChooseOutput(uint32_t id, uint32_t w, uint32_t h, uint32_t volumeFlag, uint32_t bitDepth,
                                       uint32_t threads, uint32_t resolution, Decoder& d, int32_t& firstRefusal) {
    const char* const rgbFirst[] = {"argb12", "argb16", "argb8", "yuv12", "yuv16", "yuyv8"};
    const char* const yccFirst[] = {"yuv12", "yuv16", "yuyv8", "argb12", "argb16", "argb8"};
    const char* const ycc444[] = {"yuv444_12", "yuv444_16", "yuv444_8"};
    const char* const ycc444Full[] = {"yuv444full_12", "yuv444full_16", "yuv444full_8"};
    const bool rgb = volumeFlag == 2 || volumeFlag == 8;
    const bool clamped = volumeFlag == 1 || volumeFlag == 4 || volumeFlag == 16;
    std::vector<const char*> names;
    if (rgb) names.assign(std::begin(rgbFirst), std::end(rgbFirst));
    else if (RgbCoded(id) && clamped) names.assign(std::begin(ycc444), std::end(ycc444));
    else if (RgbCoded(id)) names.assign(std::begin(ycc444Full), std::end(ycc444Full));
    else names.assign(std::begin(yccFirst), std::end(yccFirst));
    firstRefusal = 0;
    for (const char* name : names) {
        const vogpic::LayoutInfo& l = *FindDemoLayout(name);
        if (bitDepth < 12 && l.componentType == 0x20000) continue;
        Decoder candidate;
        const int32_t status = MakeDecoder(id, w, h, l, threads, resolution, candidate);
        if (status == 0) {
            std::swap(d.handle, candidate.handle);
            d.codedBytes = candidate.codedBytes, d.outBytes = candidate.outBytes;
            return &l;
        }
        if (firstRefusal == 0) firstRefusal = status;
    }
    return nullptr;
}

uint32_t LoadBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A field picture whose header names another profile than the frame's
// first header: the frame check reads the second header's geometry only.
std::string HeaderIdProblem(const uint8_t* frame, uint32_t frameBytes, uint32_t id) {
    const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(id));
    const uint32_t pictures = entry != nullptr ? vog::FramePictureCount(*entry) : 1;
    const uint32_t pictureBytes = frameBytes / pictures;
    for (uint32_t k = 1; k < pictures && pictureBytes >= vog::hdr::kCompressionID + 4; ++k) {
        const uint32_t named = LoadBE32(frame + size_t(k) * pictureBytes + vog::hdr::kCompressionID);
        if (named != id)
            return "the header of picture " + std::to_string(k + 1) + " of " + std::to_string(pictures) +
                   " names ID " + std::to_string(named) + ", the frame's first header ID " + std::to_string(id);
    }
    return "";
}

uint32_t LoadBE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Geometry words of a picture header: lines, samples a line, lines again.
constexpr uint32_t kHeaderLines = vog::hdr::kGeometry, kHeaderSamples = vog::hdr::kGeometry + 2,
                   kHeaderLinesAgain = vog::hdr::kGeometry + 5;

// A header of a fixed-raster profile whose raster is not the profile's: the
// decoder goes by the profile, so the picture may come out right, but the
// header is damaged. The encoder writes the picture's lines (a field's in a
// two-field frame) and the coded or the frame width of a thin raster.
std::string HeaderRasterProblem(const uint8_t* frame, uint32_t frameBytes, uint32_t id) {
    const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(id));
    if (entry == nullptr || !entry->fixedRaster) return "";
    const uint32_t pictures = vog::FramePictureCount(*entry);
    const uint32_t pictureBytes = frameBytes / pictures;
    const uint32_t lines = entry->onePicture == 1 ? entry->height : entry->height / 2u;
    const uint32_t coded = entry->width, full = FrameWidth(id);
    for (uint32_t k = 0; k < pictures && pictureBytes >= kHeaderLinesAgain + 2; ++k) {
        const uint8_t* header = frame + size_t(k) * pictureBytes;
        const uint32_t l = LoadBE16(header + kHeaderLines), again = LoadBE16(header + kHeaderLinesAgain);
        const uint32_t samples = LoadBE16(header + kHeaderSamples);
        if (l == lines && again == lines && (samples == coded || samples == full)) continue;
        std::string text = "the header of picture " + std::to_string(k + 1) + " of " + std::to_string(pictures) +
                           " gives " + std::to_string(samples) + " samples a line and " + std::to_string(l) + " lines";
        if (again != l) text += " (and " + std::to_string(again) + " where it repeats the lines)";
        text += ", where ID " + std::to_string(id) + " codes " +
                (coded != full ? std::to_string(coded) + " or " + std::to_string(full) : std::to_string(full)) +
                " samples a line and " + std::to_string(lines) + " lines";
        return text + ": the header is likely wrong";
    }
    return "";
}

// A file whose size is not that of a frame of its header: for a fixed
// raster only the ID sizes the frame, for the resolution-independent
// profiles the picture size too.
std::string SizeMismatch(const uint8_t* header, uint32_t id, uint32_t frameBytes, size_t fileBytes) {
    std::string named = "its header names ID " + std::to_string(id);
    const bool ri = vog::IsResolutionIndependentID(id);
    if (ri)
        named += " at " + std::to_string(LoadBE16(header + kHeaderSamples)) + "x" +
                 std::to_string(LoadBE16(header + kHeaderLines));
    return named + ", whose frames take " + std::to_string(frameBytes) + " bytes, and the file holds " +
           std::to_string(fileBytes) + (ri ? ": the header's ID or picture size is likely wrong"
                                           : ": the header's ID is likely wrong");
}

// What the frame check found, in words (status 0: the check passed but a
// field's header names another profile, or a header another raster). The
// trailer status carries the SDK's CRC text although the encoder writes no
// CRC: the trailer word is what is wrong, so the sentence names it and the
// picture it ends.
std::string FrameCheckProblem(int32_t status, const uint8_t* frame, uint32_t frameBytes, size_t fileBytes,
                              uint32_t id) {
    const std::string sdk = status != 0 ? " (status " + StatusText(status) + ")" : "";
    // A file that is not the size of a frame of its header's profile most
    // likely has a damaged ID: the trailers are then looked for elsewhere.
    if (fileBytes != frameBytes) return SizeMismatch(frame, id, frameBytes, fileBytes) + sdk;
    const std::string named = HeaderIdProblem(frame, frameBytes, id);
    if (!named.empty()) return named + sdk;
    const std::string raster = HeaderRasterProblem(frame, frameBytes, id);
    if (!raster.empty()) return raster + sdk;
    const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(id));
    const uint32_t pictures = entry != nullptr ? vog::FramePictureCount(*entry) : 1;
    switch (status) {
        case vog::kErrCrcNotOk: {
            const uint32_t pictureBytes = frameBytes / pictures;
            for (uint32_t k = 0; k < pictures && pictureBytes >= vog::kTrailerBytes; ++k) {
                const uint8_t* picture = frame + size_t(k) * pictureBytes;
                const uint32_t word = LoadBE32(picture + pictureBytes - vog::kTrailerBytes);
                char text[160];
                if ((picture[vog::hdr::kFlags] & vog::hdr::kFlagCrc) != 0) {
                    std::snprintf(text, sizeof text,
                                  "picture %u of %u says it ends in a CRC of its bytes, and its last 4 bytes are not "
                                  "that CRC",
                                  k + 1, pictures);
                    return text + sdk;
                }
                if (word != vog::Picture_Trailer_Encode) {
                    std::snprintf(text, sizeof text,
                                  "the trailer of picture %u of %u reads 0x%08X where the encoder writes 0x%08X", k + 1,
                                  pictures, word, vog::Picture_Trailer_Encode);
                    return text + sdk;
                }
            }
            return "its trailer is wrong" + sdk;
        }
        case vog::kErrVcidNotInList: return "a picture header names a profile other than the frame's" + sdk;
        case vog::kErrBitStream: return "a picture header is malformed" + sdk;
        case vog::kErrMacroblockIndices:
            return "a row's place in the picture's row index lies outside the picture or disagrees with the row's "
                   "coded length" + sdk;
        case vog::kErrHuffmanDecode: return "a row's coded data holds no valid code" + sdk;
        default: return "the frame check answers" + sdk;
    }
}

// A file shorter than its header's frame that still ends as a frame does
// (the trailer the encoder writes) is whole, and its header is what is
// wrong; the first field of a two-field frame alone also ends so, and is
// a truncated frame.
bool WholeByItsEnd(const std::vector<uint8_t>& file, uint32_t id, uint32_t frameBytes) {
    if (file.size() < vog::kTrailerBytes ||
        LoadBE32(file.data() + file.size() - vog::kTrailerBytes) != vog::Picture_Trailer_Encode)
        return false;
    const vog::struct_vc_id* entry = vog::find_vcid_struct(uint16_t(id));
    return !(entry != nullptr && vog::FramePictureCount(*entry) == 2 && 2 * file.size() == frameBytes);
}

}  // namespace

bool Interlaced(uint32_t id) {
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
    return e != nullptr && std::strncmp(e->scan, "Interlaced", sizeof e->scan) == 0;
}

bool RgbCoded(uint32_t id) {
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
    return e != nullptr && std::strncmp(e->family, "Vog444", sizeof e->family) == 0;
}

uint32_t FrameWidth(uint32_t id) {
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
    return e->width == 1440 ? 1920 : e->width == 960 ? 1280 : e->width;
}

DecodeReport DecodeAndCompare(uint32_t id, uint32_t w, uint32_t h, uint32_t threads,
                              const std::vector<uint8_t>& coded, int frames,
                              const std::vector<vogpic::Rgb>& reference) {
    DecodeReport r;
    Decoder d;
    const vogpic::LayoutInfo* l = ChooseOutput(id, w, h, RgbCoded(id) ? 2 : 1, 10, threads, 1, d, r.status);
    if (l == nullptr) return r;
    r.status = 0;
    r.layout = l->name;
    if (coded.size() < d.codedBytes) {
        r.status = -1005;
        return r;
    }
    Aligned out(d.outBytes);
    r.status = VOG_DecodeFrame(d.handle, coded.data(), out.data(), d.codedBytes, d.outBytes);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames && r.status == 0; ++i)
        r.status = VOG_DecodeFrame(d.handle, coded.data(), out.data(), d.codedBytes, d.outBytes);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.fps = seconds > 0 ? frames / seconds : 0;
    if (r.status != 0) return r;

    const size_t rowBytes = static_cast<vog::VOGDecoder*>(d.handle)->AppliedRowBytes();
    double se = 0;
    vogpic::UnpackTo(l->layout, w, h, rowBytes, out.data(), [&](uint32_t x, uint32_t y, const vogpic::Rgb& c) {
        const vogpic::Rgb& s = reference[size_t(y) * w + x];
        auto e = [](double a, double b) { return std::clamp(a, 0.0, 1.0) - std::clamp(b, 0.0, 1.0); };
        se += e(c.r, s.r) * e(c.r, s.r) + e(c.g, s.g) * e(c.g, s.g) + e(c.b, s.b) * e(c.b, s.b);
    });
    r.psnr = se == 0 ? 99.0 : -10.0 * std::log10(se / (3.0 * w * h));
    return r;
}

int RunDecode(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vog_demo decode IN OUT.ppm [--threads N] [--resolution 1|2|4] [--force]\n"
                             "                       [--ignore-check]\n"
                             "  --force         replace an existing OUT.ppm\n"
                             "  --ignore-check  decode a frame that fails the frame check all the same\n");
        return 2;
    }
    const std::string in = argv[2], outPath = argv[3];
    Options opt;
    std::string problem = ParseOptions(argc, argv, 4, {"--threads", "--resolution"}, {"--force", "--ignore-check"}, opt);
    uint32_t threads = std::max(1u, std::min(64u, std::thread::hardware_concurrency())), resolution = 1;
    if (problem.empty() && opt.Has("--threads")) problem = ParseNumber("--threads", opt.values["--threads"], 1, 64, threads);
    if (problem.empty() && opt.Has("--resolution")) {
        const std::string& r = opt.values["--resolution"];
        if (r == "1" || r == "2" || r == "4") resolution = uint32_t(r[0] - '0');
        else problem = "--resolution takes 1 (full), 2 (half) or 4 (quarter), not '" + r + "'";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    const bool force = opt.flags["--force"], ignoreCheck = opt.flags["--ignore-check"];

    problem = SameFileProblem(in, outPath);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    problem = ExistingOutputProblem(outPath, force);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    std::vector<uint8_t> file;
    problem = ReadFile(in, file);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    VOG_CompressedParams_t info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    int32_t status = VOG_GetInfoFromCompressedFrame(file.data(), file.size(), &info, nullptr, nullptr);
    if (status == -1003) {
        std::fprintf(stderr, "%s is truncated or not a coded frame: its %zu bytes do not hold a frame header\n",
                     in.c_str(), file.size());
        return 1;
    }
    if (status != 0) {
        std::fprintf(stderr, "%s is not a coded frame (its header names no known profile): %s\n", in.c_str(),
                     StatusText(status).c_str());
        return 1;
    }
    const uint32_t id = info.compressionID;
    const bool ri = vog::IsResolutionIndependentID(id);
    const uint32_t fullWidth = ri ? info.width : FrameWidth(id);
    const uint32_t fullHeight = ri ? info.height : vog::find_vcid_struct(uint16_t(id))->height;
    VOG_CompressedParams_t sizing;
    VOG_MakeCompressedParamsRI(&sizing, id, info.width, info.height, info.colorVolume, info.bitDepth);
    const uint32_t frameBytes = VOG_GetCompressedBufferSize(&sizing);
    if (frameBytes == 0 || (ri && (info.width < 256 || info.height < 120))) {
        std::fprintf(stderr, "%s has a damaged header: ID %u at %ux%u is no picture the SDK codes\n", in.c_str(), id,
                     info.width, info.height);
        return 1;
    }
    if (file.size() < frameBytes && WholeByItsEnd(file, id, frameBytes)) {
        std::fprintf(stderr, "%s ends in a picture trailer, so it is likely a whole frame, but %s\n", in.c_str(),
                     SizeMismatch(file.data(), id, frameBytes, file.size()).c_str());
        return 1;
    }
    if (file.size() < frameBytes) {
        std::fprintf(stderr, "%s is truncated: it holds %zu of the %u bytes of a frame of ID %u at %ux%u\n",
                     in.c_str(), file.size(), frameBytes, id, fullWidth, fullHeight);
        return 1;
    }

    // Frames coded from RGB say so in their colour volume (flag 2 or 8).
    Decoder d;
    int32_t refusal = 0;
    const vogpic::LayoutInfo* layout =
        ChooseOutput(id, info.width, info.height, info.colorVolume, info.bitDepth, threads, resolution, d, refusal);
    if (layout == nullptr) {
        std::fprintf(stderr, "the SDK decodes ID %u at %s resolution into none of the demo's layouts: %s\n", id,
                     resolution == 1 ? "full" : resolution == 2 ? "half" : "quarter", StatusText(refusal).c_str());
        return 1;
    }
    if (file.size() < d.codedBytes) {
        std::fprintf(stderr, "%s is truncated: it holds %zu of the %u bytes of its frame\n", in.c_str(), file.size(),
                     d.codedBytes);
        return 1;
    }
    Aligned frame(d.codedBytes);
    std::memcpy(frame.data(), file.data(), d.codedBytes);
    // Decoding checks only what it must to stay inside its buffers; the
    // separate frame check also reads the trailer and every row's syntax,
    // and the demo adds each header's ID and a fixed raster's geometry.
    status = static_cast<vog::VOGDecoder*>(d.handle)->verify_frame(uint16_t(id), frame.data(), d.codedBytes);
    if (status != 0 || !HeaderIdProblem(frame.data(), d.codedBytes, id).empty() ||
        !HeaderRasterProblem(frame.data(), d.codedBytes, id).empty()) {
        std::fprintf(stderr, "%s fails the frame check, so it is damaged: %s\n", in.c_str(),
                     FrameCheckProblem(status, frame.data(), d.codedBytes, file.size(), id).c_str());
        if (!ignoreCheck) {
            std::fprintf(stderr, "not decoded (--ignore-check decodes it all the same)\n");
            return 1;
        }
        std::fprintf(stderr, "decoding it all the same (--ignore-check)\n");
    }
    Aligned out(d.outBytes);
    status = VOG_DecodeFrame(d.handle, frame.data(), out.data(), d.codedBytes, d.outBytes);
    if (status != 0) {
        std::fprintf(stderr, "decoding %s failed: %s\n", in.c_str(), StatusText(status).c_str());
        return 1;
    }
    // The SDK's own row bytes give the picture's size at this resolution.
    const size_t rowBytes = static_cast<vog::VOGDecoder*>(d.handle)->AppliedRowBytes();
    const uint32_t lines = uint32_t(d.outBytes / rowBytes);
    const uint32_t width = uint32_t(rowBytes * 2 / vogpic::LineBytes(layout->layout, 2));
    std::vector<vogpic::Rgb> picture(size_t(width) * lines);
    vogpic::UnpackTo(layout->layout, width, lines, rowBytes, out.data(),
                     [&](uint32_t x, uint32_t y, const vogpic::Rgb& c) { picture[size_t(y) * width + x] = c; });
    // Samples of more than 8 bits keep them: a 16-bit PPM shows the depth the
    // frame was coded at.
    const uint32_t maxValue = info.bitDepth > 8 && layout->componentType != 0x1 ? 65535 : 255;
    problem = WritePpm(
        outPath, force, width, lines, [&](uint32_t x, uint32_t y) { return picture[size_t(y) * width + x]; }, maxValue);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    std::printf("%s: ID %u, %u bits -> %ux%u PPM %s, maximum value %u (decoded as %s)\n", in.c_str(), id,
                info.bitDepth, width, lines, outPath.c_str(), maxValue, layout->name);
    return status == 0 ? 0 : 1;
}

}  // namespace vogdemo
