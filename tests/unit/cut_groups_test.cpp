// The cut groups: resolving and sampling the outline, the projection frame, the choice of
// the mode and the region operations after it, with their failures.
#include "host_ptrs.h"
#include "mesh_validator.h"
#include "multipatch_scene.h"
#include "spline_through.h"

#include "main/geometry_helpers.h"
#include "main/resource_ids.h"
#include "multipatch/cut_groups.h"
#include "multipatch/mesh_build.h"
#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{

// Id of the first cut group's link; the group's other settings sit at fixed distances from it. As
// the tests use them: +1 sample count, +2 plane, +3 mode, +4 delete, +5 disconnect, +8 extrude
// with its offset at +9 and move at +10, +11 inner bevel with its size at +12, +14 edge bevel with
// its size at +15.
constexpr Int32 g = MULTIPATCH_CUT_LINK;

// What a command saw when it ran: the selected polygons and edges and the points.
struct SeenCommand
{
    Int32 command = 0;
    std::set<Int32> polygons;
    std::set<Int32> edges;
    std::vector<Vector> points;
};

// Records every region command and then lets the host run it, or answers false for the
// command that is set to fail.
struct CommandProbe
{
    // Static because the registered commands are static functions with no object to write to. The
    // records therefore outlive a test, and Install has to empty them.
    static inline std::vector<SeenCommand> seen;
    // Id of the command that answers false; 0 lets all of them succeed.
    static inline Int32 failing = 0;

    // Copies the selections and points instead of keeping a pointer, since the command that
    // follows changes or clears them on the same mesh.
    static SeenCommand Look(Int32 command, ModelingCommandData& data)
    {
        PolygonObject* op = static_cast<PolygonObject*>(data.op);
        SeenCommand look{command, op->GetPolygonS()->Elements(), op->GetEdgeS()->Elements(), {}};
        look.points.assign(op->GetPointR(), op->GetPointR() + op->GetPointCount());
        return look;
    }
    // With the id and the host's function as template parameters, each command gets its own plain
    // function that can be registered without any captured state.
    template <Int32 command, Bool (*run)(ModelingCommandData&)>
    static Bool Run(ModelingCommandData& data)
    {
        seen.push_back(Look(command, data));
        // For the failing command the && stops before run, so the mesh stays as the command found
        // it; the look is already recorded by then.
        return command != failing && run(data);
    }
    // The bevel answers true without changing the mesh, so the points it saw stay.
    static Bool Bevel(ModelingCommandData& data)
    {
        seen.push_back(Look(ID_MODELING_BEVEL_TOOL, data));
        return ID_MODELING_BEVEL_TOOL != failing;
    }
    // Only these four commands are probed. MCOMMAND_OPTIMIZE shows up in the host's log but not in
    // seen, so positions in the two lists do not match.
    static void Install()
    {
        seen.clear();
        failing = 0;
        HostRegisterModelingCommand(MCOMMAND_DELETE, Run<MCOMMAND_DELETE, RunDeleteCommand>);
        HostRegisterModelingCommand(MCOMMAND_DISCONNECT,
                                    Run<MCOMMAND_DISCONNECT, RunDisconnectCommand>);
        HostRegisterModelingCommand(MCOMMAND_EXTRUDE, Run<MCOMMAND_EXTRUDE, RunExtrudeCommand>);
        HostRegisterModelingCommand(ID_MODELING_BEVEL_TOOL, Bevel);
    }
    static void Remove()
    {
        // The element type is spelled out so that the ids need not all have the same type.
        for (Int32 id : std::initializer_list<Int32>{MCOMMAND_DELETE, MCOMMAND_DISCONNECT,
                                                     MCOMMAND_EXTRUDE, ID_MODELING_BEVEL_TOOL})
            HostRegisterModelingCommand(id, nullptr);
    }
};

class CutGroupTest : public ::testing::Test
{
  protected:
    // Starts each test from 20 samples, plane 1 and mode 2, with no spline linked and no operation
    // switched on. A test that wants a cut has to call Link or LinkSquare first.
    CutGroupTest()
    {
        CommandProbe::Install();
        HostClearModelingCommandLog();
        HostClearRaisedErrors();
        data.SetInt32(g + 1, 20);
        data.SetInt32(g + 2, 1);
        data.SetInt32(g + 3, 2);
    }
    // The probes are static and registered with the host, so they are taken out again here;
    // otherwise they would still answer in tests of other fixtures.
    ~CutGroupTest() override
    {
        CommandProbe::Remove();
        HostClearModelingCommandLog();
        HostClearRaisedErrors();
    }

