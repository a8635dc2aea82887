// Common front of the thin-raster line resamplers: configuration, work
// blocks, the polyphase filter banks and the virtual interface through which
// the engines drive a resampler.
#ifndef VOG_RESAMPLE_RESAMPLER_H
#define VOG_RESAMPLE_RESAMPLER_H

#include <cstddef>
#include <cstdint>

#include "resample/ResampleData.h"

namespace vog {

class CDCTOutputFormatter;

// Status codes of the resamplers.
constexpr int32_t kResampleOk = 0;
constexpr int32_t kResampleBadArguments = 1;
constexpr int32_t kResampleNotConfigured = 3;  // also: raster kind or geometry unusable

// One polyphase filter: `phases` outputs per `inputStep` inputs. Tap k of
// phase p multiplies extended-line sample t0 + phaseOffset[p] + k, where t0
// is the period start and the extended line has `edgePad` copies of the
// first sample in front.
struct FILTERBANK {
    static constexpr int kMaxPhases = 11;
    static constexpr int kMaxCoefs = 63;
    int32_t phases;
    int32_t inputStep;
    int32_t edgePad;
    int32_t phaseOffset[kMaxPhases];
    int32_t coefIndex[kMaxPhases];
    int32_t tapCount[kMaxPhases];
    int32_t coef[kMaxCoefs];
};

// The lines of one Resample call. The two addresses serve the up paths only.
struct FilterStruct {
    int32_t firstRow = 0;
    int32_t rowCount = 0;
    uint8_t* lowBitsBase = nullptr;  // first output line in the low-bit plane of the split 10-bit layout
    uint8_t* destBase = nullptr;     // first output line in the client buffer (its 8-bit plane)
};

// True when the bank's fields keep every tap inside its coefficient table.
bool FilterBankIsSound(const FILTERBANK* bank);

class CResampler {
public:
    CResampler();
    virtual ~CResampler();
    CResampler(const CResampler&) = delete;
    CResampler& operator=(const CResampler&) = delete;

    // Copies the record and picks the banks (and the draft table) of its
    // raster kind. 3 for a null record or a kind outside 1 to 4, which also
    // leaves the resampler unconfigured.
    virtual int32_t SetResamplerParameters(const ICodecResampleData_t* data);
    // False when a work block could not be allocated: such a resampler
    // never resamples, whatever it is configured with.
    bool HasWorkBlocks() const { return m_Usable == 1; }

    virtual int32_t Resample(int16_t* src, int16_t* dst, CDCTOutputFormatter* formatter, FilterStruct* rows);
    virtual int32_t PolyphaseFilter(int16_t* delay, long up, long down, long* phase, long* unread, long inputCount,
                                    unsigned char** in, unsigned char** out, long step, const int16_t* table,
                                    long divisor, long* outCount);

