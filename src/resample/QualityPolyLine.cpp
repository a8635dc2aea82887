/*
 * Implements the reference quality resampler. Resample checks arguments, configuration and row
 * range, then ResampleDown or ResampleUp walks the requested macroblock rows. The down path
 * filters each row's Y, Cb and Cr lines straight into the planar output. The up path filters them
 * into three scratch lines laid out by UpLines, then hands them to the formatter with client
 * addresses derived from pitch and field layout. The line samplers are virtual, so the row loops
 * reach the SIMD ones in a COptQualityPolyLine; the scalar ones quantise the line in place,
 * edge-extend it into m_Extend and run RunBank.
 */
#include "resample/QualityPolyLine.h"

#include <cstddef>
#include <initializer_list>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace vog {

namespace quality {

// Largest phase offset plus tap count; 0 when the bank has no phases. Offsets 0, 1 and 2 with 16
// taps each give 18.
long BankReach(const FILTERBANK& bank) {
    long reach = 0;
    for (int p = 0; p < bank.phases; ++p) {
        const long r = long(bank.phaseOffset[p]) + bank.tapCount[p];
        if (r > reach) reach = r;
    }
    return reach;
}

}  // namespace quality

using namespace quality;

CBaseQualityPolyLine::UpLineLayout CBaseQualityPolyLine::UpLines(long outputWidth) {
    // 16 bytes between the lines keep each one on its own 16-byte boundary.
    auto round8 = [](long v) { return (v + 7) & ~7L; };
    UpLineLayout l;
    l.y = 0;
    // For width 1280: cb = 1288, cr = 1288 + 640 + 8 = 1936, end = 2576; width 1276 rounds to the
    // same offsets.
    l.cb = round8(outputWidth) + 8;
    l.cr = l.cb + round8(outputWidth / 2) + 8;
    l.end = l.cr + round8(outputWidth / 2);
    return l;
}

bool CBaseQualityPolyLine::GeometryUsable() const {
    if (!Ready()) return false;
    if (m_InputWidth < 2 || m_OutputWidth < 2 || m_PlaneLines < 1) return false;
    const bool up = m_Upsample == 1;
    for (long component : {1L, 2L}) {
        const FILTERBANK* bank = up ? UpBank(component) : DownBank(component);
        if (!FilterBankIsSound(bank)) return false;
        const long n = LineLength(m_InputWidth, component);
        if (bank->edgePad + n + TailPad(*bank) > long(kExtendSamples)) return false;
        // Every output line gets exactly its width: no stale samples reach
        // the formatter and no line runs into the next one.
        if (OutputCount(n, *bank) != LineLength(m_OutputWidth, component)) return false;
    }
    // Only the up path needs its three scratch lines to fit the up-line block; the down path
    // writes to dst.
    return !up || UpLines(m_OutputWidth).end <= long(kUpLineSamples);
}

int32_t CBaseQualityPolyLine::Resample(int16_t* src, int16_t* dst, CDCTOutputFormatter* formatter,
                                       FilterStruct* rows) {
    if (src == nullptr || rows == nullptr) return kResampleBadArguments;
    if (!GeometryUsable()) return kResampleNotConfigured;
    m_DestBase = rows->destBase;
    const bool up = m_Upsample == 1;
    if (up && formatter == nullptr) return kResampleBadArguments;
    if (rows->rowCount <= 0) return kResampleOk;
    // Rows must lie inside the plane: firstRow 10 with 5 rows needs at least 15 plane lines; the
    // sum is formed in long.
    if (rows->firstRow < 0 || long(rows->firstRow) + rows->rowCount > m_PlaneLines) return kResampleBadArguments;
    return up ? ResampleUp(src, formatter, *rows) : ResampleDown(src, dst, *rows);
}

