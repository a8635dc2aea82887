// A generated picture that looks natural enough to exercise a coder: smooth
// gradients, hard edges, a fine texture, a zone of rising frequency and a
// little noise. Header-only so that tests, demos and benchmarks share it.
// Samples come as normalised Y', Cb, Cr (0..1, chroma centred on 0.5) or
// R', G', B'; packers write them into the interleaved client layouts.
#ifndef VOG_TOOLS_TESTPICTURE_H
#define VOG_TOOLS_TESTPICTURE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vogpic {

struct Rgb {
    double r, g, b;
};
struct Ycc {
    double y, cb, cr;
};

inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// The picture at pixel (x, y) of a w x h frame, in R'G'B' 0..1.
inline Rgb PictureRgb(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t seed = 1) {
    const double u = (x + 0.5) / w, v = (y + 0.5) / h;
    // Sky-like gradient.
    Rgb c{0.25 + 0.5 * u, 0.35 + 0.3 * (1 - v), 0.55 + 0.35 * v};
    // A hard-edged disc and a bar.
    const double dx = u - 0.3, dy = v - 0.45;
    if (dx * dx + dy * dy < 0.03) c = {0.85, 0.55 + 0.2 * u, 0.15};
    if (u > 0.62 && u < 0.7 && v > 0.1) c = {0.08, 0.1, 0.12};
    // Woven texture in the lower right.
    if (u > 0.5 && v > 0.6) {
        const double t = 0.5 + 0.25 * std::sin(x * 0.9) * std::cos(y * 1.3);
        c = {0.3 + 0.4 * t, 0.25 + 0.3 * t, 0.2 + 0.2 * t};
    }
    // A zone plate in the lower left: frequency rising to the sampling limit.
    if (u < 0.35 && v > 0.65) {
        const double px = x - 0.175 * w, py = y - 0.825 * h;
        const double t = 0.5 + 0.45 * std::cos((px * px + py * py) * 3.14159 / (0.7 * w));
        c = {t, t, t};
    }
    // Fine noise everywhere, like sensor grain.
    const double n = (int(Hash(x, y, seed) & 0xFF) - 128) / 128.0 * 0.02;
    c.r = std::clamp(c.r + n, 0.0, 1.0);
    c.g = std::clamp(c.g + n, 0.0, 1.0);
    c.b = std::clamp(c.b + n, 0.0, 1.0);
    return c;
}

// Rec.709 Y'CbCr, Y' 0..1, chroma 0..1 centred on 0.5.
inline Ycc ToYcc(const Rgb& c) {
    const double yy = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    return {yy, 0.5 + (c.b - yy) / 1.8556, 0.5 + (c.r - yy) / 1.5748};
}

// Video-range code of a normalised sample at `bits` bits.
inline uint32_t LumaCode(double y, int bits) {
    const double scale = double(1u << (bits - 8));
    return uint32_t(std::lround((16 + 219 * std::clamp(y, 0.0, 1.0)) * scale));
}
inline uint32_t ChromaCode(double c, int bits) {
    const double scale = double(1u << (bits - 8));
    return uint32_t(std::lround((128 + 224 * (std::clamp(c, 0.0, 1.0) - 0.5)) * scale));
}

// Luma and chroma codes of one 4:2:2 pixel pair (chroma of the pair's average).
struct Pair422 {
    uint32_t y0, y1, cb, cr;
};
template <class Source>
Pair422 PairAt(const Source& at, uint32_t x, uint32_t y, uint32_t w, int bits) {
    const Ycc a = ToYcc(at(x, y));
    const Ycc b = ToYcc(at(std::min(x + 1, w - 1), y));
    return {LumaCode(a.y, bits), LumaCode(b.y, bits), ChromaCode((a.cb + b.cb) / 2, bits),
            ChromaCode((a.cr + b.cr) / 2, bits)};
}

inline void StoreLE16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Client layouts the packers write.
enum class Layout {
    YCbCr8_Y0CbY1Cr,   // 8-bit 4:2:2, order 1
    YCbCr8_CbY0CrY1,   // 8-bit 4:2:2, order 2
    YCbCr16_10_6,      // 16-bit words, 10 bits at the top, order 2
    YCbCr16_12_4,      // 16-bit words, 12 bits at the top, order 2
    V210,              // Cb Y0 Cr Y1 in 32-bit words of three 10-bit samples
    YCbCr10_2_8,       // a 2-bit plane then the 8-bit image, order 2
    YCbCr2_14,         // signed 2.14 words, order 2
    ARGB8,             // 8-bit A R G B
    BGRA8,             // 8-bit B G R A
    ARGB16_10_6,       // 16-bit words, 10 bits at the top
    ARGB16_12_4,       // 16-bit words, 12 bits at the top
    ARGB2_14,          // signed 2.14 words
    ARGB16,            // 16-bit words, full range
    YCbCr444_2_14,     // signed 2.14 Y Cb Cr words, three per pixel
    YCbCr444_8,        // 8-bit Y Cb Cr, three per pixel
    YCbCr444_16_10_6,  // 16-bit Y Cb Cr words, 10 bits at the top
    YCbCr444_16_12_4,  // 16-bit Y Cb Cr words, 12 bits at the top
};