    // Line samplers: (source line, destination line, component code
    // 1 Y / 2 Cr / 3 Cb, bank, raster kind).
    virtual int32_t PolyPhaseUpSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                       DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseUcharUpSampler(int8_t* in, int8_t* out, long component, const FILTERBANK* bank,
                                            DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseDownSampler(int16_t* in, int16_t* out, long component, const FILTERBANK* bank,
                                         DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseDownSampler_3To2_FourTap(int16_t* in, int16_t* out, long component,
                                                      const FILTERBANK* bank, DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseUcharDownSampler(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                              DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseUcharDownSampler4_1(uint8_t* in, uint8_t* out, long component,
                                                 const FILTERBANK* bank, DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseUcharUpSampler4_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                               DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseUcharDownSampler2_1(uint8_t* in, uint8_t* out, long component,
                                                 const FILTERBANK* bank, DF_FilterType_t kind) = 0;
    virtual int32_t PolyPhaseUcharUpSampler2_1(uint8_t* in, uint8_t* out, long component, const FILTERBANK* bank,
                                               DF_FilterType_t kind) = 0;

    // The banks of the raster kinds.
    static const FILTERBANK m_PreFilter720P;
    static const FILTERBANK m_PostFilter720P;
    static const FILTERBANK m_PreFilter1080I[2];   // luma, chroma
    static const FILTERBANK m_PostFilter1080I[2];  // luma, chroma
    static const FILTERBANK m_PreFilter1280_320P;
    static const FILTERBANK m_PostFilter320_1280P;

    // Bank a sampler gets for a component (1 luma, 2 and 3 chroma); null
    // until a raster kind is chosen.
    const FILTERBANK* UpBank(long component) const { return component == 1 ? m_UpBankLuma : m_UpBankChroma; }
    const FILTERBANK* DownBank(long component) const { return component == 1 ? m_DownBankLuma : m_DownBankChroma; }

    // Samples of a line of the component: the luma width, or half of it.
    static long LineLength(long lumaWidth, long component) { return component == 1 ? lumaWidth : lumaWidth / 2; }

    // Test seam: the allocator of the work blocks (malloc semantics; blocks
    // are released with free). Answers the previous one; null restores malloc.
    using BlockAlloc = void* (*)(std::size_t);
    static BlockAlloc SetBlockAllocForTest(BlockAlloc fn);

    // Work block sizes.
    static constexpr std::size_t kDraftLumaBlockBytes = 1968;
    static constexpr std::size_t kDraftChromaBlockBytes = 1008;
    static constexpr std::size_t kUpLineBlockBytes = 7776;
    static constexpr std::size_t kExtendBlockBytes = 115202;
    // What the aligned views hold at least.
    static constexpr std::size_t kDraftLumaLineBytes = kDraftLumaBlockBytes - 15;
    static constexpr std::size_t kDraftChromaLineBytes = kDraftChromaBlockBytes - 15;
    static constexpr std::size_t kUpLineSamples = (kUpLineBlockBytes - 15) / 2;
    static constexpr std::size_t kExtendSamples = kExtendBlockBytes / 2;

    int32_t m_Usable = 1;
    uint8_t m_Configured = 0;
    uint8_t m_Upsample = 0;
    int32_t m_InputWidth = 0;
    int32_t m_PlaneLines = 0;
    int32_t m_OutputLines = 0;
    int32_t m_Resolution = 1;
    int32_t m_ComponentType = 1;
    int32_t m_ColorSpace = 4;
    int32_t m_RowBytes = 0;
    uint32_t m_FieldGap = 0;
    int32_t m_FilterType = 0;
    int32_t m_OutputWidth = 0;
    // Work blocks (C allocator) and their 16-byte aligned views; the
    // extension block is used as it comes.
    void* m_DraftLumaBlock = nullptr;
    void* m_DraftCbBlock = nullptr;
    void* m_DraftCrBlock = nullptr;
    void* m_UpLineBlock = nullptr;
    void* m_ExtendBlock = nullptr;
    uint8_t* m_DraftLumaLine = nullptr;
    uint8_t* m_DraftCbLine = nullptr;
    uint8_t* m_DraftCrLine = nullptr;
    int16_t* m_UpLines = nullptr;
    int16_t* m_Extend = nullptr;
    const FILTERBANK* m_UpBankLuma = nullptr;
    const FILTERBANK* m_UpBankChroma = nullptr;
    const FILTERBANK* m_DownBankLuma = nullptr;
    const FILTERBANK* m_DownBankChroma = nullptr;
    int32_t m_FieldOrder = 0;
    int32_t m_DraftUpFactor = 0;
    int32_t m_DraftDownFactor = 0;
    int32_t m_DraftScale = 0;
    const int16_t* m_DraftTable = nullptr;
    uint8_t* m_DestBase = nullptr;
    int32_t m_OnePicture = 1;
    int32_t m_OffsetInput = 0;
    uint16_t m_DraftTaps = 0;

protected:
    // Configured with a raster kind and every work block present.
    bool Ready() const { return m_Usable == 1 && m_Configured != 0; }
};

}  // namespace vog

#endif
