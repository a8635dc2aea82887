#include "Common/InputOutPutFormater/OptInputFormatterRGB.h"

#include "Common/InputOutPutFormater/OptInputWalk.h"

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

// Working values are taken as w - 32768 so the signed multiply-add forms
// the exact 32-bit products; the rows' sums (16384 for Y, 0 for chroma)
// make the correction one constant, 2^29 for every row, the same constant
// that centres chroma on 32768. The final rounding to the coded depth is
// folded into the matrix shift: floor((floor(t / 2^14) + r) / 2^s) equals
// floor((t + r * 2^14) / 2^(14 + s)).
class RGB422Family {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB422Bytes;
    static constexpr unsigned kOutputs = 4;

    RGB422Family(const Formatter& f, WorkingKind kind, int32_t shift)
        : working_(f, kind), places_(PlacesOf(f.componentOrder)),
          bytes_(kind == WorkingKind::Uchar ? 1 : 2), filter_(f.flag != 0),
          luma_(LumaLevels(f, shift)), chroma_(ChromaLevels(f, shift)) {
        const int32_t (*k)[3] = inputwalk::RGBToYCbCrMatrix(f.matrixSelector);
        final_ = 16 - CodedDepth(f);
        for (int row = 0; row < 3; ++row) {
            for (int c = 0; c < 3; ++c) k_[row][c] = k[row][c];
            rg_[row] = _mm_set_epi16(int16_t(k[row][1]), int16_t(k[row][0]), int16_t(k[row][1]), int16_t(k[row][0]),
                                     int16_t(k[row][1]), int16_t(k[row][0]), int16_t(k[row][1]), int16_t(k[row][0]));
            b1_[row] = _mm_set_epi16(8192, int16_t(k[row][2]), 8192, int16_t(k[row][2]), 8192, int16_t(k[row][2]),
                                     8192, int16_t(k[row][2]));
        }
        roundAll_ = _mm_set1_epi32((1 << 29) + (1 << (13 + final_)));
        shiftAll_ = _mm_cvtsi32_si128(int(14 + final_));
        round16_ = _mm_set1_epi32(1 << 29);
    }

    std::size_t PixelBytes() const { return 4 * bytes_; }

    void Group(const uint8_t* px, int16_t* const out[4]) const {
        __m128i c[2][3];  // [half][R, G, B] as w - 32768
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        for (int h = 0; h < 2; ++h) {
            __m128i rgb[3];
            RGB8(px + 8 * h * PixelBytes(), places_, bytes_, rgb);
            for (int i = 0; i < 3; ++i) c[h][i] = _mm_xor_si128(working_.Vec(rgb[i]), flip);
            Store(out[h], luma_.Apply(Row8(c[h], 0)));
        }
        if (!filter_) {
            __m128i even[3];
            for (int i = 0; i < 3; ++i) even[i] = EvenLanes(c[0][i], c[1][i]);
            Store(out[2], chroma_.Apply(Row8(even, 1)));
            Store(out[3], chroma_.Apply(Row8(even, 2)));
            return;
        }
        alignas(16) int32_t full[2][16];  // Cb16, Cr16 of every pixel
        for (int row = 1; row < 3; ++row)
            for (int h = 0; h < 2; ++h) {
                __m128i lo, hi;
                Sums(c[h], row, &lo, &hi);
                const __m128i sh = _mm_cvtsi32_si128(14);
                _mm_store_si128(reinterpret_cast<__m128i*>(&full[row - 1][8 * h]),
                                _mm_sra_epi32(_mm_add_epi32(lo, round16_), sh));
                _mm_store_si128(reinterpret_cast<__m128i*>(&full[row - 1][8 * h + 4]),
                                _mm_sra_epi32(_mm_add_epi32(hi, round16_), sh));
            }
        for (int j = 0; j < 8; ++j) {
            out[2][j] = chroma_.Apply(Final(Filtered(full[0], j, 16)));
            out[3][j] = chroma_.Apply(Final(Filtered(full[1], j, 16)));
        }
    }

    // The same arithmetic one pixel at a time; the filter treats the tail
    // as a group of its own, its last pixel standing in for a missing one.
    void Tail(const uint8_t* px, unsigned pixels, bool, int16_t* const out[4]) const {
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
    static __m128i EvenLanes(__m128i a, __m128i b) {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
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

    RGBWorking working_;
    RGBPlaces places_;
    unsigned bytes_;
    bool filter_;
    Levels luma_, chroma_;
    unsigned final_;
    int32_t k_[3][3];
    __m128i rg_[3], b1_[3], roundAll_, shiftAll_, round16_;
};

WorkingKind KindOf(COptDCTInputFormatter_RGB::Source s) {
    switch (s) {
        case COptDCTInputFormatter_RGB::Source::Uchar: return WorkingKind::Uchar;
        case COptDCTInputFormatter_RGB::Source::Short: return WorkingKind::Short;
        case COptDCTInputFormatter_RGB::Source::Ushort106: return WorkingKind::Ushort106;
        default: return WorkingKind::S214;
    }
}

}  // namespace

int32_t COptDCTInputFormatter_RGB::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long,
                                                                    unsigned long nMB, InPutFormattingStruct* opts) {
    samplesPerPixel = 4;
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    // Six-block (4:2:0, 4:1:1) and four-block macroblocks are never configured.
    if (samplingMode != 1 || blockLayoutType == 2 || blockLayoutType == 8) return kFmtNotProvided;
    const WorkingKind kind = KindOf(source_);
    const int32_t shift = opts != nullptr && opts->skipLevelShift != 0 ? 0 : 1 << (CodedDepth(*this) - 1);
    const RGB422Family fam(*this, kind, shift);
    return MacroblockRow(*this, fam, src, dst, nMB, 0, opts, SourcePitch(*this, uint64_t(width) * fam.PixelBytes()));
}

int32_t COptDCTInputFormatter_RGB::ExtractPlanarDataFromInterleavedData(uint8_t* src, uint8_t* dst,
                                                                        unsigned long firstLine,
                                                                        unsigned long endLine,
                                                                        InPutFormattingStruct* opts) {
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    const WorkingKind kind = KindOf(source_);
    const int32_t shift = opts != nullptr && opts->skipLevelShift == 1 ? 0 : 1 << (CodedDepth(*this) - 1);
    const RGB422Family fam(*this, kind, shift);
    return PlanarRows(*this, fam, src, dst, firstLine, endLine, uint64_t(width) * fam.PixelBytes());
}

}  // namespace vog
