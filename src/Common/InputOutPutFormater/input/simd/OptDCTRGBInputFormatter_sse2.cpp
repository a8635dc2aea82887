/*
 * Converts interleaved RGB lines in five sample formats into macroblock data through the shared
 * macroblock walk. Each 16 pixels of a line become six 8-sample blocks: R, G and B, each split
 * into pixels 0-7 and 8-15. Row turns the component order into byte places and runs the common
 * checks. It then builds one DCTRGBFamily instantiation, so each format's mapping is fixed at
 * compile time. The walk calls that family's Group for whole 16-pixel groups and Tail for a
 * partial one, and both public entries funnel into Row.
 */
#include "Common/InputOutPutFormater/input/simd/OptDCTRGBInputFormatter.h"

#include "Common/InputOutPutFormater/input/simd/OptInputWalk_simd.h"

namespace vog {

using namespace optinput;

namespace {

using Source = COptDCTRGBInputFormatter::Source;

// Whole groups round each sample to the coded depth; the pixels of a
// width's last partial macroblock are mapped one at a time by their own
// rule (truncating, or rounding twice for signed 2.14), so a pixel there
// can differ by one code from the same value in a whole macroblock.
template <Source S>
class DCTRGBFamily {
public:
    static constexpr std::size_t kMBBytes = inputwalk::kMB444Bytes;
    static constexpr unsigned kOutputs = 6;

    DCTRGBFamily(const Formatter& f, const RGBPlaces& places, bool byWidth, const InPutFormattingStruct* opts)
        : places_(places), working_(f, WorkingKind::S214), range_(f.range), lumaBias_(f.lumaBias) {
        constexpr Source source = S;
        const bool ownDepth = source == Source::Ushort124 || source == Source::S214;
        // Only Ushort124 and S214 follow a bitDepth other than 10, and they then always code 12
        // bits; every other case codes 10.
        depth_ = ownDepth && f.bitDepth != 10 ? 12 : 10;
        // Half the coded range: 512 at 10 bits, 2048 at 12.
        int32_t shift = 1 << (depth_ - 1);
        if (byWidth && source == Source::S214 && opts != nullptr && opts->skipLevelShift != 0) shift = 0;
        // Only the width-based signed 2.14 path maps whole groups through luma levels; the other
        // paths clamp to 0 .. 2^depth - 1 with the shift.
        if (byWidth && source == Source::S214)
            whole_ = LumaLevels(f, shift);
        else
            whole_.Set(0, uint16_t((1u << depth_) - 1), shift);
        // Partial groups always use luma levels, whatever the path.
        tail_ = LumaLevels(f, shift);
    }

    // Components (3 or 4) times sample bytes (1 or 2); for example 4 x 2 = 8, so one 16-pixel
    // group spans 128 bytes.
    std::size_t PixelBytes() const { return places_.components * bytes_; }

    void Group(const inputwalk::SourceLine& line, uint64_t g, int16_t* const out[6]) const {
        const uint8_t* px = line.main + 16 * g * PixelBytes();
        for (int h = 0; h < 2; ++h) {
            __m128i rgb[3];
            // Half h loads pixels 8h .. 8h + 7, and out[2c + h] receives component c of those
            // pixels.
            RGB8(px + 8 * h * PixelBytes(), places_, bytes_, rgb);
            for (int c = 0; c < 3; ++c) Store(out[2 * c + h], whole_.Apply(Map(rgb[c])));
        }
    }

