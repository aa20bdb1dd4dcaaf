// The flat cap's depth: the copy of the mesh, its extrusions, and the walls cut away along the
// holes that stay open.
#include "multipatch/cap_extrusion.h"

#include "mesh_fixture.h"
#include "mesh_validator.h"

#include "multipatch/border_sides.h"
#include "multipatch/multipatch_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

// A 3 x 3 grid of cells of 10 without its middle cell, as the fill leaves it: no polygon
// added, the border records of the outer border valid (filled), those of the opening valid
// unless openingOpen.
class CapExtrusionTest : public ::testing::Test
{
  protected:
    CapExtrusionTest() { Reset(); }
    ~CapExtrusionTest() override { FreeBorderSides(sides); }

    void Reset()
    {
        // Frees the records of the round before, since the fixture is reset inside loops. On the
        // first call the records are still empty.
        FreeBorderSides(sides);
        MeshData data;
        // Points are laid down row by row, so point (x, y) has index 4 * y + x and there are 16 in
        // all.
        for (Int32 y = 0; y <= 3; ++y)
            for (Int32 x = 0; x <= 3; ++x)
                data.points.push_back(Vector(10.0 * x, 10.0 * y, 0));
        for (Int32 y = 0; y < 3; ++y)
            for (Int32 x = 0; x < 3; ++x)
                if (x != 1 || y != 1)
                {
                    // The cell's corner with the lowest index; p + 4 is the point above it. Cell
                    // (2, 1) has p = 6 and becomes the polygon 6, 7, 11, 10.
                    const Int32 p = 4 * y + x;
                    data.polygons.push_back(CPolygon(p, p + 1, p + 5, p + 4));
                }
        mesh = MakeMesh(data);
        // Gives 16 records: 12 sides round the outside and 4 round the opening.
        EXPECT_TRUE(CollectBorderSides(sides, *mesh));
        // Edges are numbered four to a polygon, so this is edge 9, the one the tests expect to be
        // still selected at the end.
        mesh->GetEdgeS()->Select(4 * 2 + 1); // a seam edge of an old polygon
        bc.SetFloat(MULTIPATCH_CAP_SIZE, 1.0);
        // Called last, so the log starts with the first command of the extrusion under test.
        HostClearModelingCommandLog();
    }

    // Marks the records of the opening (those of its four polygons' inner sides) not valid.
    void LeaveTheOpeningOpen()
    {
        // Must follow Reset, which collects the records afresh. A side belongs to the opening when
        // both its ends lie in the square from 10 to 20; each point of the outer border has a
        // coordinate of 0 or 30, so no outer side can match.
        for (Int32 r = 0; r < sides.n; ++r)
        {
            const Vector& a = mesh->GetPointR()[sides.records[r].start];
            const Vector& b = mesh->GetPointR()[sides.records[r].end];
            const auto inner = [](const Vector& p)
            { return p.x >= 10 && p.x <= 20 && p.y >= 10 && p.y <= 20; };
            if (inner(a) && inner(b))
                sides.records[r].valid = false;
        }
    }

    // Works on the fixture's mesh in place, so a second extrusion needs a Reset first unless the
    // one before left the mesh unchanged.
    Bool Extrude(Int32 mode, Float depth)
    {
        bc.SetInt32(MULTIPATCH_CAP_MODE, mode);
        bc.SetFloat(MULTIPATCH_CAP_DEPTH, depth);
        return ExtrudeHoleCaps(nullptr, mesh.get(), bc, sides.records, sides.n);
    }

    // Lists the offsets in the order the extrusions ran, and checks on the way that each worked on
    // the polygon selection and not on the whole mesh.
    static std::vector<Float> ExtrusionOffsets()
    {
        std::vector<Float> offsets;
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            if (record.command == MCOMMAND_EXTRUDE)
            {
                EXPECT_EQ(record.mode, MODELINGCOMMANDMODE::POLYGONSELECTION);
                offsets.push_back(record.settings.GetFloat(MDATA_EXTRUDE_OFFSET));
            }
        return offsets;
    }
    static std::vector<Int32> Commands()
    {
        std::vector<Int32> ids;
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            ids.push_back(record.command);
        return ids;
    }

