// The record space of the entries, one compression ID at a time: every
// component type, component order, field layout, resolution, width source and
// colour-volume flag (the six flags, 0 and two that are none). Each entry
// answers what the model of the record rules (RecordModel.h) says: the size
// entry its size, the create entries their status. What the size entry
// admits the decoder's create entry admits and the reverse; what a create
// entry admits, a frame call serves. The frame calls run once for each class
// of records (the ID with a type and order, and the ID with a field layout,
// resolution and width source), on small frames, so the sweep stays cheap.
// Picture sizes and signed 2.14 levels come from a table of boundary values;
// the colour volume of each order and flag is read back from frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/DecodeHarness.h"
#include "sdk/RecordModel.h"
#include "VOG_SDK.h"

namespace record_space_test {

using dectest::DecoderHandle;

// The accepted IDs, two refused ones that have engine records and a test ID.
const uint32_t kIds[] = {1235, 1237, 1238, 1241, 1242, 1243, 1244, 1250, 1251, 1252, 1253, 1256,
                         1258, 1259, 1260, 1270, 1271, 1272, 1273, 1274, 1254, 1257, 32768};
// Every public value and one or two that are none.
const uint32_t kTypes[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x400, 0x20000};
const uint32_t kOrders[] = {1, 2, 3, 4, 8, 0x40, 0x80, 0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000};
const uint32_t kLayouts[] = {0, 1, 4, 8, 16, 32, 64, 512, 1024};
const uint32_t kResolutions[] = {1, 2, 3, 4};
// The six flags, 0 (the order decides) and two that are no flag.
const uint32_t kFlags[] = {0, 1, 2, 3, 4, 8, 16, 32, 64};
// A resolution-independent picture with partial macroblocks both ways.
constexpr uint32_t kRiWidth = 264, kRiHeight = 130;

bool Thin(uint32_t id) { return id == 1244 || id == 1258 || id == 1259 || id == 1260; }

// A picture (read by the resolution-independent IDs) and signed 2.14 levels
// (read for type 0x8).
struct Bounds {
    const char* name;
    uint32_t width, height;
    uint16_t black, white, chroma;
};
const Bounds kDefaultBounds{"default", kRiWidth, kRiHeight, 16, 235, 112};

struct Record {
    uint32_t id, type, order, layout, resolution, widthSource, flag, bitDepth;
    Bounds bounds = kDefaultBounds;
    std::string Name() const {
        char text[240];
        std::snprintf(text, sizeof text, "id %u type 0x%x order 0x%x layout %u resolution %u width source %u flag %u"
                      " bits %u, %s: %ux%u levels %u %u %u", id, type, order, layout, resolution, widthSource, flag,
                      bitDepth, bounds.name, bounds.width, bounds.height, bounds.black, bounds.white, bounds.chroma);
        return text;
    }
    VOG_CompressedParams_t Compressed() const {
        VOG_CompressedParams_t c;
        VOG_MakeCompressedParamsRI(&c, id, bounds.width, bounds.height, flag, bitDepth);
        return c;
    }
    VOG_UncompressedParams_t Uncompressed() const {
        VOG_UncompressedParams_t u;
        VOG_MakeUncompressedParams(&u, type, order, layout, widthSource, 0, 0);
        u.blackLevel = bounds.black, u.whiteLevel = bounds.white, u.chromaExcursion = bounds.chroma;
        return u;
    }
    recordmodel::Record Model() const {
        return {id,    bounds.width, bounds.height, flag,         bitDepth,    type,
                order, layout,       widthSource,   bounds.black, bounds.white, bounds.chroma};
    }
};

template <class Visit>
void ForEachRecord(uint32_t id, bool withResolutions, const Visit& visit) {
    // The coded raster first: the first record of a type and order, which
    // runs a frame call, then needs no resampling (slow in unoptimised
    // builds); the frame width still runs one for each field layout.
    const std::vector<uint32_t> widthSources = Thin(id) ? std::vector<uint32_t>{4, 1} : std::vector<uint32_t>{1};
    const std::vector<uint32_t> bitDepths =
        id == 1270 || id == 1271 ? std::vector<uint32_t>{10, 12} : std::vector<uint32_t>{10};
    const std::vector<uint32_t> resolutions =
        withResolutions ? std::vector<uint32_t>(std::begin(kResolutions), std::end(kResolutions))
                        : std::vector<uint32_t>{1};
    for (uint32_t type : kTypes)
        for (uint32_t order : kOrders)
            for (uint32_t layout : kLayouts)
                for (uint32_t resolution : resolutions)
                    for (uint32_t ws : widthSources)
                        for (uint32_t flag : kFlags)
                            for (uint32_t bits : bitDepths) visit(Record{id, type, order, layout, resolution, ws, flag, bits});
}

// A 16-byte aligned buffer whose contents are left as they are, with guard
// bytes on both sides: the sweep asks only for statuses and bounds, and
// filling and scanning whole pictures would cost more than the decodes.
class GuardedBytes {
public:
    static constexpr size_t kGuard = 64;
    static constexpr uint8_t kGuardByte = 0x5A;
    explicit GuardedBytes(size_t bytes) : raw_(new uint8_t[bytes + 2 * kGuard + 16]), bytes_(bytes) {
        const uintptr_t a = reinterpret_cast<uintptr_t>(raw_.get()) + kGuard;
        offset_ = kGuard + (16 - a % 16) % 16;
        std::memset(raw_.get(), kGuardByte, offset_);
        std::memset(data() + bytes_, kGuardByte, kGuard);
    }
    uint8_t* data() { return raw_.get() + offset_; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < offset_; ++i)
            if (raw_[i] != kGuardByte) return false;
        for (size_t i = 0; i < kGuard; ++i)
            if (raw_[offset_ + bytes_ + i] != kGuardByte) return false;
        return true;
    }

private:
    std::unique_ptr<uint8_t[]> raw_;
    size_t bytes_;
    size_t offset_ = 0;
};

