#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_YUV_V210.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cstring>

#include "Common/InputOutPutFormater/input/reference/InputFormatterWalk.h"
#include "Common/InputOutPutFormater/input/simd/OptInputV210Kernels.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"
#include "threads/CpuDetect.h"

namespace vog {

namespace {

// One group of six pixels (four words of three 10-bit fields) unpacked with
// SSE2: the low two fields of every word as a word pair, the top field of
// every word packed after them, each field brought to the depth, clamped by
// its component's limits and level-shifted, lane by lane.
//   a: Cb0 Y0 Y1 Cb1 Cr1 Y3 Y4 Cr2      b: Cr0 Y2 Cb2 Y5 (twice)
class V210Unpacker {
public:
    V210Unpacker(const Formatter& f, int32_t shift) : eight_(f.bitDepth == 8) {
        const int16_t yl = int16_t(f.clipLimits[1]), yh = int16_t(f.clipLimits[0]);
        const int16_t cl = int16_t(f.clipLimits[3]), ch = int16_t(f.clipLimits[2]);
        loA_ = _mm_setr_epi16(cl, yl, yl, cl, cl, yl, yl, cl);
        hiA_ = _mm_setr_epi16(ch, yh, yh, ch, ch, yh, yh, ch);
        loB_ = _mm_setr_epi16(cl, yl, cl, yl, cl, yl, cl, yl);
        hiB_ = _mm_setr_epi16(ch, yh, ch, yh, ch, yh, ch, yh);
        shift_ = _mm_set1_epi16(int16_t(shift));
    }

    // Y0..Y5, Cb0..Cb2, Cr0..Cr2 of the group at g (16 bytes).
    void Group(const uint8_t* g, int16_t y[6], int16_t cb[3], int16_t cr[3]) const {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g));
        const __m128i m10 = _mm_set1_epi32(0x3FF);
        __m128i a = _mm_or_si128(_mm_and_si128(w, m10), _mm_slli_epi32(_mm_and_si128(w, _mm_set1_epi32(0xFFC00)), 6));
        const __m128i top = _mm_and_si128(_mm_srli_epi32(w, 20), m10);
        __m128i b = _mm_packs_epi32(top, top);
        if (eight_) {
            const __m128i two = _mm_set1_epi16(2);
            a = _mm_srli_epi16(_mm_add_epi16(a, two), 2);
            b = _mm_srli_epi16(_mm_add_epi16(b, two), 2);
        }
        a = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(a, loA_), hiA_), shift_);
        b = _mm_sub_epi16(_mm_min_epi16(_mm_max_epi16(b, loB_), hiB_), shift_);
        alignas(16) int16_t va[8], vb[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(va), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(vb), b);
        y[0] = va[1], y[1] = va[2], y[2] = vb[1], y[3] = va[5], y[4] = va[6], y[5] = vb[3];
        cb[0] = va[0], cb[1] = va[3], cb[2] = vb[2];
        cr[0] = vb[0], cr[1] = va[4], cr[2] = va[7];
    }

    // The raw 10-bit Cb and Cr fields of the group.
    static void RawChroma(const uint8_t* g, uint16_t cb[3], uint16_t cr[3]) {
        uint32_t w[4];
        std::memcpy(w, g, 16);
        cb[0] = w[0] & 0x3FF, cb[1] = (w[1] >> 10) & 0x3FF, cb[2] = (w[2] >> 20) & 0x3FF;
        cr[0] = (w[0] >> 20) & 0x3FF, cr[1] = w[2] & 0x3FF, cr[2] = (w[3] >> 10) & 0x3FF;
    }

private:
    bool eight_;
    __m128i loA_, hiA_, loB_, hiB_, shift_;
};

// The luma of one line as bytes: converted as for the 16-bit planes, then
// saturated to 0..255.
void LumaLine8(const V210Unpacker& u, const uint8_t* line, uint64_t width, uint8_t* y) {
    int16_t gy[6], gcb[3], gcr[3];
    for (uint64_t x = 0; x < width; x += 6) {
        u.Group(line + x / 6 * 16, gy, gcb, gcr);
        const uint64_t n = std::min<uint64_t>(6, width - x);
        for (uint64_t i = 0; i < n; ++i) y[x + i] = uint8_t(std::min(std::max(int32_t(gy[i]), 0), 255));
    }
}

