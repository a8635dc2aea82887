// Demo of the codec SDK.
//   vog_demo            encodes a generated picture with every accepted
//                       compression ID and prints bytes and frames per second
//   vog_demo encode IN OUT [--id N] [--threads N] [--layout NAME]
//                       [--raw WIDTHxHEIGHT] [--frames N]
//                       encodes a PPM (P6, 8 or 16 bits; converted into the
//                       layout) or a raw file already in the layout
//   vog_demo profiles   lists the profiles with their frame and buffer sizes
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/TestPicture.h"
#include "demo_decode.h"
#include "sdk/tables/ProfileTable.h"
#include "VOG_SDK.h"
#include "threads/CpuDetect.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Interlaced(uint32_t id) { return id == 1241 || id == 1242 || id == 1243 || id == 1244 || id == 1260; }

// The layout a profile is fed with when the caller names none.
const vogpic::LayoutInfo& DefaultLayout(uint32_t id) {
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
    if (id == 1256 || id == 1270) return *vogpic::FindLayout("argb16");
    return *vogpic::FindLayout(e != nullptr && e->bitDepth == 10 ? "yuv16" : "uyvy8");
}

std::string StatusText(int32_t status) {
    char text[60];
    VOG_GetErrorString(status, text);
    return text;
}

struct Job {
    uint32_t id = 1238;
    uint32_t width = 1920, height = 1080;  // resolution-independent IDs
    const vogpic::LayoutInfo* layout = nullptr;
    uint32_t threads = 0;
    int frames = 5;
};

struct Result {
    int32_t status = 0;
    uint32_t bytes = 0;
    double fps = 0;
    std::vector<uint8_t> coded;
};

// Creates an encoder, packs the picture with `fill` and encodes it `frames`
// times after one warm-up frame.
template <class Fill>
Result Encode(const Job& job, Fill fill) {
    Result r;
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_EncodeOperationParams_t op;
    VOG_MakeCompressedParamsRI(&cp, job.id, job.width, job.height, vogpic::VolumeFlag(*job.layout), 10);
    VOG_MakeUncompressedParams(&up, job.layout->componentType, job.layout->order, Interlaced(job.id) ? 1 : 64, 1, 0,
                               0);
    VOG_MakeEncodeOperationParams(&op, job.threads);
    _VOG_Encoder* encoder = nullptr;
    r.status = VOG_CreateEncoder(&cp, &up, &op, &encoder);
    if (r.status != 0) return r;
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    std::vector<uint8_t> source(srcBytes, 0);
    fill(source, srcBytes);
    r.coded.assign(VOG_GetCompressedBufferSize(&cp), 0);
    r.status = VOG_EncodeFrame(encoder, source.data(), r.coded.data(), srcBytes, uint32_t(r.coded.size()), &r.bytes);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < job.frames && r.status == 0; ++i)
        r.status = VOG_EncodeFrame(encoder, source.data(), r.coded.data(), srcBytes, uint32_t(r.coded.size()), &r.bytes);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.fps = seconds > 0 ? job.frames / seconds : 0;
    VOG_DeleteEncoder(encoder);
    return r;
}

// Picture size of a profile as the caller sees it.
void PictureSize(uint32_t id, uint32_t riWidth, uint32_t riHeight, uint32_t& w, uint32_t& h) {
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
    if (vog::IsResolutionIndependentID(id)) {
        w = riWidth, h = riHeight;
    } else {
        // Thin rasters are fed at the full raster.
        w = e->width == 1440 ? 1920 : e->width == 960 ? 1280 : e->width;
        h = e->height;
    }
}

