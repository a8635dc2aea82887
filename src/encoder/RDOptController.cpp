#include "encoder/RDOptController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <xmmintrin.h>

#include "encoder/EncoderKernels.h"

namespace vog {

const uint16_t QuantLevels[11] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};

namespace {

constexpr double kLambdaHigh = 100000000.0;
constexpr double kNoCost = 1e27;
constexpr int kSearchIterations = 30;
constexpr uint32_t kElevenLevels = 11;

}  // namespace

RDOptController::RDOptController() = default;

int32_t RDOptController::SetQuantLevels(unsigned long count, const uint16_t* scales) {
    if (scales == nullptr) return -8;
    if (count == 0) return -29;
    m_levelCount = static_cast<uint32_t>(count);
    m_levelScales = scales;
    return 0;
}

int32_t RDOptController::AssignBitCosts(const uint16_t* costs, unsigned long n) {
    if (costs == nullptr) return -8;
    if (n == 0) return -30;
    m_bitCosts = costs;
    m_visitStep = static_cast<uint32_t>(n);
    m_interleave = static_cast<uint32_t>(n);
    SetJobInterleavingOffsets(m_jobTable, n);
    return 0;
}

int RDOptController::PreComputeDistortion() {
    if (m_levelScales == nullptr || m_levelCount == 0) return 0;
    m_distortion.assign(m_levelCount, 0);
    for (uint32_t l = 0; l < m_levelCount; ++l) m_distortion[l] = uint32_t(m_levelScales[l]) * m_levelScales[l];
    for (uint32_t l = 0; l < 12; ++l) m_distortionEleven[l] = l < m_levelCount ? double(m_distortion[l]) : 0.0;
    m_distortionRises = true;
    for (uint32_t l = 1; l < m_levelCount; ++l)
        m_distortionRises = m_distortionRises && m_distortion[l] > m_distortion[l - 1];
    const auto range = std::minmax_element(m_distortion.begin(), m_distortion.end());
    m_distortionSpan = *range.second - *range.first;
    return 1;
}

int32_t RDOptController::SetDistortionType(RDOPT_DISTORTION_TYPE_t type) {
    if (type != RDOPT_DISTORTION_FIXED) return -31;
    m_distortionType = type;
    if (PreComputeDistortion() == 0) {
        m_distortionReady = 0;
        return -32;
    }
    m_distortionReady = 1;
    return 0;
}

int32_t RDOptController::AssignQLevelLimits(const uint8_t* limits) {
    if (limits == nullptr) return -8;
    m_limits = limits;
    m_limitsOn = 1;
    return 0;
}

void RDOptController::ClearQLevelLimits() {
    m_limitsOn = 0;
    m_limits = nullptr;
}

RDOptController::LambdaKind RDOptController::KindOf(double lambda) const {
    if (!m_distortionRises) return LambdaKind::General;
    if (lambda == 0.0) return LambdaKind::Zero;
    // A whole lambda up to 2^36 keeps lambda x cost + distortion below 2^53,
    // so the sums in doubles are exact; above the span one cost unit
    // outweighs any distortion difference, and equal costs fall to the
    // lower (less distorted) level.
    if (lambda > double(m_distortionSpan) && lambda <= 68719476736.0 && lambda == std::floor(lambda))
        return LambdaKind::CostFirst;
    return LambdaKind::General;
}

template <class Visit>
void RDOptController::WithChooser(double lambda, Visit visit) const {
    // The kind is fixed for the whole loop, so each kind gets its own loop.
    const auto chooser = [this](auto kind) {
        return [this](const uint16_t* c, const uint8_t* lim, double lam, bool limited) {
            return ChooseLevel<decltype(kind)::value>(c, lim, lam, limited);
        };
    };
    using Kind = LambdaKind;
    switch (KindOf(lambda)) {
        case Kind::Zero: visit(chooser(std::integral_constant<Kind, Kind::Zero>{})); break;
        case Kind::CostFirst: visit(chooser(std::integral_constant<Kind, Kind::CostFirst>{})); break;
        default: visit(chooser(std::integral_constant<Kind, Kind::General>{})); break;
    }
}

