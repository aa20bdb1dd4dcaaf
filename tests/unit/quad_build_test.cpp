// The four-border build of a patch object.
#include "mesh_validator.h"
#include "patch_scene.h"

#include "corvella/corvella_ids.h"
#include "corvella/quad_build.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch_ids.h"

#include <cmath>

namespace
{

// The constructor lays the four square borders before each test body, so a test starts from a
// complete patch with sides of 100 units and changes only the settings or borders it is about.
// GoogleTest builds a new fixture object for each test.
class QuadBuildTest : public PatchSceneTest
{
  protected:
    QuadBuildTest() { AddSquareBorders(); }

    // Grid point (i, j) of a u-column quad grid as (i, j).
    static Vector GridPosition(Int32 index, Int32 u)
    {
        // Points run row by row with u + 1 points to a row. With u = 8, index 10 gives 10 % 9 = 1
        // and 10 / 9 = 1, the point (1, 1).
        return Vector(index % (u + 1), index / (u + 1), 0.0);
    }
};

} // namespace

TEST_F(QuadBuildTest, DefaultParametersSpanEveryBorderWithEvenUvs)
{
    Int32 error = 0;
    const MeshPtr mesh = BuildQuad(error);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(error, 0);
    // Eight by eight cells need 9 * 9 = 81 points. The loops below rely on nine points to a row,
    // so a wrong count ends the test here.
    ASSERT_EQ(mesh->GetPointCount(), 81);
    ASSERT_EQ(mesh->GetPolygonCount(), 64);

    const BaseContainer& bc = Settings();
    EXPECT_EQ(bc.GetInt32(PATCH_BORDER_COUNT), 4);
    EXPECT_EQ(bc.GetInt32(PATCH_QUAD_LAYOUT), 1);
    EXPECT_EQ(bc.GetInt32(PATCH_USED_SUBDIV_U), 8);
    EXPECT_EQ(bc.GetInt32(PATCH_USED_SUBDIV_V), 8);

    const Vector corners[4] = {kCornerA, kCornerB, kCornerC, kCornerD};
    for (Int32 k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(bc.GetFloat(PatchBorderId(PATCH_BORDER_START, k)), 0.0, 1e-9);
        EXPECT_NEAR(bc.GetFloat(PatchBorderId(PATCH_BORDER_END, k)), 1.0, 1e-9);
        EXPECT_EQ(bc.GetFloat(PatchRangeStartId(k)), 0.0);
        EXPECT_EQ(bc.GetFloat(PatchRangeEndId(k)), 1.0);
        EXPECT_EQ(bc.GetInt32(PatchBorderId(PATCH_BORDER_POINT_COUNT, k)), 2);
        // The length is held as an integer in hundredths of a unit, so a side of 100 reads 10000.
        // The tolerance of 1 allows for rounding.
        EXPECT_NEAR(bc.GetInt32(PatchBorderId(PATCH_BORDER_LENGTH, k)), 10000, 1);
        EXPECT_EQ(bc.GetVector(PatchBorderId(PATCH_BORDER_FIRST_POINT, k)), corners[k]);
        // The modulo closes the ring: border 3 runs from D back to A. A border of two points has
        // its second point as its last, hence the same value on the next line.
        EXPECT_EQ(bc.GetVector(PatchBorderId(PATCH_BORDER_SECOND_POINT, k)), corners[(k + 1) % 4]);
        EXPECT_EQ(bc.GetVector(PatchBorderId(PATCH_BORDER_LAST_POINT, k)), corners[(k + 1) % 4]);
        ExpectVectorNear(bc.GetVector(PATCH_CORNER_A + k), corners[k]);
        ExpectVectorNear(bc.GetVector(PATCH_EDGE_AB + k), corners[(k + 1) % 4] - corners[k]);
    }
    const Float diagonal = std::sqrt(2.0) * 100.0;
    // The expected normal is not of unit length: (100 + 141.42) * 0.25 is about 60.36 along z.
    ExpectVectorNear(bc.GetVector(PATCH_NORMAL), Vector(0, 0, (100.0 + diagonal) * 0.25));
    ExpectVectorNear(bc.GetVector(PATCH_CENTER), Vector(50, 50, 0));

    // Eight even steps over 100 units are 12.5 each, so point 80, at grid place (8, 8), lands on
    // corner C at (100, 100).
    for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
        ExpectVectorNear(mesh->GetPointR()[i], GridPosition(i, 8) * 12.5, 1e-6);
    for (Int32 p = 0; p < mesh->GetPolygonCount(); ++p)
    {
        const CPolygon& poly = mesh->GetPolygonR()[p];
        const UVWStruct uv = PolygonUv(mesh.get(), p);
        SCOPED_TRACE(p);
        // Each UV is looked up through the point index the polygon holds, so the check does not
        // depend on the corner a polygon starts at. Point 10 must have (0.125, 0.125).
        ExpectVectorNear(uv.a, GridPosition(poly.a, 8) / 8.0, 1e-12);
        ExpectVectorNear(uv.b, GridPosition(poly.b, 8) / 8.0, 1e-12);
        ExpectVectorNear(uv.c, GridPosition(poly.c, 8) / 8.0, 1e-12);
        ExpectVectorNear(uv.d, GridPosition(poly.d, 8) / 8.0, 1e-12);
    }
}

