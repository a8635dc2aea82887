/*
 * Round-trips a synthetic picture through the registered codec component for each of five profiles
 * and prints coded size, encode and decode speed, and PSNR. The options are validated first, then
 * the base stub and the component are registered, and a 16-bit big-endian opaque ARGB picture is
 * built once. Each profile gets its own instance, which receives a settings record before it
 * compresses the picture frames times and, if every encode succeeded, decompresses it frames
 * times. The exit code is 2 for bad options, 1 if any profile failed, and 0 otherwise.
 */
#include "demo_component.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ComponentDispatch.h"
#include "demo_io.h"
#include "platform/BaseCodecStub.h"
#include "platform/Components.h"
#include "platform/FourCC.h"
#include "platform/ImageCompression.h"
#include "platform/Status.h"
#include "resources/TarnResources.h"
#include "settings/CodecSettings.h"
#include "support/TestPicture.h"

namespace vogdemo {
namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady-clock duration to floating-point seconds, which the frames-per-second figures
// divide by.
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A 16-byte aligned block of pixels or coded bytes.
struct Block {
    std::vector<uint8_t> storage;
    uint8_t* data;
    // The 16 spare bytes cover the largest possible offset of 15, so data plus bytes always stays
    // inside storage; storage starting at an address ending in 0x9 gives an offset of 7.
    explicit Block(size_t bytes) : storage(bytes + 16) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(storage.data());
        data = storage.data() + (((at + 15) & ~uintptr_t(15)) - at);
    }
};

host::PixMap MapOf(uint8_t* pixels, host::OSType format, uint32_t w, uint32_t h, int32_t rowBytes) {
    host::PixMap map = {};
    map.baseAddr = pixels;
    map.rowBytes = rowBytes;
    // The casts to int16_t hold because RunComponent rejects sizes above 8192.
    map.bounds = {0, 0, int16_t(h), int16_t(w)};
    map.pixelFormat = format;
    // Four 16-bit channels per pixel, the same 8 bytes per pixel that rowBytes assumes.
    map.pixelSize = 64;
    return map;
}

// PSNR of a "b64a" picture against the full-range source, on R'G'B'.
double Psnr(const uint8_t* a, const uint8_t* b, uint32_t w, uint32_t h) {
    double error = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // k starts at 1 to skip alpha at byte offset 0, so only R, G and B at offsets 2, 4 and 6
        // are counted.
        for (int k = 1; k < 4; ++k) {
            const double d = double(host::ReadBE16(a + 8 * i + 2 * k)) - host::ReadBE16(b + 8 * i + 2 * k);
            error += d * d;
        }
    }
    const double mse = error / (3.0 * w * h);
    // Identical pictures give an MSE of 0, which is reported as 99 rather than taking the log of
    // infinity; 65535 is the 16-bit peak.
    return mse <= 0 ? 99.0 : 10 * std::log10(65535.0 * 65535.0 / mse);
}

}  // namespace

