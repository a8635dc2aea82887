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

    // With `slots` set, the choice of each macroblock goes there as
    // (level << 16) | bits, at row x slotsPerRow + its place among the job's
    // macroblocks of that row, instead of into the level and bit tables:
    // jobs writing their interleaved shares of the same table lines at once
    // would take those lines from one another at every write. The owner
    // copies the slots into the tables afterwards. nullptr: the tables.
    void SetPackedOutput(uint32_t* slots, uint32_t slotsPerRow) {
        m_packedOutput = slots;
        m_slotsPerRow = slotsPerRow;
    }

    // With `costs` set (room for `capacity` macroblocks), the job's costs
    // and limits are already there in visiting order, written by the exact
    // counts where the job reads them in one run: the pass takes them
    // instead of gathering them from the tables. Only a pass with limits
    // does; nullptr: the tables.
    void SetJobStore(const uint16_t* costs, const uint8_t* limits, uint32_t capacity) {
        m_storeCosts = costs;
        m_storeLimits = limits;
        m_storeCapacity = costs == nullptr || limits == nullptr ? 0 : capacity;
    }

    // With `complete` set, the costs above each macroblock's lowest allowed
    // level need not be counted yet: when the lowest levels alone meet the
    // target they are the choice, whatever the other costs; otherwise
    // complete(context) counts the rest before the search goes on. Only a
    // pass with limits calls it. nullptr: every allowed cost is counted.
    void SetCostCompletion(void (*complete)(void*), void* context) {
        m_complete = complete;
        m_completeContext = context;
    }

    int32_t DoRateControl(uint16_t* levels, uint16_t* bits, bool modelPass, long jobIndex, unsigned long width,
                          unsigned long height) override;

    void FindMinJLambdaFixedDis(double lambda, unsigned long* bits, unsigned long long* distortion);
    void FindMinJLambdaFixedDisForModelQ(double lambda, unsigned long* bits, unsigned long long* distortion);
    int PreComputeDistortion();
    int32_t PerformRDOptFixedDis();
    unsigned long SelectQHatFixedDis(double lambda);

private:
    // How a lambda decides: in general by the sums in doubles; at 0 the
    // lowest allowed level wins; at a whole lambda above every distortion
    // step (and small enough for exact sums) the first cheapest level wins.
    // The shortcuts hold where distortion rises with the level; the search
    // asks for 0 and its high end on every pass.
    enum class LambdaKind { General, Zero, CostFirst };
    LambdaKind KindOf(double lambda) const;
    // Runs visit(chooser) with chooser(costs, limits, lambda, limited) the
    // level choice of ChooseLevel for lambda's kind, picked once.
    template <class Visit>
    void WithChooser(double lambda, Visit visit) const;
    // The level at lambda of a macroblock with these costs and (when
    // limited) these two level limits, among its allowed levels.
    template <LambdaKind K = LambdaKind::General>
    unsigned ChooseLevel(const uint16_t* costs, const uint8_t* limits, double lambda, bool limited) const;
    // Visits the job's macroblocks row by row, from row `firstRow` round to
    // the row before it.
    template <class Visit>
    void ForEachJobMacroblock(Visit visit, uint32_t firstRow = 0) const;
    // Copies the costs and limits of the job's macroblocks into contiguous
    // arrays, in visiting order, for the search to scan.
    void PackJob();
    // The output slots of the packed macroblocks, when the output is packed.
    void PackSlots();
    void Evaluate(double lambda, bool limited, unsigned long* bits, unsigned long long* distortion) const;

    uint32_t m_levelCount = 0;
    const uint16_t* m_levelScales = nullptr;
    std::vector<uint32_t> m_distortion;
    double m_distortionEleven[12] = {};  // the eleven-level distortions as doubles, for the SIMD choice
    bool m_distortionRises = false;      // strictly, level by level
    uint32_t m_distortionSpan = 0;       // largest minus smallest distortion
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

    // The current job's macroblocks in visiting order (PackJob). With more
    // than one job a job's macroblocks lie a whole interleave apart, a cache
    // line each, and every search step rescans them; packed they stay in
    // the first-level cache. A single job is already in order and is read
    // in place.
    const uint16_t* m_packedCosts = nullptr;
    const uint8_t* m_packedLimits = nullptr;
    uint32_t m_packedCount = 0;
    std::vector<uint32_t> m_packedMbs;     // empty: the identity
    std::vector<uint32_t> m_packedRowStart;  // first packed index of each row
    std::vector<uint16_t> m_packedCostStore;
    std::vector<uint8_t> m_packedLimitStore;
    const uint16_t* m_storeCosts = nullptr;
    const uint8_t* m_storeLimits = nullptr;
    uint32_t m_storeCapacity = 0;
    uint32_t* m_packedOutput = nullptr;
    uint32_t m_slotsPerRow = 0;
    void (*m_complete)(void*) = nullptr;
    void* m_completeContext = nullptr;
    std::vector<uint32_t> m_packedSlots;  // output slot of each packed macroblock
    // What the packed order above was built for; a default key matches no job.
    struct PackKey {
        long job = -1;
        uint32_t interleave = 0, visitStep = 0, rows = 0, perRow = 0, slotsPerRow = 0;
        bool slotted = false;
        bool operator==(const PackKey& o) const {
            return job == o.job && interleave == o.interleave && visitStep == o.visitStep && rows == o.rows &&
                   perRow == o.perRow && slotsPerRow == o.slotsPerRow && slotted == o.slotted;
        }
    };
    PackKey m_packKey;
};

}  // namespace vog

#endif