TEST_F(QuadBuildTest, OneByOneIsASingleQuadBetweenTheCorners)
{
    Settings().SetInt32(PATCH_SUBDIV_U, 1);
    Settings().SetInt32(PATCH_SUBDIV_V, 1);
    Int32 error = 0;
    const MeshPtr mesh = BuildQuad(error);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetPointCount(), 4);
    ASSERT_EQ(mesh->GetPolygonCount(), 1);
    ExpectVectorNear(mesh->GetPointR()[0], kCornerA);
    ExpectVectorNear(mesh->GetPointR()[1], kCornerB);
    // Points are numbered row by row while the corners go round the square, so point 3 is C and
    // point 2 is D.
    ExpectVectorNear(mesh->GetPointR()[3], kCornerC);
    ExpectVectorNear(mesh->GetPointR()[2], kCornerD);
    ExpectVectorNear(Settings().GetVector(PATCH_CENTER), Vector(50, 50, 0));
}

TEST_F(QuadBuildTest, MultiPatchParentScalesTheSubdivisionsByItsRoundedFactor)
{
    BaseObject* group = AddParent(ID_MULTIPATCH_OBJECT);
    ASSERT_NE(group, nullptr);
    // The factor scales the patch's own 8 by 8 or, with the flag set, the group's 3 by 5. A factor
    // of 1.49995 counts as 2 and gives 16, and 0.2 still leaves one subdivision instead of none.
    const struct
    {
        Float factor;
        Bool useGroupSubdivisions;
        Int32 u, v;
    } cases[] = {
        {1.0, false, 8, 8}, {1.49995, false, 16, 16}, {0.2, false, 1, 1},
        {1.0, true, 3, 5},  {2.0, true, 6, 10},
    };
    group->GetDataInstance()->SetInt32(MULTIPATCH_SUBDIV_U, 3);
    group->GetDataInstance()->SetInt32(MULTIPATCH_SUBDIV_V, 5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.factor << (c.useGroupSubdivisions ? " group" : " own"));
        group->GetDataInstance()->SetFloat(MULTIPATCH_SUBDIV_FACTOR, c.factor);
        // The flag belongs to the patch while the factor belongs to the group. Both are written in
        // each round, so no case inherits a value from the one before.
        Settings().SetBool(PATCH_USE_GROUP_SUBDIV, c.useGroupSubdivisions);
        Int32 error = 0;
        const MeshPtr mesh = BuildQuad(error);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(Settings().GetInt32(PATCH_USED_SUBDIV_U), c.u);
        EXPECT_EQ(Settings().GetInt32(PATCH_USED_SUBDIV_V), c.v);
        EXPECT_EQ(mesh->GetPolygonCount(), c.u * c.v);
    }
}

TEST_F(QuadBuildTest, HintIsRoundedConsumedAndBecomesTheRange)
{
    BaseContainer& bc = Settings();
    bc.SetFloat(PATCH_HINT_START, 0.12345);
    bc.SetFloat(PATCH_HINT_DIRECTION, 1.0);
    Int32 error = 0;
    ASSERT_NE(BuildQuad(error), nullptr);

    // The search starts at 0.123 and its refinement may step back a little from there.
    const Float start = bc.GetFloat(PATCH_BORDER_START);
    EXPECT_GT(start, 0.1);
    EXPECT_LE(start, 0.123);
    // Equality with the nearest whole number demands a multiple of 0.001: 0.122 passes, while an
    // unrounded 0.12345 would compare 123.45 with 123.
    EXPECT_DOUBLE_EQ(start * 1000.0, std::floor(start * 1000.0 + 0.5));
    EXPECT_EQ(bc.GetFloat(PATCH_BORDER_END), 1.0);
    EXPECT_EQ(bc.GetFloat(PatchRangeStartId(0)), start);
    EXPECT_EQ(bc.GetFloat(PatchRangeEndId(0)), 1.0);
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_START), -1.0);
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_END), -1.0);
    // The default of 5 differs from the expected 0, so an entry that was removed instead of reset
    // fails here. The same holds for the mode below.
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_DIRECTION, 5.0), 0.0);
    EXPECT_EQ(bc.GetInt32(PATCH_HINT_MODE, 5), 0);
    // Borders without a hint keep theirs untouched.
    EXPECT_FALSE(bc.Contains(PatchHintId(PATCH_HINT_START, 1)));
}

