// Cutting a patch in two along a line of its grid, as the split button does.
#include "mesh_validator.h"
#include "patch_scene.h"
#include "spline_through.h"
#include "vector_near.h"

#include "corvella/corvella_ids.h"
#include "corvella/patch_split.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Splits a patch and checks everything the split leaves behind: object tree, spline points,
// subdivisions, UV corners, border ranges and undo steps. A test builds a square or triangle from
// named borders, sets direction and index, notes the grid points on the cutting line, then splits
// through the button message or by calling SplitPatch. Those points must be noted before the
// split, since it changes the subdivisions they are indexed by. Afterwards the fixture's patch is
// one half, its next sibling the other, and the new spline the document's first object.
constexpr Float kCornerPrecision = 1e-3;

struct Uv
{
    Float u, v;
};

// The helpers find the results by position, not by name: Copy() and Split() mean what they say
// only after a successful split. Before it, the first object can be the patch itself.
class PatchSplitTest : public PatchSceneTest
{
  protected:
    // The name is the root of the expected "Roof_s" and "Roof.1". The offset makes local and world
    // coordinates differ, so a spline holding points in the patch's own space would fail the
    // comparisons with MeshPoints().
    PatchSplitTest()
    {
        patch->SetName("Roof");
        patch->SetRelPos(Vector(0, 0, 10));
    }

    // The square patch (borders South, East, North, West) or the triangle (South, Slope, West)
    // with subdivisions u and v, built.
    void BuildSquare(Int32 u, Int32 v)
    {
        // Each border starts where the one before it ends, and the modulo closes the loop from the
        // fourth corner back to the first. The order of the names is the border index used by the
        // range and spacing settings.
        const char* names[] = {"South", "East", "North", "West"};
        const Vector corners[] = {kCornerA, kCornerB, kCornerC, kCornerD};
        for (Int32 k = 0; k < 4; ++k)
            AddNamedSpline(doc, names[k], {corners[k], corners[(k + 1) % 4]}, patch);
        Settings().SetInt32(PATCH_SUBDIV_U, u);
        Settings().SetInt32(PATCH_SUBDIV_V, v);
        Evaluate();
    }
    void BuildTriangle(Int32 u, Bool threeQuads = false)
    {
        AddNamedSpline(doc, "South", {kCornerA, kCornerB}, patch);
        AddNamedSpline(doc, "Slope", {kCornerB, kCornerD}, patch);
        AddNamedSpline(doc, "West", {kCornerD, kCornerA}, patch);
        Settings().SetInt32(PATCH_SUBDIV_U, u);
        Settings().SetBool(PATCH_TRIANGLE_QUADS, threeQuads);
        Evaluate();
    }
    void Evaluate()
    {
        HostEvaluateDocument(&doc);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(patch->GetCache(), nullptr);
    }

    void SetSplit(Int32 direction, Int32 index)
    {
        Settings().SetInt32(PATCH_SPLIT_DIRECTION, direction);
        Settings().SetInt32(PATCH_SPLIT_INDEX, index);
    }
    // Sends what the button sends. The result is that of the message, not of the split: it is true
    // even when nothing could be split, so tests that need the outcome call SplitPatch themselves
    // or compare the tree.
    Bool Press()
    {
        DescriptionCommand command;
        command._descId = DescID(DescLevel(PATCH_SPLIT, 0, 0));
        return patch->Message(MSG_DESCRIPTION_COMMAND, &command);
    }

    // Generated points of op in world space, by their index in its cache.
    static std::vector<Vector> MeshPoints(const BaseObject* op)
    {
        // Stays empty if op has no cache.
        std::vector<Vector> points;
        const PointObject* mesh = static_cast<const PointObject*>(op->GetCache());
        for (Int32 i = 0; mesh && i < mesh->GetPointCount(); ++i)
            points.push_back(op->GetMg() * mesh->GetPointR()[i]);
        return points;
    }
    static std::vector<Vector> Pick(const std::vector<Vector>& points,
                                    const std::vector<Int32>& indices)
    {
        // Indices are not checked against the points, so the grid must have been built with the
        // subdivisions the indices were computed for.
        std::vector<Vector> picked;
        for (Int32 i : indices)
            picked.push_back(points[static_cast<size_t>(i)]);
        return picked;
    }
    static std::vector<Vector> SplinePoints(const BaseObject* op)
    {
        // The cast is unchecked, so op must be a spline. The points are returned as stored,
        // without op's matrix; comparing them with world points therefore also requires the spline
        // to store world positions.
        const SplineObject* spline = static_cast<const SplineObject*>(op);
        return std::vector<Vector>(spline->GetPointR(),
                                   spline->GetPointR() + spline->GetPointCount());
    }

