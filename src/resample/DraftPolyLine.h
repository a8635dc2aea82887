// Half- and quarter-resolution ("draft") resampler: widens the 8-bit lines
// of a decoded macroblock row by 4/3 (raster kinds 1 and 3) or 3/2 (kind 2)
// and hands each line to the output formatter. The reference class runs a
// general L/M polyphase filter from the record's draft parameters; the SIMD
// class hard-wires the two ratios.
#ifndef VOG_RESAMPLE_DRAFTPOLYLINE_H
#define VOG_RESAMPLE_DRAFTPOLYLINE_H

#include "resample/Resampler.h"

namespace vog {

class CBaseDraftPolyLine : public CResampler {
public:
    CBaseDraftPolyLine() = default;
    ~CBaseDraftPolyLine() override = default;

    // 1 for a missing source, formatter, row descriptor or destination, or
    // rows outside the planes; 3 when unconfigured or the draft parameters
    // or widths cannot be served; else the first failure the formatter
    // reports (0 when none).
    int32_t Resample(int16_t* src, int16_t* dst, CDCTOutputFormatter* formatter, FilterStruct* rows) override;

    // Advances one plane's filter: takes input samples while the phase is L
    // or more, then makes the outputs of the phases below L (withheld until
    // half the taps have been filled). 1 for parameters that cannot run.
    int32_t PolyphaseFilter(int16_t* delay, long up, long down, long* phase, long* unread, long inputCount,
                            unsigned char** in, unsigned char** out, long step, const int16_t* table, long divisor,
                            long* outCount) override;

    // The consuming half of PolyphaseFilter with an explicit tap count.
    int32_t FillDelayLine(int16_t* delay, long taps, long up, long* phase, long* unread, unsigned char** in,
                          long step);

    int32_t PolyPhaseUpSampler(int16_t*, int16_t*, long, const FILTERBANK*, DF_FilterType_t) override { return 0; }
    int32_t PolyPhaseUcharUpSampler(int8_t*, int8_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }
    int32_t PolyPhaseDownSampler(int16_t*, int16_t*, long, const FILTERBANK*, DF_FilterType_t) override { return 0; }
    int32_t PolyPhaseDownSampler_3To2_FourTap(int16_t*, int16_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }
    int32_t PolyPhaseUcharDownSampler(uint8_t*, uint8_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }
    int32_t PolyPhaseUcharDownSampler4_1(uint8_t*, uint8_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }
    int32_t PolyPhaseUcharUpSampler4_1(uint8_t*, uint8_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }
    int32_t PolyPhaseUcharDownSampler2_1(uint8_t*, uint8_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }
    int32_t PolyPhaseUcharUpSampler2_1(uint8_t*, uint8_t*, long, const FILTERBANK*, DF_FilterType_t) override {
        return 0;
    }

    static constexpr int kMaxTaps = 8;

protected:
    // Ready, and lines of the configured widths widened by up/down fit the
    // line buffers and give the configured output width.
    bool DraftGeometryUsable(long up, long down) const;
    // Bytes from one client line to the next.
    ptrdiff_t DraftPitch() const;
    // Line r of each plane of the 8-bit planar block.
    struct PlaneLines {
        const uint8_t* y;
        const uint8_t* cb;
        const uint8_t* cr;
    };
    PlaneLines LinesOf(const int16_t* src, long r) const;
    // Argument checks shared by both classes' Resample, in their order. 0
    // with *work true when lines are to be resampled (m_DestBase then set).
    int32_t Admit(const int16_t* src, const CDCTOutputFormatter* formatter, const FilterStruct* rows, long up,
                  long down, bool* work);
};

class COptiDraftPolyLine : public CBaseDraftPolyLine {
public:
    COptiDraftPolyLine() = default;
    ~COptiDraftPolyLine() override = default;

    // Raster kinds 1 and 3 widen by 4/3, kind 2 by 3/2; other kinds are
    // refused with 3.
    int32_t Resample(int16_t* src, int16_t* dst, CDCTOutputFormatter* formatter, FilterStruct* rows) override;

    // 1440 bytes (component 1) or the 720 even bytes of a 1440-byte line
    // (other components) to 960 or 480 bytes at `out`; the last output takes
    // the line's last sample where the filter reaches past the line.
    int32_t PolyPhaseDownSampler_3To2_FourTap(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                              DF_FilterType_t kind) override;
};

}  // namespace vog

#endif
