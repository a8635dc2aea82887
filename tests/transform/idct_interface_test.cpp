// The common contract of the inverse transforms: configuration, creation,
// result codes, refused placements, and bounded output for any coefficients.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <typeinfo>

#include "transform/IdctTestUtil.h"
#include "transform/IDCT_10Bit.h"
#include "transform/IDCT_12Bit.h"
#include "transform/IDCT_8Bit.h"

namespace idct_interface_test {

using namespace idct_test;
using namespace vog;

// Luma, chroma, 4:4:4 and skipped blocks in one call.
const uint8_t kMixedTypes[12] = {1, 2, 1, 4, 3, 1, 0, 1, 5, 1, 6, 1};

// Checks that a default-built base transform starts unconfigured, that SetInverseDCTParameters
// copies each DCTInfo_t field onto its member, and that the base InverseDCT writes nothing and
// answers 1.
TEST(IDCTInterface, ConstructionAndConfiguration) {
    CInverseDCT t;
    EXPECT_EQ(t.parametersSet, 0u);
    // onePicturePerFrame is the only configuration member that starts at 1. OR-ing the rest lets
    // one assertion prove they all start at zero, since any nonzero member would make the result
    // nonzero.
    EXPECT_EQ(t.onePicturePerFrame, 1u);
    EXPECT_EQ(t.fieldLayout | t.resolution | t.planarOutput | t.linesPerMB | t.planeWidth | t.weightMode |
                  t.mismatchControl | t.reorderInput | t.clampInput | t.signedOutput | t.transposedInput | t.blocksPerMB,
              0u);
    EXPECT_EQ(t.lumaWeights, nullptr);
    EXPECT_EQ(t.chromaWeights, nullptr);

    // Only the addresses of these tables are compared after configuration, so their all-zero
    // contents play no part.
    static const uint16_t luma[64] = {}, chroma[64] = {};
    DCTInfo_t info;
    info.fieldLayout = 512;
    info.resolution = 4;
    info.onePicture = 0;
    info.planarOutput = 1;
    info.linesPerMB = 16;
    info.planeWidth = 1440;
    info.weightMode = 1;
    info.lumaWeights = luma;
    info.chromaWeights = chroma;
    info.blocksPerMB = 12;
    info.mismatchControl = 1;
    // Some DCTInfo_t names differ from the members they set: coefficientOrder lands in
    // reorderInput, coefficientClamp in clampInput and inputOrder in transposedInput, as the
    // checks below show.
    info.coefficientOrder = 1;
    info.coefficientClamp = 1;
    info.signedOutput = 1;
    info.inputOrder = 1;
    EXPECT_EQ(t.SetInverseDCTParameters(&info), 0);
    EXPECT_EQ(t.parametersSet, 1u);
    EXPECT_EQ(t.fieldLayout, 512u);
    EXPECT_EQ(t.resolution, 4u);
    // onePicture was set to 0 over the default 1. Reading 0 back proves the setter overwrites the
    // member; OR-ing 0 into 1 would still give 1.
    EXPECT_EQ(t.onePicturePerFrame, 0u);
    EXPECT_EQ(t.planarOutput, 1u);
    EXPECT_EQ(t.linesPerMB, 16u);
    EXPECT_EQ(t.planeWidth, 1440u);
    EXPECT_EQ(t.weightMode, 1u);
    EXPECT_EQ(t.lumaWeights, luma);
    EXPECT_EQ(t.chromaWeights, chroma);
    EXPECT_EQ(t.blocksPerMB, 12u);
    EXPECT_EQ(t.mismatchControl, 1u);
    EXPECT_EQ(t.reorderInput, 1u);
    EXPECT_EQ(t.clampInput, 1u);
    EXPECT_EQ(t.signedOutput, 1u);
    EXPECT_EQ(t.transposedInput, 1u);

    // The base transform does nothing and answers 1.
    GuardedBuffer buf(64, 7);
    // The base class accepts one block with a null placement record. The buffer is then compared
    // with its fill of 7 to show that no word was written.
    EXPECT_EQ(t.InverseDCT(buf.data(), buf.data(), 1, kTypes422, nullptr), 1);
    EXPECT_EQ(buf.Copy(), std::vector<int16_t>(64, 7));
}

// Reports whether a factory result has exactly the dynamic type T, and deletes it in every case,
// so each check also releases its object. A null result gives false.
template <class T>
bool Is(CInverseDCT* t) {
    // typeid on the dereferenced pointer compares the most-derived type, so a subclass of T does
    // not count as T.
    const bool is = t != nullptr && typeid(*t) == typeid(T);
    // Deleting a null pointer does nothing, so a factory that returned null still reaches the
    // return with false.
    delete t;
    return is;
}

TEST(IDCTInterface, CreationFunctions) {
    // Level-4 classes are expected only when SimdLevels reports more than one level; the if block
    // below depends on this.
    const bool level4 = SimdLevels().size() > 1;

    // The first argument picks the reference class (true) or the SIMD class (false). Half and
    // quarter resolution share one class in each family.
    EXPECT_TRUE(Is<CBaseIDCT_8Bit_FullRes_IEEE>(createIDCT_8Bit_IEEE(true, DF_RES_FULL)));
    EXPECT_TRUE(Is<CBaseIDCT_8Bit_Half_QuartRes_IEEE>(createIDCT_8Bit_IEEE(true, DF_RES_HALF)));
    EXPECT_TRUE(Is<CBaseIDCT_8Bit_Half_QuartRes_IEEE>(createIDCT_8Bit_IEEE(true, DF_RES_QUARTER)));
    EXPECT_TRUE(Is<COptIDCT_8Bit_FullRes_IEEE>(createIDCT_8Bit_IEEE(false, DF_RES_FULL)));
    EXPECT_TRUE(Is<COptIDCT_8Bit_Half_QuartRes_IEEE>(createIDCT_8Bit_IEEE(false, DF_RES_HALF)));
    EXPECT_TRUE(Is<COptIDCT_8Bit_Half_QuartRes_IEEE>(createIDCT_8Bit_IEEE(false, DF_RES_QUARTER)));

    EXPECT_TRUE(Is<CBaseIDCT_10Bit_FullRes_IEEE>(createIDCT_10Bit_IEEE(true, DF_RES_FULL, 0)));
    // The reference 10-bit factory ignores the level: 0 and 7 both give the same reference class.
    EXPECT_TRUE(Is<CBaseIDCT_10Bit_FullRes_IEEE>(createIDCT_10Bit_IEEE(true, DF_RES_FULL, 7)));
    EXPECT_TRUE(Is<CBaseIDCT_10Bit_Half_QuartRes_IEEE>(createIDCT_10Bit_IEEE(true, DF_RES_QUARTER, 0)));
    EXPECT_TRUE(Is<COptIDCT_10Bit_FullRes_IEEE<3>>(createIDCT_10Bit_IEEE(false, DF_RES_FULL, 3)));
    // A resolution of 3, which is none of the named constants used here, still gets the
    // reduced-resolution SIMD class.
    EXPECT_TRUE(Is<COptIDCT_10Bit_Half_QuartRes_IEEE<3>>(createIDCT_10Bit_IEEE(false, DF_Resolution_t(3), 3)));
    // The SIMD factories return nullptr for levels 0 and 5 rather than falling back to another
    // class.
    EXPECT_EQ(createIDCT_10Bit_IEEE(false, DF_RES_FULL, 0), nullptr);
    EXPECT_EQ(createIDCT_10Bit_IEEE(false, DF_RES_HALF, 5), nullptr);

    // The 12-bit factory takes no reference flag; only levels 3 and, where available, 4 give
    // objects.
    EXPECT_TRUE(Is<COptIDCT_12Bit_FullRes_IEEE<3>>(createInverseDCT12Bit(DF_RES_FULL, 3)));
    EXPECT_TRUE(Is<COptIDCT_12Bit_Half_QuartRes_IEEE<3>>(createInverseDCT12Bit(DF_RES_HALF, 3)));
    EXPECT_EQ(createInverseDCT12Bit(DF_RES_FULL, 0), nullptr);
    EXPECT_EQ(createInverseDCT12Bit(DF_RES_QUARTER, 5), nullptr);

    if (level4) {
        EXPECT_TRUE(Is<COptIDCT_10Bit_FullRes_IEEE<4>>(createIDCT_10Bit_IEEE(false, DF_RES_FULL, 4)));
        EXPECT_TRUE(Is<COptIDCT_10Bit_Half_QuartRes_IEEE<4>>(createIDCT_10Bit_IEEE(false, DF_RES_HALF, 4)));
        EXPECT_TRUE(Is<COptIDCT_12Bit_FullRes_IEEE<4>>(createInverseDCT12Bit(DF_RES_FULL, 4)));
        EXPECT_TRUE(Is<COptIDCT_12Bit_Half_QuartRes_IEEE<4>>(createInverseDCT12Bit(DF_RES_QUARTER, 4)));
    }

    // New objects are not configured.
    std::unique_ptr<CInverseDCT> fresh(createIDCT_10Bit_IEEE(false, DF_RES_HALF, 3));
    // Creation does not configure the object: parametersSet is 0 and onePicturePerFrame keeps the
    // base default of 1.
    EXPECT_EQ(fresh->parametersSet, 0u);
    EXPECT_EQ(fresh->onePicturePerFrame, 1u);
}

// Every concrete class, with how it reads the configuration.
struct ClassCase {
    // Shown in SCOPED_TRACE so that a failure names the class.
    std::string name;
    // Called once per test step, so each step gets a fresh, unconfigured object owned by the
    // caller.
    std::function<CInverseDCT*()> make;
    // Passed to DecoderInfo, and compared with 1 to tell full-resolution classes from reduced
    // ones.
    uint32_t resolution;
    // When set, a zero blocksPerMB makes InverseDCT answer -1; the other classes ignore the
    // period.
    bool readsBlocksPerMB;  // the full-resolution SIMD classes
    // Picks the classes the placement tests run on; it is false only for the 12-bit full class.
    bool planar8Or10;       // writes planes at full or reduced resolution
    // Upper bound checked on every output word in the unsigned forms of the bounded-output test.
    int maxSample;          // largest unsigned macroblock-mode word
    // In IDCTStruct::mbOffset units, for planes of a 64-sample-wide picture:
    // one luma plane line, and one macroblock.
    int lineOffset = 0, mbOffset = 0;
    // Such classes answer -3 when configured for signed output and write nothing.
    bool refusesSigned = false;  // the 8-bit reduced reference provides unsigned samples only
};

// Builds one case for each of the eight classes that take no level argument, then seven SIMD cases
// for each level from SimdLevels. In every planar case lineOffset is four times mbOffset (128/32,
// 64/16, 32/8, 16/4), so each 64-sample plane line holds four macroblocks.
std::vector<ClassCase> AllClasses() {
    // The 8-bit reduced classes halve the offset for their luma planes; the
    // 10- and 12-bit ones take it as a byte offset.
    std::vector<ClassCase> c = {
        {"8-bit reference full", [] { return createIDCT_8Bit_IEEE(true, DF_RES_FULL); }, 1, false, true, 16320, 128, 32},
        {"8-bit reference half", [] { return createIDCT_8Bit_IEEE(true, DF_RES_HALF); }, 2, false, true, 16320, 64, 16,
         true},
        {"8-bit reference quarter", [] { return createIDCT_8Bit_IEEE(true, DF_RES_QUARTER); }, 4, false, true, 16320, 32, 8,
         true},
        {"8-bit SIMD half", [] { return createIDCT_8Bit_IEEE(false, DF_RES_HALF); }, 2, false, true, 16320, 64, 16},
        {"8-bit SIMD quarter", [] { return createIDCT_8Bit_IEEE(false, DF_RES_QUARTER); }, 4, false, true, 16320, 32, 8},
        {"10-bit reference full", [] { return createIDCT_10Bit_IEEE(true, DF_RES_FULL, 0); }, 1, false, true, 16368, 128, 32},
        {"10-bit reference half", [] { return createIDCT_10Bit_IEEE(true, DF_RES_HALF, 0); }, 2, false, true, 16368, 32, 8},
        {"10-bit reference quarter", [] { return createIDCT_10Bit_IEEE(true, DF_RES_QUARTER, 0); }, 4, false, true, 16368, 16, 4},
    };
    // Each level repeats the full set of level-dependent classes, with the level number appended
    // to the name.
    for (int level : SimdLevels()) {
        const std::string l = " level " + std::to_string(level);
        c.push_back({"8-bit SIMD full" + l,
                     [=] {
                         // The 8-bit SIMD full factory takes no level, so the level is imposed by
                         // overriding the detected capabilities for the duration of the creation.
                         // The override ends when caps goes out of scope, after the object exists.
                         vog::ScopedCapabilityOverride caps(vog_test::CapsForLevel(level));
                         return createIDCT_8Bit_IEEE(false, DF_RES_FULL);
                     },
                     1, true, true, 16320, 128, 32});
        c.push_back({"10-bit SIMD full" + l, [=] { return createIDCT_10Bit_IEEE(false, DF_RES_FULL, level); }, 1, true,
                     true, 16368, 128, 32});
        c.push_back({"10-bit SIMD half" + l, [=] { return createIDCT_10Bit_IEEE(false, DF_RES_HALF, level); }, 2, false,
                     true, 16368, 32, 8});
        c.push_back({"10-bit SIMD quarter" + l, [=] { return createIDCT_10Bit_IEEE(false, DF_RES_QUARTER, level); }, 4,
                     false, true, 16368, 16, 4});
        // This class keeps the defaults lineOffset = mbOffset = 0, with planar8Or10 false, so the
        // placement tests skip it.
        c.push_back({"12-bit full" + l, [=] { return createInverseDCT12Bit(DF_RES_FULL, level); }, 1, true, false, 16380});
        c.push_back({"12-bit half" + l, [=] { return createInverseDCT12Bit(DF_RES_HALF, level); }, 2, false, true, 16368,
                     32, 8});
        c.push_back({"12-bit quarter" + l, [=] { return createInverseDCT12Bit(DF_RES_QUARTER, level); }, 4, false, true,
                     16368, 16, 4});
    }
    return c;
}

// Runs every class through its result codes: -1 while unconfigured, -2 for missing buffers, types
// or weights, and no writes on any refused call.
TEST(IDCTInterface, ResultCodes) {
    // This table is given below as luma weights only.
    static const uint16_t kWeights[64] = {16};
    for (const ClassCase& c : AllClasses()) {
        SCOPED_TRACE(c.name);
        const DCTInfo_t info = DecoderInfo(c.resolution);
        GuardedBuffer in(64 * 8, 1), out(64 * 8, 5);
        IDCTStruct pl;
        // Snapshot of the fill of 5, compared after each refused call to prove that no word
        // changed.
        const std::vector<int16_t> untouched = out.Copy();

        std::unique_ptr<CInverseDCT> t(c.make());
        // Not configured: -1 before anything else, even with no output buffer.
        EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, &pl), -1);
        EXPECT_EQ(t->InverseDCT(in.data(), nullptr, 8, kTypes422, &pl), -1);
        // Null block types also give -1 here, because the configuration check comes before any
        // pointer check.
        EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, nullptr, &pl), -1);

        t->SetInverseDCTParameters(&info);
        // Once configured, a null input, output or types pointer answers -2.
        EXPECT_EQ(t->InverseDCT(nullptr, out.data(), 8, kTypes422, &pl), -2);
        EXPECT_EQ(t->InverseDCT(in.data(), nullptr, 8, kTypes422, &pl), -2);
        // A count of zero returns 0 even with null types and a null placement record, so an empty
        // call succeeds before those pointers are checked.
        EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 0, nullptr, nullptr), 0);
        // With 8 blocks the same null types pointer gives -2, so null types are refused only when
        // there are blocks to process.
        EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, nullptr, &pl), -2);
        EXPECT_EQ(out.Copy(), untouched);

        // Weights asked for but not given.
        DCTInfo_t weighted = info;
        weighted.weightMode = 1;
        weighted.lumaWeights = kWeights;
        t->SetInverseDCTParameters(&weighted);
        // weightMode 1 with weights the call cannot use is refused before any output is written.
        EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, &pl), -2);
        EXPECT_EQ(out.Copy(), untouched);

        // A period of zero blocks counts as not configured where the period is read.
        DCTInfo_t noPeriod = info;
        noPeriod.blocksPerMB = 0;
        t->SetInverseDCTParameters(&noPeriod);
        // Only the classes that read blocksPerMB (the full-resolution SIMD ones) treat zero as
        // unconfigured; the others run normally and return 0.
        if (c.readsBlocksPerMB) {
            EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, &pl), -1);
            EXPECT_EQ(out.Copy(), untouched);
        } else {
            EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, &pl), 0);
        }
        // Every call, including the successful ones, must stay inside both buffers' guard words.
        EXPECT_TRUE(in.GuardsIntact() && out.GuardsIntact());
    }
}

