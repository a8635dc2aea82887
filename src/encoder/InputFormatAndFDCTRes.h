// Stage 1 of the encoder: each job turns its macroblock rows of client
// pixels into transformed macroblocks (resampling thin rasters first,
// choosing field or frame coding where the profile asks for it, applying the
// DCT-domain colour step of RGB-coded streams) and leaves the statistics and
// estimated bit costs that rate control starts from.
#ifndef VOG_ENCODER_INPUTFORMATANDFDCTRES_H
#define VOG_ENCODER_INPUTFORMATANDFDCTRES_H

#include <cstdint>

#include "encoder/EncoderRecords.h"
#include "swl/memory_buffer.h"
#include "threads/Job.h"

namespace vog {

class CDCTInputFormatter;
class CForwardDCT;
class CResampler;
class ColorConversionDCT;
class Factory;

// The resampler's per-call line range, as stage 1 fills it.
struct EncoderFilterRows {
    uint32_t firstLine = 0;
    uint32_t lineCount = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
};

// The objects that do the pixel and transform work of one stage-1 handler.
class InputFormatterResource {
public:
    InputFormatterResource(DF_ComponentType_t type, DF_ColorSpace_t space, ColorVolume volume, short bitDepth,
                           bool planar, Vog_Compression_Type family, unsigned long width, unsigned long height,
                           long simdLevel);
    virtual ~InputFormatterResource();
    InputFormatterResource(const InputFormatterResource&) = delete;
    InputFormatterResource& operator=(const InputFormatterResource&) = delete;

    int32_t TurnOnOrOffResampling(_zelBool on);
    bool Ready() const { return m_ready != 0; }

protected:
    swl::memory::aligned_buffer<short> m_planarInput;     // full-width Y, Cb, Cr planes
    swl::memory::aligned_buffer<short> m_resampledPlanes;  // thin-raster planes
    uint8_t m_resampling = 0;
    CDCTInputFormatter* m_formatter = nullptr;
    CForwardDCT* m_fdct = nullptr;
    CResampler* m_resampler = nullptr;
    Factory* m_factory = nullptr;
    uint8_t m_ready = 0;
    uint32_t m_linesBeyond = 0;
    short m_bitDepth = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_simdLevel = 0;
};

class InputFormatAndFDCTRes : public TypedJobHandler, public InputFormatterResource {
public:
    InputFormatAndFDCTRes(DF_ComponentType_t type, DF_ColorSpace_t space, ColorVolume volume, short bitDepth,
                          bool planar, Vog_Compression_Type family, Source_scan_type scan, unsigned long width,
                          unsigned long height, long simdLevel);
    ~InputFormatAndFDCTRes() override;

    // Binds the handler to the stage's resource record; 0.
    int32_t Initialize(__InputFormattingFDCT_Res__struct_t_* resources, _RateControlType type);

    int32_t doJob(Job* job) override;
    int32_t doJobCompletion(Job* job) override;
    int32_t PrepareJob(Job* job) override;

    // The halves of a row's measurement, on the current job record's row.
    void ComputeModelStatsAndDCBitCost();
    int32_t LinearModelBitCostEstimation();
    // The plane gather of the resampled path for the current row; 0.
    int32_t GetMBDataFromPlannarData();

    // Debugging aids on fixed files of the working directory; nothing in the
    // encoder calls them. DumpCoefs appends nMB 12-block macroblocks to
    // "dctCoefs.dat" (nothing when it cannot be opened). ReadCoefs reads nMB
    // of them from "yuvDCTCoefs.dat": call 0 of a frame's calls opens it at
    // the frame's start, call calls - 1 closes it and moves on to the next
    // frame (the file and frame number are process-wide). 0 when nMB
    // macroblocks were read; -1 for a missing or short file (the unread rest
    // of coefs cleared) or call numbers out of range.
    void DumpCoefs(short* coefs, int nMB);
    int32_t ReadCoefs(short* coefs, int nMB, int call, int calls);

private:
    int32_t RunRows(Job* job, __InputFormattingFDCT_Job__struct_t_& record);
    int32_t FormatRow(__InputFormattingFDCT_Job__struct_t_& record, uint32_t row, bool lastRow);
    void ExtendPlanesDown(uint32_t lines);
    void ColourStep(__InputFormattingFDCT_Job__struct_t_& record, uint32_t n);
    static int32_t Fail(Job* job, int32_t code);

    __InputFormattingFDCT_Job__struct_t_* m_jobRecord = nullptr;
    __InputFormattingFDCT_Res__struct_t_* m_resources = nullptr;
    uint32_t m_srcRowBytes = 0;
    uint32_t m_interFieldGap = 0;
    EncoderFilterRows m_filter;
    int32_t m_rateControlType = kRateControlRD;
    Vog_Compression_Type m_compressionType = kCompressionStandard;
    Source_scan_type m_scanType = kSourceProgressive;
    uint32_t m_rgbCoded = 0;
    ColorConversionDCT* m_colourConverter = nullptr;
};

}  // namespace vog

#endif