    // A closed spline of that type through the points, in the document, linked to group g.
    SplineObject* Link(const std::vector<Vector>& points, SPLINETYPE type = SPLINETYPE::LINEAR,
                       Bool closed = true)
    {
        // The spline goes into the document, which holds it from then on; the returned pointer is
        // only for further changes by the test. MSG_UPDATE comes after SetClosed so that the
        // update covers the closed state.
        SplineObject* spline = AllocSplineThrough(points, type);
        spline->SetClosed(closed);
        spline->Message(MSG_UPDATE);
        doc.InsertObject(spline, nullptr, nullptr);
        data.SetLink(g, spline);
        return spline;
    }
    // The square from (x0, y0) to (x1, y1) in the XY plane, anticlockwise.
    SplineObject* LinkSquare(Float x0, Float y0, Float x1, Float y1)
    {
        return Link({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
    }

    std::vector<CutSample> Samples()
    {
        // Starts at -1 so that the check for 0 on a null answer proves that SampleCutOutline wrote
        // the count itself.
        Int32 m = -1;
        CutSample* samples = SampleCutOutline(&doc, op.get(), data, g, m);
        std::vector<CutSample> taken;
        if (samples)
            taken.assign(samples, samples + m);
        else
            EXPECT_EQ(m, 0);
        // The array belongs to the caller, so it is released once its m records have been copied.
        DeleteMem(samples);
        return taken;
    }

    Bool Apply() { return ApplyCutGroup(&doc, op.get(), mesh.get(), data, g); }

    // The ids in the order they were sent, including commands the probe does not record.
    static std::vector<Int32> Commands()
    {
        std::vector<Int32> ids;
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            ids.push_back(record.command);
        return ids;
    }
    // The first request of command in the log; command 0 when there is none.
    static ModelingCommandRecord Logged(Int32 command)
    {
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            if (record.command == command)
                return record;
        return {};
    }

    // A flat grid of unit quads, 10 x 10 from the origin, facing +z.
    static MeshPtr Grid()
    {
        constexpr Int32 n = 10;
        MeshPtr grid(PolygonObject::Alloc((n + 1) * (n + 1), n * n));
        for (Int32 y = 0; y <= n; ++y)
            for (Int32 x = 0; x <= n; ++x)
                grid->GetPointW()[y * (n + 1) + x] = Vector(x, y, 0);
        // Polygon 23 has x = 3 and y = 2, so p = 2 * 11 + 3 = 25 and its corners are 25, 26, 37,
        // 36: anticlockwise seen from +z. The grid has no UVW tag.
        for (Int32 i = 0; i < n * n; ++i)
        {
            const Int32 p = (i / n) * (n + 1) + i % n;
            grid->GetPolygonW()[i] = CPolygon(p, p + 1, p + n + 2, p + n + 1);
        }
        return grid;
    }

    // Members are destroyed in reverse order, so the container with the link goes before the
    // document that holds the linked spline.
    BaseDocument doc;
    ObjectPtr op{BaseObject::Alloc(Onull)};
    MeshPtr mesh = Grid();
    BaseContainer data;
};

// Begins at (radius, 0, 0) in either direction, which the sampling test relies on for its first
// sample.
std::vector<Vector> Circle(Float radius, Int32 points, Bool clockwise = false)
{
    std::vector<Vector> circle;
    for (Int32 i = 0; i < points; ++i)
    {
        const Float a = 2.0 * std::numbers::pi * i / points * (clockwise ? -1.0 : 1.0);
        circle.push_back(Vector(radius * std::cos(a), radius * std::sin(a), 0));
    }
    return circle;
}

void ExpectNear(const Vector& actual, const Vector& expected, Float eps = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

} // namespace

// Having nothing to sample is not a failure: Apply still answers true, sends no command and raises
// no error. Polygon 7 is selected beforehand to show that even the selection is left alone.
TEST_F(CutGroupTest, WithNothingToSampleTheGroupLeavesTheMeshAlone)
{
    struct Case
    {
        const char* name;
        std::vector<Vector> points;
        SPLINETYPE type;
        Bool closed;
        Int32 samples;
        Int32 plane;
        Int32 mode;
    };
    // Each case spoils one condition of an otherwise usable group. The case with two samples uses
    // CUBIC because a LINEAR outline takes its samples from its points and ignores the count.
    const std::vector<Vector> square{{1, 1, 0}, {8, 1, 0}, {8, 8, 0}, {1, 8, 0}};
    const std::vector<Case> cases{
        {"no link", {}, SPLINETYPE::LINEAR, true, 20, 1, 2},
        {"open", square, SPLINETYPE::LINEAR, false, 20, 1, 2},
        {"two samples", square, SPLINETYPE::CUBIC, true, 2, 1, 2},
        {"linear of two points", {{1, 1, 0}, {8, 8, 0}}, SPLINETYPE::LINEAR, true, 20, 1, 2},
        {"plane 4", square, SPLINETYPE::LINEAR, true, 20, 4, 2},
        {"plane 0", square, SPLINETYPE::LINEAR, true, 20, 0, 2},
        {"mode 3", square, SPLINETYPE::LINEAR, true, 20, 1, 3},
    };
    for (const Case& c : cases)
    {
        // A new container drops the link and settings of the previous case.
        data = BaseContainer();
        if (!c.points.empty())
            Link(c.points, c.type, c.closed);
        data.SetInt32(g + 1, c.samples);
        data.SetInt32(g + 2, c.plane);
        data.SetInt32(g + 3, c.mode);
        // Delete is switched on so that a region selected by mistake would show as missing
        // polygons.
        data.SetBool(g + 4, true);
        mesh = Grid();
        mesh->GetPolygonS()->Select(7);
        HostClearModelingCommandLog();
        EXPECT_TRUE(Apply()) << c.name;
        EXPECT_EQ(mesh->GetPolygonCount(), 100) << c.name;
        EXPECT_EQ(mesh->GetPolygonS()->Elements(), std::set<Int32>{7}) << c.name;
        EXPECT_TRUE(HostModelingCommandLog().empty()) << c.name;
        EXPECT_TRUE(HostRaisedErrors().empty()) << c.name;
    }
}

TEST_F(CutGroupTest, AnInterpolatedOutlineIsSampledEvenlyWithItsSidesOutside)
{
    // Both windings: the side point lies one unit outside the outline either way.
    for (Bool clockwise : {false, true})
    {
        // Eight points give a CUBIC curve that is only close to a circle, so the direction to the
        // side point is compared with the radius loosely: 0.99 allows about 8 degrees.
        Link(Circle(5.0, 8, clockwise), SPLINETYPE::CUBIC);
        const std::vector<CutSample> samples = Samples();
        ASSERT_EQ(samples.size(), 20u) << clockwise;
        ExpectNear(samples[0].position, Vector(5, 0, 0));
        for (const CutSample& s : samples)
        {
            const Vector out = s.side - s.position;
            EXPECT_NEAR(out.GetLength(), 1.0, 1e-9);
            EXPECT_GT(Dot(out, s.position.GetNormalized()), 0.99) << clockwise;
            EXPECT_EQ(s.polygon, 0);
        }
        // Once around in the spline's direction: the turn of the samples follows the winding.
        EXPECT_EQ(Cross(samples[0].position, samples[1].position).z > 0.0, !clockwise);
    }
}

// One step is 2 * pi * 0.1 / 100, about 0.006, which is within the 0.01 distance, so the sample
// right after a kept one has to go.
TEST_F(CutGroupTest, SamplesCloserThanTheDropToTheLastOneAreLeftOut)
{
    // 100 samples of a circle of radius 0.1 lie about 0.006 apart.
    Link(Circle(0.1, 8), SPLINETYPE::CUBIC);
    data.SetInt32(g + 1, 100);
    const std::vector<CutSample> samples = Samples();
    // More than two must remain, or the loop below would have little or nothing to compare.
    ASSERT_GT(samples.size(), 2u);
    EXPECT_LT(samples.size(), 100u);
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_FALSE(VectorEqual(samples[i].position, samples[i - 1].position, 0.01)) << i;
}

TEST_F(CutGroupTest, ALinearOutlineIsSampledAtItsPointsAndThreeMorePerSide)
{
    // The sides differ in length to show that each is divided on its own: steps of 1 along the
    // bottom and 2 up the right side, where even spacing around the whole outline of 24 would give
    // 1.5.
    LinkSquare(0, 0, 4, 8);
    const std::vector<CutSample> samples = Samples();
    const std::vector<Vector> expected{
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {4, 2, 0}, {4, 4, 0}, {4, 6, 0},
        {4, 8, 0}, {3, 8, 0}, {2, 8, 0}, {1, 8, 0}, {0, 8, 0}, {0, 6, 0}, {0, 4, 0}, {0, 2, 0}};
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ExpectNear(samples[i].position, expected[i]);
    // Along the bottom side the outside is -y.
    ExpectNear(samples[2].side - samples[2].position, Vector(0, -1, 0));
}

TEST_F(CutGroupTest, OnlySegmentZeroIsSampled)
{
    // Seven points in two segments: four for a square near the origin and three for a triangle
    // about 141 away from it.
    SplineObject* spline = AllocSplineThrough(
        {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {100, 100, 0}, {104, 100, 0}, {104, 104, 0}},
        SPLINETYPE::CUBIC);
    ASSERT_TRUE(spline->ResizeObject(7, 2));
    spline->GetSegmentW()[0] = Segment{4, true};
    spline->GetSegmentW()[1] = Segment{3, true};
    spline->SetClosed(true);
    spline->Message(MSG_UPDATE);
    doc.InsertObject(spline, nullptr, nullptr);
    data.SetLink(g, spline);
    for (SPLINETYPE type : {SPLINETYPE::CUBIC, SPLINETYPE::LINEAR})
    {
        spline->SetInterpolationType(type);
        // The LINEAR count is 4 points times 4 = 16; counting all seven points would give 28.
        const std::vector<CutSample> samples = Samples();
        // A LINEAR outline counts the points of segment 0 only.
        EXPECT_EQ(samples.size(), type == SPLINETYPE::LINEAR ? 16u : 20u);
        // The square reaches out to about 5.7, so 10 leaves room for the CUBIC curve to bulge
        // while still excluding the second segment.
        for (const CutSample& s : samples)
            EXPECT_LT(s.position.GetLength(), 10.0);
    }
}

TEST_F(CutGroupTest, SamplesLieInTheMultiPatchsSpace)
{
    SplineObject* spline = LinkSquare(0, 0, 4, 4);
    spline->SetMg(Matrix(Vector(10, 0, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    op->SetMg(Matrix(Vector(0, 5, 0), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)));
    const std::vector<CutSample> samples = Samples();
    ASSERT_EQ(samples.size(), 16u);
    // World (10, 0, 0) is (-5, -10, 0) for op: x' = y - 5, y' = -x.
    ExpectNear(samples[0].position, Vector(-5, -10, 0));
    // Sample 4 is the second corner, as each side contributes four samples: world (14, 0, 0)
    // becomes (0 - 5, -14, 0).
    ExpectNear(samples[4].position, Vector(-5, -14, 0));
    // The outside of the bottom side (world -y) is op's -x.
    ExpectNear(samples[2].side - samples[2].position, Vector(-1, 0, 0));
}

TEST_F(CutGroupTest, ASampleArrayBeyondInt32FailsAsAFailedAllocation)
{
    Link(Circle(5.0, 8), SPLINETYPE::CUBIC);
    data.SetInt32(g + 1, std::numeric_limits<Int32>::max());
    // Read after Link, which allocates too. The unchanged count shows that the size is refused
    // before any memory is asked for.
    const Int64 allocations = HostAllocationCount();
    EXPECT_TRUE(Samples().empty());
    EXPECT_EQ(HostAllocationCount(), allocations);
    // Checked before Apply, which samples the same outline once more.
    EXPECT_EQ(HostRaisedErrors().size(), 1u);
    // A failed sampling counts as nothing to cut, so the group answers true and leaves the grid
    // whole.
    EXPECT_TRUE(Apply());
    EXPECT_EQ(mesh->GetPolygonCount(), 100);
}

TEST(CutFrame, ThePlaneChoosesTheLinksAxes)
{
    ObjectPtr link(BaseObject::Alloc(Onull));
    ObjectPtr op(BaseObject::Alloc(Onull));
    // The link turned a quarter about z; op scaled by 2 so its space halves the axes.
    link->SetMg(Matrix(Vector(7, 7, 7), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)));
    op->SetMg(Matrix(Vector(1, 2, 3), Vector(2, 0, 0), Vector(0, 2, 0), Vector(0, 0, 2)));
    // The link's axes in op's space: its world x axis (0, 1, 0) divided by op's scale of 2 is (0,
    // 0.5, 0), and likewise for the others. Halves are exact in floating point, so the frames can
    // be compared with ==.
    const Vector lx(0, 0.5, 0), ly(-0.5, 0, 0), lz(0, 0, 0.5);
    // The third axis is the one the cut projects along: the link's z for plane 1, -y for plane 2
    // and x for plane 3. The signs keep each frame right-handed. Neither object's position enters,
    // so the offset is zero.
    const struct
    {
        Int32 plane;
        Matrix frame;
    } cases[] = {{1, Matrix(Vector(), lx, ly, lz)},
                 {2, Matrix(Vector(), lx, lz, -ly)},
                 {3, Matrix(Vector(), -lz, ly, lx)}};
    for (const auto& c : cases)
    {
        // Starts with an offset of 9 so that the expected zero offset must have been written by
        // BuildCutFrame.
        Matrix frame(Vector(9, 9, 9), Vector(), Vector(), Vector());
        ASSERT_TRUE(BuildCutFrame(link.get(), op.get(), c.plane, frame));
        EXPECT_EQ(frame, c.frame) << c.plane;
    }
    // For a plane outside 1 to 3 the answer is false and the caller's frame is not written to.
    Matrix untouched(Vector(9, 9, 9), Vector(), Vector(), Vector());
    for (Int32 plane : {0, 4, -1})
    {
        Matrix frame = untouched;
        EXPECT_FALSE(BuildCutFrame(link.get(), op.get(), plane, frame));
        EXPECT_EQ(frame, untouched);
    }
}

namespace
{

// The region operations on the grid, with the square (2.5, 2.5) to (6.5, 6.5) selecting the
// middle of it (mode 2).
class CutRegionTest : public CutGroupTest
{
  protected:
    CutRegionTest()
    {
        // The corners lie in the middle of cells, so no side of the square runs along a grid line.
        LinkSquare(2.5, 2.5, 6.5, 6.5);
        // Tests that do not switch the disconnect on expect no such command in the log.
        data.SetBool(g + 5, false);
    }
};

} // namespace

TEST_F(CutRegionTest, DeleteRunsAloneAndKeepsTheSelection)
{
    // The other operations are all requested as well, to show that delete leaves them out. The
    // extrusion gets an offset of 1 below, because with 0 it would send nothing anyway.
    for (Int32 id : {g + 5, g + 8, g + 11, g + 14})
        data.SetBool(id, true);
    data.SetBool(g + 4, true);
    data.SetFloat(g + 9, 1.0);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Commands(), (std::vector<Int32>{MCOMMAND_DELETE, MCOMMAND_OPTIMIZE}));
    EXPECT_FALSE(Logged(MCOMMAND_DELETE).hasSettings);
    // The fallback given to each getter is a value the test rejects, so a key that was never set
    // fails too.
    const BaseContainer optimize = Logged(MCOMMAND_OPTIMIZE).settings;
    EXPECT_EQ(optimize.GetFloat(MDATA_OPTIMIZE_TOLERANCE, -1.0), 0.0);
    EXPECT_FALSE(optimize.GetBool(MDATA_OPTIMIZE_POINTS, true));
    EXPECT_TRUE(optimize.GetBool(MDATA_OPTIMIZE_POLYGONS, false));
    // Taken from what the delete saw, since the polygons are gone from the mesh afterwards. Mode 2
    // selects whole polygons and splits none, so the grid's 100 less this number must remain.
    const size_t region = CommandProbe::seen.at(0).polygons.size();
    ASSERT_GT(region, 0u);
    EXPECT_EQ(mesh->GetPolygonCount(), static_cast<Int32>(100 - region));
    EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
}

TEST_F(CutRegionTest, TheExtrusionAndItsMoveSplitTheOffsetAndSignTheInnerBevel)
{
    // With the move on, the tool extrudes by only 0.01 in the offset's direction and the points
    // are moved by the rest; the inner bevel takes the sign of that rest. For 0.004 the tool goes
    // up 0.01, the rest is -0.006 and the sign is -1; for -0.004 the rest is +0.006 and the sign
    // +1. Without the move the tool takes the whole offset and the bevel takes its sign.
    const struct
    {
        Float offset;
        Bool move;
        Float tool;      // 2033 of the extrusion
        Float bevelSign; // of the inner bevel's 2041
    } cases[] = {
        {0.004, true, 0.01, -1.0}, {-1.0, true, -0.01, -1.0}, {-0.004, true, -0.01, 1.0},
        {2.0, false, 2.0, 1.0},    {-2.0, false, -2.0, -1.0},
    };
    for (const auto& c : cases)
    {
        // The previous case extruded its mesh, and both records would still hold its commands, so
        // every case starts afresh.
        mesh = Grid();
        CommandProbe::seen.clear();
        HostClearModelingCommandLog();
        data.SetBool(g + 8, true);
        data.SetFloat(g + 9, c.offset);
        data.SetBool(g + 10, c.move);
        data.SetBool(g + 11, true);
        data.SetFloat(g + 12, 0.25);
        ASSERT_TRUE(Apply()) << c.offset;
        EXPECT_EQ(Commands(),
                  (std::vector<Int32>{MCOMMAND_EXTRUDE, MCOMMAND_OPTIMIZE, ID_MODELING_BEVEL_TOOL}))
            << c.offset;
        const BaseContainer extrude = Logged(MCOMMAND_EXTRUDE).settings;
        EXPECT_EQ(extrude.GetFloat(MDATA_EXTRUDE_OFFSET), c.tool) << c.offset;
        EXPECT_EQ(extrude.GetFloat(2034), 1.5704821675295375);
        EXPECT_TRUE(extrude.GetBool(2032) && extrude.GetBool(2139));
        const ModelingCommandRecord bevelRecord = Logged(ID_MODELING_BEVEL_TOOL);
        const BaseContainer& bevel = bevelRecord.settings;
        EXPECT_EQ(bevelRecord.mode, MODELINGCOMMANDMODE::POLYGONSELECTION);
        EXPECT_EQ(bevel.GetFloat(BEVEL_OFFSET_INPUT), c.bevelSign * 0.25) << c.offset;
        EXPECT_EQ(bevel.GetFloat(2042), 0.25);
        EXPECT_TRUE(bevel.GetBool(2040));

        // Every point of the region went up by the whole offset once, the rest stayed.
        const SeenCommand& bevelled = CommandProbe::seen.back();
        // A set, because neighbouring polygons share corners. The polygon numbers the bevel saw
        // still fit the mesh, as the probed bevel changes nothing.
        std::set<Int32> region;
        for (Int32 polygon : bevelled.polygons)
        {
            const CPolygon& p = mesh->GetPolygonR()[polygon];
            region.insert({p.a, p.b, p.c, p.d});
        }
        ASSERT_FALSE(region.empty());
        // The bevel comes after the move, so these heights are the sum of both parts. The feet of
        // the walls are not corners of the region and must stay at 0. The small tolerance covers
        // rounding in sums such as -0.01 - 0.99.
        for (Int32 i = 0; i < static_cast<Int32>(bevelled.points.size()); ++i)
            EXPECT_NEAR(bevelled.points[i].z, region.count(i) ? c.offset : 0.0, 1e-12)
                << c.offset << " point " << i;
        EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>()) << c.offset;
        EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 0);
    }
}