// The 16-bit planes through the shared walk: 16 pixels span three or four
// groups, each unpacked whole (a line holds whole groups).
class V210Family {
public:
    explicit V210Family(const V210Unpacker& u) : u_(u) {}

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        Tail(line, g, 16, out);
    }
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint64_t x0 = 16 * g, x1 = x0 + pixels;
        int16_t y[6], cb[3], cr[3];
        for (uint64_t k = x0 / 6; 6 * k < x1; ++k) {
            u_.Group(line.main + 16 * k, y, cb, cr);
            for (unsigned i = 0; i < 6; ++i) {
                const uint64_t x = 6 * k + i;
                if (x < x0 || x >= x1) continue;
                const unsigned at = unsigned(x - x0);
                out[at / 8][at % 8] = y[i];
                // Chroma of a pair whose first pixel is in the run; an odd
                // last pixel's pair is whole in the group.
                if (i % 2 == 0) out[2][at / 2] = cb[i / 2], out[3][at / 2] = cr[i / 2];
            }
        }
    }

private:
    const V210Unpacker& u_;
};

uint8_t Saturate8(int32_t v) { return uint8_t(std::min(std::max(v, 0), 255)); }

// ---- Macroblock path.
//
// The v210 period is 48 pixels: eight groups, 128 bytes, exactly three
// macroblocks wide. A block is unpacked in registers: the four words of
// four groups transposed so that each vector holds one word of every
// group, the fields cut out into one row per stream position (Y0..Y5,
// Cb0..Cb2, Cr0..Cr2 of eight groups), and the rows interleaved back into
// pixel order, which is the order of the macroblock rows.

// Four groups' words, one word of every group per vector.
inline void TransposeWords(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
    const __m128i t0 = _mm_unpacklo_epi32(a, b), t1 = _mm_unpackhi_epi32(a, b);
    const __m128i t2 = _mm_unpacklo_epi32(c, d), t3 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(t0, t2), b = _mm_unpackhi_epi64(t0, t2);
    c = _mm_unpacklo_epi64(t1, t3), d = _mm_unpackhi_epi64(t1, t3);
}

inline __m128 AsPs(__m128i v) { return _mm_castsi128_ps(v); }
inline __m128i AsSi(__m128 v) { return _mm_castps_si128(v); }

// Six rows r[k] of eight groups' values (lane g) into pixel order: out[j]
// lane i holds row (8j + i) % 6 of group (8j + i) / 6.
inline void InterleaveSixRows(const __m128i r[6], __m128i out[6]) {
    const __m128i a01[2] = {_mm_unpacklo_epi16(r[0], r[1]), _mm_unpackhi_epi16(r[0], r[1])};
    const __m128i a23[2] = {_mm_unpacklo_epi16(r[2], r[3]), _mm_unpackhi_epi16(r[2], r[3])};
    const __m128i a45[2] = {_mm_unpacklo_epi16(r[4], r[5]), _mm_unpackhi_epi16(r[4], r[5])};
    for (int h = 0; h < 2; ++h) {
        // 32-bit units: b0 = rows 0-1, 2-3 of groups 0 and 1 (of this half),
        // b1 of groups 2 and 3, a = rows 4-5 of groups 0..3.
        const __m128 b0 = AsPs(_mm_unpacklo_epi32(a01[h], a23[h]));
        const __m128 b1 = AsPs(_mm_unpackhi_epi32(a01[h], a23[h]));
        const __m128 a = AsPs(a45[h]);
        const __m128 x = _mm_shuffle_ps(a, b0, _MM_SHUFFLE(3, 2, 1, 0));   // a0 a1 b0.2 b0.3
        out[3 * h] = AsSi(_mm_shuffle_ps(b0, x, _MM_SHUFFLE(2, 0, 1, 0)));  // b0.0 b0.1 a0 b0.2
        out[3 * h + 1] = AsSi(_mm_shuffle_ps(x, b1, _MM_SHUFFLE(1, 0, 1, 3)));  // b0.3 a1 b1.0 b1.1
        const __m128i y = AsSi(_mm_shuffle_ps(a, b1, _MM_SHUFFLE(3, 2, 3, 2)));  // a2 a3 b1.2 b1.3
        out[3 * h + 2] = _mm_shuffle_epi32(y, _MM_SHUFFLE(1, 3, 2, 0));      // a2 b1.2 b1.3 a3
    }
}

