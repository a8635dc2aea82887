// Frame budgets of the profiles.
#ifndef VOG_SDK_FRAMEINFO_H
#define VOG_SDK_FRAMEINFO_H

#include <cstdint>

namespace vog {

// Coded frame bytes of a profile; width and height are read for the
// resolution-independent IDs only. 0 for an ID without a budget.
uint32_t FrameBudgetBytes(uint32_t compressionID, uint32_t width, uint32_t height);

// Bytes of the user-data area of a picture header.
constexpr uint32_t max_user_data_payload_size = 260;

}  // namespace vog

#endif