TEST_F(QuadBuildTest, HintAgainstTheSplineGivesTheRangeSwapped)
{
    // Border 0 runs from B through A and on; A lies at 0.8 of its length.
    BaseObject* first = patch->GetDown();
    BaseObject::Free(first);
    // The spline runs 125 units from x = 100 to x = -25, and A lies 100 units along it, which is
    // 100 / 125 = 0.8.
    SplineObject* reversed = AddBorder({kCornerB, Vector(-25, 0, 0)});
    // Child order is border order. Taking the spline out and inserting it again with no
    // predecessor makes it the first child, and so border 0.
    reversed->Remove();
    doc.InsertObject(reversed, patch, nullptr);

    BaseContainer& bc = Settings();
    // 0.9 lies at x = -12.5, beyond A. From there the direction -1 leads back through A towards B,
    // so the border starts at 0.8 and ends at 0.
    bc.SetFloat(PATCH_HINT_START, 0.9);
    bc.SetFloat(PATCH_HINT_DIRECTION, -1.0);
    Int32 error = 0;
    const MeshPtr mesh = BuildQuad(error);
    ASSERT_NE(mesh, nullptr);

    EXPECT_NEAR(bc.GetFloat(PATCH_BORDER_START), 0.8, 1e-12);
    EXPECT_NEAR(bc.GetFloat(PATCH_BORDER_END), 0.0, 1e-12);
    // The border's start and end keep the direction of travel, but the range is stored in
    // ascending order, so 0.8 to 0 becomes 0 to 0.8.
    EXPECT_NEAR(bc.GetFloat(PatchRangeStartId(0)), 0.0, 1e-12);
    EXPECT_NEAR(bc.GetFloat(PatchRangeEndId(0)), 0.8, 1e-12);
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_START), -1.0);
    ExpectVectorNear(mesh->GetPointR()[0], kCornerA, 1e-6);
    // Point 4 is the middle of the first row of nine. It lies at x = 50 only if the part beyond A
    // is cut off; the middle of the whole spline is at x = 37.5.
    ExpectVectorNear(mesh->GetPointR()[4], Vector(50, 0, 0), 1e-6);
}

TEST_F(QuadBuildTest, NonFiniteHintCountsAsAbsent)
{
    BaseContainer& bc = Settings();
    bc.SetFloat(PATCH_HINT_START, INFINITY);
    bc.SetFloat(PATCH_HINT_DIRECTION, NAN);
    Int32 error = 0;
    ASSERT_NE(BuildQuad(error), nullptr);
    // The result must be that of a build without any hint: the border starts at its beginning and
    // the range stays at 0.
    EXPECT_NEAR(bc.GetFloat(PATCH_BORDER_START), 0.0, 1e-9);
    EXPECT_EQ(bc.GetFloat(PatchRangeStartId(0)), 0.0);
    // Not consumed: there was no hint.
    EXPECT_EQ(bc.GetFloat(PATCH_HINT_START), INFINITY);
}

TEST_F(QuadBuildTest, UvFlipsComeBeforeTheSwap)
{
    // The order shows at corner A, which starts at (0, 0): flipping and then swapping gives (0,
    // 1), while swapping first would give (1, 0).
    Settings().SetBool(PATCH_UV_FLIP_U, true);
    Settings().SetBool(PATCH_UV_SWAP, true);
    Settings().SetInt32(PATCH_SUBDIV_U, 1);
    Settings().SetInt32(PATCH_SUBDIV_V, 1);
    Int32 error = 0;
    const MeshPtr mesh = BuildQuad(error);
    ASSERT_NE(mesh, nullptr);
    // Flipped: A (1, 0), B (0, 0), C (0, 1), D (1, 1); then swapped.
    const Vector expected[4] = {Vector(0, 1, 0), Vector(0, 0, 0), Vector(1, 1, 0), Vector(1, 0, 0)};
    const CPolygon& poly = mesh->GetPolygonR()[0];
    const UVWStruct uv = PolygonUv(mesh.get(), 0);
    // The expected values are listed by point number, not by corner letter, so entry 2 belongs to
    // D and entry 3 to C.
    ExpectVectorNear(uv.a, expected[poly.a]);
    ExpectVectorNear(uv.b, expected[poly.b]);
    ExpectVectorNear(uv.c, expected[poly.c]);
    ExpectVectorNear(uv.d, expected[poly.d]);
}

