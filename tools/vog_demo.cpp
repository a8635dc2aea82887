// Demo of the codec SDK.
//   vog_demo            encodes a generated picture with every accepted
//                       compression ID and prints bytes, speed and PSNR
//   vog_demo encode IN OUT [--id N] [--threads N] [--layout NAME]
//                       [--raw WIDTHxHEIGHT] [--frames N] [--force]
//                       encodes a PPM (P6, any maximum value; converted into
//                       the layout) or a raw file already in the layout
//   vog_demo decode IN OUT.ppm [--threads N] [--resolution 1|2|4] [--force]
//                       [--ignore-check]
//   vog_demo profiles   lists the profiles with their rasters and frame sizes
//   vog_demo picture OUT.ppm [--size WIDTHxHEIGHT] [--max N] [--force]
//                       writes the generated picture
//                       (an existing OUT file is replaced only with --force)
//   vog_demo compare A.ppm B.ppm
//                       prints the PSNR of two pictures of one size
//   vog_demo component [--size WIDTHxHEIGHT] [--frames N]
//                       round-trips a picture through the image codec
//                       component with each profile and prints bytes, speed
//                       and PSNR
//   vog_demo help       the whole usage (also --help, -h)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "support/TestPicture.h"
#include "demo_component.h"
#include "demo_decode.h"
#include "VOG_SDK.h"
#include "demo_io.h"
#include "sdk/tables/ProfileTable.h"
#include "threads/CpuDetect.h"

namespace {

using Clock = std::chrono::steady_clock;
using vogdemo::StatusText;

using vogdemo::Interlaced;

// Linear scan of the SDK's list of accepted compression IDs. RunEncode uses it to refuse an --id
// that parses as a number but names no profile, before any SDK record is built from it.
bool KnownId(uint32_t id) {
    for (uint32_t v : vog::valid_comp_ids)
        if (v == id) return true;
    return false;
}

// hardware_concurrency may answer 0 when the count is unknown; the min then gives 0 and the max
// lifts it to 1. The cap of 64 matches the 1..64 range --threads accepts. For example, 128
// hardware threads give 64.
uint32_t DefaultThreads() { return std::max(1u, std::min(64u, std::thread::hardware_concurrency())); }

// The layout a profile is fed with when the caller names none: RGB for
// RGB-coded profiles, 16-bit words for 10-bit ones.
const vogpic::LayoutInfo& DefaultLayout(uint32_t id) {
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
    if (vogdemo::RgbCoded(id)) return *vogpic::FindLayout("argb16");
    return *vogpic::FindLayout(e != nullptr && e->bitDepth == 10 ? "yuv16" : "uyvy8");
}

// Layout orders 1 and 2 are the ones treated as 4:2:2 here. RunEncode uses this to demand an even
// width of the picture whatever the profile codes.
bool Is422(const vogpic::LayoutInfo& l) { return l.order == 1 || l.order == 2; }

// R'G'B' as the demo hands it to a layout. Every RGB layout carries video
// levels to the coder, as the SDK's 8-bit, 10- and 12-bit and 2.14 RGB do;
// the full-range 16-bit words get them here (16 to 235 times 256), or a
// frame coded from them would decode with other levels than the rest.
vogpic::Rgb DemoLevels(const vogpic::LayoutInfo& l, vogpic::Rgb c) {
    // Only ARGB16 is rescaled; every other layout gets the colour unchanged. Worked: black 0 gives
    // 16*256/65535 ≈ 0.0625 and white 1 gives 235*256/65535 ≈ 0.918, so the packer later writes
    // words 4096 and 60160.
    if (l.layout != vogpic::Layout::ARGB16) return c;
    auto video = [](double v) { return (16 + 219 * std::clamp(v, 0.0, 1.0)) * 256 / 65535; };
    return {video(c.r), video(c.g), video(c.b)};
}

// Settings of one encode. layout starts null and must be set before MakeRecords, CodedBits or
// Encode run, as all of them dereference it.
struct Job {
    uint32_t id = 1238;
    uint32_t width = 1920, height = 1080;  // resolution-independent IDs
    const vogpic::LayoutInfo* layout = nullptr;
    uint32_t threads = 1;
    uint32_t frames = 5;
};

// status holds the last SDK call's answer, so it cannot tell a failed creation from a failed
// frame; created does. coded is sized to the SDK's largest frame, and only its first `bytes` bytes
// are the frame. source is kept so RunTable can unpack exactly what the encoder saw.
struct Result {
    int32_t status = 0;
    bool created = false;  // the SDK took the records
    uint32_t bytes = 0;
    double fps = 0;
    std::vector<uint8_t> coded;
    std::vector<uint8_t> source;  // the packed picture
};

// The bits a frame is coded at: 12 from 12-bit words for the
// resolution-independent profiles that offer it, else the profile's own.
uint32_t CodedBits(const Job& job) {
    // An ID the table lacks gets 10 bits. Worked: a 10-bit resolution-independent profile fed a
    // layout whose componentType is 0x20000 is coded at 12; the same profile from yuv16 stays at
    // 10.
    const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(job.id));
    if (e == nullptr) return 10;
    if (e->bitDepth == 10 && vog::IsResolutionIndependentID(job.id) && job.layout->componentType == 0x20000) return 12;
    return e->bitDepth;
}