// Converted samples of one 48-pixel block: luma of pixels 8j..8j+7, Cb and
// Cr of pairs 8j..8j+7.
struct V210Block {
    __m128i y[6], cb[3], cr[3];
};

class V210MacroblockFamily {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    V210MacroblockFamily(const Formatter& f, int32_t shift, uint64_t width)
        : eight_(f.bitDepth == 8), luma_(optinput::LumaLevels(f, shift)), chroma_(optinput::ChromaLevels(f, shift)),
          readable_(width / 2 * 2), groups_((width + 5) / 6), bitDepth_(f.bitDepth),
          limits_{f.clipLimits[0], f.clipLimits[1], f.clipLimits[2], f.clipLimits[3]}, shift_(uint16_t(shift)),
          level4_(GetSimdLevel() >= 4) {
        // Limits that clamp no 10-bit field.
        const bool wide =
            f.clipLimits[1] == 0 && f.clipLimits[3] == 0 && f.clipLimits[0] >= 1023 && f.clipLimits[2] >= 1023;
        k4_ = v210::Vectors{luma_.lo, luma_.hi, chroma_.lo, chroma_.hi, luma_.shift, eight_,
                            !eight_ && wide && shift == 512};
    }

    // Bytes of source per macroblock, for the walk's prefetch.
    std::size_t SourceGroupBytes() const { return 43; }

    // 128 bytes at p: the eight groups of a block.
    void Block(const uint8_t* p, V210Block& out) const {
        const __m128i m10 = _mm_set1_epi32(0x3FF);
        __m128i rowsY[6], rowsC[6];
        __m128i f[2][12];  // per half: fields 0, 1, 2 of words 0..3
        for (int h = 0; h < 2; ++h) {
            __m128i w[4];
            for (int i = 0; i < 4; ++i) w[i] = optinput::Load(p + 64 * h + 16 * i);
            TransposeWords(w[0], w[1], w[2], w[3]);
            for (int i = 0; i < 4; ++i) {
                f[h][3 * i] = _mm_and_si128(w[i], m10);
                f[h][3 * i + 1] = _mm_and_si128(_mm_srli_epi32(w[i], 10), m10);
                f[h][3 * i + 2] = _mm_and_si128(_mm_srli_epi32(w[i], 20), m10);
            }
        }
        // Stream positions: word 0 Cb0 Y0 Cr0, word 1 Y1 Cb1 Y2, word 2 Cr1
        // Y3 Cb2, word 3 Y4 Cr2 Y5 (field index 3 * word + field).
        static constexpr int kY[6] = {1, 3, 5, 7, 9, 11};
        static constexpr int kC[6] = {0, 2, 4, 6, 8, 10};  // Cb0 Cr0 Cb1 Cr1 Cb2 Cr2
        for (int k = 0; k < 6; ++k) {
            rowsY[k] = _mm_packs_epi32(f[0][kY[k]], f[1][kY[k]]);
            rowsC[k] = _mm_packs_epi32(f[0][kC[k]], f[1][kC[k]]);
        }
        __m128i y[6], c[6];
        InterleaveSixRows(rowsY, y);
        InterleaveSixRows(rowsC, c);  // Cb Cr of pair 0, of pair 1, ...
        const __m128i low = _mm_set1_epi32(0xFFFF);
        for (int j = 0; j < 3; ++j) {
            out.cb[j] = Convert(_mm_packs_epi32(_mm_and_si128(c[2 * j], low), _mm_and_si128(c[2 * j + 1], low)),
                                chroma_);
            out.cr[j] = Convert(_mm_packs_epi32(_mm_srli_epi32(c[2 * j], 16), _mm_srli_epi32(c[2 * j + 1], 16)),
                                chroma_);
        }
        for (int j = 0; j < 6; ++j) out.y[j] = Convert(y[j], luma_);
    }

    // Block t of a line, never reading past the line's last group (the
    // groups beyond it read as zero fields).
    void SafeBlock(const uint8_t* line, uint64_t t, V210Block& out) const {
        const uint64_t first = 8 * t;
        if (first + 8 <= groups_) return Block(line + 16 * first, out);
        alignas(16) uint8_t copy[128] = {};
        std::memcpy(copy, line + 16 * first, std::size_t(groups_ - first) * 16);
        Block(copy, out);
    }

