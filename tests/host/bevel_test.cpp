// The bevel command: seam edges opened into strips, open edges split off by strips, the
// polygon mode's inset and raise, the selections and records, and its failures.
#include "mesh_fixture.h"
#include "mesh_validator.h"
#include "vector_near.h"

#include "host/mesh/bevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

constexpr Float kOffset = 0.25;

Bool Bevel(PolygonObject* op, MODELINGCOMMANDMODE mode, Float offset, Float inset = 0.0)
{
    BaseContainer bc;
    bc.SetFloat(MDATA_BEVEL_OFFSET, offset);
    bc.SetFloat(MDATA_BEVEL_EXTRUSION, offset);
    bc.SetFloat(MDATA_BEVEL_INSET, inset);
    ModelingCommandData cd;
    cd.op = op;
    cd.bc = &bc;
    cd.mode = mode;
    return SendModelingCommand(MCOMMAND_BEVEL, cd);
}

Bool BevelEdges(PolygonObject* op)
{
    return Bevel(op, MODELINGCOMMANDMODE::EDGESELECTION, kOffset);
}

void Select(BaseSelect* selection, std::initializer_list<Int32> elements)
{
    for (const Int32 e : elements)
        selection->Select(e);
}

void ExpectSound(const PolygonObject& op)
{
    const std::vector<std::string> faults = MeshFaults(op);
    EXPECT_TRUE(faults.empty()) << faults.front();
}

} // namespace