void MakeRecords(const Job& job, VOG_CompressedParams_t& cp, VOG_UncompressedParams_t& up) {
    // Both records come from the job alone, so Encode, LayoutsTaken and the buffer-size check in
    // RunEncode all describe the same frame. The layout's volume flag and CodedBits go into the
    // compressed record.
    VOG_MakeCompressedParamsRI(&cp, job.id, job.width, job.height, vogpic::VolumeFlag(*job.layout), CodedBits(job));
    VOG_MakeUncompressedParams(&up, job.layout->componentType, job.layout->order, Interlaced(job.id) ? 1 : 64, 1, 0,
                               0);
}

// Creates an encoder, packs the picture with `fill` and encodes it `frames`
// times after one warm-up frame.
template <class Fill>
Result Encode(const Job& job, Fill fill) {
    // Returns with created false and an empty source when the SDK refuses the records, so callers
    // can name the layout problem. Once created, the encoder is deleted on every path below.
    Result r;
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    VOG_EncodeOperationParams_t op;
    MakeRecords(job, cp, up);
    VOG_MakeEncodeOperationParams(&op, job.threads);
    _VOG_Encoder* encoder = nullptr;
    r.status = VOG_CreateEncoder(&cp, &up, &op, &encoder);
    if (r.status != 0) return r;
    r.created = true;
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    std::vector<uint8_t>& source = r.source;
    source.assign(srcBytes, 0);
    // fill gets the zeroed buffer and its size from the SDK; it must write the whole picture, as
    // nothing else does.
    fill(source, srcBytes);
    r.coded.assign(VOG_GetCompressedBufferSize(&cp), 0);
    // The warm-up frame is left out of the timing. Its status is checked by the loop, so a failing
    // first frame skips the timed frames.
    r.status = VOG_EncodeFrame(encoder, source.data(), r.coded.data(), srcBytes, uint32_t(r.coded.size()), &r.bytes);
    const Clock::time_point start = Clock::now();
    for (uint32_t i = 0; i < job.frames && r.status == 0; ++i)
        r.status = VOG_EncodeFrame(encoder, source.data(), r.coded.data(), srcBytes, uint32_t(r.coded.size()), &r.bytes);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Worked: 5 frames in 0.25 s give 20 frames per second. A zero duration reports 0 rather than
    // dividing by zero.
    r.fps = seconds > 0 ? job.frames / seconds : 0;
    VOG_DeleteEncoder(encoder);
    return r;
}

// The layouts the SDK takes for the job's profile and picture size, asked
// of the SDK itself.
std::string LayoutsTaken(Job job) {
    // The job is a copy, so trying each layout leaves the caller's layout alone. Each demo layout
    // is tried with one thread, and those the SDK creates an encoder for are joined with ", ", or
    // "none" when none are.
    std::string names;
    size_t n = 0;
    const vogpic::LayoutInfo* infos = vogdemo::DemoLayouts(&n);
    for (size_t i = 0; i < n; ++i) {
        job.layout = &infos[i];
        VOG_CompressedParams_t cp;
        VOG_UncompressedParams_t up;
        VOG_EncodeOperationParams_t op;
        MakeRecords(job, cp, up);
        VOG_MakeEncodeOperationParams(&op, 1);
        _VOG_Encoder* encoder = nullptr;
        if (VOG_CreateEncoder(&cp, &up, &op, &encoder) == 0) names += std::string(names.empty() ? "" : ", ") + infos[i].name;
        VOG_DeleteEncoder(encoder);
    }
    return names.empty() ? "none" : names;
}

