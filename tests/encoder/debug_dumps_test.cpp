// The encoder's debugging dumps, each run inside a scratch directory of its
// own: what they append to their fixed files, and the coefficient reader's
// handling of missing, short and out-of-range input.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encoder/HDEncMainBody.h"
#include "encoder/InputFormatAndFDCTRes.h"

namespace debug_dumps_test {

// Makes a fresh directory the working directory; puts the old one back and
// removes the directory and everything in it on the way out.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char old[PATH_MAX];
        if (getcwd(old, sizeof old) == nullptr) return;
        previous_ = old;
        char name[] = "/tmp/vog_dumps_XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        path_ = name;
        entered_ = chdir(name) == 0;
    }
    ~ScratchDirectory() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
        if (path_.empty()) return;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
            }
            closedir(d);
        }
        rmdir(path_.c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    bool Entered() const { return entered_; }
    const std::string& Path() const { return path_; }

private:
    std::string previous_, path_;
    bool entered_ = false;
};

std::vector<char> FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const char* name) { return access(name, F_OK) == 0; }

template <typename T>
std::vector<T> FileValues(const char* name) {
    const std::vector<char> bytes = FileBytes(name);
    std::vector<T> v(bytes.size() / sizeof(T));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(T));
    return v;
}

constexpr size_t kMB = 768;  // values of one 12-block macroblock
constexpr long kFrameBytes = 12533760;

vog::InputFormatAndFDCTRes InputHandler() {
    return vog::InputFormatAndFDCTRes(DF_COMPONENT_8BIT, DF_COLORSPACE_YCBCR_709, 0, 8, false,
                                      vog::kCompressionStandard, vog::kSourceProgressive, 256, 128, 0);
}

std::vector<short> Pattern(size_t count, int seed) {
    std::vector<short> v(count);
    for (size_t i = 0; i < count; ++i) v[i] = short(int(i * 37 + seed * 1009) % 65536 - 32768);
    return v;
}

TEST(EncoderDumps, CoefficientRowsAreAppendedToTheirFile) {
    ScratchDirectory dir;
    ASSERT_TRUE(dir.Entered());
    vog::InputFormatAndFDCTRes handler = InputHandler();
    handler.DumpCoefs(nullptr, 2);
    std::vector<short> first = Pattern(2 * kMB, 1), second = Pattern(kMB, 2);
    handler.DumpCoefs(first.data(), 0);
    handler.DumpCoefs(first.data(), -1);
    EXPECT_FALSE(Exists("dctCoefs.dat"));
    handler.DumpCoefs(first.data(), 2);
    handler.DumpCoefs(second.data(), 1);
    std::vector<short> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(FileValues<short>("dctCoefs.dat"), expected);
}

// One test for every reading: the open file and the frame number are
// process-wide, and every frame's last call moves the frame on.
TEST(EncoderDumps, CoefficientReaderReadsFrameByFrameAndRefusesMissingOrShortInput) {
    ScratchDirectory dir;
    ASSERT_TRUE(dir.Entered());
    vog::InputFormatAndFDCTRes handler = InputHandler();
    constexpr short kGuard = 0x5A5A;
    std::vector<short> buffer(2 * kMB + 64, kGuard);
    auto guardsHeld = [&](size_t from) {
        for (size_t i = from; i < buffer.size(); ++i)
            if (buffer[i] != kGuard) return false;
        return true;
    };

    // Frame 0, no file: nothing read, nothing written.
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 2, 0, 2), -1);
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 2, 1, 2), -1);
    EXPECT_TRUE(guardsHeld(0));

    // Frame 1 holds three macroblocks at its place in the file.
    const std::vector<short> frame1 = Pattern(3 * kMB, 7);
    {
        std::FILE* f = std::fopen("yuvDCTCoefs.dat", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, kFrameBytes, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(frame1.data(), sizeof(short), frame1.size(), f), frame1.size());
        std::fclose(f);
    }
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 2, 0, 2), 0);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 2 * kMB, frame1.begin()));
    EXPECT_TRUE(guardsHeld(2 * kMB));
    // The second call finds one macroblock left: it is read, the rest of
    // the two cleared, and nothing past them touched.
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 2, 1, 2), -1);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + kMB, frame1.begin() + 2 * kMB));
    EXPECT_TRUE(std::all_of(buffer.begin() + kMB, buffer.begin() + 2 * kMB, [](short v) { return v == 0; }));
    EXPECT_TRUE(guardsHeld(2 * kMB));

    // Frame 2 lies past the end of the file.
    std::fill(buffer.begin(), buffer.end(), kGuard);
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 1, 0, 1), -1);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + kMB, [](short v) { return v == 0; }));
    EXPECT_TRUE(guardsHeld(kMB));

    // Call numbers out of range, a negative count and no buffer are refused
    // without reading.
    std::fill(buffer.begin(), buffer.end(), kGuard);
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 1, 1, 1), -1);
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 1, -1, 2), -1);
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), 1, 0, 0), -1);
    EXPECT_EQ(handler.ReadCoefs(buffer.data(), -1, 0, 1), -1);
    EXPECT_EQ(handler.ReadCoefs(nullptr, 1, 0, 1), -1);
    EXPECT_TRUE(guardsHeld(0));
}

