#include "demo_decode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/TestPicture.h"
#include "sdk/tables/ProfileTable.h"
#include "VOG_SDK.h"

namespace vogdemo {
namespace {

using Clock = std::chrono::steady_clock;

bool Interlaced(uint32_t id) { return id == 1241 || id == 1242 || id == 1243 || id == 1244 || id == 1260; }
bool RgbCoded(uint32_t id) { return id == 1256 || id == 1270; }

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
    return VOG_CreateDecoder(&cp, &up, &op, &d.handle);
}

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return true;
}

}  // namespace

DecodeReport DecodeAndCompare(uint32_t id, uint32_t w, uint32_t h, uint32_t threads,
                              const std::vector<uint8_t>& coded, int frames) {
    DecodeReport r;
    const vogpic::LayoutInfo& l = *vogpic::FindLayout(RgbCoded(id) ? "argb8" : "yuyv8");
    Decoder d;
    r.status = MakeDecoder(id, w, h, l, threads, 1, d);
    if (r.status != 0) return r;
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

    // The decode buffer holds the frame lines at the coded or frame width.
    const size_t rowBytes = d.outBytes / h;
    const uint32_t width = uint32_t(rowBytes / (l.layout == vogpic::Layout::ARGB8 ? 4 : 2));
    std::vector<uint8_t> reference(d.outBytes, 0);
    vogpic::Pack(l.layout, width, h, rowBytes, reference.data());
    double se = 0;
    size_t count = 0;
    for (size_t i = 0; i < d.outBytes; ++i) {
        if (l.layout == vogpic::Layout::ARGB8 && i % 4 == 0) continue;  // alpha
        const double e = double(out.data()[i]) - reference[i];
        se += e * e;
        ++count;
    }
    r.psnr = se == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / se);
    return r;
}

int RunDecode(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vog_demo decode IN OUT.ppm [--threads N] [--resolution 1|2|4]\n");
        return 2;
    }
    uint32_t threads = 0, resolution = 1;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--threads") threads = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else if (opt == "--resolution") resolution = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    std::vector<uint8_t> coded;
    if (!ReadFile(argv[2], coded)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    VOG_CompressedParams_t info;
    std::memset(&info, 0, sizeof info);
    info.size = sizeof info;
    int32_t status = VOG_GetInfoFromCompressedFrame(coded.data(), coded.size(), &info, nullptr, nullptr);
    if (status != 0) {
        std::fprintf(stderr, "%s is not a coded frame (%d)\n", argv[2], status);
        return 1;
    }
    // RGB-coded frames are decoded to ARGB, the others to 8-bit 4:2:2
    // YCbCr, which the PPM writer converts with the Rec.709 matrix.
    const bool rgb = RgbCoded(info.compressionID) && resolution == 1;
    const vogpic::LayoutInfo& l = *vogpic::FindLayout(rgb ? "argb8" : "yuyv8");
    Decoder d;
    status = MakeDecoder(info.compressionID, info.width, info.height, l, threads, resolution, d);
    if (status == 0 && coded.size() < d.codedBytes) status = -1005;
    Aligned out(d.outBytes);
    if (status == 0) status = VOG_DecodeFrame(d.handle, coded.data(), out.data(), d.codedBytes, d.outBytes);
    if (status != 0) {
        char text[60];
        VOG_GetErrorString(status, text);
        std::fprintf(stderr, "decoding failed: %d %s\n", status, text);
        return 1;
    }
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(info.compressionID));
    const uint32_t fullLines = vog::IsResolutionIndependentID(info.compressionID) ? info.height : e->height;
    const uint32_t lines = fullLines / resolution;
    const size_t rowBytes = d.outBytes / lines;
    const uint32_t width = uint32_t(rowBytes / (rgb ? 4 : 2));
    FILE* f = std::fopen(argv[3], "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    std::fprintf(f, "P6\n%u %u\n255\n", width, lines);
    std::vector<uint8_t> line(size_t(width) * 3);
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* row = out.data() + size_t(y) * rowBytes;
        for (uint32_t x = 0; x < width; ++x) {
            if (rgb) {
                std::memcpy(&line[3 * size_t(x)], row + 4 * size_t(x) + 1, 3);
            } else {
                const double Y = (row[2 * x] - 16) * 255.0 / 219, cb = (row[(4 * (x / 2)) + 1] - 128) * 255.0 / 224,
                             cr = (row[(4 * (x / 2)) + 3] - 128) * 255.0 / 224;
                const double rgb[3] = {Y + 1.5748 * cr, Y - 0.1873 * cb - 0.4681 * cr, Y + 1.8556 * cb};
                for (int c = 0; c < 3; ++c) line[3 * size_t(x) + c] = uint8_t(std::clamp(rgb[c] + 0.5, 0.0, 255.0));
            }
        }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    std::printf("%s: ID %u -> %ux%u PPM %s\n", argv[2], info.compressionID, width, lines, argv[3]);
    return 0;
}

}  // namespace vogdemo
