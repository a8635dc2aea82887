/*
 * Runs the reference draft resampler. For each requested row it widens the 8-bit luma line and
 * both half-width chroma lines of the planar block with a table-driven L/M polyphase filter into
 * the three line buffers, then has the formatter interleave them into the client row. Admit and
 * DraftGeometryUsable check the arguments and sizes first. Each plane then keeps its own
 * PlaneFilter state, which PolyphaseFilter advances call by call: it takes input through
 * FillDelayLine and writes outputs until the line and the filter's flush are done.
 */
#include "resample/DraftPolyLine.h"

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "resample/DraftDot.h"
#include "resample/DraftTables.h"
#include "threads/CpuDetect.h"

namespace vog {

// An up of 0, which Resample passes when its draft parameters cannot run, is refused here through
// up < down or down < 1.
bool CBaseDraftPolyLine::DraftGeometryUsable(long up, long down) const {
    // Raster kind 4 has no draft filter.
    if (m_FilterType < 1 || m_FilterType > 3) return false;
    if (!Ready() || up < down || down < 1 || up > kMaxTaps) return false;
    const long luma = m_InputWidth, chroma = m_InputWidth / 2;
    if (luma < 2 || m_PlaneLines < 1) return false;
    // Both plane widths must be whole multiples of down so the widened widths are exact; e.g. 1440
    // luma at 4/3 gives 1920, which must equal the output width.
    if (luma % down != 0 || chroma % down != 0) return false;
    if (m_OutputWidth != luma * up / down) return false;
    // The most a line can make, filter flush included.
    const long perInput = (up + down - 1) / down;
    return (luma + kMaxTaps) * perInput <= long(kDraftLumaLineBytes) &&
           (chroma + kMaxTaps) * perInput <= long(kDraftChromaLineBytes);
}

ptrdiff_t CBaseDraftPolyLine::DraftPitch() const {
    // A configured row size wins; otherwise 2 or 4 bytes per pixel times 1 or 2 bytes per
    // component, e.g. width 1920, colour space 4, component type 1 gives 3840.
    if (m_RowBytes > 0) return m_RowBytes;
    const ptrdiff_t s = (m_ColorSpace == 4 || m_ColorSpace == 8) ? 2 : 4;
    const ptrdiff_t b = (m_ComponentType == 1 || m_ComponentType == 0x40) ? 1 : 2;
    return s * ptrdiff_t(m_OutputWidth) * b;
}

CBaseDraftPolyLine::PlaneLines CBaseDraftPolyLine::LinesOf(const int16_t* src, long r) const {
    // The block is addressed in bytes despite its type: a luma plane of h full-width lines, then
    // Cb and Cr planes of h half-width lines each.
    const uint8_t* base = reinterpret_cast<const uint8_t*>(src);
    const ptrdiff_t w = m_InputWidth, h = m_PlaneLines;
    PlaneLines l;
    l.y = base + r * w;
    l.cb = base + w * h + r * (w / 2);
    l.cr = base + w * h + (w / 2) * h + r * (w / 2);
    return l;
}

int32_t CBaseDraftPolyLine::Admit(const int16_t* src, const CDCTOutputFormatter* formatter, const FilterStruct* rows,
                                  long up, long down, bool* work) {
    *work = false;
    if (src == nullptr || formatter == nullptr || rows == nullptr) return kResampleBadArguments;
    if (!DraftGeometryUsable(up, down)) return kResampleNotConfigured;
    // m_DestBase is taken before the row count is checked, so a request with no rows still updates
    // it.
    m_DestBase = rows->destBase;
    if (rows->rowCount <= 0) return kResampleOk;
    // Rows firstRow .. firstRow + rowCount - 1 must all lie within the planes' lines.
    if (rows->firstRow < 0 || long(rows->firstRow) + rows->rowCount > m_PlaneLines) return kResampleBadArguments;
    if (rows->destBase == nullptr) return kResampleBadArguments;
    *work = true;
    return kResampleOk;
}

namespace {

struct PlaneFilter {
    int16_t delay[CBaseDraftPolyLine::kMaxTaps];
    long phase;
    long unread;
    long count;
    long produced;
    unsigned char* in;
    unsigned char* out;