    MeshPtr mesh;
    BorderSides sides;
    BaseContainer bc;
};

TEST_F(CapExtrusionTest, FlatProfileModesAndShallowModeZeroChangeNothing)
{
    const std::vector<Vector> points = Points(*mesh);
    // Mode 0 has nothing but the depth to extrude by, and 0.00009 counts as none; 5 and -1 are not
    // modes with a cap. The mesh is not reset between cases because each must leave it as it was.
    for (const auto& [mode, depth] : {std::pair{3, 2.0}, {0, 0.00009}, {5, 2.0}, {-1, 2.0}})
    {
        EXPECT_TRUE(Extrude(mode, depth)) << mode;
        EXPECT_EQ(Points(*mesh), points) << mode;
        EXPECT_EQ(mesh->GetPolygonCount(), 8) << mode;
        EXPECT_TRUE(Commands().empty()) << mode;
    }
}

TEST_F(CapExtrusionTest, ExtrusionsOfEachMode)
{
    struct Case
    {
        Int32 mode;
        Float depth;
        std::vector<Float> offsets;
    };
    // Mode 0 extrudes by the depth alone. Mode 1 extrudes by the size, 1.0 here, and then by the
    // depth if there is one. Mode 2 adds a second step of the size. Offsets are negative, so a
    // depth of 2.0 is passed as -2.0.
    const Case cases[] = {
        {0, 2.0, {-2.0}},
        {1, 0.0, {-1.0}},
        {1, 0.5, {-1.0, -0.5}},
        {2, 0.5, {-1.0, -0.5, -1.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // The case before has added polygons, and the counts below start from 8.
        Reset();
        ASSERT_TRUE(Extrude(c.mode, c.depth));
        EXPECT_EQ(ExtrusionOffsets(), c.offsets);
        const BaseContainer settings = HostModelingCommandLog().at(0).settings;
        EXPECT_EQ(settings.GetFloat(2034), 1.5704821675295375);
        // Read with a default of true, so the check fails if the entry is missing and not only if
        // it is wrong.
        EXPECT_FALSE(settings.GetBool(2139, true));
        EXPECT_TRUE(settings.GetBool(2032));
        // Every border is filled: the copy and its walls stand, nothing is cut away.
        const size_t extrusions = c.offsets.size();
        // One extrusion per offset comes first, and the normals are turned once after the last of
        // them.
        std::vector<Int32> expected(extrusions, MCOMMAND_EXTRUDE);
        expected.push_back(MCOMMAND_REVERSENORMALS);
        expected.push_back(227);
        EXPECT_EQ(Commands(), expected);
        // 8 polygons, their 8 copies, and a wall per border side and extrusion.
        EXPECT_EQ(mesh->GetPolygonCount(), static_cast<Int32>(16 + 16 * extrusions));
        // All 16 points of the grid lie on a border, so each extrusion adds a layer of 16: two
        // extrusions give 16 + 32 = 48. Copies left unmerged would add another 16.
        EXPECT_EQ(mesh->GetPointCount(), static_cast<Int32>(16 + 16 * extrusions))
            << "the copies' base points merged with the originals";
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
        // The polygon selection that drives the extrusions must not remain on the mesh, while the
        // edge selected beforehand keeps its index.
        EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 0);
        EXPECT_EQ(mesh->GetEdgeS()->Elements(), std::set<Int32>{9});
    }
}

TEST_F(CapExtrusionTest, TheWallsAlongAnOpenHoleAreCutAway)
{
    for (const Int32 mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        Reset();
        // After Reset, or the freshly collected records would all be valid again and no wall would
        // be cut.
        LeaveTheOpeningOpen();
        ASSERT_TRUE(Extrude(mode, 0.5));
        // The number of extrusions at a depth of 0.5, each of which makes one ring of walls. Mode
        // 0 ends with 16 + 12 = 28 polygons, mode 2 with 16 + 36 = 52.
        const Int32 layers = mode == 0 ? 1 : mode == 1 ? 2 : 3;
        // The opening's four walls of every layer go; the outer border's twelve stay.
        EXPECT_EQ(mesh->GetPolygonCount(), 16 + 12 * layers);
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
        const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
        // The index below subtracts 2 from an unsigned size, which would wrap round on a shorter
        // log.
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2].command, MCOMMAND_DELETE);
        // The last command runs after the walls are deleted. With a tolerance of 0 it can join
        // points at the same place but not ones that are merely close.
        EXPECT_EQ(log.back().settings.GetFloat(MDATA_OPTIMIZE_TOLERANCE), 0.0);
    }
}

