// Fixed-point constants of the forward transforms, shared by the scalar and
// the SIMD forms so both read the same numbers.
#ifndef VOG_TRANSFORM_FDCT_CONSTANTS_H
#define VOG_TRANSFORM_FDCT_CONSTANTS_H

#include <cstdint>

namespace vog {
namespace fdct {
// Internal linkage: each translation unit, whatever its instruction set,
// keeps its own copy of these helpers.
namespace {

// Rotations, Q15: cos and sin of pi/16, 3pi/16, pi/8; cos(pi/4).
constexpr int kC1 = 32138, kS1 = 6393;
constexpr int kC3 = 27246, kS3 = 18205;
constexpr int kC2 = 30274, kS2 = 12540;
constexpr int kC4 = 23170;

// Final weights: 2^14 - 1 and 2^15 - 1 rather than powers of two.
constexpr int kW14 = 16383;
constexpr int kW15 = 32767;

// Horizontal frequencies 2, 3, 5 and 6 leave the row pass without the
// sqrt(2) that 0, 1, 4 and 7 carry, so the column pass weighs them apart.
constexpr bool IsClassB(int k) { return k == 2 || k == 3 || k == 5 || k == 6; }
constexpr int EvenWeight(int k) { return IsClassB(k) ? kC4 : kW14; }  // F(0), F(4)
constexpr int OddWeight(int k) { return IsClassB(k) ? kW15 : kC4; }   // F(2), F(6), F(3)

// First 8-bit algorithm: 1 / (2 cos(theta)) in fixed point.
namespace t1 {
constexpr int kRow1 = 16705, kRow3 = 19705, kRow5 = 29490;  // pi/16, 3pi/16, 5pi/16, Q15
constexpr int kRow7 = 20995;                                // 7pi/16, Q13
constexpr int kQ2 = 17734;                                  // pi/8, Q15
constexpr int kQ6 = 21407;                                  // 3pi/8, Q14
constexpr int kCol1 = 8352, kCol3 = 9852, kCol5 = 14745;    // Q14, applied with a shift of 15
constexpr int kCol2 = 8867;                                 // pi/8, Q14
constexpr int kCol4 = 11585;                                // pi/4, Q14
// Final weight by vertical frequency u and horizontal frequency k.
constexpr int FinalWeight(int u, int k) {
    const int dc = (u % 4 == 0) + (k % 4 == 0);
    return dc == 2 ? 8191 : dc == 1 ? kCol4 : 16384;
}
// Ties go up for even and down for odd vertical frequencies.
constexpr int32_t FinalRound(int u) { return (u % 2 == 0) ? 0x80000 : 0x7FFFF; }
}  // namespace t1

// The 10- and 12-bit column passes differ only in how they scale the
// first sums and differences: (sum + sumRound) >> sumShift and
// (difference + diffRound) >> diffShift.
struct WideScaling {
    int sumRound, sumShift, diffRound, diffShift;
};
constexpr WideScaling kScaling10{1, 1, 8192, 14};
constexpr WideScaling kScaling12{4, 3, 32768, 16};

}  // namespace
}  // namespace fdct
}  // namespace vog

#endif