// A handle of any good records, which the sweeps reconfigure record by record.
_VOG_Encoder* GoodEncoder() {
    VOG_CompressedParams_t c;
    VOG_MakeCompressedParamsRI(&c, 1273, 256, 128, 1, 8);
    VOG_UncompressedParams_t u;
    VOG_MakeUncompressedParams(&u, 0x1, 2, 64, 1, 0, 0);
    VOG_EncodeOperationParams_t op;
    VOG_MakeEncodeOperationParams(&op, 1);
    _VOG_Encoder* encoder = nullptr;
    return VOG_CreateEncoder(&c, &u, &op, &encoder) == 0 ? encoder : nullptr;
}

// Handles are costly to build, a fixed raster's most. Among the records the
// model admits, what the rules read only to refuse decides nothing, so a
// record whose class already built a handle is not handed over again: the
// levels of other types than 0x8, and at a fixed raster the picture, the
// exact levels (beyond being acceptable) and the flag (beyond the colour
// volume it gives). Every refused record is handed over.
class AdmittedClasses {
public:
    bool Take(const Record& r, int32_t modelStatus) {
        if (modelStatus != 0) return true;
        const bool ri = recordmodel::ResolutionIndependent(r.id);
        const uint32_t volume = recordmodel::Volume(*recordmodel::FindOrder(r.order), r.flag);
        const uint32_t flag = ri ? r.flag : 0x100 | volume;
        const uint32_t width = ri ? r.bounds.width : 0, height = ri ? r.bounds.height : 0;
        uint64_t levels = 0;
        if (r.type == 0x8) {
            levels = ri ? uint64_t(r.bounds.black) << 32 | uint32_t(r.bounds.white) << 16 | r.bounds.chroma
                        : recordmodel::LevelsAcceptable(r.Model()) ? 1 : 2;
        }
        return seen_.insert({r.type, r.order, r.layout, r.resolution, r.widthSource, r.bitDepth, flag, width, height,
                             levels}).second;
    }

private:
    std::set<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                        uint64_t>>
        seen_;
};

