// The create and configure entries of both handles on the cases where the
// order of their checks decides the answer: a buffer the size rules refuse
// answers -1005 whatever else is wrong with it; -1002 and -1006 name what is
// wrong with a buffer that has a size; row bytes and gap come after those,
// and the refusals of buffers a frame call could not serve after them all;
// what is accepted is served. Each case starts from records the profile
// takes and changes one or two things.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sdk/VOGDecoder.h"
#include "sdk/VOGEncoder.h"
#include "VOG_SDK.h"

namespace create_entries_edge_cases_test {

const uint32_t kAcceptedIds[] = {1235, 1237, 1238, 1241, 1242, 1243, 1244, 1250, 1251, 1252,
                                 1253, 1256, 1258, 1259, 1260, 1270, 1271, 1272, 1273, 1274};
const uint32_t kInterlacedIds[] = {1241, 1242, 1243, 1244, 1260};
const uint32_t kProgressiveIds[] = {1235, 1237, 1238, 1250, 1251, 1252, 1253, 1256,
                                    1258, 1259, 1270, 1271, 1272, 1273, 1274};

bool Contains(const uint32_t* begin, const uint32_t* end, uint32_t id) {
    for (const uint32_t* p = begin; p != end; ++p)
        if (*p == id) return true;
    return false;
}
bool Interlaced(uint32_t id) { return Contains(std::begin(kInterlacedIds), std::end(kInterlacedIds), id); }
bool TenBit(uint32_t id) {
    const uint32_t ids[] = {1235, 1241, 1250, 1256, 1270, 1271};
    return Contains(std::begin(ids), std::end(ids), id);
}
bool RgbCoded(uint32_t id) { return id == 1256 || id == 1270; }
bool ResolutionIndependent(uint32_t id) { return id >= 1270 && id <= 1274; }

struct Records {
    VOG_CompressedParams_t cp{};
    VOG_UncompressedParams_t up{};
    uint32_t threads = 2;
    uint32_t resolution = 1;  // the decoder's; the encoder reads full resolution
};

// Records a profile takes: its own kind of samples at its own depth (RGB
// words for the RGB-coded profiles) in the field layout of its raster, with
// the colour-volume flag of the order.
Records OwnRecords(uint32_t id) {
    Records r;
    const bool ri = ResolutionIndependent(id);
    VOG_MakeCompressedParamsRI(&r.cp, id, ri ? 256 : 0, ri ? 128 : 0, RgbCoded(id) ? 2 : 1, 10);
    VOG_MakeUncompressedParams(&r.up, TenBit(id) ? 0x4 : 0x1, RgbCoded(id) ? 4 : 2, Interlaced(id) ? 1 : 64, 1, 0, 0);
    return r;
}

// What a case checks beyond the status of an accepted record.
enum class Served { Status, TwelveBitFrames, ThreadsCapped, PaddedRows };

struct EdgeCase {
    const char* name;
    std::vector<uint32_t> ids;
    std::function<void(Records&)> change;
    int32_t encoder, decoder;
    Served served = Served::Status;
};

const std::vector<EdgeCase>& EdgeCaseTable() {
    static const std::vector<EdgeCase> cases = {
        {"OwnRecordsOfEveryProfile", {std::begin(kAcceptedIds), std::end(kAcceptedIds)}, [](Records&) {}, 0, 0},
        {"FieldTwoFirstOnEveryProfile", {std::begin(kAcceptedIds), std::end(kAcceptedIds)},
         [](Records& r) { r.up.fieldOrder = 8; }, -1005, -1005},
        {"FieldLayoutOnProgressiveProfile", {std::begin(kProgressiveIds), std::end(kProgressiveIds)},
         [](Records& r) { r.up.fieldOrder = 1; }, -1005, -1005},
        {"FrameLayoutOnInterlacedProfile", {std::begin(kInterlacedIds), std::end(kInterlacedIds)},
         [](Records& r) { r.up.fieldOrder = 64; }, -1005, -1005},
        // The decoder takes the depth from the buffer's type, not the record.
        {"TwelveBitCodingFromTenBitWords", {1270, 1271},
         [](Records& r) { r.cp.bitDepth = 12, r.up.componentType = 0x4; }, -1006, 0},
        {"TwelveBitCodingFromTwelveBitWords", {1270, 1271},
         [](Records& r) { r.cp.bitDepth = 12, r.up.componentType = 0x20000; }, 0, 0, Served::TwelveBitFrames},
        {"EightBitSamplesForTenBitFixedRaster", {1235, 1241, 1250, 1256},
         [](Records& r) { r.up.componentType = 0x1; }, -1006, 0},
        // 1256 codes RGB: its encoder takes flag 2 alone; the decoder lets an
        // RGB order decide with flag 0.
        {"Profile1256FlagZeroWithRgbOrder", {1256}, [](Records& r) { r.cp.colorVolume = 0; }, -1002, 0},
        {"Profile1256FlagOneWithRgbOrder", {1256}, [](Records& r) { r.cp.colorVolume = 1; }, -1002, -1002},
        // Off the 16-byte grid: named before the rows' length is looked at,
        // so 1920 v210 samples (5120 bytes a row) answer the grid too.
        {"V210RowBytes3848", {1238, 1252},
         [](Records& r) { r.up.componentType = 0x400, r.up.rowBytes = 3848; }, -22, -23},
        {"EightBitRowBytes3848", {1238}, [](Records& r) { r.up.rowBytes = 3848; }, 0, 0, Served::PaddedRows},
        {"HundredThreads", {1238}, [](Records& r) { r.threads = 100; }, 0, 0, Served::ThreadsCapped},
        // Refusals of buffers a frame call could not serve come after the
        // statuses above. An encoder of a two-field profile has no source for
        // the other field in a one-field buffer...
        {"OneFieldOfTwoFieldProfile", {std::begin(kInterlacedIds), std::end(kInterlacedIds)},
         [](Records& r) { r.up.fieldOrder = 16; }, -18, 0},
        {"OneFieldOfTwoFieldProfileRowsOffTheGrid", {1243},
         [](Records& r) { r.up.fieldOrder = 16, r.up.componentType = 0x400, r.up.rowBytes = 5128; }, -22, -23},
        {"OneFieldOfTwoFieldProfileGapOffTheGrid", {1243},
         [](Records& r) { r.up.fieldOrder = 16, r.up.interFieldGap = 8; }, -32, -32},
        // ...no transform serves a resolution but full, half and quarter...
        {"FieldLayoutAtResolutionThree", {1243}, [](Records& r) { r.up.fieldOrder = 16, r.resolution = 3; }, -18,
         -1002},
        {"FieldLayoutAtResolutionThreeGapOffTheGrid", {1243},
         [](Records& r) { r.up.fieldOrder = 16, r.resolution = 3, r.up.interFieldGap = 8; }, -32, -32},
        // ...but no row decoder can be built for a thin raster widened to its
        // frame width at any resolution but full into RGB, or into other
        // samples than 8-bit: -32, where building them would fail, after the
        // buffer's -1002 and before the rows and gap; refused before the
        // handle changes. (At full resolution the reduced layouts have no
        // size.)
        {"ThinRasterIntoRgbAtHalfResolution", {1258, 1259},
         [](Records& r) {
             r.cp.colorVolume = 2, r.up.componentOrder = 4, r.up.fieldOrder = 512, r.resolution = 2;
         },
         -1005, -32},
        {"ThinRasterIntoRgbAtHalfResolutionGapOffTheGrid", {1259},
         [](Records& r) {
             r.cp.colorVolume = 2, r.up.componentOrder = 4, r.up.fieldOrder = 512, r.resolution = 2;
             r.up.interFieldGap = 8;
         },
         -1005, -32},
        {"ThinRasterIntoRgbAtHalfResolutionRowsTooShort", {1259},
         [](Records& r) {
             r.cp.colorVolume = 2, r.up.componentOrder = 4, r.up.fieldOrder = 512, r.resolution = 2;
             r.up.rowBytes = 16;
         },
         -1005, -32},
        {"ThinRasterIntoRgbAtHalfResolutionWithYCbCrFlag", {1259},
         [](Records& r) { r.cp.colorVolume = 1, r.up.componentOrder = 4, r.up.fieldOrder = 512, r.resolution = 2; },
         -1005, -1002},
        {"OneFieldOfThinRasterIntoRgbAtHalfResolution", {1244, 1260},
         [](Records& r) { r.cp.colorVolume = 2, r.up.componentOrder = 4, r.up.fieldOrder = 16, r.resolution = 2; },
         -18, -32},
        {"OneFieldOfThinRasterIntoRgbAtResolutionThree", {1244, 1260},
         [](Records& r) { r.cp.colorVolume = 2, r.up.componentOrder = 4, r.up.fieldOrder = 16, r.resolution = 3; },
         -18, -32},
        {"OneFieldOfThinRasterInTenBitWordsAtResolutionThree", {1244, 1260},
         [](Records& r) { r.up.componentType = 0x4, r.up.fieldOrder = 16, r.resolution = 3; }, -18, -32},
        // 8-bit YCbCr has an output formatter there: the resolution decides.
        {"OneFieldOfThinRasterInEightBitsAtResolutionThree", {1244, 1260},
         [](Records& r) { r.up.fieldOrder = 16, r.resolution = 3; }, -18, -1002},
    };
    return cases;
}

struct EncoderDeleter {
    void operator()(_VOG_Encoder* e) const { VOG_DeleteEncoder(e); }
};
struct DecoderDeleter {
    void operator()(_VOG_Decoder* d) const { VOG_DeleteDecoder(d); }
};
using EncoderHandle = std::unique_ptr<_VOG_Encoder, EncoderDeleter>;
using DecoderHandle = std::unique_ptr<_VOG_Decoder, DecoderDeleter>;

int32_t CreateEncoder(const Records& r, EncoderHandle& out) {
    VOG_EncodeOperationParams_t op;
    VOG_MakeEncodeOperationParams(&op, r.threads);
    _VOG_Encoder* e = nullptr;
    const int32_t status = VOG_CreateEncoder(&r.cp, &r.up, &op, &e);
    out.reset(e);
    return status;
}

int32_t CreateDecoder(const Records& r, DecoderHandle& out) {
    VOG_DecodeOperationParams_t op;
    VOG_MakeDecodeOperationParams(&op, r.resolution, r.threads);
    _VOG_Decoder* d = nullptr;
    const int32_t status = VOG_CreateDecoder(&r.cp, &r.up, &op, &d);
    out.reset(d);
    return status;
}

// Handles of other records, which configure then turns to the case's.
Records Working() { return OwnRecords(1273); }

// A 16-byte aligned buffer with guard bytes on both sides.
class Guarded {
public:
    static constexpr size_t kGuard = 64;
    Guarded(size_t bytes, uint8_t fill) : raw_(bytes + 2 * kGuard + 16, 0x5A), bytes_(bytes) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(raw_.data()) + kGuard;
        offset_ = kGuard + (16 - a % 16) % 16;
        std::memset(data(), fill, bytes);
    }
    uint8_t* data() { return raw_.data() + offset_; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < raw_.size(); ++i)
            if ((i < offset_ || i >= offset_ + bytes_) && raw_[i] != 0x5A) return false;
        return true;
    }