template <RDOptController::LambdaKind K>
unsigned RDOptController::ChooseLevel(const uint16_t* costs, const uint8_t* limits, double lambda,
                                      bool limited) const {
    uint32_t lowest = 0;
    uint32_t highest = m_levelCount - 1;
    if (m_ceiling < highest) highest = m_ceiling;
    if (limited) {
        // Limits come from the table the exact counts were made for; held
        // inside the level range so a damaged entry cannot reach past it.
        const uint32_t lo = limits[0];
        const uint32_t hi = limits[1];
        if (hi < highest) highest = hi;
        lowest = lo < highest ? lo : highest;
    }
    if (K == LambdaKind::Zero) return lowest;
    // The limited windows of the second pass hold two or three levels: a plain scan is shorter there.
    if (K == LambdaKind::CostFirst)
        return m_levelCount == 11 && highest - lowest > 3 ? FirstLowestCostLevel_SSE2(costs, lowest, highest)
                                                          : FirstLowestCostLevel_Base(costs, lowest, highest);
    if (lowest == 0 && m_levelCount == 11) return FirstMinimumLevel_SSE2(m_distortionEleven, costs, lambda, highest);
    double best = kNoCost;
    unsigned chosen = lowest;
    for (uint32_t l = lowest; l <= highest; ++l) {
        const double j = double(m_distortion[l]) + lambda * double(costs[l]);
        if (j < best) {
            best = j;
            chosen = l;
        }
    }
    return chosen;
}

template <class Visit>
void RDOptController::ForEachJobMacroblock(Visit visit, uint32_t firstRow) const {
    const uint32_t n = m_interleave;
    if (n == 0 || m_jobIndex < 0 || uint32_t(m_jobIndex) >= n || m_jobTable.size() < size_t(n) * n) return;
    const uint16_t* offsets = m_jobTable.data() + size_t(m_jobIndex) * n;
    if (firstRow >= m_mbRows) firstRow = 0;
    for (uint32_t k = 0, r = firstRow; k < m_mbRows; ++k, r = r + 1 == m_mbRows ? 0 : r + 1) {
        const uint32_t rowStart = r * m_mbPerRow;
        for (uint32_t c = offsets[r % n]; c < m_mbPerRow; c += m_visitStep) visit(rowStart + c);
    }
}

void RDOptController::PackJob() {
    const uint8_t* limits = m_limits;
    if (m_interleave == 1 && m_visitStep == 1 && !m_jobTable.empty() && m_jobTable[0] == 0) {
        m_packKey = PackKey();
        m_packedCount = 0;
        m_packedMbs.clear();
        m_packedRowStart.assign(m_mbRows, 0);
        m_packedCosts = m_bitCosts;
        m_packedLimits = limits;
        m_packedCount = uint32_t(m_mbRows) * m_mbPerRow;
        for (uint32_t r = 0; r < m_mbRows; ++r) m_packedRowStart[r] = r * m_mbPerRow;
        PackSlots();
        return;
    }
    // Both passes of a job, and the same job of every frame, visit the same
    // macroblocks: only their costs and limits are gathered again.
    const PackKey key{m_jobIndex, m_interleave, m_visitStep, m_mbRows, m_mbPerRow, m_slotsPerRow,
                      m_packedOutput != nullptr};
    if (!(key == m_packKey)) {
        m_packKey = PackKey();
        m_packedCount = 0;
        m_packedMbs.clear();
        m_packedRowStart.assign(m_mbRows, 0);
        uint32_t row = 0;
        ForEachJobMacroblock([&](uint32_t mb) {
            while (row + 1 < m_mbRows && mb >= (row + 1) * m_mbPerRow)
                m_packedRowStart[++row] = uint32_t(m_packedMbs.size());
            m_packedMbs.push_back(mb);
        });
        while (row + 1 < m_mbRows) m_packedRowStart[++row] = uint32_t(m_packedMbs.size());
        m_packedCount = uint32_t(m_packedMbs.size());
        PackSlots();
        m_packKey = key;
    }
    const size_t count = m_packedMbs.size();
    m_packedCount = uint32_t(count);
    if (limits != nullptr && m_storeCapacity >= count && m_levelCount == kElevenLevels) {
        m_packedCosts = m_storeCosts;
        m_packedLimits = m_storeLimits;
        return;
    }
    m_packedCostStore.resize(count * m_levelCount);
    m_packedLimitStore.resize(limits == nullptr ? 0 : count * 2);
    uint16_t* costs = m_packedCostStore.data();
    if (m_levelCount == kElevenLevels) {
        // A constant size turns each copy into two vector moves. Other
        // cores have just written these lines: asking for them well ahead
        // overlaps the transfers (both lines an entry may span).
        constexpr size_t kAhead = 48;
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count) {
                const char* next =
                    reinterpret_cast<const char*>(m_bitCosts + size_t(m_packedMbs[i + kAhead]) * kElevenLevels);
                _mm_prefetch(next, _MM_HINT_T0);
                _mm_prefetch(next + kElevenLevels * sizeof(uint16_t) - 1, _MM_HINT_T0);
            }
            std::memcpy(costs + i * kElevenLevels, m_bitCosts + size_t(m_packedMbs[i]) * kElevenLevels,
                        kElevenLevels * sizeof(uint16_t));
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            const uint16_t* from = m_bitCosts + size_t(m_packedMbs[i]) * m_levelCount;
            std::copy(from, from + m_levelCount, costs + i * m_levelCount);
        }
    }
    if (limits != nullptr) {
        for (size_t i = 0; i < count; ++i) std::memcpy(&m_packedLimitStore[2 * i], limits + 2 * size_t(m_packedMbs[i]), 2);
    }
    m_packedCosts = m_packedCostStore.data();
    m_packedLimits = limits == nullptr ? nullptr : m_packedLimitStore.data();
}