    // The names of the top-level objects and, in brackets, their children.
    std::string Tree() const
    {
        // Each top-level object ends with a blank, the last one too, so the expected strings do as
        // well: "Roof(South East North West) ".
        std::string text;
        for (const BaseObject* op = doc.GetFirstObject(); op; op = op->GetNext())
        {
            text += op->GetName().ToUtf8() + "(";
            for (const BaseObject* child = op->GetDown(); child; child = child->GetNext())
                text += child->GetName().ToUtf8() + (child->GetNext() ? " " : "");
            text += ") ";
        }
        return text;
    }

    BaseObject* Copy() const { return patch->GetNext(); }
    const BaseObject* Split() const { return doc.GetFirstObject(); }

    // The object child k of op links to, as an Instance.
    BaseObject* LinkOfChild(const BaseObject* op, Int32 k) const
    {
        // Counts children from 0, and answers null if there are too few or if the child is no
        // Instance. A plain copy of the split spline would therefore not pass for a link to it.
        const BaseObject* child = op->GetDown();
        for (Int32 i = 0; child && i < k; ++i)
            child = child->GetNext();
        if (!child || child->GetType() != Oinstance)
            return nullptr;
        return child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc);
    }

    static Uv UvOf(const BaseObject* op, Int32 corner)
    {
        // The settings hold u and v of the corners in turn, two ids a corner, so corner 2 is read
        // at offset 4.
        const BaseContainer& bc = *op->GetDataInstance();
        return {bc.GetFloat(PATCH_UV_A_U + 2 * corner), bc.GetFloat(PATCH_UV_A_V + 2 * corner)};
    }
    static void ExpectUv(const BaseObject* op, const std::vector<Uv>& expected)
    {
        for (Int32 corner = 0; corner < 4; ++corner)
        {
            const Uv uv = UvOf(op, corner);
            EXPECT_DOUBLE_EQ(uv.u, expected[corner].u) << op->GetName().ToUtf8() << " " << corner;
            EXPECT_DOUBLE_EQ(uv.v, expected[corner].v) << op->GetName().ToUtf8() << " " << corner;
        }
    }
    static void ExpectRange(const BaseObject* op, Int32 border, Float start, Float end)
    {
        // Compared exactly, because ranges are either carried over unchanged or reset to precisely
        // 0 and 1.
        const BaseContainer& bc = *op->GetDataInstance();
        EXPECT_EQ(bc.GetFloat(PatchRangeStartId(border)), start) << border;
        EXPECT_EQ(bc.GetFloat(PatchRangeEndId(border)), end) << border;
    }
    static Int32 Subdiv(const BaseObject* op, Int32 id)
    {
        return op->GetDataInstance()->GetInt32(id);
    }

    // Both halves build without faults, and each holds every point of the split spline (its
    // ends as closely as the corner search finds them).
    void ExpectHalvesMeetAlongTheSpline()
    {
        // The caches must be rebuilt first, as the split has changed borders and subdivisions.
        // Only the spline's points are looked up in the halves; mesh points off the cut are not
        // compared.
        Evaluate();
        const std::vector<Vector> line = SplinePoints(Split());
        const BaseObject* copy = Copy();
        for (const BaseObject* half : {static_cast<const BaseObject*>(patch), copy})
        {
            ASSERT_NE(half->GetCache(), nullptr) << half->GetName().ToUtf8();
            EXPECT_EQ(MeshFaults(*static_cast<const PolygonObject*>(half->GetCache())),
                      std::vector<std::string>());
            const std::vector<Vector> points = MeshPoints(half);
            for (const Vector& p : line)
            {
                Bool found = false;
                for (const Vector& q : points)
                    found = found || Near(p, q, kCornerPrecision);
                EXPECT_TRUE(found) << half->GetName().ToUtf8() << " lacks " << p.x << " " << p.y;
            }
        }
    }
};