TEST(IDCTInterface, PlacementRecordNeeded) {
    for (const ClassCase& c : AllClasses()) {
        SCOPED_TRACE(c.name);
        DCTInfo_t info = DecoderInfo(c.resolution);
        GuardedBuffer in(64 * 8), out(64 * 8, 5);
        std::unique_ptr<CInverseDCT> t(c.make());
        t->SetInverseDCTParameters(&info);
        // Reduced classes read the record in every call, full-resolution ones only for planes.
        EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, nullptr), c.resolution == 1 ? 0 : -2);
        info.planarOutput = 1;
        info.onePicture = 1;
        info.fieldLayout = DF_FIELD_1_REDUCED;
        t->SetInverseDCTParameters(&info);
        const int32_t planar = t->InverseDCT(in.data(), out.data(), 8, kTypes422, nullptr);
        // Classes that write planes then need the record and answer -2. The 12-bit full class, not
        // treated as writing planes here, still returns 0.
        EXPECT_EQ(planar, c.planar8Or10 ? -2 : 0);
    }
}

// Planar calls write only inside the planes that the configuration
// describes; a placement outside them, or one no decoder uses, is refused
// before anything is written.
TEST(IDCTInterface, PlanarPlacementsAreChecked) {
    // Only classes that write planes are tested; the 12-bit full class is skipped.
    for (const ClassCase& c : AllClasses()) {
        if (!c.planar8Or10) continue;
        // (offset, fits): the first and last macroblock of a line fit; one
        // more, a negative offset or a far one would leave the planes.
        const std::vector<std::pair<int32_t, bool>> offsets = {
            {0, true}, {c.lineOffset - c.mbOffset, true}, {c.lineOffset, false}, {-c.mbOffset, false}, {1 << 30, false}};
        // For example, a 10-bit half class (lineOffset 32, mbOffset 8) must accept offsets 0 and
        // 24, and refuse 32, -8 and 2^30 with -2.
        for (const auto& o : offsets) {
            SCOPED_TRACE(c.name + ": offset " + std::to_string(o.first));
            DCTInfo_t info = DecoderInfo(c.resolution, 1, DF_FIELD_2_REDUCED);
            info.planarOutput = 1;
            // A plane width of 64 samples is the picture width that the lineOffset and mbOffset
            // values in ClassCase are given for.
            info.planeWidth = 64;
            std::unique_ptr<CInverseDCT> t(c.make());
            t->SetInverseDCTParameters(&info);
            // The planes are filled with -1 so that any write by a refused call shows up in the
            // comparison.
            GuardedBuffer in(64 * 8, 0), planes(2048, -1);
            IDCTStruct pl;
            pl.mbOffset = o.first;
            EXPECT_EQ(t->InverseDCT(in.data(), planes.data(), 8, kTypes422, &pl), o.second ? 0 : -2);
            // Only refused placements are checked for no writes; accepted ones must only keep the
            // guards intact.
            if (!o.second) {
                EXPECT_EQ(planes.Copy(), std::vector<int16_t>(2048, -1));
            }
            EXPECT_TRUE(planes.GuardsIntact());
        }
        // A geometry no buffer can have (as from a negative plane width).
        DCTInfo_t info = DecoderInfo(c.resolution, 1, DF_FIELD_2_REDUCED);
        info.planarOutput = 1;
        info.planeWidth = -64;
        // With an all-ones line count and a negative width, the call is expected to answer -2 and
        // leave the planes untouched, even with the default placement record.
        info.linesPerMB = 0xFFFFFFFFu;
        std::unique_ptr<CInverseDCT> t(c.make());
        t->SetInverseDCTParameters(&info);
        GuardedBuffer in(64 * 8, 0), planes(2048, -1);
        IDCTStruct pl;
        EXPECT_EQ(t->InverseDCT(in.data(), planes.data(), 8, kTypes422, &pl), -2) << c.name;
        EXPECT_EQ(planes.Copy(), std::vector<int16_t>(2048, -1));
    }
}

