// Tracing the cells of a joint network, and refreshing them after the splines moved.
#include "cage/cell_tracing.h"

#include "cage/joint_lookup.h"
#include "cage/joint_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

namespace
{

class CellTracingTest : public ::testing::Test
{
  protected:
    // A spline record; its index is the count before.
    Int32 AddSpline(Float length, Bool closed = false)
    {
        CageSpline* spline = splines.AppendNew();
        EXPECT_NE(spline, nullptr);
        spline->length = length;
        spline->closed = closed;
        return splines.GetCount() - 1;
    }

    void AddJoint(Int32 id, Int32 spline, Float t, const Vector& position)
    {
        CageJoint* joint = joints.AppendNew();
        ASSERT_NE(joint, nullptr);
        joint->id = id;
        joint->spline = spline;
        joint->point = 0;
        joint->t = t;
        joint->position = position;
    }

    // An n by n grid of open splines of length 10 with one vertex joint per crossing: row i
    // (spline i) and column j (spline n + j) meet in joint i * n + j + 1 at (j, i, 0), at
    // the parameters j / (n - 1) and i / (n - 1). The list ends sorted by id, as the joint
    // search leaves it.
    void AddGrid(Int32 n)
    {
        for (Int32 s = 0; s < 2 * n; ++s)
            AddSpline(10.0);
        const Float last = static_cast<Float>(n - 1);
        for (Int32 i = 0; i < n; ++i)
            for (Int32 j = 0; j < n; ++j)
            {
                const Vector at(static_cast<Float>(j), static_cast<Float>(i), 0.0);
                AddJoint(i * n + j + 1, i, j / last, at);
                AddJoint(i * n + j + 1, n + j, i / last, at);
            }
        SortJointsById(joints);
    }

    std::vector<Int32> CornerJoints(Int32 p) const
    {
        const CagePatch& patch = patches[p];
        return std::vector<Int32>(patch.cornerJoint, patch.cornerJoint + patch.sides);
    }
    std::vector<Int32> SideSplines(Int32 p) const
    {
        const CagePatch& patch = patches[p];
        return std::vector<Int32>(patch.sideSpline, patch.sideSpline + patch.sides);
    }
    std::vector<Int32> SideDirs(Int32 p) const
    {
        const CagePatch& patch = patches[p];
        return std::vector<Int32>(patch.sideDir, patch.sideDir + patch.sides);
    }

    CageSplineArray splines;
    CageJointArray joints;
    CagePatchArray patches;
};

} // namespace

TEST_F(CellTracingTest, ASquareIsOneCellFromEveryCornerAndDirection)
{
    AddGrid(2);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 1);
    const CagePatch& patch = patches[0];
    EXPECT_EQ(patch.sides, 4);
    EXPECT_EQ(CornerJoints(0), (std::vector<Int32>{1, 2, 4, 3}));
    EXPECT_EQ(SideSplines(0), (std::vector<Int32>{0, 3, 1, 2}));
    EXPECT_EQ(SideDirs(0), (std::vector<Int32>{1, 1, -1, -1}));
    EXPECT_EQ(patch.corner[2], Vector(1, 1, 0));
    EXPECT_EQ(patch.centre, Vector(0.5, 0.5, 0));
    for (Int32 k = 0; k < 4; ++k)
    {
        EXPECT_EQ(patch.sideStart[k], k < 2 ? 0.0 : 1.0) << k;
        EXPECT_EQ(patch.sideEnd[k], k < 2 ? 1.0 : 0.0) << k;
        EXPECT_EQ(patch.sideLength[k], 10.0) << k;
    }
    EXPECT_EQ(patch.flags, 0);
}

// Numbered by the start record in (spline, parameter) order, then depth first.
TEST_F(CellTracingTest, GridCellsAreNumberedInDiscoveryOrder)
{
    AddGrid(3);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 4);
    EXPECT_EQ(CornerJoints(0), (std::vector<Int32>{1, 2, 5, 4}));
    EXPECT_EQ(CornerJoints(1), (std::vector<Int32>{2, 3, 6, 5}));
    EXPECT_EQ(CornerJoints(2), (std::vector<Int32>{4, 5, 8, 7}));
    EXPECT_EQ(CornerJoints(3), (std::vector<Int32>{5, 6, 9, 8}));
    EXPECT_EQ(SideSplines(1), (std::vector<Int32>{0, 5, 1, 4}));
    const CagePatch& patch = patches[1];
    EXPECT_EQ(patch.sideStart[0], 0.5);
    EXPECT_EQ(patch.sideEnd[0], 1.0);
    EXPECT_EQ(patch.sideStart[2], 1.0);
    EXPECT_EQ(patch.sideEnd[2], 0.5);
    EXPECT_EQ(patch.sideLength[3], 5.0);
    EXPECT_EQ(patch.centre, Vector(1.5, 0.5, 0));
}