void RDOptController::PackSlots() {
    m_packedSlots.clear();
    if (m_packedOutput == nullptr) return;
    m_packedSlots.resize(m_packedCount);
    for (uint32_t r = 0; r < m_mbRows; ++r) {
        const uint32_t begin = m_packedRowStart[r];
        const uint32_t end = r + 1 < m_mbRows ? m_packedRowStart[r + 1] : m_packedCount;
        for (uint32_t i = begin; i < end && i < m_packedCount; ++i) m_packedSlots[i] = r * m_slotsPerRow + (i - begin);
    }
}

void RDOptController::Evaluate(double lambda, bool limited, unsigned long* bits,
                               unsigned long long* distortion) const {
    uint32_t totalBits = 0;
    unsigned long long totalDistortion = 0;
    limited = limited && m_packedLimits != nullptr;
    if (!limited && m_levelCount == 11 && KindOf(lambda) == LambdaKind::General) {
        // The search's steps over all levels: one kernel call for the job.
        uint32_t highest = m_levelCount - 1;
        if (m_ceiling < highest) highest = m_ceiling;
        SumFirstMinimumLevels_SSE2(m_distortionEleven, m_distortion.data(), m_packedCosts, m_packedCount, lambda,
                                   highest, &totalBits, &totalDistortion);
        if (bits != nullptr) *bits = totalBits;
        if (distortion != nullptr) *distortion = totalDistortion;
        return;
    }
    WithChooser(lambda, [&](auto choose) {
        for (uint32_t i = 0; i < m_packedCount; ++i) {
            const uint16_t* costs = m_packedCosts + size_t(i) * m_levelCount;
            const unsigned l = choose(costs, m_packedLimits + (limited ? 2 * size_t(i) : 0), lambda, limited);
            totalBits += costs[l];
            totalDistortion += m_distortion[l];
        }
    });
    if (bits != nullptr) *bits = totalBits;
    if (distortion != nullptr) *distortion = totalDistortion;
}

void RDOptController::FindMinJLambdaFixedDis(double lambda, unsigned long* bits, unsigned long long* distortion) {
    Evaluate(lambda, false, bits, distortion);
}

void RDOptController::FindMinJLambdaFixedDisForModelQ(double lambda, unsigned long* bits,
                                                      unsigned long long* distortion) {
    Evaluate(lambda, m_limits != nullptr, bits, distortion);
}

unsigned long RDOptController::SelectQHatFixedDis(double lambda) {
    const bool limited = m_limitsOn != 0 && m_limits != nullptr && m_packedLimits != nullptr;
    uint32_t total = 0;
    // Every job of the field writes its interleaved share of the same rows,
    // and the jobs end their searches at about the same time: each starts
    // at its own part of the field, so that they do not take the same cache
    // lines from one another while they write.
    const uint32_t firstRow = m_interleave == 0 ? 0 : uint32_t(uint64_t(m_mbRows) * uint32_t(m_jobIndex) / m_interleave);
    const uint32_t start = firstRow < m_packedRowStart.size() ? m_packedRowStart[firstRow] : 0;
    WithChooser(lambda, [&](auto choose) {
        auto select = [&](uint32_t i) {
            const uint32_t mb = m_packedMbs.empty() ? i : m_packedMbs[i];
            const uint16_t* costs = m_packedCosts + size_t(i) * m_levelCount;
            const unsigned l = choose(costs, m_packedLimits + (limited ? 2 * size_t(i) : 0), lambda, limited);
            if (m_packedOutput != nullptr) {
                m_packedOutput[m_packedSlots[i]] = uint32_t(l) << 16 | costs[l];
            } else {
                m_levelOut[mb] = static_cast<uint16_t>(l);
                m_bitsOut[mb] = costs[l];
            }
            total += costs[l];
        };
        for (uint32_t i = start; i < m_packedCount; ++i) select(i);
        for (uint32_t i = 0; i < start && i < m_packedCount; ++i) select(i);
    });
    return total;
}

