// Decoding through the C interface for the decoder tests: handle set-up,
// guarded destination buffers and picture comparison.
#ifndef VOG_TESTS_DECODER_DECODEHARNESS_H
#define VOG_TESTS_DECODER_DECODEHARNESS_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "support/SimpleEncoder.h"
#include "VOG_SDK.h"

namespace dectest {

struct DecoderDeleter {
    void operator()(_VOG_Decoder* d) const { VOG_DeleteDecoder(d); }
};
using DecoderHandle = std::unique_ptr<_VOG_Decoder, DecoderDeleter>;

struct DecodeSetup {
    uint32_t id = 1238;
    uint32_t width = 0, height = 0;  // resolution-independent IDs
    uint32_t colorVolume = 1;
    uint32_t bitDepth = 0;
    uint32_t componentType = 0x1;
    uint32_t order = 1;
    uint32_t fieldOrder = 64;
    uint32_t widthSource = 1;
    uint32_t gap = 0;
    uint32_t rowBytes = 0;
    uint32_t threads = 1;
    uint32_t resolution = 1;
};

inline VOG_CompressedParams_t CompressedOf(const DecodeSetup& s) {
    VOG_CompressedParams_t c;
    VOG_MakeCompressedParamsRI(&c, s.id, s.width, s.height, s.colorVolume, s.bitDepth);
    return c;
}

inline int32_t MakeDecoder(const DecodeSetup& s, DecoderHandle& out) {
    VOG_Initialize();
    VOG_CompressedParams_t c = CompressedOf(s);
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, s.componentType, s.order, s.fieldOrder, s.widthSource, s.gap, s.rowBytes);
    VOG_DecodeOperationParams_t o;
    VOG_MakeDecodeOperationParams(&o, s.resolution, s.threads);
    _VOG_Decoder* d = nullptr;
    const int32_t status = VOG_CreateDecoder(&c, &u, &o, &d);
    out.reset(status == 0 ? d : nullptr);
    return status;
}

inline uint32_t OutputBytes(const DecodeSetup& s) {
    VOG_CompressedParams_t c = CompressedOf(s);
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, s.componentType, s.order, s.fieldOrder, s.widthSource, s.gap, s.rowBytes);
    return VOG_GetUncompressedBufferSize(&c, &u, s.resolution);
}

// A 16-byte aligned destination with guard bytes on both sides.
class GuardedOutput {
public:
    static constexpr size_t kGuard = 256;
    static constexpr uint8_t kGuardByte = 0x5A;
    explicit GuardedOutput(size_t bytes, uint8_t fill = 0) : raw_(bytes + 2 * kGuard + 16, kGuardByte), bytes_(bytes) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(raw_.data()) + kGuard;
        offset_ = kGuard + (16 - a % 16) % 16;
        std::memset(data(), fill, bytes);
    }
    uint8_t* data() { return raw_.data() + offset_; }
    const uint8_t* data() const { return raw_.data() + offset_; }
    size_t size() const { return bytes_; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < raw_.size(); ++i)
            if ((i < offset_ || i >= offset_ + bytes_) && raw_[i] != kGuardByte) return false;
        return true;
    }

private:
    std::vector<uint8_t> raw_;
    size_t bytes_;
    size_t offset_ = 0;
};

// One decode of `frame` by a fresh decoder into a guarded buffer prefilled
// with `fill`: the two statuses, whether the guards held, and the bytes.
struct GuardedDecode {
    int32_t created = -1, decoded = -1;
    bool guardsIntact = false;
    std::vector<uint8_t> bytes;
};
inline GuardedDecode DecodeGuarded(const DecodeSetup& s, const std::vector<uint8_t>& frame, uint8_t fill) {
    GuardedDecode r;
    DecoderHandle d;
    r.created = MakeDecoder(s, d);
    if (r.created != 0) return r;
    GuardedOutput out(OutputBytes(s), fill);
    r.decoded = VOG_DecodeFrame(d.get(), frame.data(), out.data(), uint32_t(frame.size()), uint32_t(out.size()));
    if (r.decoded != 0) return r;
    r.guardsIntact = out.GuardsIntact();
    r.bytes.assign(out.data(), out.data() + out.size());
    return r;
}

// PSNR of 8-bit samples against a reference in 8-bit units.
inline double Psnr(const std::vector<double>& a, const std::vector<double>& b) {
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i) se += (a[i] - b[i]) * (a[i] - b[i]);
    if (se == 0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

// The picture's samples (8-bit units) in interleaved Y0 Cb Y1 Cr order, for
// `lines` frame lines from `first`, every `step`-th line, every `xstep`-th
// pixel pair.
inline std::vector<double> ReferenceYCbCr(const Picture422& p, uint32_t width) {
    std::vector<double> v;
    v.reserve(size_t(p.height) * ((width + 1) / 2) * 4);
    const double scale = 1.0 / double(1u << (p.bits - 8));
    for (uint32_t line = 0; line < p.height; ++line)
        for (uint32_t x = 0; x + 1 < width + 1 && x < width; x += 2) {
            v.push_back(p.Y(x, line) * scale);
            v.push_back(p.C(p.cb, x / 2, line) * scale);
            v.push_back(p.Y(x + 1, line) * scale);
            v.push_back(p.C(p.cr, x / 2, line) * scale);
        }
    return v;
}

// Interleaved 8-bit Y0 Cb Y1 Cr output as samples.
inline std::vector<double> OutputYCbCr(const uint8_t* out, uint32_t width, uint32_t lines, uint32_t rowBytes) {
    std::vector<double> v;
    v.reserve(size_t(lines) * ((width + 1) / 2) * 4);
    for (uint32_t line = 0; line < lines; ++line)
        for (uint32_t x = 0; x < width; x += 2)
            for (int c = 0; c < 4; ++c) v.push_back(out[size_t(line) * rowBytes + 2 * x + c]);
    return v;
}

}  // namespace dectest

#endif