TEST_F(CellTracingTest, LeavesTheJointsSortedById)
{
    AddGrid(3);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(joints.GetCount(), 18);
    for (Int32 i = 1; i < joints.GetCount(); ++i)
    {
        const CageJoint& a = joints[i - 1];
        const CageJoint& b = joints[i];
        EXPECT_TRUE(a.id < b.id || (a.id == b.id && a.t <= b.t)) << i;
    }
}

TEST_F(CellTracingTest, FindingAgainReplacesThePatches)
{
    AddGrid(3);
    FindPatches(joints, splines, patches);
    FindPatches(joints, splines, patches);
    EXPECT_EQ(patches.GetCount(), 4);
}

// Spline 0 holds joints 1 (at 0) and 2 (at 0.75); spline 1 runs from joint 1 to joint 3 and
// spline 2 from joint 3 to joint 2: one triangle, whichever way spline 0 is walked.
class CageTriangleTest : public CellTracingTest
{
  protected:
    void AddTriangle(Bool closed)
    {
        AddSpline(4.0, closed);
        AddSpline(2.0);
        AddSpline(3.0);
        AddJoint(1, 0, 0.0, Vector(0, 0, 0));
        AddJoint(1, 1, 0.0, Vector(0, 0, 0));
        AddJoint(2, 0, 0.75, Vector(0, 1, 0));
        AddJoint(2, 2, 1.0, Vector(0, 1, 0));
        AddJoint(3, 1, 1.0, Vector(-1, 0.5, 0));
        AddJoint(3, 2, 0.0, Vector(-1, 0.5, 0));
    }
};

// On an open spline the walk toward smaller parameters ends at joint 1; the triangle is found
// walking the long way up to 0.75.
TEST_F(CageTriangleTest, AnOpenEndStopsTheWalk)
{
    AddTriangle(false);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 1);
    const CagePatch& patch = patches[0];
    EXPECT_EQ(patch.sides, 3);
    EXPECT_EQ(CornerJoints(0), (std::vector<Int32>{1, 2, 3}));
    EXPECT_EQ(SideSplines(0), (std::vector<Int32>{0, 2, 1}));
    EXPECT_EQ(SideDirs(0), (std::vector<Int32>{1, -1, -1}));
    EXPECT_EQ(patch.sideStart[0], 0.0);
    EXPECT_EQ(patch.sideEnd[0], 0.75);
    EXPECT_EQ(patch.sideLength[0], 3.0);
    EXPECT_EQ(patch.sideLength[1], 3.0);
    EXPECT_EQ(patch.sideLength[2], 2.0);
}

// On a closed spline the walk toward smaller parameters wraps from joint 1 round to joint 2;
// that triangle is found first, and the same corners found the long way are not recorded.
TEST_F(CageTriangleTest, AClosedSplineWrapsAndTheFirstCellWins)
{
    AddTriangle(true);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 1);
    const CagePatch& patch = patches[0];
    EXPECT_EQ(CornerJoints(0), (std::vector<Int32>{1, 2, 3}));
    EXPECT_EQ(SideDirs(0), (std::vector<Int32>{-1, -1, -1}));
    EXPECT_EQ(patch.sideStart[0], 0.0);
    EXPECT_EQ(patch.sideEnd[0], 0.75);
    EXPECT_EQ(patch.sideLength[0], 1.0); // a quarter through 0/1
}

TEST_F(CageTriangleTest, AThreeSidedCellRepeatsCornerZeroAndKeepsEntryThreeZero)
{
    AddTriangle(false);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 1);
    const CagePatch& patch = patches[0];
    EXPECT_EQ(patch.corner[3], patch.corner[0]);
    EXPECT_EQ(patch.cornerJoint[3], 0);
    EXPECT_EQ(patch.sideSpline[3], 0);
    EXPECT_EQ(patch.sideStart[3], 0.0);
    EXPECT_EQ(patch.sideEnd[3], 0.0);
    EXPECT_EQ(patch.sideDir[3], 0);
    EXPECT_EQ(patch.sideLength[3], 0.0);
    EXPECT_DOUBLE_EQ(patch.centre.x, -1.0 / 3.0);
    EXPECT_DOUBLE_EQ(patch.centre.y, 0.5);
}

