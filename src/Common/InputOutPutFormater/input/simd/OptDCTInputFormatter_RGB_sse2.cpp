#include "Common/InputOutPutFormater/input/simd/OptDCTInputFormatter_RGB.h"

#include "Common/InputOutPutFormater/input/simd/OptInputRGBKernels.h"
#include "Common/InputOutPutFormater/input/simd/OptInputShapes_simd.h"
#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"
#include "threads/CpuDetect.h"

namespace vog {

using namespace optinput;

namespace {

// Depths this family rounds to; any other is coded as 8 bits.
unsigned CodedDepth(const Formatter& f) { return f.bitDepth == 10 || f.bitDepth == 12 ? f.bitDepth : 8; }

// Components 4 (A R G B), 0x800 (R G B x), 0x1000 (x B G R); every other
// order is read as B G R A.
RGBPlaces PlacesOf(uint32_t order) {
    RGBPlaces p;
    if (order != 4 && order != 0x800 && order != 0x1000) order = 8;
    RGBPlacesOf(order, &p);
    return p;
}

// Where the 16-bit-scale values end: rounded to `depth` bits, then clamped
// and level-shifted.
struct Scale {
    unsigned depth;
    Levels luma, chroma;
};

// The coded samples: the coded depth, the clip limits, the level shift.
Scale CodedScale(const Formatter& f, int32_t shift) {
    return {CodedDepth(f), LumaLevels(f, shift), ChromaLevels(f, shift)};
}

// 8-bit plane codes: rounded to 8 bits and only kept to 16 bits here; the
// planes saturate them to bytes. Limits and level shift belong to coded
// samples, not to unsigned bytes.
Scale ByteScale() {
    Scale s;
    s.depth = 8;
    s.luma.Set(0x8000, 0x7FFF, 0);
    s.chroma = s.luma;
    return s;
}

// How 8-bit four-byte pixels take their chroma; the general form serves
// every other source.
enum class Chroma8 { General, LeftPixel, Filtered };

// A luma row k (R, G, B) as two words of 8-bit components that byte
// multiply-adds can form without saturating, p X + a M and q Y + b M (M
// the component both share, X and Y the others, |p| + |a| and |q| + |b| at
// most 128), weighted k[X] / p and k[Y] / q: exactly k . c, since
// k[X] / p * a + k[Y] / q * b == k[M].
struct LumaWords {
    bool found = false;
    int x = 0, y = 0, m = 0;
    int p = 0, a = 0, q = 0, b = 0;
    int32_t w0 = 0, w1 = 0;
};

constexpr LumaWords FindLumaWords(const int32_t k[3]) {
    LumaWords l;
    for (int m = 0; m < 3; ++m) {
        const int x = (m + 1) % 3, y = (m + 2) % 3;
        if (k[x] == 0 || k[y] == 0) continue;
        for (int p = 1; p < 128; ++p) {
            if (k[x] % p != 0) continue;
            for (int q = 1; q < 128; ++q) {
                if (k[y] % q != 0) continue;
                const int32_t w0 = k[x] / p, w1 = k[y] / q;
                if (w0 < -32768 || w0 > 32767 || w1 < -32768 || w1 > 32767) continue;
                for (int a = p - 128; a <= 128 - p; ++a) {
                    const int32_t rest = k[m] - w0 * a;
                    if (rest % w1 != 0) continue;
                    const int32_t b = rest / w1;
                    if (b < q - 128 || b > 128 - q) continue;
                    l.found = true, l.x = x, l.y = y, l.m = m;
                    l.p = p, l.a = a, l.q = q, l.b = int(b), l.w0 = w0, l.w1 = w1;
                    return l;
                }
            }
        }
    }
    return l;
}

// Both matrices' luma words, found once at compile time.
constexpr LumaWords kLumaWords[2] = {FindLumaWords(inputwalk::kRGBToYCbCrQ14[0][0]),
                                     FindLumaWords(inputwalk::kRGBToYCbCrQ14[1][0])};
static_assert(kLumaWords[0].found && kLumaWords[1].found, "the 8-bit kernel serves both matrices");

// Working values are taken as w - 32768 so the signed multiply-add forms
// the exact 32-bit products; the rows' sums (16384 for Y, 0 for chroma)
// make the correction one constant, 2^29 for every row, the same constant
// that centres chroma on 32768. The final rounding to the coded depth is
// folded into the matrix shift: floor((floor(t / 2^14) + r) / 2^s) equals
// floor((t + r * 2^14) / 2^(14 + s)).
template <WorkingKind K, Chroma8 C = Chroma8::General>
class RGB422Family {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    RGB422Family(const Formatter& f, const Scale& scale)
        : working_(f, K), places_(PlacesOf(f.componentOrder)), filter_(f.flag != 0),
          luma_(scale.luma), chroma_(scale.chroma) {
        const int32_t (*k)[3] = inputwalk::RGBToYCbCrMatrix(f.matrixSelector);
        final_ = 16 - scale.depth;
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c) k_[row][c] = k[row][c];
            rg_[row] = _mm_set_epi16(int16_t(k[row][1]), int16_t(k[row][0]), int16_t(k[row][1]), int16_t(k[row][0]),
                                     int16_t(k[row][1]), int16_t(k[row][0]), int16_t(k[row][1]), int16_t(k[row][0]));
            b1_[row] = _mm_set_epi16(8192, int16_t(k[row][2]), 8192, int16_t(k[row][2]), 8192, int16_t(k[row][2]),
                                     8192, int16_t(k[row][2]));
        }
        // 8-bit components: with w = 256c, (k.w + 8192) >> 14 is (k.c + 32) >> 6
        // exactly, so the products fit a multiply-add of the pixels as
        // they lie, alpha weighted 0, and the final rounding folds in too.
        int16_t ky[4] = {0, 0, 0, 0}, kc[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        const unsigned slot[3] = {places_.r, places_.g, places_.b};
        for (int c = 0; c < 3; ++c) {
            ky[slot[c]] = int16_t(k[0][c]);
            kc[slot[c]] = int16_t(k[1][c]);
            kc[4 + slot[c]] = int16_t(k[2][c]);
        }
        // Per row, the weights of the even and of the odd bytes of a pixel.
        auto pair = [](int16_t lo, int16_t hi) {
            return _mm_set1_epi32(int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16)));
        };
        even8_[0] = pair(ky[0], ky[2]), odd8_[0] = pair(ky[1], ky[3]);
        even8_[1] = pair(kc[0], kc[2]), odd8_[1] = pair(kc[1], kc[3]);
        even8_[2] = pair(kc[4], kc[6]), odd8_[2] = pair(kc[5], kc[7]);
        // When no 8-bit pixel can take a component past its clamp limits,
        // the clamp is idle and the level shift joins the rounding:
        // floor((t + r) / 2^n) - s is floor((t + r - s * 2^n) / 2^n).
        const int32_t roundY = 32 + (1 << (final_ + 5)), roundC = roundY + (1 << 21);
        const int shift8 = int(final_ + 6);
        auto reach = [&](int row, int32_t round, const Levels& l) {
            int32_t lo = 0, hi = 0;
            for (int c = 0; c < 3; ++c) (k[row][c] < 0 ? lo : hi) += 255 * k[row][c];
            return l.loS <= (lo + round) >> shift8 && (hi + round) >> shift8 <= l.hiS;
        };
        unclamped8_[0] = C == Chroma8::LeftPixel && reach(0, roundY, luma_);
        unclamped8_[1] = C == Chroma8::LeftPixel && reach(1, roundC, chroma_) && reach(2, roundC, chroma_);
        const int32_t lumaShift = unclamped8_[0] ? luma_.shiftS * (1 << shift8) : 0;
        const int32_t chromaShift = unclamped8_[1] ? chroma_.shiftS * (1 << shift8) : 0;
        round8Y_ = _mm_set1_epi32(roundY - lumaShift);
        round8C_ = _mm_set1_epi32(roundC - chromaShift);
        shift8_ = _mm_cvtsi32_si128(shift8);
        roundAll_ = _mm_set1_epi32((1 << 29) + (1 << (13 + final_)));
        shiftAll_ = _mm_cvtsi32_si128(int(14 + final_));
        round16_ = _mm_set1_epi32(1 << 29);
        if constexpr (K == WorkingKind::Uchar && C == Chroma8::LeftPixel)
            SetUpKernel(f, k, roundY, roundC, shift8);
    }

    // Whole macroblocks of a row whose 16 lines are all present, by the
    // SSE4.1 kernel when it serves this call; false leaves them to the walk.
    bool Macroblocks(const inputwalk::SourceLine lines[16], const std::size_t places[2][kOutputs], uint8_t* dst,
                     uint64_t count) const {
        if (!kernel_) return false;
        const uint8_t* starts[16];
        for (unsigned i = 0; i < 16; ++i) starts[i] = lines[i].main;
        rgb8::Macroblocks_sse41(vectors_, shape_, starts, dst, count, places);
        return true;
    }

    std::size_t PixelBytes() const { return 4 * bytes_; }
    std::size_t SourceGroupBytes() const { return 16 * PixelBytes(); }

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 16 * g * PixelBytes();
        if constexpr (C == Chroma8::LeftPixel) return Group8(px, out);
        if constexpr (C == Chroma8::Filtered) return Group8Filtered(px, out);
        __m128i c[2][3];  // [half][R, G, B] as w - 32768
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        for (int h = 0; h < 2; ++h) {
            __m128i rgb[3];
            RGB8(px + 8 * h * PixelBytes(), places_, bytes_, rgb);
            for (int i = 0; i < 3; ++i) c[h][i] = _mm_xor_si128(working_.template Vec<K>(rgb[i]), flip);
            Store(out[h], luma_.Apply(Row8(c[h], 0)));
        }
        if (!filter_) {
            __m128i even[3];
            for (int i = 0; i < 3; ++i) even[i] = vecIdiom_collectEven_epi16_nopack(c[0][i], c[1][i]);
            Store(out[2], chroma_.Apply(Row8(even, 1)));
            Store(out[3], chroma_.Apply(Row8(even, 2)));
            return;
        }
        const __m128i sh = _mm_cvtsi32_si128(14);
        for (int row = 1; row < 3; ++row) {
            __m128i v[4];  // Cb16 or Cr16 of pixels 0-3, 4-7, 8-11, 12-15
            for (int h = 0; h < 2; ++h) {
                Sums(c[h], row, &v[2 * h], &v[2 * h + 1]);
                v[2 * h] = _mm_sra_epi32(_mm_add_epi32(v[2 * h], round16_), sh);
                v[2 * h + 1] = _mm_sra_epi32(_mm_add_epi32(v[2 * h + 1], round16_), sh);
            }
            Store(out[row + 1], FilteredChroma(v, 0));
        }
    }

    // The same arithmetic one pixel at a time; the filter treats the tail
    // as a group of its own, its last pixel standing in for a missing one.
    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[4]) const {
        const uint8_t* px = line.main + 16 * g * PixelBytes();
        int32_t cb[16], cr[16];
        for (unsigned i = 0; i < pixels; ++i) {
            int32_t w[3];
            const unsigned place[3] = {places_.r, places_.g, places_.b};
            for (int k = 0; k < 3; ++k)
                w[k] = working_.Scalar(RGBComponent(px, places_, bytes_, i, place[k]));
            const int32_t y16 = Matrix16(w, 0);
            (i < 8 ? out[0][i] : out[1][i - 8]) = luma_.Apply(Final(y16));
            cb[i] = Matrix16(w, 1) + 32768;
            cr[i] = Matrix16(w, 2) + 32768;
        }
        for (unsigned j = 0; 2 * j < pixels; ++j) {
            out[2][j] = chroma_.Apply(Final(filter_ ? Filtered(cb, j, pixels) : cb[2 * j]));
            out[3][j] = chroma_.Apply(Final(filter_ ? Filtered(cr, j, pixels) : cr[2 * j]));
        }
    }