// A field of 2 x 3 macroblocks with the tables the rate-control dumps read.
struct DumpField {
    static constexpr unsigned kRows = 2, kColumns = 3, kMBs = kRows * kColumns;
    std::vector<uint16_t> estimates, levels, dcBits, stats;
    uint8_t acBitLengths[257] = {};
    vog::__HDEncMainBodyJobStruct_t_ record;

    DumpField() {
        for (unsigned i = 0; i < kMBs * 11; ++i) estimates.push_back(uint16_t(1000 + i));
        for (unsigned i = 0; i < kMBs; ++i) levels.push_back(uint16_t(i % 11));
        for (unsigned i = 0; i < kMBs; ++i) dcBits.push_back(uint16_t(20 + 3 * i));
        for (unsigned i = 0; i < kMBs * 14; ++i) stats.push_back(uint16_t(7 * i));
        acBitLengths[0] = 32;
        record.estimatedBits = estimates.data();
        record.quantLevels = levels.data();
        record.dcBits = dcBits.data();
        record.coefStats = stats.data();
    }
    // A handler bound to the field with `jobs` jobs; its stage-3 partner is
    // of no use to the dumps, so the binding answers -8 after taking the field.
    void Bind(vog::HDEncMainBody& body, uint32_t jobs) {
        vog::__HDEncMainBodyResStruct_t_ res;
        res.mbColumns32 = kColumns;
        res.mbRowsPerField = kRows;
        res.mbColumns = kColumns;
        res.jobsPerField = jobs;
        res.mbsPerJob = kMBs / jobs;
        res.acBitLengths = acBitLengths;
        EXPECT_EQ(body.InitEncoderMainBody(&res, vog::kRateControlRD), -8);
        body.SetJobRecord(&record);
    }
};

std::vector<int> TextLevels(const char* name) {
    std::vector<int> v;
    std::ifstream in(name);
    int x;
    while (in >> x) v.push_back(x);
    return v;
}

TEST(EncoderDumps, StatisticsOfTheFieldAreAppended) {
    ScratchDirectory dir;
    ASSERT_TRUE(dir.Entered());
    DumpField field;
    vog::HDEncMainBody body;
    body.DumpDCTStats();  // no record: nothing
    EXPECT_FALSE(Exists("dct_stat.bin"));
    field.Bind(body, 1);
    body.DumpDCTStats();
    body.DumpDCTStats();
    std::vector<uint16_t> expected = field.stats;
    expected.insert(expected.end(), field.stats.begin(), field.stats.end());
    EXPECT_EQ(FileValues<uint16_t>("dct_stat.bin"), expected);
}

TEST(EncoderDumps, RateControlChoicesOfAJobInItsVisitingOrder) {
    ScratchDirectory dir;
    ASSERT_TRUE(dir.Entered());
    DumpField field;
    {
        // One job visits the field in raster order.
        vog::HDEncMainBody body;
        field.Bind(body, 1);
        body.DumpRDOptResults(1, 0);
        std::vector<int> levels;
        std::vector<uint16_t> zeros;
        for (unsigned mb = 0; mb < DumpField::kMBs; ++mb) {
            levels.push_back(field.levels[mb]);
            zeros.push_back(uint16_t(32 + field.dcBits[mb]));
        }
        EXPECT_EQ(TextLevels("qStar_est0.txt"), levels);
        EXPECT_EQ(FileValues<uint16_t>("bAtQStar_est0.bin"), field.estimates);
        EXPECT_EQ(FileValues<uint16_t>("zero_level_est0.bin"), zeros);
    }
    {
        // Two jobs share the field's macroblocks between them; any estimate
        // flag but 1 names the files "_true".
        vog::HDEncMainBody body;
        field.Bind(body, 2);
        body.DumpRDOptResults(0, 0);
        body.DumpRDOptResults(2, 1);
        body.DumpRDOptResults(0, 2);  // no such job: empty files
        const std::vector<uint16_t> job0 = FileValues<uint16_t>("bAtQStar_true0.bin");
        const std::vector<uint16_t> job1 = FileValues<uint16_t>("bAtQStar_true1.bin");
        ASSERT_EQ(job0.size() % 11, 0u);
        ASSERT_EQ(job1.size() % 11, 0u);
        std::vector<int> seen(DumpField::kMBs, 0);
        for (const auto* job : {&job0, &job1})
            for (size_t k = 0; k < job->size(); k += 11) {
                const unsigned mb = ((*job)[k] - 1000u) / 11u;
                ASSERT_LT(mb, DumpField::kMBs);
                EXPECT_TRUE(std::equal(job->begin() + long(k), job->begin() + long(k) + 11,
                                       field.estimates.begin() + long(mb) * 11));
                ++seen[mb];
            }
        EXPECT_EQ(seen, std::vector<int>(DumpField::kMBs, 1));
        EXPECT_EQ(TextLevels("qStar_true0.txt").size() + TextLevels("qStar_true1.txt").size(), DumpField::kMBs);
        EXPECT_TRUE(FileBytes("bAtQStar_true2.bin").empty());
    }
    {
        // Without its record's tables a dump writes nothing.
        vog::HDEncMainBody body;
        body.DumpRDOptResults(1, 5);
        EXPECT_FALSE(Exists("qStar_est5.txt"));
    }
}

}  // namespace
