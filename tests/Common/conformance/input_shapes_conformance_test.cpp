// The input products' shapes beyond the 8-block 4:2:2 rows and the 16-bit
// planes (rows of InputShapeRows()): four-block macroblocks of block layouts
// 2 and 8, six-block macroblocks of sampling modes 8 (4:2:0) and 32
// (4:1:1), and 8-bit planes of sampling modes 1, 256 and 512. At every SIMD
// level this processor allows, over random and extreme client bytes, every
// picture structure coded as one picture and as two fields, narrow, odd and
// wide widths, partial last macroblock rows, rows asked wider than the
// picture, both component orders, depths, matrices and chroma filters, and
// guard bytes around every destination, each call is checked against the
// family's line model placed by the shape's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Common/conformance/conformance_registry.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace conformance {

// Gives gtest a readable name for each parameter row, the product's factory name, so failure
// messages show it instead of raw bytes.
void PrintTo(const InputShapeRow& row, std::ostream* os) { *os << FactoryProductName(row.product); }

namespace input_shapes_conformance_test {

using namespace vog;
using namespace vog_test;
namespace shapes = vog_test::models::rgbshapes;

// Builds the formatter the factory chooses for this row's input description, with a first argument
// of false, and reports the chosen product through product so the caller can check it is the
// row's. The returned pointer owns the formatter.
std::unique_ptr<CDCTInputFormatter> MakeSimd(const InputRow& row, FactoryProduct* product) {
    const FactoryChoice c =
        ChooseInputFormatter(false, row.compressedRGB, row.componentType, row.colorSpace, row.volume);
    *product = c.product;
    return std::unique_ptr<CDCTInputFormatter>(Factory::Construct(c).input);
}

// Holds what every run of one shape needs: the row and shape row it points to, the picture shape,
// the settings, and a frame owned by the test body that must outlive the run. where prefixes every
// failure message.
struct RunCase {
    const InputRow* row;
    const InputShapeRow* shapes;
    PictureShape s;
    ShapeSettings st;
    ClientFrame* frame;
    std::string where;
};

// Starts from the parameters of the picture shape, then takes the color space from the row and
// maps the filter and Rec. 601 settings to flag and matrixSelector values of 1 or 0.
FormatterInfo_t InfoOf(const RunCase& rc) {
    FormatterInfo_t info = MakeInfo(rc.s);
    info.colorSpace = rc.row->colorSpace;
    info.flag = rc.st.filter ? 1 : 0;
    info.matrixSelector = rc.st.rec601 ? 1 : 0;
    return info;
}

// Every macroblock row of every coded field in one macroblock shape.
void RunMacroblocks(const RunCase& rc, uint32_t mode, uint32_t layout, shapes::Shape shape, unsigned extraMB) {
    const PictureShape& s = rc.s;
    FactoryProduct product;
    std::unique_ptr<CDCTInputFormatter> fmt = MakeSimd(*rc.row, &product);
    FormatterInfo_t info = InfoOf(rc);
    info.samplingMode = mode;
    info.blockLayoutType = layout;
    ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
    fmt->SetRowBytes(s.rowBytes);
    fmt->SetInterFieldGap(s.gap);
    // Rounds the width up to whole macroblocks and may add one more, asking for a row wider than
    // the picture. For example, width 40 gives 3 macroblocks, or 4 with extraMB 1.
    const unsigned mbCount = (s.width + 15) / 16 + extraMB;
    const size_t mbBytes = shapes::MBBytes(shape);
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    const std::string what = rc.where + " mode " + std::to_string(mode) + " layout " + std::to_string(layout) +
                             " macroblocks " + std::to_string(mbCount);
    ShapeSettings st = rc.st;
    for (unsigned f = 0; f < fields; ++f)
        for (unsigned r = 0; r < rows; ++r) {
            const std::string at = what + " field " + std::to_string(f) + " row " + std::to_string(r);
            // A fresh destination for each row, filled with 0x5A between guards, so any write
            // outside mbCount macroblocks is caught.
            GuardedBuffer<uint8_t> dst(mbCount * mbBytes, 0x5A);
            InPutFormattingStruct o;
            // Only the last macroblock row of each field is marked partial.
            o.lastRowPartial = r + 1 == rows ? 1 : 0;
            uint8_t* src = rc.frame->Base() + RowStart(s, rc.frame->Pitch(), f, r);
            ASSERT_EQ(0, fmt->ExtractMBDataFromInterleavedData(src, dst.bytes(), 0, mbCount, &o)) << at;
            ASSERT_TRUE(dst.GuardsIntact()) << at << ": guard bytes written";
            ASSERT_TRUE(rc.frame->Unchanged()) << at << ": wrote into the source";
            // Lines past the coded picture keep a null entry, which shapes::MacroblockRow places
            // by the shape's rules. With 44 coded lines, row 2 models y 0..11 only.
            std::vector<ModelLine> models(16);
            const ModelLine* lines[16] = {};
            for (unsigned y = 0; y < 16; ++y) {
                if (16 * r + y >= CodedLines(s)) continue;
                models[y] = rc.shapes->model(rc.frame->Line(FrameLine(s, f, r, y)), s, st);
                lines[y] = &models[y];
            }
            const std::vector<int16_t> want = shapes::MacroblockRow(shape, layout, lines, mbCount);
            // Each sample is read with memcpy from the byte buffer. A failure is located as
            // 128-byte blocks of 8 by 8 samples: for example, i 70 is byte 140, block 1, row 0,
            // column 6.
            for (size_t i = 0; i < want.size(); ++i) {
                int16_t got;
                std::memcpy(&got, dst.bytes() + 2 * i, 2);
                if (got != want[i])
                    FAIL() << at << " macroblock " << i * 2 / mbBytes << " block " << (i * 2 % mbBytes) / 128
                           << " row " << (i % 64) / 8 << " column " << i % 8 << ": got " << got << " want "
                           << want[i];
            }
        }
}

// 8-bit planes: every macroblock row's lines inside the picture, as the
// encoder asks, and on the first row calls of other bounds (odd counts,
// a trailing pair, an empty range, a first line other than 0).
void RunPlanes8(const RunCase& rc, uint32_t mode, bool halfHeight) {
    const PictureShape& s = rc.s;
    FactoryProduct product;
    std::unique_ptr<CDCTInputFormatter> fmt = MakeSimd(*rc.row, &product);
    FormatterInfo_t info = InfoOf(rc);
    // halfHeight reaches the formatter through reserved2[0].
    info.modeWord = 1;
    info.samplingMode = mode;
    info.reserved2[0] = halfHeight ? 1 : 0;
    ASSERT_EQ(0, fmt->InputDataFormatSetParameters(&info));
    fmt->SetRowBytes(s.rowBytes);
    fmt->SetInterFieldGap(s.gap);
    // Planes hold the picture's lines, or half of them, plus the lines beyond the picture. Chroma
    // keeps every row only in mode 1. For example, width 40, 44 rows and mode 256 give 40 × 44 + 2
    // × 20 × 22 = 2640 bytes.
    const unsigned planeRows = (halfHeight ? s.lines / 2 : s.lines) + LinesBeyond(s);
    const unsigned chromaRows = mode == 1 ? planeRows : planeRows / 2;
    const size_t bytes = size_t(s.width) * planeRows + 2 * size_t(s.width / 2) * chromaRows;
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    const std::string what = rc.where + " 8-bit planes mode " + std::to_string(mode) +
                             (halfHeight ? " half height" : "");
    ShapeSettings st = rc.st;
    st.depth = 8, st.skip = true;  // bytes: 8-bit codes, no level shift
    struct Bounds {
        unsigned first, end;
    };
    for (unsigned f = 0; f < fields; ++f)
        for (unsigned r = 0; r < rows; ++r) {
            // The lines of this macroblock row that lie inside the coded picture, at most 16. With
            // 44 lines, row 2 gets 12.
            const unsigned inside = std::min(16u, CodedLines(s) - 16 * r);
            std::vector<Bounds> calls = {{0, inside}};
            // Only the first row of the first field adds the extra bounds, including one whose end
            // lies before its first line.
            if (r == 0 && f == 0) calls.insert(calls.end(), {{2, 12}, {0, 7}, {0, 14}, {4, 4}, {6, 3}, {2, 15}});
            for (const Bounds& b : calls) {
                const std::string at = what + " field " + std::to_string(f) + " row " + std::to_string(r) +
                                       " lines " + std::to_string(b.first) + ".." + std::to_string(b.end);
                GuardedBuffer<uint8_t> planes(bytes, 0x5A);
                InPutFormattingStruct o;
                uint8_t* src = rc.frame->Base() + RowStart(s, rc.frame->Pitch(), f, r);
                // The status is not required to be 0, since some bounds may be refused. It must
                // match the model's status instead.
                const int32_t status =
                    fmt->ExtractPlanarDataFromInterleavedData(src, planes.bytes(), b.first, b.end, &o);
                ASSERT_TRUE(planes.GuardsIntact()) << at << ": guard bytes written";
                ASSERT_TRUE(rc.frame->Unchanged()) << at << ": wrote into the source";
                // The expected planes start as 0x5A, like the real ones, so bytes the model leaves
                // unwritten must stay untouched.
                std::vector<uint8_t> want(bytes, 0x5A);
                shapes::Planes8Call c{s.width, planeRows, mode, s.structure, b.first, b.end};
                // Line i of a call is counted from b.first, so the model reads the same frame
                // lines the formatter was asked for.
                auto line = [&](unsigned i) {
                    return rc.shapes->model(rc.frame->Line(FrameLine(s, f, r, b.first + i)), s, st);
                };
                const int32_t wantStatus = shapes::Planes8(c, line, want);
                ASSERT_EQ(wantStatus, status) << at;
                for (size_t i = 0; i < bytes; ++i)
                    if (planes.bytes()[i] != want[i]) {
                        // Maps a byte offset to a plane: Y first, then Cb and Cr of cBytes each.
                        // For example, width 40, mode 256 and 44 rows put i 1800 in Cb at row 2,
                        // column 0.
                        const size_t yBytes = size_t(s.width) * planeRows, cBytes = size_t(s.width / 2) * chromaRows;
                        const char* plane = i < yBytes ? "Y" : i < yBytes + cBytes ? "Cb" : "Cr";
                        const size_t off = i < yBytes ? i : (i - yBytes) % cBytes;
                        const size_t stride = i < yBytes ? s.width : s.width / 2;
                        FAIL() << at << " " << plane << " row " << off / stride << " column " << off % stride
                               << ": got " << int(planes.bytes()[i]) << " want " << int(want[i]);
                    }
            }
        }
}

// Structures coded as one picture and as two fields; widths narrow (16,
// 24), partial (40), odd (1001, 33) and wide (1920); 44 frame lines (one
// picture) or 2 x 20 leave a partial last macroblock row.
std::vector<ShapeCase> Cases() {
    // Seven structures, each as one picture and as two fields, at four widths, give 56 cases.
    // Three more widths follow, for 59 in all.
    std::vector<ShapeCase> cases;
    for (uint32_t st : {64u, 1u, 2u, 4u, 128u, 8u, 256u})
        for (bool one : {true, false})
            for (unsigned w : {16u, 24u, 40u, 1001u}) cases.push_back({st, one, w});
    cases.push_back({64, true, 33});
    cases.push_back({64, true, 1920});
    cases.push_back({4, false, 1920});
    return cases;
}

class ConformanceInputShapes : public testing::TestWithParam<InputShapeRow> {};

TEST_P(ConformanceInputShapes, MatchesItsModelAtEveryLevel) {
    const InputShapeRow& shapesRow = GetParam();
    const InputRow* row = InputRowOf(shapesRow.product);
    ASSERT_NE(nullptr, row) << "a shape row names a product of InputRows()";
    // Rows whose availability check reports false are skipped, since this processor cannot run
    // their code.
    if (row->available != nullptr && !row->available()) GTEST_SKIP() << "this processor does not run its code";
    // A single generator serves the whole test, so each level sees other frames. The seed is
    // written into every message so a failing run can be repeated.
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        // The level is forced only for this scope, and the assertion checks that it took effect.
        ScopedSimdLevel forced(level);
        ASSERT_EQ(level, GetSimdLevel());
        FactoryProduct product;
        ASSERT_NE(nullptr, MakeSimd(*row, &product));
        // At every level, the factory must still choose the row's own product.
        ASSERT_EQ(row->product, product) << "the factory chose another product";
        // i counts the cases and rotates depth, component order, row padding, flags, extra
        // macroblocks and half height across them.
        unsigned i = 0;
        for (const ShapeCase& sc : Cases()) {
            const std::vector<unsigned>& depths = row->depths;
            const std::vector<uint32_t>& orders = row->layout->orders;
            PictureShape s = ShapeOf(sc, depths[i % depths.size()], orders[(i / 2) % orders.size()]);
            const size_t line = row->layout->lineBytes(s.width, s.order);
            // Every third case pads each row 6 bytes past the line, so the row pitch exceeds the
            // line's bytes.
            s.rowBytes = uint32_t(line + (i % 3 == 0 ? 6 : 0));
            ClientFrame frame(s, s.rowBytes, line, 3, rng);
            RunCase rc{row, &shapesRow, s, {s.depth, i % 3 == 1, i % 4 == 2, false}, &frame, ""};
            rc.where = FactoryProductName(row->product) + std::string(" level ") + std::to_string(level) + " " +
                       Describe(s) + " filter " + std::to_string(rc.st.filter) + " 601 " +
                       std::to_string(rc.st.rec601) + " seed " + std::to_string(seed);
            // Four-block shapes run in sampling mode 1. The extra macroblock alternates with i.
            for (uint32_t layout : shapesRow.fourBlockLayouts) {
                RunMacroblocks(rc, 1, layout, shapes::Shape::FourBlock, i % 2);
                // An ASSERT inside a helper returns only from that helper, so the test stops here
                // at the first fatal failure.
                if (HasFatalFailure()) return;
            }
            // Six-block runs use layout 2 in one case of three and layout 7 otherwise. Their extra
            // macroblock alternates opposite to the four-block runs.
            for (uint32_t mode : shapesRow.sixBlockModes) {
                // The six-block shape does not follow the table, whatever the layout.
                RunMacroblocks(rc, mode, i % 3 == 2 ? 2 : 7,
                               mode == 8 ? shapes::Shape::Mode420 : shapes::Shape::Mode411, (i + 1) % 2);
                if (HasFatalFailure()) return;
            }
            for (uint32_t mode : shapesRow.planes8Modes) {
                // Half-height planes are asked for in every fifth case.
                RunPlanes8(rc, mode, i % 5 == 0);
                if (HasFatalFailure()) return;
            }
            ++i;
        }
    }
}

// Creates one test per row of InputShapeRows(), each named by its product.
INSTANTIATE_TEST_SUITE_P(Registry, ConformanceInputShapes, testing::ValuesIn(InputShapeRows()),
                         [](const testing::TestParamInfo<InputShapeRow>& i) {
                             return std::string(FactoryProductName(i.param.product));
                         });

}  // namespace
}  // namespace conformance