private:
    // The kernel's constants; it stays off without SSE4.1, or when its
    // forms would not be exact: chroma rows that do not sum to zero (their
    // sums are taken over differences), limits less the level shift that
    // leave 16 bits.
    void SetUpKernel(const Formatter& f, const int32_t (*k)[3], int32_t roundY, int32_t roundC, int shift8) {
        if (GetSimdLevel() < 4) return;
        for (int row = 1; row < 3; ++row)
            if (k[row][0] + k[row][1] + k[row][2] != 0) return;
        const int32_t limits[4] = {luma_.loS - luma_.shiftS, luma_.hiS - luma_.shiftS, chroma_.loS - chroma_.shiftS,
                                   chroma_.hiS - chroma_.shiftS};
        for (int32_t l : limits)
            if (l < -32768 || l > 32767) return;
        const LumaWords& w = kLumaWords[f.matrixSelector != 0 ? 1 : 0];
        const unsigned slot[3] = {places_.r, places_.g, places_.b};
        alignas(16) uint8_t shuffle[16];
        alignas(16) int8_t lumaBytes[16], chromaBytes[16];
        for (unsigned i = 0; i < 16; i += 4) {
            shuffle[i] = uint8_t(i + slot[w.x]), shuffle[i + 1] = uint8_t(i + slot[w.m]);
            shuffle[i + 2] = uint8_t(i + slot[w.y]), shuffle[i + 3] = uint8_t(i + slot[w.m]);
            lumaBytes[i] = int8_t(w.p), lumaBytes[i + 1] = int8_t(w.a);
            lumaBytes[i + 2] = int8_t(w.q), lumaBytes[i + 3] = int8_t(w.b);
            chromaBytes[i] = 1, chromaBytes[i + 1] = -1, chromaBytes[i + 2] = 1, chromaBytes[i + 3] = -1;
        }
        auto bytes = [](const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); };
        auto pair = [](int32_t lo, int32_t hi) {
            return _mm_set1_epi32(int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16)));
        };
        vectors_.shuffle = bytes(shuffle);
        vectors_.lumaBytes = bytes(lumaBytes);
        vectors_.chromaBytes = bytes(chromaBytes);
        vectors_.lumaWords = pair(w.w0, w.w1);
        vectors_.cbWords = pair(k[1][w.x], k[1][w.y]);
        vectors_.crWords = pair(k[2][w.x], k[2][w.y]);
        // The level shift joins the rounding, so the clamp (when it acts) is
        // the last step.
        vectors_.lumaRound = _mm_set1_epi32(roundY - luma_.shiftS * (1 << shift8));
        vectors_.chromaRound = _mm_set1_epi32(roundC - chroma_.shiftS * (1 << shift8));
        vectors_.lumaLo = _mm_set1_epi16(int16_t(limits[0])), vectors_.lumaHi = _mm_set1_epi16(int16_t(limits[1]));
        vectors_.chromaLo = _mm_set1_epi16(int16_t(limits[2])), vectors_.chromaHi = _mm_set1_epi16(int16_t(limits[3]));
        shape_ = {unsigned(shift8), !unclamped8_[0]};
        kernel_ = true;
    }
    // Row sums k.c of four four-byte pixels (alpha weighted 0), row `row`:
    // the even and the odd bytes of each pixel as word pairs, one
    // multiply-add each.
    __m128i RowSum4(__m128i even, __m128i odd, int row) const {
        return _mm_add_epi32(_mm_madd_epi16(even, even8_[row]), _mm_madd_epi16(odd, odd8_[row]));
    }
    // Luma of the eight pixels of half h from the words of v[0], v[1].
    void StoreLuma8(const __m128i v[2], int h, int16_t* const out[4]) const {
        const __m128i lowBytes = _mm_set1_epi16(0x00FF);
        __m128i y[2];
        for (int i = 0; i < 2; ++i) {
            const __m128i even = _mm_and_si128(v[i], lowBytes), odd = _mm_srli_epi16(v[i], 8);
            y[i] = _mm_sra_epi32(_mm_add_epi32(RowSum4(even, odd, 0), round8Y_), shift8_);
        }
        Store(out[h], luma_.Apply(_mm_packs_epi32(y[0], y[1])));
    }
    // Luma of the eight pixels of half h stored; the chroma sums of its
    // pixels left in cb[2h .. 2h + 1], cr[2h .. 2h + 1].
    void Half8(const uint8_t* px, int h, int16_t* const out[4], __m128i cb[4], __m128i cr[4]) const {
        const __m128i lowBytes = _mm_set1_epi16(0x00FF);
        const __m128i v[2] = {Load(px + 32 * h), Load(px + 32 * h + 16)};
        StoreLuma8(v, h, out);
        for (int i = 0; i < 2; ++i) {
            const __m128i even = _mm_and_si128(v[i], lowBytes), odd = _mm_srli_epi16(v[i], 8);
            cb[2 * h + i] = RowSum4(even, odd, 1);
            cr[2 * h + i] = RowSum4(even, odd, 2);
        }
    }
    // Four-byte pixels, chroma from the left pixel of each pair. A pixel's
    // even and odd bytes as word pairs give its row sums in two
    // multiply-adds with no shuffle; one shuffle of each gathers the left
    // pixels of two quads for the chroma rows.
    void Group8(const uint8_t* px, int16_t* const out[4]) const {
        const __m128i lowBytes = _mm_set1_epi16(0x00FF);
        __m128i cb[2], cr[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i v0 = Load(px + 32 * h), v1 = Load(px + 32 * h + 16);
            const __m128i even0 = _mm_and_si128(v0, lowBytes), odd0 = _mm_srli_epi16(v0, 8);
            const __m128i even1 = _mm_and_si128(v1, lowBytes), odd1 = _mm_srli_epi16(v1, 8);
            const __m128i y0 = _mm_sra_epi32(_mm_add_epi32(RowSum4(even0, odd0, 0), round8Y_), shift8_);
            const __m128i y1 = _mm_sra_epi32(_mm_add_epi32(RowSum4(even1, odd1, 0), round8Y_), shift8_);
            Store(out[h], Levelled(0, _mm_packs_epi32(y0, y1)));
            const __m128i even = LeftPixels(even0, even1), odd = LeftPixels(odd0, odd1);
            cb[h] = _mm_sra_epi32(_mm_add_epi32(RowSum4(even, odd, 1), round8C_), shift8_);
            cr[h] = _mm_sra_epi32(_mm_add_epi32(RowSum4(even, odd, 2), round8C_), shift8_);
        }
        Store(out[2], Levelled(1, _mm_packs_epi32(cb[0], cb[1])));
        Store(out[3], Levelled(1, _mm_packs_epi32(cr[0], cr[1])));
    }
    // Dwords 0 and 2 of a, then of b: the left pixels of two quads' pairs.
    static __m128i LeftPixels(__m128i a, __m128i b) {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    // The 8-bit path's clamp and level shift of luma (0) or chroma (1),
    // unless its rounding holds them.
    __m128i Levelled(int chroma, __m128i v) const {
        return unclamped8_[chroma] ? v : (chroma ? chroma_ : luma_).Apply(v);
    }
    // Four-byte pixels with the chroma filter. The rows' sums of 8-bit
    // components give (k.c + 32) >> 6, which is Cb16 or Cr16 less 32768; the
    // filter keeps that offset whole, so it joins the final rounding.
    void Group8Filtered(const uint8_t* px, int16_t* const out[4]) const {
        __m128i cb[4], cr[4];
        Half8(px, 0, out, cb, cr);
        Half8(px, 1, out, cb, cr);
        const __m128i r32 = _mm_set1_epi32(32);
        for (int q = 0; q < 4; ++q) {
            cb[q] = _mm_srai_epi32(_mm_add_epi32(cb[q], r32), 6);
            cr[q] = _mm_srai_epi32(_mm_add_epi32(cr[q], r32), 6);
        }
        Store(out[2], FilteredChroma(cb, 32768));
        Store(out[3], FilteredChroma(cr, 32768));
    }
    // [1 2 1] / 4 at the even pixels of 16 chroma values v (pixels 0-3 ..
    // 12-15), the group's first value standing in for the left neighbour of
    // pixel 0, then (x + offset) rounded to the coded depth and levelled.
    __m128i FilteredChroma(const __m128i v[4], int32_t offset) const {
        __m128i centre[2], right[2];  // pixels 0, 2 .. 14 and 1, 3 .. 15
        for (int h = 0; h < 2; ++h) {
            const __m128 x = _mm_castsi128_ps(v[2 * h]), y = _mm_castsi128_ps(v[2 * h + 1]);
            centre[h] = _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
            right[h] = _mm_castps_si128(_mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        const __m128i left[2] = {
            _mm_castps_si128(_mm_move_ss(_mm_castsi128_ps(_mm_slli_si128(right[0], 4)), _mm_castsi128_ps(centre[0]))),
            _mm_or_si128(_mm_srli_si128(right[0], 12), _mm_slli_si128(right[1], 4))};
        const __m128i round = _mm_set1_epi32(offset + (1 << (final_ - 1)));
        const __m128i shift = _mm_cvtsi32_si128(int(final_));
        __m128i f[2];
        for (int h = 0; h < 2; ++h) {
            const __m128i sum = _mm_add_epi32(_mm_add_epi32(left[h], right[h]), _mm_add_epi32(centre[h], centre[h]));
            f[h] = _mm_sra_epi32(_mm_add_epi32(_mm_srai_epi32(sum, 2), round), shift);
        }
        return chroma_.Apply(_mm_packs_epi32(f[0], f[1]));
    }
    // Row `row` of the matrix on 8 pixels, rounded to the coded depth.
    __m128i Row8(const __m128i c[3], int row) const {
        __m128i lo, hi;
        Sums(c, row, &lo, &hi);
        lo = _mm_sra_epi32(_mm_add_epi32(lo, roundAll_), shiftAll_);
        hi = _mm_sra_epi32(_mm_add_epi32(hi, roundAll_), shiftAll_);
        return _mm_packs_epi32(lo, hi);
    }
    // sum(k * (w - 32768)) + 8192 for pixels 0-3 and 4-7.
    void Sums(const __m128i c[3], int row, __m128i* lo, __m128i* hi) const {
        const __m128i one = _mm_set1_epi16(1);
        *lo = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(c[0], c[1]), rg_[row]),
                            _mm_madd_epi16(_mm_unpacklo_epi16(c[2], one), b1_[row]));
        *hi = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(c[0], c[1]), rg_[row]),
                            _mm_madd_epi16(_mm_unpackhi_epi16(c[2], one), b1_[row]));
    }
    // (k . w + 8192) >> 14, arithmetic.
    int32_t Matrix16(const int32_t w[3], int row) const {
        return (k_[row][0] * w[0] + k_[row][1] * w[1] + k_[row][2] * w[2] + 8192) >> 14;
    }
    // Pair j of a run of n values: [1 2 1] / 4, the run's first value for
    // its left neighbour, its last for a missing right one.
    static int32_t Filtered(const int32_t* v, unsigned j, unsigned n) {
        const int32_t left = j == 0 ? v[0] : v[2 * j - 1];
        const int32_t right = 2 * j + 1 < n ? v[2 * j + 1] : v[n - 1];
        return (left + 2 * v[2 * j] + right) >> 2;
    }
    int32_t Final(int32_t v) const { return (v + (1 << (final_ - 1))) >> final_; }

    static constexpr unsigned bytes_ = K == WorkingKind::Uchar ? 1 : 2;
    RGBWorking working_;
    RGBPlaces places_;
    bool filter_;
    Levels luma_, chroma_;
    unsigned final_;
    int32_t k_[3][3];
    __m128i rg_[3], b1_[3], roundAll_, shiftAll_, round16_;
    __m128i even8_[3], odd8_[3], round8Y_, round8C_, shift8_;
    bool unclamped8_[2] = {false, false};
    bool kernel_ = false;
    rgb8::Vectors vectors_;
    rgb8::Shape shape_{};
};

