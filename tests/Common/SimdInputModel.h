// Harness of the SIMD input formatter tests: a client frame of random and
// extreme bytes stored in any picture structure at a misaligned address and
// pitch, and checks of every macroblock row and plane row against a scalar
// model that gives the expected samples of one frame line.
#ifndef VOG_TESTS_COMMON_SIMD_INPUT_MODEL_H
#define VOG_TESTS_COMMON_SIMD_INPUT_MODEL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Common/InputOutPutFormater/framework/Formatter.h"
#include "Common/InputTestUtil.h"
#include "support/TestSupport.h"
#include "threads/CpuDetect.h"

namespace vog_test {

// Forces a SIMD level for the lifetime of the object.
class ScopedSimdLevel {
public:
    explicit ScopedSimdLevel(int level) {
        vog::static_init_cpu();
        const uint32_t caps = vog::get_cpu_capabilities();
        const uint32_t forced = level == 4 ? caps : (caps & ~(vog::kCpuSSE41 | vog::kCpuSSE42)) | vog::kCpuSSE3;
        saved_ = vog::set_cpu_capabilities_for_test(forced);
    }
    ~ScopedSimdLevel() { vog::set_cpu_capabilities_for_test(saved_); }

private:
    uint32_t saved_;
};

// Expected stored samples of one frame line, after clamp and level shift.
// 4:2:2: comp[0] luma by column, comp[1] Cb and comp[2] Cr by pixel pair;
// 4:4:4: comp[c] by column. Columns a model does not give are expected 0.
struct ModelLine {
    std::vector<int32_t> comp[3];
};

// A client frame with its bytes. Frame line L starts at Line(L).
class ClientFrame {
public:
    // `misalign` bytes before the frame's first byte; the buffer ends with
    // the frame's last byte, so a read past it is caught under ASan.
    ClientFrame(const PictureShape& s, size_t pitch, size_t lineBytes, unsigned misalign, std::mt19937& rng)
        : shape_(s), pitch_(pitch), misalign_(misalign) {
        const size_t total = FrameBytes(s, pitch);
        // The last stored line needs only its pixels.
        size_t used = 0;
        for (unsigned L = 0; L < s.lines; ++L) used = std::max(used, StoredLine(s, pitch, L) + lineBytes);
        size_ = std::min(total, used);
        raw_.reset(new uint8_t[misalign + size_]);
        std::uniform_int_distribution<int> pick(0, 7), byte(0, 255);
        for (size_t i = 0; i < misalign + size_; ++i) {
            const int k = pick(rng);
            raw_[i] = uint8_t(k == 0 ? 0x00 : k == 1 ? 0xFF : k == 2 ? 0x80 : k == 3 ? 0x7F : byte(rng));
        }
        copy_.assign(raw_.get(), raw_.get() + misalign + size_);
    }
    uint8_t* Base() { return raw_.get() + misalign_; }
    const uint8_t* Line(unsigned L) const { return raw_.get() + misalign_ + StoredLine(shape_, pitch_, L); }
    bool Unchanged() const { return std::memcmp(copy_.data(), raw_.get(), copy_.size()) == 0; }
    size_t Pitch() const { return pitch_; }

private:
    PictureShape shape_;
    size_t pitch_;
    unsigned misalign_;
    size_t size_ = 0;
    std::unique_ptr<uint8_t[]> raw_;
    std::vector<uint8_t> copy_;
};

using LineModelFn = std::function<ModelLine(unsigned frameLine)>;
// call(src, dst, opts): one macroblock-row call.
using MBCall = std::function<int32_t(uint8_t* src, uint8_t* dst, vog::InPutFormattingStruct& opts)>;

inline int32_t ModelValue(const std::vector<int32_t>& v, unsigned i) { return i < v.size() ? v[i] : 0; }

// Every macroblock row of every coded field: the sample of block line y,
// column x is the model's, 0 below the picture on a flagged last row and
// wherever the model gives nothing. `mbCount` macroblocks of `mbBytes`.
inline void CheckMacroblockRowsAgainst(const PictureShape& s, ClientFrame& frame, unsigned mbCount, bool is444,
                                       const LineModelFn& model, const MBCall& call, const std::string& what) {
    const size_t mbBytes = is444 ? 1536 : 1024;
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    std::map<unsigned, ModelLine> cache;
    for (unsigned f = 0; f < fields; ++f) {
        for (unsigned r = 0; r < rows; ++r) {
            GuardedBuffer<uint8_t> dst(mbCount * mbBytes, 0x5A);
            vog::InPutFormattingStruct opts;
            opts.lastRowPartial = r + 1 == rows ? 1 : 0;
            uint8_t* src = frame.Base() + RowStart(s, frame.Pitch(), f, r);
            ASSERT_EQ(0, call(src, dst.bytes(), opts)) << what << " " << Describe(s) << " field " << f << " row " << r;
            ASSERT_TRUE(dst.GuardsIntact()) << what << " " << Describe(s);
            ASSERT_TRUE(frame.Unchanged()) << what << " wrote into the source";
            for (unsigned y = 0; y < 16; ++y) {
                const bool inside = 16 * r + y < CodedLines(s);
                const unsigned L = FrameLine(s, f, r, y);
                const ModelLine* m = nullptr;
                if (inside) {
                    auto it = cache.find(L);
                    if (it == cache.end()) it = cache.emplace(L, model(L)).first;
                    m = &it->second;
                }
                for (unsigned k = 0; k < mbCount; ++k) {
                    for (unsigned x = 0; x < 16; ++x) {
                        const unsigned half = y / 8, side = x / 8;
                        const unsigned comps = is444 ? 3 : 1;
                        for (unsigned c = 0; c < comps; ++c) {
                            // Block layout 7: 4:2:2 luma blocks 0-3; 4:4:4 blocks by half, component, side.
                            const unsigned entryBlock = is444 ? half * 6 + 2 * c + side : 2 * half + side;
                            const int32_t want = m ? ModelValue(m->comp[c], 16 * k + x) : 0;
                            const int16_t got = BlockSample(dst.bytes(), mbBytes, k, entryBlock, y % 8, x % 8);
                            if (got != want)
                                FAIL() << what << " " << Describe(s) << " field " << f << " row " << r << " mb " << k
                                       << " comp " << c << " line " << y << " x " << x << ": got " << got << " want "
                                       << want;
                        }
                    }
                    if (!is444) {
                        for (unsigned j = 0; j < 8; ++j)
                            for (unsigned c = 1; c < 3; ++c) {
                                const unsigned b = (c == 1 ? 4 : 6) + (y / 8);
                                const int32_t want = m ? ModelValue(m->comp[c], 8 * k + j) : 0;
                                const int16_t got = BlockSample(dst.bytes(), mbBytes, k, b, y % 8, j);
                                if (got != want)
                                    FAIL() << what << " " << Describe(s) << " field " << f << " row " << r << " mb "
                                           << k << " chroma " << c << " line " << y << " pair " << j << ": got " << got
                                           << " want " << want;
                            }
                    }
                }
            }
        }
    }
}

// The planar road: each macroblock row from its row pointer, firstLine 0 and
// endLine the row's lines inside the picture, into planes of exactly the
// picture's size (guarded). Plane rows hold the model's line samples.
using PlanarCallFn = std::function<int32_t(uint8_t* src, uint8_t* planes, unsigned first, unsigned end,
                                           vog::InPutFormattingStruct& opts)>;
inline void CheckPlanarRowsAgainst(const PictureShape& s, ClientFrame& frame, const LineModelFn& model,
                                   const PlanarCallFn& call, const std::string& what) {
    const unsigned fields = s.onePicture ? 1 : 2, rows = MacroblockRows(s);
    const unsigned planeRows = s.lines + LinesBeyond(s);
    for (unsigned f = 0; f < fields; ++f) {
        for (unsigned r = 0; r < rows; ++r) {
            const unsigned end = std::min(16u, CodedLines(s) - 16 * r);
            GuardedBuffer<uint8_t> planes(size_t(s.width) * planeRows * 2 + size_t(s.width / 2) * planeRows * 4, 0x5A);
            vog::InPutFormattingStruct opts;
            uint8_t* src = frame.Base() + RowStart(s, frame.Pitch(), f, r);
            ASSERT_EQ(0, call(src, planes.bytes(), 0, end, opts)) << what << " " << Describe(s);
            ASSERT_TRUE(planes.GuardsIntact()) << what << " " << Describe(s);
            const uint8_t* y = planes.bytes();
            const uint8_t* cb = y + size_t(s.width) * planeRows * 2;
            const uint8_t* cr = cb + size_t(s.width / 2) * planeRows * 2;
            for (unsigned row = 0; row < (end & ~1u); ++row) {
                const ModelLine m = model(FrameLine(s, f, r, row));
                for (unsigned x = 0; x < s.width; ++x) {
                    const int16_t got = PlaneSample(y, 2 * s.width, row, x);
                    if (got != ModelValue(m.comp[0], x))
                        FAIL() << what << " " << Describe(s) << " Y row " << row << " x " << x << ": got " << got
                               << " want " << ModelValue(m.comp[0], x);
                }
                for (unsigned q = 0; q < s.width / 2; ++q) {
                    const int16_t gb = PlaneSample(cb, 2 * (s.width / 2), row, q);
                    const int16_t gr = PlaneSample(cr, 2 * (s.width / 2), row, q);
                    if (gb != ModelValue(m.comp[1], q) || gr != ModelValue(m.comp[2], q))
                        FAIL() << what << " " << Describe(s) << " chroma row " << row << " pair " << q << ": got "
                               << gb << "," << gr << " want " << ModelValue(m.comp[1], q) << ","
                               << ModelValue(m.comp[2], q);
                }
            }
        }
    }
}

// The shapes every family is run over: every picture structure with both
// codings at two widths, and the wide widths progressive and field-separated.
// Lines give a partial last row in every coding.
struct ShapeCase {
    uint32_t structure;
    bool onePicture;
    unsigned width;
};
inline std::vector<ShapeCase> ShapeCases() {
    std::vector<ShapeCase> cases;
    for (uint32_t st : {64u, 1u, 2u, 4u, 128u, 8u, 256u})
        for (bool one : {true, false})
            for (unsigned w : {16u, 40u, 1001u}) cases.push_back({st, one, w});
    for (unsigned w : {33u, 1000u, 1280u, 1920u}) {
        cases.push_back({64, true, w});
        cases.push_back({4, true, w});
        cases.push_back({1, false, w});
    }
    return cases;
}

inline PictureShape ShapeOf(const ShapeCase& c, unsigned depth, uint32_t order) {
    PictureShape s;
    s.structure = c.structure, s.onePicture = c.onePicture, s.width = c.width;
    s.lines = c.onePicture ? 44 : 2 * 20;  // 4 and 12 lines beyond the last row
    s.depth = depth, s.order = order;
    s.gap = (c.structure == 4 || c.structure == 8 || c.structure == 128 || c.structure == 256) ? 48 : 0;
    return s;
}

// Row bytes with an odd padding, so lines start at every alignment.
inline uint32_t PaddedPitch(size_t lineBytes, unsigned pad) { return uint32_t(lineBytes + pad); }

}  // namespace vog_test

#endif