int32_t CBaseQualityPolyLine::ResampleDown(int16_t* src, int16_t* dst, const FilterStruct& rows) {
    if (dst == nullptr) return kResampleBadArguments;
    // Planes lie back to back, Y then Cb then Cr, the chroma ones at half width: wi 1920 and h 16
    // put Cb at 30720 and Cr at 46080.
    const ptrdiff_t wi = m_InputWidth, wo = m_OutputWidth, h = m_PlaneLines;
    int16_t* srcCb = src + wi * h;
    int16_t* srcCr = srcCb + (wi / 2) * h;
    int16_t* dstCb = dst + wo * h;
    int16_t* dstCr = dstCb + (wo / 2) * h;
    const DF_FilterType_t kind = DF_FilterType_t(m_FilterType);
    for (ptrdiff_t r = rows.firstRow; r < ptrdiff_t(rows.firstRow) + rows.rowCount; ++r) {
        // Each call quantises its source line in place; Cb is filtered as component 3 and Cr as
        // component 2, each with its own bank.
        PolyPhaseDownSampler(src + r * wi, dst + r * wo, 1, DownBank(1), kind);
        PolyPhaseDownSampler(srcCb + r * (wi / 2), dstCb + r * (wo / 2), 3, DownBank(3), kind);
        PolyPhaseDownSampler(srcCr + r * (wi / 2), dstCr + r * (wo / 2), 2, DownBank(2), kind);
    }
    return kResampleOk;
}

int32_t CBaseQualityPolyLine::ResampleUp(int16_t* src, CDCTOutputFormatter* formatter, const FilterStruct& rows) {
    if (rows.destBase == nullptr) return kResampleBadArguments;

    // Client pitch, derived from the layout when the caller gave none.
    ptrdiff_t pitch = m_RowBytes;
    // With width 1920 and c = 4, type 0x400 gives 4 x 1920 x 4 / 3 = 10240 bytes; a 2-byte type
    // gives 15360.
    if (pitch <= 0) {
        const ptrdiff_t c = (m_ColorSpace == 4 || m_ColorSpace == 8) ? 2 : 4;
        const ptrdiff_t w = m_OutputWidth;
        if (m_ComponentType == 0x400) {
            pitch = (4 * w * c) / 3;
        } else {
            const ptrdiff_t b = (m_ComponentType == 1 || m_ComponentType == 0x40) ? 1 : m_ComponentType == 0x20 ? 4 : 2;
            pitch = w * c * b;
        }
    }
    const ptrdiff_t lines = m_OutputLines != 0 ? m_OutputLines : m_PlaneLines;
    const ptrdiff_t gap = ptrdiff_t(m_FieldGap);
    // Half the client picture in bytes: 1080 lines at pitch 7680 give 4147200, so the second field
    // starts at 4147200 + gap.
    const ptrdiff_t fieldArea = (lines * pitch) / 2;
    ptrdiff_t fieldOffset = fieldArea + gap;

    // Rows of one macroblock row to client lines, by how the buffer holds fields.
    int shift = 0, parity = 0;
    // When m_OnePicture is 0, orders 1, 2 and 64 double the pitch so rows land on every other
    // client line; otherwise orders 4/128, 8/256 and 16/32 send row r to line r >> 1 in
    // alternating fields, 8/256 starting on the second, 16/32 with no field offset.
    if (m_OnePicture == 0) {
        if (m_FieldOrder == 1 || m_FieldOrder == 2 || m_FieldOrder == 64) pitch *= 2;
    } else if (m_FieldOrder == 4 || m_FieldOrder == 128) {
        shift = 1;
    } else if (m_FieldOrder == 8 || m_FieldOrder == 256) {
        shift = 1;
        parity = 1;
    } else if (m_FieldOrder == 16 || m_FieldOrder == 32) {
        shift = 1;
        fieldOffset = 0;
    }
    const bool firstFieldOnly = m_OnePicture == 1 && m_FieldOrder == 16;

    const UpLineLayout layout = UpLines(m_OutputWidth);
    int16_t* yLine = m_UpLines + layout.y;
    int16_t* cbLine = m_UpLines + layout.cb;
    int16_t* crLine = m_UpLines + layout.cr;
    const ptrdiff_t wi = m_InputWidth, h = m_PlaneLines;
    int16_t* srcCb = src + wi * h;
    int16_t* srcCr = srcCb + (wi / 2) * h;
    const DF_FilterType_t kind = DF_FilterType_t(m_FilterType);

    // Addresses are formed as integers: the plane words of a layout without
    // a low-bit plane are handed over unused and need not point anywhere.
    const uintptr_t destBase = reinterpret_cast<uintptr_t>(rows.destBase);
    const uintptr_t lowBase = reinterpret_cast<uintptr_t>(rows.lowBitsBase);
    const bool planeAddresses = rows.lowBitsBase != nullptr;
    // The split layout's field area holds the image and its low-bit plane
    // (5/4 of the image); the gap follows the area once, unscaled.
    const ptrdiff_t g = shift == 1 && fieldOffset != 0 ? (5 * fieldArea) / 4 + gap : 0;
    // 1080 plane lines with shift 1 and pitch 7680 give 540 x 7680 / 4 = 1036800 bytes.
    const ptrdiff_t hOff = (ptrdiff_t(m_PlaneLines >> shift) * pitch) / 4;

    for (ptrdiff_t r = rows.firstRow; r < ptrdiff_t(rows.firstRow) + rows.rowCount; ++r) {
        // The three scratch lines are overwritten for every row, so the formatter must consume
        // them before the next iteration.
        PolyPhaseUpSampler(src + r * wi, yLine, 1, UpBank(1), kind);
        PolyPhaseUpSampler(srcCr + r * (wi / 2), crLine, 2, UpBank(2), kind);
        PolyPhaseUpSampler(srcCb + r * (wi / 2), cbLine, 3, UpBank(3), kind);

        const ptrdiff_t line = (r >> shift) * pitch;
        const ptrdiff_t fieldPart = shift == 1 ? parity * fieldOffset : 0;
        uint8_t* dest = reinterpret_cast<uint8_t*>(destBase + uintptr_t(line + fieldPart));
        OutPutFormattingStruct record;
        if (planeAddresses) {
            // With a separate low-bit plane, its lines advance a quarter as fast as the image's,
            // and the second field moves by g in both.
            record.lowBitsPlane = reinterpret_cast<uint8_t*>(lowBase + uintptr_t(line / 4 + parity * g));
            record.highBitsImage = reinterpret_cast<uint8_t*>(destBase + uintptr_t(line + parity * g));
        } else {
            const ptrdiff_t f = parity * fieldOffset * shift;
            // Without one, both planes share destBase and the field offset f; the low-bit plane
            // adds parity x hOff and the image (1 + parity) x hOff.
            record.lowBitsPlane = reinterpret_cast<uint8_t*>(destBase + uintptr_t(line / 4 + f + parity * hOff));
            record.highBitsImage = reinterpret_cast<uint8_t*>(destBase + uintptr_t(line + f + (1 + parity) * hOff));
        }
        if (!(firstFieldOnly && (r & 1) != 0)) {
            const int32_t status = formatter->ExtractInterleavedDataFromPlanarData(
                reinterpret_cast<uint8_t*>(yLine), reinterpret_cast<uint8_t*>(cbLine),
                reinterpret_cast<uint8_t*>(crLine), dest, 0, 1, &record);
            if (status != 0) return status;
        }
        if (shift == 1) parity = 1 - parity;
    }
    return kResampleOk;
}

