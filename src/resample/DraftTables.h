// Precomputed tables of the draft resampler: eight Q11 taps per phase, tap k
// multiplying the sample k positions before the newest one.
#ifndef VOG_RESAMPLE_DRAFTTABLES_H
#define VOG_RESAMPLE_DRAFTTABLES_H

#include <cstdint>

namespace vog {

constexpr int kDraftTableTaps = 8;

// Four phases (4:3 widening).
extern const int16_t preCompFilter720UpTo960[4 * kDraftTableTaps];
extern const int16_t preCompFilter360UpTo480[4 * kDraftTableTaps];
extern const int16_t preCompFilter480UpTo640[4 * kDraftTableTaps];
extern const int16_t preCompFilter240UpTo320[4 * kDraftTableTaps];
// Three phases (3:2 widening).
extern const int16_t preCompFilter640UpTo960[3 * kDraftTableTaps];
extern const int16_t preCompFilter320UpTo480[3 * kDraftTableTaps];

// Rows of a draft table (its phase count), 0 for an unknown pointer.
int DraftTablePhases(const int16_t* table);

}  // namespace vog

#endif