// Checks that planar classes answer -3 to layouts they do not handle, and write nothing before
// answering.
TEST(IDCTInterface, UnsupportedLayoutsAreRefused) {
    struct LayoutCase {
        std::string name;
        // When set, the case is skipped for full-resolution classes, whose planar paths are not
        // checked for it here.
        bool reducedOnly;
        std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
    };
    const std::vector<LayoutCase> cases = {
        {"planar, both placement flags", false,
         [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.onePicture = 1; i.fieldLayout = 16; p.singleBand = p.fieldInterleave = 1; }},
        {"one picture without a single field", true, [](DCTInfo_t& i, IDCTStruct&) { i.onePicture = 1; i.fieldLayout = 64; }},
        {"planar, one picture without a single field", true,
         [](DCTInfo_t& i, IDCTStruct&) { i.planarOutput = 1; i.onePicture = 1; i.fieldLayout = 1; }},
        {"planar, interleaved lines", true,
         [](DCTInfo_t& i, IDCTStruct& p) { i.planarOutput = 1; i.onePicture = 1; i.fieldLayout = 16; p.fieldInterleave = 1; }},
    };
    for (const ClassCase& c : AllClasses()) {
        if (!c.planar8Or10) continue;
        for (const LayoutCase& l : cases) {
            if (l.reducedOnly && c.resolution == 1) continue;
            SCOPED_TRACE(c.name + ": " + l.name);
            DCTInfo_t info = DecoderInfo(c.resolution);
            info.planeWidth = 64;
            IDCTStruct pl;
            l.apply(info, pl);
            std::unique_ptr<CInverseDCT> t(c.make());
            t->SetInverseDCTParameters(&info);
            GuardedBuffer in(64 * 8, 0), out(2048, -1);
            // -3 marks a layout that is refused, as distinct from -2 for a missing or out-of-range
            // argument.
            EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 8, kTypes422, &pl), -3);
            EXPECT_EQ(out.Copy(), std::vector<int16_t>(2048, -1));
        }
    }
}

