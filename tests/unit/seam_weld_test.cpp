/*
 * Checks how two rows of border points are matched and then pulled onto each other. TwoRows owns
 * the points and hands out raw pointers to them. MatchBorderRows turns those into a WeldRange, and
 * WeldBorderRows moves the points of that range in place, so the tests read the outcome back
 * through the same TwoRows. A range has to be matched before its rows are moved. Its ends are one
 * past the last index, so a full row of 11 points reads 0 to 11.
 */
#include "multipatch/seam_weld.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <vector>

namespace
{

// Two rows of points along the x axis, stored one after the other as the merge stores two
// patches' points: P from index 0, Q after it.
class TwoRows
{
  public:
    TwoRows(const std::vector<Float>& p, const std::vector<Float>& q)
    {
        for (const Float x : p)
            points_.push_back(Vector(x, 0, 0));
        for (const Float x : q)
            points_.push_back(Vector(x, 0, 0));
        uvws_.assign(points_.size(), Vector());
        a_.resize(p.size());
        b_.resize(q.size());
        std::iota(a_.begin(), a_.end(), 0);
        // The second row's indices go on where the first row's stop: after 11 points of P, Q
        // starts at index 11.
        std::iota(b_.begin(), b_.end(), static_cast<Int32>(p.size()));
    }

    // The pointers lead into this object's vectors, so the rows are good only while it lives.
    BorderRows Rows(Bool withUvws = false)
    {
        return {points_.data(), withUvws ? uvws_.data() : nullptr,
                a_.data(),      static_cast<Int32>(a_.size()),
                b_.data(),      static_cast<Int32>(b_.size())};
    }
    Float P(size_t i) const { return points_[static_cast<size_t>(a_[i])].x; }
    Float Q(size_t i) const { return points_[static_cast<size_t>(b_[i])].x; }
    Vector& QUvw(size_t i) { return uvws_[static_cast<size_t>(b_[i])]; }
    std::vector<Float> PRow() const
    {
        std::vector<Float> row;
        for (size_t i = 0; i < a_.size(); ++i)
            row.push_back(P(i));
        return row;
    }

  private:
    std::vector<Vector> points_;
    std::vector<Vector> uvws_;
    std::vector<Int32> a_, b_;
};

std::vector<Float> Steps(Float from, Float step, Int32 count)
{
    std::vector<Float> xs;
    for (Int32 i = 0; i < count; ++i)
        xs.push_back(from + step * i);
    return xs;
}

void ExpectRange(const WeldRange& range, Int32 startA, Int32 endA, Int32 startB, Int32 endB)
{
    EXPECT_EQ(range.startA, startA);
    EXPECT_EQ(range.endA, endA);
    EXPECT_EQ(range.startB, startB);
    EXPECT_EQ(range.endB, endB);
}

TEST(SeamWeld, EqualRowsMoveTheSecondOntoTheFirst)
{
    const std::vector<Float> xs = Steps(0, 10, 11);
    TwoRows rows(xs, xs);
    const WeldRange range = MatchBorderRows(rows.Rows());
    ExpectRange(range, 0, 11, 0, 11);
    EXPECT_TRUE(WeldBorderRows(rows.Rows(), range));
    EXPECT_EQ(rows.PRow(), xs);
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_EQ(rows.Q(i), xs[i]);
}

TEST(SeamWeld, TheLongerRowSnapsOntoTheShorter)
{
    // A of 10 intervals on B of 6: A's points gather on B's.
    TwoRows rows(Steps(0, 10, 11), Steps(0, 100.0 / 6, 7));
    const WeldRange range = MatchBorderRows(rows.Rows());
    ExpectRange(range, 0, 11, 0, 7);
    EXPECT_TRUE(WeldBorderRows(rows.Rows(), range));
    std::set<Float> onB;
    for (size_t i = 0; i < 7; ++i)
        onB.insert(rows.Q(i));
    const std::vector<Float> p = rows.PRow();
    EXPECT_EQ(std::set<Float>(p.begin(), p.end()), onB);
    // Each point goes to the nearest one of B: 10 is 6.7 from 16.7 but 10 from 0, 20 also gathers
    // at 16.7, and 90 is nearer to 83.3 than to 100.
    EXPECT_NEAR(p[1], 100.0 / 6, 1e-12);
    EXPECT_NEAR(p[2], 100.0 / 6, 1e-12);
    EXPECT_NEAR(p[9], 500.0 / 6, 1e-12);
}

TEST(SeamWeld, OverlappingRowsAreCutToTheCommonPart)
{
    // A covers 0 to 60, B 40 to 100: A starts at its point on B's start, B keeps one point
    // beyond A's end.
    TwoRows rows(Steps(0, 10, 7), Steps(40, 10, 7));
    const WeldRange range = MatchBorderRows(rows.Rows());
    ExpectRange(range, 4, 7, 0, 4);
    EXPECT_TRUE(WeldBorderRows(rows.Rows(), range));
    EXPECT_EQ(rows.Q(0), 40);
    EXPECT_EQ(rows.Q(1), 50);
    EXPECT_EQ(rows.Q(2), 60);
    // Nothing in A lies at 70. The extra point has to stay where it is instead of being pulled
    // back to 60.
    EXPECT_EQ(rows.Q(3), 70);
    EXPECT_EQ(rows.PRow(), Steps(0, 10, 7));
}

TEST(SeamWeld, TheFirstRowIsTrimmedWhenItRunsPastTheSecond)
{
    TwoRows rows(Steps(0, 10, 8), Steps(0, 10, 4));
    // B ends at 30, which is index 3 of A. The end of 5 still takes in index 4 at 40, one point
    // beyond.
    ExpectRange(MatchBorderRows(rows.Rows()), 0, 5, 0, 4);
}

TEST(SeamWeld, RowsThatNeverMeetAreNotWelded)
{
    // The walk along A toward B's start never turns back.
    TwoRows rows(Steps(0, 10, 3), Steps(50, 10, 3));
    const WeldRange range = MatchBorderRows(rows.Rows());
    // Each step along 0, 10, 20 comes nearer to 50, so the start runs off the end of the row. The
    // weld takes that as no match and moves nothing.
    EXPECT_EQ(range.startA, 3);
    EXPECT_FALSE(WeldBorderRows(rows.Rows(), range));
    EXPECT_EQ(rows.PRow(), Steps(0, 10, 3));
    EXPECT_EQ(rows.Q(0), 50);
}

TEST(SeamWeld, AMovedPointsUvwKeepsItsShareFromItsNextNeighbour)
{
    TwoRows rows({0, 10, 20}, {0, 12, 20});
    // At x = 12 the uvw is 0.4 short of its neighbour's over a distance of 8. At x = 10 the
    // distance is 10, so the gap grows to 0.5.
    rows.QUvw(1) = Vector(0.6, 0, 0);
    rows.QUvw(2) = Vector(1, 0, 0);
    EXPECT_TRUE(WeldBorderRows(rows.Rows(true), MatchBorderRows(rows.Rows())));
    EXPECT_EQ(rows.Q(1), 10);
    // 1 + (0.6 - 1) * |20 - 10| / |20 - 12|
    EXPECT_NEAR(rows.QUvw(1).x, 0.5, 1e-12);
    EXPECT_EQ(rows.QUvw(2).x, 1);
}

} // namespace