    static void Put(const V210Block& b, unsigned j, int16_t* const out[4]) {
        optinput::Store(out[0], b.y[2 * j]);
        optinput::Store(out[1], b.y[2 * j + 1]);
        optinput::Store(out[2], b.cb[j]);
        optinput::Store(out[3], b.cr[j]);
    }

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        V210Block b;
        SafeBlock(line.main, g / 3, b);
        Put(b, unsigned(g % 3), out);
    }

    // The last, partly covered macroblock, as the reference class converts
    // it: the pixels of whole pairs, then the last one repeated.
    void Tail(const inputwalk::SourceLine& line, uint64_t k, unsigned, int16_t* const out[4]) const {
        const uint64_t p0 = 16 * k;
        const uint64_t left = readable_ > p0 ? readable_ - p0 : 0;
        const unsigned count = unsigned(std::min<uint64_t>(16, left));
        int16_t ys[16], cbs[8], crs[8];
        unsigned lumaHave = count, chromaHave = count / 2;
        if (count > 0) {
            const uint8_t* start = line.main + WordOfPixel(p0) * 4;
            const V210_BROKEN_LONG next = Unpack(start, PhaseOfPixel(p0), ys, cbs, crs, std::min(count, 8u));
            if (count > 8) Unpack(start + 4 * (next != V210_PHASE_0 ? 5 : 6), next, ys + 8, cbs + 4, crs + 4, count - 8);
        } else {
            // An odd width's last pixel alone: the last whole pair's second pixel stands in.
            const uint64_t q = readable_ - 2;
            Unpack(line.main + 4 * WordOfPixel(q), PhaseOfPixel(q), ys, cbs, crs, 2);
            ys[0] = ys[1];
            lumaHave = chromaHave = 1;
        }
        for (unsigned i = lumaHave; i < 16; ++i) ys[i] = ys[lumaHave - 1];
        for (unsigned i = chromaHave; i < 8; ++i) cbs[i] = cbs[chromaHave - 1], crs[i] = crs[chromaHave - 1];
        std::memcpy(out[0], ys, 16);
        std::memcpy(out[1], ys + 8, 16);
        std::memcpy(out[2], cbs, 16);
        std::memcpy(out[3], crs, 16);
    }

    // Every whole macroblock of a row over the lines present: each line's
    // 48-pixel block is unpacked once and put into its three macroblocks, a
    // block of three macroblocks at a time so its 3 KB of output stay in the
    // first-level cache; the source is prefetched one block ahead. At level
    // 4 byte shuffles cut the block straight into the macroblocks. The
    // macroblocks past the last whole block share the line's last block,
    // unpacked once too.
    bool MacroblockLines(const inputwalk::SourceLine* lines, const std::size_t (*offsets)[4], unsigned count,
                         uint8_t* dst, uint64_t whole) const {
        const uint64_t blocks = whole / 3;
        // Macroblocks 3t .. 3t + n - 1 from block t of line i.
        auto put = [&](const V210Block& b, unsigned i, uint64_t t, unsigned n) {
            for (unsigned j = 0; j < n; ++j) {
                uint8_t* m = dst + std::size_t(3 * t + j) * kMBBytes;
                int16_t* const out[4] = {
                    reinterpret_cast<int16_t*>(m + offsets[i][0]), reinterpret_cast<int16_t*>(m + offsets[i][1]),
                    reinterpret_cast<int16_t*>(m + offsets[i][2]), reinterpret_cast<int16_t*>(m + offsets[i][3])};
                Put(b, j, out);
            }
        };
        static_assert(kMBBytes == 1024, "the level-4 kernel places macroblocks 1024 bytes apart");
        if (level4_) {
            v210::BlocksToMacroblocks_sse41(lines, count, blocks, k4_, dst, offsets);
        } else {
            for (uint64_t t = 0; t < blocks; ++t) {
                if (t + 1 < blocks)
                    for (unsigned i = 0; i < count; ++i) {
                        const char* next = reinterpret_cast<const char*>(lines[i].main) + 128 * (t + 1);
                        _mm_prefetch(next, _MM_HINT_T0);
                        _mm_prefetch(next + 64, _MM_HINT_T0);
                    }
                for (unsigned i = 0; i < count; ++i) {
                    V210Block b;
                    Block(lines[i].main + 128 * t, b);
                    put(b, i, t, 3);
                }
            }
        }
        if (3 * blocks < whole)
            for (unsigned i = 0; i < count; ++i) {
                V210Block b;
                SafeBlock(lines[i].main, blocks, b);
                put(b, i, blocks, unsigned(whole - 3 * blocks));
            }
        return true;
    }