TEST_F(QuadBuildTest, MeshTakesThePhongSettingOfThePatch)
{
    Int32 error = 0;
    // The mesh is a temporary that is gone after this statement, so its tag is only compared with
    // null and not kept.
    EXPECT_EQ(BuildQuad(error)->GetTag(Tphong), nullptr);

    BaseTag* phong = patch->MakeTag(Tphong);
    phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, true);
    phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, 0.5);
    const MeshPtr mesh = BuildQuad(error);
    const BaseTag* copied = mesh->GetTag(Tphong);
    ASSERT_NE(copied, nullptr);
    EXPECT_TRUE(copied->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
    EXPECT_EQ(copied->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 0.5);
}

TEST_F(QuadBuildTest, MissingBordersGiveTheirCodes)
{
    Int32 error = 0;
    const ObjectPtr empty(BaseObject::Alloc(Onull));
    // The builder is called directly because these cases take their borders from another parent
    // than the patch itself.
    EXPECT_EQ(BuildQuadPatch(&doc, patch, empty.get(), nullptr, error), nullptr);
    EXPECT_EQ(error, PATCH_ERROR_NO_BORDERS);

    // Three borders: no code.
    error = 0;
    ObjectPtr three = CloneBorders();
    BaseObject* last = three->GetDownLast();
    BaseObject::Free(last);
    EXPECT_EQ(BuildQuadPatch(&doc, patch, three.get(), nullptr, error), nullptr);
    // The error was set back to 0 before the call, so this shows a build that returns no mesh and
    // reports no code. A null mesh alone therefore does not imply an error code.
    EXPECT_EQ(error, 0);

    // A Null that holds no spline.
    ObjectPtr withNull = CloneBorders();
    BaseObject* border = withNull->GetDown();
    BaseObject::Free(border);
    // The Null goes in as the first child in place of the freed spline, so there are still four
    // children and the failure comes from the border's content, not from the count.
    BaseObject::Alloc(Onull)->InsertUnder(withNull.get());
    EXPECT_EQ(BuildQuadPatch(&doc, patch, withNull.get(), nullptr, error), nullptr);
    EXPECT_EQ(error, PATCH_ERROR_BORDER_SPLINE);
    // The default of -1 tells a written 0 from a missing entry.
    EXPECT_EQ(Settings().GetInt32(PATCH_BORDER_COUNT, -1), 0);
}

TEST_F(QuadBuildTest, BordersThatReachTheBuildUnconvertedAreResolved)
{
    // Border 0 as a Null holding the spline, border 3 as an Instance of a spline elsewhere.
    BaseObject* first = patch->GetDown();
    BaseObject* last = patch->GetDownLast();
    BaseObject::Free(first);
    BaseObject::Free(last);
    BaseObject* holder = BaseObject::Alloc(Onull);
    // With no predecessor the holder becomes the first child, ahead of the two borders left, B to
    // C and C to D.
    doc.InsertObject(holder, patch, nullptr);
    AddBorder({kCornerA, kCornerB}, SPLINETYPE::LINEAR, holder);
    SplineObject* apart = AddBorder({kCornerD, kCornerA});
    // The spline is moved to the top level of the document, so that the patch reaches it only
    // through the Instance's link.
    apart->Remove();
    doc.InsertObject(apart, nullptr, nullptr);
    BaseObject* instance = BaseObject::Alloc(Oinstance);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, apart);
    // Inserting behind the last child makes the Instance border 3.
    doc.InsertObject(instance, patch, patch->GetDownLast());

    Int32 error = 0;
    const MeshPtr mesh = BuildQuad(error);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(MeshFaults(*mesh).empty());
    const Vector corners[4] = {kCornerA, kCornerB, kCornerC, kCornerD};
    // The four corners in their order show that both resolved borders took their proper places in
    // the ring.
    for (Int32 k = 0; k < 4; ++k)
        ExpectVectorNear(Settings().GetVector(PATCH_CORNER_A + k), corners[k]);
}

TEST_F(QuadBuildTest, EveryFailedAllocationGivesItsCodeAndLeaksNothing)
{
    // With a phong tag on the patch, the build that is made to fail also has a phong setting to
    // carry over.
    patch->MakeTag(Tphong);
    ExpectCleanAllocationFailures(
        BuildQuadPatch, {PATCH_ERROR_MESH_ALLOC, PATCH_ERROR_GRID, PATCH_ERROR_LENGTH_ALLOC,
                         PATCH_ERROR_LENGTH_INIT, PATCH_ERROR_UV_ALLOC, QUAD_ERROR_UVW_TAG});
}
