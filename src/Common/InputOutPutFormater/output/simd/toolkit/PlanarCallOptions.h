// The planar and semi-planar options of a per-call record as the SIMD
// output formatters read them: a missing record reads as all clear but for
// the edge flags, which it sets (a caller that passes no record promises no
// line beyond the call), and a line interval of 0 as consecutive rows.
#ifndef VOG_FORMATTER_PLANARCALLOPTIONS_H
#define VOG_FORMATTER_PLANARCALLOPTIONS_H

#include <cstdint>

#include "Common/InputOutPutFormater/framework/FormattingStructs.h"

namespace vog {
namespace outkit {

struct Flags420 {
    bool perLine = false;     // a chroma line of its own for every output line (only the value 1 counts)
    bool phase = false;       // chroma lines half a line up / on the odd rows
    bool topEdge = false;
    bool bottomEdge = false;
};

inline Flags420 FlagsOf(const OutPutFormattingStruct* o) {
    Flags420 r;
    if (o == nullptr) {
        r.topEdge = r.bottomEdge = true;
        return r;
    }
    r.perLine = o->chromaEveryRow == 1;
    r.phase = o->chromaOnOddRows != 0;
    r.topEdge = o->atPictureTop != 0;
    r.bottomEdge = o->atPictureBottom != 0;
    return r;
}

// Destination rows from one output line to the next.
inline uint32_t Interval(const OutPutFormattingStruct* o) {
    return o != nullptr && o->rowSpacing != 0 ? o->rowSpacing : 1;
}

}  // namespace outkit
}  // namespace vog

#endif
