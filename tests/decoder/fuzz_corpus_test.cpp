// Replays the decode fuzzer's corpus: every input ends with a status of 0 or
// below (or no decoder for it), under the sanitizers of the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FuzzBody.h"

namespace fuzz_corpus_test {

// Named by the build, since __FILE__ may be relative to a build folder.
std::filesystem::path CorpusDir() { return VOG_FUZZ_CORPUS_DIR; }

TEST(FuzzCorpus, EveryInputEnds) {
    ASSERT_TRUE(std::filesystem::is_directory(CorpusDir())) << CorpusDir();
    int inputs = 0, decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CorpusDir())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int32_t status = dectest::FuzzDecodeOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_LE(status, 1) << entry.path();
        ++inputs;
        decoded += status == 0;
    }
    EXPECT_GT(inputs, 0);
    // The seeds are valid frames: some decode cleanly.
    EXPECT_GT(decoded, 0);
}

}  // namespace
