// Harness of the SIMD input families whose 4:2:2 pixels are pairs of four
// equal words (16-bit or float): a model line built from a per-word code,
// and one run of all three entries over every shape at every SIMD level.
#ifndef VOG_TESTS_COMMON_SIMD_INPUT_TEST_UTIL_H
#define VOG_TESTS_COMMON_SIMD_INPUT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Common/SimdInputModel.h"

namespace vog_test {

enum class Road { Aligned, ByWidth, Planar };

// code(word, luma, x, road): the stored sample of the word at `word`, for
// the pixel (luma) or pair (chroma) whose first column is x.
using WordCode = std::function<int32_t(const uint8_t* word, bool luma, unsigned x, Road road)>;

// One line of word pairs. An odd width's last pixel has only its Y and one
// chroma word in the line: Y1 repeats its Y, Cr the Cr of the pair before
// (`midWord` on a one-pixel line).
inline ModelLine WordPairModel(const uint8_t* line, const PictureShape& s, size_t wordBytes, const uint8_t* midWord,
                               const WordCode& code, Road road) {
    ModelLine m;
    const bool swapped = s.order == 2;
    const size_t pair = 4 * wordBytes;
    const unsigned yo[2] = {swapped ? 1u : 0u, swapped ? 3u : 2u};
    const unsigned cbo = swapped ? 0 : 1, cro = swapped ? 2 : 3;
    for (unsigned x = 0; x < s.width; ++x)
        m.comp[0].push_back(code(line + x / 2 * pair + yo[x & 1] * wordBytes, true, x, road));
    if (s.width & 1) m.comp[0].push_back(code(line + s.width / 2 * pair + yo[0] * wordBytes, true, s.width - 1, road));
    const uint8_t* lastCr = midWord;
    for (unsigned p = 0; 2 * p < s.width; ++p) {
        const uint8_t* cr = 2 * p + 1 < s.width ? line + p * pair + cro * wordBytes : lastCr;
        m.comp[1].push_back(code(line + p * pair + cbo * wordBytes, false, 2 * p, road));
        m.comp[2].push_back(code(cr, false, 2 * p, road));
        lastCr = cr;
    }
    return m;
}

// Every shape of the harness, at depths and orders in turn, through the
// three entries; `make` builds a configured-to-be formatter.
inline void RunWordPairFamily(const std::function<std::unique_ptr<vog::CDCTInputFormatter>()>& make,
                              size_t wordBytes, const uint8_t* midWord, const std::vector<unsigned>& depths,
                              const std::function<WordCode(const PictureShape&)>& codeFor, bool byWidth = true,
                              const std::function<void(::FormatterInfo_t&, unsigned shapeIndex)>& tweak = nullptr) {
    const uint32_t seed = TestSeed();
    std::mt19937 rng(seed);
    for (int level : SimdLevels()) {
        ScopedSimdLevel forced(level);
        unsigned i = 0;
        for (const ShapeCase& c : ShapeCases()) {
            PictureShape s = ShapeOf(c, depths[i % depths.size()], (i / 2) % 2 ? 2 : 1);
            ++i;
            const size_t lineBytes = 2 * wordBytes * s.width;
            const bool padded = c.width % 3 == 1 || i % 4 == 0;
            s.rowBytes = padded ? PaddedPitch(lineBytes, 6) : 0;
            ClientFrame frame(s, s.rowBytes ? s.rowBytes : lineBytes, lineBytes, padded ? 3 : 2, rng);
            auto fmt = make();
            ::FormatterInfo_t info = MakeInfo(s);
            if (tweak) tweak(info, i);
            fmt->InputDataFormatSetParameters(&info);
            const WordCode code = codeFor(s);
            auto model = [&](Road road) -> LineModelFn {
                return [&, road](unsigned L) { return WordPairModel(frame.Line(L), s, wordBytes, midWord, code, road); };
            };
            const std::string what = "level " + std::to_string(level);
            if (s.width % 16 == 0)
                CheckMacroblockRowsAgainst(s, frame, s.width / 16, false, model(Road::Aligned),
                                           [&](uint8_t* src, uint8_t* dst, vog::InPutFormattingStruct& o) {
                                               return fmt->ExtractMBDataFromInterleavedData(src, dst, 0, s.width / 16,
                                                                                            &o);
                                           },
                                           what + " aligned");
            if (byWidth)
                CheckMacroblockRowsAgainst(s, frame, (s.width + 15) / 16, false, model(Road::ByWidth),
                                       [&](uint8_t* src, uint8_t* dst, vog::InPutFormattingStruct& o) {
                                           return fmt->ExtractMBDataFromInterleavedData2(src, dst, s.width, &o);
                                       },
                                       what + " by width");
            CheckPlanarRowsAgainst(s, frame, model(Road::Planar),
                                       [&](uint8_t* src, uint8_t* p, unsigned first, unsigned end,
                                           vog::InPutFormattingStruct& o) {
                                           return fmt->ExtractPlanarDataFromInterleavedData(src, p, first, end, &o);
                                       },
                                       what + " planar");
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace vog_test

#endif
