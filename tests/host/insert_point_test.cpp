/*
 * Sends the insert-point command to splines through the host's command dispatch and checks where
 * the new point lands. Helpers build a spline on four fixed points, wrap the parameter in a
 * settings container, and compare the points before and after bit by bit, so that a shift by
 * rounding shows up too. The tests cover the choice of span, a Bezier curve that must keep its
 * shape, segment counts, and refusals. The last test also makes one allocation after another fail
 * and expects the spline unchanged until an attempt gets through.
 */
#include "host_ptrs.h"
#include "spline_through.h"
#include "vector_near.h"

#include "host/memory/memory.h"
#include "host/mesh/insert_point.h"
#include "host/splines/spline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{

// Four points give three spans on an open spline and four on a closed one, so a parameter t falls
// in span t * 3 or t * 4, rounded down. No span is degenerate.
const std::vector<Vector> kPath = {{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 3, 0}};

// Returns null when the spline can't be allocated, so callers assert on it first. The update
// message follows SetClosed so that the spline takes the new state into account before it is
// evaluated.
SplinePtr Path(SPLINETYPE type, Bool closed = false)
{
    SplinePtr spline(AllocSplineThrough(kPath, type));
    if (spline)
    {
        spline->SetClosed(closed);
        spline->Message(MSG_UPDATE);
    }
    return spline;
}

// Runs the command through the host as a plug-in sends it.
Bool Insert(SplineObject* spline, Float t, Int32 mode = 0)
{
    // Both the container and the command data live on this stack frame; the command gets only a
    // pointer to the settings, which stays valid for the length of the call.
    BaseContainer settings;
    settings.SetInt32(MDATA_INSERTPOINT_MODE, mode);
    settings.SetFloat(MDATA_INSERTPOINT_PARAMETER, t);
    ModelingCommandData data;
    data.op = spline;
    data.bc = &settings;
    return SendModelingCommand(MCOMMAND_INSERTPOINT, data);
}

// Stricter than comparing with ==: 0.0 and -0.0 differ here, while a NaN equals itself when its
// bits match.
Bool SameBits(const Vector& a, const Vector& b)
{
    return std::memcmp(&a, &b, sizeof(Vector)) == 0;
}

// The points of spline but the one at index, which must be old's points bit for bit.
void ExpectOthersUntouched(const SplineObject& spline, const std::vector<Vector>& old, Int32 index)
{
    // The count comes first because the loop reads old by an index derived from the new count. A
    // failed ASSERT leaves just this helper, not the calling test.
    ASSERT_EQ(spline.GetPointCount(), static_cast<Int32>(old.size()) + 1);
    for (Int32 i = 0; i < spline.GetPointCount(); ++i)
    {
        if (i == index)
            continue;
        // Points behind the new one have moved up by one. With index 2, new points 0 and 1 are
        // compared with old 0 and 1, and new 3 and 4 with old 2 and 3.
        EXPECT_TRUE(SameBits(spline.GetPointR()[i], old[i < index ? i : i - 1])) << i;
    }
}

} // namespace