// A closed spline through joint 3 alone leads nowhere: its only record is its own neighbour.
TEST_F(CageTriangleTest, AClosedSplineWithOneRecordCannotBeWalked)
{
    AddTriangle(false);
    const Int32 loop = AddSpline(5.0, true);
    AddJoint(3, loop, 0.4, Vector(-1, 0.5, 0));
    SortJointsById(joints);
    FindPatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 1);
    EXPECT_EQ(SideSplines(0), (std::vector<Int32>{0, 2, 1}));
}

// A side spanning less than 0.001 in parameter drops its cell.
TEST_F(CellTracingTest, AShortSideDropsTheCell)
{
    struct Case
    {
        Float end;
        Int32 patches;
    };
    for (const Case c : {Case{0.5005, 0}, Case{0.4995, 0}, Case{0.5011, 1}})
    {
        splines.Clear();
        joints.Clear();
        for (Int32 s = 0; s < 4; ++s)
            AddSpline(1.0);
        // Row 0 from joint 1 at 0.5 to joint 2 at c.end, row 1 from 3 to 4, columns 0, 1.
        AddJoint(1, 0, 0.5, Vector(0, 0, 0));
        AddJoint(1, 2, 0.0, Vector(0, 0, 0));
        AddJoint(2, 0, c.end, Vector(1, 0, 0));
        AddJoint(2, 3, 0.0, Vector(1, 0, 0));
        AddJoint(3, 1, 0.0, Vector(0, 1, 0));
        AddJoint(3, 2, 1.0, Vector(0, 1, 0));
        AddJoint(4, 1, 1.0, Vector(1, 1, 0));
        AddJoint(4, 3, 1.0, Vector(1, 1, 0));
        FindPatches(joints, splines, patches);
        EXPECT_EQ(patches.GetCount(), c.patches) << "end " << c.end;
    }
}

TEST_F(CellTracingTest, NoJointsNoCells)
{
    AddSpline(1.0);
    FindPatches(joints, splines, patches);
    EXPECT_EQ(patches.GetCount(), 0);
}

// When memory runs out for a cell, it is not recorded there and the search goes on; the
// sorts do without their key block, and the list ends sorted by id all the same.
TEST_F(CellTracingTest, AllocationFailuresLoseCellsOnly)
{
    AddGrid(3);
    Int32 fewest = 4;
    for (Int64 n = 1;; ++n)
    {
        HostResetAllocationCounters();
        HostFailAllocationAt(n);
        FindPatches(joints, splines, patches);
        HostFailAllocationAt(0);
        if (HostAllocationCount() < n)
            break;
        EXPECT_LE(patches.GetCount(), 4) << n;
        fewest = std::min(fewest, patches.GetCount());
        for (Int32 i = 1; i < joints.GetCount(); ++i)
            ASSERT_LE(joints[i - 1].id, joints[i].id) << n;
    }
    EXPECT_LT(fewest, 4);
    FindPatches(joints, splines, patches);
    EXPECT_EQ(patches.GetCount(), 4);
}

TEST_F(CellTracingTest, UpdateFollowsTheMovedJoints)
{
    AddGrid(3);
    FindPatches(joints, splines, patches);
    // Joint 5 moved to (1.2, 0.8): its parameters along row 1 and column 1 follow.
    for (Int32 i = 0; i < joints.GetCount(); ++i)
        if (joints[i].id == 5)
        {
            joints[i].position = Vector(1.2, 0.8, 0);
            joints[i].t = joints[i].spline == 1 ? 0.6 : 0.4;
        }
    UpdatePatches(joints, splines, patches);
    ASSERT_EQ(patches.GetCount(), 4);
    const CagePatch& first = patches[0]; // joints 1, 2, 5, 4
    EXPECT_EQ(first.corner[2], Vector(1.2, 0.8, 0));
    EXPECT_EQ(first.sideEnd[1], 0.4);   // column 1 from joint 2 up to joint 5
    EXPECT_EQ(first.sideStart[2], 0.6); // row 1 from joint 5 back to joint 4
    EXPECT_DOUBLE_EQ(first.sideLength[1], 4.0);
    EXPECT_DOUBLE_EQ(first.sideLength[2], 6.0);
    EXPECT_DOUBLE_EQ(first.centre.x, (0 + 1 + 1.2 + 0) / 4.0);
    const CagePatch& last = patches[3]; // joints 5, 6, 9, 8
    EXPECT_EQ(last.sideStart[0], 0.6);
    EXPECT_DOUBLE_EQ(last.sideLength[0], 4.0);
}

