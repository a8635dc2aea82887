// Lagrangian rate-distortion controller: every macroblock takes the level
// that minimises D + lambda x R, and lambda is searched until the job's bits
// meet its target.
#ifndef VOG_ENCODER_RDOPTCONTROLLER_H
#define VOG_ENCODER_RDOPTCONTROLLER_H

#include <cstdint>
#include <vector>

#include "encoder/RDRateController.h"

namespace vog {

enum RDOPT_DISTORTION_TYPE_t : int32_t {
    RDOPT_DISTORTION_FIXED = 1,  // a macroblock's distortion depends on its level alone
};

// The quantiser scales of the level indexes 0..10.
extern const uint16_t QuantLevels[11];

class RDOptController : public RDRateController {
public:
    RDOptController();
    ~RDOptController() override = default;

    int32_t SetQuantLevels(unsigned long count, const uint16_t* scales);
    int32_t AssignBitCosts(const uint16_t* costs, unsigned long n);
    int32_t SetDistortionType(RDOPT_DISTORTION_TYPE_t type);
    int32_t AssignQLevelLimits(const uint8_t* limits);
    void ClearQLevelLimits();

    // Levels above `level` are never chosen (the limits still apply below it).
    // Starts at "no ceiling".
    void SetLevelCeiling(unsigned long level) { m_ceiling = static_cast<uint32_t>(level); }

    int32_t DoRateControl(uint16_t* levels, uint16_t* bits, bool modelPass, long jobIndex, unsigned long width,
                          unsigned long height) override;

    void FindMinJLambdaFixedDis(double lambda, unsigned long* bits, unsigned long long* distortion);
    void FindMinJLambdaFixedDisForModelQ(double lambda, unsigned long* bits, unsigned long long* distortion);
    int PreComputeDistortion();
    int32_t PerformRDOptFixedDis();
    unsigned long SelectQHatFixedDis(double lambda);

private:
    // The level of macroblock `mb` at lambda, among its allowed levels.
    unsigned ChooseLevel(uint32_t mb, double lambda, bool limited) const;
    // Visits the job's macroblocks row by row, from row `firstRow` round to
    // the row before it.
    template <class Visit>
    void ForEachJobMacroblock(Visit visit, uint32_t firstRow = 0) const;
    void Evaluate(double lambda, bool limited, unsigned long* bits, unsigned long long* distortion) const;

    uint32_t m_levelCount = 0;
    const uint16_t* m_levelScales = nullptr;
    std::vector<uint32_t> m_distortion;
    double m_distortionEleven[12] = {};  // the eleven-level distortions as doubles, for the SIMD choice
    RDOPT_DISTORTION_TYPE_t m_distortionType = RDOPT_DISTORTION_FIXED;
    uint32_t m_limitsOn = 0;
    const uint8_t* m_limits = nullptr;
    uint32_t m_distortionReady = 0;
    uint32_t m_visitStep = 0;
    const uint16_t* m_bitCosts = nullptr;
    uint32_t m_interleave = 0;
    std::vector<uint16_t> m_jobTable;
    long m_jobIndex = -1;
    uint32_t m_ceiling = 0xFFFFFFFFu;
};

}  // namespace vog

#endif