private:
    std::vector<uint8_t> raw_;
    size_t bytes_;
    size_t offset_ = 0;
};

std::vector<uint8_t> EncodeFlat(_VOG_Encoder* e, const Records& r, uint8_t fill) {
    const uint32_t size = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
    const uint32_t coded = VOG_GetCompressedBufferSize(&r.cp);
    std::vector<uint8_t> source(size, fill), frame(coded);
    uint32_t written = 0;
    EXPECT_EQ(VOG_EncodeFrame(e, source.data(), frame.data(), size, coded, &written), 0);
    EXPECT_EQ(written, coded);
    return frame;
}

void ExpectServed(const EdgeCase& c, const Records& r, _VOG_Encoder* e, _VOG_Decoder* d) {
    switch (c.served) {
        case Served::Status: return;
        case Served::TwelveBitFrames: {
            // Mid-grey words with 12 significant bits code a 12-bit frame,
            // which a decoder of the same records reads back.
            const std::vector<uint8_t> frame = EncodeFlat(e, r, 0x80);
            VOG_CompressedParams_t info;
            VOG_MakeCompressedParamsHD(&info, 0);
            ASSERT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), frame.size(), &info, nullptr, nullptr), 0);
            EXPECT_EQ(info.bitDepth, 12u);
            const uint32_t size = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
            Guarded out(size, 0);
            EXPECT_EQ(VOG_DecodeFrame(d, frame.data(), out.data(), uint32_t(frame.size()), size), 0);
            EXPECT_TRUE(out.GuardsIntact());
            return;
        }
        case Served::ThreadsCapped:
            // 48 encoder threads (1080 lines give 68 macroblock rows, more
            // than that); the decoder's pool holds 32, one row decoder each.
            EXPECT_EQ(static_cast<vog::VOGEncoder*>(e)->ThreadCount(), 48u);
            EXPECT_EQ(static_cast<vog::VOGDecoder*>(d)->PoolThreads(), 32ul);
            EXPECT_EQ(static_cast<vog::VOGDecoder*>(d)->ResourceCount(), 32u);
            return;
        case Served::PaddedRows: {
            // 1080 rows of 3848 bytes, 3840 of them samples: the encoder reads
            // that buffer, the decoder writes the samples and leaves each
            // row's last 8 bytes.
            const uint32_t size = VOG_GetUncompressedBufferSize(&r.cp, &r.up, 1);
            ASSERT_EQ(size, 1080u * 3848);
            const std::vector<uint8_t> frame = EncodeFlat(e, r, 0x70);
            Guarded out(size, 0xC3);
            ASSERT_EQ(VOG_DecodeFrame(d, frame.data(), out.data(), uint32_t(frame.size()), size), 0);
            EXPECT_TRUE(out.GuardsIntact());
            int padding = 0, samples = 0;
            for (uint32_t row = 0; row < 1080; ++row) {
                const uint8_t* line = out.data() + size_t(row) * 3848;
                for (uint32_t i = 3840; i < 3848; ++i) padding += line[i] == 0xC3 ? 1 : 0;
                for (uint32_t i = 0; i < 3840; i += 97) samples += line[i] == 0xC3 ? 0 : 1;
            }
            EXPECT_EQ(padding, 1080 * 8);
            EXPECT_EQ(samples, 1080 * 40);
            return;
        }
    }
}

