// Round trips of generated pictures through frames written by the test-side
// encoder and decoded through the C interface.
#include <gtest/gtest.h>

#include "decoder/DecodeHarness.h"

namespace {

using namespace dectest;

TEST(DecodeRoundTrip, Probe1238) {
    DecodeSetup s;
    s.id = 1238;
    DecoderHandle d;
    ASSERT_EQ(MakeDecoder(s, d), 0);
    vogtest::CodedFrame f(s.id);
    const Picture422 pic = NaturalPicture(1920, 1080, 8);
    SimpleEncoder enc(f.entry, pic);
    const uint32_t q = enc.Encode(f);
    ASSERT_NE(q, 0u);
    GuardedOutput out(OutputBytes(s));
    ASSERT_EQ(VOG_DecodeFrame(d.get(), f.bytes.data(), out.data(), uint32_t(f.bytes.size()), uint32_t(out.size())), 0);
    EXPECT_TRUE(out.GuardsIntact());
    const double psnr = Psnr(ReferenceYCbCr(pic, 1920), OutputYCbCr(out.data(), 1920, 1080, 3840));
    printf("q %u psnr %.2f\n", q, psnr);
}

}  // namespace