// Picture size of a profile as the caller sees it.
void PictureSize(uint32_t id, uint32_t riWidth, uint32_t riHeight, uint32_t& w, uint32_t& h) {
    // Resolution-independent profiles take the size the caller gives. The others take their fixed
    // raster from the table without a null check, so `id` must be an ID the table holds.
    if (vog::IsResolutionIndependentID(id)) {
        w = riWidth, h = riHeight;
    } else {
        w = vogdemo::FrameWidth(id);
        h = vog::find_vcid_struct(uint16_t(id))->height;
    }
}

// One row per accepted ID, each encoded from the default layout and decoded again by
// DecodeAndCompare. A profile that fails shows dashes and its status, and the table still ends
// with status 0.
int RunTable(uint32_t threads) {
    std::printf("Generated picture at each profile's own raster (resolution-independent profiles at 1920x1080),\n"
                "%u threads. Columns: the profile's ID, label and family; the picture size fed in (vog_demo\n"
                "profiles lists every raster); the input layout; the bytes of one coded frame; frames per second\n"
                "encoding and decoding; PSNR in dB of the decoded R'G'B' against the source as packed (99 when\n"
                "equal); status and the layout decoded into.\n\n",
                threads);
    std::printf("%-6s %-9s %-8s %-9s %-9s %11s %8s %8s %6s  %s\n", "ID", "label", "family", "picture", "layout",
                "coded bytes", "enc fps", "dec fps", "PSNR", "status");
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
        Job job;
        job.id = id;
        job.layout = &DefaultLayout(id);
        job.threads = threads;
        uint32_t w = 0, h = 0;
        PictureSize(id, 1920, 1080, w, h);
        job.width = w, job.height = h;
        // 16 bytes hold the widest size, "65535x65535" with its terminator.
        char picture[16];
        std::snprintf(picture, sizeof picture, "%ux%u", w, h);
        // The default layouts are interleaved: one plane of equal lines.
        const Result r = Encode(job, [&](std::vector<uint8_t>& src, uint32_t) {
            // The line pitch is the buffer divided by the lines. This holds because the default
            // layouts are one interleaved plane, unlike yuv10_2_8 in RunEncode.
            vogpic::Pack(job.layout->layout, w, h, src.size() / h, src.data());
        });
        vogdemo::DecodeReport dec;
        if (r.status == 0) {
            // The source as the encoder saw it, 4:2:2 subsampling included.
            std::vector<vogpic::Rgb> reference(size_t(w) * h);
            vogpic::UnpackTo(job.layout->layout, w, h, r.source.size() / h, r.source.data(),
                             [&](uint32_t x, uint32_t y, const vogpic::Rgb& c) { reference[size_t(y) * w + x] = c; });
            dec = vogdemo::DecodeAndCompare(id, w, h, threads, r.coded, int(job.frames), reference);
        }
        std::printf("%-6u %-9s %-8s %-9s %-9s ", id, e->label, e->family, picture, job.layout->name);
        // Three outcomes: both stages worked; encoding worked and decoding failed, with only the
        // encoder's numbers shown; or encoding failed, with dashes throughout.
        if (r.status == 0 && dec.status == 0)
            std::printf("%11u %8.1f %8.1f %6.2f  ok, decoded as %s\n", r.bytes, r.fps, dec.fps, dec.psnr, dec.layout);
        else if (r.status == 0)
            std::printf("%11u %8.1f %8s %6s  decoding: %s\n", r.bytes, r.fps, "-", "-", StatusText(dec.status).c_str());
        else
            std::printf("%11s %8s %8s %6s  encoding: %s\n", "-", "-", "-", "-", StatusText(r.status).c_str());
    }
    return 0;
}

