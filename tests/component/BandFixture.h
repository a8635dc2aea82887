// Pictures, host pixel maps and measures for the band tests: a picture known
// as full-range R'G'B' with alpha, written in each host layout the component
// takes, and the error of a decoded band against what the picture should give.
#ifndef VOG_TESTS_COMPONENT_BANDFIXTURE_H
#define VOG_TESTS_COMPONENT_BANDFIXTURE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "ComponentFixture.h"
#include "band/BandFormats.h"
#include "platform/CodecRecords.h"
#include "platform/FourCC.h"
#include "platform/ImageCompression.h"
#include "settings/CodecSettings.h"

namespace component_test {

struct Picture {
    int w = 0, h = 0;
    std::vector<double> r, g, b;  // full range, 0..1
    std::vector<uint8_t> alpha;
};

// Smooth colour with some texture, a hard-edged block, and alpha that ramps,
// holds both extremes and steps.
inline Picture MakePicture(int w, int h) {
    Picture p;
    p.w = w;
    p.h = h;
    const size_t n = size_t(w) * h;
    p.r.resize(n);
    p.g.resize(n);
    p.b.resize(n);
    p.alpha.resize(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            p.r[i] = 0.5 + 0.4 * std::sin(x / 37.0 + y / 53.0);
            p.g[i] = 0.5 + 0.4 * std::cos(x / 29.0 - y / 41.0);
            p.b[i] = 0.1 + 0.8 * double(x + y) / double(w + h);
            if (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2) p.r[i] = p.g[i] = p.b[i] = 0.9;
            uint8_t a = uint8_t(255 * x / std::max(1, w - 1));
            if (y < h / 8) a = 0;
            if (y >= h - h / 8) a = 255;
            if (x % 64 < 8 && y > h / 2) a = 128;
            p.alpha[i] = a;
        }
    }
    return p;
}

// Video-range Y'CbCr of a pixel on a scale of 0..1 (16..235 luma in 8-bit units).
struct YCbCr {
    double y, cb, cr;
};
inline YCbCr VideoYCbCr(double r, double g, double b) {
    const double rv = (16 + 219 * r) / 255, gv = (16 + 219 * g) / 255, bv = (16 + 219 * b) / 255;
    return {0.2126 * rv + 0.7152 * gv + 0.0722 * bv, -0.117 * rv - 0.394 * gv + 0.511 * bv + 0.5,
            0.511 * rv - 0.464 * gv - 0.047 * bv + 0.5};
}

inline uint16_t Round16(double v) { return uint16_t(std::clamp(std::lround(v), 0L, 65535L)); }
inline uint8_t Round8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// A pixel map over owned bytes, its first pixel `offset` bytes past a
// 16-byte boundary, with guard bytes around it that nothing may touch.
struct PixelBuffer {
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0xA5;
    std::vector<uint8_t> bytes;
    size_t start = 0;
    size_t length = 0;
    host::PixMap map = {};

    PixelBuffer(host::OSType format, int w, int h, int32_t rowBytes, size_t offset) {
        length = size_t(rowBytes) * h;
        bytes.assign(length + 2 * kGuard + 32, kGuardByte);
        const uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data()) + kGuard;
        start = size_t(((at + 15) & ~uintptr_t(15)) + offset - reinterpret_cast<uintptr_t>(bytes.data()));
        std::fill(bytes.begin() + start, bytes.begin() + start + length, 0);
        map.baseAddr = bytes.data() + start;
        map.rowBytes = rowBytes;
        map.bounds = {0, 0, int16_t(h), int16_t(w)};
        map.pixelFormat = format;
        map.pixelSize = int16_t(8 * tarn::BytesPerPixel(format));
    }
    uint8_t* Row(int y) { return bytes.data() + start + size_t(y) * map.rowBytes; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < start; ++i)
            if (bytes[i] != kGuardByte) return false;
        for (size_t i = start + length; i < bytes.size(); ++i)
            if (bytes[i] != kGuardByte) return false;
        return true;
    }
};