// With an offset of 0 neither the extrusion nor the optimize after it is sent, even with the move
// switched on, and the bevel keeps its size of 0.5 with a plus sign.
TEST_F(CutRegionTest, AnExtrusionOfZeroDoesNothingAndTheInnerBevelTakesPlusO)
{
    data.SetBool(g + 8, true);
    data.SetFloat(g + 9, 0.0);
    data.SetBool(g + 10, true);
    data.SetBool(g + 11, true);
    data.SetFloat(g + 12, 0.5);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Commands(), std::vector<Int32>{ID_MODELING_BEVEL_TOOL});
    EXPECT_EQ(Logged(ID_MODELING_BEVEL_TOOL).settings.GetFloat(BEVEL_OFFSET_INPUT), 0.5);
    EXPECT_EQ(mesh->GetPolygonCount(), 100);
}

TEST_F(CutRegionTest, ADisconnectedExtrusionLosesItsLooseWalls)
{
    data.SetBool(g + 5, true);
    data.SetBool(g + 8, true);
    data.SetFloat(g + 9, 1.0);
    ASSERT_TRUE(Apply());
    EXPECT_EQ(Commands(),
              (std::vector<Int32>{MCOMMAND_DISCONNECT, MCOMMAND_EXTRUDE, MCOMMAND_OPTIMIZE}));
    EXPECT_TRUE(Logged(MCOMMAND_DISCONNECT).settings.GetBool(MDATA_DISCONNECT_PRESERVEGROUPS));
    // One container for the group: the disconnect's key is still set for the extrusion.
    EXPECT_TRUE(Logged(MCOMMAND_EXTRUDE).settings.GetBool(MDATA_DISCONNECT_PRESERVEGROUPS));
    // The walls stood on the region's own copies of its border, so they go: the region floats
    // one unit above the hole it left.
    EXPECT_EQ(mesh->GetPolygonCount(), 100);
    // The move is off, so the extrusion alone sets the height and it can be compared with exactly
    // 1. One corner per polygon is enough, as the count of 100 already rules out walls. The first
    // look is the disconnect's and gives the size of the region.
    Int32 raised = 0;
    for (Int32 i = 0; i < mesh->GetPolygonCount(); ++i)
        raised += mesh->GetPointR()[mesh->GetPolygonR()[i].a].z == 1.0;
    EXPECT_EQ(raised, static_cast<Int32>(CommandProbe::seen.at(0).polygons.size()));
    EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
}

