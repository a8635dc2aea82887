// A small test-side encoder for YCbCr 4:2:2 profiles: a generated picture,
// a floating-point DCT, a dead-zone quantiser matching the decoder's
// dequantisation, one quantiser scale per frame (the smallest that fits).
// It exists so that the decoder's round trips do not depend on the encoder
// engine's rate control.
#ifndef VOG_TESTS_DECODER_SIMPLEENCODER_H
#define VOG_TESTS_DECODER_SIMPLEENCODER_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Common/InputOutPutFormater/framework/ColorConversionDCT.h"
#include "support/FrameBuilder.h"
#include "transform/ZigZagTables.h"

namespace dectest {

// Planar 4:2:2 picture of `bits`-bit samples.
struct Picture422 {
    uint32_t width = 0, height = 0, bits = 8;
    std::vector<uint16_t> y, cb, cr;  // width x height, (width / 2) x height twice

    uint16_t Y(uint32_t x, uint32_t line) const { return y[size_t(std::min(line, height - 1)) * width + std::min(x, width - 1)]; }
    uint16_t C(const std::vector<uint16_t>& p, uint32_t x, uint32_t line) const {
        const uint32_t cw = width / 2;
        return p[size_t(std::min(line, height - 1)) * cw + std::min(x, cw - 1)];
    }
};

// Smooth shading, a few textures and hard edges, and mild noise: the kind of
// content whose error the PSNR floors are set on.
inline Picture422 NaturalPicture(uint32_t width, uint32_t height, uint32_t bits, uint32_t seed = 1) {
    Picture422 p;
    p.width = width, p.height = height, p.bits = bits;
    const uint32_t cw = width / 2;
    p.y.resize(size_t(width) * height);
    p.cb.resize(size_t(cw) * height);
    p.cr.resize(size_t(cw) * height);
    const double scale = double(1u << (bits - 8));
    uint32_t state = seed * 2654435761u + 1;
    auto noise = [&]() {
        state = state * 1664525u + 1013904223u;
        return double(int32_t(state >> 24) - 128) / 128.0;
    };
    for (uint32_t line = 0; line < height; ++line) {
        for (uint32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(line) / height;
            double lum = 60 + 120 * u * (1 - v) + 40 * std::sin(6.28 * (u * 3 + v * 2));
            if ((x / 64 + line / 48) % 5 == 0) lum += 18 * std::sin(x * 0.7) * std::cos(line * 0.45);
            if (x > width / 3 && x < width / 3 + width / 8 && line > height / 4) lum = 200;
            lum += 2.0 * noise();
            p.y[size_t(line) * width + x] = uint16_t(std::clamp(lum * scale, 16 * scale, 235 * scale));
        }
        for (uint32_t x = 0; x < cw; ++x) {
            const double u = double(x) / cw, v = double(line) / height;
            const double b = 128 + 50 * std::cos(3.0 * u + 2.0 * v) + noise();
            const double r = 128 + 45 * std::sin(4.0 * v - u) + ((x / 40) % 3 == 0 ? 20 : 0);
            p.cb[size_t(line) * cw + x] = uint16_t(std::clamp(b * scale, 16 * scale, 240 * scale));
            p.cr[size_t(line) * cw + x] = uint16_t(std::clamp(r * scale, 16 * scale, 240 * scale));
        }
    }
    return p;
}

// The decoder's dequantisation shift for the profile.
inline unsigned DequantShift(const vog::struct_vc_id& e) {
    if (e.compressionID == 1271 || HeaderKindOf(e) == HeaderKind::RGB444) return 5;
    return e.bitDepth == 10 ? 3 : 5;
}

// Orthonormal 8x8 DCT of signed samples, natural order 8u + v (u vertical).
inline void ForwardDCT(const double in[64], double out[64]) {
    static double basis[8][8];
    static bool ready = false;
    if (!ready) {
        for (int u = 0; u < 8; ++u)
            for (int i = 0; i < 8; ++i)
                basis[u][i] = (u == 0 ? std::sqrt(0.125) : 0.5) * std::cos((2 * i + 1) * u * 3.14159265358979323846 / 16);
        ready = true;
    }
    double tmp[64];
    for (int i = 0; i < 8; ++i)
        for (int v = 0; v < 8; ++v) {
            double s = 0;
            for (int j = 0; j < 8; ++j) s += basis[v][j] * in[8 * i + j];
            tmp[8 * i + v] = s;
        }
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            double s = 0;
            for (int i = 0; i < 8; ++i) s += basis[u][i] * tmp[8 * i + v];
            out[8 * u + v] = s;
        }
}

