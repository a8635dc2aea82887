// The rate-distortion controller: which macroblocks a job owns, how it picks
// levels, and what it answers when the target cannot be met.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "encoder/RDOptController.h"
#include "support/TestSupport.h"

namespace rd_opt_controller_test {

using vog::RDOptController;

// Splits the flat n x n interleaving table into rows. Row j belongs to job j, and its entry r % n
// is the column where that job starts in MB row r, as the walks below use it.
std::vector<std::vector<uint16_t>> Table(unsigned long n) {
    std::vector<uint16_t> flat;
    vog::SetJobInterleavingOffsets(flat, n);
    std::vector<std::vector<uint16_t>> rows(n);
    for (unsigned long j = 0; j < n; ++j) rows[j].assign(flat.begin() + j * n, flat.begin() + (j + 1) * n);
    return rows;
}

TEST(JobInterleaving, KnownTablesAndLatinSquares) {
    using R = std::vector<std::vector<uint16_t>>;
    // Small tables are pinned exactly: for example, job 1 of 4 starts at column 1, 3, 2 and 0 in
    // MB rows 0 to 3.
    EXPECT_EQ(Table(1), (R{{0}}));
    EXPECT_EQ(Table(2), (R{{0, 1}, {1, 0}}));
    EXPECT_EQ(Table(3), (R{{0, 2, 1}, {1, 0, 2}, {2, 1, 0}}));
    EXPECT_EQ(Table(4), (R{{0, 2, 3, 1}, {1, 3, 2, 0}, {2, 0, 1, 3}, {3, 1, 0, 2}}));
    // Up to 48 jobs, every row and column holds n distinct entries all below n. Each is therefore
    // a permutation of 0..n-1, and in each MB row every start column goes to exactly one job.
    for (unsigned long n = 1; n <= 48; ++n) {
        const R t = Table(n);
        for (unsigned long i = 0; i < n; ++i) {
            std::set<uint16_t> row(t[i].begin(), t[i].end()), column;
            for (unsigned long j = 0; j < n; ++j) column.insert(t[j][i]);
            ASSERT_EQ(row.size(), n) << "n " << n;
            ASSERT_EQ(column.size(), n) << "n " << n;
            ASSERT_LT(*row.rbegin(), n);
        }
    }
}

// A controller over a field of rows x perRow macroblocks and 11 levels.
struct Field {
    uint16_t rows, perRow;
    // Eleven costs per macroblock. Levels and bits start at 0xFFFF, so a macroblock the controller
    // never writes stays recognisable.
    std::vector<uint16_t> costs, levels, bits;
    // Two limit bytes per macroblock, lowest then highest level.
    std::vector<uint8_t> limits;
    Field(uint16_t r, uint16_t c)
        : rows(r), perRow(c), costs(size_t(r) * c * 11), levels(size_t(r) * c, 0xFFFF), bits(size_t(r) * c, 0xFFFF),
          limits(size_t(r) * c * 2) {}
    size_t Count() const { return size_t(rows) * perRow; }
    uint16_t& Cost(size_t mb, unsigned l) { return costs[mb * 11 + l]; }
};

// Drives one job through the controller's call order: init, target, optional limits, levels, costs
// for n jobs, distortion type, then the pass. The first non-zero status stops the chain, and a
// refused limits table returns 1 at once.
int32_t RunJob(RDOptController& c, Field& f, unsigned long n, long job, unsigned long target, bool limits = false) {
    c.InitRateControl(f.perRow, f.rows, f.perRow);
    c.SetTargetBitRate(target);
    if (limits && c.AssignQLevelLimits(f.limits.data()) != 0) return 1;
    int32_t s = c.SetQuantLevels(11, vog::QuantLevels);
    if (s == 0) s = c.AssignBitCosts(f.costs.data(), n);
    if (s == 0) s = c.SetDistortionType(vog::RDOPT_DISTORTION_FIXED);
    if (s == 0) s = c.DoRateControl(f.levels.data(), f.bits.data(), false, job, 0, 0);
    // Reached on every path except the refused limits table, whatever status the chain ended with.
    c.ClearQLevelLimits();
    return s;
}

// Each macroblock starts at 200..3000 bits, and each next level takes 50..80 percent of it plus
// 20: 1000 at 60 percent gives 620. Above 100 the cost always falls, but at or below 100 the +20
// can hold or raise it; for example, 80 at 80 percent gives 84.
void FillDecreasing(Field& f, std::mt19937& rng) {
    for (size_t mb = 0; mb < f.Count(); ++mb) {
        uint32_t c = std::uniform_int_distribution<uint32_t>(200, 3000)(rng);
        for (unsigned l = 0; l < 11; ++l) {
            f.Cost(mb, l) = uint16_t(c);
            c = c * std::uniform_int_distribution<uint32_t>(50, 80)(rng) / 100 + 20;
        }
    }
}

// The jobs of a field cover every macroblock exactly once, and job 1 of 4 in
// MB row 5 starts at column 3 and steps by 4.
TEST(RDOptController, JobsShareTheFieldWithoutOverlap) {
    std::mt19937 rng(vog_test::TestSeed());
    for (unsigned long n : {1ul, 2ul, 3ul, 4ul, 7ul, 8ul}) {
        Field f(9, 23);
        FillDecreasing(f, rng);
        // Counts how many jobs wrote each macroblock.
        std::vector<int> owners(f.Count(), 0);
        for (long j = 0; j < long(n); ++j) {
            // Levels are reset to the 0xFFFF mark before each job, so only that job's writes are
            // seen.
            std::fill(f.levels.begin(), f.levels.end(), 0xFFFF);
            RDOptController c;
            // Only which macroblocks get written is checked here, not the returned status.
            RunJob(c, f, n, j, 1u << 30);
            for (size_t mb = 0; mb < f.Count(); ++mb) owners[mb] += f.levels[mb] != 0xFFFF;
            // Table(4) row 1 holds 3 at index 5 % 4 = 1, so in MB row 5 job 1 owns columns 3, 7,
            // 11, 15 and 19 of 23.
            if (n == 4 && j == 1) {
                for (unsigned col = 0; col < f.perRow; ++col)
                    EXPECT_EQ(f.levels[5 * f.perRow + col] != 0xFFFF, col % 4 == 3) << "column " << col;
            }
        }
        // Each macroblock needs exactly one owner, for field widths that n does and does not
        // divide.
        for (size_t mb = 0; mb < f.Count(); ++mb) ASSERT_EQ(owners[mb], 1) << "n " << n << " mb " << mb;
    }
}

struct ChoiceCase {
    const char* name;
    std::vector<uint16_t> costs;  // one macroblock's 11 costs, every macroblock the same
    unsigned long target;         // for the whole job of 4 macroblocks
    // The expected DoRateControl status, -33 where the target cannot be met.
    int32_t status;
    // The level expected on every macroblock, whose bits must then equal that level's cost.
    unsigned level;
};

TEST(RDOptController, ChoicesForSimpleCosts) {
    const std::vector<uint16_t> falling = {1000, 800, 600, 400, 300, 200, 150, 100, 80, 60, 50};
    const std::vector<uint16_t> flat(11, 500);
    // With four equal macroblocks, falling costs total 4000 at level 0 and 200 at level 10, and
    // flat costs total 2000 at every level. So 1000 is out of reach for flat costs, and 199 is
    // below the coarsest falling total.
    const ChoiceCase cases[] = {
        {"fits at level 0", falling, 4001, 0, 0},
        {"level 0 exactly at the target searches and meets it", falling, 4000, 0, 0},
        {"flat costs under the target", flat, 2001, 0, 0},
        {"flat costs over the target take the top lambda, ties to the lowest level", flat, 1000, -33, 0},
        {"coarsest fits exactly", falling, 200, 0, 10},
        {"nothing fits", falling, 199, -33, 10},
    };
    for (const ChoiceCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        Field f(1, 4);
        for (size_t mb = 0; mb < 4; ++mb)
            for (unsigned l = 0; l < 11; ++l) f.Cost(mb, l) = cc.costs[l];
        RDOptController c;
        // One MB row of four macroblocks, run as a single job.
        EXPECT_EQ(RunJob(c, f, 1, 0, cc.target), cc.status);
        for (size_t mb = 0; mb < 4; ++mb) {
            EXPECT_EQ(f.levels[mb], cc.level);
            EXPECT_EQ(f.bits[mb], cc.costs[cc.level]);
        }
    }
}

// Over random fields the choice meets the target whenever the coarsest
// levels do, and with limits each macroblock stays inside its own.
TEST(RDOptController, MeetsReachableTargetsWithinLimits) {
    std::mt19937 rng(vog_test::TestSeed());
    for (int trial = 0; trial < 60; ++trial) {
        // Fields of 1 to 7 rows and 5 to 35 macroblocks per row.
        Field f(uint16_t(1 + trial % 7), uint16_t(5 + trial % 31));
        FillDecreasing(f, rng);
        // Odd trials give each macroblock a window of up to three levels, lo..min(lo + 2, 10);
        // even trials allow all of 0..10.
        const bool limits = trial % 2 == 1;
        uint64_t finest = 0, coarsest = 0;
        for (size_t mb = 0; mb < f.Count(); ++mb) {
            unsigned lo = std::uniform_int_distribution<unsigned>(0, 9)(rng);
            f.limits[2 * mb] = uint8_t(limits ? lo : 0);
            f.limits[2 * mb + 1] = uint8_t(limits ? std::min(lo + 2, 10u) : 10);
            // finest sums the costs at each low limit and coarsest the costs at each high limit.
            // Taking every high limit meets any target at or above coarsest.
            finest += f.Cost(mb, f.limits[2 * mb]);
            coarsest += f.Cost(mb, f.limits[2 * mb + 1]);
        }
        // The range reaches an eighth above finest, so some targets are met at the finest levels
        // themselves.
        const unsigned long target =
            std::uniform_int_distribution<unsigned long>(coarsest, finest + finest / 8)(rng);
        RDOptController c;
        ASSERT_EQ(RunJob(c, f, 1, 0, target, limits), 0) << "trial " << trial << " target " << target;
        uint64_t total = 0;
        for (size_t mb = 0; mb < f.Count(); ++mb) {
            ASSERT_GE(f.levels[mb], f.limits[2 * mb]);
            ASSERT_LE(f.levels[mb], f.limits[2 * mb + 1]);
            ASSERT_EQ(f.bits[mb], f.Cost(mb, f.levels[mb]));
            total += f.bits[mb];
        }
        EXPECT_LE(total, target);
    }
}

// A level ceiling keeps every choice at or below it, even when only the
// levels above would meet the target.
TEST(RDOptController, CeilingIsNeverExceeded) {
    Field f(2, 6);
    for (size_t mb = 0; mb < f.Count(); ++mb)
        for (unsigned l = 0; l < 11; ++l) f.Cost(mb, l) = uint16_t(1000 - 90 * l);
    RDOptController c;
    // Set before RunJob's InitRateControl; the levels checked below show the ceiling still applies
    // after that call.
    c.SetLevelCeiling(9);
    // -33 reports the unmet target, and every macroblock stops at the ceiling 9 rather than the
    // cheaper level 10.
    EXPECT_EQ(RunJob(c, f, 1, 0, 1), -33);
    for (size_t mb = 0; mb < f.Count(); ++mb) EXPECT_EQ(f.levels[mb], 9);
}

// A job that leaves its choices in slots (row x slots per row + its place in
// the row) chooses what it writes into the tables, slot for macroblock; the
// slots of other rows and jobs stay untouched. Covers fields narrower than
// the interleave and jobs with limits.
TEST(RDOptController, PackedOutputMatchesTheTables) {
    struct Case {
        uint16_t rows, perRow;
        unsigned long n;
        bool limits;
    };
    // Includes a field narrower than eight jobs (perRow 5 with n 8) and widths that n does not
    // divide.
    const Case cases[] = {{5, 17, 2, false}, {7, 30, 8, true},  {4, 120, 8, false},
                          {3, 5, 8, true},   {6, 23, 3, true},  {1, 9, 1, false}};
    std::mt19937 rng(vog_test::TestSeed());
    for (const Case& k : cases) {
        Field f(k.rows, k.perRow);
        FillDecreasing(f, rng);
        for (size_t mb = 0; mb < f.Count(); ++mb) {
            const unsigned lo = std::uniform_int_distribution<unsigned>(0, 9)(rng);
            f.limits[2 * mb] = uint8_t(lo);
            f.limits[2 * mb + 1] = uint8_t(std::min(lo + 2, 10u));
        }
        // The most macroblocks one job can own in a row, ceil(perRow / n); for example, 17 and 2
        // give 9.
        const uint32_t slotsPerRow = uint32_t((k.perRow + k.n - 1) / k.n);
        const std::vector<std::vector<uint16_t>> table = Table(k.n);
        for (long job = 0; job < long(k.n); ++job) {
            uint64_t all = 0;
            for (size_t mb = 0; mb < f.Count(); ++mb) all += f.Cost(mb, 0);
            const unsigned long target = (all / k.n) * 2 / 3;
            RDOptController direct;
            // The direct run writes its choices into a copy's tables, giving the reference for the
            // slots.
            Field byTable = f;
            const int32_t s = RunJob(direct, byTable, k.n, job, target, k.limits);
            RDOptController packed;
            // Every slot starts at 0xDEADBEEF, so slots the packed run does not touch can be
            // detected.
            std::vector<uint32_t> slots(size_t(k.rows) * slotsPerRow, 0xDEADBEEFu);
            packed.SetPackedOutput(slots.data(), slotsPerRow);
            Field bySlots = f;
            ASSERT_EQ(RunJob(packed, bySlots, k.n, job, target, k.limits), s) << "n " << k.n << " job " << job;
            // f.levels is still all 0xFFFF from Field's constructor, so the packed run must leave
            // the levels table unwritten.
            EXPECT_EQ(bySlots.levels, f.levels);  // the tables are left alone
            std::vector<bool> used(slots.size(), false);
            for (uint32_t r = 0; r < k.rows; ++r) {
                uint32_t slot = r * slotsPerRow;
                // Walks the job's macroblocks in the order its slots fill, from its start column
                // through every n-th one. With n 2, job 0 starts row 1 at column 1 and fills 8 of
                // the row's 9 slots, and the ninth keeps its mark.
                for (uint32_t c = table[size_t(job)][r % k.n]; c < k.perRow; c += uint32_t(k.n), ++slot) {
                    const size_t mb = size_t(r) * k.perRow + c;
                    // Each slot packs the level in its upper 16 bits and the bit cost in its lower
                    // 16.
                    ASSERT_EQ(slots[slot] >> 16, byTable.levels[mb]) << "n " << k.n << " job " << job << " mb " << mb;
                    ASSERT_EQ(slots[slot] & 0xFFFF, byTable.bits[mb]) << "n " << k.n << " job " << job << " mb " << mb;
                    used[slot] = true;
                }
            }
            for (size_t i = 0; i < slots.size(); ++i) {
                if (!used[i]) {
                    EXPECT_EQ(slots[i], 0xDEADBEEFu) << "n " << k.n << " job " << job << " slot " << i;
                }
            }
        }
    }
}

// A filled job store (the job's costs and limits in visiting order) is what
// the pass reads, not the tables; a store too small for the job is ignored.
TEST(RDOptController, FilledJobStoreStandsForTheTables) {
    struct Case {
        uint16_t rows, perRow;
        unsigned long n;
    };
    const Case cases[] = {{7, 30, 8}, {4, 120, 8}, {6, 23, 3}, {3, 5, 8}};
    std::mt19937 rng(vog_test::TestSeed());
    // Fills costs and three-level limit windows the same way the packed test does.
    auto fill = [&](Field& f) {
        FillDecreasing(f, rng);
        for (size_t mb = 0; mb < f.Count(); ++mb) {
            const unsigned lo = std::uniform_int_distribution<unsigned>(0, 9)(rng);
            f.limits[2 * mb] = uint8_t(lo);
            f.limits[2 * mb + 1] = uint8_t(std::min(lo + 2, 10u));
        }
    };
    for (const Case& k : cases) {
        // Two fields with different random content: the store is built from one while the other
        // stays in the tables, so the result shows which one the pass read.
        Field stored(k.rows, k.perRow), tables(k.rows, k.perRow);
        fill(stored);
        fill(tables);
        const std::vector<std::vector<uint16_t>> table = Table(k.n);
        for (long job = 0; job < long(k.n); ++job) {
            std::vector<uint16_t> costs;
            std::vector<uint8_t> limits;
            for (uint32_t r = 0; r < k.rows; ++r) {
                // Uses the same walk as the packed test, collecting the job's costs and limits in
                // the order it visits them.
                for (uint32_t c = table[size_t(job)][r % k.n]; c < k.perRow; c += uint32_t(k.n)) {
                    const size_t mb = size_t(r) * k.perRow + c;
                    costs.insert(costs.end(), &stored.costs[mb * 11], &stored.costs[mb * 11] + 11);
                    limits.insert(limits.end(), &stored.limits[mb * 2], &stored.limits[mb * 2] + 2);
                }
            }
            // The number of macroblocks in the store, at two limit bytes each.
            const uint32_t count = uint32_t(limits.size() / 2);
            uint64_t all = 0;
            for (size_t i = 0; i < costs.size(); i += 11) all += costs[i];
            const unsigned long target = all * 2 / 3;
            // With the exact count the pass must match a direct run on the stored field. With a
            // count one short the store is ignored, and the result must match a run on the tables.
            for (const bool roomy : {true, false}) {
                Field direct = roomy ? stored : tables;
                RDOptController plain;
                const int32_t expected = RunJob(plain, direct, k.n, job, target, true);
                RDOptController fromStore;
                // The output goes to the tables field's levels and bits in both cases.
                Field out = tables;
                fromStore.SetJobStore(costs.data(), limits.data(), roomy ? count : count - 1);
                ASSERT_EQ(RunJob(fromStore, out, k.n, job, target, true), expected) << "n " << k.n << " job " << job;
                EXPECT_EQ(out.levels, direct.levels) << "n " << k.n << " job " << job << " roomy " << roomy;
                EXPECT_EQ(out.bits, direct.bits) << "n " << k.n << " job " << job << " roomy " << roomy;
            }
        }
    }
}

TEST(RDOptController, RefusedCalls) {
    uint16_t costs[11] = {};
    uint16_t out[1] = {};
    uint8_t limits[2] = {0, 10};
    RDOptController c;
    // A null levels table gives -8 and a count of zero gives -29, before any levels are set.
    EXPECT_EQ(c.SetQuantLevels(11, nullptr), -8);
    EXPECT_EQ(c.SetQuantLevels(0, vog::QuantLevels), -29);
    // The distortion type is refused with -32 until levels exist, and the pass then gives -8.
    EXPECT_EQ(c.SetDistortionType(vog::RDOPT_DISTORTION_FIXED), -32);  // no levels yet
    EXPECT_EQ(c.DoRateControl(out, out, false, 0, 0, 0), -8);           // distortion not ready
    EXPECT_EQ(c.AssignBitCosts(nullptr, 1), -8);
    // Zero jobs gives -30.
    EXPECT_EQ(c.AssignBitCosts(costs, 0), -30);
    EXPECT_EQ(c.AssignQLevelLimits(nullptr), -8);
    // Limits are accepted before levels are set and before InitRateControl.
    EXPECT_EQ(c.AssignQLevelLimits(limits), 0);
    EXPECT_EQ(c.SetQuantLevels(11, vog::QuantLevels), 0);
    // A type value of 2 is refused with -31.
    EXPECT_EQ(c.SetDistortionType(vog::RDOPT_DISTORTION_TYPE_t(2)), -31);
    EXPECT_EQ(c.SetDistortionType(vog::RDOPT_DISTORTION_FIXED), 0);
    EXPECT_EQ(c.DoRateControl(nullptr, out, false, 0, 0, 0), -8);
    // Costs for one macroblock of 11 levels, shared by 2 jobs.
    EXPECT_EQ(c.AssignBitCosts(costs, 2), 0);
    c.InitRateControl(1, 1, 1);
    c.SetTargetBitRate(100);
    // Jobs outside 0..1 give -8; job 0 succeeds with a target of 100 against all-zero costs.
    EXPECT_EQ(c.DoRateControl(out, out, false, 2, 0, 0), -8);  // no row 2 in a table of 2 jobs
    EXPECT_EQ(c.DoRateControl(out, out, false, -1, 0, 0), -8);
    EXPECT_EQ(c.DoRateControl(out, out, false, 0, 0, 0), 0);
}

}  // namespace