    // The phase starts at 3L/2, so the first call takes one sample and filters from mid-period: L
    // 4 starts at 6 and first filters at phase 2, L 3 starts at 4 and first filters at phase 1.
    // Filling the delay line with the first sample repeats the left edge.
    void Start(const uint8_t* line, long n, uint8_t* buffer, long up, long taps) {
        in = const_cast<unsigned char*>(line);
        count = unread = n;
        phase = up + up / 2;
        produced = 0;
        out = buffer;
        for (long k = 0; k < taps; ++k) delay[k] = line[0];
    }
};

}  // namespace

int32_t CBaseDraftPolyLine::Resample(int16_t* src, int16_t*, CDCTOutputFormatter* formatter, FilterStruct* rows) {
    const long taps = m_DraftTaps, divisor = m_DraftScale, down = m_DraftDownFactor;
    // The table must hold a row for every phase the filter visits; parameters
    // it cannot run with leave the resampler unusable.
    const bool parametersUsable = taps >= 1 && taps <= kMaxTaps && divisor != 0 && m_DraftTable != nullptr &&
                                  DraftTablePhases(m_DraftTable) == m_DraftUpFactor;
    // With up 0, Admit answers not-configured, so the filter never runs on a table whose phase
    // count differs from the up factor.
    const long up = parametersUsable ? m_DraftUpFactor : 0;
    bool work = false;
    int32_t status = Admit(src, formatter, rows, up, down, &work);
    if (status != kResampleOk || !work) return status;

    const ptrdiff_t pitch = DraftPitch();
    const uintptr_t destBase = reinterpret_cast<uintptr_t>(rows->destBase);
    const long luma = m_InputWidth, chroma = m_InputWidth / 2;
    auto run = [&](PlaneFilter& f) {
        PolyphaseFilter(f.delay, up, down, &f.phase, &f.unread, f.count, &f.in, &f.out, 1, m_DraftTable, divisor,
                        &f.produced);
    };
    // Luma keeps running until unread falls to 1 - taps/2, e.g. -3 for eight taps, feeding
    // repeated end samples to flush the filter.
    auto lumaPending = [&](const PlaneFilter& y) { return y.unread + taps / 2 - 1 > 0; };
    for (long r = rows->firstRow; r < long(rows->firstRow) + rows->rowCount; ++r) {
        const PlaneLines lines = LinesOf(src, r);
        PlaneFilter y, cb, cr;
        cb.Start(lines.cb, chroma, m_DraftCbLine, up, taps);
        y.Start(lines.y, luma, m_DraftLumaLine, up, taps);
        cr.Start(lines.cr, chroma, m_DraftCrLine, up, taps);
        // Luma takes two samples for each chroma sample and runs half the
        // taps past its end to empty the filter.
        while (lumaPending(y)) {
            run(cb);
            run(y);
            run(cr);
            if (lumaPending(y)) run(y);
        }
        // When widening, each chroma plane gets one more call after luma has stopped.
        if (up > down) {
            run(cb);
            run(cr);
        }
        // Row r goes pitch * r bytes past the destination base taken from the row descriptor.
        uint8_t* dest = reinterpret_cast<uint8_t*>(destBase + uintptr_t(r * pitch));
        status = formatter->ExtractInterleavedDataFromPlanarData(m_DraftLumaLine, m_DraftCbLine, m_DraftCrLine, dest,
                                                                 static_cast<unsigned long>(r), 1, nullptr);
        // The first formatter failure stops the loop, and the rows after it are left unwritten.
        if (status != 0) return status;
    }
    return kResampleOk;
}

int32_t CBaseDraftPolyLine::FillDelayLine(int16_t* delay, long taps, long up, long* phase, long* unread,
                                          unsigned char** in, long step) {
    if (delay == nullptr || phase == nullptr || unread == nullptr || in == nullptr || *in == nullptr || up < 1 ||
        taps < 0 || taps > kMaxTaps)
        return kResampleBadArguments;
    // Each sample taken lowers the phase by L and shifts the delay line one place, so the newest
    // sample sits at index 0.
    while (*phase >= up) {
        *phase -= up;
        for (long k = taps - 1; k >= 1; --k) delay[k] = delay[k - 1];
        if (taps > 0) delay[0] = **in;
        --*unread;
        // Past the end of the line its last sample enters again and again.
        if (*unread > 0) *in += step;
    }
    return kResampleOk;
}

int32_t CBaseDraftPolyLine::PolyphaseFilter(int16_t* delay, long up, long down, long* phase, long* unread,
                                            long inputCount, unsigned char** in, unsigned char** out, long step,
                                            const int16_t* table, long divisor, long* outCount) {
    const long taps = m_DraftTaps;
    if (out == nullptr || *out == nullptr || table == nullptr || outCount == nullptr || down < 1 || divisor == 0 ||
        taps < 1)
        return kResampleBadArguments;
    const int32_t status = FillDelayLine(delay, taps, up, phase, unread, in, step);
    if (status != kResampleOk) return status;
    // Counts the samples taken so far, repeated end samples included once unread has gone
    // negative.
    const long consumed = inputCount - *unread;
    const bool sse3 = (get_cpu_capabilities() & kCpuSSE3) != 0;
    while (*phase < up) {
        // Phase p selects row p of the table, which holds taps entries per row.
        const int16_t* row = table + *phase * taps;
        int32_t acc = 0;
        if (taps == 8 && sse3) {
            acc = DraftDot8_SSE3(row, delay);
        } else {
            for (long k = 0; k < taps; ++k) acc += int32_t(row[k]) * delay[k];
        }
        // Outputs are held back until half the taps hold line samples; with eight taps nothing is
        // written before four samples are in.
        if (consumed >= taps / 2) {
            // Rounds to nearest and clamps to a byte; e.g. a flat line of 100 under the four-phase
            // tables' phase-0 row, whose taps sum to 2048, gives acc 204800, and with divisor 2048
            // that is (204800 + 1024) / 2048 = 100.
            const long v = (long(acc) + divisor / 2) / divisor;
            **out = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            *out += step;
            ++*outCount;
        }
        *phase += down;
    }
    return kResampleOk;
}

}  // namespace vog