// A corner whose joint the side's spline no longer holds keeps its values; a side whose
// spline holds no record of the next corner's joint ends at 1.0 or 0.0 by its direction.
TEST_F(CellTracingTest, UpdateWithoutARecordKeepsTheCornerAndEndsAtTheSplineEnd)
{
    AddGrid(3);
    FindPatches(joints, splines, patches);
    // The same joints without column 1's record of joint 5 (spline 4).
    CageJointArray fewer;
    for (Int32 i = 0; i < joints.GetCount(); ++i)
        if (!(joints[i].id == 5 && joints[i].spline == 4))
        {
            CageJoint* joint = fewer.AppendNew();
            ASSERT_NE(joint, nullptr);
            *joint = joints[i];
        }
    UpdatePatches(fewer, splines, patches);
    EXPECT_EQ(patches[0].sideEnd[1], 1.0);   // column 1 upward from joint 2
    EXPECT_EQ(patches[3].sideEnd[3], 0.0);   // column 1 downward from joint 8
    EXPECT_EQ(patches[2].sideStart[1], 0.5); // corner 1 of joints 4, 5, 8, 7 kept
    EXPECT_EQ(patches[2].corner[1], Vector(1, 1, 0));
    EXPECT_DOUBLE_EQ(patches[0].sideLength[1], 10.0);
}

namespace
{

// The search as its plain form does it, scanning the whole list at every step and all
// patches at every closed loop, on a list sorted by (spline index, parameter).
class PlainTracer
{
  public:
    PlainTracer(const CageJointArray& joints, const CageSplineArray& splines)
        : joints_(joints), splines_(splines)
    {
    }

    std::vector<CagePatch> Run()
    {
        for (Int32 j = 0; j < joints_.GetCount(); ++j)
            for (const Int32 d : {-1, +1})
                Trace({j, -1, -1, -1}, {d, 0, 0, 0});
        return patches_;
    }

  private:
    using Four = std::array<Int32, 4>;

    Int32 Next(Int32 i, Int32 d) const
    {
        const Int32 n = joints_.GetCount();
        const Int32 s = joints_[i].spline;
        if (i + d >= 0 && i + d < n && joints_[i + d].spline == s)
            return i + d;
        if (!splines_[s].closed)
            return -1;
        Int32 w = -1;
        if (d > 0)
        {
            for (Int32 k = 0; k < n && w < 0; ++k)
                if (joints_[k].spline == s)
                    w = k;
        }
        else
        {
            for (Int32 k = n - 1; k >= 0 && w < 0; --k)
                if (joints_[k].spline == s)
                    w = k;
        }
        return w == i ? -1 : w;
    }

    Int32 Id(Int32 i) const { return joints_[i].id; }

    void Trace(Four r, Four d)
    {
        const Int32 c = Next(r[0], d[0]);
        if (c < 0)
            return;
        Int32 n = 0;
        if (r[3] >= 0 && Id(r[3]) == Id(c))
            n = 4;
        if (r[2] >= 0 && Id(r[2]) == Id(c))
            n = 3;
        if (n == 0)
        {
            if (r[3] >= 0)
                return;
            r = {r[0], r[0], r[1], r[2]};
            d = {d[0], d[0], d[1], d[2]};
            for (Int32 i = 0; i < joints_.GetCount(); ++i)
                if (i != c && Id(i) == Id(c) && joints_[i].spline != joints_[c].spline)
                    for (const Int32 dir : {-1, +1})
                    {
                        r[0] = i;
                        d[0] = dir;
                        Trace(r, d);
                    }
            return;
        }
        for (const CagePatch& known : patches_)
        {
            Int32 pairs = 0;
            for (Int32 k = 0; k < n; ++k)
                for (Int32 m = 0; m < n; ++m)
                    pairs += known.cornerJoint[k] == Id(r[m]) ? 1 : 0;
            if (known.sides == n && pairs == n)
                return;
        }
        CagePatch p;
        p.sides = n;
        Vector sum;
        for (Int32 k = 0; k < n; ++k)
        {
            const CageJoint& q = joints_[r[n - 1 - k]];
            p.cornerJoint[k] = q.id;
            p.sideSpline[k] = q.spline;
            p.sideStart[k] = q.t;
            p.sideDir[k] = d[n - 1 - k];
            p.corner[k] = q.position;
            sum += q.position;
        }
        p.centre = sum * (1.0 / n);
        if (n == 3)
            p.corner[3] = p.corner[0];
        for (Int32 k = 0; k < n; ++k)
        {
            const Int32 e = FindJoint(joints_, p.sideSpline[k], -1, p.cornerJoint[(k + 1) % n]);
            p.sideEnd[k] = e >= 0 ? joints_[e].t : (p.sideDir[k] > 0 ? 1.0 : 0.0);
        }
        for (Int32 k = 0; k < n; ++k)
            if (std::fabs(p.sideEnd[k] - p.sideStart[k]) < 0.001)
                return;
        for (Int32 k = 0; k < n; ++k)
        {
            Float len = std::fabs(p.sideEnd[k] - p.sideStart[k]);
            if (p.sideDir[k] > 0 && p.sideStart[k] > p.sideEnd[k])
                len = p.sideEnd[k] + 1 - p.sideStart[k];
            if (p.sideDir[k] < 0 && p.sideEnd[k] > p.sideStart[k])
                len = p.sideStart[k] + 1 - p.sideEnd[k];
            p.sideLength[k] = len * splines_[p.sideSpline[k]].length;
        }
        patches_.push_back(p);
    }