TEST_F(CutRegionTest, TheEdgeBevelRunsOnTheEdgesAndClearsBothSelections)
{
    data.SetBool(g + 14, true);
    data.SetFloat(g + 15, 0.3);
    // An edge selected before the group runs must be gone at the end as well.
    mesh->GetEdgeS()->Select(0);
    ASSERT_TRUE(Apply());
    const ModelingCommandRecord bevel = Logged(ID_MODELING_BEVEL_TOOL);
    // Logged answers with command 0 if no bevel was sent; stopping here keeps the checks below
    // from reading an empty record.
    ASSERT_EQ(bevel.command, ID_MODELING_BEVEL_TOOL);
    EXPECT_EQ(bevel.mode, MODELINGCOMMANDMODE::EDGESELECTION);
    EXPECT_EQ(bevel.settings.GetFloat(BEVEL_OFFSET_INPUT), 0.3);
    EXPECT_EQ(bevel.settings.GetFloat(2042), 0.3);
    EXPECT_EQ(mesh->GetEdgeS()->GetCount(), 0);
    EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 0);
}

TEST_F(CutRegionTest, AFailingCommandEndsTheGroupAtOnce)
{
    // Both bevels use the same command id, so only the mode tells which of them failed.
    const struct
    {
        Int32 failing;
        Int32 option; // the operation that sends it
        MODELINGCOMMANDMODE mode;
    } cases[] = {
        {MCOMMAND_DELETE, g + 4, MODELINGCOMMANDMODE::POLYGONSELECTION},
        {MCOMMAND_DISCONNECT, g + 5, MODELINGCOMMANDMODE::POLYGONSELECTION},
        {MCOMMAND_EXTRUDE, g + 8, MODELINGCOMMANDMODE::POLYGONSELECTION},
        {ID_MODELING_BEVEL_TOOL, g + 11, MODELINGCOMMANDMODE::POLYGONSELECTION},
        {ID_MODELING_BEVEL_TOOL, g + 14, MODELINGCOMMANDMODE::EDGESELECTION},
    };
    for (const auto& c : cases)
    {
        mesh = Grid();
        HostClearModelingCommandLog();
        CommandProbe::failing = c.failing;
        // Switches on the case's own operation and clears those of the case before it.
        for (Int32 id : {g + 4, g + 5, g + 8, g + 11, g + 14})
            data.SetBool(id, id == c.option);
        // Everything after the failing operation would run too.
        if (c.option == g + 5)
            data.SetBool(g + 14, true);
        // An extrusion of 0 would send no command, and its case could not fail.
        data.SetFloat(g + 9, 1.0);
        EXPECT_FALSE(Apply()) << c.failing;
        const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
        ASSERT_FALSE(log.empty());
        // The failing command must be the last one in the log: no optimize follows a failed delete
        // or extrusion, and no edge bevel a failed disconnect.
        EXPECT_EQ(log.back().command, c.failing);
        EXPECT_EQ(log.back().mode, c.mode);
        // The selection is cleared only when a group runs to its end, so after a failure the
        // region is still selected.
        EXPECT_GT(mesh->GetPolygonS()->GetCount(), 0) << c.failing;
    }
}

