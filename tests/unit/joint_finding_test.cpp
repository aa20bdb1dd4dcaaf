/*
 * Checks the search that joins spline vertices to nearby vertices and then to nearby line segments
 * of other splines. A plain reference search, which compares everything with everything, runs on
 * an identically built network, and the records and moved points of both must agree to the last
 * bit. Further tests pin single rules on small networks: tolerance limits, which partner wins, the
 * order of moves, undo, and failing allocations. Splines have to be added before they are
 * collected, and collected before a search, and a search changes the points, so a network is not
 * reused for a second comparison.
 */
#include "cage_network.h"
#include "vector_near.h"

#include "cage/joint_finding.h"
#include "cage/joint_sort.h"
#include "cage/joint_sync.h"
#include "cage/used_splines.h"

#include "corvella/host_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{

// The search as written out: every pair of splines, every vertex against every vertex and
// every line segment, with the first-record lookups as list scans. The indexed search must
// give the same records and move the same points to the same doubles.
class ReferenceSearch
{
  public:
    // The arrays are held by reference, so both must outlive the search. Records store positions
    // in cage coordinates, hence the inverse, and a tolerance below 0.01 works as 0.01.
    ReferenceSearch(const CageSplineArray& splines, CageJointArray& joints, const Matrix& cage,
                    Float tolerance)
        : splines_(splines), joints_(joints), inverseCage_(InvertMatrix(cage)),
          tol_(tolerance < 0.01 ? 0.01 : tolerance)
    {
    }

    Int32 Run()
    {
        const Int32 n = splines_.GetCount();
        LengthDataPtr length(SplineLengthData::Alloc());
        // Vertex parameters are measured here, before any point moves, and the later records use
        // these values even when an earlier join has changed the spline's length.
        vertexT_.assign(static_cast<size_t>(n), {});
        for (Int32 i = 0; i < n; ++i)
        {
            // A spline that cannot be measured is left out as the segment side of the second
            // phase, but its vertices still take part in both phases.
            measurable_.push_back(length->Init(Spline(i), 0));
            for (Int32 j = 0; j < Spline(i)->GetPointCount(); ++j)
                vertexT_[static_cast<size_t>(i)].push_back(length->GetSegmentLength(0, j));
        }
        // Each pair is visited once, in ascending order, and works on the points as earlier pairs
        // left them. Another order would give other midpoints and ids.
        for (Int32 u = 0; u < n; ++u)
        {
            for (Int32 v = u + 1; v < n; ++v)
            {
                VertexPair(u, v);
                Spline(v)->Message(MSG_UPDATE);
            }
            Spline(u)->Message(MSG_UPDATE);
        }
        // The segment phase is not symmetric: vertices of s are tested against segments of i, so
        // both orders of a pair are needed. It follows the vertex phase because it skips vertices
        // that are already joined with spline i.
        for (Int32 s = 0; s < n; ++s)
        {
            for (Int32 i = 0; i < n; ++i)
                if (i != s && measurable_[static_cast<size_t>(i)])
                    SegmentPair(s, i);
            Spline(s)->Message(MSG_UPDATE);
        }
        // Sorting comes last: FirstId answers with the earliest record in the list, and until here
        // that is the order of discovery.
        SortJointsById(joints_);
        // Ids start at 1 and rise by one for each new joint, so the next id less one is the number
        // of joints.
        return nextId_ - 1;
    }

  private:
    SplineObject* Spline(Int32 i) const { return splines_[i].spline; }

    Int32 FirstId(Int32 spline, Int32 point) const
    {
        // A vertex can have several records, and the earliest decides its joint. Records on
        // segments carry point -1 and so do not match a vertex number.
        for (Int32 r = 0; r < joints_.GetCount(); ++r)
            if (joints_[r].spline == spline && joints_[r].point == point)
                return joints_[r].id;
        return -1;
    }

    void Append(Int32 id, Int32 spline, Int32 point, Float t, const Vector& g)
    {
        *joints_.AppendNew() = {id, spline, point, t, inverseCage_ * g};
    }