private:
    __m128i Convert(__m128i v, const optinput::Levels& levels) const {
        if (eight_) v = _mm_srli_epi16(_mm_add_epi16(v, _mm_set1_epi16(2)), 2);
        return levels.Apply(v);
    }

    V210_BROKEN_LONG Unpack(const uint8_t* at, V210_BROKEN_LONG phase, int16_t* y, int16_t* cb, int16_t* cr,
                            unsigned count) const {
        return Extract_From_V210(reinterpret_cast<const uint32_t*>(at), phase, y, cb, cr, count, shift_, bitDepth_,
                                 limits_[1], limits_[0], limits_[3], limits_[2]);
    }
    // An even pixel's place in its group: the phase there, and its word.
    static V210_BROKEN_LONG PhaseOfPixel(uint64_t p) {
        return p % 6 == 0 ? V210_PHASE_0 : p % 6 == 2 ? V210_PHASE_10 : V210_PHASE_20;
    }
    static uint64_t WordOfPixel(uint64_t p) { return p / 6 * 4 + PhaseOfPixel(p) / 10; }

    bool eight_;
    optinput::Levels luma_, chroma_;
    uint64_t readable_, groups_;
    uint8_t bitDepth_;
    uint16_t limits_[4];
    uint16_t shift_;
    bool level4_;
    v210::Vectors k4_;
};

// Whether the vector walk gives the reference class's macroblocks for this
// configuration; the rest is left to the reference class.
bool VectorWalkServes(const CDCTInputFormatter& f, uint64_t rowPitch) {
    const uint16_t yHi = f.clipLimits[0], yLo = f.clipLimits[1], cHi = f.clipLimits[2], cLo = f.clipLimits[3];
    return f.ready != 0 && f.samplingMode == 1 && (f.bitDepth == 8 || f.bitDepth == 10) && f.width > 16 &&
           yLo <= yHi && cLo <= cHi && yHi <= 0x7FFF && cHi <= 0x7FFF && (uint64_t(f.width) + 5) / 6 * 16 <= rowPitch &&
           optinput::StructureServed(f);
}

}  // namespace

int32_t COptDCTInputFormatter_YUV_V210::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                         unsigned long count, unsigned long nMB,
                                                                         InPutFormattingStruct* opts) {
    const uint64_t rowPitch = V210Pitch();
    if (src == nullptr || dst == nullptr || !VectorWalkServes(*this, rowPitch))
        return CBaseInputFormatterYUV_V210::ExtractMBDataFromInterleavedData(src, dst, count, nMB, opts);
    // The row's macroblocks follow the configured width, as the reference's do.
    const uint16_t shift = uint16_t(inputwalk::MacroblockShift(*this, opts, true));
    const V210MacroblockFamily fam(*this, shift, width);
    return optinput::MacroblockRow(*this, fam, inputwalk::ImageLines{src}, dst, (uint64_t(width) + 15) / 16, width,
                                   opts, rowPitch);
}

