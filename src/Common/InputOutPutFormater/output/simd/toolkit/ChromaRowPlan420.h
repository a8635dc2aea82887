// Which chroma rows feed each output line of a 4:2:0 call: one row, or the
// rounded-up mean of two (bytes, or the words of 10-bit planes); the one
// plan of every sampling mode 256 path. Rows are counted from the call's
// first chroma row. Paths that take edge flags read row -1 and the row after
// the call's own where the picture holds them (no edge flag), and repeat an
// edge row only at a flagged picture edge, so a picture cut into calls
// anywhere writes the same bytes. Paths that take no edge flags use the
// plan's in-call form, which names no row outside the call, or (the
// reference float, 10.6 and 2.14 semi-planar walk, whose callers provide
// it) row -1 of the per-line mean plan with the bottom edge flagged.
//   per line:          line i row i
//   per line, mean:    line i rows i - 1 and i; at the top line 0 row 0
//                      alone, at the bottom the last line row n - 2 alone
//   pairs, even-sited: line 2k row k, line 2k + 1 rows k and k + 1; at the
//                      bottom the last line row k alone
//   pairs, odd-sited:  line 2k + 1 row k, line 2k rows k - 1 and k; at the
//                      top line 0 row 0 alone
// The paired plans write whole pairs: an odd last line is left alone.
#ifndef VOG_FORMATTER_CHROMAROWPLAN420_H
#define VOG_FORMATTER_CHROMAROWPLAN420_H

namespace vog {
namespace outkit {

enum class ChromaPlan420 { kPerLine, kPerLineMean, kPairsEven, kPairsOdd };

struct ChromaRowPair {
    long a = 0, b = 0;  // equal: one row, no mean
};

struct ChromaRowSchedule {
    ChromaPlan420 plan = ChromaPlan420::kPerLine;
    bool top = false, bottom = false;
    long count = 0;  // lines of the call
    long lines = 0;  // lines written

    ChromaRowPair Rows(long i) const {
        ChromaRowPair p;
        switch (plan) {
            case ChromaPlan420::kPerLine: p.a = p.b = i; break;
            case ChromaPlan420::kPerLineMean:
                p.a = i - 1, p.b = i;
                if (bottom && i == count - 1) p.b = p.a;
                if (top && i == 0) p.a = p.b = 0;
                break;
            case ChromaPlan420::kPairsEven:
                p.a = p.b = i / 2;
                if (i % 2 == 1 && !(bottom && i == lines - 1)) p.b = i / 2 + 1;
                break;
            case ChromaPlan420::kPairsOdd:
                p.a = p.b = i / 2;
                if (i % 2 == 0 && !(top && i == 0)) p.a = i / 2 - 1;
                break;
        }
        return p;
    }
};

inline ChromaRowSchedule MakeChromaRowSchedule(bool rowPerLine, bool oddPhase, bool top, bool bottom, long count) {
    ChromaRowSchedule s;
    s.top = top, s.bottom = bottom;
    s.count = count < 0 ? 0 : count;
    if (rowPerLine) {
        s.plan = oddPhase ? ChromaPlan420::kPerLineMean : ChromaPlan420::kPerLine;
        s.lines = s.count;
    } else {
        s.plan = oddPhase ? ChromaPlan420::kPairsOdd : ChromaPlan420::kPairsEven;
        s.lines = 2 * (s.count / 2);
    }
    return s;
}

// The in-call form: both ends of the call are the picture's edges, so no row
// beside the call's own is named (the last line takes its pair's row, or
// row n - 2, alone; with the phase set line 0 takes row 0 alone). For walks
// that take no edge flags, whose callers hand over only the call's rows.
inline ChromaRowSchedule MakeChromaRowScheduleInCall(bool rowPerLine, bool oddPhase, long count) {
    return MakeChromaRowSchedule(rowPerLine, oddPhase, true, true, count);
}

}  // namespace outkit
}  // namespace vog

#endif