TEST(InsertPointCommand, InsertsOnePointInTheSpanOfTheParameter)
{
    const struct
    {
        const char* name;
        Bool closed;
        Float t;
        // Where the new point must stand, one past the start of its span. Open, t = 0.1 gives 0.3,
        // so span 0 and index 1; 1/3 gives span 1 and index 2; 1.0 would give span 3 and is held
        // to the last span, 2, so index 3. Closed, 0.9 * 4 = 3.6 gives span 3 and index 4.
        Int32 index;
    } cases[] = {
        {"inside the first span", false, 0.1, 1},
        {"on a vertex: after it", false, 1.0 / 3.0, 2},
        {"at the end of an open spline: in its last span", false, 1.0, 3},
        {"below 0: at the start", false, -2.0, 1},
        {"in the closing span: appended", true, 0.9, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SplinePtr spline = Path(SPLINETYPE::CUBIC, c.closed);
        ASSERT_TRUE(spline);
        // Read before the command runs, since a point added to a cubic spline changes the curve.
        // The comparison below has a tolerance of 0, so the command must store just what
        // GetSplinePoint returned.
        const Vector expected = spline->GetSplinePoint(c.t);
        ASSERT_TRUE(Insert(spline.get(), c.t));
        ExpectOthersUntouched(*spline, kPath, c.index);
        ExpectVectorNear(spline->GetPointR()[c.index], expected, 0.0);
    }
}

TEST(InsertPointCommand, ABezierSplineKeepsItsCurve)
{
    const SplinePtr spline = Path(SPLINETYPE::BEZIER);
    ASSERT_TRUE(spline);
    for (Int32 i = 0; i < 4; ++i)
        spline->GetTangentW()[i] = {Vector(-0.5, 0.2, 0), Vector(0.5, -0.2, 0)};
    spline->Message(MSG_UPDATE);
    // The command changes the spline in place, so the old curve is kept in a clone to compare
    // with.
    const SplinePtr before(static_cast<SplineObject*>(spline->GetClone(COPYFLAGS_NONE)));
    ASSERT_TRUE(before);

    // The middle span, split at a quarter of it.
    const Float u = 0.25;
    // (1 + 0.25) / 3 is about 0.417: span 1 of three, a quarter of the way along, which puts the
    // new point at index 2.
    ASSERT_TRUE(Insert(spline.get(), (1.0 + u) / 3.0));
    ExpectOthersUntouched(*spline, kPath, 2);
    for (Int32 i = 0; i <= 40; ++i)
    {
        const Float s = i / 40.0; // along the new spline's two halves
        // The split turns three spans into four, so the parameters are rescaled. New span 1 covers
        // the first quarter of the old middle span and new span 2 the other three quarters. At s =
        // 0.5 the first pair compares new 0.375 with old 1.125 / 3 = 0.375, the second new 0.625
        // with old 1.625 / 3, about 0.542.
        ExpectVectorNear(spline->GetSplinePoint((1.0 + s) / 4.0),
                         before->GetSplinePoint((1.0 + s * u) / 3.0), 1e-12);
        ExpectVectorNear(spline->GetSplinePoint((2.0 + s) / 4.0),
                         before->GetSplinePoint((1.0 + u + s * (1.0 - u)) / 3.0), 1e-12);
    }
    // The middle of the first span, which the split must leave alone: half of a quarter in the new
    // spline, half of a third in the old one.
    ExpectVectorNear(spline->GetSplinePoint(0.125), before->GetSplinePoint(1.0 / 6.0), 1e-12);
}

TEST(InsertPointCommand, TheFirstSegmentGrowsAndLaterOnesMoveUp)
{
    SplinePtr spline(AllocSplineThrough({{0, 0, 0}, {4, 0, 0}, {9, 9, 9}, {9, 9, 8}}));
    ASSERT_TRUE(spline && spline->ResizeObject(4, 2));
    spline->GetSegmentW()[0] = {2, false};
    spline->GetSegmentW()[1] = {2, false};
    // A copy, because the insertion changes the spline's own point array.
    const std::vector<Vector> old(spline->GetPointR(), spline->GetPointR() + 4);
    // The parameter runs over the first segment alone here: 0.5 lies halfway between (0,0,0) and
    // (4,0,0), hence the point (2,0,0) at index 1. The second segment's points move from 2 and 3
    // to 3 and 4.
    ASSERT_TRUE(Insert(spline.get(), 0.5));
    ExpectOthersUntouched(*spline, old, 1);
    ExpectVectorNear(spline->GetPointR()[1], Vector(2, 0, 0), 0.0);
    EXPECT_EQ(spline->GetSegmentR()[0].cnt, 3);
    EXPECT_EQ(spline->GetSegmentR()[1].cnt, 2);
}

TEST(InsertPointCommand, RefusesWhatItCannotDoAndChangesNothing)
{
    const Float nan = std::numeric_limits<Float>::quiet_NaN();
    const SplinePtr spline = Path(SPLINETYPE::LINEAR);
    const SplinePtr single(AllocSplineThrough({{1, 1, 1}}));
    const MeshPtr mesh(PolygonObject::Alloc(3, 0));
    ASSERT_TRUE(spline && single && mesh);
    EXPECT_FALSE(Insert(spline.get(), 0.5, 1)) << "another mode";
    EXPECT_FALSE(Insert(spline.get(), nan));
    EXPECT_FALSE(Insert(spline.get(), std::numeric_limits<Float>::infinity()));
    // A single point has no span to insert into.
    EXPECT_FALSE(Insert(single.get(), 0.5));
    // Here the object is valid and the settings are left out; below it is the other way round,
    // with settings present and an object that is no spline.
    ModelingCommandData noSettings;
    noSettings.op = spline.get();
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_INSERTPOINT, noSettings));
    BaseContainer settings;
    ModelingCommandData onMesh;
    onMesh.op = mesh.get();
    onMesh.bc = &settings;
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_INSERTPOINT, onMesh));

    // The number of allocations the command makes isn't known here, so the first, second, third
    // and so on is made to fail in turn until an attempt meets no failure and succeeds.
    for (Int64 failing = 1;; ++failing)
    {
        SCOPED_TRACE(failing);
        HostFailAllocationAt(failing);
        const Bool inserted = Insert(spline.get(), 0.5);
        // Switches the hook off before any check, so that an allocation made by the test itself
        // can't be the one that fails.
        HostFailAllocationAt(0);
        if (inserted)
            break;
        ASSERT_EQ(spline->GetPointCount(), 4);
        for (Int32 i = 0; i < 4; ++i)
            EXPECT_TRUE(SameBits(spline->GetPointR()[i], kPath[i])) << i;
    }
    // Exactly one point more than at the start: none of the refusals and failed attempts above
    // added any.
    EXPECT_EQ(spline->GetPointCount(), 5);
}
