// The model path of stage 3: scale-1 model estimation, validation of the
// controller's plan, and the field coder that tracks planned against spent
// bits, with its emergency recoding when the field overflows.
#include <algorithm>
#include <cmath>

#include "encoder/HDBitStreamGen.h"
#include "format/ScanIndex.h"
#include "sdk/types/VOG_Status.h"

namespace vog {
namespace {

// Byte offset inside the field where the per-row scan index begins. StartModelRow writes one
// big-endian 32-bit entry per row from here, and TrackBitsAndEncode refuses a header too short to
// hold all m_mbRows entries.
constexpr uint32_t kScanIndexByte = 368;
// Bytes kept free at the end of the field; no row may end inside them.
constexpr uint32_t kTrailer = 4;

// Truncates toward zero into int64. NaN becomes 0, and values beyond about ±9.2e18 are clamped so
// the cast stays defined. For example, 12.9 gives 12 and -12.9 gives -12.
int64_t Trunc64(double v) {
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return int64_t(v);
}

// Stores v most significant byte first, whatever the host byte order: 0x00012A40 becomes 00 01 2A
// 40.
void PutBE32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Puts into the writer and counts what it put.
struct CountingWriter {
    RowBitWriter& writer;
    uint32_t bits = 0;
    // The count covers only what goes through this sink. Encode_MB puts the macroblock header
    // straight into the writer, so the header is left out of its answer.
    void Put(uint32_t value, unsigned length) {
        writer.Put(value, length);
        bits += length;
    }
};

// The model keeps bit counts in 16-bit entries, so a count above 65535 is stored as 65535 instead
// of wrapping.
uint16_t Saturate16(uint32_t v) { return uint16_t(std::min<uint32_t>(v, UINT16_MAX)); }

}  // namespace

// The quantiser row is picked by the scale's index into the model rows. The predictors go on to
// CodeModelMacroblock, and every caller resets them to zero at the start of each row.
uint32_t HDBitStreamGen::Encode_MB(const short* mb, int, int qscale, int16_t predictors[3]) {
    if (!m_modelRows) return 0;
    m_writer.Put(ModelMacroblockHeader(qscale, m_onePicture), kMBHeaderBits);
    CountingWriter sink{m_writer};
    CodeModelMacroblock(sink, m_tables, mb, m_modelRows->row[QScaleToIndex(qscale)], m_modelRows->shift, predictors);
    return sink.bits;
}

// Counts through a BitCounter, so nothing reaches the stream, using zero predictors. It then adds
// the macroblock's DC bits from the model table in place of the counted ones; a negative table
// entry adds nothing.
uint32_t HDBitStreamGen::HDquantIntraBlkStats_opti(const short* mb, uint32_t mbIndex, int qscale) {
    if (!m_modelRows) return 0;
    BitCounter counter;
    int16_t unused[3] = {0, 0, 0};
    CodeModelMacroblock(counter, m_tables, mb, m_modelRows->row[QScaleToIndex(qscale)], m_modelRows->shift, unused,
                        false);
    if (!m_modelReady || mbIndex >= MacroblockCount()) return counter.bits;  // no entry outside the field's tables
    const uint32_t bits = counter.bits + uint32_t(std::max<int32_t>(m_model.dcBits[mbIndex], 0));
    m_model.scale1Bits[mbIndex] = Saturate16(bits);
    return bits;
}

// Each turn steps one index coarser through Quant_Levels_RD, so the given qscale itself is never
// tried. Every trial also overwrites the macroblock's scale-1 bit entry. If no scale meets the
// budget, kModelCoarsestScale is answered anyway.
int HDBitStreamGen::GetBestQscaleForMB(const short* mb, uint32_t mbIndex, int qscale, uint32_t budget) {
    while (qscale != kModelCoarsestScale) {
        qscale = Quant_Levels_RD[std::min(QScaleToIndex(qscale) + 1, kModelScales - 1)];
        if (HDquantIntraBlkStats_opti(mb, mbIndex, qscale) <= budget) return qscale;
    }
    return kModelCoarsestScale;
}

// The first part sets the job budget. Then each macroblock gets a log-linear model ln R(q) =
// intercept + slope·ln q, fitted from its exact count at scale 1 and its floor rMin (DC bits plus
// one end-of-block code per block) at m = peak+1. Example: 1000 bits, rMin 100 and peak 9 give m
// 10 and slope (ln 100 − ln 1000)/ln 10 = −1, so the model predicts 100 bits at scale 10.
void HDBitStreamGen::ComputeModelParams() {
    if (!m_modelReady) return;
    const double rows = m_mbRows, columns = m_mbPerRow;
    // Signed: a field smaller than its header leaves no budget rather than a huge one.
    const double room = double(int64_t(m_fieldBytes) - int64_t(m_headerBytes) - int64_t(kTrailer));
    // Example: 10000 bytes of room, 4 rows and 10 columns give 8·(10000 − 15.5 − 60) = 79396 bits.
    const double budget = 8.0 * (room - 3.875 * rows - 1.5 * rows * columns);
    m_jobBitBudget = int32_t(std::clamp(budget, double(INT32_MIN), double(INT32_MAX)));
    m_fixedBits = 0;
    // The low byte of the first level code is taken as the end-of-block length, here and in
    // HDquantIntraBlkStats.
    const uint32_t eobBits = m_tables.levelCodes[0] & 0xFF;
    const uint32_t* row1 = m_modelRows->row[0];
    const CodingBlock* order = CodingOrder(m_tables);
    uint64_t total = 0;
    uint16_t q[64];
    for (uint32_t r = 0, i = 0; r < m_mbRows; ++r) {
        // The predictors restart at each row, as in the field coder, so the DC counts match what
        // is later written.
        int16_t predictors[3] = {0, 0, 0};
        for (uint32_t c = 0; c < m_mbPerRow; ++c, ++i) {
            const short* mb = m_modelMB + size_t(i) * kModelMBShorts;
            BitCounter dc, ac;
            uint32_t peak = 0;
            for (unsigned p = 0; p < kModelBlocks; ++p) {
                const CodingBlock& b = order[p];
                const int16_t* coefs = mb + 64 * b.stored;
                CodeDC(dc, m_tables, coefs[0], predictors[b.predictor]);
                // Chroma blocks use the second 64 entries of the scale-1 quantiser row.
                QuantiseBlockModel(coefs, row1 + (b.chroma ? 64 : 0), m_modelRows->shift, q);
                // The peak covers AC levels only, since k starts at 1.
                for (unsigned k = 1; k < 64; ++k) peak = std::max<uint32_t>(peak, q[k]);
                CodeBlockAC(ac, m_tables, q, coefs, 0, LastNonZero(q, 0, 63));
            }
            const uint32_t bits = dc.bits + ac.bits;
            // A macroblock whose AC all quantises to zero gets m = 1 and takes the flat branch
            // below.
            const uint32_t m = peak + 1;
            m_model.scale1Bits[i] = Saturate16(bits);
            m_model.scale1Copy[i] = Saturate16(bits);
            m_model.dcBits[i] = int32_t(dc.bits);
            m_model.peakLevel[i] = int32_t(m);
            // TrackBitsAndEncode uses this when a target comes out at zero or below: it steps the
            // scale half the way toward this value, at most 4.
            m_model.saturation[i] = float(2 * m + 1);
            total += bits;
            const uint32_t rMin = dc.bits + kModelBlocks * eobBits;
            // Every count holds 8 end-of-block codes; the guard keeps a table
            // without them from reaching ln 0.
            const double lnBits = std::log(double(std::max<uint32_t>(bits, 1)));
            m_model.intercept[i] = lnBits;
            // With m = 1, ln m is 0 and no slope can be fitted. A flat macroblock is planned at
            // scale 1 at its floor rMin, and that floor is summed into m_fixedBits.
            if (m > 1) {
                const double lnMin = double(std::log(float(std::max<uint32_t>(rMin, 1))));
                m_model.slope[i] = (lnMin - lnBits) / std::log(double(m));
                m_model.flat[i] = 0;
                m_model.qHat[i] = 0.0;
                m_model.rHat[i] = 0.0;
            } else {
                m_model.slope[i] = 0.0;
                m_model.flat[i] = 1;
                m_model.qHat[i] = 1.0;
                m_model.rHat[i] = double(rMin);
                m_fixedBits += rMin;
            }
        }
    }
    // The frame is simple only when a positive budget exceeds the whole field's scale-1 bits, that
    // is, when everything fits unquantised.
    m_simpleFrame = m_jobBitBudget > 0 && uint64_t(m_jobBitBudget) > total ? 1 : 0;
}

// Hands the controller the fitted tables and the simple-frame flag and fixed bits, which
// ComputeModelParams set.
int32_t HDBitStreamGen::GetModelParam(__LLMVariablesStruct_t_* model) const {
    if (model == nullptr) return kErrNoInitialization;
    model->simpleFrame = m_simpleFrame;
    model->fixedBits = m_fixedBits;
    model->rHat = m_model.rHat;
    model->qHat = m_model.qHat;
    model->intercept = m_model.intercept;
    model->slope = m_model.slope;
    model->flat = m_model.flat;
    return kSuccessful;
}

// For each non-flat macroblock, re-counts it at the level nearest the controller's qHat. If the
// exact count misses the expected one by more than 25 bits and lies below the intercept, the slope
// is refitted through that point. Example: intercept ln 1000 and 200 bits counted at scale 4 give
// slope (ln 200 − ln 1000)/ln 4 ≈ −1.16.
void HDBitStreamGen::ValidateLLLMModel() {
    if (!m_modelReady) return;
    float inverseLog[kModelScales] = {};
    for (int k = 1; k < kModelScales; ++k) inverseLog[k] = float(1.0 / std::log(double(Quant_Levels_RD[k])));
    const uint32_t n = MacroblockCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (m_model.flat[i] != 0) continue;
        const double a = m_model.intercept[i];
        int scale = FindClosestQuantLevel(m_model.qHat[i]);
        double expected = m_model.rHat[i];
        // At scale 1, ln q is 0 and cannot carry a slope, so scale 2 is checked against the
        // model's own prediction there instead.
        if (scale == 1) {
            scale = 2;
            expected = std::floor(std::exp(a + m_model.slope[i] * std::log(2.0)) + 0.5);
        }
        const uint32_t counted = HDquantIntraBlkStats_opti(m_modelMB + size_t(i) * kModelMBShorts, i, scale);
        const double lnCount = std::log(double(std::max<uint32_t>(counted, 1)));
        // Because lnCount < a is required, a refitted slope is always negative.
        if (std::fabs(double(counted) - expected) > 25.0 && lnCount < a)
            m_model.slope[i] = (lnCount - a) * double(inverseLog[QScaleToIndex(scale)]);
    }
}