    void VertexPair(Int32 u, Int32 v)
    {
        SplineObject* su = Spline(u);
        SplineObject* sv = Spline(v);
        const Matrix mu = su->GetMg();
        const Matrix mv = sv->GetMg();
        for (Int32 j = 0; j < su->GetPointCount(); ++j)
        {
            // Read anew for each j, after the moves of earlier pairs. It cannot go stale within
            // the inner loop, because that loop ends as soon as the vertex moves.
            const Vector w = mu * su->GetPointR()[j];
            for (Int32 k = 0; k < sv->GetPointCount(); ++k)
            {
                const Vector q = mv * sv->GetPointR()[k];
                // A distance of exactly the tolerance joins. Written as a negation, the test also
                // passes over a NaN distance.
                if (!((w - q).GetLength() <= tol_))
                    continue;
                const Vector m = (w + q) * 0.5;
                Int32 id = FirstId(u, j);
                // The vertex of u opens a joint if it has none, while the vertex of v gets a
                // record each time, even if it already belongs to this joint. That is how one
                // vertex can hold two records of a joint.
                if (id < 1)
                {
                    id = nextId_++;
                    Append(id, u, j, vertexT_[static_cast<size_t>(u)][static_cast<size_t>(j)], m);
                }
                Append(id, v, k, vertexT_[static_cast<size_t>(v)][static_cast<size_t>(k)], m);
                su->GetPointW()[j] = InvertMatrix(mu) * m;
                sv->GetPointW()[k] = InvertMatrix(mv) * m;
                // The first vertex of v within reach wins, even if a later one is nearer.
                break;
            }
        }
    }

    static Float Angle(const Vector& v, const Vector& d)
    {
        // A zero vector counts as a right angle, so a vertex lying exactly on a segment's start or
        // end passes the tests at both ends.
        if (v.GetSquaredLength() * d.GetSquaredLength() == 0.0)
            return 1.5707963267948966;
        const Float c = Dot(v, d) / (v.GetLength() * d.GetLength());
        // Rounding can push the cosine slightly past 1 or -1, where acos gives NaN, so the ends
        // are handled apart.
        return c >= 1.0 ? 0.0 : c <= -1.0 ? 3.141592653589793 : std::acos(c);
    }