// Fixed-raster profiles pass 0x0 and get their frame size from the ID alone.
// Resolution-independent ones are sized at 3840x2160, hence the star and the footnote.
int RunProfiles() {
    std::printf("%-6s %-9s %-8s %-11s %4s %12s\n", "ID", "label", "family", "picture", "bits", "frame bytes");
    for (uint32_t id : vog::valid_comp_ids) {
        const vog::struct_vc_id* e = vog::find_vcid_struct(uint16_t(id));
        VOG_CompressedParams_t cp;
        const bool ri = vog::IsResolutionIndependentID(id);
        VOG_MakeCompressedParamsRI(&cp, id, ri ? 3840 : 0, ri ? 2160 : 0, 1, e->bitDepth);
        char raster[24];
        if (ri)
            std::snprintf(raster, sizeof raster, "3840x2160*");
        else
            std::snprintf(raster, sizeof raster, "%ux%u%c", vogdemo::FrameWidth(id), e->height, Interlaced(id) ? 'i' : 'p');
        std::printf("%-6u %-9s %-8s %-11s %4u %12u\n", id, e->label, e->family, raster, e->bitDepth,
                    VOG_GetCompressedBufferSize(&cp));
    }
    std::printf("\n* resolution-independent: any picture from 256x120 to 65535x65535; the frame size scales\n"
                "  with it (3840x2160 shown)\n");
    return 0;
}

// The callers use exit code 2 for misuse of the command line (unknown command, bad option, input
// and output naming one file). They use 1 for failures of files, pictures or the SDK.
int Refuse(const std::string& sentence, int code) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    return code;
}

// The 4:4:4 layouts are recognised by a nonzero bit count before the switch. Order 0x4000 marks
// the unclamped variant. A layout the switch lacks gets "", so its usage line shows the name
// alone.
std::string LayoutDescription(const vogpic::LayoutInfo& info) {
    if (vogpic::YCbCr444Bits(info.layout) != 0) {
        const int bits = vogpic::YCbCr444Bits(info.layout);
        std::string text = "4:4:4 Y'CbCr (ID 1270), ";
        text += bits == 8 ? "8 bits (decoding at half and quarter resolution)"
                          : std::to_string(bits) + " bits at the top of 16-bit words";
        return text + (info.order == 0x4000 ? ", output codes unclamped" : "");
    }
    switch (info.layout) {
        case vogpic::Layout::YCbCr8_Y0CbY1Cr: return "4:2:2 Y'CbCr, 8 bits: Y0 Cb Y1 Cr";
        case vogpic::Layout::YCbCr8_CbY0CrY1: return "4:2:2 Y'CbCr, 8 bits: Cb Y0 Cr Y1";
        case vogpic::Layout::YCbCr16_10_6: return "4:2:2 Y'CbCr, 10 bits at the top of 16-bit words";
        case vogpic::Layout::V210: return "4:2:2 Y'CbCr, 10 bits, three samples to a 32-bit word";
        case vogpic::Layout::YCbCr10_2_8: return "4:2:2 Y'CbCr, 10 bits: a plane of the low 2 bits, then 8 bits";
        case vogpic::Layout::YCbCr2_14: return "4:2:2 Y'CbCr, signed 2.14 fixed point";
        case vogpic::Layout::YCbCr16_12_4: return "4:2:2 Y'CbCr, 12 bits at the top of 16-bit words";
        case vogpic::Layout::ARGB8: return "A R'G'B', 8 bits";
        case vogpic::Layout::BGRA8: return "B'G'R' A, 8 bits";
        case vogpic::Layout::ARGB16_10_6: return "A R'G'B', 10 bits at the top of 16-bit words";
        case vogpic::Layout::ARGB2_14: return "A R'G'B', signed 2.14 fixed point";
        case vogpic::Layout::ARGB16: return "A R'G'B', 16-bit words";
        case vogpic::Layout::ARGB16_12_4: return "A R'G'B', 12 bits at the top of 16-bit words";
        default: return "";
    }
}