void HDBitStreamGen::QsCeil() {
    if (!m_modelReady) return;
    const uint32_t n = MacroblockCount();
    for (uint32_t i = 0; i < n; ++i) m_model.qHat[i] = std::ceil(m_model.qHat[i]);
}

// Each macroblock is planned at scale 1. The copy is used because every HDquantIntraBlkStats_opti
// call overwrites scale1Bits with its latest count.
int32_t HDBitStreamGen::SetSimpleFrame() {
    if (!m_modelReady) return kSuccessful;
    const uint32_t n = MacroblockCount();
    for (uint32_t i = 0; i < n; ++i) {
        m_model.qHat[i] = 1.0;
        m_model.rHat[i] = double(m_model.scale1Copy[i]);
    }
    return kSuccessful;
}

// Room is checked before anything is written: the row so far, this
// macroblock's header and body, rounded up to the row's closing word, must
// end before the field's trailer.
bool HDBitStreamGen::ModelRowFits(uint32_t bodyBits) const {
    // Example: a row starting 500 bytes into the field, with 90 bits held and header plus body of
    // 200 bits, needs 290 bits, which rounds to 10 words, or 40 bytes. It ends at byte 540 and
    // fits when 544 ≤ m_fieldBytes.
    const uint64_t rowBits = m_writer.BitCount() + kMBHeaderBits + uint64_t(bodyBits);
    const uint64_t end = uint64_t(m_rowStart - m_fieldStart) + (rowBits + 31) / 32 * 4;
    return end + kTrailer <= m_fieldBytes;
}