// ------------------------------------------------------------- frames

// A frame of flat macroblocks, coded at the depth and with the colour volume
// a decoder of the record reads.
struct FrameKey {
    uint32_t id, bits;
    ColorVolume volume;
    bool operator<(const FrameKey& o) const {
        return std::tie(id, bits, volume) < std::tie(o.id, o.bits, o.volume);
    }
};

const std::vector<unsigned char>& FlatFrame(const FrameKey& key) {
    static std::map<FrameKey, std::unique_ptr<vogtest::CodedFrame>> frames;
    auto& f = frames[key];
    if (!f) {
        f = std::make_unique<vogtest::CodedFrame>(key.id, kRiWidth, kRiHeight, uint16_t(key.bits), key.volume);
        const uint32_t blocks = dectest::BlocksPerMacroblock(f->entry);
        const bool built = dectest::BuildFrame(*f, [&](uint32_t, uint32_t) {
            std::vector<dectest::MacroblockLevels> row(dectest::MacroblocksPerRow(*f));
            for (auto& mb : row) mb.blocks.resize(blocks);
            return row;
        });
        EXPECT_TRUE(built) << key.id;
    }
    return f->bytes;
}

FrameKey FrameFor(const Record& r) {
    const bool twelve = (r.id == 1270 || r.id == 1271) && (r.type == 0x8 || r.type == 0x20000);
    ColorVolume volume = 0;
    if (r.id == 1270) {
        // RGB orders decode RGB-coded frames, the 4:4:4 YCbCr orders frames
        // coded from YCbCr.
        volume = r.order == 0x4000 ? 5 : r.order == 0x2000 ? 0 : 1;
    }
    const uint32_t depth = vogtest::CodedFrame(r.id, kRiWidth, kRiHeight).entry.bitDepth;
    return {r.id, twelve ? 12u : depth, volume};
}

// ------------------------------------------------------------- decoder

class DecoderRecordSpace : public testing::TestWithParam<uint32_t> {};

TEST_P(DecoderRecordSpace, SizeEntryAndCreateAgreeAndCreatedHandlesDecode) {
    ASSERT_EQ(VOG_Initialize(), 0);
    const uint32_t id = GetParam();
    // One handle reconfigured for every record: create runs the same
    // configuration on a new handle, which the class representatives below
    // use.
    DecoderHandle handle;
    ASSERT_EQ(dectest::MakeDecoder(dectest::DecodeSetup{}, handle), 0);
    std::set<std::tuple<uint32_t, uint32_t>> typeOrders;
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> layouts;
    int admitted = 0, decoded = 0;
    AdmittedClasses classes;
    ForEachRecord(id, true, [&](const Record& r) {
        VOG_CompressedParams_t c = r.Compressed();
        VOG_UncompressedParams_t u = r.Uncompressed();
        VOG_DecodeOperationParams_t op;
        VOG_MakeDecodeOperationParams(&op, r.resolution, 2);
        const uint32_t size = VOG_GetUncompressedBufferSize(&c, &u, r.resolution);
        const uint64_t modelSize = recordmodel::SizeEntry(r.Model(), r.resolution);
        const int32_t modelStatus = recordmodel::DecoderStatus(r.Model(), r.resolution);
        if (!classes.Take(r, modelStatus)) {
            EXPECT_EQ(size, modelSize) << r.Name();
            return;
        }
        const int32_t configured = VOG_ConfigureDecoder(&c, &u, &op, handle.get());
        // With the order's own flag, or 0, the size entry and create agree.
        const bool ownFlag = r.flag == 0 || r.flag == recordmodel::SizeEntryFlag(r.order);
        if (size != modelSize || configured != modelStatus || (ownFlag && (size != 0) != (configured == 0))) {
            ADD_FAILURE() << r.Name() << ": size " << size << " (model " << modelSize << "), configure " << configured
                          << " (model " << modelStatus << ")";
            return;
        }
        if (size == 0) return;
        ++admitted;
        const bool newTypeOrder = typeOrders.insert({r.type, r.order}).second;
        const bool newLayout = layouts.insert({r.layout, r.resolution, r.widthSource}).second;
        if (!newTypeOrder && !newLayout) return;
        _VOG_Decoder* raw = nullptr;
        ASSERT_EQ(VOG_CreateDecoder(&c, &u, &op, &raw), 0) << r.Name();
        DecoderHandle d(raw);
        const std::vector<unsigned char>& frame = FlatFrame(FrameFor(r));
        GuardedBytes out(size);
        EXPECT_EQ(VOG_DecodeFrame(d.get(), frame.data(), out.data(), uint32_t(frame.size()), size), 0) << r.Name();
        EXPECT_TRUE(out.GuardsIntact()) << r.Name();
        ++decoded;
    });
    std::printf("[ COUNTED  ] %u: %d records admitted, %d decoded\n", id, admitted, decoded);
}