// Fixed text, then one line per demo layout built at run time, so the list follows DemoLayouts
// without editing this text.
std::string Usage() {
    std::string text =
        "usage: vog_demo [COMMAND [ARGUMENTS] [OPTIONS]]\n"
        "\n"
        "  vog_demo\n"
        "      encodes a generated picture with every profile (resolution-independent ones at\n"
        "      1920x1080) and prints its coded bytes, frames per second and PSNR\n"
        "  vog_demo profiles\n"
        "      lists every profile: ID, label, family, picture size, bits and frame bytes\n"
        "  vog_demo encode IN OUT [--id N] [--threads N] [--layout NAME] [--raw WIDTHxHEIGHT] [--frames N]\n"
        "                  [--force]\n"
        "      codes IN, a P6 PPM (maximum value 1 to 65535), into the frame OUT\n"
        "      --id N          the profile (default 1238; vog_demo profiles lists them)\n"
        "      --threads N     1 to 64 (default: the processor's threads); the codec uses at most 48\n"
        "      --layout NAME   the buffer layout handed to the SDK (default: argb16 for RGB-coded\n"
        "                      profiles, yuv16 for 10-bit ones, else uyvy8)\n"
        "      --raw WxH       IN holds exactly one WIDTHxHEIGHT picture already in the layout\n"
        "      --frames N      encodes timed after one warm-up, 1 to 1000 (default 5)\n"
        "      --force         replaces an existing OUT file (without it, an existing file is refused;\n"
        "                      the null device or a pipe is written as it is)\n"
        "  vog_demo decode IN OUT.ppm [--threads N] [--resolution 1|2|4] [--force] [--ignore-check]\n"
        "      checks the frame IN, decodes it and writes a PPM (16 bits a sample for 10- and\n"
        "      12-bit frames decoded in more than 8 bits)\n"
        "      --threads N     1 to 64 (default: the processor's threads); the codec uses at most 48\n"
        "      --resolution R  1 full (default), 2 half, 4 quarter\n"
        "      --force         replaces an existing OUT.ppm file\n"
        "      --ignore-check  decodes a frame that fails the frame check all the same\n"
        "  vog_demo compare A.ppm B.ppm\n"
        "      prints the PSNR of two pictures of one size\n"
        "  vog_demo picture OUT.ppm [--size WIDTHxHEIGHT] [--max N] [--force]\n"
        "      writes the generated picture (default 1920x1080, maximum value 255; --max 1 to 65535);\n"
        "      --force replaces an existing OUT.ppm file\n"
        "  vog_demo component [--size WIDTHxHEIGHT] [--frames N]\n"
        "      round-trips a generated picture through the image codec component with each of its\n"
        "      profiles (even widths, 256x120 to 8192x8192, default 1920x1080; 1 to 1000 frames,\n"
        "      default 3) and prints bytes, frames per second and PSNR\n"
        "  vog_demo help | --help | -h\n"
        "      this text\n"
        "\n"
        "layouts (--layout):\n";
    size_t n = 0;
    const vogpic::LayoutInfo* infos = vogdemo::DemoLayouts(&n);
    for (size_t i = 0; i < n; ++i) {
        // A description longer than the 128-byte line is cut short by snprintf rather than
        // overrun.
        char line[128];
        std::snprintf(line, sizeof line, "  %-14s %s\n", infos[i].name, LayoutDescription(infos[i]).c_str());
        text += line;
    }
    text +=
        "\n"
        "PPM pictures are full-range R'G'B'. The demo hands Y'CbCr layouts BT.709 Y'CbCr at video\n"
        "range (Y' 16-235, Cb Cr 16-240 at 8 bits) and RGB layouts R'G'B' at video levels (16-235);\n"
        "raw input goes to the SDK as it is, and decode turns Y'CbCr back into R'G'B' the same way.\n";
    return text;
}