    void Tail(const inputwalk::SourceLine& line, uint64_t g, unsigned pixels, int16_t* const out[6]) const {
        const uint8_t* px = line.main + 16 * g * PixelBytes();
        const unsigned place[3] = {places_.r, places_.g, places_.b};
        for (unsigned i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                out[2 * c + (i / 8)][i % 8] = tail_.Apply(MapOne(RGBComponent(px, places_, bytes_, i, place[c])));
    }

private:
    __m128i Map(__m128i x) const {
        if constexpr (S == Source::Uchar) {
            return _mm_slli_epi16(x, 2);
        } else if constexpr (S == Source::Short) {
            // (x * 255 + 8192) >> 14 as (x * 1020 + 32768) >> 16, exactly.
            const __m128i k = _mm_set1_epi16(1020);
            // mulhi gives the top 16 bits of x * 1020, and bit 15 of the low product adds the
            // rounding half. For x = 65535 this gives 1019 + 1 = 1020, matching (65535 * 255 +
            // 8192) >> 14.
            return _mm_add_epi16(_mm_mulhi_epu16(x, k), _mm_srli_epi16(_mm_mullo_epi16(x, k), 15));
        } else if constexpr (S == Source::Ushort106) {
            // The saturating add rounds without wrapping, so 65535 maps to 1023 rather than 0.
            return _mm_srli_epi16(_mm_adds_epu16(x, _mm_set1_epi16(32)), 6);
        } else if constexpr (S == Source::Ushort124) {
            return depth_ == 12 ? _mm_srli_epi16(_mm_adds_epu16(x, _mm_set1_epi16(8)), 4)
                                : _mm_srli_epi16(_mm_adds_epu16(x, _mm_set1_epi16(32)), 6);
        } else {
            const __m128i w = working_.Vec<WorkingKind::S214>(x);
            // These shifts truncate the working level to the coded depth.
            return depth_ == 12 ? _mm_srli_epi16(w, 4) : _mm_srli_epi16(w, 6);
        }
    }

    int32_t MapOne(uint16_t x) const {
        switch (S) {
            case Source::Uchar:
                return int32_t(x) << 2;
            case Source::Short:
                return (int32_t(x) * 255 + 8192) >> 14;
            case Source::Ushort106:
                // Unlike Map, this truncates: 65535 gives 1023, and 0xFFC0 also gives 1023.
                return x >> 6;
            case Source::Ushort124:
                return x >> (16 - depth_);
            default: {
                const int64_t v = (int64_t(int16_t(x)) * range_ + lumaBias_) >> 6;
                // The 16-bit level is clamped before it is rounded to the depth, so negative or
                // over-range inputs end at 0 or the top code.
                const int32_t w = v < 0 ? 0 : v > 65535 ? 65535 : int32_t(v);
                return depth_ == 12 ? (w + 8) >> 4 : (w + 32) >> 6;
            }
        }
    }

    static constexpr unsigned bytes_ = S == Source::Uchar ? 1 : 2;
    RGBPlaces places_;
    RGBWorking working_;
    uint32_t range_, lumaBias_;
    unsigned depth_;
    Levels whole_, tail_;
};

}  // namespace

int32_t COptDCTRGBInputFormatter::Row(uint8_t* src, uint8_t* dst, uint64_t mbCount, uint64_t pixels, bool byWidth,
                                      InPutFormattingStruct* opts) {
    RGBPlaces places;
    if (!RGBPlacesOf(componentOrder, &places)) return kFmtOrderNotProvided;
    samplesPerPixel = uint8_t(places.components);
    const int32_t status = inputwalk::CommonChecks(*this, src, dst);
    if (status != kFmtSuccess) return status;
    if (!StructureServed(*this)) return kFmtUnsupportedStructure;
    // The generic lambda lets each family type reach MacroblockRow. The default source pitch is
    // width times that family's pixel bytes.
    auto run = [&](const auto& fam) {
        return MacroblockRow(*this, fam, inputwalk::ImageLines{src}, dst, mbCount, LinePixels(*this, pixels), opts,
                             SourcePitch(*this, uint64_t(width) * fam.PixelBytes()));
    };
    switch (source_) {
        case Source::Uchar: return run(DCTRGBFamily<Source::Uchar>(*this, places, byWidth, opts));
        case Source::Short: return run(DCTRGBFamily<Source::Short>(*this, places, byWidth, opts));
        case Source::Ushort106: return run(DCTRGBFamily<Source::Ushort106>(*this, places, byWidth, opts));
        case Source::Ushort124: return run(DCTRGBFamily<Source::Ushort124>(*this, places, byWidth, opts));
        default: return run(DCTRGBFamily<Source::S214>(*this, places, byWidth, opts));
    }
}

int32_t COptDCTRGBInputFormatter::ExtractMBDataFromInterleavedData(uint8_t* src, uint8_t* dst, unsigned long,
                                                                   unsigned long nMB, InPutFormattingStruct* opts) {
    // Always whole macroblocks: for example, 3 macroblocks cover 48 pixels.
    return Row(src, dst, nMB, uint64_t(nMB) * 16, false, opts);
}

int32_t COptDCTRGBInputFormatter::ExtractMBDataFromInterleavedData2(uint8_t* src, uint8_t* dst, unsigned long pixels,
                                                                    InPutFormattingStruct* opts) {
    // Full-range 16-bit words have no width-based path here.
    if (source_ == Source::Short) return kFmtNotProvided;
    return Row(src, dst, MacroblocksForWidth(pixels), pixels, true, opts);
}

int32_t COptDCTRGBInputFormatter::ExtractPlanarDataFromInterleavedData(uint8_t*, uint8_t*, unsigned long,
                                                                       unsigned long, InPutFormattingStruct*) {
    // Always reports order-not-provided; no planar output exists.
    return kFmtOrderNotProvided;
}

}  // namespace vog