INSTANTIATE_TEST_SUITE_P(Ids, DecoderRecordSpace, testing::ValuesIn(kIds),
                         [](const testing::TestParamInfo<uint32_t>& i) { return std::to_string(i.param); });

// Row bytes and inter-field gaps: the size entry refuses what the create
// entries' buffer rules refuse (rows that would start inside a word or off
// the 16-byte grid, gaps off it), and the encoder takes nothing the size
// entry refuses.
TEST(BufferGeometry, SizeEntryAndCreateEntriesAgreeOnRowBytesAndGaps) {
    ASSERT_EQ(VOG_Initialize(), 0);
    DecoderHandle decoder;
    ASSERT_EQ(dectest::MakeDecoder(dectest::DecodeSetup{}, decoder), 0);
    _VOG_Encoder* encoder = GoodEncoder();
    ASSERT_NE(encoder, nullptr);
    int admitted = 0;
    for (uint32_t id : {1235u, 1243u, 1256u, 1270u, 1271u})
        for (uint32_t type : kTypes)
            for (uint32_t order : kOrders)
                for (uint32_t layout : {64u, 4u}) {
                    Record r{id, type, order, layout, 1, 1, recordmodel::SizeEntryFlag(order), 10};
                    VOG_CompressedParams_t c = r.Compressed();
                    VOG_UncompressedParams_t u = r.Uncompressed();
                    if (VOG_GetUncompressedBufferSize(&c, &u, 1) == 0) continue;
                    // 0 (the packed rows), then rows wider than any layout's
                    // (16384 bytes) and a few bytes off the grid.
                    for (uint32_t rowBytes : {0u, 16384u, 16385u, 16386u, 16392u, 16400u})
                        for (uint32_t gap : {0u, 8u, 16u, 64u}) {
                            if (layout == 64 && gap != 0) continue;
                            VOG_UncompressedParams_t v;
                            VOG_MakeUncompressedParams(&v, type, order, layout, 1, gap, rowBytes);
                            const std::string name = r.Name() + " row bytes " + std::to_string(rowBytes) + " gap " +
                                                     std::to_string(gap);
                            const uint32_t size = VOG_GetUncompressedBufferSize(&c, &v, 1);
                            VOG_DecodeOperationParams_t dop;
                            VOG_MakeDecodeOperationParams(&dop, 1, 1);
                            const int32_t configured = VOG_ConfigureDecoder(&c, &v, &dop, decoder.get());
                            EXPECT_EQ(size != 0, configured == 0) << name << ": size " << size << ", configure "
                                                                  << configured;
                            VOG_EncodeOperationParams_t eop;
                            VOG_MakeEncodeOperationParams(&eop, 1);
                            if (VOG_ConfigureEncoder(&c, &v, &eop, encoder) == 0) {
                                EXPECT_NE(size, 0u) << name;
                                ++admitted;
                            }
                        }
                }
    VOG_DeleteEncoder(encoder);
    EXPECT_GT(admitted, 0);
}

// ------------------------------------------------------------- encoder