    void SegmentPair(Int32 s, Int32 i)
    {
        SplineObject* ss = Spline(s);
        SplineObject* si = Spline(i);
        const Matrix ms = ss->GetMg();
        const Matrix mi = si->GetMg();
        LineObject* line = si->GetLineObject(nullptr, 1.0);
        // A fatal gtest assertion returns from the function, which is allowed only where the
        // return type is void.
        ASSERT_NE(line, nullptr);
        LengthDataPtr length(SplineLengthData::Alloc());
        length->Init(si, 0);
        const Int32 m = line->GetPointCount();
        const Vector* lp = line->GetPointR();
        const LineParameter* lt = line->GetParameterR();
        for (Int32 j = 0; j < ss->GetPointCount(); ++j)
        {
            const Int32 id = FirstId(s, j);
            Bool joined = false;
            // If the vertex's joint already has a record on spline i, from either phase, the
            // vertex is skipped, or it would be joined twice with the same spline.
            for (Int32 r = 0; id > 0 && r < joints_.GetCount(); ++r)
                joined = joined || (joints_[r].id == id && joints_[r].spline == i);
            if (joined)
                continue;
            const Vector w = ms * ss->GetPointR()[j];
            if (m < 2)
                continue;
            Vector a = mi * lp[0];
            for (Int32 k = 1; k < m; ++k)
            {
                const Vector b = mi * lp[k];
                const Vector d = b - a;
                // The foot of the vertex lies between a and b if the angle to d is at most 90
                // degrees seen from a and at least 90 seen from b. For a = (0, 0), b = (10, 0) and
                // w = (4, 1) the angles are about 14 and 171 degrees. Segments of no length are
                // passed over, as they have no direction.
                if (a != b && Angle(w - a, d) <= 1.5707963267948966 &&
                    Angle(w - b, d) >= 1.5707963267948966)
                {
                    const Vector v = w - a;
                    const Vector offset = v - d * (Dot(v, d) / Dot(d, d));
                    if (offset.GetLength() <= tol_)
                    {
                        // The share of the segment comes from the straight distance between a and
                        // the vertex, not from its projection, so it is slightly larger for a
                        // vertex beside the line. The indexed search must do the same to reach
                        // equal doubles.
                        const Float t = lt[k - 1].uniform + (w - a).GetLength() / d.GetLength() *
                                                                (lt[k].uniform - lt[k - 1].uniform);
                        const Vector q = mi * si->GetSplinePoint(length->UniformToNatural(t), 0);
                        // The line only approximates the curve, so the distance is checked again
                        // against the curve point itself, this time in the vertex spline's own
                        // coordinates.
                        if ((ss->GetPointR()[j] - InvertMatrix(ms) * q).GetLength() <= tol_)
                        {
                            ss->GetPointW()[j] = InvertMatrix(ms) * q;
                            Int32 joint = id;
                            // A vertex that is already in a joint takes the whole joint along to
                            // q; otherwise a new joint starts with a record for the vertex. Either
                            // way the segment's record follows, with point -1.
                            if (id > 0)
                                MoveJoint(splines_, joints_, id, q, inverseCage_, false);
                            else
                            {
                                joint = nextId_++;
                                Append(joint, s, j,
                                       vertexT_[static_cast<size_t>(s)][static_cast<size_t>(j)], q);
                            }
                            Append(joint, i, -1, t, q);
                            // A vertex joins a spline at one place at most: the lowest segment
                            // that passes the tests.
                            break;
                        }
                    }
                }
                a = b;
            }
        }
        // The line was made for this call and is released here, after the last read of its points
        // and parameters.
        LineObject::Free(line);
    }

    const CageSplineArray& splines_;
    CageJointArray& joints_;
    Matrix inverseCage_;
    Float tol_;
    Int32 nextId_ = 1;
    std::vector<Bool> measurable_;
    std::vector<std::vector<Float>> vertexT_;
};

// A network built twice, identically, for the two searches.
using Builder = void (*)(CageNetwork& net, std::mt19937& random);

// Compares the two searches on the network build makes; answers the number of vertex and of
// on-segment records the indexed search found.
std::pair<Int32, Int32> ExpectSameSearch(Builder build, Float tolerance, UInt32 seed)
{
    // Two networks are needed because a search moves the points it joins. Equal seeds and the same
    // builder give both the same coordinates.
    CageNetwork indexed;
    CageNetwork reference;
    std::mt19937 first(seed);
    std::mt19937 second(seed);
    build(indexed, first);
    build(reference, second);
    indexed.Collect();
    reference.Collect();

    CageJointArray found;
    Int32 handleCount = -1;
    EXPECT_TRUE(FindJoints(nullptr, {tolerance, indexed.cage->GetMg()}, indexed.splines, found,
                           handleCount));
    CageJointArray expected;
    ReferenceSearch search(reference.splines, expected, reference.cage->GetMg(), tolerance);
    EXPECT_EQ(handleCount, search.Run());

    EXPECT_EQ(found.GetCount(), expected.GetCount()) << "seed " << seed;
    std::pair<Int32, Int32> records;
    // The shorter length bounds the loop, so that a differing count is reported above without
    // reading past the end of a list.
    for (Int32 r = 0; r < std::min(found.GetCount(), expected.GetCount()); ++r)
    {
        ++(found[r].point >= 0 ? records.first : records.second);
        EXPECT_EQ(found[r].id, expected[r].id) << "record " << r;
        EXPECT_EQ(found[r].spline, expected[r].spline) << "record " << r;
        EXPECT_EQ(found[r].point, expected[r].point) << "record " << r;
        // Parameters and positions are compared without a tolerance on purpose: the indexed search
        // has to do the same arithmetic in the same order.
        EXPECT_EQ(found[r].t, expected[r].t) << "record " << r;
        EXPECT_EQ(found[r].position, expected[r].position) << "record " << r;
    }
    for (Int32 i = 0; i < indexed.splines.GetCount(); ++i)
        for (Int32 j = 0; j < indexed.splines[i].spline->GetPointCount(); ++j)
            EXPECT_EQ(indexed.splines[i].spline->GetPointR()[j],
                      reference.splines[i].spline->GetPointR()[j])
                << "spline " << i << " vertex " << j;
    return records;
}