void HDBitStreamGen::StartModelRow(uint32_t row) {
    // The writer's room stops at the trailer.
    unsigned char* limit = m_fieldStart + (m_fieldBytes - kTrailer);
    m_writer.Reset(m_rowStart, size_t(limit - m_rowStart));
    // The entry holds the row's offset from the end of the header. It is written before coding, so
    // even an empty row has its entry.
    PutBE32(m_fieldStart + kScanIndexByte + 4 * row, uint32_t(m_rowStart - (m_fieldStart + m_headerBytes)));
}

void HDBitStreamGen::EndModelRow() {
    const uint64_t bits = m_writer.BitCount();
    m_writer.Finish();
    // Each row is padded to whole 32-bit words before the next one starts.
    m_rowStart += size_t((bits + 31) / 32 * 4);
    m_modelDataBytes = uint32_t(m_rowStart - (m_fieldStart + m_headerBytes));
}

// Picks a scale for each macroblock from its model and the running gap between spent and planned
// bits, counts it exactly, and writes it while the row still fits. After the first macroblock that
// does not fit, the rest are only counted, and the field is recoded by EmergencyBitReduction.
int32_t HDBitStreamGen::TrackBitsAndEncode(unsigned char* fieldStart) {
    if (!m_modelReady || fieldStart == nullptr) return kErrNoInitialization;
    const uint32_t n = MacroblockCount();
    // The scan index must lie inside the header and the header inside the field.
    if (n == 0 || kScanIndexByte + 4u * m_mbRows > m_headerBytes || m_headerBytes + kTrailer > m_fieldBytes)
        return kErrNoInitialization;
    m_fieldStart = fieldStart;
    int64_t planned = 0, spent = 0;
    // The profile budget is integer-divided by the macroblock count before it becomes a double.
    const double avg = double(m_profile->bitBudget / n);

    // Class statistics of the modelled macroblocks.
    int64_t countLow = 0, countHigh = 0, minR = 65536, maxR = 0;
    double sumLow = 0, sumHigh = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (m_model.flat[i] != 0) continue;
        const int64_t r = Trunc64(m_model.rHat[i]);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
        if (double(r) > avg) {
            ++countHigh;
            sumHigh += double(r);
        } else {
            ++countLow;
            sumLow += double(r);
        }
    }
    const double meanLow = countLow ? sumLow / double(countLow) : 0.0;
    const double meanHigh = countHigh ? sumHigh / double(countHigh) : 0.0;
    double separation = 0.0;
    if (minR != maxR) {
        double spread = 0.0;
        for (uint32_t i = 0; i < n; ++i) {
            if (m_model.flat[i] != 0) continue;
            const double r = double(Trunc64(m_model.rHat[i]));
            const double d = r > avg ? r - meanHigh : r - meanLow;
            spread += d * d;
        }
        // Separation is the squared distance between the class means over the within-class spread.
        // Means of 200 and 800 with a spread of 4e6 give 0.09, enough for the two-class plan.
        if (spread != 0.0) separation = (meanHigh - meanLow) * (meanHigh - meanLow) / spread;
    }
    const bool twoClass = separation >= 0.03;
    double reserve = 0.0;
    if (twoClass) {
        // Example with avg 1000, so t = 700: a low mean of 500 reserves 200 bits per low
        // macroblock; a low mean of 800 reserves 5% of the low class's bits (40 each).
        const double t = double(Trunc64(avg - 300.0));
        reserve = meanLow > t ? 0.05 * double(countLow) * meanLow : t * double(countLow) - double(countLow) * meanLow;
    }
    int64_t lowExtra = 0, highSaved = 0;
    int64_t remainingLow = countLow, remainingHigh = countHigh;
    bool overflow = false;

    m_rowStart = m_fieldStart + m_headerBytes;
    m_modelDataBytes = 0;
    for (uint32_t row = 0, i = 0; row < m_mbRows; ++row) {
        StartModelRow(row);
        int16_t predictors[3] = {0, 0, 0};
        for (uint32_t col = 0; col < m_mbPerRow; ++col, ++i) {
            const short* mb = m_modelMB + size_t(i) * kModelMBShorts;
            const int64_t r = Trunc64(m_model.rHat[i]);
            const double q = m_model.qHat[i];
            const double a = m_model.intercept[i], b = m_model.slope[i];
            const bool flat = m_model.flat[i] != 0;
            int s;
            if (m_simpleFrame) {
                // The planned scale, held to one the coder has a row for.
                s = FindClosestQuantLevel(double(Trunc64(q)));
                planned += r;
            } else if (twoClass) {
                if (double(r) <= avg) {
                    if (!flat) {
                        // Low-class macroblocks share out the reserve above their planned bits
                        // until their overspend, lowExtra, has used it up. After that, the
                        // overspend against 1.004 × planned pulls their targets down.
                        const int64_t e = Trunc64(double(spent) - 1.004 * double(planned));
                        const int64_t divisor = std::max<int64_t>(remainingLow, 1);
                        const double target = reserve > double(lowExtra)
                                                  ? double(r) + (reserve - double(lowExtra)) / double(divisor)
                                                  : double(r - e / divisor);
                        --remainingLow;
                        s = AdjustQHatWhileTracking(a, b, target);
                    } else {
                        s = FindClosestQuantLevel(q);
                    }
                } else {
                    const int64_t d = Trunc64(double(spent) - double(planned));
                    // A flat macroblock planned high was not counted in the
                    // class, so the count can run out before the class does.
                    const int64_t divisor = std::max<int64_t>(remainingHigh, 1);
                    double target = double(r);
                    // High-class macroblocks give up reserve − highSaved, spread over those left,
                    // until their savings cover the reserve. Afterwards only an overspend beyond
                    // the reserve lowers the target.
                    if (reserve >= double(highSaved)) {
                        target = double(r) + (double(highSaved) - reserve) / double(divisor);
                    } else {
                        const int64_t x = Trunc64(double(d) + reserve);
                        if (x < 0) target = double(r - x / divisor);
                    }
                    --remainingHigh;
                    s = flat ? FindClosestQuantLevel(q) : AdjustQHatWhileTracking(a, b, target);
                }
                planned += r;
            } else {
                // Single-class tracking. Overspending by e lowers the target to r − 0.1e, or to
                // 0.85r once e reaches r/2: with r 400, e 100 gives 390 and e 300 gives 340. The
                // scale may rise at most 4 above qHat. Underspending raises the target.
                const int64_t e = Trunc64(double(spent) - 1.004 * double(planned));
                if (e == 0 || flat) {
                    s = FindClosestQuantLevel(q);
                } else if (e > 0) {
                    const double target = e < r / 2 ? double(r) - 0.1 * double(e) : 0.85 * double(r);
                    if (target > 0.0) {
                        s = AdjustQHatWhileTracking(a, b, target);
                        if (double(s) - q > 4.0) s = FindClosestQuantLevel(q + 4.0);
                    } else {
                        // This branch is reached only when rHat truncates to 0 or below.
                        const int base = FindClosestQuantLevel(q);
                        const float h = (m_model.saturation[i] - float(base)) * 0.5f;
                        s = FindClosestQuantLevel(h < 4.0f ? double(float(base) + h) : double(base) + 4.0);
                    }
                } else {
                    s = AdjustQHatWhileTracking(a, b, double(r) - 0.1 * double(e));
                }
                planned += r;
            }
            // This count also overwrites the macroblock's scale-1 bit entry.
            const uint32_t c = HDquantIntraBlkStats_opti(mb, i, s);
            // Simple and single-class frames keep no class bookkeeping.
            if (!twoClass || m_simpleFrame) {
            } else if (double(r) <= avg && !flat) {
                lowExtra += int64_t(c) - r;
            } else if (double(r) > avg) {
                highSaved += r - int64_t(c);
            }
            // Once set, the overflow flag stays, so spent keeps growing from counts alone.
            if (!overflow && !ModelRowFits(c)) overflow = true;
            const uint32_t written = overflow ? c : Encode_MB(mb, int(row), s, predictors);
            m_model.writtenBits[i] = int32_t(std::min<uint32_t>(written, INT32_MAX));
            m_model.usedScale[i] = uint16_t(s);
            spent += written;
        }
        EndModelRow();
    }
    m_plannedBits = uint32_t(std::clamp<int64_t>(planned, 0, UINT32_MAX));
    m_spentBits = uint32_t(std::clamp<int64_t>(spent, 0, UINT32_MAX));
    return overflow ? EmergencyBitReduction() : kSuccessful;
}

