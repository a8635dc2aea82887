// Base of the stage-2 rate controllers, and the job-interleaving table that
// decides which macroblocks of a field each job owns.
#ifndef VOG_ENCODER_RDRATECONTROLLER_H
#define VOG_ENCODER_RDRATECONTROLLER_H

#include <cstdint>
#include <vector>

namespace vog {

// Fills `table` with the n x n Latin square of job offsets (row-major): row j
// is job j, column r mod n gives its first column in macroblock row r.
void SetJobInterleavingOffsets(std::vector<uint16_t>& table, unsigned long n);

class RDRateController {
public:
    RDRateController() = default;
    virtual ~RDRateController() = default;
    RDRateController(const RDRateController&) = delete;
    RDRateController& operator=(const RDRateController&) = delete;

    // Chooses a level per macroblock of the job and writes levels and bits
    // at the macroblocks' indexes of the field.
    virtual int32_t DoRateControl(uint16_t* levels, uint16_t* bits, bool modelPass, long jobIndex,
                                  unsigned long width, unsigned long height) = 0;

    void SetTargetBitRate(unsigned long bits) { m_targetBits = static_cast<uint32_t>(bits); }
    unsigned long GetTargetBitRate() const { return m_targetBits; }
    void SetCodingUnitSize(unsigned long macroblocks) { m_codingUnitSize = static_cast<uint32_t>(macroblocks); }
    unsigned long GetCodingUnitSize() const { return m_codingUnitSize; }

    // Takes the field geometry (the stage-2 resource record's); 0.
    int32_t InitRateControl(uint32_t mbColumns, uint16_t mbRows, uint16_t mbPerRow);

    uint16_t MBRows() const { return m_mbRows; }
    uint16_t MBsPerRow() const { return m_mbPerRow; }

protected:
    uint32_t m_targetBits = 0;
    uint32_t m_codingUnitSize = 0;
    uint16_t* m_levelOut = nullptr;
    uint16_t* m_bitsOut = nullptr;
    uint32_t m_mbColumns = 0;
    uint16_t m_mbRows = 0;
    uint16_t m_mbPerRow = 0;
};

}  // namespace vog

#endif