    const CageJointArray& joints_;
    const CageSplineArray& splines_;
    std::vector<CagePatch> patches_;
};

void ExpectSamePatch(const CagePatch& a, const CagePatch& b, Int32 p)
{
    EXPECT_EQ(a.sides, b.sides) << p;
    EXPECT_EQ(a.centre, b.centre) << p;
    for (Int32 k = 0; k < 4; ++k)
    {
        EXPECT_EQ(a.corner[k], b.corner[k]) << p << " " << k;
        EXPECT_EQ(a.cornerJoint[k], b.cornerJoint[k]) << p << " " << k;
        EXPECT_EQ(a.sideSpline[k], b.sideSpline[k]) << p << " " << k;
        EXPECT_EQ(a.sideStart[k], b.sideStart[k]) << p << " " << k;
        EXPECT_EQ(a.sideEnd[k], b.sideEnd[k]) << p << " " << k;
        EXPECT_EQ(a.sideDir[k], b.sideDir[k]) << p << " " << k;
        EXPECT_EQ(a.sideLength[k], b.sideLength[k]) << p << " " << k;
    }
    EXPECT_EQ(a.flags, b.flags) << p;
}

} // namespace

// Random networks with closed splines, joints of three splines, a spline meeting one joint
// twice and equal parameters: the indexed search finds what the plain scans find, in order.
TEST_F(CellTracingTest, FindsWhatThePlainScansFind)
{
    UInt32 state = 2024;
    const auto next = [&state](UInt32 range)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<Int32>((state >> 8) % range);
    };
    Int32 withCells = 0;
    Int32 repeated = 0;
    for (Int32 round = 0; round < 300; ++round)
    {
        splines.Clear();
        joints.Clear();
        const Int32 splineCount = 3 + next(5);
        for (Int32 s = 0; s < splineCount; ++s)
            AddSpline(1.0 + next(4), next(4) == 0);
        const Int32 jointCount = 3 + next(8);
        for (Int32 id = 1; id <= jointCount; ++id)
        {
            const Vector at(next(5), next(5), 0);
            const Int32 records = 2 + (next(4) == 0 ? 1 : 0);
            for (Int32 r = 0; r < records; ++r)
                AddJoint(id, next(splineCount), next(11) / 10.0, at);
        }
        SortJointsById(joints);

        CageJointArray plain;
        for (Int32 i = 0; i < joints.GetCount(); ++i)
            *plain.AppendNew() = joints[i];
        SortJointsBySpline(plain);
        const std::vector<CagePatch> expected = PlainTracer(plain, splines).Run();

        FindPatches(joints, splines, patches);
        ASSERT_EQ(patches.GetCount(), static_cast<Int32>(expected.size())) << "round " << round;
        for (Int32 p = 0; p < patches.GetCount(); ++p)
            ExpectSamePatch(patches[p], expected[p], p);
        withCells += patches.IsEmpty() ? 0 : 1;
        for (Int32 p = 0; p < patches.GetCount(); ++p)
        {
            const Int32* ids = patches[p].cornerJoint;
            const Int32 n = patches[p].sides;
            repeated += std::set<Int32>(ids, ids + n).size() < static_cast<size_t>(n) ? 1 : 0;
        }
    }
    EXPECT_GT(withCells, 50);
    // Two splines along the same two joints close loops that pass a joint twice.
    EXPECT_GT(repeated, 0);
}