Float Jitter(std::mt19937& random, Float amount)
{
    return std::uniform_real_distribution<Float>(-amount, amount)(random);
}

// A 5 x 5 grid of cubic splines, crossing at jittered vertices.
void JitteredGrid(CageNetwork& net, std::mt19937& random)
{
    constexpr Int32 n = 5;
    // The cage is moved off the origin so that a position stored without the inverse cage matrix
    // would show.
    net.cage->SetRelPos(Vector(3, -2, 1));
    for (Int32 direction = 0; direction < 2; ++direction)
        for (Int32 line = 0; line < n; ++line)
        {
            std::vector<Vector> points;
            for (Int32 k = 0; k < n; ++k)
            {
                const Float along = 10.0 * k;
                const Float across = 10.0 * line;
                const Vector p =
                    direction == 0 ? Vector(along, across, 0) : Vector(across, along, 0);
                // Two vertices at a crossing may differ by 0.06 on each axis, at most about 0.104
                // in all. That can just exceed the tolerance of 0.1 used below, so new seeds or a
                // larger jitter may lose crossings.
                points.push_back(
                    p + Vector(Jitter(random, 0.03), Jitter(random, 0.03), Jitter(random, 0.03)));
            }
            net.Add(points, SPLINETYPE::CUBIC);
        }
}

// Horizontal rails and posts whose ends and middles land near the rails' segments, and a few
// splines through shared vertices: joints on segments, joints of three splines, joints moved
// onto a third spline.
void PostsAndRails(CageNetwork& net, std::mt19937& random)
{
    for (Int32 rail = 0; rail < 3; ++rail)
        net.Add({{0, 10.0 * rail, 0},
                 {13, 10.0 * rail + Jitter(random, 0.5), 0},
                 {31, 10.0 * rail, Jitter(random, 0.5)},
                 {40, 10.0 * rail, 0}},
                rail == 1 ? SPLINETYPE::CUBIC : SPLINETYPE::LINEAR);
    // The posts stand near x = 4, 13, 22 and 31, with their three vertices close to the rails at y
    // = 0, 10 and 20.
    for (Int32 post = 0; post < 4; ++post)
    {
        const Float x = 4.0 + 9.0 * post + Jitter(random, 1.0);
        net.Add({{x, Jitter(random, 0.05), 0},
                 {x + Jitter(random, 0.5), 10 + Jitter(random, 0.05), 0},
                 {x, 20 + Jitter(random, 0.05), Jitter(random, 0.05)}});
    }
    // Two splines sharing an end near a rail, and one through that end again.
    const Vector shared(22 + Jitter(random, 0.5), 10.02, 0);
    net.Add({shared, {22, 30, 5}});
    net.Add({shared + Vector(0.01, 0, 0), {30, 30, -5}});
    net.Add({{18, 25, 0}, shared + Vector(0, 0.02, 0.01), {26, -5, 0}}, SPLINETYPE::CUBIC);
}

// Many short splines in a small box with a large tolerance: vertices join several partners.
void Cluster(CageNetwork& net, std::mt19937& random)
{
    for (Int32 i = 0; i < 8; ++i)
    {
        std::vector<Vector> points;
        for (Int32 k = 0; k < 4; ++k)
            points.push_back(Vector(Jitter(random, 3), Jitter(random, 3), Jitter(random, 3)));
        net.Add(points, i % 2 ? SPLINETYPE::CUBIC : SPLINETYPE::LINEAR, i == 3);
    }
}