// Runs fn with the family of the class's source layout, built for the call.
template <class Fn>
int32_t ForKind(const Formatter& f, COptDCTInputFormatter_RGB::Source source, const Scale& scale, Fn fn) {
    using S = COptDCTInputFormatter_RGB::Source;
    switch (source) {
        case S::Uchar:
            // Every order this family reads has four components.
            if (f.flag != 0) return fn(RGB422Family<WorkingKind::Uchar, Chroma8::Filtered>(f, scale));
            return fn(RGB422Family<WorkingKind::Uchar, Chroma8::LeftPixel>(f, scale));
        case S::Short: return fn(RGB422Family<WorkingKind::Short>(f, scale));
        case S::Ushort106: return fn(RGB422Family<WorkingKind::Ushort106>(f, scale));
        default: return fn(RGB422Family<WorkingKind::S214>(f, scale));
    }
}

}  // namespace

int32_t COptDCTInputFormatter_RGB::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long,
                                                                    unsigned long nMB, InPutFormattingStruct* opts) {
    samplesPerPixel = 4;
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    // Sampling modes 8 (4:2:0) and 32 (4:1:1) give six-block macroblocks;
    // in 4:2:2, block layouts 2 and 8 give four-block ones.
    if (samplingMode != 1 && samplingMode != 8 && samplingMode != 32) return kFmtNotProvided;
    const MBShape shape = samplingMode == 8    ? MBShape::Sampled420
                          : samplingMode == 32 ? MBShape::Sampled411
                                               : MBShape::FourBlock;
    const bool eightBlocks = samplingMode == 1 && blockLayoutType != 2 && blockLayoutType != 8;
    const int32_t shift = opts != nullptr && opts->skipLevelShift != 0 ? 0 : 1 << (CodedDepth(*this) - 1);
    return ForKind(*this, source_, CodedScale(*this, shift), [&](const auto& fam) {
        const uint64_t pixels = LinePixels(*this, uint64_t(nMB) * 16);
        const uint64_t rowPitch = SourcePitch(*this, uint64_t(width) * fam.PixelBytes());
        if (eightBlocks) return MacroblockRow(*this, fam, inputwalk::ImageLines{src}, dst, nMB, pixels, opts, rowPitch);
        return ShapedMacroblockRow(*this, fam, inputwalk::ImageLines{src}, dst, nMB, pixels, opts, rowPitch, shape);
    });
}

int32_t COptDCTInputFormatter_RGB::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                        unsigned long firstLine,
                                                                        unsigned long endLine,
                                                                        InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (modeWord == 1)
        return ForKind(*this, source_, ByteScale(), [&](const auto& fam) {
            return PlanarRows8(*this, fam, inputwalk::ImageLines{src}, dst, firstLine, endLine,
                               uint64_t(width) * fam.PixelBytes());
        });
    const int32_t shift = opts != nullptr && opts->skipLevelShift == 1 ? 0 : 1 << (CodedDepth(*this) - 1);
    return ForKind(*this, source_, CodedScale(*this, shift), [&](const auto& fam) {
        return PlanarRows(*this, fam, inputwalk::ImageLines{src}, dst, firstLine, endLine, uint64_t(width) * fam.PixelBytes());
    });
}

}  // namespace vog
