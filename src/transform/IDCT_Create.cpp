// Creation functions of the inverse transform families.
#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_12Bit.h"
#include "transform/IDCT_8Bit.h"
#include "transform/InverseDCT.h"

namespace vog {

// Picks one of four 8-bit transforms: the reference (Base) family when `reference` is set,
// otherwise the optimised (Opt) one. Within each, DF_RES_FULL selects the full-resolution class,
// and any other resolution value selects the half/quarter one. The object comes from new, so the
// caller owns it.
CInverseDCT* createIDCT_8Bit_IEEE(_zelBool reference, DF_Resolution_t resolution) {
    const bool full = resolution == DF_RES_FULL;
    if (reference) {
        if (full) return new CBaseIDCT_8Bit_FullRes_IEEE();
        return new CBaseIDCT_8Bit_Half_QuartRes_IEEE();
    }
    if (full) return new COptIDCT_8Bit_FullRes_IEEE();
    return new COptIDCT_8Bit_Half_QuartRes_IEEE();
}

// The reference family ignores `level`. The optimised family exists only as the templates for
// levels 3 and 4, so any other level returns nullptr and the caller must check for it.
CInverseDCT* createIDCT_10Bit_IEEE(_zelBool reference, DF_Resolution_t resolution, long level) {
    const bool full = resolution == DF_RES_FULL;
    if (reference) {
        if (full) return new CBaseIDCT_10Bit_FullRes_IEEE();
        return new CBaseIDCT_10Bit_Half_QuartRes_IEEE();
    }
    if (level == 3) {
        if (full) return new COptIDCT_10Bit_FullRes_IEEE<3>();
        return new COptIDCT_10Bit_Half_QuartRes_IEEE<3>();
    }
    if (level == 4) {
        if (full) return new COptIDCT_10Bit_FullRes_IEEE<4>();
        return new COptIDCT_10Bit_Half_QuartRes_IEEE<4>();
    }
    return nullptr;
}

// There is no reference family for 12 bits. Only levels 3 and 4 yield a transform; any other
// level, e.g. 2 with DF_RES_FULL, returns nullptr.
CInverseDCT* createInverseDCT12Bit(DF_Resolution_t resolution, long level) {
    const bool full = resolution == DF_RES_FULL;
    if (level == 3) {
        if (full) return new COptIDCT_12Bit_FullRes_IEEE<3>();
        return new COptIDCT_12Bit_Half_QuartRes_IEEE<3>();
    }
    if (level == 4) {
        if (full) return new COptIDCT_12Bit_FullRes_IEEE<4>();
        return new COptIDCT_12Bit_Half_QuartRes_IEEE<4>();
    }
    return nullptr;
}

}  // namespace vog