class FindJointsTest : public ::testing::Test
{
  protected:
    Bool Find(Float tolerance)
    {
        // Collecting happens here, so a test must add its splines before it calls Find.
        net.Collect();
        return FindJoints(net.doc, {tolerance, net.cage->GetMg()}, net.splines, joints,
                          handleCount);
    }

    CageNetwork net;
    CageJointArray joints;
    Int32 handleCount = -1;
};

} // namespace

TEST(FindJointsIndex, GivesTheJointsOfTheFullComparison)
{
    // Both phases must have found joints for the comparison to mean something.
    std::pair<Int32, Int32> grid, posts, cluster;
    for (UInt32 seed = 1; seed <= 4; ++seed)
    {
        const auto add = [](std::pair<Int32, Int32>& sum, std::pair<Int32, Int32> records)
        {
            sum.first += records.first;
            sum.second += records.second;
        };
        add(grid, ExpectSameSearch(JitteredGrid, 0.1, seed));
        add(posts, ExpectSameSearch(PostsAndRails, 0.6, seed));
        add(cluster, ExpectSameSearch(Cluster, 1.5, seed));
        // Repeats the comparison at the minimum tolerance; its counts are not summed, since so
        // small a reach may find nothing.
        ExpectSameSearch(Cluster, 0.0, seed);
    }
    // Four seeds, two records for each joint and 25 crossings make 200 vertex records.
    EXPECT_EQ(grid.first, 4 * 2 * 25) << "every crossing a vertex joint";
    EXPECT_GT(posts.second, 8);
    EXPECT_GT(cluster.first, 8);
    EXPECT_GT(cluster.second, 8);
}

TEST_F(FindJointsTest, ToleranceAtMostZeroWorksAsTheMinimumWithoutUndo)
{
    struct Case
    {
        Float tolerance;
        Bool undo;
    };
    // The three tolerances all work as 0.01. Undo depends on the value passed in: 0.005 is raised
    // too, but being above zero it still records undo steps.
    for (const Case& c : {Case{0.0, false}, Case{-3.0, false}, Case{0.005, true}})
    {
        CageNetwork other;
        other.Add({{0, 0, 0}, {10, 0, 0}});
        other.Add({{10.01, 0, 0}, {10, 10, 0}});
        other.Add({{0, 0.0101, 0}, {0, 10, 0}}); // just beyond 0.01
        other.Collect();
        CageJointArray list;
        Int32 count = 0;
        ASSERT_TRUE(other.doc->StartUndo());
        ASSERT_TRUE(FindJoints(other.doc, {c.tolerance, Matrix()}, other.splines, list, count));
        other.doc->EndUndo();
        EXPECT_EQ(list.GetCount(), 2) << c.tolerance;
        EXPECT_EQ(count, 1) << c.tolerance;
        EXPECT_EQ(other.doc->DoUndo(), c.undo) << c.tolerance;
        if (c.undo)
        {
            EXPECT_EQ(other.Vertex(1, 0), Vector(10.01, 0, 0)) << "undo brings the points back";
        }
    }
}

TEST_F(FindJointsTest, VerticesExactlyTolApartJoinAtTheirMidpoint)
{
    net.Add({{0, 0, 0}, {10, 0, 0}});
    net.Add({{10.5, 0, 0}, {10.5, 10, 0}});
    // Just beyond the tolerance of 0.5 from the start of spline 0, so this spline stays out of the
    // list.
    net.Add({{-0.50000001, 0, 0}, {-0.50000001, -10, 0}});
    ASSERT_TRUE(Find(0.5));
    ASSERT_EQ(joints.GetCount(), 2);
    EXPECT_EQ(net.Vertex(0, 1), Vector(10.25, 0, 0));
    EXPECT_EQ(net.Vertex(1, 0), Vector(10.25, 0, 0));
    // By parameter within the joint: vertex 0 of spline 1, then the end of spline 0.
    EXPECT_EQ(joints[0].spline, 1);
    EXPECT_EQ(joints[0].point, 0);
    EXPECT_EQ(joints[1].spline, 0);
    EXPECT_EQ(joints[1].point, 1);
}