class EncoderRecordSpace : public testing::TestWithParam<uint32_t> {};

// What the encoder's create entry admits, its frame call encodes, the size
// entry sizes, and a decoder of the same records (at full resolution) takes.
TEST_P(EncoderRecordSpace, CreatedHandlesEncodeAndTheDecoderTakesTheirRecords) {
    ASSERT_EQ(VOG_Initialize(), 0);
    const uint32_t id = GetParam();
    _VOG_Encoder* encoder = GoodEncoder();
    ASSERT_NE(encoder, nullptr);
    DecoderHandle decoder;
    ASSERT_EQ(dectest::MakeDecoder(dectest::DecodeSetup{}, decoder), 0);
    std::set<std::tuple<uint32_t, uint32_t>> typeOrders;
    std::set<std::tuple<uint32_t, uint32_t>> layouts;
    int admitted = 0, encoded = 0;
    AdmittedClasses classes;
    ForEachRecord(id, false, [&](const Record& r) {
        VOG_CompressedParams_t c = r.Compressed();
        VOG_UncompressedParams_t u = r.Uncompressed();
        VOG_EncodeOperationParams_t op;
        VOG_MakeEncodeOperationParams(&op, 2);
        const int32_t modelStatus = recordmodel::EncoderStatus(r.Model());
        if (!classes.Take(r, modelStatus)) return;
        const int32_t configured = VOG_ConfigureEncoder(&c, &u, &op, encoder);
        if (configured != modelStatus) {
            ADD_FAILURE() << r.Name() << ": configure " << configured << " (model " << modelStatus << ")";
            return;
        }
        if (configured != 0) return;
        ++admitted;
        const uint32_t size = VOG_GetUncompressedBufferSize(&c, &u, 1);
        EXPECT_NE(size, 0u) << r.Name();
        VOG_DecodeOperationParams_t dop;
        VOG_MakeDecodeOperationParams(&dop, 1, 1);
        EXPECT_EQ(VOG_ConfigureDecoder(&c, &u, &dop, decoder.get()), 0) << r.Name();
        const bool newTypeOrder = typeOrders.insert({r.type, r.order}).second;
        const bool newLayout = layouts.insert({r.layout, r.widthSource}).second;
        if (size == 0 || (!newTypeOrder && !newLayout)) return;
        // A flat picture: the sweep is about statuses, and flat frames code fast.
        GuardedBytes source(size);
        std::memset(source.data(), 0x60, size);
        const uint32_t codedBytes = VOG_GetCompressedBufferSize(&c);
        std::vector<uint8_t> frame(codedBytes);
        uint32_t written = 0;
        EXPECT_EQ(VOG_EncodeFrame(encoder, source.data(), frame.data(), size, codedBytes, &written), 0) << r.Name();
        EXPECT_EQ(written, codedBytes) << r.Name();
        ++encoded;
    });
    VOG_DeleteEncoder(encoder);
    std::printf("[ COUNTED  ] %u: %d records admitted, %d encoded\n", id, admitted, encoded);
}

INSTANTIATE_TEST_SUITE_P(Ids, EncoderRecordSpace, testing::ValuesIn(kIds),
                         [](const testing::TestParamInfo<uint32_t>& i) { return std::to_string(i.param); });

// ------------------------------------------------------------- boundaries

// Pictures about the least the resolution-independent profiles take and the
// 16-bit raster fields, and signed 2.14 levels about their limits.
const Bounds kBoundaries[] = {
    {"least picture", 256, 120, 16, 235, 112},
    {"one sample too narrow", 255, 120, 16, 235, 112},
    {"one line too short", 256, 119, 16, 235, 112},
    {"odd width and height", 257, 121, 16, 235, 112},
    {"width past 16 bits", 65536, 120, 16, 235, 112},
    {"height past 16 bits", 256, 65536, 16, 235, 112},
    {"white at black", kRiWidth, kRiHeight, 100, 100, 112},
    {"white below black", kRiWidth, kRiHeight, 200, 100, 112},
    {"white past 255", kRiWidth, kRiHeight, 16, 256, 112},
    {"no chroma excursion", kRiWidth, kRiHeight, 16, 235, 0},
    {"chroma excursion past 255", kRiWidth, kRiHeight, 16, 235, 256},
    {"narrowest levels", kRiWidth, kRiHeight, 254, 255, 1},
    {"widest levels", kRiWidth, kRiHeight, 0, 255, 255},
};