// Bits a sample of a 4:4:4 Y Cb Cr code layout, 0 for any other layout.
inline int YCbCr444Bits(Layout layout) {
    return layout == Layout::YCbCr444_8 ? 8 : layout == Layout::YCbCr444_16_10_6 ? 10
                                         : layout == Layout::YCbCr444_16_12_4 ? 12 : 0;
}

// How the SDK's uncompressed-buffer record names each layout.
struct LayoutInfo {
    const char* name;
    Layout layout;
    uint32_t componentType;  // DF_ComponentType_t
    uint32_t order;          // public component order
};

inline const LayoutInfo* LayoutInfos(size_t* count) {
    static const LayoutInfo infos[] = {
        {"yuyv8", Layout::YCbCr8_Y0CbY1Cr, 0x1, 1},      {"uyvy8", Layout::YCbCr8_CbY0CrY1, 0x1, 2},
        {"yuv16", Layout::YCbCr16_10_6, 0x4, 2},          {"v210", Layout::V210, 0x400, 2},
        {"yuv2+8", Layout::YCbCr10_2_8, 0x40, 2},         {"yuv2.14", Layout::YCbCr2_14, 0x8, 2},
        {"yuv12", Layout::YCbCr16_12_4, 0x20000, 2},      {"argb8", Layout::ARGB8, 0x1, 4},
        {"bgra8", Layout::BGRA8, 0x1, 8},                 {"argb16", Layout::ARGB16_10_6, 0x4, 4},
        {"argb2.14", Layout::ARGB2_14, 0x8, 4},           {"argbs16", Layout::ARGB16, 0x10, 4},
        {"argb12", Layout::ARGB16_12_4, 0x20000, 4},
    };
    *count = sizeof infos / sizeof infos[0];
    return infos;
}

inline const LayoutInfo* FindLayout(const char* name) {
    size_t n = 0;
    const LayoutInfo* infos = LayoutInfos(&n);
    for (size_t i = 0; i < n; ++i)
        if (std::string_view(infos[i].name) == std::string_view(name)) return &infos[i];
    return nullptr;
}

// Colour-volume flag of the compressed record that goes with a layout.
inline uint32_t VolumeFlag(const LayoutInfo& l) { return l.order == 1 || l.order == 2 || l.order == 0x2000 ? 1u : 2u; }

// Bytes of one line of the layout at width w (the 2-bit plane not counted).
inline size_t LineBytes(Layout layout, uint32_t w) {
    switch (layout) {
        case Layout::YCbCr8_Y0CbY1Cr:
        case Layout::YCbCr8_CbY0CrY1:
        case Layout::YCbCr10_2_8: return size_t(w) * 2;
        case Layout::YCbCr16_10_6:
        case Layout::YCbCr16_12_4:
        case Layout::YCbCr2_14: return size_t(w) * 4;
        case Layout::V210: return size_t((w + 47) / 48) * 128;
        case Layout::ARGB8:
        case Layout::BGRA8: return size_t(w) * 4;
        case Layout::YCbCr444_2_14:
        case Layout::YCbCr444_16_10_6:
        case Layout::YCbCr444_16_12_4: return size_t(w) * 6;
        case Layout::YCbCr444_8: return size_t(w) * 3;
        default: return size_t(w) * 8;
    }
}