TEST(BevelTest, SeamEdgesOpenIntoStripsBetweenTheSectorsCopies)
{
    // A 3 x 2 grid with the line y = 1 (sides 2 of quads 0 to 2) bevelled, whole or up to
    // x = 2, where the strip then tapers to the point that stays.
    struct Case
    {
        const char* name;
        std::initializer_list<Int32> edges;
        std::vector<Int32> copied;    // the points that get an appended copy, in order
        std::vector<CPolygon> strips; // appended after the six quads
        std::set<Int32> selectedAfter;
    } const cases[] = {
        {"through the mesh",
         {2, 6, 10},
         {4, 5, 6, 7},
         {{13, 12, 4, 5}, {14, 13, 5, 6}, {15, 14, 6, 7}},
         {24, 26, 28, 30, 32, 34}},
        {"ending inside, selected on either polygon",
         {2, 4 * 4 + 0},
         {4, 5},
         {{13, 12, 4, 5}, {6, 13, 5, 5}},
         {24, 26, 28, 31}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MeshData mesh = QuadGrid(3, 2);
        MeshPtr op = MakeMesh(mesh);
        Select(op->GetEdgeS(), c.edges);
        ASSERT_TRUE(BevelEdges(op.get()));

        const Int32 copies = static_cast<Int32>(c.copied.size());
        ASSERT_EQ(op->GetPointCount(), 12 + copies);
        for (Int32 n = 0; n < copies; ++n)
        {
            // The lower row of quads keeps the index, moved down; the upper takes the copy.
            const Vector at = mesh.points[c.copied[n]];
            ExpectVectorNear(op->GetPointR()[c.copied[n]], at - Vector(0, kOffset, 0));
            ExpectVectorNear(op->GetPointR()[12 + n], at + Vector(0, kOffset, 0));
        }
        if (copies == 2)
        {
            EXPECT_EQ(op->GetPointR()[6], mesh.points[6]) << "a point with one sector stays";
        }

        const std::vector<CPolygon> polygons = Polygons(*op);
        ASSERT_EQ(polygons.size(), 6 + c.strips.size());
        EXPECT_EQ(polygons[0], mesh.polygons[0]) << "the lower quads keep their points";
        EXPECT_EQ(polygons[3], CPolygon(12, 13, 9, 8)) << "the upper ones take the copies";
        EXPECT_EQ(std::vector<CPolygon>(polygons.begin() + 6, polygons.end()), c.strips);
        EXPECT_EQ(op->GetEdgeS()->Elements(), c.selectedAfter);
        ExpectSound(*op);

        // The first strip takes the upper quad's records at its corners a and b and the lower
        // one's at b and a; the old polygons keep theirs.
        ExpectSameUvw(Uvw(*op, 6), UVWStruct(Vector(3, 1, 0), Vector(3, 0, 0), Vector(0, 3, 0),
                                             Vector(0, 2, 0)));
        ExpectSameUvw(Uvw(*op, 3), MadeUvw(3, {0, 1, 2, 3}));
    }
}

TEST(BevelTest, SeamsMeetingAtAPointGiveEachSectorItsOwnCopy)
{
    // A 2 x 2 grid with the lines x = 1 and y = 1 bevelled: each quad is a sector at the
    // centre point 4, without an unbevelled side there, so its copy moves along the unit sum of
    // its two bevelled sides, diagonally away from the centre.
    const MeshData mesh = QuadGrid(2, 2);
    MeshPtr op = MakeMesh(mesh);
    Select(op->GetEdgeS(), {1, 2, 4 * 3 + 0, 4 * 3 + 3});
    ASSERT_TRUE(BevelEdges(op.get()));

    const Float d = kOffset / std::sqrt(2.0);
    ASSERT_EQ(op->GetPointCount(), 9 + 3 + 4);
    ExpectVectorNear(op->GetPointR()[4], Vector(1 - d, 1 - d, 0), 1e-12, "quad 0 keeps 4");
    const Int32 centre = 9 + 2; // after the copies of points 1 and 3
    EXPECT_EQ(op->GetPolygonR()[3].a, centre + 2);
    ExpectVectorNear(op->GetPointR()[centre + 2], Vector(1 + d, 1 + d, 0), 1e-12, "quad 3");
    EXPECT_EQ(op->GetPolygonCount(), 8);
    EXPECT_EQ(op->GetEdgeS()->GetCount(), 8);
    ExpectSound(*op);
}

TEST(BevelTest, OpenEdgesAreSplitOffByStripsAlongTheOldSides)
{
    // One quad, all four sides open and selected: each corner gets a copy moved inward along
    // the diagonal (no side at it is unbevelled), the quad takes them, and a strip runs from
    // each old side to the new one.
    MeshPtr op = MakeMesh(QuadGrid(1, 1));
    Select(op->GetEdgeS(), {0, 1, 2, 3});
    op->GetPointS()->Select(2);
    ASSERT_TRUE(BevelEdges(op.get()));

    const Float d = kOffset / std::sqrt(2.0);
    const std::vector<Vector> expected{{0, 0, 0}, {1, 0, 0},     {0, 1, 0},     {1, 1, 0},
                                       {d, d, 0}, {1 - d, d, 0}, {d, 1 - d, 0}, {1 - d, 1 - d, 0}};
    ASSERT_EQ(op->GetPointCount(), 8);
    for (Int32 i = 0; i < 8; ++i)
        ExpectVectorNear(op->GetPointR()[i], expected[i], 1e-12, std::to_string(i));
    EXPECT_EQ(Polygons(*op),
              (std::vector<CPolygon>{
                  {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}}));
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{4, 6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(op->GetPointS()->Elements(), (std::set<Int32>{2, 6})) << "the copy of 2 too";
    ExpectSameUvw(Uvw(*op, 2), MadeUvw(0, {1, 2, 2, 1}));
    ExpectSound(*op);
}

TEST(BevelTest, OpenEdgesOfSeveralRegionsAtOnePointSplitPerRegion)
{
    // Two quads touching at point 2 only, every side selected: point 2 is on four selected
    // edges; each quad gets its own copy of it and the old point stays for the strips.
    const MeshData mesh{
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}},
        {{0, 1, 2, 3}, {2, 4, 5, 6}}};
    MeshPtr op = MakeMesh(mesh);
    Select(op->GetEdgeS(), {0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(BevelEdges(op.get()));
    EXPECT_EQ(op->GetPointCount(), 7 + 8);
    EXPECT_EQ(op->GetPolygonCount(), 2 + 8);
    EXPECT_NE(op->GetPolygonR()[0].c, op->GetPolygonR()[1].a);
    EXPECT_EQ(op->GetPointR()[2], mesh.points[2]);
    ExpectSound(*op);
}

TEST(BevelTest, PolygonModeInsetsAndRaisesTheSelection)
{
    // A 2 x 2 grid, all selected, inset by 0.2 and raised by 0.25: the corners move inward
    // along the diagonal, the side midpoints along their inner side, the centre only up; a
    // ring quad joins each old border side to its new one.
    const MeshData mesh = QuadGrid(2, 2);
    MeshPtr op = MakeMesh(mesh);
    Select(op->GetPolygonS(), {0, 1, 2, 3});
    ASSERT_TRUE(Bevel(op.get(), MODELINGCOMMANDMODE::POLYGONSELECTION, kOffset, 0.2));

    const Float d = 0.2 / std::sqrt(2.0);
    ASSERT_EQ(op->GetPointCount(), 9 + 8);
    EXPECT_EQ(Points(*op)[4], Vector(1, 1, kOffset));
    // Copies in point order of the border points 0, 1, 2, 3, 5, 6, 7, 8.
    ExpectVectorNear(op->GetPointR()[9], Vector(d, d, kOffset));
    ExpectVectorNear(op->GetPointR()[10], Vector(1, 0.2, kOffset));
    ExpectVectorNear(op->GetPointR()[16], Vector(2 - d, 2 - d, kOffset));
    ExpectVectorNear(op->GetPointR()[0], Vector(0, 0, 0));
    const std::vector<CPolygon> polygons = Polygons(*op);
    ASSERT_EQ(polygons.size(), 4 + 8u);
    EXPECT_EQ(polygons[0], CPolygon(9, 10, 4, 12));
    EXPECT_EQ(polygons[4], CPolygon(0, 1, 10, 9)) << "ring quad (a, b, b', a')";
    EXPECT_EQ(op->GetPolygonS()->Elements(), (std::set<Int32>{0, 1, 2, 3}));
    ExpectSameUvw(Uvw(*op, 4), MadeUvw(0, {0, 1, 1, 0}));
    ExpectSound(*op);
}

TEST(BevelTest, PolygonModeKeepsTheUnselectedPolygonsOnTheOldBorder)
{
    // The middle quad of a 3 x 3 grid: its corners get copies, the neighbours keep the old
    // points, and the four ring quads close the gap.
    MeshPtr op = MakeMesh(QuadGrid(3, 3));
    Select(op->GetPolygonS(), {4});
    ASSERT_TRUE(Bevel(op.get(), MODELINGCOMMANDMODE::POLYGONSELECTION, 0.0, 0.2));
    EXPECT_EQ(op->GetPointCount(), 16 + 4);
    EXPECT_EQ(op->GetPolygonR()[4], CPolygon(16, 17, 19, 18));
    EXPECT_EQ(op->GetPolygonR()[1], QuadGrid(3, 3).polygons[1]);
    EXPECT_EQ(op->GetPolygonCount(), 9 + 4);
    ExpectSound(*op);
}

TEST(BevelTest, WhatChangesNothingAndWhatFails)
{
    const MeshData mesh = QuadGrid(2, 1);
    struct Case
    {
        const char* name;
        MODELINGCOMMANDMODE mode;
        Float offset;
        Float inset;
        Bool answer;
    } const cases[] = {
        {"mode all", MODELINGCOMMANDMODE::ALL, kOffset, 0.0, true},
        {"edge mode, NaN offset", MODELINGCOMMANDMODE::EDGESELECTION, std::nan(""), 0.0, false},
        {"edge mode, infinite offset", MODELINGCOMMANDMODE::EDGESELECTION, INFINITY, 0.0, false},
        {"polygon mode, NaN raise", MODELINGCOMMANDMODE::POLYGONSELECTION, std::nan(""), 0.0,
         false},
        {"polygon mode, infinite inset", MODELINGCOMMANDMODE::POLYGONSELECTION, 0.0, -INFINITY,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshPtr op = MakeMesh(mesh);
        Select(op->GetEdgeS(), {1});
        Select(op->GetPolygonS(), {0});
        EXPECT_EQ(Bevel(op.get(), c.mode, c.offset, c.inset), c.answer);
        EXPECT_EQ(Points(*op), mesh.points);
        EXPECT_EQ(Polygons(*op), mesh.polygons);
        EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{1}));
    }

    // Nothing selected, or only elements naming no polygon or a triangle's side 2: no change.
    const MeshData withTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 2}}};
    for (const std::initializer_list<Int32> edges :
         {std::initializer_list<Int32>{}, {-4, 2, 4, 2147483647}})
    {
        MeshPtr op = MakeMesh(withTriangle);
        Select(op->GetEdgeS(), edges);
        EXPECT_TRUE(BevelEdges(op.get()));
        EXPECT_EQ(Points(*op), withTriangle.points);
        EXPECT_EQ(Polygons(*op), withTriangle.polygons);
    }

    ObjectPtr null(BaseObject::Alloc(Onull));
    ModelingCommandData cd;
    cd.op = null.get();
    cd.mode = MODELINGCOMMANDMODE::EDGESELECTION;
    EXPECT_FALSE(SendModelingCommand(MCOMMAND_BEVEL, cd));
}

TEST(BevelTest, ShortMemoryFailsWithTheMeshUnchangedAndNothingLeft)
{
    const auto edges = [](PolygonObject* mesh) { return BevelEdges(mesh); };
    const auto polygons = [](PolygonObject* mesh)
    { return Bevel(mesh, MODELINGCOMMANDMODE::POLYGONSELECTION, kOffset, 0.1); };
    for (Bool (*run)(PolygonObject*) : {+edges, +polygons})
    {
        MeshPtr op = MakeMesh(QuadGrid(3, 2));
        Select(op->GetEdgeS(), {2, 6, 10});
        Select(op->GetPolygonS(), {1, 4});
        EXPECT_GT(ExpectFailuresLeaveTheMeshAsItWas(op.get(), run), 3);
        EXPECT_GT(op->GetPolygonCount(), 6);
    }
}