// The order is deliberate. Options are checked first (exit 2), and the output's name before
// reading the input or encoding, so a refused output costs no work. The input is parsed and its
// size checked against the profile before the SDK is asked. The output is opened only after a
// frame exists.
int RunEncode(int argc, char** argv) {
    if (argc < 4)
        return Refuse("usage: vog_demo encode IN OUT [--id N] [--threads N] [--layout NAME] [--raw WIDTHxHEIGHT] "
                      "[--frames N] [--force]",
                      2);
    const std::string in = argv[2], out = argv[3];
    vogdemo::Options opt;
    std::string problem =
        vogdemo::ParseOptions(argc, argv, 4, {"--id", "--threads", "--layout", "--raw", "--frames"}, {"--force"}, opt);
    Job job;
    job.threads = DefaultThreads();
    uint32_t rawW = 0, rawH = 0;
    if (problem.empty() && opt.Has("--id")) {
        problem = vogdemo::ParseNumber("--id", opt.values["--id"], 1, 65535, job.id);
        if (problem.empty() && !KnownId(job.id))
            problem = "--id " + opt.values["--id"] + " names no profile (vog_demo profiles lists them)";
    }
    if (problem.empty() && opt.Has("--threads"))
        problem = vogdemo::ParseNumber("--threads", opt.values["--threads"], 1, 64, job.threads);
    if (problem.empty() && opt.Has("--frames"))
        problem = vogdemo::ParseNumber("--frames", opt.values["--frames"], 1, 1000, job.frames);
    if (problem.empty() && opt.Has("--raw")) problem = vogdemo::ParseSize("--raw", opt.values["--raw"], rawW, rawH);
    job.layout = &DefaultLayout(job.id);
    if (problem.empty() && opt.Has("--layout")) {
        job.layout = vogdemo::FindDemoLayout(opt.values["--layout"]);
        if (job.layout == nullptr) {
            problem = "--layout " + opt.values["--layout"] + " is no layout; layouts:";
            size_t n = 0;
            const vogpic::LayoutInfo* infos = vogdemo::DemoLayouts(&n);
            for (size_t i = 0; i < n; ++i) problem += std::string(" ") + infos[i].name;
        }
    }
    if (!problem.empty()) return Refuse(problem, 2);

    // Checked before the existence test: with --force, a same-file output would otherwise pass and
    // destroy the input.
    problem = vogdemo::SameFileProblem(in, out);
    if (!problem.empty()) return Refuse(problem, 2);
    const bool replace = opt.flags["--force"];
    problem = vogdemo::ExistingOutputProblem(out, replace);
    if (!problem.empty()) return Refuse(problem, 1);
    std::vector<uint8_t> input;
    problem = vogdemo::ReadFile(in, input);
    if (!problem.empty()) return Refuse(problem, 1);
    // ParseSize answers 1..65535, so a nonzero rawW means --raw was given and parsed.
    const bool raw = rawW != 0;
    vogdemo::Ppm ppm;
    if (!raw) {
        problem = vogdemo::ParsePpm(input, ppm);
        if (!problem.empty()) return Refuse(in + " " + problem, 1);
    }
    // With --raw the Ppm stays empty; the size comes from the option instead.
    const uint32_t w = raw ? rawW : ppm.width, h = raw ? rawH : ppm.height;
    job.width = w, job.height = h;

    // What the SDK would refuse with one status for many causes, said here.
    if (!vog::IsResolutionIndependentID(job.id)) {
        uint32_t pw = 0, ph = 0;
        // Only fixed-raster IDs reach here, so the resolution-independent size arguments are
        // unused.
        PictureSize(job.id, 0, 0, pw, ph);
        if (pw != w || ph != h)
            return Refuse("ID " + std::to_string(job.id) + " codes " + std::to_string(pw) + "x" + std::to_string(ph) +
                              " pictures, " + in + " is " + std::to_string(w) + "x" + std::to_string(h) +
                              " (vog_demo profiles lists each profile's picture size)",
                          1);
    } else if (w < 256 || h < 120) {
        // Resolution-independent profiles take pictures from 256x120 up. This checks the lower
        // bound that the profiles listing states.
        return Refuse("ID " + std::to_string(job.id) + " codes pictures from 256x120 up, " + in + " is " +
                          std::to_string(w) + "x" + std::to_string(h),
                      1);
    }
    if (!vogdemo::RgbCoded(job.id) && w % 2 != 0)
        return Refuse("ID " + std::to_string(job.id) + " codes 4:2:2, which needs an even width; " + in + " is " +
                          std::to_string(w) + " pixels wide",
                      1);
    if (Is422(*job.layout) && w % 2 != 0)
        return Refuse(std::string("layout ") + job.layout->name + " is 4:2:2, which needs an even width; " + in +
                          " is " + std::to_string(w) + " pixels wide",
                      1);
    VOG_CompressedParams_t cp;
    VOG_UncompressedParams_t up;
    MakeRecords(job, cp, up);
    const uint32_t srcBytes = VOG_GetUncompressedBufferSize(&cp, &up, 1);
    // A zero buffer size is the SDK's way of rejecting this layout for this ID and size.
    // LayoutsTaken then asks it which layouts it accepts.
    if (srcBytes == 0)
        return Refuse("ID " + std::to_string(job.id) + " takes no " + job.layout->name + " buffer; it takes " +
                          LayoutsTaken(job),
                      1);
    // A raw file is one picture exactly: any other size means another picture
    // size or layout, and coding it would scramble the picture.
    if (raw && input.size() != srcBytes)
        return Refuse(in + (input.size() < srcBytes ? " is truncated: it holds " : " is too long: it holds ") +
                          std::to_string(input.size()) + " bytes, a " + std::to_string(w) + "x" + std::to_string(h) +
                          " picture in layout " + job.layout->name + " takes " + std::to_string(srcBytes),
                      1);

    // Raw input is copied as it is; bytes equals the file's size, checked just above.
    const Result r = Encode(job, [&](std::vector<uint8_t>& src, uint32_t bytes) {
        if (raw) {
            std::memcpy(src.data(), input.data(), bytes);
            return;
        }
        // yuv10_2_8 holds each line's low 2 bits apart from its 8-bit samples, so the pitch
        // PackFrom gets is four fifths of a line's bytes. Worked: 1920 wide gives 3840 samples,
        // 960 bytes of low bits plus 3840 of high bits, 4800 in all, and 4800*4/5 = 3840.
        const size_t lineBytes = job.layout->layout == vogpic::Layout::YCbCr10_2_8 ? bytes / h * 4 / 5 : bytes / h;
        vogpic::PackFrom(job.layout->layout, w, h, lineBytes, src.data(),
                         [&](uint32_t x, uint32_t y) { return DemoLevels(*job.layout, ppm.At(x, y)); });
    });
    if (!r.created)
        return Refuse("ID " + std::to_string(job.id) + " does not encode from " + job.layout->name + " (it takes " +
                          LayoutsTaken(job) + "): " + StatusText(r.status),
                      1);
    if (r.status != 0) return Refuse("encoding failed: " + StatusText(r.status), 1);
    // The same replace setting as the earlier check, now applied at creation. A file made while
    // encoding ran is refused rather than overwritten.
    FILE* f = vogdemo::OpenOutput(out, replace, problem);
    if (f == nullptr) return Refuse(problem, 1);
    // Only the last frame's bytes are written, not the whole buffer sized for the largest frame.
    if (std::fwrite(r.coded.data(), 1, r.bytes, f) != r.bytes) {
        problem = vogdemo::CannotWrite(out);
        std::fclose(f);
        return Refuse(problem, 1);
    }
    if (std::fclose(f) != 0) return Refuse(vogdemo::CannotWrite(out), 1);
    // Worked: 30 frames/s at 1920x1080 print 62.2 megapixels/s.
    std::printf("%s: %ux%u %s -> ID %u at %u bits, %u threads: %u bytes, %.1f frames/s (%.1f megapixels/s)\n",
                in.c_str(), w, h, job.layout->name, job.id, CodedBits(job), job.threads, r.bytes, r.fps,
                r.fps * w * h / 1e6);
    return 0;
}

