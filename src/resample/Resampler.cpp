/*
 * Holds a resampler's work blocks and configuration. The constructor takes five blocks from a
 * replaceable allocator: four get 16-byte aligned views and the extension block is used as
 * returned. Any failed allocation clears m_Usable for the object's lifetime.
 * SetResamplerParameters copies the parameter record and chooses the luma and chroma banks and the
 * draft table for the raster kind, and FilterBankIsSound checks a bank's fields before a sampler
 * indexes with them. Resample and PolyphaseFilter return kResampleOk without doing any work.
 */
#include "resample/Resampler.h"

#include <cstdlib>

#include "resample/DraftTables.h"

namespace vog {

namespace {

// Defaults to malloc and is replaced only through SetBlockAllocForTest. Blocks are released with
// std::free, so any replacement must return memory that free accepts.
CResampler::BlockAlloc blockAlloc = &std::malloc;

// Allocates one work block; the view is its first 16-byte boundary.
template <typename T>
void Obtain(std::size_t bytes, void*& block, T*& view, int32_t& usable) {
    block = blockAlloc(bytes);
    // Only ever clears usable, so a later successful allocation does not restore it. The view is
    // nulled so it never points into a missing block.
    if (block == nullptr) {
        usable = 0;
        view = nullptr;
        return;
    }
    const uintptr_t a = reinterpret_cast<uintptr_t>(block);
    // Rounds up to the next 16-byte boundary, wasting up to 15 bytes: address 0x1004 gives 0x1010.
    // This is why the header's usable sizes subtract 15.
    view = reinterpret_cast<T*>((a + 15) & ~uintptr_t(15));
}

template <typename T>
void Release(void*& block, T*& view) {
    std::free(block);
    block = nullptr;
    view = nullptr;
}

// Edge pads and phase offsets beyond this are no bank of ours.
constexpr int32_t kMaxBankReach = 64;

}  // namespace

// Rejects a bank unless phases is 1 to kMaxPhases and inputStep and edgePad are within
// kMaxBankReach. Each used phase must also have an offset in 0..kMaxBankReach and non-negative
// counts, with coefIndex + tapCount ≤ kMaxCoefs so every tap stays inside coef. inputStep ≥ 1 also
// keeps the samplers' period divisions away from zero.
bool FilterBankIsSound(const FILTERBANK* bank) {
    if (bank == nullptr) return false;
    if (bank->phases < 1 || bank->phases > FILTERBANK::kMaxPhases) return false;
    if (bank->inputStep < 1 || bank->inputStep > kMaxBankReach) return false;
    if (bank->edgePad < 0 || bank->edgePad > kMaxBankReach) return false;
    for (int p = 0; p < bank->phases; ++p) {
        if (bank->phaseOffset[p] < 0 || bank->phaseOffset[p] > kMaxBankReach) return false;
        if (bank->tapCount[p] < 0 || bank->coefIndex[p] < 0) return false;
        if (bank->coefIndex[p] + bank->tapCount[p] > FILTERBANK::kMaxCoefs) return false;
    }
    return true;
}

// Returns the previous allocator so a test can restore it, and a null argument restores malloc.
CResampler::BlockAlloc CResampler::SetBlockAllocForTest(BlockAlloc fn) {
    BlockAlloc previous = blockAlloc;
    blockAlloc = fn != nullptr ? fn : &std::malloc;
    return previous;
}

CResampler::CResampler() {
    Obtain(kDraftLumaBlockBytes, m_DraftLumaBlock, m_DraftLumaLine, m_Usable);
    Obtain(kDraftChromaBlockBytes, m_DraftCbBlock, m_DraftCbLine, m_Usable);
    Obtain(kDraftChromaBlockBytes, m_DraftCrBlock, m_DraftCrLine, m_Usable);
    Obtain(kUpLineBlockBytes, m_UpLineBlock, m_UpLines, m_Usable);
    // The extension block gets no aligned view; m_Extend is the raw block address.
    m_ExtendBlock = blockAlloc(kExtendBlockBytes);
    if (m_ExtendBlock == nullptr) m_Usable = 0;
    m_Extend = static_cast<int16_t*>(m_ExtendBlock);
}

CResampler::~CResampler() {
    std::free(m_ExtendBlock);
    m_ExtendBlock = nullptr;
    m_Extend = nullptr;
    Release(m_DraftLumaBlock, m_DraftLumaLine);
    Release(m_DraftCbBlock, m_DraftCbLine);
    Release(m_DraftCrBlock, m_DraftCrLine);
    Release(m_UpLineBlock, m_UpLines);
}

int32_t CResampler::SetResamplerParameters(const ICodecResampleData_t* data) {
    // A null record leaves every previously copied field as it was but marks the resampler
    // unconfigured.
    if (data == nullptr) {
        m_Configured = 0;
        return kResampleNotConfigured;
    }
    // Fields are copied before the kind is checked, so a rejected record still replaces the old
    // values.
    m_Upsample = data->upsample;
    m_InputWidth = data->inputWidth;
    m_PlaneLines = data->planeLines;
    m_OutputLines = data->outputLines;
    m_Resolution = data->resolution;
    m_ComponentType = data->componentType;
    m_ColorSpace = data->colorSpace;
    m_RowBytes = data->rowBytes;
    m_FieldGap = data->fieldGap;
    m_FilterType = data->filterType;
    m_OutputWidth = data->outputWidth;
    m_FieldOrder = data->fieldOrder;
    m_DraftUpFactor = data->draftUpFactor;
    m_DraftDownFactor = data->draftDownFactor;
    m_DraftScale = data->draftScale;
    m_OnePicture = data->onePicture;
    m_OffsetInput = data->offsetInput;
    m_DraftTaps = data->draftTaps;

    // An unknown kind has no banks: the resampler stays unconfigured rather
    // than filtering with the banks of an earlier configuration.
    if (m_FilterType < 1 || m_FilterType > 4) {
        m_Configured = 0;
        return kResampleNotConfigured;
    }
    // Kinds 1 and 3 share the 720P banks for luma and chroma. Kind 2 has separate luma and chroma
    // banks, and kind 4 reaches the default case.
    switch (m_FilterType) {
        case DF_FILTER_1440_1920:
        case DF_FILTER_960_1280:
            m_UpBankLuma = m_UpBankChroma = &m_PostFilter720P;
            m_DownBankLuma = m_DownBankChroma = &m_PreFilter720P;
            break;
        case DF_FILTER_1280_1920:
            m_UpBankLuma = &m_PostFilter1080I[0];
            m_UpBankChroma = &m_PostFilter1080I[1];
            m_DownBankLuma = &m_PreFilter1080I[0];
            m_DownBankChroma = &m_PreFilter1080I[1];
            break;
        default:
            m_UpBankLuma = m_UpBankChroma = &m_PostFilter320_1280P;
            m_DownBankLuma = m_DownBankChroma = &m_PreFilter1280_320P;
            break;
    }
    // Full resolution keeps the table it had: the draft classes never run there.
    static const int16_t* const kDraftTables[3][2] = {
        {preCompFilter720UpTo960, preCompFilter360UpTo480},
        {preCompFilter640UpTo960, preCompFilter320UpTo480},
        {preCompFilter480UpTo640, preCompFilter240UpTo320},
    };
    // The row is the kind minus 1 and the column is resolution 2 or 4. For example, kind 3 at
    // resolution 4 takes preCompFilter240UpTo320. Kind 4 and other resolutions keep the previous
    // table.
    if (m_FilterType <= 3 && (m_Resolution == 2 || m_Resolution == 4))
        m_DraftTable = kDraftTables[m_FilterType - 1][m_Resolution == 2 ? 0 : 1];
    m_Configured = 1;
    return kResampleOk;
}

int32_t CResampler::Resample(int16_t*, int16_t*, CDCTOutputFormatter*, FilterStruct*) { return kResampleOk; }

int32_t CResampler::PolyphaseFilter(int16_t*, long, long, long*, long*, long, unsigned char**, unsigned char**, long,
                                    const int16_t*, long, long*) {
    return kResampleOk;
}

}  // namespace vog