// Grid point (r, m) of a four-border grid with u subdivisions, and of triangle rows.
Int32 QuadIndex(Int32 u, Int32 r, Int32 m)
{
    // Rows have u + 1 points each: with u = 8, row 2 and column 3 give 2 * 9 + 3 = 21.
    return r * (u + 1) + m;
}
Int32 RowIndex(Int32 u, Int32 r, Int32 m)
{
    // Each row is one point shorter than the row before, and r(r-1)/2 takes off what the earlier
    // rows lack. With u = 8 the first two rows hold 9 and 8 points, so (2, 1) is 18 - 1 + 1 = 18.
    return r * (u + 1) - r * (r - 1) / 2 + m;
}

} // namespace

TEST_F(PatchSplitTest, DownAColumnTheHalvesShareTheColumnsSpline)
{
    BuildSquare(8, 8);
    SetSplit(0, 3);
    // Ranges of the replaced borders go, those of the others stay.
    for (Int32 k : {1, 3})
    {
        // Set after the build and without another evaluation, so the grid read below still spans
        // the whole borders.
        Settings().SetFloat(PatchRangeStartId(k), 0.2);
        Settings().SetFloat(PatchRangeEndId(k), 0.8);
    }
    // Column 3 runs through indices 3, 12, 21 and so on to 75, one for each of the nine rows.
    std::vector<Int32> column;
    for (Int32 r = 0; r <= 8; ++r)
        column.push_back(QuadIndex(8, r, 3));
    const std::vector<Vector> expected = Pick(MeshPoints(patch), column);

    EXPECT_TRUE(Press());
    EXPECT_EQ(Tree(), "Roof_s() Roof(South Roof_s North West) Roof.1(South East North Roof_s) ");
    EXPECT_EQ(SplinePoints(Split()), expected);
    // The spline exists once and both halves link to it, as border 1 here and border 3 in the
    // copy. Editing it thus moves both edges together.
    EXPECT_EQ(LinkOfChild(patch, 1), Split());
    EXPECT_EQ(LinkOfChild(Copy(), 3), Split());

    EXPECT_EQ(Subdiv(patch, PATCH_SUBDIV_U), 3);
    EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_U), 5);
    EXPECT_EQ(Subdiv(patch, PATCH_SUBDIV_V), 8);
    EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_V), 8);
    // B = A + 3/8 (B - A), and so on along the cut.
    ExpectUv(patch, {{0, 0}, {0.375, 0}, {0.375, 1}, {0, 1}});
    ExpectUv(Copy(), {{0.375, 0}, {1, 0}, {1, 1}, {0.375, 1}});
    ExpectRange(patch, 1, 0.0, 1.0);
    ExpectRange(Copy(), 3, 0.0, 1.0);
    ExpectRange(patch, 3, 0.2, 0.8);
    ExpectRange(Copy(), 1, 0.2, 0.8);

    // With whole borders again, the halves meet.
    for (BaseObject* half : {patch, Copy()})
    {
        // Each half still has one shortened range, border 3 on the patch and border 1 on the copy.
        // Left at 0.2 to 0.8 they would keep the grids from reaching the full outline.
        half->GetDataInstance()->SetFloat(PatchRangeStartId(half == patch ? 3 : 1), 0.0);
        half->GetDataInstance()->SetFloat(PatchRangeEndId(half == patch ? 3 : 1), 1.0);
    }
    ExpectHalvesMeetAlongTheSpline();
    // Columns 3 + 1 and 5 + 1 over nine rows: the points on the cut are in both halves.
    EXPECT_EQ(MeshPoints(patch).size(), 4u * 9u);
    EXPECT_EQ(MeshPoints(Copy()).size(), 6u * 9u);
}

