// Formatter base classes: level constants, SIMD constant block, block
// offsets, output stepping, line buffers and the default operations.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "Common/InputOutPutFormater/framework/Formatter.h"

namespace formatter_test {

using namespace vog;

// Builds a 1920x1080 description with colour space 8, bit depth 10 and block layout 7, varying
// only the three levels. Tests overwrite further fields after calling it.
FormatterInfo_t Description(uint16_t black, uint16_t white, uint16_t chroma) {
    FormatterInfo_t d;
    d.samplingMode = 1;
    d.pictureStructure = 64;
    d.resolution = 1;
    d.colorSpace = 8;
    d.bitDepth = 10;
    d.lines = 1080;
    d.width = 1920;
    d.blockLayoutType = 7;
    d.blackLevel = black;
    d.whiteLevel = white;
    d.chromaExcursion = chroma;
    return d;
}

// Lanes are read with memcpy, so the vector bytes are never accessed through a cast pointer. A
// lane index counts elements, so U16 lane 3 reads bytes 6 and 7.
uint16_t U16(const uint8_t* v, int lane) {
    uint16_t x;
    std::memcpy(&x, v + 2 * lane, 2);
    return x;
}
uint32_t U32(const uint8_t* v, int lane) {
    uint32_t x;
    std::memcpy(&x, v + 4 * lane, 4);
    return x;
}
// A vector is uniform in u16 or u32 lanes; answers lane 0 after checking.
uint32_t Uniform16(const Formatter& f, int vec) {
    // A constant vector is 16 bytes: eight u16 lanes, or four u32 lanes in Uniform32. A mismatch
    // is reported but the check continues, and lane 0 is returned either way.
    const uint8_t* v = f.ConstantVector(vec);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(U16(v, 0), U16(v, i)) << "vector " << vec;
    return U16(v, 0);
}
uint32_t Uniform32(const Formatter& f, int vec) {
    const uint8_t* v = f.ConstantVector(vec);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(U32(v, 0), U32(v, i)) << "vector " << vec;
    return U32(v, 0);
}

// ------------------------------------------------------- level constants

struct LevelCase {
    uint16_t black, white, chroma;
    // Each field holds the expected value of the Formatter member, or the vector, of the same name
    // after SetParameters. The values are listed as plain numbers.
    uint32_t range, lumaBias, lumaRecipQ18, blackRatio, chromaRecipQ22, chromaRecipQ37, lumaShift, chromaShift;
    uint16_t lumaRecip, lumaRounding, chromaRecip, chromaRounding, roundedLumaRecip;
    int16_t lumaCode1, lumaCode254, chromaCode1, chromaCode254;
};

// clang-format off
const LevelCase kLevelCases[] = {
    // default levels
    { 16, 235, 112, 219,  262176,   1197,    4902930, 37449, 1227133513, 14, 14, 19152, 8192, 18725, 8192, 19152, -1122, 17805, -9289, 9216},
    // full 8-bit range
    {  0, 255, 127, 255,      32,   1028,          0, 33026, 1082196484, 14, 14, 16448, 8192, 16513, 8192, 16448,    64, 16320, -8192, 8127},
    // black above 64: the ratio must not wrap in 32 bits
    { 64, 200,  90, 136, 1048608,   1927,   31580641, 46603, 1527099483, 14, 14, 30840, 8192, 23302, 8192, 30840, -7590, 22889, -11560, 11469},
    { 200, 255, 100, 55, 3276832,   4766,  244032232, 41943, 1374389534, 12, 14, 19065, 2048, 20972, 8192, 19065,  6256, 16086, -10404, 10322},
    // a range of 1: the smallest shifts; the ratio saturates its field
    { 100, 101,   1,  1, 1638432, 262144, 0xFFFFFFFF, 4194304,        0,  6,  7, 16384,   32, 16384,   64, 16384, 16384, -32768, 8192, -16384},
};
// clang-format on

TEST(FormatterConstants, DeriveFromTheLevels) {
    // Range is white minus black: 235−16=219, 255−0=255, 200−64=136, 255−200=55 and 101−100=1. In
    // every row each rounding value is half of one shifted by its shift, for example 1<<14 gives
    // 8192 and 1<<12 gives 2048.
    for (const LevelCase& c : kLevelCases) {
        SCOPED_TRACE(testing::Message() << c.black << "/" << c.white << "/" << c.chroma);
        Formatter f;
        const FormatterInfo_t d = Description(c.black, c.white, c.chroma);
        f.SetParameters(&d);
        EXPECT_EQ(c.range, f.range);
        EXPECT_EQ(c.lumaBias, f.lumaBias);
        EXPECT_EQ(c.lumaRecipQ18, f.lumaRecipQ18);
        EXPECT_EQ(c.blackRatio, f.blackRatio);
        EXPECT_EQ(c.chromaRecipQ22, f.chromaRecipQ22);
        EXPECT_EQ(c.chromaRecipQ37, f.chromaRecipQ37);
        EXPECT_EQ(c.lumaShift, f.lumaShift);
        EXPECT_EQ(c.chromaShift, f.chromaShift);
        EXPECT_EQ(c.lumaRecip, f.lumaRecip);
        // The largest product in the table is 200·64 = 12800, so the uint16_t cast never truncates
        // here.
        EXPECT_EQ(uint16_t(c.black * 64), f.blackImage);
        EXPECT_EQ(c.lumaRounding, f.lumaRounding);
        EXPECT_EQ(c.chromaRecip, f.chromaRecip);
        EXPECT_EQ(8192, f.chromaCentre);
        EXPECT_EQ(c.chromaRounding, f.chromaRounding);

        EXPECT_EQ(c.range, Uniform16(f, kVecRange));
        EXPECT_EQ(c.black * 256u, Uniform32(f, kVecBlack256));
        // Only the low half of lumaRecipQ18 is kept in the vector. For the default row, 4902930 &
        // 0xFFFF = 53266.
        EXPECT_EQ(c.lumaRecipQ18 & 0xFFFF, Uniform16(f, kVecLumaRecipQ18Low));
        EXPECT_EQ(c.blackRatio, Uniform32(f, kVecBlackRatio));
        // The 64 sits in the upper half of each lane. With chroma 112 the lane reads (64<<16)|112
        // = 4194416.
        EXPECT_EQ((64u << 16) | c.chroma, Uniform32(f, kVecChromaAnd64));
        EXPECT_EQ(c.roundedLumaRecip, Uniform16(f, kVecLumaRecipRounded));
        EXPECT_EQ(c.black * 64u, Uniform16(f, kVecBlackImage));
        EXPECT_EQ(c.lumaRounding, Uniform32(f, kVecLumaRounding));
        EXPECT_EQ(c.chromaRecip, Uniform16(f, kVecChromaRecip));
        EXPECT_EQ(8192u, Uniform16(f, kVecChromaCentre));
        EXPECT_EQ(c.chromaRounding, Uniform32(f, kVecChromaRounding));
        // The code lanes are stored unsigned but hold signed values, such as −1122, so they are
        // read back through int16_t.
        EXPECT_EQ(c.lumaCode1, int16_t(Uniform16(f, kVecLumaCode1)));
        EXPECT_EQ(c.lumaCode254, int16_t(Uniform16(f, kVecLumaCode254)));
        EXPECT_EQ(c.chromaCode1, int16_t(Uniform16(f, kVecChromaCode1)));
        EXPECT_EQ(c.chromaCode254, int16_t(Uniform16(f, kVecChromaCode254)));
        // The constant block must start on a 16-byte boundary for aligned SIMD loads.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(f.simdConstants) % 16);
    }
}

TEST(FormatterConstants, NoChromaExcursionClearsEveryChromaValue) {
    Formatter f;
    const FormatterInfo_t withChroma = Description(16, 235, 112);
    // The same object is configured twice. The second call must overwrite every chroma value left
    // by the first.
    f.SetParameters(&withChroma);
    ASSERT_EQ(18725u, Uniform16(f, kVecChromaRecip));
    const FormatterInfo_t noChroma = Description(16, 235, 0);
    f.SetParameters(&noChroma);
    EXPECT_EQ(0u, Uniform16(f, kVecChromaRecip));
    EXPECT_EQ(0, f.chromaRecip);
    EXPECT_EQ(0u, f.chromaRecipQ22);
    EXPECT_EQ(0u, f.chromaRecipQ37);
    // With no excursion the chroma shift falls to 7, and its rounding becomes 1<<6 = 64.
    EXPECT_EQ(7u, f.chromaShift);
    EXPECT_EQ(64, f.chromaRounding);
    EXPECT_EQ(64u, Uniform32(f, kVecChromaRounding));
    EXPECT_EQ(0, int16_t(Uniform16(f, kVecChromaCode1)));
    // Luma keeps its default-row value of 19152.
    EXPECT_EQ(19152, f.lumaRecip);  // luma is unaffected
}

// The range is an unsigned subtraction. For levels 200 and 100 it wraps to 4294967196, and the
// test only checks that exact value.
TEST(FormatterConstants, DegenerateLevelsStayDefined) {
    // No range (refused by the SDK) and white below black must not divide
    // by zero or loop; the values are of no use but the object stays sound.
    for (auto levels : {std::array<uint16_t, 3>{128, 128, 112}, std::array<uint16_t, 3>{200, 100, 112}}) {
        Formatter f;
        const FormatterInfo_t d = Description(levels[0], levels[1], levels[2]);
        f.SetParameters(&d);
        EXPECT_EQ(uint32_t(levels[1]) - uint32_t(levels[0]), f.range);
    }
}

// --------------------------------------------------------- block offsets

TEST(FormatterBlockOffsets, FollowTheBlockLayoutType) {
    // inOrder lists offsets 8 apart. layout7Of444 holds the expected entries 8 to 19 after layout
    // 7.
    const uint16_t inOrder[8] = {0, 8, 16, 24, 32, 40, 48, 56};
    const uint16_t layout7Of444[12] = {0, 8, 48, 56, 16, 24, 64, 72, 32, 40, 80, 88};
    struct Case {
        uint32_t layout;
        uint16_t first8[8];
    };
    // Layouts 4, 6, 0 and 9 keep the plain order. Layouts 3 and 5 each permute only entries 4 to
    // 7.
    const Case full[] = {
        {3, {0, 8, 16, 24, 48, 56, 32, 40}}, {4, {0, 8, 16, 24, 32, 40, 48, 56}}, {5, {0, 8, 16, 24, 32, 48, 40, 56}},
        {6, {0, 8, 16, 24, 32, 40, 48, 56}}, {0, {0, 8, 16, 24, 32, 40, 48, 56}}, {9, {0, 8, 16, 24, 32, 40, 48, 56}},
    };
    for (const Case& c : full) {
        Formatter f;
        FormatterInfo_t d = Description(16, 235, 112);
        d.blockLayoutType = c.layout;
        f.SetParameters(&d);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(c.first8[i], f.blockOffsets[i]) << "layout " << c.layout << " entry " << i;
    }

    // Layout 7 fills all twenty entries; 8, 1 and 2 then rewrite only the
    // four entries of a four-block macroblock.
    struct Partial {
        uint32_t layout;
        uint16_t e0, e1, e4, e6;
    };
    // Each row gives the new values of entries 0, 1, 4 and 6.
    for (const Partial& p : {Partial{8, 0, 8, 16, 24}, Partial{1, 0, 8, 24, 16}, Partial{2, 0, 8, 24, 16}}) {
        Formatter f;
        FormatterInfo_t d = Description(16, 235, 112);
        // The first call uses layout 7 from Description and fills all twenty entries. The second
        // call switches the layout on the same object, so the other sixteen entries must keep
        // their layout-7 values.
        f.SetParameters(&d);
        for (int i = 0; i < 8; ++i) ASSERT_EQ(inOrder[i], f.blockOffsets[i]);
        for (int i = 0; i < 12; ++i) ASSERT_EQ(layout7Of444[i], f.blockOffsets[8 + i]);
        d.blockLayoutType = p.layout;
        f.SetParameters(&d);
        uint16_t expected[20];
        std::memcpy(expected, inOrder, sizeof inOrder);
        std::memcpy(expected + 8, layout7Of444, sizeof layout7Of444);
        // The comma operator runs the four assignments in order.
        expected[0] = p.e0, expected[1] = p.e1, expected[4] = p.e4, expected[6] = p.e6;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(expected[i], f.blockOffsets[i]) << "layout " << p.layout << " entry " << i;
    }
}

// ------------------------------------------------------------ copying

TEST(Formatter, ConstructionDefaultsAndCopiedFields) {
    // Before SetParameters, onePicture defaults to 1, modeWord to 2, samplingMode to 0, and the
    // block offsets to zero.
    Formatter f;
    EXPECT_EQ(1u, f.onePicture);
    EXPECT_EQ(2u, f.modeWord);
    EXPECT_EQ(0u, f.samplingMode);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(0, f.blockOffsets[i]);

    FormatterInfo_t d = Description(16, 235, 112);
    // Every value differs from the Description defaults, so each copied field is observable.
    d.samplingMode = 4, d.pictureStructure = 8, d.componentOrder = 2, d.resolution = 2, d.colorSpace = 4;
    d.bitDepth = 12, d.srcRowBytes = 100, d.dstRowBytes = 200, d.interFieldGap = 48, d.lines = 540;
    d.width = 1000, d.mbRows = 34, d.mbColumns = 63, d.paddingLines = 4, d.onePicture = 0;
    d.colorConversion = 1, d.matrixSelector = 3, d.matrixIndex = 5, d.modeWord = 1, d.flag = 1;
    d.clipLimits[0] = 4095, d.clipLimits[2] = 4000, d.clipLimits[3] = 16;
    f.SetParameters(&d);
    EXPECT_EQ(4u, f.samplingMode);
    EXPECT_EQ(8u, f.pictureStructure);
    EXPECT_EQ(2u, f.componentOrder);
    EXPECT_EQ(2u, f.resolution);
    EXPECT_EQ(4u, f.colorSpace);
    EXPECT_EQ(12, f.bitDepth);
    EXPECT_EQ(100u, f.srcRowBytes);
    EXPECT_EQ(200u, f.dstRowBytes);
    EXPECT_EQ(48u, f.interFieldGap);
    EXPECT_EQ(540, f.lines);
    EXPECT_EQ(1000, f.width);
    EXPECT_EQ(34, f.mbRows);
    EXPECT_EQ(63, f.mbColumns);
    EXPECT_EQ(4, f.paddingLines);
    EXPECT_EQ(0u, f.onePicture);
    EXPECT_EQ(1u, f.colorConversion);
    EXPECT_EQ(3u, f.matrixSelector);
    EXPECT_EQ(5, f.matrixIndex);
    EXPECT_EQ(1u, f.modeWord);
    EXPECT_EQ(1u, f.flag);
    EXPECT_EQ(4095, f.clipLimits[0]);
    EXPECT_EQ(4000, f.clipLimits[2]);
    EXPECT_EQ(16, f.clipLimits[3]);

    // SetRowBytes writes both the source and destination row byte counts.
    f.SetRowBytes(3840);
    EXPECT_EQ(3840u, f.srcRowBytes);
    EXPECT_EQ(3840u, f.dstRowBytes);
    f.SetInterFieldGap(64);
    EXPECT_EQ(64u, f.interFieldGap);
}

// The base classes' default operations do nothing. The plain extraction calls return 0 and the
// calls ending in 2 return −8. A null description returns −2 and leaves ready at 0. A valid
// description returns 0, sets ready, and copies fields such as width.
TEST(FormatterFaces, DefaultOperationsAndReadiness) {
    CDCTInputFormatter in;
    EXPECT_EQ(0u, in.ready);
    EXPECT_EQ(0, in.ExtractMBDataFromInterleavedData(nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(-8, in.ExtractMBDataFromInterleavedData2(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(0, in.ExtractPlanarDataFromInterleavedData(nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(-2, in.InputDataFormatSetParameters(nullptr));
    EXPECT_EQ(0u, in.ready);
    const FormatterInfo_t d = Description(16, 235, 112);
    EXPECT_EQ(0, in.InputDataFormatSetParameters(&d));
    EXPECT_EQ(1u, in.ready);
    EXPECT_EQ(1920, in.width);

    // Before configuration the steps are 1, the line step is 0, and no line buffer exists.
    CDCTOutputFormatter out;
    EXPECT_EQ(0u, out.ready);
    EXPECT_EQ(1, out.rowStep);
    EXPECT_EQ(1, out.columnStep);
    EXPECT_EQ(1, out.rowDivisor);
    EXPECT_EQ(0, out.lineStep);
    EXPECT_EQ(nullptr, out.lumaLineBuffer);
    EXPECT_EQ(0, out.ExtractInterleavedDataFromMBData(nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(-8, out.ExtractInterleavedDataFromMBData2(nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(0, out.ExtractPlanarDataFromMBData(nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(0, out.ExtractInterleavedDataFromPlanarData(nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(0, out.ExtractInterleavedDataFromMixedPlanarData(nullptr, nullptr, nullptr, 0, 0, nullptr));
    EXPECT_EQ(-2, out.OutputDataFormatSetParameters(nullptr));
    EXPECT_EQ(0u, out.ready);
}

// ------------------------------------------------------------ line buffers

int reallocCallsUntilFailure = 0;
// Counts down on each call. The call that brings the counter to zero returns null and leaves p
// untouched. Every other call forwards to std::realloc, including those after the failure, where
// the counter goes negative.
void* FailingRealloc(void* p, std::size_t n) {
    if (--reallocCallsUntilFailure == 0) return nullptr;
    return std::realloc(p, n);
}

// Installs a realloc hook and puts the previous one back in the destructor. Later tests get the
// original allocator even when an ASSERT leaves the scope early.
struct ReallocOverride {
    explicit ReallocOverride(CDCTOutputFormatter::LineRealloc fn) : saved(CDCTOutputFormatter::SetLineReallocForTest(fn)) {}
    ~ReallocOverride() { CDCTOutputFormatter::SetLineReallocForTest(saved); }
    CDCTOutputFormatter::LineRealloc saved;
};

TEST(OutputFormatterLineBuffers, SizedFromTheWidthWithAlignedViews) {
    CDCTOutputFormatter out;
    // The same object is reconfigured with growing and shrinking widths, so the buffers are
    // resized rather than freshly allocated each time.
    for (uint16_t width : {1918, 16, 3840, 1}) {
        FormatterInfo_t d = Description(16, 235, 112);
        d.width = width;
        ASSERT_EQ(0, out.OutputDataFormatSetParameters(&d));
        EXPECT_EQ(1u, out.ready);
        for (uint8_t* view : {out.lumaLine, out.cbLine, out.crLine}) {
            ASSERT_NE(nullptr, view);
            // Each view must sit on a 16-byte boundary, whatever the width.
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(view) % 16);
        }
        // The views hold the line plus 64 bytes of SIMD overrun (checked
        // by the address sanitizer).
        std::memset(out.lumaLine, 1, width + 64);
        // Chroma lines are half the width. For width 1 integer division gives 0, so only the 64
        // overrun bytes are written.
        std::memset(out.cbLine, 2, width / 2 + 64);
        std::memset(out.crLine, 3, width / 2 + 64);
    }
}

TEST(OutputFormatterLineBuffers, FailedAllocationLeavesTheFormatterNotReady) {
    CDCTOutputFormatter out;
    const FormatterInfo_t d = Description(16, 235, 112);
    ASSERT_EQ(0, out.OutputDataFormatSetParameters(&d));
    ASSERT_EQ(1u, out.ready);
    // The first, second and third reallocation is failed in turn, each on an already configured
    // formatter.
    for (int failingCall = 1; failingCall <= 3; ++failingCall) {
        SCOPED_TRACE(failingCall);
        {
            ReallocOverride failing(&FailingRealloc);
            reallocCallsUntilFailure = failingCall;
            // A failed allocation makes configuration return −4.
            EXPECT_EQ(-4, out.OutputDataFormatSetParameters(&d));
        }
        // Even when the second or third call fails, the buffers that did succeed must be released
        // and every pointer cleared.
        EXPECT_EQ(0u, out.ready);
        EXPECT_EQ(nullptr, out.lumaLineBuffer);
        EXPECT_EQ(nullptr, out.cbLineBuffer);
        EXPECT_EQ(nullptr, out.crLineBuffer);
        EXPECT_EQ(nullptr, out.lumaLine);
        // A later configuration that succeeds makes it ready again.
        ASSERT_EQ(0, out.OutputDataFormatSetParameters(&d));
        EXPECT_EQ(1u, out.ready);
    }
}

// --------------------------------------------------------------- stepping

struct StepCase {
    // Inputs: picture structure, resolution, field call and one-picture flag.
    uint32_t structure, resolution, fieldCall, onePicture;
    // Expected stepping; offset: 0 none, 1 base, 2 base + gap.
    uint16_t reducedField, upperRows, lowerRows, rowStep, columnStep, parityOffset, rowDivisor, firstRow, lineStep,
        blockRowShift;
    uint32_t secondFieldFlag, upperSelect, lowerSelect;
    int offset;
};

// clang-format off
const StepCase kStepCases[] = {
    //  st  res F  P    red up lo rs cs par div fr ls brs  2nd us ls  off
    {   64, 1, 0, 1,    0, 8, 8, 1, 1, 2, 1, 0, 1, 0,    0, 0, 0,  0},
    {   64, 1, 0, 0,    0, 8, 8, 1, 1, 2, 1, 0, 2, 0,    0, 0, 0,  0},
    {    2, 1, 0, 0,    0, 8, 8, 1, 1, 2, 1, 0, 2, 0,    0, 0, 0,  0},
    {    4, 1, 0, 1,    0, 8, 8, 1, 1, 2, 2, 0, 1, 0,    0, 0, 0,  2},
    {    4, 1, 0, 0,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {  128, 1, 0, 0,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {    8, 1, 0, 1,    0, 8, 8, 1, 1, 1, 2, 0, 1, 0,    0, 0, 0,  2},
    {  256, 1, 0, 0,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {   16, 1, 0, 1,    0, 8, 8, 2, 1, 2, 2, 0, 1, 0,    0, 0, 0,  0},
    {   16, 1, 0, 0,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {   32, 1, 0, 1,    0, 8, 8, 2, 1, 2, 2, 1, 1, 0,    0, 0, 0,  0},
    { 1024, 1, 0, 0,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {  512, 2, 0, 1,    0, 8, 8, 2, 2, 2, 2, 0, 1, 2,    0, 0, 0,  0},
    {  512, 2, 0, 0,    1, 8, 8, 2, 2, 2, 1, 0, 1, 2,    0, 0, 0,  0},
    { 1024, 4, 0, 1,    0, 8, 8, 4, 4, 2, 4, 0, 1, 4,    0, 0, 0,  0},
    { 1024, 4, 0, 0,    1, 8, 8, 4, 4, 2, 2, 0, 1, 4,    0, 0, 0,  0},
    {   32, 2, 0, 0,    1, 8, 8, 2, 2, 2, 1, 0, 1, 2,    0, 0, 0,  0},
    {  999, 1, 0, 1,    0, 8, 8, 1, 1, 2, 2, 0, 1, 0,    0, 0, 0,  1},
    // field calls
    {   64, 1, 1, 1,    0, 8, 8, 1, 1, 2, 1, 0, 2, 0,    0, 0, 0,  0},
    {    4, 1, 1, 0,    0, 8, 8, 1, 1, 2, 1, 0, 1, 0,    0, 0, 1,  2},
    {  256, 1, 1, 1,    0, 8, 8, 1, 1, 2, 1, 0, 1, 0,    0, 1, 0,  2},
    {   16, 1, 1, 1,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {   32, 1, 1, 0,    0, 8, 8, 1, 1, 1, 1, 0, 1, 0,    0, 0, 0,  0},
    {  512, 2, 1, 1,    1, 8, 0, 2, 2, 2, 1, 0, 1, 2,    0, 0, 0,  0},
    {   16, 4, 1, 0,    1, 8, 0, 4, 4, 2, 2, 0, 1, 4,    0, 0, 0,  0},
    {   32, 2, 1, 0,    1, 8, 0, 2, 2, 2, 1, 0, 1, 2,    1, 0, 0,  0},
    { 1024, 4, 1, 1,    1, 8, 0, 4, 4, 2, 2, 0, 1, 4,    1, 0, 0,  0},
    {  999, 2, 1, 0,    0, 8, 8, 1, 1, 2, 2, 0, 1, 0,    0, 0, 0,  1},
};
// clang-format on

TEST(OutputFormatterStepping, FollowsStructureResolutionAndFieldCall) {
    for (const StepCase& c : kStepCases) {
        SCOPED_TRACE(testing::Message() << "structure " << c.structure << " res " << c.resolution << " F "
                                        << c.fieldCall << " P " << c.onePicture);
        CDCTOutputFormatter out;
        FormatterInfo_t d = Description(16, 235, 112);
        d.pictureStructure = c.structure;
        d.resolution = c.resolution;
        d.onePicture = c.onePicture;
        // At 2 bytes per sample, 7680 row bytes give a pitch of 3840.
        d.dstRowBytes = 7680;
        d.interFieldGap = 1024;
        ASSERT_EQ(0, out.OutputDataFormatSetParameters(&d));
        // Set after configuration and before SetOutBufParams, which computes the stepping.
        out.samplesPerPixel = 2;
        OutPutFormattingStruct opts;
        opts.fieldCall = c.fieldCall;
        ASSERT_EQ(0, out.SetOutBufParams(&opts, 2));

        EXPECT_EQ(3840u, out.pitch);
        // The second field starts half of 1080 lines down: 3840·540 = 2073600. With the gap, half
        // of the 1024-byte gap is added, giving 2074112.
        const uint32_t base = 3840u * 540;
        const uint32_t offsets[3] = {0, base, base + 512};
        EXPECT_EQ(offsets[c.offset], out.secondFieldOffset);
        EXPECT_EQ(c.reducedField, out.reducedField);
        EXPECT_EQ(c.upperRows, out.upperRows);
        EXPECT_EQ(c.lowerRows, out.lowerRows);
        EXPECT_EQ(c.rowStep, out.rowStep);
        EXPECT_EQ(c.columnStep, out.columnStep);
        EXPECT_EQ(c.parityOffset, out.parityOffset);
        EXPECT_EQ(c.rowDivisor, out.rowDivisor);
        EXPECT_EQ(c.firstRow, out.firstRow);
        EXPECT_EQ(c.lineStep, out.lineStep);
        EXPECT_EQ(c.blockRowShift, out.blockRowShift);
        EXPECT_EQ(c.secondFieldFlag, out.secondFieldFlag);
        EXPECT_EQ(c.upperSelect, out.upperRowsFieldSelect);
        EXPECT_EQ(c.lowerSelect, out.lowerRowsFieldSelect);
    }
}

// Without row bytes, the pitch is width times samples divided by resolution: 1920·2/1 = 3840, and
// 1920·4/4 = 1920. With row bytes, it is row bytes over the sample size: 7680/4 = 1920.
// samplesPerMB is 16/resolution times samples, so 16·2 = 32 and 8·4 = 32.
TEST(OutputFormatterStepping, PitchOffsetAndMacroblockWidth) {
    struct Case {
        uint32_t rowBytes;
        uint8_t bytesPerSample, samplesPerPixel;
        uint32_t resolution, structure, gap, fieldCall;
        uint8_t split;
        uint32_t pitch, secondFieldOffset;
        uint16_t samplesPerMB;
    };
    // clang-format off
    const Case cases[] = {
        // pitch from the width: 1920 x 2 samples, halved and quartered
        {   0, 1, 2, 1, 999,    0, 0, 0, 3840, 3840 * 540, 32},
        {   0, 1, 2, 2, 999,    0, 0, 0, 1920, 1920 * 540, 16},
        {   0, 1, 4, 4, 999,    0, 0, 0, 1920, 1920 * 540, 16},
        {   0, 2, 4, 2, 999,    0, 0, 0, 3840, 3840 * 540, 32},
        // pitch from the row bytes, in units of the sample size
        {7680, 4, 4, 1, 999,    0, 0, 0, 1920, 1920 * 540, 64},
        // split 10-bit layout: a quarter more per line
        {1920, 1, 2, 1, 999,    0, 0, 1, 1920, 2400 * 540, 32},
        // field call into a field-separated buffer adds the gap
        {3840, 2, 2, 1,   4,  800, 1, 0, 1920, 1920 * 540 + 400, 32},
        {3840, 2, 2, 1, 128,    0, 1, 0, 1920, 1920 * 540, 32},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row bytes " << c.rowBytes << " res " << c.resolution << " structure "
                                        << c.structure);
        CDCTOutputFormatter out;
        FormatterInfo_t d = Description(16, 235, 112);
        d.resolution = c.resolution;
        d.pictureStructure = c.structure;
        d.dstRowBytes = c.rowBytes;
        d.interFieldGap = c.gap;
        ASSERT_EQ(0, out.OutputDataFormatSetParameters(&d));
        out.samplesPerPixel = c.samplesPerPixel;
        OutPutFormattingStruct opts;
        opts.fieldCall = c.fieldCall;
        opts.twoPlaneLayout = c.split;
        // The split row keeps a pitch of 1920 but offsets the second field by 1920 + 1920/4 = 2400
        // bytes per line. The gap row with structure 4 adds 800/2 = 400.
        ASSERT_EQ(0, out.SetOutBufParams(&opts, c.bytesPerSample));
        EXPECT_EQ(c.pitch, out.pitch);
        EXPECT_EQ(c.secondFieldOffset, out.secondFieldOffset);
        EXPECT_EQ(c.samplesPerMB, out.samplesPerMB);
    }
}

TEST(OutputFormatterStepping, FourBlockLayoutsTakeNoLowerRowsAndNullOptionsActAsCleared) {
    // Layouts 2 and 8 take no lower rows, while 1 and 7 take 8. A null options pointer behaves
    // like cleared options.
    for (uint32_t layout : {1u, 2u, 7u, 8u}) {
        CDCTOutputFormatter out;
        FormatterInfo_t d = Description(16, 235, 112);
        d.blockLayoutType = layout;
        ASSERT_EQ(0, out.OutputDataFormatSetParameters(&d));
        out.samplesPerPixel = 2;
        ASSERT_EQ(0, out.SetOutBufParams(nullptr, 1));
        EXPECT_EQ((layout == 2 || layout == 8) ? 0 : 8, out.lowerRows) << layout;
        EXPECT_EQ(8, out.upperRows);
        EXPECT_EQ(0u, out.secondFieldOffset);  // frame structure
        EXPECT_EQ(1, out.rowDivisor);
        // Stepping is recomputed from scratch on every call.
        out.upperRows = 3;
        ASSERT_EQ(0, out.SetOutBufParams(nullptr, 0));
        EXPECT_EQ(8, out.upperRows);
        EXPECT_EQ(3840u, out.pitch);
    }
}

}  // namespace