class SimpleEncoder {
public:
    // The picture must be the profile's coded raster (width x frame lines).
    SimpleEncoder(const vog::struct_vc_id& entry, const Picture422& picture) : e_(entry), pic_(picture) {
        for (int i = 0; i < 64; ++i) {
            lumaW_[vog::DCT_ZigZag1[i]] = entry.lumaWeights[i];
            chromaW_[vog::DCT_ZigZag1[i]] = entry.chromaWeights[i];
        }
    }

    // Levels of macroblock m of row r of picture k at scale q.
    MacroblockLevels Macroblock(uint32_t k, uint32_t r, uint32_t m, uint32_t q) const {
        MacroblockLevels mb;
        mb.q = q;
        mb.blocks.resize(8);
        // Bitstream order: Y TL, Y TR, Cb top, Cr top, Y BL, Y BR, Cb bottom, Cr bottom.
        const int half[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        const int side[8] = {0, 1, 0, 0, 0, 1, 0, 0};
        const int comp[8] = {0, 0, 1, 2, 0, 0, 1, 2};
        for (int b = 0; b < 8; ++b) {
            double samples[64];
            for (int i = 0; i < 8; ++i) {
                const uint32_t line = PictureLine(k, r * 16 + half[b] * 8 + i);
                for (int j = 0; j < 8; ++j) {
                    uint16_t s;
                    if (comp[b] == 0) s = pic_.Y(m * 16 + side[b] * 8 + j, line);
                    else s = pic_.C(comp[b] == 1 ? pic_.cb : pic_.cr, m * 8 + j, line);
                    samples[8 * i + j] = double(s) - double(1u << (pic_.bits - 1));
                }
            }
            Quantise(samples, comp[b] == 0 ? lumaW_ : chromaW_, q, mb.blocks[b]);
        }
        return mb;
    }

    // Encodes into the frame with the smallest scale that fits; the scale
    // used, or 0 when none does.
    uint32_t Encode(vogtest::CodedFrame& f) const {
        static const uint32_t kScales[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 256, 512, 1023};
        for (uint32_t q : kScales) {
            const bool ok = BuildFrame(f, [&](uint32_t k, uint32_t r) {
                std::vector<MacroblockLevels> row;
                for (uint32_t m = 0; m < f.formatter.mbColumns; ++m) row.push_back(Macroblock(k, r, m, q));
                return row;
            });
            if (ok) return q;
        }
        return 0;
    }

private:
    uint32_t PictureLine(uint32_t k, uint32_t line) const {
        return e_.onePicture == 1 ? line : 2 * line + k;  // two-field frames: field k's lines
    }

    void Quantise(const double samples[64], const uint32_t* weights, uint32_t q, BlockLevels& out) const {
        double c[64];
        ForwardDCT(samples, c);
        QuantiseCoefficients(e_, c, weights, q, out);
    }

public:
    // Dead-zone quantisation of natural-order coefficients into scan-order levels.
    static void QuantiseCoefficients(const vog::struct_vc_id& e_, const double c[64], const uint32_t* weights,
                                     uint32_t q, BlockLevels& out) {
        const long dcLimit = e_.bitDepth == 8 ? 1016 : 4088;
        out.dc = int16_t(std::clamp(std::lround(c[0]), -dcLimit, dcLimit));
        const unsigned s = DequantShift(e_);
        const long maxLevel = e_.bitDepth == 8 ? 1024 : 4096;
        for (int nat = 1; nat < 64; ++nat) {
            const int z = vog::DCT_ZigZag1[nat];
            const double w = double(weights[z]) * q;
            long level = long(std::floor(std::fabs(c[nat]) * double(1u << s) / w));
            level = std::min(level, maxLevel);
            out.ac[z] = int16_t(c[nat] < 0 ? -level : level);
        }
    }

private:
    const vog::struct_vc_id& e_;
    const Picture422& pic_;
    uint32_t lumaW_[64] = {};
    uint32_t chromaW_[64] = {};
};

// Planar 4:4:4 RGB picture of 10-bit video-range codes.
struct PictureRGB {
    uint32_t width = 0, height = 0;
    std::vector<uint16_t> plane[3];  // R, G, B
    uint16_t At(int c, uint32_t x, uint32_t line) const {
        return plane[c][size_t(std::min(line, height - 1)) * width + std::min(x, width - 1)];
    }
};

inline PictureRGB NaturalPictureRGB(uint32_t width, uint32_t height) {
    const Picture422 ycc = NaturalPicture(width, height, 10);
    PictureRGB p;
    p.width = width, p.height = height;
    for (auto& pl : p.plane) pl.resize(size_t(width) * height);
    for (uint32_t line = 0; line < height; ++line)
        for (uint32_t x = 0; x < width; ++x) {
            const double y = (ycc.Y(x, line) - 64) / 876.0;
            const double cb = (ycc.C(ycc.cb, x / 2, line) - 512) / 896.0, cr = (ycc.C(ycc.cr, x / 2, line) - 512) / 896.0;
            const double rgb[3] = {y + 1.5748 * cr, y - 0.1873 * cb - 0.4681 * cr, y + 1.8556 * cb};
            for (int c = 0; c < 3; ++c)
                p.plane[c][size_t(line) * width + x] = uint16_t(std::lround(64 + 876 * std::clamp(rgb[c], 0.0, 1.0)));
        }
    return p;
}

// RGB-coded 4:4:4 frames: twelve blocks per macroblock; with `colourTransform`
// each macroblock whose converted coefficients need no clamp is coded as
// YCbCr (header flag 1), the others as RGB.
class SimpleEncoder444 {
public:
    SimpleEncoder444(const vog::struct_vc_id& entry, const PictureRGB& picture, bool colourTransform)
        : e_(entry), pic_(picture), colour_(colourTransform) {
        for (int i = 0; i < 64; ++i) weights_[vog::DCT_ZigZag1[i]] = entry.lumaWeights[i];
    }

