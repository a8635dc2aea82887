// The band sequence fuzz body on chosen host sequences and on random ones:
// every image codes as its pixels packed and aligned do, and every frame the
// component writes is drawn back as the SDK decodes it, with its alpha.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

#include "ComponentFixture.h"
#include "support/BandSequenceFuzzBody.h"

using namespace host;
using namespace component_test;

namespace band_sequence_fuzz_test {

class BandSequenceFuzzBody : public ComponentTest {
protected:
    bool Run(const std::vector<uint8_t>& input) {
        return dectest::FuzzBandSequenceOne(component_, input.data(), input.size());
    }
};

// Settings byte: profile index 1 + o % 5, alpha mode (o >> 3) & 3 (none,
// "Tqvc", "Qrw8", unknown), levels (o >> 5) & 1. Image bytes: source o & 3
// (32-bit ARGB, "b64a", "2vuy", "v216"), size, 0x80 a new description; a
// seed; then the map's row padding (low four bits) and base offset (high
// four). Band byte: frames o % n and (o >> 2) % n, "b64a" per band from
// bits 4 and 5, padding, misalignment; op 0x83 draws two queued bands in
// reverse order.
TEST_F(BandSequenceFuzzBody, ChosenSequences) {
    const std::vector<std::vector<uint8_t>> sequences = {
        // A second image of one instance, each drawn with its own description.
        {0, 0x0A, 1, 0x80, 1, 0x00, 1, 0x81, 2, 0x00, 2, 0x10, 2, 0x11, 2, 0x81},
        // Every source layout from odd and even row bytes and base addresses,
        // under a 4:2:2 profile and under the RGB one.
        {0, 0x02, 1, 0x80, 7, 0x13, 1, 0x01, 8, 0x22, 1, 0x02, 9, 0x35, 1, 0x03, 10, 0x41, 2, 0x02, 3, 0x3D},
        {0, 0x23, 1, 0x80, 7, 0x13, 1, 0x01, 8, 0x22, 1, 0x02, 9, 0x35, 1, 0x03, 10, 0x41, 2, 0x02, 3, 0x3D},
        // One description kept while the alpha mode changes: coded, none, raw.
        {0, 0x0A, 1, 0x80, 3, 0x11, 0, 0x02, 1, 0x00, 4, 0x07, 0, 0x12, 1, 0x01, 5, 0x9B, 3, 0x31, 2, 0x11},
        // Queued bands of frames with and without alpha, in both orders.
        {0, 0x12, 1, 0x80, 7, 0x5B, 0, 0x02, 1, 0x80, 8, 0xF0, 3, 0x31, 0x83, 0x31, 3, 0x34, 0x83, 0x34},
        // Profiles and levels changing over a kept description from "b64a".
        {0, 0x10, 1, 0x81, 9, 0x0F, 0, 0x24, 1, 0x01, 10, 0xE1, 3, 0x31, 0, 0x0B, 1, 0x05, 11, 0x77, 2, 0x32},
    };
    for (const auto& sequence : sequences) EXPECT_TRUE(Run(sequence));
}

TEST_F(BandSequenceFuzzBody, RandomSequences) {
    const uint32_t seed = std::random_device{}();
    std::printf("band sequence fuzz seed %u\n", seed);
    std::mt19937 random(seed);
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> input(24);
        for (uint8_t& b : input) b = uint8_t(random());
        EXPECT_TRUE(Run(input)) << i;
    }
}

}  // namespace