// Damaged streams can carry any coefficient values: every class, in every
// output form, stays inside its buffers and gives bounded samples. Run under
// the asan preset this also shows that no signed overflow happens.
TEST(IDCTInterface, AnyCoefficientsGiveBoundedOutput) {
    // The seed comes from TestSeed and is put in the trace, so a failing run can be repeated with
    // the same blocks.
    const uint32_t seed = TestSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    struct Form {
        std::string name;
        std::function<void(DCTInfo_t&, IDCTStruct&)> apply;
        // When true, every output word must lie between 0 and maxSample; the signed and planar
        // forms are only checked for staying within their guards.
        bool unsignedSlots;
    };
    const std::vector<Form> forms = {
        {"frame pair", [](DCTInfo_t&, IDCTStruct&) {}, true},
        {"one field", [](DCTInfo_t& i, IDCTStruct&) { i.onePicture = 1; i.fieldLayout = 1024; }, true},
        {"no clamp, mismatch", [](DCTInfo_t& i, IDCTStruct&) { i.coefficientClamp = 0; i.mismatchControl = 1; }, true},
        {"signed", [](DCTInfo_t& i, IDCTStruct&) { i.signedOutput = 1; i.fieldLayout = 16; }, false},
        {"planar", [](DCTInfo_t& i, IDCTStruct& p) {
             i.planarOutput = 1; i.onePicture = 1; i.fieldLayout = 16; i.planeWidth = 64; p.mbOffset = 0; }, false},
    };
    // Each of three coefficient patterns gets four random trials for every class and form.
    const BlockKind kinds[] = {BlockKind::kExtreme, BlockKind::kSparseMax, BlockKind::kDense};
    for (const ClassCase& c : AllClasses()) {
        for (const Form& f : forms) {
            SCOPED_TRACE(c.name + ": " + f.name);
            DCTInfo_t info = DecoderInfo(c.resolution);
            info.blocksPerMB = 12;
            IDCTStruct pl;
            f.apply(info, pl);
            std::unique_ptr<CInverseDCT> t(c.make());
            t->SetInverseDCTParameters(&info);
            const bool planar = info.planarOutput == 1;
            // The 8-bit reduced reference classes answer -3 in the signed form and leave the
            // output unchanged, so nothing else is tested for them in that form.
            if (c.refusesSigned && info.signedOutput == 1) {
                GuardedBuffer in(64), out(64, 3);
                EXPECT_EQ(t->InverseDCT(in.data(), out.data(), 1, kTypes422, &pl), -3);
                EXPECT_EQ(out.Copy(), std::vector<int16_t>(64, 3));
                continue;
            }
            // A planar call processes one 4:2:2 macroblock of 8 blocks into 2048-word planes. The
            // other forms process 24 blocks of mixed types into 64 × 24 = 1536 words.
            const int blocks = planar ? 8 : 24;
            const size_t outWords = planar ? 2048 : 64 * blocks;
            for (BlockKind kind : kinds) {
                for (int trial = 0; trial < 4; ++trial) {
                    // The output fill of 8192 lies inside 0..maxSample for every class, so words a
                    // call leaves unwritten do not fail the range check.
                    GuardedBuffer in(64 * blocks), out(outWords, 8192);
                    for (int b = 0; b < blocks; ++b) FillRandomBlock(rng, in.data() + 64 * b, kind, 32768);
                    // A planar call is one 4:2:2 macroblock.
                    ASSERT_EQ(t->InverseDCT(in.data(), out.data(), blocks, planar ? kTypes422 : kMixedTypes, &pl), 0);
                    // Guard words are checked after each trial, so an overrun is tied to the
                    // pattern and trial that caused it.
                    ASSERT_TRUE(in.GuardsIntact() && out.GuardsIntact());
                    if (!f.unsignedSlots) continue;
                    for (size_t i = 0; i < outWords; ++i) {
                        // The index is printed so that the offending block can be found: word i is
                        // in block i / 64.
                        ASSERT_GE(out[i], 0) << "word " << i;
                        ASSERT_LE(out[i], c.maxSample) << "word " << i;
                    }
                }
            }
            // In place as the decoder calls it.
            GuardedBuffer row(64 * 24);
            // The in-place buffer uses the extreme pattern for all 24 blocks, and its guards are
            // checked whether or not the call runs.
            for (int b = 0; b < 24; ++b) FillRandomBlock(rng, row.data() + 64 * b, BlockKind::kExtreme, 32768);
            // In-place runs only in the non-planar forms, where the output has the same size and
            // block layout as the input.
            if (!planar) {
                EXPECT_EQ(t->InverseDCT(row.data(), row.data(), 24, kMixedTypes, &pl), 0);
            }
            EXPECT_TRUE(row.GuardsIntact());
        }
    }
}

}  // namespace
