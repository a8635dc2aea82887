// Line samplers of the quality resampler for 8-bit samples. The SIMD class
// inherits them, so both give the reference results for every length.
#include "resample/QualityPolyLine.h"

namespace vog {

using namespace quality;

namespace {

// Clamps a filtered value into a byte: a rounded result of 260 stores 255 and -3 stores 0.
inline int32_t Byte(int32_t v) { return Clamp(v, 0, 255); }

// Clamps a tap index into the line so that taps before the start read sample 0 and taps past the
// end read the last sample. With n = 10, index -2 reads 0 and 11 reads 9. Needs n of at least 1,
// which both callers check.
inline long Clip(long i, long n) { return i < 0 ? 0 : i >= n ? n - 1 : i; }

}  // namespace

// Reads the signed line as bytes and widens each one to 4s - 512, so 128 becomes 0 and 255 becomes
// 508. The bank then runs over the padded copy in m_Extend. The rounded accumulator is clamped to
// -127..126 and offset by 128, so every output byte lies in 1..254.
int32_t CBaseQualityPolyLine::PolyPhaseUcharUpSampler(int8_t* in, int8_t* out, long component,
                                                      const FILTERBANK* bank, DF_FilterType_t) {
    const long n = LineLength(m_InputWidth, component);
    // Null lines or a bank rejected by FilterBankIsSound end here with no output written.
    if (in == nullptr || out == nullptr || !FilterBankIsSound(bank)) return kResampleBadArguments;
    const uint8_t* x = reinterpret_cast<const uint8_t*>(in);
    // A failed extension also returns kResampleBadArguments before any output is written.
    if (!ExtendMapped(x, n, bank->edgePad, TailPad(*bank), m_Extend, long(kExtendSamples),
                      [](uint8_t s) { return 4 * int32_t(s) - 512; }))
        return kResampleBadArguments;
    RunBank(m_Extend, n, *bank, reinterpret_cast<uint8_t*>(out),
           [](int32_t acc) { return Clamp(RoundAway(acc, 13), -127, 126) + 128; });
    return kResampleOk;
}

// Unlike the up-sampler, widened samples are clamped to -508..507: byte 0 gives -508 rather than
// -512, and 255 gives 507 rather than 508. The result is clamped to -128..127 before the +128
// offset, so output bytes cover the full 0..255 range.
int32_t CBaseQualityPolyLine::PolyPhaseUcharDownSampler(uint8_t* in, uint8_t* out, long component,
                                                        const FILTERBANK* bank, DF_FilterType_t) {
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || !FilterBankIsSound(bank)) return kResampleBadArguments;
    if (!ExtendMapped(in, n, bank->edgePad, TailPad(*bank), m_Extend, long(kExtendSamples),
                      [](uint8_t s) { return Clamp(4 * int32_t(s) - 512, -508, 507); }))
        return kResampleBadArguments;
    RunBank(m_Extend, n, *bank, out, [](int32_t acc) { return Clamp(RoundAway(acc, 13), -128, 127) + 128; });
    return kResampleOk;
}

int32_t CBaseQualityPolyLine::PolyPhaseUcharDownSampler4_1(uint8_t* in, uint8_t* out, long component,
                                                           const FILTERBANK* bank, DF_FilterType_t) {
    // A null bank selects the 1280-to-320 pre-filter.
    if (bank == nullptr) bank = &m_PreFilter1280_320P;
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || !FilterBankIsSound(bank)) return kResampleBadArguments;
    if (!ExtendMapped(in, n, bank->edgePad, TailPad(*bank), m_Extend, long(kExtendSamples),
                      [](uint8_t s) { return int32_t(s); }))
        return kResampleBadArguments;
    // Samples enter unscaled, and (acc + 1024) >> 11 divides by 2048 with rounding. An accumulator
    // of 204800 gives 100.
    RunBank(m_Extend, n, *bank, out, [](int32_t acc) { return Byte((acc + 1024) >> 11); });
    return kResampleOk;
}