// Options are parsed and the output checked before the summary is printed and any sample is
// written.
int RunPicture(int argc, char** argv) {
    if (argc < 3) return Refuse("usage: vog_demo picture OUT.ppm [--size WIDTHxHEIGHT] [--max N] [--force]", 2);
    vogdemo::Options opt;
    std::string problem = vogdemo::ParseOptions(argc, argv, 3, {"--size", "--max"}, {"--force"}, opt);
    uint32_t w = 1920, h = 1080, max = 255;
    if (problem.empty() && opt.Has("--size")) problem = vogdemo::ParseSize("--size", opt.values["--size"], w, h);
    if (problem.empty() && opt.Has("--max")) problem = vogdemo::ParseNumber("--max", opt.values["--max"], 1, 65535, max);
    if (!problem.empty()) return Refuse(problem, 2);
    const bool replace = opt.flags["--force"];
    problem = vogdemo::ExistingOutputProblem(argv[2], replace);
    if (!problem.empty()) return Refuse(problem, 1);
    // 64 bits, as the largest picture, 65535x65535 at two bytes a sample, takes 25,769,017,350
    // bytes, past 32 bits.
    const uint64_t bytes = uint64_t(w) * h * 3 * (max > 255 ? 2 : 1);
    std::printf("%s: %ux%u, maximum value %u, %llu sample bytes\n", argv[2], w, h, max,
                static_cast<unsigned long long>(bytes));
    // Flushing puts the summary ahead of the progress lines on stderr when both go to one
    // terminal.
    std::fflush(stdout);
    // Large pictures take a while: a running count where someone watches.
    const bool watched = bytes >= (64u << 20) && isatty(fileno(stderr)) != 0;
    problem = vogdemo::WritePpm(
        argv[2], replace, w, h, [w, h](uint32_t x, uint32_t y) { return vogpic::PictureRgb(x, y, w, h); }, max,
        watched ? +[](uint32_t done, uint32_t lines) {
            // Redrawn every 64 lines and on the last, with "\r" overwriting in place. Worked: 640
            // of 1080 lines shows 59%.
            if (done == lines || done % 64 == 0) std::fprintf(stderr, "\r%3u%% written", unsigned(100ull * done / lines));
            if (done == lines) std::fprintf(stderr, "\n");
        }
                : nullptr);
    if (!problem.empty()) return Refuse(problem, 1);
    return 0;
}