const int16_t* CBaseQualityPolyLine::Extend(const int16_t* x, long n, const FILTERBANK& bank) {
    const bool done = ExtendMapped(x, n, bank.edgePad, TailPad(bank), m_Extend, long(kExtendSamples),
                                   [](int16_t v) { return v; });
    return done ? m_Extend : nullptr;
}

int32_t CBaseQualityPolyLine::PolyPhaseUpSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                                 DF_FilterType_t) {
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || !FilterBankIsSound(bank) || n <= 0) return kResampleBadArguments;
    // m_OffsetInput 1 removes 512 first: sample 614 becomes 102 and quantises to 104; UpOutput
    // adds 512 back.
    const int32_t offset = m_OffsetInput == 1 ? 512 : 0;
    for (long i = 0; i < n; ++i) in[i] = int16_t(QuantiseSample(int32_t(in[i]) - offset));
    const int16_t* e = Extend(in, n, *bank);
    if (e == nullptr) return kResampleBadArguments;
    // Writes OutputCount(n) samples, which GeometryUsable has matched to the output line width.
    RunBank(e, n, *bank, out, UpOutput);
    return kResampleOk;
}

int32_t CBaseQualityPolyLine::PolyPhaseDownSampler(int16_t* in, int16_t* out, long component,
                                                   const FILTERBANK* bank, DF_FilterType_t) {
    const long n = LineLength(m_InputWidth, component);
    if (in == nullptr || out == nullptr || !FilterBankIsSound(bank) || n <= 0) return kResampleBadArguments;
    // Down input has no offset; halves go away from zero, so -6 becomes -8 and 6 becomes 8.
    for (long i = 0; i < n; ++i) in[i] = int16_t(QuantiseSample(in[i]));
    const int16_t* e = Extend(in, n, *bank);
    if (e == nullptr) return kResampleBadArguments;
    RunBank(e, n, *bank, out, DownOutput);
    return kResampleOk;
}

}  // namespace vog
