// Temporary stand-in until the designed code tables land.
#include "sdk/CodeTables.h"

namespace vog {
const AcCodeSet* GetAcCodeSet(char) { return nullptr; }
const DcCodeSet* GetDcCodeSet(int) { return nullptr; }
const WeightMatrices* GetWeightMatrices(uint32_t) { return nullptr; }
void BuildAcDecodeTables(const AcCodeSet&, AcDecodeTables&) {}
void BuildRunDecodeTable(const AcCodeSet&, uint16_t*) {}
void BuildDcDecodeTable(const DcCodeSet&, uint8_t*) {}
}  // namespace vog