namespace
{

// The cut groups in the MultiPatch build: a patch of 10 x 10 cells on (0, 0) to (100, 100)
// and a closed square over its middle.
class CutPipelineTest : public MultiPatchSceneTest
{
  protected:
    CutPipelineTest()
    {
        multipatch->SetDeformMode(false);
        CommandProbe::Install();
        HostClearMessageDialogs();
        // The cells are 10 wide, so the square's sides at 25 and 75 run through the middle of
        // cells.
        AddRectangle(0, 0, 100, 100, 10, 10);
        square = AllocSplineThrough({{25, 25, 0}, {75, 25, 0}, {75, 75, 0}, {25, 75, 0}});
        square->SetClosed(true);
        square->Message(MSG_UPDATE);
        doc.InsertObject(square, nullptr, nullptr);
        Settings().SetBool(MULTIPATCH_HOLES, false);
    }
    ~CutPipelineTest() override
    {
        CommandProbe::Remove();
        HostClearMessageDialogs();
    }

    // Group k deletes (or extrudes) what the square encloses, in mode 2.
    void SetGroup(Int32 k, Int32 mode, Bool extrude)
    {
        // Gives the link id of group k, from which the offsets are the same as from g in the tests
        // above. The sample count, plane and extrusion offset are not set here and keep the values
        // the scene's settings have.
        const Int32 group = MultiPatchCutId(MULTIPATCH_CUT_LINK, k);
        Settings().SetLink(group, square);
        Settings().SetInt32(group + 3, mode);
        Settings().SetBool(group + 4, !extrude);
        Settings().SetBool(group + 5, false);
        Settings().SetBool(group + 8, extrude);
    }