// The picture in a host layout. "b64a" carries full-range samples when
// `colorLevels` is 0 and video-range ones otherwise, as the settings say.
inline void WriteSource(const Picture& p, uint32_t colorLevels, PixelBuffer* out) {
    const host::OSType format = out->map.pixelFormat;
    for (int y = 0; y < p.h; ++y) {
        uint8_t* row = out->Row(y);
        for (int x = 0; x < p.w; ++x) {
            const size_t i = size_t(y) * p.w + x;
            const double c[3] = {p.r[i], p.g[i], p.b[i]};
            if (format == tarn::kPixelFormatARGB32) {
                row[4 * x] = p.alpha[i];
                for (int k = 0; k < 3; ++k) row[4 * x + 1 + k] = Round8(255 * c[k]);
            } else if (format == tarn::kPixelFormatB64a) {
                host::WriteBE16(row + 8 * x, uint16_t(p.alpha[i] * 257));
                for (int k = 0; k < 3; ++k) {
                    const double v = colorLevels == 0 ? 65535 * c[k] : 256 * (16 + 219 * c[k]);
                    host::WriteBE16(row + 8 * x + 2 + 2 * k, Round16(v));
                }
            }
        }
        if (format != tarn::kPixelFormat2vuy && format != tarn::kPixelFormatV216) continue;
        for (int x = 0; x + 1 < p.w; x += 2) {
            const size_t i = size_t(y) * p.w + x;
            const YCbCr a = VideoYCbCr(p.r[i], p.g[i], p.b[i]);
            const YCbCr b = VideoYCbCr(p.r[i + 1], p.g[i + 1], p.b[i + 1]);
            const double s[4] = {(a.cb + b.cb) / 2, a.y, (a.cr + b.cr) / 2, b.y};
            for (int k = 0; k < 4; ++k) {
                if (format == tarn::kPixelFormat2vuy) {
                    row[2 * x + k] = Round8(255 * s[k]);
                } else {
                    const uint16_t v = Round16(65535 * s[k]);
                    std::memcpy(row + 4 * x + 2 * k, &v, 2);
                }
            }
        }
    }
}

inline double PsnrOf(double squaredError, size_t count, double peak) {
    if (count == 0) return 0;
    const double mse = squaredError / double(count);
    return mse <= 0 ? 99.0 : 10 * std::log10(peak * peak / mse);
}

// PSNR of a decoded band's colour against the picture: "2vuy" bands on the
// 8-bit Y'CbCr scale, "b64a" bands as R'G'B' on a 0..1 scale (expanded to
// full range when `fullRange`, else at video levels).
inline double ColourPsnr(const Picture& p, PixelBuffer& band, bool fullRange) {
    double error = 0;
    size_t count = 0;
    const bool wide = band.map.pixelFormat == tarn::kPixelFormatB64a;
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* row = band.Row(y);
        for (int x = 0; x < p.w; ++x) {
            const size_t i = size_t(y) * p.w + x;
            if (wide) {
                const double c[3] = {p.r[i], p.g[i], p.b[i]};
                for (int k = 0; k < 3; ++k) {
                    const double v = host::ReadBE16(row + 8 * x + 2 + 2 * k);
                    const double got = fullRange ? v / 65535 : (v / 256 - 16) / 219;
                    error += (got - c[k]) * (got - c[k]);
                    ++count;
                }
            } else {
                const YCbCr t = VideoYCbCr(p.r[i], p.g[i], p.b[i]);
                const size_t pair = size_t(x / 2) * 4;
                const double luma = row[pair + 1 + 2 * (x & 1)];
                const double cb = row[pair];
                const double cr = row[pair + 2];
                error += (luma - 255 * t.y) * (luma - 255 * t.y);
                error += ((cb - 255 * t.cb) * (cb - 255 * t.cb) + (cr - 255 * t.cr) * (cr - 255 * t.cr)) / 2;
                count += 2;
            }
        }
    }
    return PsnrOf(error, count, wide ? 1.0 : 255.0);
}