class EdgeCases : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeCases, CreateAndConfigureAnswerInTheirOrder) {
    ASSERT_EQ(VOG_Initialize(), 0);
    const EdgeCase& c = GetParam();
    EncoderHandle workingEncoder;
    DecoderHandle workingDecoder;
    ASSERT_EQ(CreateEncoder(Working(), workingEncoder), 0);
    ASSERT_EQ(CreateDecoder(Working(), workingDecoder), 0);
    const uint64_t workingBytes = static_cast<vog::VOGDecoder*>(workingDecoder.get())->RequiredUncompressedBytes();
    for (uint32_t id : c.ids) {
        SCOPED_TRACE("id " + std::to_string(id));
        Records r = OwnRecords(id);
        c.change(r);
        EncoderHandle e;
        DecoderHandle d;
        EXPECT_EQ(CreateEncoder(r, e), c.encoder) << "create encoder";
        EXPECT_EQ(e != nullptr, c.encoder == 0);
        EXPECT_EQ(CreateDecoder(r, d), c.decoder) << "create decoder";
        EXPECT_EQ(d != nullptr, c.decoder == 0);
        VOG_EncodeOperationParams_t eop;
        VOG_MakeEncodeOperationParams(&eop, r.threads);
        EXPECT_EQ(VOG_ConfigureEncoder(&r.cp, &r.up, &eop, workingEncoder.get()), c.encoder) << "configure encoder";
        VOG_DecodeOperationParams_t dop;
        VOG_MakeDecodeOperationParams(&dop, r.resolution, r.threads);
        EXPECT_EQ(VOG_ConfigureDecoder(&r.cp, &r.up, &dop, workingDecoder.get()), c.decoder) << "configure decoder";
        // Every refusal of the table comes before the handle changes.
        if (c.decoder != 0) {
            const auto* working = static_cast<const vog::VOGDecoder*>(workingDecoder.get());
            EXPECT_TRUE(working->Configured()) << "refused configure changed the decoder";
            EXPECT_EQ(working->RequiredUncompressedBytes(), workingBytes) << "refused configure changed the decoder";
        }
        // Back to records of the working kind for the next profile.
        const Records w = Working();
        VOG_MakeEncodeOperationParams(&eop, w.threads);
        ASSERT_EQ(VOG_ConfigureEncoder(&w.cp, &w.up, &eop, workingEncoder.get()), 0);
        VOG_MakeDecodeOperationParams(&dop, 1, w.threads);
        ASSERT_EQ(VOG_ConfigureDecoder(&w.cp, &w.up, &dop, workingDecoder.get()), 0);
        if (e != nullptr && d != nullptr) ExpectServed(c, r, e.get(), d.get());
    }
}

INSTANTIATE_TEST_SUITE_P(CreateEntries, EdgeCases, testing::ValuesIn(EdgeCaseTable()),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace create_entries_edge_cases_test
