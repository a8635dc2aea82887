/*
 * Checks the SDK's static profile table and its CompInfo records against expected values. It
 * checks that entries sit in a fixed ID order and that lookup by a 16-bit ID returns pointers into
 * that same table. It also checks each entry's geometry and coding values, and which entries share
 * their code and weight tables. Further tests cover the accepted IDs and the reference records of
 * IDs 1270 to 1274. They also cover how those entries and CompInfo copies are completed from a
 * picture size, while fixed-raster entries keep their own geometry.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sdk/codec/CompInfo.h"
#include "sdk/tables/ProfileTable.h"

namespace profile_table_test {

using namespace vog;

TEST(ProfileTable, HoldsEveryIdInTableOrder) {
    // The array is sized by kProfileCount, so adding or dropping an entry without updating this
    // list fails to compile.
    const uint32_t order[kProfileCount] = {1233, 1236, 1235, 1239, 1240, 1237, 1238, 1252, 1251, 1250, 32768,
                                           32769, 32770, 32771, 32772, 32773, 36864, 1241, 1242, 1243, 1244, 1253,
                                           1254, 1256, 1257, 1258, 1259, 1260, 1270, 1271, 1272, 1273, 1274};
    const struct_vc_id* table = vc_id_table();
    for (int i = 0; i < kProfileCount; ++i) {
        EXPECT_EQ(table[i].compressionID, order[i]) << i;
        // Comparing addresses rather than values proves the lookup returns the table's own entry,
        // not a copy or a look-alike.
        EXPECT_EQ(find_vcid_struct(uint16_t(order[i])), &table[i]) << order[i];
        EXPECT_EQ(table[i].wordOne, 1u);
        for (uint32_t w : table[i].wordsThree) EXPECT_EQ(w, 3u);
    }
    // 1245 lies between listed IDs but is absent from the table, so the lookup must miss it rather
    // than return a neighbour.
    EXPECT_EQ(find_vcid_struct(1245), nullptr);
    EXPECT_EQ(find_vcid_struct(0), nullptr);
}

TEST(ProfileTable, SixteenBitLookupOfAHeaderId) {
    // The cast below keeps only the low 16 bits, and 66771 - 65536 = 1235, so a 32-bit header ID
    // still resolves to entry 1235.
    const uint32_t fromHeader = 65536 + 1235;  // 66771
    const struct_vc_id* e = find_vcid_struct(static_cast<unsigned short>(fromHeader));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->compressionID, 1235u);
}

TEST(ProfileTable, EntriesCarryTheirProfileValues) {
    // Each row holds an entry's expected fields, checked against the table. Entries with
    // fixedRaster 0 (1270, 1272) carry width, height, frame bytes and budget of 0, because those
    // are filled in later from the picture size.
    const struct {
        uint32_t id;
        const char* label;
        const char* family;
        uint16_t width, height;
        uint8_t bits;
        const char* scan;
        uint32_t frameBytes, budget, onePicture;
        uint8_t fixedRaster;
        uint16_t limit1, limit2, dcBits;
    } cases[] = {
        {1235, "6:1x", "Tarn_HD", 1920, 1080, 10, "Progressive", 917504, 7198678, 1, 1, 245, 4069, 7},
        {1236, "6:1x-dbg", "Tarn_4K", 4096, 2160, 10, "Progressive", 606208, 4720762, 1, 1, 245, 4069, 7},
        {1241, "6:1x", "Tarn_HD", 1920, 1080, 10, "Interlaced", 917504, 3596776, 0, 1, 245, 4069, 7},
        {1244, "7:1", "Tarn_HD", 1440, 1080, 8, "Interlaced", 606208, 2357818, 0, 1, 248, 4073, 6},
        {1250, "5:1x", "Tarn_HD", 1280, 720, 10, "Progressive", 458752, 3602168, 1, 1, 245, 4067, 7},
        {1251, "4:1", "Tarn_HD", 1280, 720, 8, "Progressive", 458752, 3602168, 1, 1, 245, 4066, 6},
        {1252, "6:1", "Tarn_HD", 1280, 720, 8, "Progressive", 303104, 2363210, 1, 1, 247, 4071, 6},
        {1254, "19:1", "Tarn_HD", 1920, 1080, 8, "Interlaced", 218592, 815106, 0, 0, 248, 4073, 6},
        {1256, "3:1x", "Vog444", 1920, 1080, 10, "Progressive", 1835008, 14397356, 1, 1, 245, 4069, 7},
        {1258, "6:1", "Vog100", 960, 720, 8, "Progressive", 212992, 1656314, 1, 1, 247, 4071, 6},
        {1260, "7:1", "Vog100", 1440, 1080, 8, "Interlaced", 417792, 3253754, 1, 1, 248, 4073, 6},
        {1270, "RI 4:4:4", "Vog444", 0, 0, 10, "Progressive", 0, 0, 1, 0, 245, 4069, 7},
        {1272, "4:1", "Tarn_HD", 0, 0, 8, "Progressive", 0, 0, 1, 0, 245, 4069, 6},
        {32770, "ZRV-DBG-3", "Tarn_HD", 480, 320, 8, "Interlaced", 77824, 586173, 1, 1, 248, 4073, 6},
        {32773, "ZRV-DBG-6", "Tarn_HD", 480, 320, 10, "Interlaced", 77824, 586173, 1, 1, 247, 4072, 7},
        {36864, "ZRV-DBG-3", "Tarn_HD", 720, 512, 8, "Interlaced", 208896, 1587609, 1, 1, 248, 4073, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const struct_vc_id* e = find_vcid_struct(uint16_t(c.id));
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->label, c.label);
        EXPECT_STREQ(e->family, c.family);
        EXPECT_EQ(e->width, c.width);
        EXPECT_EQ(e->height, c.height);
        EXPECT_EQ(e->bitDepth, c.bits);
        EXPECT_STREQ(e->scan, c.scan);
        EXPECT_EQ(e->codedFrameBytes, c.frameBytes);
        EXPECT_EQ(e->bitBudget, c.budget);
        EXPECT_EQ(e->onePicture, c.onePicture);
        EXPECT_EQ(e->fixedRaster, c.fixedRaster);
        EXPECT_EQ(e->acTable1Limit, c.limit1);
        EXPECT_EQ(e->acTable2Limit, c.limit2);
        EXPECT_EQ(e->dcIndexBits, c.dcBits);
    }
    EXPECT_STREQ(find_vcid_struct(1270)->rateMode, "Variable");
    EXPECT_STREQ(find_vcid_struct(1271)->rateMode, "Fixed");
}

TEST(ProfileTable, EntriesOfOneCodeSetShareTheirTables) {
    // Rows are padded with zeros to 7 columns, and the zero check below stops at the padding; each
    // row's first ID is the reference the others must match byte for byte.
    const uint16_t sets[][7] = {{1235, 1236, 1241, 1256, 1257, 1270, 1271},
                                {1237, 1239, 1242, 1244, 1253, 1254, 1259},
                                {1238, 1240, 1243, 1272},
                                {1252, 1258},
                                {1233, 32771, 32772, 32773}};
    for (const auto& set : sets) {
        const struct_vc_id* first = find_vcid_struct(set[0]);
        for (uint16_t id : set) {
            // The zero pads of the shorter rows end the row, so ID 0 is never looked up.
            if (id == 0) break;
            const struct_vc_id* e = find_vcid_struct(id);
            EXPECT_EQ(std::memcmp(e->levelCodes, first->levelCodes, sizeof e->levelCodes), 0) << id;
            EXPECT_EQ(std::memcmp(e->acDecode1, first->acDecode1, sizeof e->acDecode1), 0) << id;
            EXPECT_EQ(std::memcmp(e->runDecode, first->runDecode, sizeof e->runDecode), 0) << id;
        }
    }
    // D, E and F share their run codes.
    EXPECT_EQ(std::memcmp(find_vcid_struct(1252)->runCodes, find_vcid_struct(1251)->runCodes, 126), 0);
    EXPECT_EQ(std::memcmp(find_vcid_struct(1252)->runCodes, find_vcid_struct(1250)->runCodes, 126), 0);
}

TEST(ProfileTable, WeightMatrixGroups) {
    // Each group must hold identical luma and chroma matrices; rows shorter than 5 are zero-padded
    // and cut off the same way as above.
    const uint16_t groups[][5] = {{1235, 1271}, {1236, 1241, 1257}, {1237, 1253, 1259, 1273, 1274},
                                  {1238, 1272}, {1240, 1243}, {1242, 1254}, {1244, 1260}, {1252, 1258},
                                  {1239, 32768, 32769, 32770, 36864}, {1233, 32771, 32772, 32773}};
    for (const auto& group : groups) {
        const struct_vc_id* first = find_vcid_struct(group[0]);
        for (uint16_t id : group) {
            if (id == 0) break;
            const struct_vc_id* e = find_vcid_struct(id);
            // 256 bytes are 64 uint32 weights, the whole 8 by 8 matrix.
            EXPECT_EQ(std::memcmp(e->lumaWeights, first->lumaWeights, 256), 0) << id;
            EXPECT_EQ(std::memcmp(e->chromaWeights, first->chromaWeights, 256), 0) << id;
        }
    }
    const struct_vc_id* base = find_vcid_struct(1235);
    // 1256 and 1270 are kept out of the groups because they share 1235's luma matrix but not its
    // chroma matrix.
    for (uint16_t id : {1256, 1270}) {
        const struct_vc_id* e = find_vcid_struct(id);
        EXPECT_EQ(std::memcmp(e->lumaWeights, base->lumaWeights, 256), 0) << id;
        EXPECT_NE(std::memcmp(e->chromaWeights, base->chromaWeights, 256), 0) << id;
    }
    const uint32_t firstRow[8] = {32, 32, 32, 32, 33, 35, 38, 39};
    const uint32_t lastRow[8] = {41, 42, 41, 44, 50, 53, 60, 60};
    // Indices 0 to 7 are the first row of the 8 by 8 matrix and 56 to 63 its last.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(base->lumaWeights[i], firstRow[i]);
        EXPECT_EQ(base->lumaWeights[56 + i], lastRow[i]);
    }
    // Whatever the group, every entry's first weight in both matrices is 32.
    for (int i = 0; i < kProfileCount; ++i) {
        EXPECT_EQ(vc_id_table()[i].lumaWeights[0], 32u);
        EXPECT_EQ(vc_id_table()[i].chromaWeights[0], 32u);
    }
}

TEST(ProfileTable, AcceptedIds) {
    EXPECT_EQ(kAcceptedProfileCount, 20);
    // All 20 accepted IDs must also have a table entry; the reverse does not hold.
    for (uint32_t id : valid_comp_ids) {
        EXPECT_TRUE(IsAcceptedCompressionID(id));
        EXPECT_NE(find_vcid_struct(uint16_t(id)), nullptr) << id;
    }
    // Several of these IDs have table entries yet are refused. 66771 is refused because the check
    // takes the full 32 bits, even though its low 16 bits would find 1235.
    for (uint32_t id : {1254u, 1257u, 1233u, 1236u, 1239u, 1240u, 32768u, 36864u, 0u, 1245u, 66771u})
        EXPECT_FALSE(IsAcceptedCompressionID(id)) << id;
}

TEST(ProfileTable, ReferenceRecords) {
    EXPECT_EQ(find_riinfo_struct(1235), nullptr);
    const uint32_t bytes[5] = {1835008, 917504, 917504, 606208, 188416};
    // Only IDs 1270 to 1274 have reference records; bytes is indexed by id - 1270, so 1272 expects
    // 917504.
    for (uint16_t id = 1270; id <= 1274; ++id) {
        const VOG_RIInfo* info = find_riinfo_struct(id);
        ASSERT_NE(info, nullptr) << id;
        EXPECT_EQ(info->referenceMacroblocks, 8160u);
        EXPECT_EQ(info->referenceFrameBytes, bytes[id - 1270]);
    }
}

TEST(ProfileTable, CompletesResolutionIndependentEntries) {
    // The entry is copied, so completing it cannot alter the shared table.
    struct_vc_id e = *find_vcid_struct(1272);
    ASSERT_TRUE(CompleteResolutionIndependentEntry(e, 3840, 2160));
    EXPECT_EQ(e.width, 3840);
    EXPECT_EQ(e.height, 2160);
    // For 1272 at 3840 by 2160 the frame size and bit budget are derived from the picture size,
    // replacing the zeros the table holds.
    EXPECT_EQ(e.codedFrameBytes, 3641344u);
    EXPECT_EQ(PictureHeaderBytes(2160), 908u);
    EXPECT_EQ(e.bitBudget, 28689296u);

    e = *find_vcid_struct(1274);
    ASSERT_TRUE(CompleteResolutionIndependentEntry(e, 256, 120));
    // A tiny picture still yields at least 8192 bytes, rounded to a multiple of 4096.
    EXPECT_GE(e.codedFrameBytes, 8192u);
    EXPECT_EQ(e.codedFrameBytes % 4096, 0u);

    struct_vc_id fixed = *find_vcid_struct(1235);
    // A fixed-raster entry returns success but keeps its table geometry.
    ASSERT_TRUE(CompleteResolutionIndependentEntry(fixed, 64, 64));
    EXPECT_EQ(fixed.width, 1920) << "fixed-raster entries keep their own geometry";

    struct_vc_id orphan = *find_vcid_struct(1254);  // flag 0 without a reference record
    EXPECT_FALSE(CompleteResolutionIndependentEntry(orphan, 1920, 1080));
}

TEST(ProfileTable, HeaderBytesByHeight) {
    // Heights up to 1080 give 640 bytes. The 1081 value, written as 368 + 4 × 68, is also 640, so
    // the two rules meet at the boundary. 2160 gives 908, which is 368 + 4 × 135.
    EXPECT_EQ(PictureHeaderBytes(120), 640u);
    EXPECT_EQ(PictureHeaderBytes(1080), 640u);
    EXPECT_EQ(PictureHeaderBytes(1081), 368u + 4u * 68u);
    EXPECT_EQ(PictureHeaderBytes(2160), 908u);
}

TEST(CompInfo, RecordsAndSearch) {
    // CompInfo records exist for 1254 and 1257 even though those IDs are not accepted, while 1233
    // and 32768 have none.
    EXPECT_NE(FindCompInfo(1254), nullptr);
    EXPECT_NE(FindCompInfo(1257), nullptr);
    EXPECT_EQ(FindCompInfo(1233), nullptr);
    EXPECT_EQ(FindCompInfo(32768), nullptr);

    const CompInfo_t* r1244 = FindCompInfo(1244);
    EXPECT_STREQ(r1244->profileName, "VogHD-TR");
    // 1244 and 1258 store a frame width that differs from their coded width, which matches the
    // table's width.
    EXPECT_EQ(r1244->frameWidth, 1920u);
    EXPECT_EQ(r1244->codedWidth, 1440u);
    EXPECT_EQ(FindCompInfo(1258)->frameWidth, 1280u);
    EXPECT_EQ(FindCompInfo(1258)->codedWidth, 960u);
    EXPECT_STREQ(FindCompInfo(1258)->familyName, "Vog100");

    const CompInfo_t* r1235 = FindCompInfo(1235);
    EXPECT_EQ(r1235->bitRate, 220000000u);
    EXPECT_EQ(r1235->rasterKind, 64u);
    EXPECT_EQ(r1235->wordMax, 0x7FFFFFFFu);
    EXPECT_EQ(r1235->word32, 32u);

    const CompInfo_t* r1260 = FindCompInfo(1260);
    EXPECT_EQ(r1260->fieldsPerFrame, 2u);
    EXPECT_EQ(r1260->scan, 2u);
    EXPECT_EQ(r1260->firstActiveLine2, 584u);

    // This holds for every record: active and coded heights equal the lines per field, and the
    // active width equals the frame width.
    for (int i = 0; i < kCompInfoCount; ++i) {
        const CompInfo_t& c = HDCompInfo()[i];
        EXPECT_EQ(c.activeHeight, c.linesPerField) << c.compressionID;
        EXPECT_EQ(c.codedHeight, c.linesPerField) << c.compressionID;
        EXPECT_EQ(c.activeWidth, c.frameWidth) << c.compressionID;
    }
}

TEST(CompInfo, CompletesResolutionIndependentCopies) {
    CompInfo_t c;
    // For a resolution-independent ID, every width and height field takes the picture size passed
    // in.
    ASSERT_TRUE(MakeCompInfo(1270, 4096, 2160, false, c));
    EXPECT_EQ(c.frameWidth, 4096u);
    EXPECT_EQ(c.activeWidth, 4096u);
    EXPECT_EQ(c.codedWidth, 4096u);
    EXPECT_EQ(c.linesPerField, 2160u);
    EXPECT_EQ(c.activeHeight, 2160u);
    EXPECT_EQ(c.codedHeight, 2160u);
    EXPECT_EQ(c.rasterKind, 2048u);
    EXPECT_EQ(c.bitDepthCode, kBitDepthCode10);

    // The bool argument selects the 12-bit code only for 1270 and 1271; 1272 keeps its table depth
    // of 8.
    ASSERT_TRUE(MakeCompInfo(1271, 1920, 1080, true, c));
    EXPECT_EQ(c.bitDepthCode, kBitDepthCode12);
    ASSERT_TRUE(MakeCompInfo(1272, 1920, 1080, true, c));
    EXPECT_EQ(c.bitDepthCode, kBitDepthCode8) << "only 1270 and 1271 code 12 bits";

    // For fixed raster 1235 the picture size and the bool are both ignored, so the width stays
    // 1920 and the depth stays 10.
    ASSERT_TRUE(MakeCompInfo(1235, 64, 64, true, c));
    EXPECT_EQ(c.frameWidth, 1920u) << "fixed rasters ignore the picture size";
    EXPECT_EQ(c.bitDepthCode, kBitDepthCode10);
    // 1233 has a table entry but no CompInfo record, so the copy fails.
    EXPECT_FALSE(MakeCompInfo(1233, 64, 64, false, c));
}

}  // namespace
