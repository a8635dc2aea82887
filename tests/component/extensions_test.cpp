// The image-description extensions byte for byte, and the look-up of the
// last large-enough extension of a type.
#include <gtest/gtest.h>

#include <vector>

#include "ComponentFixture.h"
#include "extensions/Extensions.h"
#include "settings/CodecSettings.h"

using namespace host;
using component_test::BytesOf;
using component_test::HandleWithBytes;

namespace extensions_test {

using Bytes = std::vector<uint8_t>;

// Returns the bytes of the first extension of the given type, or an empty vector when the
// description has none of that type.
Bytes ExtensionBytes(const ImageDescription& description, OSType type) {
    for (const ImageDescriptionExtension& extension : description.extensions) {
        if (extension.type == type) return extension.bytes;
    }
    return {};
}

// 1270 is 0x04F6, so the ID sits big-endian in bytes 4 to 7.
TEST(Extensions, ProfileExtensionForEveryProfile) {
    // version "0001", ID, 2 for 1270, 3 for 1270/1271 else 1, 16-bit 1 for 1270, six zeros.
    const std::vector<std::pair<uint32_t, Bytes>> expected = {
        {1270, {'0', '0', '0', '1', 0, 0, 0x04, 0xF6, 0, 0, 0, 2, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0, 0, 0}},
        {1271, {'0', '0', '0', '1', 0, 0, 0x04, 0xF7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1272, {'0', '0', '0', '1', 0, 0, 0x04, 0xF8, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1273, {'0', '0', '0', '1', 0, 0, 0x04, 0xF9, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1274, {'0', '0', '0', '1', 0, 0, 0x04, 0xFA, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [id, bytes] : expected) {
        const auto built = tarn::ProfileExtension(id);
        EXPECT_EQ(Bytes(built.begin(), built.end()), bytes) << id;
    }
}

// Any value other than 0 gives video levels, word 1; 0 gives full range, word 2. The value 7
// checks that an unexpected value falls to video.
TEST(Extensions, LevelsAndAlphaExtensions) {
    const auto video = tarn::LevelsExtension(1);
    const auto full = tarn::LevelsExtension(0);
    const auto other = tarn::LevelsExtension(7);
    EXPECT_EQ(Bytes(video.begin(), video.end()),
              Bytes({'Q', 'l', 'v', 'l', '0', '0', '0', '1', 0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(full.begin(), full.end()), Bytes({'Q', 'l', 'v', 'l', '0', '0', '0', '1', 0, 0, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(other.begin(), other.end()), Bytes(video.begin(), video.end()));
    // A mask extension is twenty bytes: type, version, the word 1, the alpha four-char code, and
    // four zero bytes.
    const auto frame = tarn::AlphaExtension(FourCC("Tqvc"));
    const auto raw = tarn::AlphaExtension(FourCC("Qrw8"));
    EXPECT_EQ(Bytes(frame.begin(), frame.end()),
              Bytes({'Q', 'm', 's', 'k', '0', '0', '0', '1', 0, 0, 0, 1, 'T', 'q', 'v', 'c', 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(raw.begin(), raw.end()),
              Bytes({'Q', 'm', 's', 'k', '0', '0', '0', '1', 0, 0, 0, 1, 'Q', 'r', 'w', '8', 0, 0, 0, 0}));
}

// Thirty descriptions (5 profiles × 3 alpha modes × 2 level settings). Each must get the levels
// extension first, a mask only when alpha is non-zero, and the profile extension last.
TEST(Extensions, AddedInOrderForEachProfileAndAlphaMode) {
    for (uint32_t profile = 1; profile <= 5; ++profile) {
        for (uint32_t alpha : {0u, uint32_t(FourCC("Tqvc")), uint32_t(FourCC("Qrw8"))}) {
            for (uint32_t levels : {0u, 1u}) {
                SCOPED_TRACE(testing::Message() << profile << " " << alpha << " " << levels);
                ImageDescription description;
                tarn::AddTarnExtensions(&description, {FourCC("TARN"), 1, levels, profile, alpha});
                std::vector<OSType> order;
                for (const auto& extension : description.extensions) order.push_back(extension.type);
                if (alpha) {
                    EXPECT_EQ(order, (std::vector<OSType>{FourCC("Qlvl"), FourCC("Qmsk"), FourCC("Qprf")}));
                    const auto mask = tarn::AlphaExtension(alpha);
                    EXPECT_EQ(ExtensionBytes(description, FourCC("Qmsk")), Bytes(mask.begin(), mask.end()));
                } else {
                    EXPECT_EQ(order, (std::vector<OSType>{FourCC("Qlvl"), FourCC("Qprf")}));
                }
                // The profile index picks the resArray row whose compression ID is written into
                // the profile extension.
                const auto profileBytes = tarn::ProfileExtension(uint32_t(resArray[profile].compressionID));
                EXPECT_EQ(ExtensionBytes(description, FourCC("Qprf")), Bytes(profileBytes.begin(), profileBytes.end()));
                // Byte 11 is the low byte of the levels word: 1 when levels is non-zero, 2 when it
                // is 0.
                EXPECT_EQ(ExtensionBytes(description, FourCC("Qlvl"))[11], levels ? 1 : 2);
            }
        }
    }
}

// Profile index 0 is outside the 1 to 5 rows tried above and is written as 1270.
TEST(Extensions, AnOutOfRangeProfileWritesTheFirstProfile) {
    ImageDescription description;
    tarn::AddTarnExtensions(&description, {FourCC("TARN"), 1, 1, 0, 0});
    EXPECT_EQ(ReadBE32(&ExtensionBytes(description, FourCC("Qprf"))[4]), 1270u);
}

// First counts the allocations in a clean run, then fails each one in turn. Each run must keep
// exactly two extensions, with one left out, and must leak no block.
TEST(Extensions, AnExtensionThatCannotBeAllocatedIsLeftOut) {
    // Each extension costs a handle and an add: fail the alpha handle.
    const long live = LiveBlocks();
    ImageDescription description;
    // The counter is reset so perRun counts only the single unfailed call below.
    ResetAllocationAttempts();
    tarn::AddTarnExtensions(&description, {FourCC("TARN"), 1, 1, 2, FourCC("Tqvc")});
    const long perRun = AllocationAttempts();
    for (long step = 0; step < perRun; ++step) {
        ImageDescription partial;
        InjectAllocationFailure(step);
        tarn::AddTarnExtensions(&partial, {FourCC("TARN"), 1, 1, 2, FourCC("Tqvc")});
        ClearAllocationFailure();
        EXPECT_EQ(partial.extensions.size(), 2u) << step;
        EXPECT_EQ(LiveBlocks(), live);
    }
}

class LoadMyExtensionTest : public testing::Test {
protected:
    void Add(OSType type, const Bytes& bytes) {
        Handle handle = HandleWithBytes(bytes);
        ASSERT_EQ(AddImageDescriptionExtension(&description_, handle, type), noErr);
        DisposeHandle(handle);
    }
    ImageDescription description_;
};

// Three Qlvl extensions of 16, 20 and 12 bytes. A minimum of 16 or 17 returns the 20-byte one,
// because the 12-byte one is too small. A minimum of 21 finds none, and a minimum of 0 returns the
// last, the 12-byte one.
TEST_F(LoadMyExtensionTest, TheLastLargeEnoughExtensionIsReturned) {
    Add(FourCC("Qlvl"), Bytes(16, 1));
    Add(FourCC("Qlvl"), Bytes(20, 2));
    Add(FourCC("Qlvl"), Bytes(12, 3));
    Add(FourCC("Qprf"), Bytes(24, 4));
    const long live = LiveBlocks();
    Handle found = LoadMyExtension(&description_, FourCC("Qlvl"), kExtensionVersion0001, 16);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(BytesOf(found), Bytes(20, 2));
    DisposeHandle(found);
    found = LoadMyExtension(&description_, FourCC("Qlvl"), 0, 17);
    EXPECT_EQ(BytesOf(found), Bytes(20, 2));
    DisposeHandle(found);
    EXPECT_EQ(LoadMyExtension(&description_, FourCC("Qlvl"), 0, 21), nullptr);
    found = LoadMyExtension(&description_, FourCC("Qlvl"), 0, 0);
    EXPECT_EQ(BytesOf(found), Bytes(12, 3));
    DisposeHandle(found);
    EXPECT_EQ(LoadMyExtension(&description_, FourCC("Qmsk"), 0, 16), nullptr);
    EXPECT_EQ(LiveBlocks(), live);  // every handle not returned was disposed of
}

// Each extension is read at the size given here: a 16-byte mask is accepted at 16, a 23-byte
// profile is refused at 24, and a 12-byte levels extension is refused at 16.
TEST_F(LoadMyExtensionTest, ReadersMinimumSizes) {
    Add(FourCC("Qmsk"), Bytes(16, 5));  // exactly 16 bytes: accepted by the reader
    Handle mask = LoadMyExtension(&description_, FourCC("Qmsk"), kExtensionVersion0001, 16);
    EXPECT_NE(mask, nullptr);
    DisposeHandle(mask);
    Add(FourCC("Qprf"), Bytes(23, 5));
    EXPECT_EQ(LoadMyExtension(&description_, FourCC("Qprf"), kExtensionVersion0001, 24), nullptr);
    Add(FourCC("Qlvl"), Bytes(12, 5));
    EXPECT_EQ(LoadMyExtension(&description_, FourCC("Qlvl"), kExtensionVersion0001, 16), nullptr);
}

// Fetches run in the order the extensions were added. When the first fetch fails, the second is
// still returned; when the second fails, the first, already found, stands. A null description
// returns nullptr.
TEST_F(LoadMyExtensionTest, FailedFetchesAreSkipped) {
    Add(FourCC("Qlvl"), Bytes(16, 1));
    Add(FourCC("Qlvl"), Bytes(16, 2));
    InjectAllocationFailure(0);  // the first fetch fails
    Handle found = LoadMyExtension(&description_, FourCC("Qlvl"), 0, 16);
    ClearAllocationFailure();
    EXPECT_EQ(BytesOf(found), Bytes(16, 2));
    DisposeHandle(found);
    InjectAllocationFailure(1);  // the second fetch fails
    found = LoadMyExtension(&description_, FourCC("Qlvl"), 0, 16);
    ClearAllocationFailure();
    EXPECT_EQ(BytesOf(found), Bytes(16, 1));
    DisposeHandle(found);
    EXPECT_EQ(LoadMyExtension(nullptr, FourCC("Qlvl"), 0, 16), nullptr);
}

// The readers that must not take a failed copy for an absent extension:
// absent is noErr with nothing found; a fetch that runs out of memory is
// memFullErr, whichever extension it hits, with nothing found and nothing kept.
TEST_F(LoadMyExtensionTest, FindExtensionTellsAnAbsentExtensionFromAFailedFetch) {
    Add(FourCC("Qlvl"), Bytes(16, 1));
    Add(FourCC("Qlvl"), Bytes(16, 2));
    const long live = LiveBlocks();
    // A non-null value is planted so the test can see FindExtension clear it.
    Handle found = reinterpret_cast<Handle>(&found);
    EXPECT_EQ(tarn::FindExtension(&description_, FourCC("Qmsk"), 16, &found), noErr);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(tarn::FindExtension(&description_, FourCC("Qlvl"), 17, &found), noErr);
    EXPECT_EQ(found, nullptr);
    // Unlike LoadMyExtension, a failed fetch of either extension is reported as memFullErr instead
    // of being skipped, with nothing found and no block left alive.
    for (long fail : {0L, 1L}) {
        found = reinterpret_cast<Handle>(&found);
        InjectAllocationFailure(fail);
        EXPECT_EQ(tarn::FindExtension(&description_, FourCC("Qlvl"), 16, &found), memFullErr) << fail;
        ClearAllocationFailure();
        EXPECT_EQ(found, nullptr) << fail;
        EXPECT_EQ(LiveBlocks(), live) << fail;
    }
    // Without a failure the later of the two equal-size extensions is found.
    ASSERT_EQ(tarn::FindExtension(&description_, FourCC("Qlvl"), 16, &found), noErr);
    EXPECT_EQ(BytesOf(found), Bytes(16, 2));
    DisposeHandle(found);
}

TEST(Extensions, AWrittenDescriptionReadsBack) {
    ImageDescription description;
    // Profile index 2 is written as 1271, and levels 0 as the word 2 in bytes 8 to 11, which is
    // why only the low 16 bits are compared.
    tarn::AddTarnExtensions(&description, {FourCC("TARN"), 1, 0, 2, FourCC("Qrw8")});
    Handle profile = LoadMyExtension(&description, FourCC("Qprf"), kExtensionVersion0001, 24);
    Handle levels = LoadMyExtension(&description, FourCC("Qlvl"), kExtensionVersion0001, 16);
    Handle mask = LoadMyExtension(&description, FourCC("Qmsk"), kExtensionVersion0001, 16);
    ASSERT_TRUE(profile && levels && mask);
    EXPECT_EQ(ReadBE32(*profile + 4), 1271u);
    EXPECT_EQ(ReadBE32(*levels + 8) & 0xFFFF, 2u);
    EXPECT_EQ(ReadBE32(*mask + 12), FourCC("Qrw8"));
    DisposeHandle(profile);
    DisposeHandle(levels);
    DisposeHandle(mask);
}

}  // namespace