int RunTable(uint32_t threads) {
    std::printf("Generated 1920x1080 picture (RI profiles at 1920x1080), %u threads\n\n", threads);
    std::printf("%-6s %-9s %-8s %-9s %12s %10s %10s %8s  %s\n", "ID", "label", "family", "layout", "coded bytes",
                "enc fps", "dec fps", "PSNR", "status");
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
        Job job;
        job.id = id;
        job.layout = &DefaultLayout(id);
        job.threads = threads;
        uint32_t w = 0, h = 0;
        PictureSize(id, 1920, 1080, w, h);
        job.width = w, job.height = h;
        const Result r = Encode(job, [&](std::vector<uint8_t>& src, uint32_t) {
            const size_t rowBytes = src.size() / h;
            vogpic::Pack(job.layout->layout, w, h, job.layout->layout == vogpic::Layout::YCbCr10_2_8 ? rowBytes * 4 / 5 : rowBytes,
                         src.data());
        });
        const vogdemo::DecodeReport dec =
            r.status == 0 ? vogdemo::DecodeAndCompare(id, w, h, threads, r.coded, job.frames) : vogdemo::DecodeReport{};
        if (r.status == 0 && dec.status == 0)
            std::printf("%-6u %-9s %-8s %-9s %12u %10.1f %10.1f %8.2f  ok\n", id, e->label, e->family, job.layout->name,
                        r.bytes, r.fps, dec.fps, dec.psnr);
        else if (r.status == 0)
            std::printf("%-6u %-9s %-8s %-9s %12u %10.1f %10s %8s  decode %d %s\n", id, e->label, e->family,
                        job.layout->name, r.bytes, r.fps, "-", "-", dec.status, StatusText(dec.status).c_str());
        else
            std::printf("%-6u %-9s %-8s %-9s %12s %10s %10s %8s  %d %s\n", id, e->label, e->family, job.layout->name, "-",
                        "-", "-", "-", r.status, StatusText(r.status).c_str());
    }
    return 0;
}

int RunProfiles() {
    std::printf("%-6s %-9s %-8s %-11s %4s %12s\n", "ID", "label", "family", "raster", "bits", "frame bytes");
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
        VOG_CompressedParams_t cp;
        const bool ri = vog::IsResolutionIndependentID(id);
        VOG_MakeCompressedParamsRI(&cp, id, ri ? 3840 : 0, ri ? 2160 : 0, 1, e->bitDepth);
        char raster[16];
        if (ri)
            std::snprintf(raster, sizeof raster, "3840x2160*");
        else
            std::snprintf(raster, sizeof raster, "%ux%u%c", e->width, e->height, Interlaced(id) ? 'i' : 'p');
        std::printf("%-6u %-9s %-8s %-11s %4u %12u\n", id, e->label, e->family, raster, e->bitDepth,
                    VOG_GetCompressedBufferSize(&cp));
    }
    std::printf("\n* resolution-independent: frame size scales with the picture (3840x2160 shown)\n");
    return 0;
}

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

// A P6 picture: width, height, bits (8 or 16) and the offset of its samples.
bool ParsePpm(const std::vector<uint8_t>& b, uint32_t& w, uint32_t& h, int& bits, size_t& data) {
    if (b.size() < 2 || b[0] != 'P' || b[1] != '6') return false;
    size_t i = 2;
    unsigned long values[3];
    for (unsigned long& v : values) {
        for (;;) {
            while (i < b.size() && std::isspace(b[i])) ++i;
            if (i < b.size() && b[i] == '#') {
                while (i < b.size() && b[i] != '\n') ++i;
                continue;
            }
            break;
        }
        if (i >= b.size() || !std::isdigit(b[i])) return false;
        v = 0;
        while (i < b.size() && std::isdigit(b[i]) && v < 1000000) v = v * 10 + (b[i++] - '0');
    }
    ++i;  // the single whitespace after the maximum
    if (values[0] == 0 || values[1] == 0 || values[2] == 0 || values[2] > 65535 || values[0] > 65535 ||
        values[1] > 65535)
        return false;
    w = uint32_t(values[0]), h = uint32_t(values[1]), bits = values[2] > 255 ? 16 : 8;
    const size_t need = size_t(w) * h * 3 * (bits / 8);
    if (i > b.size() || b.size() - i < need) return false;
    data = i;
    return true;
}