// Writes the pixels at(x, y) (R'G'B' 0..1) of a w x lines picture into `out`
// (rowBytes per line; the split layout's 2-bit plane of rowBytes / 4 per line
// precedes the image).
template <class Source>
void PackFrom(Layout layout, uint32_t w, uint32_t lines, size_t rowBytes, uint8_t* out, const Source& at) {
    for (uint32_t y = 0; y < lines; ++y) {
        uint8_t* row = out + size_t(y) * rowBytes;
        switch (layout) {
            case Layout::YCbCr8_Y0CbY1Cr:
            case Layout::YCbCr8_CbY0CrY1:
                for (uint32_t x = 0; x + 1 < w + 1; x += 2) {
                    const Pair422 p = PairAt(at, x, y, w, 8);
                    uint8_t* q = row + 2 * size_t(x);
                    if (layout == Layout::YCbCr8_Y0CbY1Cr) {
                        q[0] = uint8_t(p.y0), q[1] = uint8_t(p.cb), q[2] = uint8_t(p.y1), q[3] = uint8_t(p.cr);
                    } else {
                        q[0] = uint8_t(p.cb), q[1] = uint8_t(p.y0), q[2] = uint8_t(p.cr), q[3] = uint8_t(p.y1);
                    }
                }
                break;
            case Layout::YCbCr16_10_6:
            case Layout::YCbCr16_12_4: {
                const int bits = layout == Layout::YCbCr16_10_6 ? 10 : 12;
                for (uint32_t x = 0; x < w; x += 2) {
                    const Pair422 p = PairAt(at, x, y, w, bits);
                    uint8_t* q = row + 4 * size_t(x);
                    StoreLE16(q + 0, p.cb << (16 - bits));
                    StoreLE16(q + 2, p.y0 << (16 - bits));
                    StoreLE16(q + 4, p.cr << (16 - bits));
                    StoreLE16(q + 6, p.y1 << (16 - bits));
                }
                break;
            }
            case Layout::YCbCr2_14:
                for (uint32_t x = 0; x < w; x += 2) {
                    const Ycc a = ToYcc(at(x, y)), b = ToYcc(at(std::min(x + 1, w - 1), y));
                    auto fix = [](double v) { return uint32_t(uint16_t(int16_t(std::lround(v * 16384)))); };
                    uint8_t* q = row + 4 * size_t(x);
                    StoreLE16(q + 0, fix((a.cb + b.cb) / 2 - 0.5));
                    StoreLE16(q + 2, fix(a.y));
                    StoreLE16(q + 4, fix((a.cr + b.cr) / 2 - 0.5));
                    StoreLE16(q + 6, fix(b.y));
                }
                break;
            case Layout::V210: {
                std::vector<uint32_t> samples;
                samples.reserve(size_t(w) * 2 + 12);
                for (uint32_t x = 0; x < w; x += 2) {
                    const Pair422 p = PairAt(at, x, y, w, 10);
                    samples.insert(samples.end(), {p.cb, p.y0, p.cr, p.y1});
                }
                while (samples.size() % 3) samples.push_back(0);
                for (size_t i = 0; i < samples.size() / 3 && 4 * i + 4 <= rowBytes; ++i)
                    StoreLE32(row + 4 * i, samples[3 * i] | samples[3 * i + 1] << 10 | samples[3 * i + 2] << 20);
                break;
            }
            case Layout::YCbCr10_2_8: {
                // The 2-bit plane comes first, the 8-bit image behind it.
                uint8_t* plane = out + size_t(y) * (rowBytes / 4);
                uint8_t* image = out + size_t(lines) * (rowBytes / 4) + size_t(y) * rowBytes;
                for (uint32_t x = 0; x < w; x += 2) {
                    const Pair422 p = PairAt(at, x, y, w, 10);
                    const uint32_t s[4] = {p.cb, p.y0, p.cr, p.y1};
                    for (int i = 0; i < 4; ++i) {
                        const size_t k = 2 * size_t(x) + i;
                        image[k] = uint8_t(s[i] >> 2);
                        const int shift = 2 * int(k % 4);
                        plane[k / 4] = uint8_t((plane[k / 4] & ~(3 << shift)) | (s[i] & 3) << shift);
                    }
                }
                break;
            }
            default:
                for (uint32_t x = 0; x < w; ++x) {
                    const Rgb c = at(x, y);
                    const double rgb[3] = {c.r, c.g, c.b};
                    if (layout == Layout::ARGB8 || layout == Layout::BGRA8) {
                        uint8_t* q = row + 4 * size_t(x);
                        auto code = [](double v) { return uint8_t(std::lround(16 + 219 * v)); };
                        if (layout == Layout::ARGB8) {
                            q[0] = 255, q[1] = code(rgb[0]), q[2] = code(rgb[1]), q[3] = code(rgb[2]);
                        } else {
                            q[0] = code(rgb[2]), q[1] = code(rgb[1]), q[2] = code(rgb[0]), q[3] = 255;
                        }
                        continue;
                    }
                    if (const int bits = YCbCr444Bits(layout)) {
                        const Ycc c3 = ToYcc(c);
                        const uint32_t codes[3] = {LumaCode(c3.y, bits), ChromaCode(c3.cb, bits),
                                                   ChromaCode(c3.cr, bits)};
                        for (int i = 0; i < 3; ++i) {
                            if (bits == 8) row[3 * size_t(x) + i] = uint8_t(codes[i]);
                            else StoreLE16(row + 6 * size_t(x) + 2 * i, codes[i] << (16 - bits));
                        }
                        continue;
                    }
                    if (layout == Layout::YCbCr444_2_14) {
                        // Rec.709 from the picture's R'G'B'; luma 0..1 and colour difference -0.5..0.5.
                        const double yv = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
                        const double ycc[3] = {yv, (rgb[2] - yv) / 1.8556, (rgb[0] - yv) / 1.5748};
                        for (int i = 0; i < 3; ++i)
                            StoreLE16(row + 6 * size_t(x) + 2 * i, uint16_t(int16_t(std::lround(ycc[i] * 16384))));
                        continue;
                    }
                    uint8_t* q = row + 8 * size_t(x);
                    for (int i = 0; i < 4; ++i) {
                        const double v = i == 0 ? 1.0 : rgb[i - 1];
                        uint32_t word;
                        switch (layout) {
                            case Layout::ARGB16_10_6: word = LumaCode(v, 10) << 6; break;
                            case Layout::ARGB16_12_4: word = LumaCode(v, 12) << 4; break;
                            case Layout::ARGB2_14: word = uint16_t(int16_t(std::lround(v * 16384))); break;
                            default: word = uint32_t(std::lround(v * 65535)); break;
                        }
                        StoreLE16(q + 2 * i, word);
                    }
                }
                break;
        }
    }
}