TEST_F(PatchSplitTest, AnyOtherDirectionSplitsAlongARow)
{
    // Only 0 means columns, so 2 and -1 have to act exactly as 1 does.
    for (Int32 direction : {1, 2, -1})
    {
        SCOPED_TRACE(direction);
        BuildSquare(8, 6);
        SetSplit(direction, 2);
        std::vector<Int32> row;
        for (Int32 m = 0; m <= 8; ++m)
            row.push_back(QuadIndex(8, 2, m));
        const std::vector<Vector> expected = Pick(MeshPoints(patch), row);

        EXPECT_TRUE(Press());
        EXPECT_EQ(Tree(), "Roof_s() Roof(South East Roof_s West) Roof.1(Roof_s East North West) ");
        EXPECT_EQ(SplinePoints(Split()), expected);
        // The six rows divide into 2 and 4, which puts the cut at v = 2/6, the 1/3 of the UV
        // corners below.
        EXPECT_EQ(Subdiv(patch, PATCH_SUBDIV_V), 2);
        EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_V), 4);
        EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_U), 8);
        ExpectUv(patch, {{0, 0}, {1, 0}, {1, 1.0 / 3}, {0, 1.0 / 3}});
        ExpectUv(Copy(), {{0, 1.0 / 3}, {1, 1.0 / 3}, {1, 1}, {0, 1}});
        ExpectRange(patch, 2, 0.0, 1.0);
        ExpectRange(Copy(), 0, 0.0, 1.0);
        ExpectHalvesMeetAlongTheSpline();

        // Takes away the spline and the copy and restores the settings. The borders are then freed
        // by hand, because the next round's BuildSquare adds a full new set. The loop asks for the
        // first child anew each time, since a freed one cannot be stepped on from.
        ASSERT_TRUE(doc.DoUndo());
        EXPECT_EQ(Tree(), "Roof(South East North West) ");
        for (BaseObject* child = patch->GetDown(); child; child = patch->GetDown())
            BaseObject::Free(child);
    }
}

TEST_F(PatchSplitTest, TheIndexIsAtLeast1AndBelowTheSubdivisions)
{
    BuildSquare(8, 8);
    SetSplit(0, 0);
    // Index 0 is raised to 1, so column 1 is the line expected.
    std::vector<Int32> column;
    for (Int32 r = 0; r <= 8; ++r)
        column.push_back(QuadIndex(8, r, 1));
    const std::vector<Vector> expected = Pick(MeshPoints(patch), column);
    EXPECT_TRUE(SplitPatch(&doc, patch, Settings()));
    EXPECT_EQ(Subdiv(patch, PATCH_SUBDIV_U), 1);
    EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_U), 7);
    EXPECT_EQ(SplinePoints(Split()), expected);

    // Unlike an index that is too low, one that reaches the subdivisions is refused, not clamped:
    // with u = 8 the highest usable index is 7.
    for (const Int32 index : {8, 9, 1 << 30})
    {
        // The first split has used up the old patch. Its spline and copy stay in the document, so
        // the tree is compared with a snapshot instead of a fixed string.
        BaseObject::Free(patch);
        patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
        doc.InsertObject(patch, nullptr, nullptr);
        BuildSquare(8, 8);
        SetSplit(0, index);
        const std::string tree = Tree();
        EXPECT_FALSE(SplitPatch(&doc, patch, Settings())) << index;
        EXPECT_EQ(Tree(), tree) << index;
    }
}