// Scales every modelled macroblock by ratio = (95% of budget − flat DC) / (spent − flat DC), with
// its DC bits as the lowest target, and steps each one coarser until it meets the target or
// reaches the coarsest scale. Example: budget 100000, flat DC 5000 and spent 120000 give a ratio
// of about 0.783, so a macroblock that wrote 1000 bits targets 781.
int32_t HDBitStreamGen::EmergencyBitReduction() {
    if (!m_modelReady || m_fieldStart == nullptr) return kErrNoInitialization;
    const uint32_t n = MacroblockCount();
    const int64_t b95 = Trunc64(0.95 * double(m_jobBitBudget));
    int64_t flatDC = 0, flatCount = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (m_model.flat[i] != 0) {
            flatDC += m_model.dcBits[i];
            ++flatCount;
        }
    // Signed throughout: spent bits at or below the flat DC bits leave every
    // modelled macroblock its DC bits as target.
    const int64_t numerator = flatCount ? b95 - flatDC : b95;
    const int64_t denominator = flatCount ? int64_t(m_spentBits) - flatDC : int64_t(m_spentBits);
    const double ratio = denominator > 0 && numerator > 0 ? double(numerator) / double(denominator) : 0.0;

    m_rowStart = m_fieldStart + m_headerBytes;
    m_modelDataBytes = 0;
    for (uint32_t row = 0, i = 0; row < m_mbRows; ++row) {
        StartModelRow(row);
        int16_t predictors[3] = {0, 0, 0};
        for (uint32_t col = 0; col < m_mbPerRow; ++col, ++i) {
            const short* mb = m_modelMB + size_t(i) * kModelMBShorts;
            int s = m_model.usedScale[i];
            // A scale at index 0 is coded as scale 1.
            if (QScaleToIndex(s) == 0) s = 1;  // only scales the coder has rows for
            uint32_t c = 0;
            bool counted = false;
            if (m_model.flat[i] == 0 && s != kModelCoarsestScale) {
                const int64_t target = std::max<int64_t>(
                    m_model.dcBits[i], Trunc64(double(m_model.writtenBits[i]) * ratio - 1.0));
                // A modelled macroblock below the coarsest scale always moves at least one step
                // coarser.
                do {
                    s = Quant_Levels_RD[QScaleToIndex(s) + 1];
                    c = HDquantIntraBlkStats_opti(mb, i, s);
                    counted = true;
                } while (int64_t(c) > target && s != kModelCoarsestScale);
            }
            if (!counted) c = HDquantIntraBlkStats_opti(mb, i, s);
            // If it still does not fit, the writer is given zero room and the data size is
            // reported as 0, so no partly coded field counts as written.
            if (!ModelRowFits(c)) {
                m_writer.Reset(m_fieldStart + m_headerBytes, 0);
                m_rowStart = m_fieldStart + m_headerBytes;
                m_modelDataBytes = 0;
                return kErrEncodeBufferOverflow;
            }
            m_model.writtenBits[i] = int32_t(std::min<uint32_t>(Encode_MB(mb, int(row), s, predictors), INT32_MAX));
            m_model.usedScale[i] = uint16_t(s);
        }
        EndModelRow();
    }
    return kSuccessful;
}

int32_t HDBitStreamGen::EncodeModelField(__BitStreamGenJobStruct_t_& rec) {
    rec.bytesWritten = 0;
    // The tables in hand must be this field's: a stage-3 job that reaches a
    // handler holding another field's plan is refused, not coded with it.
    if (!m_ready || !m_modelReady || rec.coefficients == nullptr || rec.coefficients != m_modelMB ||
        rec.dataStart == nullptr)
        return kErrNoInitialization;
    int32_t status = TrackBitsAndEncode(rec.dataStart);
    if (status == kErrEncodeBufferOverflow) EmergencyBitReduction();
    // After a failed recoding, this value is 0.
    rec.bytesWritten = m_modelDataBytes;
    return status;
}

}  // namespace vog