// Fixed rasters of three kinds (10-bit 4:2:2, 8-bit 4:2:2, RGB coded; they
// ignore the picture) and the resolution-independent profiles.
const uint32_t kBoundaryIds[] = {1235, 1252, 1256, 1270, 1271, 1272, 1273, 1274};

class RecordBounds : public testing::TestWithParam<uint32_t> {};

// Every type, order, field layout and flag with each boundary picture and
// level set, at full resolution and the profile's depth: the size entry and
// both create entries answer as the model says, so the size entry answers 0
// wherever the create entries refuse.
TEST_P(RecordBounds, SizeEntryAndCreateEntriesAnswerAsTheModelSays) {
    ASSERT_EQ(VOG_Initialize(), 0);
    const uint32_t id = GetParam();
    DecoderHandle decoder;
    ASSERT_EQ(dectest::MakeDecoder(dectest::DecodeSetup{}, decoder), 0);
    _VOG_Encoder* encoder = GoodEncoder();
    ASSERT_NE(encoder, nullptr);
    AdmittedClasses decoded, encoded;
    int admitted = 0;
    for (const Bounds& bounds : kBoundaries)
        for (uint32_t type : kTypes)
            for (uint32_t order : kOrders)
                for (uint32_t layout : kLayouts)
                    for (uint32_t flag : kFlags) {
                        Record r{id, type, order, layout, 1, 1, flag, 10};
                        r.bounds = bounds;
                        const recordmodel::Record m = r.Model();
                        VOG_CompressedParams_t c = r.Compressed();
                        VOG_UncompressedParams_t u = r.Uncompressed();
                        const uint32_t size = VOG_GetUncompressedBufferSize(&c, &u, 1);
                        ASSERT_EQ(size, recordmodel::SizeEntry(m, 1)) << r.Name();
                        const int32_t decoderModel = recordmodel::DecoderStatus(m, 1);
                        if (decoded.Take(r, decoderModel)) {
                            VOG_DecodeOperationParams_t dop;
                            VOG_MakeDecodeOperationParams(&dop, 1, 1);
                            ASSERT_EQ(VOG_ConfigureDecoder(&c, &u, &dop, decoder.get()), decoderModel)
                                << r.Name();
                        }
                        const int32_t encoderModel = recordmodel::EncoderStatus(m);
                        if (encoded.Take(r, encoderModel)) {
                            VOG_EncodeOperationParams_t eop;
                            VOG_MakeEncodeOperationParams(&eop, 1);
                            ASSERT_EQ(VOG_ConfigureEncoder(&c, &u, &eop, encoder), encoderModel) << r.Name();
                        }
                        admitted += encoderModel == 0 ? 1 : 0;
                    }
    VOG_DeleteEncoder(encoder);
    EXPECT_GT(admitted, 0);
}

INSTANTIATE_TEST_SUITE_P(Ids, RecordBounds, testing::ValuesIn(kBoundaryIds),
                         [](const testing::TestParamInfo<uint32_t>& i) { return std::to_string(i.param); });

// ------------------------------------------------------------- colour volumes

class ColourVolumes : public testing::TestWithParam<uint32_t> {};

