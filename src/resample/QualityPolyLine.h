// Full-resolution ("quality") resampler: the reference class with scalar
// line samplers and the SIMD class whose 16-bit samplers give the same
// samples.
#ifndef VOG_RESAMPLE_QUALITYPOLYLINE_H
#define VOG_RESAMPLE_QUALITYPOLYLINE_H

#include "resample/Resampler.h"

namespace vog {

class CBaseQualityPolyLine : public CResampler {
public:
    CBaseQualityPolyLine() = default;
    ~CBaseQualityPolyLine() override = default;

    // Down path (encoding): the planar block `src` to the planar block `dst`.
    // Up path (decoding): `src` to the client lines `rows` addresses, one
    // line per call of the formatter. 1 for missing arguments or rows outside
    // the planes, 3 when unconfigured, else the first failure the formatter
    // reports (0 when none).
    int32_t Resample(int16_t* src, int16_t* dst, CDCTOutputFormatter* formatter, FilterStruct* rows) override;

    int32_t PolyPhaseUpSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                               DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharUpSampler(int8_t* in, int8_t* out, long component, const FILTERBANK* bank,
                                    DF_FilterType_t kind) override;
    int32_t PolyPhaseDownSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                 DF_FilterType_t kind) override;
    int32_t PolyPhaseDownSampler_3To2_FourTap(int16_t*, int16_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return kResampleOk;
    }
    int32_t PolyPhaseUcharDownSampler(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                      DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharDownSampler4_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                         DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharUpSampler4_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                       DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharDownSampler2_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                         DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharUpSampler2_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                       DF_FilterType_t kind) override;

    // Offsets, in samples from the aligned up-line view, of the Y, Cb and Cr
    // line buffers of the up path.
    struct UpLineLayout {
        long y, cb, cr, end;
    };
    static UpLineLayout UpLines(long outputWidth);

    // Configured, and the widths fit the work blocks and the raster kind's
    // ratio on the configured path.
    bool GeometryUsable() const;

private:
    int32_t ResampleDown(int16_t* src, int16_t* dst, const FilterStruct& rows);
    int32_t ResampleUp(int16_t* src, CDCTOutputFormatter* formatter, const FilterStruct& rows);
    // Edge-extends the n samples of `x` into the extension block; null when
    // they do not fit.
    const int16_t* Extend(const int16_t* x, long n, const FILTERBANK& bank);
};

class COptQualityPolyLine : public CBaseQualityPolyLine {
public:
    COptQualityPolyLine() = default;
    ~COptQualityPolyLine() override = default;

    // Raster kinds 1 to 3 with their own banks run SIMD kernels (any line
    // length, reading and writing nothing outside the lines); anything else
    // takes the reference arithmetic. Results equal the reference's.
    int32_t PolyPhaseUpSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                               DF_FilterType_t kind) override;
    int32_t PolyPhaseDownSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                 DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharUpSampler(int8_t* in, int8_t* out, long component, const FILTERBANK* bank,
                                    DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharDownSampler(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                      DF_FilterType_t kind) override;
    // The 4:1 and 1:4 samplers run SIMD with the 4:1 banks (or none given),
    // the fixed 2:1 and 1:2 samplers always.
    int32_t PolyPhaseUcharDownSampler4_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                         DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharUpSampler4_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                       DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharDownSampler2_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                         DF_FilterType_t kind) override;
    int32_t PolyPhaseUcharUpSampler2_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                       DF_FilterType_t kind) override;

    // The bank is the one the raster kind's SIMD kernel has built in.
    static bool IsKindBank(const FILTERBANK* bank, DF_FilterType_t kind, bool up);

private:
    // Runs an 8-bit sampler through the 16-bit SIMD engine: the n samples of
    // `in` widened by `map`, filtered by `filter` into `count` samples, the
    // first `keep` of which are packed into `out`. 1 when the work block
    // cannot hold the line.
    template <typename Map, typename Filter>
    int32_t EightBit(const uint8_t* in, uint8_t* out, long n, long count, long keep, Map map, Filter filter);
};

// Reference line arithmetic shared by the quality samplers.
namespace quality {

// Halves away from zero, as the samplers round.
inline int32_t RoundAway(int32_t v, int shift) {
    const int32_t half = int32_t(1) << (shift - 1);
    return v >= 0 ? (v + half) >> shift : -((half - v) >> shift);
}
inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// A sample on the 10-bit scale reduced to 8-bit steps.
inline int32_t QuantiseSample(int32_t x) { return Clamp(RoundAway(Clamp(x, -508, 507), 2), -128, 127) * 4; }
inline int32_t UpOutput(int32_t acc) { return Clamp(Clamp(RoundAway(acc, 13), -128, 127) * 4, -508, 504) + 512; }
inline int32_t DownOutput(int32_t acc) { return Clamp(Clamp(RoundAway(acc, 13), -128, 127) * 4, -508, 507); }

// Outputs a bank makes from n inputs.
inline long OutputCount(long n, const FILTERBANK& bank) {
    return n <= 0 ? 0 : ((n + bank.inputStep - 1) / bank.inputStep) * bank.phases;
}

// Furthest sample past a period's start that a tap of the bank reads.
long BankReach(const FILTERBANK& bank);

// Copies of the last sample after the line, enough for any tap of the bank
// in the last period.
inline long TailPad(const FILTERBANK& bank) { return bank.edgePad + 1 + bank.inputStep + BankReach(bank); }

// Fills `e` with pad copies of v(first sample), v of every sample and tail
// copies of v(last sample); false when that exceeds `capacity`.
template <typename In, typename Map>
bool ExtendMapped(const In* x, long n, long pad, long tail, int16_t* e, long capacity, Map v) {
    if (e == nullptr || n <= 0 || pad + n + tail > capacity) return false;
    for (long i = 0; i < pad; ++i) *e++ = int16_t(v(x[0]));
    for (long i = 0; i < n; ++i) *e++ = int16_t(v(x[i]));
    for (long i = 0; i < tail; ++i) *e++ = int16_t(v(x[n - 1]));
    return true;
}

// Runs a bank over the extended line `e` of n input samples: outputs in
// period order, phases in order within a period, each finish(acc).
template <typename Out, typename Finish>
void RunBank(const int16_t* e, long n, const FILTERBANK& bank, Out* out, Finish finish) {
    long o = 0;
    for (long t0 = 0; t0 < n; t0 += bank.inputStep) {
        for (int p = 0; p < bank.phases; ++p) {
            const int16_t* w = e + t0 + bank.phaseOffset[p];
            const int32_t* c = bank.coef + bank.coefIndex[p];
            int32_t acc = 0;
            for (int k = 0; k < bank.tapCount[p]; ++k) acc += int32_t(w[k]) * c[k];
            out[o++] = Out(finish(acc));
        }
    }
}

}  // namespace quality

}  // namespace vog

#endif