TEST_F(FindJointsTest, VertexJoinsTheLowestIndexedPartnerOnly)
{
    // Spline 0 ends at x = 5, so the vertex at 4.95 lies past its end and is not picked up by the
    // segment phase either.
    net.Add({{10, 0, 0}, {5, 0, 0}});
    net.Add({{9, 9, 9}, {5.05, 0, 0}, {4.95, 0, 0}});
    ASSERT_TRUE(Find(0.1));
    ASSERT_EQ(joints.GetCount(), 2);
    EXPECT_EQ(joints[1].point, 1);
    EXPECT_EQ(net.Vertex(1, 2), Vector(4.95, 0, 0));
}

TEST_F(FindJointsTest, ThreeSplinesAtOneVertexMoveInPairOrder)
{
    net.Add({{0, 0, 0}, {-10, 0, 0}});
    net.Add({{0.04, 0, 0}, {10, 0, 0}});
    net.Add({{0, 0.08, 0}, {0, 10, 0}});
    ASSERT_TRUE(Find(0.1));
    EXPECT_EQ(handleCount, 1);
    // Pair (0,1) adds two records; (0,2) and (1,2) add one each for spline 2, because vertices 0
    // and 1 are in the joint by then.
    ASSERT_EQ(joints.GetCount(), 4);
    // (0,1): 0 and 1 to (0.02, 0); (0,2): 0 and 2 to (0.01, 0.04); (1,2): 1 and 2 to their
    // midpoint (0.015, 0.02).
    const Vector m01(0.02, 0, 0);
    // Computed in the same steps as the search, so that the exact comparisons below hold.
    const Vector m02 = (m01 + Vector(0, 0.08, 0)) * 0.5;
    const Vector m12 = (m01 + m02) * 0.5;
    EXPECT_EQ(net.Vertex(0, 0), m02);
    EXPECT_EQ(net.Vertex(1, 0), m12);
    EXPECT_EQ(net.Vertex(2, 0), m12);
    Int32 ofSpline2 = 0;
    for (Int32 r = 0; r < joints.GetCount(); ++r)
    {
        EXPECT_EQ(joints[r].id, 1);
        EXPECT_EQ(joints[r].point, 0);
        ofSpline2 += joints[r].spline == 2;
    }
    EXPECT_EQ(ofSpline2, 2) << "spline 2 holds two records of the joint";
}