int RunComponent(int argc, char** argv) {
    Options opt;
    std::string problem = ParseOptions(argc, argv, 2, {"--size", "--frames"}, {}, opt);
    uint32_t w = 1920, h = 1080, frames = 3;
    if (problem.empty() && opt.Has("--size")) problem = ParseSize("--size", opt.values["--size"], w, h);
    if (problem.empty() && opt.Has("--frames")) {
        problem = ParseNumber("--frames", opt.values["--frames"], 1, 1000, frames);
    }
    // Limits are checked only when parsing succeeded, so the first problem found is the one
    // reported.
    if (problem.empty() && (w < 256 || h < 120 || w > 8192 || h > 8192 || w % 2 != 0)) {
        problem = "the component codes even widths from 256x120 up to 8192x8192";
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        // Returns 2 for usage errors, which keeps them apart from the 1 returned for codec
        // failures.
        return 2;
    }

    // The base stub is registered before the component and is unregistered after it at the end.
    host::Component base = host::RegisterBaseCodecStub();
    host::Component component =
        host::RegisterComponent({host::FourCC("imco"), tarn::kCodecSubType, tarn::kCodecManufacturer},
                                &TARN_ComponentDispatch, &tarn::TarnResourceFile());

    // The source: full-range 16-bit A R G B, opaque.
    const int32_t rowBytes = int32_t(8 * w);
    Block source(size_t(rowBytes) * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const vogpic::Rgb c = vogpic::PictureRgb(x, y, w, h);
            uint8_t* p = source.data + size_t(y) * rowBytes + 8 * x;
            host::WriteBE16(p, 65535);
            host::WriteBE16(p + 2, uint16_t(std::lround(65535 * c.r)));
            host::WriteBE16(p + 4, uint16_t(std::lround(65535 * c.g)));
            host::WriteBE16(p + 6, uint16_t(std::lround(65535 * c.b)));
        }
    }
    const host::PixMap sourceMap = MapOf(source.data, host::FourCC("b64a"), w, h, rowBytes);

    std::printf("component round trips of a %ux%u \"b64a\" picture, %u frame(s) each\n", w, h, frames);
    std::printf("%-6s %-30s %10s %10s %10s %8s\n", "ID", "profile", "bytes", "enc fps", "dec fps", "PSNR");
    int failures = 0;
    for (uint32_t index = 1; index <= 5; ++index) {
        host::ComponentInstance instance = nullptr;
        host::OpenComponent(component, &instance);
        TarnCodecSettings settings = tarn::DefaultSettings();
        settings.profileIndex = index;
        settings.colorLevels = 0;  // the source is full range
        host::Handle record = host::NewHandle(tarn::kSettingsRecordSize);
        tarn::WriteSettingsRecord(settings, reinterpret_cast<uint8_t*>(*record));
        // The settings have to reach the instance before CompressImage runs; the record is
        // disposed right after the call.
        host::CallComponent(instance, int16_t(0x0D), record);
        host::DisposeHandle(record);

        host::ImageDescription description;
        description.width = int16_t(w);
        description.height = int16_t(h);
        std::vector<uint8_t> coded;
        host::ComponentResult result = host::noErr;
        const Clock::time_point encodeStart = Clock::now();
        // Stops at the first failing frame, so result holds that error.
        for (uint32_t f = 0; f < frames && result == host::noErr; ++f) {
            result = host::CompressImage(instance, &description, sourceMap, &coded);
        }
        const double encodeSeconds = Seconds(Clock::now() - encodeStart);

        Block decoded(size_t(rowBytes) * h);
        const host::PixMap decodedMap = MapOf(decoded.data, host::FourCC("b64a"), w, h, rowBytes);
        double decodeSeconds = 0;
        // Decoding is skipped after a failed encode, which leaves decodeSeconds at 0, but that row
        // prints the failure instead of a rate.
        if (result == host::noErr) {
            const Clock::time_point decodeStart = Clock::now();
            for (uint32_t f = 0; f < frames && result == host::noErr; ++f) {
                result = host::DecompressImage(instance, &description, coded.data(), int32_t(coded.size()),
                                               decodedMap);
            }
            decodeSeconds = Seconds(Clock::now() - decodeStart);
        }
        const char* name = tarn::ProfileOf(settings).name;
        if (result != host::noErr) {
            std::printf("%-6u %-30s failed with %d\n", 1269 + index, name, int(result));
            ++failures;
        } else {
            // PSNR compares the decoded buffer, as the last decode left it, with the source.
            std::printf("%-6u %-30s %10zu %10.1f %10.1f %8.2f\n", 1269 + index, name,
                        coded.size(), frames / encodeSeconds, frames / decodeSeconds,
                        Psnr(source.data, decoded.data, w, h));
        }
        // Each profile gets a fresh instance, so no settings carry over to the next profile.
        host::CloseComponent(instance);
    }
    host::UnregisterComponent(component);
    host::UnregisterBaseCodecStub(base);
    return failures == 0 ? 0 : 1;
}

}  // namespace vogdemo