// Rec.709 R'G'B' of a Y'CbCr sample (the inverse of ToYcc).
inline Rgb FromYcc(const Ycc& c) {
    const double r = c.y + 1.5748 * (c.cr - 0.5), b = c.y + 1.8556 * (c.cb - 0.5);
    return {r, (c.y - 0.2126 * r - 0.0722 * b) / 0.7152, b};
}

// Normalised samples of video-range codes at `bits` bits (inverse of LumaCode, ChromaCode).
inline double LumaValue(uint32_t code, int bits) { return (code / double(1u << (bits - 8)) - 16) / 219; }
inline double ChromaValue(uint32_t code, int bits) { return (code / double(1u << (bits - 8)) - 128) / 224 + 0.5; }

inline uint32_t LoadLE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t LoadLE32(const uint8_t* p) { return LoadLE16(p) | LoadLE16(p + 2) << 16; }
inline double Fixed214(uint32_t word) { return int16_t(uint16_t(word)) / 16384.0; }

// The inverse of PackFrom: hands `put(x, y, rgb)` every pixel of a w x lines
// picture in `layout` (R'G'B' 0..1, not clamped; a 4:2:2 pair shares its
// chroma).
template <class Sink>
void UnpackTo(Layout layout, uint32_t w, uint32_t lines, size_t rowBytes, const uint8_t* in, const Sink& put) {
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* row = in + size_t(y) * rowBytes;
        // One 4:2:2 pair from its codes (Cb, Y0, Cr, Y1) at `bits` bits.
        auto pair = [&](uint32_t x, uint32_t cb, uint32_t y0, uint32_t cr, uint32_t y1, int bits) {
            const double b = ChromaValue(cb, bits), r = ChromaValue(cr, bits);
            put(x, y, FromYcc({LumaValue(y0, bits), b, r}));
            if (x + 1 < w) put(x + 1, y, FromYcc({LumaValue(y1, bits), b, r}));
        };
        switch (layout) {
            case Layout::YCbCr8_Y0CbY1Cr:
            case Layout::YCbCr8_CbY0CrY1:
                for (uint32_t x = 0; x < w; x += 2) {
                    const uint8_t* q = row + 2 * size_t(x);
                    if (layout == Layout::YCbCr8_Y0CbY1Cr) pair(x, q[1], q[0], q[3], q[2], 8);
                    else pair(x, q[0], q[1], q[2], q[3], 8);
                }
                break;
            case Layout::YCbCr16_10_6:
            case Layout::YCbCr16_12_4: {
                const int bits = layout == Layout::YCbCr16_10_6 ? 10 : 12;
                for (uint32_t x = 0; x < w; x += 2) {
                    const uint8_t* q = row + 4 * size_t(x);
                    pair(x, LoadLE16(q) >> (16 - bits), LoadLE16(q + 2) >> (16 - bits), LoadLE16(q + 4) >> (16 - bits),
                         LoadLE16(q + 6) >> (16 - bits), bits);
                }
                break;
            }
            case Layout::YCbCr2_14:
                for (uint32_t x = 0; x < w; x += 2) {
                    const uint8_t* q = row + 4 * size_t(x);
                    const double cb = Fixed214(LoadLE16(q)) + 0.5, cr = Fixed214(LoadLE16(q + 4)) + 0.5;
                    put(x, y, FromYcc({Fixed214(LoadLE16(q + 2)), cb, cr}));
                    if (x + 1 < w) put(x + 1, y, FromYcc({Fixed214(LoadLE16(q + 6)), cb, cr}));
                }
                break;
            case Layout::V210:
                for (uint32_t x = 0; x < w; x += 2) {
                    uint32_t s[4];
                    for (uint32_t i = 0; i < 4; ++i) {
                        const size_t k = 2 * size_t(x) + i;
                        s[i] = LoadLE32(row + 4 * (k / 3)) >> (10 * (k % 3)) & 0x3FF;
                    }
                    pair(x, s[0], s[1], s[2], s[3], 10);
                }
                break;
            case Layout::YCbCr10_2_8: {
                const uint8_t* plane = in + size_t(y) * (rowBytes / 4);
                const uint8_t* image = in + size_t(lines) * (rowBytes / 4) + size_t(y) * rowBytes;
                for (uint32_t x = 0; x < w; x += 2) {
                    uint32_t s[4];
                    for (uint32_t i = 0; i < 4; ++i) {
                        const size_t k = 2 * size_t(x) + i;
                        s[i] = uint32_t(image[k]) << 2 | (plane[k / 4] >> (2 * (k % 4)) & 3);
                    }
                    pair(x, s[0], s[1], s[2], s[3], 10);
                }
                break;
            }
            case Layout::ARGB8:
            case Layout::BGRA8:
                for (uint32_t x = 0; x < w; ++x) {
                    const uint8_t* q = row + 4 * size_t(x);
                    const bool argb = layout == Layout::ARGB8;
                    put(x, y, Rgb{LumaValue(argb ? q[1] : q[2], 8), LumaValue(q[argb ? 2 : 1], 8),
                                  LumaValue(argb ? q[3] : q[0], 8)});
                }
                break;
            case Layout::YCbCr444_8:
            case Layout::YCbCr444_16_10_6:
            case Layout::YCbCr444_16_12_4: {
                const int bits = YCbCr444Bits(layout);
                for (uint32_t x = 0; x < w; ++x) {
                    uint32_t s[3];
                    for (int i = 0; i < 3; ++i)
                        s[i] = bits == 8 ? row[3 * size_t(x) + i] : LoadLE16(row + 6 * size_t(x) + 2 * i) >> (16 - bits);
                    put(x, y, FromYcc({LumaValue(s[0], bits), ChromaValue(s[1], bits), ChromaValue(s[2], bits)}));
                }
                break;
            }
            case Layout::YCbCr444_2_14:
                for (uint32_t x = 0; x < w; ++x) {
                    const uint8_t* q = row + 6 * size_t(x);
                    const double yv = Fixed214(LoadLE16(q)), b = yv + 1.8556 * Fixed214(LoadLE16(q + 2)),
                                 r = yv + 1.5748 * Fixed214(LoadLE16(q + 4));
                    put(x, y, Rgb{r, (yv - 0.2126 * r - 0.0722 * b) / 0.7152, b});
                }
                break;
            default:
                for (uint32_t x = 0; x < w; ++x) {
                    double v[3];
                    for (int i = 0; i < 3; ++i) {
                        const uint32_t word = LoadLE16(row + 8 * size_t(x) + 2 * (i + 1));
                        switch (layout) {
                            case Layout::ARGB16_10_6: v[i] = LumaValue(word >> 6, 10); break;
                            case Layout::ARGB16_12_4: v[i] = LumaValue(word >> 4, 12); break;
                            case Layout::ARGB2_14: v[i] = Fixed214(word); break;
                            default: v[i] = word / 65535.0; break;
                        }
                    }
                    put(x, y, Rgb{v[0], v[1], v[2]});
                }
                break;
        }
    }
}

// The generated picture in a layout.
inline void Pack(Layout layout, uint32_t w, uint32_t lines, size_t rowBytes, uint8_t* out, uint32_t seed = 1) {
    PackFrom(layout, w, lines, rowBytes, out,
             [w, lines, seed](uint32_t x, uint32_t y) { return PictureRgb(x, y, w, lines, seed); });
}

}  // namespace vogpic

#endif