int RunEncode(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vog_demo encode IN OUT [--id N] [--threads N] [--layout NAME] "
                             "[--raw WIDTHxHEIGHT] [--frames N]\n");
        return 2;
    }
    Job job;
    job.threads = std::max(1u, std::thread::hardware_concurrency());
    const char* layoutName = nullptr;
    uint32_t rawW = 0, rawH = 0;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--id") job.id = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else if (opt == "--threads") job.threads = uint32_t(std::strtoul(argv[i + 1], nullptr, 10));
        else if (opt == "--layout") layoutName = argv[i + 1];
        else if (opt == "--frames") job.frames = std::max(1, std::atoi(argv[i + 1]));
        else if (opt == "--raw") {
            if (std::sscanf(argv[i + 1], "%ux%u", &rawW, &rawH) != 2) {
                std::fprintf(stderr, "--raw needs WIDTHxHEIGHT\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    job.layout = layoutName != nullptr ? vogpic::FindLayout(layoutName) : &DefaultLayout(job.id);
    if (job.layout == nullptr) {
        std::fprintf(stderr, "unknown layout %s; layouts:", layoutName);
        size_t n = 0;
        const vogpic::LayoutInfo* infos = vogpic::LayoutInfos(&n);
        for (size_t i = 0; i < n; ++i) std::fprintf(stderr, " %s", infos[i].name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<uint8_t> input;
    if (!ReadFile(argv[2], input)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    uint32_t w = rawW, h = rawH;
    int bits = 8;
    size_t data = 0;
    const bool raw = rawW != 0;
    if (!raw && !ParsePpm(input, w, h, bits, data)) {
        std::fprintf(stderr, "%s is not a P6 picture (use --raw WIDTHxHEIGHT for raw samples)\n", argv[2]);
        return 1;
    }
    if (vog::find_vcid_struct(uint16_t(job.id)) == nullptr) {
        std::fprintf(stderr, "unknown compression ID %u\n", job.id);
        return 2;
    }
    if (!vog::IsResolutionIndependentID(job.id)) {
        uint32_t pw = 0, ph = 0;
        PictureSize(job.id, 0, 0, pw, ph);
        if (pw != w || ph != h) {
            std::fprintf(stderr, "ID %u codes %ux%u pictures, the input is %ux%u\n", job.id, pw, ph, w, h);
            return 2;
        }
    }
    if (raw && input.size() < size_t(w) * h * 2) {
        std::fprintf(stderr, "%s holds %zu bytes, too few for %ux%u\n", argv[2], input.size(), w, h);
        return 1;
    }
    job.width = w, job.height = h;
    const Result r = Encode(job, [&](std::vector<uint8_t>& src, uint32_t bytes) {
        if (raw) {
            std::memcpy(src.data(), input.data(), std::min<size_t>(bytes, input.size()));
            return;
        }
        const uint8_t* px = input.data() + data;
        const double max = bits == 16 ? 65535.0 : 255.0;
        auto at = [&](uint32_t x, uint32_t y) {
            const size_t k = (size_t(y) * w + x) * 3;
            if (bits == 8) return vogpic::Rgb{px[k] / max, px[k + 1] / max, px[k + 2] / max};
            auto s = [&](size_t j) { return (px[2 * j] << 8 | px[2 * j + 1]) / max; };
            return vogpic::Rgb{s(k), s(k + 1), s(k + 2)};
        };
        const size_t lineBytes = job.layout->layout == vogpic::Layout::YCbCr10_2_8 ? bytes / h * 4 / 5 : bytes / h;
        vogpic::PackFrom(job.layout->layout, w, h, lineBytes, src.data(), at);
    });
    if (r.status != 0) {
        std::fprintf(stderr, "encoding failed: %d %s\n", r.status, StatusText(r.status).c_str());
        return 1;
    }
    FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr || std::fwrite(r.coded.data(), 1, r.bytes, out) != r.bytes) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        if (out) std::fclose(out);
        return 1;
    }
    std::fclose(out);
    std::printf("%s: %ux%u %s -> ID %u, %u threads: %u bytes, %.1f frames/s (%.1f megapixels/s)\n", argv[2], w, h,
                job.layout->name, job.id, job.threads, r.bytes, r.fps, r.fps * w * h / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t status = VOG_Initialize();
    if (status != 0) {
        std::fprintf(stderr, "VOG_Initialize: %d %s\n", status, StatusText(status).c_str());
        return 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "encode") == 0) return RunEncode(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "profiles") == 0) return RunProfiles();
    if (argc >= 2 && std::strcmp(argv[1], "decode") == 0) return vogdemo::RunDecode(argc, argv);
    if (argc >= 2) {
        std::fprintf(stderr, "usage: vog_demo [encode IN OUT [options] | decode IN OUT.ppm [options] | profiles]\n");
        return 2;
    }
    uint32_t major = 0, minor = 0, revision = 0, build = 0;
    char stage = '?';
    VOG_GetVersion(&major, &minor, &revision, &build, &stage);
    std::printf("VOG SDK %u.%u.%u%c%u, %s, SIMD level %d\n", major, minor, revision, stage, build,
                vog::get_cpu_brand().c_str(), vog::GetSimdLevel());
    return RunTable(std::max(1u, std::thread::hardware_concurrency()));
}