int32_t CBaseQualityPolyLine::PolyPhaseUcharUpSampler4_1(uint8_t* in, uint8_t* out, long component,
                                                         const FILTERBANK* bank, DF_FilterType_t) {
    // A null bank selects the 320-to-1280 post-filter.
    if (bank == nullptr) bank = &m_PostFilter320_1280P;
    const long n = LineLength(m_InputWidth, component);
    // This path builds its own extended line, so it also rejects an empty line and a missing
    // extension block.
    if (in == nullptr || out == nullptr || !FilterBankIsSound(bank) || n <= 0 || m_Extend == nullptr)
        return kResampleBadArguments;
    // Zero-stuffed line: every sample followed by three zeros, the edges
    // extended by copies of the end samples in the same pattern.
    const long step = bank->inputStep + 3;
    // periods is n / inputStep rounded up, so with n = 10 and inputStep = 1 there are 10 periods.
    const long periods = (n + bank->inputStep - 1) / bank->inputStep;
    // needed is the start of the last period plus the bank's reach.
    const long needed = (periods - 1) * step + BankReach(*bank);
    // minimum counts the lead groups of 7 slots, 4 slots per sample, and 4 × (edgePad + 1) tail
    // slots. With edgePad = 2 and n = 10 that is 14 + 40 + 12 = 66.
    const long minimum = 7 * long(bank->edgePad) + 4 * n + 4 * (long(bank->edgePad) + 1);
    long length = minimum > needed ? minimum : needed;
    // Rounds up to a multiple of 4, so 66 becomes 68.
    length = (length + 3) & ~3L;
    // A line that needs more than the extension block holds is rejected before anything is
    // written.
    if (length > long(kExtendSamples)) return kResampleBadArguments;
    int16_t* z = m_Extend;
    long k = 0;
    // Each edge pad writes one 7-slot group with the first sample in the middle.
    for (long i = 0; i < bank->edgePad; ++i) {
        const int16_t lead[7] = {0, 0, 0, int16_t(in[0]), 0, 0, 0};
        for (int16_t v : lead) z[k++] = v;
    }
    for (long i = 0; i < n; ++i) {
        z[k++] = int16_t(in[i]);
        z[k++] = 0;
        z[k++] = 0;
        z[k++] = 0;
    }
    // Repeats the last sample in the same four-slot pattern until at least length slots are
    // filled.
    while (k < length) {
        z[k++] = int16_t(in[n - 1]);
        z[k++] = 0;
        z[k++] = 0;
        z[k++] = 0;
    }
    long o = 0;
    // Writes periods × phases bytes, so 10 periods of 4 phases write 40. Phase p of period j reads
    // tapCount[p] slots from j × step + phaseOffset[p], against coefficients starting at
    // coefIndex[p].
    for (long j = 0; j < periods; ++j) {
        for (int p = 0; p < bank->phases; ++p) {
            const int16_t* w = z + j * step + bank->phaseOffset[p];
            const int32_t* c = bank->coef + bank->coefIndex[p];
            int32_t acc = 0;
            for (int t = 0; t < bank->tapCount[p]; ++t) acc += int32_t(w[t]) * c[t];
            // (acc + 256) >> 9 divides by 512 with rounding.
            out[o++] = uint8_t(Byte((acc + 256) >> 9));
        }
    }
    return kResampleOk;
}

// Ignores the bank and applies a fixed symmetric 7-tap filter centred on each even sample. The
// weights sum to 706 + 1006 + 320 + 16 = 2048, so a flat line of 100s gives (204800 + 1024) >> 11
// = 100. It writes n / 2 bytes, so for odd n the last sample is only a neighbour tap.
int32_t CBaseQualityPolyLine::PolyPhaseUcharDownSampler2_1(uint8_t* in, uint8_t* out, long component,
                                                           const FILTERBANK*, DF_FilterType_t) {
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || n <= 0) return kResampleBadArguments;
    auto s = [&](long i) { return int32_t(in[Clip(i, n)]); };
    for (long i = 0; i < n / 2; ++i) {
        const long c = 2 * i;
        const int32_t acc = 706 * s(c) + 503 * (s(c - 1) + s(c + 1)) + 160 * (s(c - 2) + s(c + 2)) +
                            8 * (s(c - 3) + s(c + 3));
        out[i] = uint8_t(Byte((acc + 1024) >> 11));
    }
    return kResampleOk;
}

// Ignores the bank and writes 2n bytes. Even outputs use 844 + 2 × 90 = 1024 and odd outputs use 2
// × 527 - 2 × 15 = 1024, so flat input passes unchanged. At the last index, s(n) and s(n + 1) both
// clip to the last sample.
int32_t CBaseQualityPolyLine::PolyPhaseUcharUpSampler2_1(uint8_t* in, uint8_t* out, long component,
                                                         const FILTERBANK*, DF_FilterType_t) {
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || n <= 0) return kResampleBadArguments;
    auto s = [&](long i) { return int32_t(in[Clip(i, n)]); };
    for (long i = 0; i < n; ++i) {
        out[2 * i] = uint8_t(Byte((844 * s(i) + 90 * (s(i - 1) + s(i + 1)) + 512) >> 10));
        out[2 * i + 1] = uint8_t(Byte((527 * (s(i) + s(i + 1)) - 15 * (s(i - 1) + s(i + 2)) + 512) >> 10));
    }
    return kResampleOk;
}

}  // namespace vog