// The file bytes live as long as the loop below, as each Ppm's samples point into them.
int RunCompare(int argc, char** argv) {
    if (argc != 4) return Refuse("usage: vog_demo compare A.ppm B.ppm", 2);
    std::vector<uint8_t> files[2];
    vogdemo::Ppm ppm[2];
    for (int i = 0; i < 2; ++i) {
        std::string problem = vogdemo::ReadFile(argv[2 + i], files[i]);
        if (!problem.empty()) return Refuse(problem, 1);
        problem = vogdemo::ParsePpm(files[i], ppm[i]);
        if (!problem.empty()) return Refuse(std::string(argv[2 + i]) + " " + problem, 1);
    }
    // Only the sizes must match; the maximum values may differ, as At scales both to 0..1.
    if (ppm[0].width != ppm[1].width || ppm[0].height != ppm[1].height)
        return Refuse("the pictures differ in size", 1);
    // The squared error is summed over all three channels, as every sample is in 0..1.
    double se = 0;
    for (uint32_t y = 0; y < ppm[0].height; ++y)
        for (uint32_t x = 0; x < ppm[0].width; ++x) {
            const vogpic::Rgb a = ppm[0].At(x, y), b = ppm[1].At(x, y);
            se += (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
        }
    // The peak is 1, so PSNR is -10 log10(MSE). Worked: an MSE of 0.0001 gives 40 dB. Equal
    // pictures print 99 instead of infinity.
    const double mse = se / (3.0 * ppm[0].width * ppm[0].height);
    std::printf("PSNR %.2f dB\n", mse == 0 ? 99.0 : -10 * std::log10(mse));
    return 0;
}

}  // namespace

// The SDK is initialised before any command, help included; a failure ends the run with code 1.
int main(int argc, char** argv) {
    const int32_t status = VOG_Initialize();
    if (status != 0) return Refuse("VOG_Initialize: " + StatusText(status), 1);
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (command == "encode") return RunEncode(argc, argv);
    if (command == "decode") return vogdemo::RunDecode(argc, argv);
    // profiles reads no options, so any extra word is refused rather than ignored.
    if (command == "profiles") return argc == 2 ? RunProfiles() : Refuse("vog_demo profiles takes no arguments", 2);
    if (command == "picture") return RunPicture(argc, argv);
    if (command == "compare") return RunCompare(argc, argv);
    if (command == "component") return vogdemo::RunComponent(argc, argv);
    // Any first argument not matched above is refused, an empty one too, which prints as ''. Only
    // a bare vog_demo reaches the version line and the table.
    if (argc >= 2)
        return Refuse("unknown command '" + command +
                          "'; commands: encode, decode, profiles, picture, compare, component, help "
                          "(vog_demo --help shows the whole usage)",
                      2);
    uint32_t major = 0, minor = 0, revision = 0, build = 0;
    char stage = '?';
    // The version prints as major.minor.revision, then the stage character and the build.
    VOG_GetVersion(&major, &minor, &revision, &build, &stage);
    std::printf("VOG SDK %u.%u.%u%c%u, %s, SIMD level %d\n", major, minor, revision, stage, build,
                vog::get_cpu_brand().c_str(), vog::GetSimdLevel());
    // The table uses the processor's threads, capped at 64, as the commands do by default.
    return RunTable(DefaultThreads());
}