    MacroblockLevels Macroblock(uint32_t r, uint32_t m, uint32_t q) const {
        MacroblockLevels mb;
        mb.q = q;
        mb.blocks.resize(12);
        std::vector<int16_t> coefs(12 * 64), converted(12 * 64);
        for (int b = 0; b < 12; ++b) {
            const int half = b / 6, c = (b % 6) / 2, side = b % 2;
            double samples[64], out[64];
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j)
                    samples[8 * i + j] = double(pic_.At(c, m * 16 + side * 8 + j, r * 16 + half * 8 + i)) - 512.0;
            ForwardDCT(samples, out);
            for (int k = 0; k < 64; ++k) coefs[64 * b + k] = int16_t(std::lround(out[k]));
        }
        const std::vector<int16_t>* use = &coefs;
        if (colour_) {
            _zelBool clamped = 0;
            vog::BaseColorConversionDCT().RGB2YCbCr_enc(coefs.data(), converted.data(), 1, &clamped);
            if (!clamped) {
                use = &converted;
                mb.flag = 1;
            }
        }
        for (int b = 0; b < 12; ++b) {
            double c[64];
            for (int k = 0; k < 64; ++k) c[k] = (*use)[64 * b + k];
            SimpleEncoder::QuantiseCoefficients(e_, c, weights_, q, mb.blocks[b]);
        }
        return mb;
    }

    uint32_t Encode(vogtest::CodedFrame& f) const {
        static const uint32_t kScales[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 64, 128, 512};
        for (uint32_t q : kScales) {
            const bool ok = BuildFrame(f, [&](uint32_t, uint32_t r) {
                std::vector<MacroblockLevels> row;
                for (uint32_t m = 0; m < f.formatter.mbColumns; ++m) row.push_back(Macroblock(r, m, q));
                return row;
            });
            if (ok) return q;
        }
        return 0;
    }

private:
    const vog::struct_vc_id& e_;
    const PictureRGB& pic_;
    bool colour_;
    uint32_t weights_[64] = {};
};

}  // namespace dectest

#endif
