// DC amplitude table: maps a DC size z (1..13) and its z raw bits b to the
// signed DC difference, at index (2^z - 1) + b; index 0 is size 0.
#ifndef VOG_SDK_DCAMPVAL_H
#define VOG_SDK_DCAMPVAL_H

#include <cstdint>

namespace vog {

constexpr int kDCAmpValEntries = 16383;

// Filled by BuildDCAmpVal (run by VOGBase::static_init); read-only afterwards.
extern const int16_t (&DCAmpVal)[kDCAmpValEntries];

void BuildDCAmpVal();

}  // namespace vog

#endif