TEST_F(FindJointsTest, VertexJoinedInPhaseOneIsNotJoinedAgainOnTheSameSpline)
{
    // The start of spline 1 is near the middle vertex of spline 0 and so also near its segments; a
    // second join there would add a third record.
    net.Add({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    net.Add({{10.05, 0, 0}, {10, 10, 0}});
    ASSERT_TRUE(Find(0.1));
    ASSERT_EQ(joints.GetCount(), 2);
    EXPECT_GE(joints[0].point, 0);
    EXPECT_GE(joints[1].point, 0);
}

TEST_F(FindJointsTest, VertexOverALinePointJoinsTheSegmentEndingThere)
{
    SplineObject* curve = net.Add({{0, 0, 0}, {10, 6, 0}, {20, 0, 0}}, SPLINETYPE::CUBIC);
    LineObject* line = curve->GetLineObject(nullptr, 1.0);
    ASSERT_NE(line, nullptr);
    // The second line point lies inside the first span: the end of segment 1.
    const Int32 k = 1;
    ASSERT_GT(line->GetPointCount(), 3);
    ASSERT_GT(line->GetParameterR()[k].natural, 0.0);
    ASSERT_LT(line->GetParameterR()[k].natural, 0.5);
    const Vector end = line->GetPointR()[k];
    const Float endT = line->GetParameterR()[k].uniform;
    LineObject::Free(line);
    // The new vertex sits where segment 1 ends and segment 2 begins. Both would accept it, and the
    // lower one wins with a share of 1, which gives the line point's own parameter.
    net.Add({end, end + Vector(0, -10, 0)});
    ASSERT_TRUE(Find(0.1));
    ASSERT_EQ(joints.GetCount(), 2);
    EXPECT_EQ(joints[0].spline, 1);
    EXPECT_EQ(joints[0].point, 0);
    EXPECT_EQ(joints[1].spline, 0);
    EXPECT_EQ(joints[1].point, -1);
    EXPECT_DOUBLE_EQ(joints[1].t, endT);
}

TEST_F(FindJointsTest, JoinedVertexMovesOntoAThirdSpline)
{
    // The first two vertices meet at (5.02, 0.2), which is 0.2 above spline 2 and within the
    // tolerance of 0.3. The segment phase then moves the joint to x = hypot(5.02, 0.2), about
    // 5.024.
    net.Add({{5, 0.2, 0}, {5, 10, 0}});
    net.Add({{5.04, 0.2, 0}, {15, 10, 0}});
    net.Add({{0, 0, 0}, {20, 0, 0}});
    ASSERT_TRUE(Find(0.3));
    EXPECT_EQ(handleCount, 1);
    ASSERT_EQ(joints.GetCount(), 3) << "spline 1 is then joined with spline 2 already";
    // The parameter on the segment is the distance from its start, not the projection.
    const Vector q(std::hypot(5.02, 0.2), 0, 0);
    EXPECT_TRUE(Near(net.Vertex(0, 0), q, 1e-9));
    EXPECT_EQ(net.Vertex(0, 0), net.Vertex(1, 0));
    Int32 onSegment = 0;
    for (Int32 r = 0; r < joints.GetCount(); ++r)
    {
        EXPECT_EQ(joints[r].id, 1);
        EXPECT_TRUE(Near(joints[r].position, q, 1e-9)) << "record " << r;
        if (joints[r].point < 0)
        {
            ++onSegment;
            EXPECT_EQ(joints[r].spline, 2);
            EXPECT_NEAR(joints[r].t, q.x / 20.0, 1e-9);
        }
    }
    EXPECT_EQ(onSegment, 1);
}

TEST_F(FindJointsTest, SingleSplineHasNoJoints)
{
    // The first and last vertices are 0.001 apart, well within the tolerance, but a spline is not
    // joined with itself.
    net.Add({{0, 0, 0}, {1, 0, 0}, {0, 0, 0.001}});
    ASSERT_TRUE(Find(0.1));
    EXPECT_TRUE(joints.IsEmpty());
    EXPECT_EQ(handleCount, 0);
}

TEST_F(FindJointsTest, UnmeasurableSplineIsNeverSearchedAsTheSegmentSpline)
{
    net.Add({{5, 0, 0}, {5, 0, 0}}); // coincident points: cannot be measured
    net.Add({{4.95, 0, 0}, {5, 9, 0}});
    net.Add({{0, 5, 0}, {5, 0.05, 0}, {10, 5, 0}});
    ASSERT_TRUE(Find(0.1));
    Int32 ofSpline0 = 0;
    for (Int32 r = 0; r < joints.GetCount(); ++r)
    {
        if (joints[r].spline == 0)
        {
            ++ofSpline0;
            // A point of -1 would mean that a segment of the unmeasurable spline had been
            // searched.
            EXPECT_GE(joints[r].point, 0);
            EXPECT_EQ(joints[r].t, 0.0);
        }
    }
    EXPECT_GE(ofSpline0, 1);
}

TEST_F(FindJointsTest, RunsOutOfMemoryCleanly)
{
    std::mt19937 random(7);
    PostsAndRails(net, random);
    net.Collect();
    // Each round fails one allocation later than the round before, until n passes the number the
    // search makes and the call succeeds.
    for (Int64 n = 1;; ++n)
    {
        CageJointArray list;
        Int32 count = -1;
        HostFailAllocationAt(n);
        const Bool ok = FindJoints(nullptr, {0.6, Matrix()}, net.splines, list, count);
        HostFailAllocationAt(0);
        if (ok)
        {
            EXPECT_GE(count, 1);
            break;
        }
        // A failed search leaves the count unwritten, so a caller may read it only after success.
        EXPECT_EQ(count, -1);
    }
}