    MeshPtr Build()
    {
        Evaluate();
        HierarchyHelp hh(&doc, nullptr);
        Bool dirty = true;
        ObjectPtr clone(multipatch->GetAndCheckHierarchyClone(
            &hh, multipatch->GetDown(), HIERARCHYCLONEFLAGS_ASPOLY, &dirty, nullptr, true));
        // Cleared after the clone is made, so the log holds only what BuildMultiPatchMesh sends.
        HostClearModelingCommandLog();
        Int32 error = 0;
        MeshPtr mesh(BuildMultiPatchMesh(&doc, multipatch, clone.get(), nullptr, error));
        // Holds for a failing cut group too: the build then answers with no mesh, but the error
        // stays 0.
        EXPECT_EQ(error, 0);
        return mesh;
    }

    static Int32 Sent(Int32 command)
    {
        Int32 count = 0;
        // Each comparison adds 1 or 0.
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            count += record.command == command;
        return count;
    }

    // Held by the document; the groups only link to it, and both may use the same square.
    SplineObject* square = nullptr;
};

} // namespace

TEST_F(CutPipelineTest, AGroupWithNothingToDoLetsTheLaterGroupsRun)
{
    // Mode 3 makes group 0 do nothing although it has a valid link and delete switched on. The
    // single delete in the log must then come from group 1.
    SetGroup(0, 3, false);
    SetGroup(1, 2, false);
    const MeshPtr mesh = Build();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(Sent(MCOMMAND_DELETE), 1);
    EXPECT_LT(mesh->GetPolygonCount(), 100);
    EXPECT_EQ(MeshFaults(*mesh, false), std::vector<std::string>());
    EXPECT_TRUE(HostMessageDialogTexts().empty());
}

TEST_F(CutPipelineTest, AFailingGroupShowsItsMessageAndNoLaterGroupRuns)
{
    SetGroup(0, 2, true);
    SetGroup(1, 2, false);
    // Set after the fixture's constructor, whose Install resets it. Group 1 would delete the same
    // region, so the missing delete shows that the build stopped at group 0.
    CommandProbe::failing = MCOMMAND_EXTRUDE;
    EXPECT_FALSE(Build());
    EXPECT_EQ(HostMessageDialogTexts(),
              std::vector<String>{GeLoadString(IDS_MULTIPATCH_CUT_FAILED)});
    EXPECT_EQ(Sent(MCOMMAND_EXTRUDE), 1);
    EXPECT_EQ(Sent(MCOMMAND_DELETE), 0);
}