int32_t COptDCTInputFormatter_YUV_V210::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                             unsigned long firstLine,
                                                                             unsigned long endLine,
                                                                             InPutFormattingStruct* opts) {
    using namespace inputwalk;
    const int32_t status = CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    const uint64_t natural = (uint64_t(width) + 5) / 6 * 16;
    const uint64_t R = V210Pitch();
    pitch = uint32_t(natural);
    LineOffset a, b;
    if (!PairOffsets(pictureStructure, onePicture != 0, R, 0, 0, 0, &a, &b)) return kFmtUnsupportedStructure;
    pitch = uint32_t(onePicture != 0 ? R : 2 * R);
    if (modeWord != 1 && modeWord != 2) return optinput::kFmtPlanarSampleSize;
    const bool planes8 = modeWord == 1;
    if (planes8 ? (samplingMode != 1 && samplingMode != 256 && samplingMode != 512) : samplingMode != 1)
        return kFmtSimdModeNotProvided;
    // An odd line count past the last quad cannot be written: refused whole.
    if (planes8 && endLine > firstLine && (endLine - firstLine) % 2 == 1) return kFmtOddWidth;
    if (bitDepth != 8 && bitDepth != 10) return kFmtNotProvided;
    if (width < 2 || natural > R || (planes8 && reserved[0] != 0)) return kFmtNotProvided;

    const int32_t shift = PlanarShift(*this, opts);
    const V210Unpacker unpack(*this, shift);
    const uint64_t field = FieldOffset(*this, R);
    const uint64_t W = width;
    const uint64_t P = (reserved[0] != 0 ? lines / 2u : lines) + uint64_t(paddingLines);

    if (!planes8) {
        const V210Family fam(unpack);
        return optinput::PlanarRows(*this, fam, ImageLines{src}, dst, firstLine, endLine, natural);
    }

    // 8-bit planes: lines four at a time; sampling modes 256 and 512 keep
    // one chroma line per two, the rounded-up mean of two lines' raw fields.
    const bool averaged = samplingMode != 1;
    const bool framePairs = pictureStructure == 64 || pictureStructure == 128 || pictureStructure == 256;
    const uint64_t chromaW = W / 2, chromaRows = averaged ? P / 2 : P;
    uint8_t* yPlane = dst;
    uint8_t* cbPlane = yPlane + W * P;
    uint8_t* crPlane = cbPlane + chromaW * chromaRows;
    const int32_t lo = int16_t(clipLimits[3]), hi = int16_t(clipLimits[2]);
    auto chromaCode = [&](int32_t c) { return Saturate8(std::min(std::max((c + 2) >> 2, lo), hi) - shift); };
    auto lineAt = [&](uint64_t pairIndex, int second) {
        LineOffset x, y;
        PairOffsets(pictureStructure, onePicture != 0, R, field, firstLine, pairIndex, &x, &y);
        const LineOffset& off = second ? y : x;
        return src + off.lines + off.field;
    };
    const uint64_t count = endLine > firstLine ? endLine - firstLine : 0;
    const uint64_t lineCount = count / 2 * 2;  // whole quads and at most one half quad
    uint64_t chromaRow = averaged ? firstLine / 2 : firstLine;
    for (uint64_t k = 0; k < lineCount; k += 4) {
        const unsigned n = unsigned(std::min<uint64_t>(4, lineCount - k));
        const uint8_t* src4[4];
        for (unsigned i = 0; i < n; ++i) src4[i] = lineAt((k + i) / 2, int(i % 2));
        for (unsigned i = 0; i < n; ++i) {
            const uint64_t row = firstLine + k + i;
            if (row >= P) return kFmtSuccess;
            uint8_t* yRow = yPlane + row * W;
            LumaLine8(unpack, src4[i], W, yRow);
            if (!averaged) {
                uint8_t* cbRow = cbPlane + row * chromaW;
                uint8_t* crRow = crPlane + row * chromaW;
                for (uint64_t x = 0; x < chromaW; x += 3) {
                    uint16_t rcb[3], rcr[3];
                    V210Unpacker::RawChroma(src4[i] + x / 3 * 16, rcb, rcr);
                    for (uint64_t j = 0; j < std::min<uint64_t>(3, chromaW - x); ++j) {
                        cbRow[x + j] = chromaCode(rcb[j]);
                        crRow[x + j] = chromaCode(rcr[j]);
                    }
                }
            }
        }
        if (averaged) {
            // Lines 0 and 2 with 1 and 3 for interleaved fields, 0 with 1 and
            // 2 with 3 for frame lines; a half quad averages its two lines.
            for (unsigned j = 0; j < n / 2; ++j, ++chromaRow) {
                if (chromaRow >= chromaRows) return kFmtSuccess;
                const unsigned l0 = n == 4 && !framePairs ? j : 2 * j, l1 = n == 4 && !framePairs ? j + 2 : 2 * j + 1;
                for (uint64_t x = 0; x < chromaW; x += 3) {
                    uint16_t cb0[3], cr0[3], cb1[3], cr1[3];
                    V210Unpacker::RawChroma(src4[l0] + x / 3 * 16, cb0, cr0);
                    V210Unpacker::RawChroma(src4[l1] + x / 3 * 16, cb1, cr1);
                    for (uint64_t i = 0; i < std::min<uint64_t>(3, chromaW - x); ++i) {
                        cbPlane[chromaRow * chromaW + x + i] = chromaCode((cb0[i] + cb1[i] + 1) >> 1);
                        crPlane[chromaRow * chromaW + x + i] = chromaCode((cr0[i] + cr1[i] + 1) >> 1);
                    }
                }
            }
        }
    }
    return kFmtSuccess;
}

}  // namespace vog