TEST_F(PatchSplitTest, ATriangleSplitsIntoATriangleAndAFourBorderPatch)
{
    // Cutting direction 0 at 3 takes the points with row + column = 3, indices 24, 18, 11 and 3,
    // and leaves the patch the corner at A. Direction 1 takes column 3 from the slope down,
    // indices 38, 33, 27, 20, 12 and 3, and leaves it the corner at B. The copy gets the remaining
    // four-sided piece, where the spline lies across u = 3 (4 points) or v = 5 (6 points),
    // matching the points on the cut. A triangle's fourth UV corner repeats its third.
    struct Case
    {
        Int32 direction;
        std::vector<std::pair<Int32, Int32>> line; // (row, column) in the spline's order
        const char* tree;
        Int32 ownU, copyU, copyV;
        std::vector<Uv> ownUv, copyUv;
    };
    const Case cases[] = {
        {0,
         {{3, 0}, {2, 1}, {1, 2}, {0, 3}},
         "Roof_s() Roof(South Roof_s West) Roof.1(Roof_s South Slope West) ",
         3,
         3,
         5,
         {{0, 0}, {0.375, 0}, {0.375, 0.375}, {0.375, 0.375}},
         {{0.375, 0.375}, {0.375, 0}, {1, 0}, {1, 1}}},
        {1,
         {{5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {0, 3}},
         "Roof_s() Roof(South Slope Roof_s) Roof.1(South Roof_s Slope West) ",
         5,
         3,
         5,
         {{0.375, 0}, {1, 0}, {1, 0.625}, {1, 0.625}},
         {{0, 0}, {0.375, 0}, {1, 0.625}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        BuildTriangle(8);
        SetSplit(c.direction, 3);
        std::vector<Int32> line;
        for (const auto& [r, m] : c.line)
            line.push_back(RowIndex(8, r, m));
        const std::vector<Vector> expected = Pick(MeshPoints(patch), line);

        EXPECT_TRUE(Press());
        EXPECT_EQ(Tree(), c.tree);
        EXPECT_EQ(SplinePoints(Split()), expected);
        EXPECT_EQ(Subdiv(patch, PATCH_SUBDIV_U), c.ownU);
        EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_U), c.copyU);
        EXPECT_EQ(Subdiv(Copy(), PATCH_SUBDIV_V), c.copyV);
        ExpectUv(patch, c.ownUv);
        ExpectUv(Copy(), c.copyUv);
        ExpectHalvesMeetAlongTheSpline();
        // Read after the halves were evaluated: the copy of a three-border patch now counts four.
        EXPECT_EQ(Copy()->GetDataInstance()->GetInt32(PATCH_BORDER_COUNT), 4);

        ASSERT_TRUE(doc.DoUndo());
        for (BaseObject* child = patch->GetDown(); child; child = patch->GetDown())
            BaseObject::Free(child);
    }
}

TEST_F(PatchSplitTest, ACopiedTriangleBorderTakesItsRangeAndCurveAlong)
{
    for (const Int32 direction : {0, 1})
    {
        SCOPED_TRACE(direction);
        BuildTriangle(8);
        SetSplit(direction, 3);
        // Each border's range and curve tell it apart; the unused fourth has a curve too.
        for (Int32 k = 0; k < 4; ++k)
        {
            // Border 0 gets 0.01 to 0.9 and a knot at 10, border 3 gets 0.04 to 0.87 and a knot at
            // 40. A value that ends up on another border therefore names its source.
            Settings().SetFloat(PatchRangeStartId(k), 0.01 * (k + 1));
            Settings().SetFloat(PatchRangeEndId(k), 0.9 - 0.01 * k);
            SplineData* curve =
                Settings().GetDataPointerW(PatchSpacingId(k))->GetCustomDataType<SplineData>();
            curve->Reset();
            curve->InsertKnot(0.0, 10.0 * (k + 1), 0);
        }
        const auto curveOf = [](const BaseObject* op, Int32 k)
        {
            const GeData* value = op->GetDataInstance()->GetDataPointer(PatchSpacingId(k));
            return value->GetCustomDataType<SplineData>()->GetKnot(0)->vPos.y;
        };
        ASSERT_TRUE(SplitPatch(&doc, patch, Settings()));

        // Down a column all three copied borders move one place on, along a row the last two;
        // the spline's border gets the curve of the unused fourth.
        const Int32 splitBorder = direction == 0 ? 0 : 1;
        for (Int32 k = 0; k < 4; ++k)
        {
            // Direction 0 gives the sources 3, 0, 1, 2, so the copy's curves read 40, 10, 20, 30.
            // Direction 1 gives 0, 3, 1, 2 and so 10, 40, 20, 30.
            const Int32 from = k == splitBorder ? 3 : k > splitBorder ? k - 1 : k;
            EXPECT_EQ(curveOf(Copy(), k), 10.0 * (from + 1)) << k;
            if (k == splitBorder)
                ExpectRange(Copy(), k, 0.0, 1.0);
            else
                ExpectRange(Copy(), k, 0.01 * (from + 1), 0.9 - 0.01 * from);
        }
        // The patch's own borders keep theirs, but for the one the spline replaced.
        const Int32 replaced = direction == 0 ? 1 : 2;
        for (Int32 k = 0; k < 4; ++k)
        {
            EXPECT_EQ(curveOf(patch, k), 10.0 * (k + 1)) << k;
            if (k == replaced)
                ExpectRange(patch, k, 0.0, 1.0);
            else
                ExpectRange(patch, k, 0.01 * (k + 1), 0.9 - 0.01 * k);
        }

        // SplitPatch was called without an undo group, so the round is cleared by hand. The copy
        // goes first, while it is still the patch's next sibling; the spline is then the first
        // object.
        BaseObject* copy = Copy();
        BaseObject::Free(copy);
        BaseObject* split = doc.GetFirstObject();
        BaseObject::Free(split);
        for (BaseObject* child = patch->GetDown(); child; child = patch->GetDown())
            BaseObject::Free(child);
        // The next round builds with these settings, and shortened ranges would shape its grid.
        // The curves need no reset here, as they are overwritten after that build.
        for (Int32 k = 0; k < 4; ++k)
        {
            Settings().SetFloat(PatchRangeStartId(k), 0.0);
            Settings().SetFloat(PatchRangeEndId(k), 1.0);
        }
    }
}

TEST_F(PatchSplitTest, APatchWhoseGridIsNotOfItsLayoutIsNotSplit)
{
    struct Case
    {
        const char* what;
        Bool triangle;
        Bool threeQuads;
        Int32 uAfterBuild; // 0: as built
        Int32 borderCount; // stored after the build, -1: as built
    };
    // In the first three rows the built points do not fit the layout that the settings describe:
    // 61 points against 45 for rows of 8, 45 against 28 for rows of 6, and 81 against 99 for 10 by
    // 8. The last two rows keep a fitting grid and spoil only the stored border count.
    const Case cases[] = {
        {"three quad regions", true, true, 0, -1},
        {"triangle rows of other subdivisions", true, false, 6, -1},
        {"four borders of other subdivisions", false, false, 10, -1},
        {"a stored count no build leaves", false, false, 0, 5},
        {"no successful build", false, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.triangle)
            BuildTriangle(8, c.threeQuads);
        else
            BuildSquare(8, 8);
        if (c.uAfterBuild)
            Settings().SetInt32(PATCH_SUBDIV_U, c.uAfterBuild);
        if (c.borderCount >= 0)
            Settings().SetInt32(PATCH_BORDER_COUNT, c.borderCount);
        SetSplit(0, 3);
        const std::string tree = Tree();
        // The whole container is compared, so a refusal must not leave even one setting changed.
        const BaseContainer before = Settings();
        EXPECT_FALSE(SplitPatch(&doc, patch, Settings()));
        EXPECT_EQ(Tree(), tree);
        EXPECT_EQ(Settings(), before);
        for (BaseObject* child = patch->GetDown(); child; child = patch->GetDown())
            BaseObject::Free(child);
    }

    // Without a generated object at all.
    BaseObject* fresh = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    doc.InsertObject(fresh, nullptr, nullptr);
    // A plausible count is stored so that the absent cache is what remains to refuse the split.
    fresh->GetDataInstance()->SetInt32(PATCH_BORDER_COUNT, 4);
    EXPECT_FALSE(SplitPatch(&doc, fresh, *fresh->GetDataInstance()));
}

TEST_F(PatchSplitTest, TheSplitSplineIsAnOpenBezierFirstInTheDocument)
{
    AddNamedSpline(doc, "Roof_s", {{0, 0, 0}, {1, 0, 0}});
    const std::vector<Vector> points = {{0, 0, 0}, {10, 5, 0}, {20, 0, 3}};
    SplineObject* spline = MakeSplitSpline(&doc, points.data(), 3, "Roof_s");
    ASSERT_NE(spline, nullptr);
    EXPECT_EQ(doc.GetFirstObject(), spline);
    EXPECT_EQ(spline->GetName(), String("Roof_s")) << "no name check";
    EXPECT_EQ(spline->GetInterpolationType(), SPLINETYPE::BEZIER);
    EXPECT_FALSE(spline->IsClosed());
    // The default of true makes a missing entry fail as well: the flag must be stored as false.
    EXPECT_FALSE(spline->GetDataInstance()->GetBool(SPLINEOBJECT_CLOSED, true));
    ASSERT_EQ(spline->GetSegmentCount(), 1);
    EXPECT_EQ(spline->GetSegmentR()[0].cnt, 3);
    EXPECT_FALSE(spline->GetSegmentR()[0].closed);
    EXPECT_EQ(SplinePoints(spline), points);
    for (Int32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(spline->GetTangentR()[i].vl, Vector()) << i;
        EXPECT_EQ(spline->GetTangentR()[i].vr, Vector()) << i;
    }
    // Without tangents a Bezier spline runs straight through its points.
    ExpectVectorNear(spline->GetSplinePoint(0.25), Vector(5, 2.5, 0), 1e-9);

    // Fails the very next allocation, and 0 switches the failing off again. The spline must not be
    // in the document if making it fails.
    HostFailAllocationAt(1);
    EXPECT_EQ(MakeSplitSpline(&doc, points.data(), 3, "Roof_s"), nullptr);
    HostFailAllocationAt(0);
    EXPECT_EQ(doc.GetFirstObject(), spline);
}

TEST_F(PatchSplitTest, OneUndoTakesBackTheWholeSplit)
{
    BuildSquare(8, 8);
    SetSplit(0, 3);
    const std::string tree = Tree();
    const BaseContainer before = Settings();
    const BaseObject* east = patch->GetDown()->GetNext();
    // The split frees this border, so the pointer must not be used afterwards. The serial number
    // still shows whether undo brings back the same object rather than a lookalike.
    const UInt64 eastSerial = east->GetSerial();

    EXPECT_TRUE(Press());
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(patch->GetDown()->GetNext()->GetSerial(), eastSerial) << "the freed border is back";
    EXPECT_FALSE(doc.DoUndo());
    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(Tree(), "Roof_s() Roof(South Roof_s North West) Roof.1(South East North Roof_s) ");
}

TEST_F(PatchSplitTest, ASplitWithoutSubdivisionsAcrossAddsNoUndoStep)
{
    BuildSquare(1, 8);
    // The index must be at least 1 and below u = 1, which no value satisfies. The press still
    // answers true, and the failed undo shows that it leaves no empty step behind.
    SetSplit(0, 1);
    EXPECT_TRUE(Press());
    EXPECT_EQ(Tree(), "Roof(South East North West) ");
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(PatchSplitTest, AFailureHalfwayIsTakenBackByTheCallersUndo)
{
    BuildSquare(8, 8);
    SetSplit(0, 3);
    const std::string tree = Tree();
    const BaseContainer before = Settings();

    // Each allocation of the split fails in turn, inside the group that records the patch.
    for (Int64 n = 1;; ++n)
    {
        ASSERT_TRUE(doc.StartUndo());
        ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE, patch));
        HostFailAllocationAt(n);
        const Bool split = SplitPatch(&doc, patch, Settings());
        // Switched off before the group is closed, so the failure can hit only the split itself.
        HostFailAllocationAt(0);
        ASSERT_TRUE(doc.EndUndo());
        if (split)
        {
            EXPECT_GT(n, 5);
            break;
        }
        ASSERT_TRUE(doc.DoUndo()) << n;
        EXPECT_EQ(Tree(), tree) << n;
        EXPECT_EQ(Settings(), before) << n;
    }

    // A border deleted after the build: the spline and the copy are made, then the patch
    // lacks the border to replace.
    ASSERT_TRUE(doc.DoUndo());
    // Only South is kept. The cache of the earlier build stays, so the grid still looks ready to
    // be cut.
    for (BaseObject* child = patch->GetDown()->GetNext(); child;
         child = patch->GetDown()->GetNext())
        BaseObject::Free(child);
    const std::string cut = Tree();
    ASSERT_TRUE(doc.StartUndo());
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE, patch));
    EXPECT_FALSE(SplitPatch(&doc, patch, Settings()));
    ASSERT_TRUE(doc.EndUndo());
    // SplitPatch does not clean up after itself when it fails late: the spline and the copy remain
    // until the caller undoes the group. A caller without an undo group would be left with them.
    EXPECT_EQ(Tree(), "Roof_s() Roof(South) Roof.1(South) ");
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Tree(), cut);
}