TEST_F(CapExtrusionTest, TheCopiesTakeTheUvwsOfTheirOriginals)
{
    ASSERT_TRUE(Extrude(1, 0.0));
    // Command 217 turned the copies round, their UVWs with their corners.
    for (Int32 i = 0; i < 8; ++i)
    {
        // Copy i is polygon 8 + i. The original keeps its UVW, so it serves as the reference, with
        // its four corners read backwards.
        const UVWStruct own = Uvw(*mesh, i);
        ExpectSameUvw(Uvw(*mesh, 8 + i), UVWStruct(own.d, own.c, own.b, own.a));
    }
}

// Reports failure without touching the mesh, so any change found afterwards was made by the
// extrusion code itself.
Bool FailingCommand(ModelingCommandData&)
{
    return false;
}

TEST_F(CapExtrusionTest, AFailedCommandLeavesTheMeshAsItWas)
{
    const std::vector<Vector> points = Points(*mesh);
    const std::vector<CPolygon> polygons = Polygons(*mesh);
    // The first command fails before anything is extruded; the second fails after all three
    // extrusions of mode 2 have run, when there is the most to take back.
    for (const Int32 command : {Int32(MCOMMAND_EXTRUDE), Int32(MCOMMAND_REVERSENORMALS)})
    {
        HostRegisterModelingCommand(command, FailingCommand);
        EXPECT_FALSE(Extrude(2, 0.5)) << command;
        // Removed before the next round, because a failing extrusion would otherwise end it before
        // the normals are reached.
        HostRegisterModelingCommand(command, nullptr);
        EXPECT_EQ(Points(*mesh), points) << command;
        EXPECT_EQ(Polygons(*mesh), polygons) << command;
        EXPECT_EQ(mesh->GetEdgeS()->Elements(), std::set<Int32>{9}) << command;
        EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 0) << command;
        // The UVW tag holds an entry per polygon, so it too has to be back at 8.
        EXPECT_EQ(static_cast<const VariableTag*>(mesh->GetTag(Tuvw))->GetDataCount(), 8);
    }
}

TEST_F(CapExtrusionTest, AFailedAllocationAnswersFalseAndLeavesNothing)
{
    // Counted after the fixture is set up, so its own blocks are part of the baseline.
    const Int64 live = HostLiveBlocks();
    for (Int64 n = 1; n <= 2; ++n)
    {
        // Makes the n-th allocation from here fail, so the two rounds stop the work at different
        // depths.
        HostFailAllocationAt(n);
        EXPECT_FALSE(Extrude(1, 0.0)) << n;
        // Disarmed before the checks, so that they cannot run into the failure themselves.
        HostFailAllocationAt(0);
        EXPECT_EQ(mesh->GetPolygonCount(), 8) << n;
        EXPECT_EQ(HostLiveBlocks(), live) << n;
    }
}

} // namespace
