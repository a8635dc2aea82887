/*
 * Checks the frame-level entries of the SDK: the compressed-buffer budget for each compression ID
 * and raster, reading picture information from a frame's first header, and writing and reading the
 * user-data area of each picture. MakeFrame builds a zeroed buffer and places big-endian fields at
 * fixed header offsets, so the info and user-data tests hold only while those offsets match what
 * the SDK reads. The user-data tests write through VOG_SetUserData and read back through
 * VOG_GetUserData on the same buffer. The refusal tests check each error code and that the bytes
 * they inspect are left unchanged.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "VOG_SDK.h"

namespace frame_info_test {

// For IDs whose budget does not depend on the raster, width and height are 0. A 0 answer means the
// entry gives no budget for that ID or raster. A width of 65536, or a height beyond 16 bits,
// answers 0, while 65535x65535 still yields a size that fits in 32 bits. Note that 1271 at
// 1920x1080 gets 917504, the same fixed budget as 1235.
TEST(CompressedBufferSize, FrameBudgets) {
    const struct {
        uint32_t id, width, height, expected;
    } cases[] = {
        {1235, 0, 0, 917504},   {1238, 0, 0, 917504},    {1241, 0, 0, 917504},   {1243, 0, 0, 917504},
        {1237, 0, 0, 606208},   {1242, 0, 0, 606208},    {1244, 0, 0, 606208},   {1250, 0, 0, 458752},
        {1251, 0, 0, 458752},   {1252, 0, 0, 303104},    {1253, 0, 0, 188416},   {1256, 0, 0, 1835008},
        {1258, 0, 0, 212992},   {1259, 0, 0, 417792},    {1260, 0, 0, 417792},
        {1254, 0, 0, 0},        {1257, 0, 0, 0},         {1233, 0, 0, 0},        {32768, 0, 0, 0},
        {1271, 3840, 2160, 3641344}, {1270, 3840, 2160, 7286784}, {1273, 4096, 2160, 2568192},
        {1272, 1280, 720, 405504},   {1274, 256, 120, 8192},      {1271, 1920, 1080, 917504},
        {1272, 3840, 2160, 3641344}, {1274, 0, 0, 8192},
        {1271, 65536, 1080, 0},      {1271, 1920, 0xFFFFFFFF, 0},  // beyond 16 bits
        {1271, 65535, 65535, 1886416896u},                          // largest picture, no wrap
    };
    for (const auto& c : cases) {
        VOG_CompressedParams_t p;
        // The trailing 1 and 8 land in colorVolume and bitDepth, the RI maker's argument order
        // that interface_test confirms.
        VOG_MakeCompressedParamsRI(&p, c.id, c.width, c.height, 1, 8);
        // The ID and raster in the message identify the failing row.
        EXPECT_EQ(VOG_GetCompressedBufferSize(&p), c.expected) << c.id << " " << c.width << "x" << c.height;
    }
}

// The size entry can only report a refusal as a zero byte count, so it answers 0 both for a record
// whose size field is not the 24 the makers store and for a null record.
TEST(CompressedBufferSize, BadRecordAnswersZero) {
    VOG_CompressedParams_t p;
    VOG_MakeCompressedParamsHD(&p, 1235);
    p.size = 20;
    EXPECT_EQ(VOG_GetCompressedBufferSize(&p), 0u);
    EXPECT_EQ(VOG_GetCompressedBufferSize(nullptr), 0u);
}

// A synthetic frame whose first picture header carries the fields the
// information and user-data entries read.
std::vector<uint8_t> MakeFrame(size_t size, uint32_t id, uint16_t width, uint16_t lines, uint8_t depthByte,
                               uint8_t interlaceByte, uint8_t volumeByte) {
    // Every byte MakeFrame does not set stays zero, so any other header field the SDK reads sees
    // zero.
    std::vector<uint8_t> f(size, 0);
    // The line count and width go high byte first at 0x18 and 0x1A, and the ID takes four
    // big-endian bytes at 0x28.
    f[0x18] = uint8_t(lines >> 8);
    f[0x19] = uint8_t(lines);
    f[0x1A] = uint8_t(width >> 8);
    f[0x1B] = uint8_t(width);
    f[0x21] = depthByte;
    f[0x22] = interlaceByte;
    f[0x28] = uint8_t(id >> 24);
    f[0x29] = uint8_t(id >> 16);
    f[0x2A] = uint8_t(id >> 8);
    f[0x2B] = uint8_t(id);
    f[0x2C] = volumeByte;
    // Byte 0x5F holds the user-data label that the user-data tests read back, and it starts at 1.
    // The 45-byte frames used by the info tests are too short to have it.
    if (size > 0x5F) f[0x5F] = 1;
    return f;
}

TEST(InfoFromCompressedFrame, ReadsTheFirstHeader) {
    const struct {
        uint32_t id;
        uint16_t width, lines;
        uint8_t depthByte, interlaceByte, volumeByte;
        int32_t status;
        uint32_t bitDepth, volumeFlag;
        unsigned long chroma, scan;
    } cases[] = {
        {1241, 1920, 540, 0x58, 0x8C, 0x00, 0, 10, 1, 1, 1},
        {1235, 1920, 1080, 0x58, 0x88, 0x80, 0, 10, 1, 1, 2},
        {1270, 3840, 2160, 0x78, 0x88, 0xC6, 0, 12, 32, 2, 2},
        {1270, 3840, 2160, 0x38, 0x88, 0xA5, 0, 8, 0, 4, 2},
        {1256, 1920, 1080, 0x58, 0x88, 0xE3, 0, 10, 8, 0, 2},
        {1272, 1280, 720, 0xF8, 0x88, 0x87, 0, 0, 32, 1, 2},
        {1257, 1920, 540, 0x58, 0x8C, 0x42, -1001, 10, 4, 2, 1},
        {66771, 1920, 1080, 0x58, 0x88, 0x80, -1001, 10, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // 45 bytes is the shortest frame the entry accepts; Refusals shows that 44 answers -1003.
        const auto frame = MakeFrame(45, c.id, c.width, c.lines, c.depthByte, c.interlaceByte, c.volumeByte);
        VOG_CompressedParams_t info;
        // The 0xEE fill, and the 99s below, prove that every compared field was actually written
        // by the entry.
        std::memset(&info, 0xEE, sizeof info);
        // The size must be restored after the fill because the entry checks it; 34 answers -1010
        // in Refusals.
        info.size = 24;
        unsigned long chroma = 99, scan = 99;
        // Rows answering -1001 (IDs 1257 and 66771) still expect every field filled, so the ID is
        // judged only after the record has been written.
        EXPECT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), frame.size(), &info, &chroma, &scan), c.status);
        EXPECT_EQ(info.size, 24u);
        EXPECT_EQ(info.compressionID, c.id);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.lines);
        EXPECT_EQ(info.bitDepth, c.bitDepth);
        EXPECT_EQ(info.colorVolume, c.volumeFlag);
        EXPECT_EQ(chroma, c.chroma);
        EXPECT_EQ(scan, c.scan);
        // The chroma and scan outputs are optional; passing null for them leaves the status
        // unchanged.
        EXPECT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), frame.size(), &info, nullptr, nullptr), c.status);
    }
}

TEST(InfoFromCompressedFrame, Refusals) {
    const auto frame = MakeFrame(45, 1235, 1920, 1080, 0x58, 0x88, 0x80);
    VOG_CompressedParams_t info;
    VOG_MakeCompressedParamsHD(&info, 0);
    // At 44 bytes the call is refused, and the 0 the HD maker stored in compressionID survives.
    EXPECT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), 44, &info, nullptr, nullptr), -1003);
    EXPECT_EQ(info.compressionID, 0u) << "nothing is written before the checks pass";
    EXPECT_EQ(VOG_GetInfoFromCompressedFrame(nullptr, 45, &info, nullptr, nullptr), -1005);
    EXPECT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), 45, nullptr, nullptr, nullptr), -1005);
    // 34 is the size the uncompressed record's maker stores, so the compressed-record entry
    // rejects it as a version mismatch.
    info.size = 34;
    EXPECT_EQ(VOG_GetInfoFromCompressedFrame(frame.data(), 45, &info, nullptr, nullptr), -1010);
}

TEST(UserData, WrittenIntoEveryPictureOfTheFrame) {
    const uint8_t payload[5] = {1, 2, 3, 4, 5};
    // 917504 is the 1241 budget from FrameBudgets. The second picture header is expected at its
    // half, 458752.
    auto frame = MakeFrame(917504, 1241, 1920, 540, 0x58, 0x8C, 0);
    // The second area is pre-filled with 0xAA so the test can show that the whole 260-byte area is
    // cleared, not just the payload bytes.
    std::memset(frame.data() + 458752 + 0x60, 0xAA, 260);
    ASSERT_EQ(VOG_SetUserData(frame.data(), frame.size(), 9, payload, sizeof payload), 0);
    for (size_t start : {size_t(0), size_t(458752)}) {
        // Label 9 yields 0x91 in both headers, even though MakeFrame wrote nothing at the second
        // one.
        EXPECT_EQ(frame[start + 0x5F], 0x91);
        EXPECT_EQ(std::memcmp(frame.data() + start + 0x60, payload, 5), 0);
        for (size_t i = 5; i < 260; ++i) ASSERT_EQ(frame[start + 0x60 + i], 0) << start << " " << i;
    }
    // The byte right after the 260-byte area keeps its zero.
    EXPECT_EQ(frame[0x60 + 260], 0) << "nothing beyond the area";

    auto single = MakeFrame(417792, 1260, 1440, 1080, 0x38, 0x8C, 0x80);
    // 208896 is half of the 1260 budget of 417792. The 0x33 marker there must survive, showing
    // that one header is written for this ID.
    single[208896 + 0x5F] = 0x33;  // a one-picture frame has no second header
    ASSERT_EQ(VOG_SetUserData(single.data(), single.size(), 2, payload, 5), 0);
    // Label 2 yields 0x21.
    EXPECT_EQ(single[0x5F], 0x21);
    EXPECT_EQ(single[208896 + 0x5F], 0x33);

    uint8_t back[300];
    unsigned long label = 0;
    std::memset(back, 0xCC, sizeof back);
    ASSERT_EQ(VOG_GetUserData(frame.data(), frame.size(), &label, back, 300), 0);
    EXPECT_EQ(label, 9u);
    EXPECT_EQ(std::memcmp(back, payload, 5), 0);
    EXPECT_EQ(back[259], 0);
    // back[259] is zeroed because the whole area is copied. back[260] keeps 0xCC although the
    // caller offered 300 bytes.
    EXPECT_EQ(back[260], 0xCC) << "at most 260 bytes are copied";
}

// A frame budget past 2^31 bytes (a resolution-independent profile at a
// huge raster) in a sparse mapping of exactly the budget, followed by an
// inaccessible page: the entry must write its header bytes and stop there.
TEST(UserData, BudgetPast2GiBWritesNothingBeyondTheFrame) {
    VOG_CompressedParams_t p;
    // A 49456x49456 raster at 10 bits pushes the 1270 budget past 2^31 bytes.
    VOG_MakeCompressedParamsRI(&p, 1270, 49456, 49456, 1, 10);
    const size_t budget = VOG_GetCompressedBufferSize(&p);
    ASSERT_GT(budget, size_t(1) << 31);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // Because the budget is a whole number of pages, the guard page starts exactly at the frame's
    // end.
    ASSERT_EQ(budget % page, 0u);
    // MAP_NORESERVE backs only the pages that are touched, so the test needs little real memory.
    void* map = mmap(nullptr, budget + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                     -1, 0);
    if (map == MAP_FAILED) GTEST_SKIP() << "no address space for a sparse mapping of " << budget << " bytes";
    uint8_t* frame = static_cast<uint8_t*>(map);
    ASSERT_EQ(mprotect(frame + budget, page, PROT_NONE), 0);  // any write past the frame faults

    // 0x60 bytes reach past the label byte at 0x5F, so MakeFrame sets it.
    const auto header = MakeFrame(0x60, 1270, 49456, 49456, 0x58, 0x88, 0x80);
    std::memcpy(frame, header.data(), header.size());
    const uint8_t payload[4] = {4, 3, 2, 1};
    EXPECT_EQ(VOG_SetUserData(frame, budget, 5, payload, sizeof payload), 0);
    // Label 5 yields 0x51, and the write stops at the first header without faulting on the guard
    // page.
    EXPECT_EQ(frame[0x5F], 0x51);
    EXPECT_EQ(std::memcmp(frame + 0x60, payload, 4), 0);
    // Even beyond 2^31, a length one byte short of the budget is refused.
    EXPECT_EQ(VOG_SetUserData(frame, budget - 1, 5, payload, sizeof payload), -1003);
    munmap(map, budget + page);
}

TEST(UserData, LabelZeroClearsAndReadsAsNone) {
    auto frame = MakeFrame(917504, 1235, 1920, 1080, 0x58, 0x88, 0x80);
    std::memset(frame.data() + 0x60, 0x77, 260);
    frame[0x5F] = 0x51;
    // Label 0 with no payload is accepted; it resets byte 0x5F to 0x01 and zeroes the area.
    ASSERT_EQ(VOG_SetUserData(frame.data(), frame.size(), 0, nullptr, 0), 0);
    EXPECT_EQ(frame[0x5F], 0x01);
    for (int i = 0; i < 260; ++i) ASSERT_EQ(frame[0x60 + i], 0);

    const uint8_t payload[3] = {7, 8, 9};
    // Label 0 with a payload is also accepted, but the read below copies nothing, since label 0
    // reads as no user data.
    ASSERT_EQ(VOG_SetUserData(frame.data(), frame.size(), 0, payload, 3), 0);
    uint8_t back[3] = {0, 0, 0};
    unsigned long label = 99;
    ASSERT_EQ(VOG_GetUserData(frame.data(), frame.size(), &label, back, 3), 0);
    EXPECT_EQ(label, 0u);
    EXPECT_EQ(back[0], 0) << "label 0 means no user data";
}

TEST(UserData, MetadataFlagReadsAsHighLabel) {
    auto frame = MakeFrame(96, 1235, 1920, 1080, 0x58, 0x88, 0x80);
    frame[0x5F] = 0x81;
    unsigned long label = 0;
    // A null destination with length 0 is accepted when only the label is wanted.
    ASSERT_EQ(VOG_GetUserData(frame.data(), frame.size(), &label, nullptr, 0), 0);
    // With byte 0x5F at 0x81, the label reads as 8 or more.
    EXPECT_GE(label, 8u);
}

TEST(UserData, Refusals) {
    const uint8_t payload[4] = {1, 2, 3, 4};
    auto frame = MakeFrame(917504, 1235, 1920, 1080, 0x58, 0x88, 0x80);
    uint8_t* f = frame.data();
    const unsigned long n = frame.size();
    // Label 16 answers -1007, while labels up to 9 are accepted above.
    EXPECT_EQ(VOG_SetUserData(f, n, 16, payload, 4), -1007);
    // 261 bytes is one more than the 260-byte area.
    EXPECT_EQ(VOG_SetUserData(f, n, 1, payload, 261), -1008);
    EXPECT_EQ(VOG_SetUserData(f, n, 1, nullptr, 4), -1005);
    EXPECT_EQ(VOG_SetUserData(nullptr, n, 1, payload, 4), -1005);
    // The write needs the full 917504-byte budget; both 44 bytes and one byte less are refused.
    EXPECT_EQ(VOG_SetUserData(f, 44, 1, payload, 4), -1003);
    EXPECT_EQ(VOG_SetUserData(f, n - 1, 1, payload, 4), -1003) << "one byte short of the budget";
    EXPECT_EQ(frame[0x5F], 1) << "refusals write nothing";
    auto test = MakeFrame(917504, 1257, 1920, 540, 0x58, 0x8C, 0);
    // 1257 has no budget in FrameBudgets, and writing to its frame answers -1001.
    EXPECT_EQ(VOG_SetUserData(test.data(), test.size(), 1, payload, 4), -1001);

    uint8_t back[8];
    // 95 bytes stop before the label byte at 0x5F.
    EXPECT_EQ(VOG_GetUserData(f, 95, nullptr, back, 8), -1003);
    frame[0x5F] = 0x31;
    // With label 3 set, the read needs the frame to cover the 8 requested bytes after 0x60. So 104
    // (0x60 plus 8) passes and 100 does not.
    EXPECT_EQ(VOG_GetUserData(f, 100, nullptr, back, 8), -1003);
    EXPECT_EQ(VOG_GetUserData(f, 104, nullptr, back, 8), 0);
    EXPECT_EQ(VOG_GetUserData(nullptr, 104, nullptr, back, 8), -1005);
}

}  // namespace
