/*
 * Holds the draft filter tables and tells a caller how many phases a table pointer has. One
 * four-phase and one three-phase set of coefficients are each copied into several separately named
 * arrays.
 */
#include "resample/DraftTables.h"

namespace vog {

// Row p holds phase p's eight taps, newest sample first, and the eighth tap of every row is 0;
// each row is a row of the SIMD class's tables in reverse order.
#define VOG_DRAFT_FOUR_PHASE                                                                   \
    {9, -5, -141, 1402, 960, -203, 26, 0, 18, -72, 87, 1667, 478, -157, 28, 0,                 \
     28, -157, 478, 1667, 87, -72, 18, 0, 26, -203, 960, 1402, -141, -5, 9, 0}
#define VOG_DRAFT_THREE_PHASE                                                                  \
    {10, -13, -114, 1460, 876, -198, 26, 0, 22, -112, 263, 1702, 263, -112, 22, 0,             \
     26, -198, 876, 1460, -114, -13, 10, 0}

alignas(16) const int16_t preCompFilter720UpTo960[4 * kDraftTableTaps] = VOG_DRAFT_FOUR_PHASE;
alignas(16) const int16_t preCompFilter360UpTo480[4 * kDraftTableTaps] = VOG_DRAFT_FOUR_PHASE;
alignas(16) const int16_t preCompFilter480UpTo640[4 * kDraftTableTaps] = VOG_DRAFT_FOUR_PHASE;
alignas(16) const int16_t preCompFilter240UpTo320[4 * kDraftTableTaps] = VOG_DRAFT_FOUR_PHASE;
alignas(16) const int16_t preCompFilter640UpTo960[3 * kDraftTableTaps] = VOG_DRAFT_THREE_PHASE;
alignas(16) const int16_t preCompFilter320UpTo480[3 * kDraftTableTaps] = VOG_DRAFT_THREE_PHASE;

#undef VOG_DRAFT_FOUR_PHASE
#undef VOG_DRAFT_THREE_PHASE

// Tables are matched by address, not by contents, so a copy of one answers 0 and the reference
// Resample then refuses to run.
int DraftTablePhases(const int16_t* table) {
    if (table == preCompFilter720UpTo960 || table == preCompFilter360UpTo480 || table == preCompFilter480UpTo640 ||
        table == preCompFilter240UpTo320)
        return 4;
    if (table == preCompFilter640UpTo960 || table == preCompFilter320UpTo480) return 3;
    return 0;
}

}  // namespace vog