// Each order with each flag the resolution-independent profiles admit: the
// encoder codes the volume the order table gives, and the decoder serves a
// frame exactly when the frame's own volume is of the handle's kind (RGB: 1
// and 3; YCbCr: 0, 2, 4 and 5), answering -44 with nothing written
// otherwise.
TEST_P(ColourVolumes, FramesCarryTheTablesVolumeAndDecodersServeTheirKind) {
    ASSERT_EQ(VOG_Initialize(), 0);
    const uint32_t id = GetParam();
    _VOG_Encoder* encoder = GoodEncoder();
    ASSERT_NE(encoder, nullptr);
    DecoderHandle decoder;
    ASSERT_EQ(dectest::MakeDecoder(dectest::DecodeSetup{}, decoder), 0);
    int encodedPairs = 0, decodedPairs = 0;
    for (uint32_t order : kOrders) {
        const recordmodel::OrderRow* row = recordmodel::FindOrder(order);
        if (row == nullptr) continue;
        for (uint32_t flag : kFlags) {
            const uint32_t volume = recordmodel::Volume(*row, flag);
            // The first type each entry admits for the order and flag.
            for (uint32_t type : kTypes) {
                const Record r{id, type, order, 64, 1, 1, flag, 10};
                if (recordmodel::EncoderStatus(r.Model()) != 0) continue;
                SCOPED_TRACE(r.Name());
                VOG_CompressedParams_t c = r.Compressed();
                VOG_UncompressedParams_t u = r.Uncompressed();
                VOG_EncodeOperationParams_t op;
                VOG_MakeEncodeOperationParams(&op, 1);
                ASSERT_EQ(VOG_ConfigureEncoder(&c, &u, &op, encoder), 0);
                const uint32_t size = VOG_GetUncompressedBufferSize(&c, &u, 1);
                std::vector<uint8_t> source(size, 0x60), frame(VOG_GetCompressedBufferSize(&c));
                ASSERT_EQ(VOG_EncodeFrame(encoder, source.data(), frame.data(), size, uint32_t(frame.size()), nullptr),
                          0);
                VOG_CompressedParams_t info;
                VOG_MakeCompressedParamsHD(&info, 0);
                ASSERT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), frame.size(), &info, nullptr, nullptr), 0);
                EXPECT_EQ(info.colorVolume, 1u << volume);
                ++encodedPairs;
                break;
            }
            for (uint32_t type : kTypes) {
                const Record r{id, type, order, 64, 1, 1, flag, 10};
                if (recordmodel::DecoderStatus(r.Model(), 1) != 0) continue;
                SCOPED_TRACE(r.Name());
                VOG_CompressedParams_t c = r.Compressed();
                VOG_UncompressedParams_t u = r.Uncompressed();
                VOG_DecodeOperationParams_t op;
                VOG_MakeDecodeOperationParams(&op, 1, 1);
                ASSERT_EQ(VOG_ConfigureDecoder(&c, &u, &op, decoder.get()), 0);
                const uint32_t size = VOG_GetUncompressedBufferSize(&c, &u, 1);
                for (ColorVolume coded = 0; coded <= 5; ++coded) {
                    FrameKey key = FrameFor(r);
                    key.volume = coded;
                    const std::vector<unsigned char>& frame = FlatFrame(key);
                    GuardedBytes out(size);
                    std::memset(out.data(), 0xA5, size);
                    const bool served = recordmodel::RgbVolume(coded) == recordmodel::RgbVolume(volume);
                    const int32_t status =
                        VOG_DecodeFrame(decoder.get(), frame.data(), out.data(), uint32_t(frame.size()), size);
                    EXPECT_EQ(status, served ? 0 : -44) << "frame volume " << coded;
                    if (!served) {
                        const std::vector<uint8_t> untouched(size, 0xA5);
                        EXPECT_EQ(0, std::memcmp(out.data(), untouched.data(), size)) << "frame volume " << coded;
                    }
                    EXPECT_TRUE(out.GuardsIntact());
                }
                ++decodedPairs;
                break;
            }
        }
    }
    VOG_DeleteEncoder(encoder);
    EXPECT_GT(encodedPairs, 0);
    EXPECT_GT(decodedPairs, 0);
}

INSTANTIATE_TEST_SUITE_P(Ids, ColourVolumes, testing::Values(1270u, 1271u, 1272u, 1273u, 1274u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return std::to_string(i.param); });

}  // namespace