int32_t RDOptController::PerformRDOptFixedDis() {
    const double target = double(m_targetBits);
    const double tolerance = 0.0001 * target;
    auto evaluate = [&](double lambda, double& r, double& d) {
        unsigned long bits = 0;
        unsigned long long dist = 0;
        // Chosen once per evaluation, not per macroblock.
        if (m_limitsOn != 0)
            FindMinJLambdaFixedDisForModelQ(lambda, &bits, &dist);
        else
            FindMinJLambdaFixedDis(lambda, &bits, &dist);
        r = double(bits);
        d = double(dist);
    };

    // Lambda 0 first: it reads only the lowest allowed costs, and when they
    // meet the target the search ends there without the others.
    double rHi = 0.0, dHi = 0.0, rLo, dLo;
    evaluate(0.0, rLo, dLo);
    if (!(rLo < target)) {
        if (m_complete != nullptr && m_limitsOn != 0) {
            m_complete(m_completeContext);
            // A gathered copy of the costs is taken again; the lowest ones did not change.
            PackJob();
        }
        evaluate(kLambdaHigh, rHi, dHi);
    }
    double lambdaHi = kLambdaHigh;
    double lambdaLo = 0.0;
    double previous = 0.0;

    double lambda = 0.0;
    bool decided = false;
    double lastNew = 0.0;
    double lastR = 0.0;
    double beforeNew = 0.0;
    double beforeR = 0.0;
    bool haveBefore = false;
    for (int it = 0; it < kSearchIterations && !decided; ++it) {
        if (it == 0 && rLo < target) {
            lambda = lambdaLo;
            decided = true;
            break;
        }
        const double dR = rLo - rHi;
        if (dR == 0.0) {
            lambda = lambdaHi;
            decided = true;
            break;
        }
        const double slope = std::fabs((dLo - dHi) / dR);
        if (slope - previous == 0.0) {
            lambda = rLo < target ? lambdaLo : lambdaHi;
            decided = true;
            break;
        }
        double r, d;
        evaluate(slope, r, d);
        if (it > 0) {
            beforeNew = lastNew;
            beforeR = lastR;
            haveBefore = true;
        }
        lastNew = slope;
        lastR = r;
        if (r == rHi) {
            lambda = lambdaHi;
            decided = true;
            break;
        }
        const double spare = target - r;
        if (spare > 0.0 && spare < tolerance) {
            lambda = slope;
            decided = true;
            break;
        }
        if (r > target) {
            lambdaLo = slope;
            rLo = r;
            dLo = d;
        } else {
            lambdaHi = slope;
            rHi = r;
            dHi = d;
        }
        previous = slope;
    }
    if (!decided) {
        // The search ran out. Its last trial over the target falls back to
        // the trial before it, and when that one is over the target too, to
        // the high end, which meets the target whenever any trial did.
        lambda = lastNew;
        if (lastR > target) lambda = (haveBefore && beforeR <= target) ? beforeNew : lambdaHi;
    }

    const unsigned long total = SelectQHatFixedDis(lambda);
    return total > m_targetBits ? -33 : 0;
}

int32_t RDOptController::DoRateControl(uint16_t* levels, uint16_t* bits, bool, long jobIndex, unsigned long,
                                       unsigned long) {
    if (levels == nullptr || bits == nullptr || m_distortionReady == 0) return -8;
    m_levelOut = levels;
    m_bitsOut = bits;
    m_jobIndex = jobIndex;
    if (m_distortionType != RDOPT_DISTORTION_FIXED) return -32;
    // A job outside the interleaving table (or no table yet) has no macroblocks to choose for.
    if (m_bitCosts == nullptr || m_interleave == 0 || jobIndex < 0 || uint32_t(jobIndex) >= m_interleave) return -8;
    if (m_distortion.size() < m_levelCount) return -32;
    PackJob();
    return PerformRDOptFixedDis();
}

}  // namespace vog
