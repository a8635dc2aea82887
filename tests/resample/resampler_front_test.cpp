// Resampler front: the banks, configuration by raster kind, and refusal of
// work by an unconfigured or unusable resampler.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "resample/DraftPolyLine.h"
#include "resample/DraftTables.h"
#include "resample/QualityPolyLine.h"
#include "ResampleTestUtil.h"

namespace resampler_front_test {

using namespace vog;
using resample_test::DraftRecord;
using resample_test::QualityRecord;
using resample_test::RecordingFormatter;

// The listed divisor is the sum every phase's taps must reach: 2048 for most banks and 512 for the
// 320→1280 post filter.
TEST(FilterBanks, EveryPhaseSumsToItsDivisor) {
    const struct {
        const char* name;
        const FILTERBANK* bank;
        int32_t sum;
    } banks[] = {
        {"PreFilter720P", &CResampler::m_PreFilter720P, 2048},
        {"PostFilter720P", &CResampler::m_PostFilter720P, 2048},
        {"PreFilter1080I luma", &CResampler::m_PreFilter1080I[0], 2048},
        {"PreFilter1080I chroma", &CResampler::m_PreFilter1080I[1], 2048},
        {"PostFilter1080I luma", &CResampler::m_PostFilter1080I[0], 2048},
        {"PostFilter1080I chroma", &CResampler::m_PostFilter1080I[1], 2048},
        {"PreFilter1280_320P", &CResampler::m_PreFilter1280_320P, 2048},
        {"PostFilter320_1280P", &CResampler::m_PostFilter320_1280P, 512},
    };
    for (const auto& b : banks) {
        ASSERT_TRUE(FilterBankIsSound(b.bank)) << b.name;
        for (int p = 0; p < b.bank->phases; ++p) {
            int32_t sum = 0;
            // Phase p's taps are the tapCount[p] coefficients starting at coefIndex[p] in the
            // shared coefficient array.
            for (int k = 0; k < b.bank->tapCount[p]; ++k) sum += b.bank->coef[b.bank->coefIndex[p] + k];
            EXPECT_EQ(b.sum, sum) << b.name << " phase " << p;
        }
        // Nothing stored past the last tap of the last phase.
        const int last = b.bank->phases - 1;
        // From the end of the last phase up to kMaxCoefs, every coefficient must be zero.
        for (int i = b.bank->coefIndex[last] + b.bank->tapCount[last]; i < FILTERBANK::kMaxCoefs; ++i)
            EXPECT_EQ(0, b.bank->coef[i]) << b.name << " coefficient " << i;
    }
}

// Draft tables are rows of kDraftTableTaps taps, one row per phase. Rows may miss 2048 by one, and
// DraftTablePhases must find 4 or 3 rows as listed.
TEST(FilterBanks, DraftTableRowsSumTo2048WithinOne) {
    const struct {
        const int16_t* table;
        int phases;
    } tables[] = {{preCompFilter720UpTo960, 4}, {preCompFilter360UpTo480, 4}, {preCompFilter480UpTo640, 4},
                  {preCompFilter240UpTo320, 4}, {preCompFilter640UpTo960, 3}, {preCompFilter320UpTo480, 3}};
    for (const auto& t : tables) {
        EXPECT_EQ(t.phases, DraftTablePhases(t.table));
        for (int p = 0; p < t.phases; ++p) {
            int sum = 0;
            for (int k = 0; k < kDraftTableTaps; ++k) sum += t.table[p * kDraftTableTaps + k];
            EXPECT_NEAR(2048, sum, 1) << "phase " << p;
        }
    }
}

// Each edit below breaks one field of a sound bank on its own, and every edited copy must be
// rejected, as must a null bank.
TEST(FilterBanks, UnsoundBanksAreRecognised) {
    FILTERBANK b = CResampler::m_PreFilter720P;
    EXPECT_TRUE(FilterBankIsSound(&b));
    EXPECT_FALSE(FilterBankIsSound(nullptr));
    const std::function<void(FILTERBANK&)> breaks[] = {
        [](FILTERBANK& f) { f.phases = 0; },          [](FILTERBANK& f) { f.phases = 12; },
        [](FILTERBANK& f) { f.inputStep = 0; },       [](FILTERBANK& f) { f.edgePad = -1; },
        [](FILTERBANK& f) { f.coefIndex[2] = 60; },   [](FILTERBANK& f) { f.tapCount[0] = -3; },
        [](FILTERBANK& f) { f.phaseOffset[1] = -1; },
    };
    for (const auto& brk : breaks) {
        FILTERBANK bad = b;
        brk(bad);
        EXPECT_FALSE(FilterBankIsSound(&bad));
    }
}

// Every class, as the factory makes them.
std::unique_ptr<CResampler> Make(int which) {
    // Index 0 is the reference quality class, 1 the optimised quality class, 2 the reference draft
    // class, and any other value the optimised draft class. Callers treat which >= 2 as draft.
    switch (which) {
        case 0: return std::make_unique<CBaseQualityPolyLine>();
        case 1: return std::make_unique<COptQualityPolyLine>();
        case 2: return std::make_unique<CBaseDraftPolyLine>();
        default: return std::make_unique<COptiDraftPolyLine>();
    }
}

TEST(ResamplerConfiguration, KindChoosesBanksAndDraftTable) {
    const struct {
        int32_t kind, resolution;
        const FILTERBANK *upLuma, *upChroma, *downLuma, *downChroma;
        const int16_t* table;
    } cases[] = {
        {1, 2, &CResampler::m_PostFilter720P, &CResampler::m_PostFilter720P, &CResampler::m_PreFilter720P,
         &CResampler::m_PreFilter720P, preCompFilter720UpTo960},
        {1, 4, &CResampler::m_PostFilter720P, &CResampler::m_PostFilter720P, &CResampler::m_PreFilter720P,
         &CResampler::m_PreFilter720P, preCompFilter360UpTo480},
        {3, 2, &CResampler::m_PostFilter720P, &CResampler::m_PostFilter720P, &CResampler::m_PreFilter720P,
         &CResampler::m_PreFilter720P, preCompFilter480UpTo640},
        {3, 4, &CResampler::m_PostFilter720P, &CResampler::m_PostFilter720P, &CResampler::m_PreFilter720P,
         &CResampler::m_PreFilter720P, preCompFilter240UpTo320},
        {2, 2, &CResampler::m_PostFilter1080I[0], &CResampler::m_PostFilter1080I[1], &CResampler::m_PreFilter1080I[0],
         &CResampler::m_PreFilter1080I[1], preCompFilter640UpTo960},
        {2, 4, &CResampler::m_PostFilter1080I[0], &CResampler::m_PostFilter1080I[1], &CResampler::m_PreFilter1080I[0],
         &CResampler::m_PreFilter1080I[1], preCompFilter320UpTo480},
        // Full resolution and kind 4 leave the draft table as it was.
        {1, 1, &CResampler::m_PostFilter720P, &CResampler::m_PostFilter720P, &CResampler::m_PreFilter720P,
         &CResampler::m_PreFilter720P, nullptr},
        {4, 2, &CResampler::m_PostFilter320_1280P, &CResampler::m_PostFilter320_1280P,
         &CResampler::m_PreFilter1280_320P, &CResampler::m_PreFilter1280_320P, nullptr},
    };
    // Kinds 1 and 3 share the 720 banks, kind 2 splits the 1080I banks into luma and chroma, and
    // kind 4 uses the 1280/320 pair. The draft table depends on kind and resolution together.
    for (const auto& c : cases) {
        CBaseDraftPolyLine r;
        // Every case runs through the reference draft class with widths 720 and 960 and 16 plane
        // lines.
        ICodecResampleData_t data = DraftRecord(c.kind, c.resolution, 720, 960, 16);
        EXPECT_EQ(kResampleOk, r.SetResamplerParameters(&data)) << c.kind << "/" << c.resolution;
        EXPECT_EQ(1, r.m_Configured);
        EXPECT_EQ(c.upLuma, r.UpBank(1));
        EXPECT_EQ(c.upChroma, r.UpBank(2));
        // Components 2 and 3 share the chroma up bank.
        EXPECT_EQ(c.upChroma, r.UpBank(3));
        EXPECT_EQ(c.downLuma, r.DownBank(1));
        EXPECT_EQ(c.downChroma, r.DownBank(3));
        EXPECT_EQ(c.table, r.m_DraftTable) << c.kind << "/" << c.resolution;
    }
}

TEST(ResamplerConfiguration, CopiesTheRecord) {
    ICodecResampleData_t d = QualityRecord(true, 1440, 1920, 1, 16);
    d.rowBytes = 7680;
    d.fieldGap = 64;
    d.outputLines = 1080;
    d.fieldOrder = 4;
    d.onePicture = 0;
    d.componentType = 0x40;
    d.colorSpace = 4;
    d.draftTaps = 6;
    COptQualityPolyLine r;
    ASSERT_EQ(kResampleOk, r.SetResamplerParameters(&d));
    EXPECT_EQ(1, r.m_Upsample);
    EXPECT_EQ(1440, r.m_InputWidth);
    EXPECT_EQ(1920, r.m_OutputWidth);
    EXPECT_EQ(16, r.m_PlaneLines);
    EXPECT_EQ(1080, r.m_OutputLines);
    EXPECT_EQ(7680, r.m_RowBytes);
    EXPECT_EQ(64, r.m_FieldGap);
    EXPECT_EQ(4, r.m_FieldOrder);
    EXPECT_EQ(0, r.m_OnePicture);
    EXPECT_EQ(0x40, r.m_ComponentType);
    EXPECT_EQ(4, r.m_ColorSpace);
    // The offset is not set above, so this 1 is the value QualityRecord supplies.
    EXPECT_EQ(1, r.m_OffsetInput);
    EXPECT_EQ(6, r.m_DraftTaps);
    // A null record is answered with kResampleNotConfigured.
    EXPECT_EQ(kResampleNotConfigured, r.SetResamplerParameters(nullptr));
}

// A fresh or mis-configured resampler refuses work and touches nothing;
// an unknown kind after a good configuration must not run on the old banks.
TEST(ResamplerConfiguration, UnknownKindOrNoConfigurationRefusesWork) {
    // Every class, with three unusable kinds, each tried from a fresh state and after a good
    // configuration.
    for (int which = 0; which < 4; ++which) {
        for (int32_t badKind : {-1, 0, 5}) {
            for (bool configuredBefore : {false, true}) {
                SCOPED_TRACE("class " + std::to_string(which) + " kind " + std::to_string(badKind) +
                             (configuredBefore ? " after a good configuration" : ""));
                std::unique_ptr<CResampler> r = Make(which);
                const bool draft = which >= 2;
                ICodecResampleData_t good = draft ? DraftRecord(1, 2, 720, 960, 16)
                                                  : QualityRecord(true, 1440, 1920, 1, 16);
                if (configuredBefore) {
                    ASSERT_EQ(kResampleOk, r->SetResamplerParameters(&good));
                }
                // Kind −1 on a fresh object skips configuration entirely. After a good
                // configuration it stands for filter type 0.
                if (badKind != -1 || configuredBefore) {
                    ICodecResampleData_t bad = good;
                    bad.filterType = badKind == -1 ? 0 : badKind;
                    EXPECT_EQ(kResampleNotConfigured, r->SetResamplerParameters(&bad));
                }
                std::vector<int16_t> src(1440 * 2 * 16, 100);
                const std::vector<int16_t> before = src;
                std::vector<uint8_t> client(4000 * 16, 0x5A);
                // The formatter records every call made to it, so an empty record proves that no
                // rows were emitted.
                RecordingFormatter fmt(1920, !draft);
                FilterStruct rows;
                rows.rowCount = 16;
                rows.destBase = client.data();
                EXPECT_EQ(kResampleNotConfigured, r->Resample(src.data(), nullptr, &fmt, &rows));
                EXPECT_TRUE(fmt.calls.empty());
                // The source lines must come back unchanged as well.
                EXPECT_EQ(before, src);
            }
        }
    }
}

// The counter is static and persists across constructions, so calls 4, 9, 14 and so on fail. Which
// block of a given object fails depends on how many allocations came before it.
void* FailFourthBlock(std::size_t n) {
    static int count = 0;
    return ++count % 5 == 4 ? nullptr : std::malloc(n);
}
void* FailAll(std::size_t) { return nullptr; }

// A resampler whose work blocks could not all be had answers 3 rather than
// writing through a missing block.
TEST(ResamplerConfiguration, UnusableResamplerRefusesWork) {
    for (CResampler::BlockAlloc alloc : {&FailFourthBlock, &FailAll}) {
        for (int which = 0; which < 4; ++which) {
            // The failing allocator is installed only around construction and restored straight
            // away, so later objects allocate normally.
            CResampler::BlockAlloc saved = CResampler::SetBlockAllocForTest(alloc);
            std::unique_ptr<CResampler> r = Make(which);
            CResampler::SetBlockAllocForTest(saved);
            EXPECT_EQ(0, r->m_Usable) << which;
            const bool draft = which >= 2;
            ICodecResampleData_t d = draft ? DraftRecord(1, 2, 720, 960, 16) : QualityRecord(true, 1440, 1920, 1, 16);
            // Configuration still succeeds on an unusable object; only Resample refuses.
            EXPECT_EQ(kResampleOk, r->SetResamplerParameters(&d));
            std::vector<int16_t> src(1440 * 2 * 16, 0);
            std::vector<uint8_t> client(8000 * 16, 0);
            RecordingFormatter fmt(1920, !draft);
            FilterStruct rows;
            rows.rowCount = 16;
            rows.destBase = client.data();
            EXPECT_EQ(kResampleNotConfigured, r->Resample(src.data(), nullptr, &fmt, &rows)) << which;
            EXPECT_TRUE(fmt.calls.empty());
        }
    }
}

TEST(ResamplerConfiguration, BaseFrontDoesNothing) {
    // Calls the base class's Resample directly, bypassing the draft override, with every argument
    // null.
    struct Front : CBaseDraftPolyLine {
        int32_t Front_Resample() { return CResampler::Resample(nullptr, nullptr, nullptr, nullptr); }
    } f;
    EXPECT_EQ(kResampleOk, f.Front_Resample());
    EXPECT_EQ(1, f.m_Usable);
    EXPECT_EQ(0, f.m_Configured);
    EXPECT_EQ(1, f.m_Resolution);
    EXPECT_EQ(1, f.m_ComponentType);
    EXPECT_EQ(4, f.m_ColorSpace);
    EXPECT_EQ(1, f.m_OnePicture);
    // A fresh object has no draft table until a configuration picks one.
    EXPECT_EQ(nullptr, f.m_DraftTable);
    // The line buffers lie on 16-byte boundaries.
    for (const void* p : {static_cast<const void*>(f.m_DraftLumaLine), static_cast<const void*>(f.m_DraftCbLine),
                          static_cast<const void*>(f.m_DraftCrLine), static_cast<const void*>(f.m_UpLines)})
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(p) % 16);
}

}  // namespace