// A decoded "b64a" band's alpha against the picture's: pixels that are not
// opaque, pixels off the raw alpha byte (A = a x 256), and the PSNR of A
// against a x 257 (a coded alpha frame is lossy).
struct AlphaFound {
    size_t notOpaque = 0;
    size_t wrongRaw = 0;
    double psnr = 0;
};
inline AlphaFound AlphaOf(const Picture& p, PixelBuffer& band) {
    AlphaFound found;
    double error = 0;
    for (int y = 0; y < p.h; ++y) {
        const uint8_t* row = band.Row(y);
        for (int x = 0; x < p.w; ++x) {
            const uint16_t a = host::ReadBE16(row + 8 * x);
            const uint8_t want = p.alpha[size_t(y) * p.w + x];
            found.notOpaque += a != 65535;
            found.wrongRaw += a != uint16_t(want << 8);
            error += (double(a) - want * 257.0) * (double(a) - want * 257.0);
        }
    }
    found.psnr = PsnrOf(error, size_t(p.w) * p.h, 65535);
    return found;
}

inline std::vector<uint8_t> SettingsBytes(uint32_t profileIndex, uint32_t alphaMode, uint32_t colorLevels) {
    TarnCodecSettings settings = tarn::DefaultSettings();
    settings.profileIndex = profileIndex;
    settings.alphaMode = alphaMode;
    settings.colorLevels = colorLevels;
    std::vector<uint8_t> bytes(tarn::kSettingsRecordSize);
    tarn::WriteSettingsRecord(settings, bytes.data());
    return bytes;
}

// Applies settings through the dispatcher, as a host restores stored ones.
inline host::ComponentResult ApplySettings(host::ComponentInstance instance, uint32_t profileIndex,
                                           uint32_t alphaMode, uint32_t colorLevels) {
    host::Handle handle = HandleWithBytes(SettingsBytes(profileIndex, alphaMode, colorLevels));
    const host::ComponentResult result = host::CallComponent(instance, int16_t(0x0D), handle);
    host::DisposeHandle(handle);
    return result;
}

inline host::ImageDescription DescriptionFor(int w, int h) {
    host::ImageDescription description;
    description.cType = host::FourCC("VogR");
    description.width = int16_t(w);
    description.height = int16_t(h);
    return description;
}

}  // namespace component_test

namespace component_test {

// A picture compressed by a fresh instance with the given settings.
struct Compressed {
    host::ImageDescription description;
    std::vector<uint8_t> bytes;
    host::ComponentResult result = 0;
};

inline Compressed CompressWith(host::ComponentInstance instance, const Picture& picture, host::OSType format,
                               uint32_t profileIndex, uint32_t alphaMode, uint32_t colorLevels = 1) {
    Compressed out;
    out.description = DescriptionFor(picture.w, picture.h);
    out.result = ApplySettings(instance, profileIndex, alphaMode, colorLevels);
    if (out.result != host::noErr) return out;
    PixelBuffer source(format, picture.w, picture.h, int32_t(picture.w * tarn::BytesPerPixel(format)), 0);
    WriteSource(picture, colorLevels, &source);
    out.result = host::CompressImage(instance, &out.description, source.map, &out.bytes);
    return out;
}

// A 16-byte aligned copy of coded bytes, `offset` bytes past the boundary.
struct HeldData {
    std::vector<uint8_t> storage;
    uint8_t* data = nullptr;
    HeldData(const std::vector<uint8_t>& bytes, size_t offset) : storage(bytes.size() + 32) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
        data = storage.data() + (((base + 15) & ~uintptr_t(15)) - base) + offset;
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    }
};

inline int32_t PackedRowBytes(host::OSType format, int w) {
    return int32_t((uint32_t(w) * tarn::BytesPerPixel(format) + 15) & ~15u);
}

}  // namespace component_test

#endif
