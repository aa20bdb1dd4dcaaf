// Fitting a patch's UV corners into its MultiPatch group, and centring its axis.
#include "patch_scene.h"
#include "spline_through.h"
#include "vector_near.h"

#include "corvella/corvella_ids.h"
#include "corvella/uv_fit.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The eight UV values, A.u to D.v.
using UvCorners = std::vector<Float>;

UvCorners ReadUv(const BaseContainer& bc)
{
    UvCorners uv;
    for (Int32 i = 0; i < 8; ++i)
        uv.push_back(bc.GetFloat(PATCH_UV_A_U + i));
    return uv;
}

// What a build leaves in a container: the border count and the corners (object space).
void SetBuild(BaseContainer& bc, Int32 count, const std::vector<Vector>& corners)
{
    bc.SetInt32(PATCH_BORDER_COUNT, count);
    for (size_t i = 0; i < corners.size(); ++i)
        bc.SetVector(PATCH_CORNER_A + static_cast<Int32>(i), corners[i]);
}

// The rectangle from (x0, y0) to (x1, y1) in the XY plane, corners A to D.
std::vector<Vector> Rectangle(Float x0, Float y0, Float x1, Float y1)
{
    return {Vector(x0, y0, 0), Vector(x1, y0, 0), Vector(x1, y1, 0), Vector(x0, y1, 0)};
}

Bool Press(BaseObject* op, Int32 button)
{
    DescriptionCommand command;
    command._descId = DescID(DescLevel(button, 0, 0));
    return op->Message(MSG_DESCRIPTION_COMMAND, &command);
}

class UvFitTest : public PatchSceneTest
{
  protected:
    UvFitTest() { group = AddParent(ID_MULTIPATCH_OBJECT); }

    // A patch object appended under the group, with a build of count corners.
    BaseObject* AddSibling(Int32 count, const std::vector<Vector>& corners)
    {
        BaseObject* op = BaseObject::Alloc(ID_CORVELLA_OBJECT);
        doc.InsertObject(op, group, group->GetDownLast());
        SetBuild(*op->GetDataInstance(), count, corners);
        return op;
    }

    BaseObject* group = nullptr;
};

} // namespace

TEST_F(UvFitTest, APatchOutsideAMultiPatchKeepsItsCorners)
{
    SetBuild(Settings(), 4, Rectangle(0, 0, 100, 100));
    Settings().SetFloat(PATCH_UV_B_U, 0.7);
    const UvCorners before = ReadUv(Settings());
    for (const Bool underNull : {false, true})
    {
        patch->Remove();
        if (underNull)
            AddParent(Onull);
        else
            doc.InsertObject(patch, nullptr, nullptr);
        FitUvRange(patch);
        EXPECT_EQ(ReadUv(Settings()), before) << underNull;
    }
}

TEST_F(UvFitTest, CornersTakeThePatchsShareOfTheGroupBox)
{
    struct Case
    {
        const char* what;
        std::vector<Vector> sibling; // none: the patch is alone
        Int32 axisU, axisV;
        Bool flipU, flipV;
        UvCorners expected;
    };
    const std::vector<Vector> right = Rectangle(100, 0, 200, 100);
    const std::vector<Vector> below = Rectangle(0, -100, 100, 0);
    const Case cases[] = {
        {"alone: the full square", {}, 0, 1, false, true, {0, 0, 1, 0, 1, 1, 0, 1}},
        {"alone, flipped both ways", {}, 0, 1, true, false, {0, 0, 1, 0, 1, 1, 0, 1}},
        {"the left half", right, 0, 1, false, true, {0, 0, 0.5, 0, 0.5, 1, 0, 1}},
        {"U from the far side", right, 0, 1, true, true, {0.5, 0, 1, 0, 1, 1, 0.5, 1}},
        {"V flipped: the top starts at 0", below, 0, 1, false, true, {0, 0, 1, 0, 1, 0.5, 0, 0.5}},
        {"V from the bottom", below, 0, 1, false, false, {0, 0.5, 1, 0.5, 1, 1, 0, 1}},
        {"U along y", right, 1, 0, false, false, {0, 0, 1, 0, 1, 0.5, 0, 0.5}},
        {"axis 5: no span in U", right, 5, 1, false, true, {0, 0, 0, 0, 0, 1, 0, 1}},
        {"axis -1: no span in V", right, 0, -1, false, true, {0, 0, 0.5, 0, 0.5, 0, 0, 0}},
        {"a flat group along z", right, 2, 1, false, true, {0, 0, 1, 0, 1, 1, 0, 1}},
    };
    SetBuild(Settings(), 4, Rectangle(0, 0, 100, 100));
    for (const Case& c : cases)
    {
        BaseObject* sibling = c.sibling.empty() ? nullptr : AddSibling(4, c.sibling);
        BaseContainer& bc = Settings();
        bc.SetInt32(PATCH_FIT_AXIS_U, c.axisU);
        bc.SetInt32(PATCH_FIT_AXIS_V, c.axisV);
        bc.SetBool(PATCH_FIT_FLIP_U, c.flipU);
        bc.SetBool(PATCH_FIT_FLIP_V, c.flipV);
        FitUvRange(patch);
        EXPECT_EQ(ReadUv(bc), c.expected) << c.what;
        BaseObject::Free(sibling);
    }
}

TEST_F(UvFitTest, OnlySuccessfulBuildsCountWithTheirCornersInWorldSpace)
{
    // The patch's own corners lie at 0 to 100 in its space, 100 to 200 in the world.
    SetBuild(Settings(), 4, Rectangle(0, 0, 100, 100));
    patch->SetRelPos(Vector(100, 0, 0));
    BaseObject* left = AddSibling(4, Rectangle(0, 0, 50, 100));
    left->SetRelPos(Vector(-50, 0, 0)); // reaches from -50 to 0
    // A triangle counts its corners A, B and C only.
    AddSibling(3, {Vector(200, 0, 0), Vector(300, 0, 0), Vector(250, 100, 0), Vector(900, 0, 0)});
    // Failed builds and stored counts that no build leaves count for nothing, whatever
    // corners they hold; nor do objects that are no patch.
    AddSibling(0, Rectangle(-1000, -1000, 1000, 1000));
    AddSibling(5, Rectangle(-1000, -1000, 1000, 1000));
    AddSibling(2, Rectangle(-1000, -1000, 1000, 1000));
    PolygonObject* mesh = PolygonObject::Alloc(1, 0);
    mesh->GetPointW()[0] = Vector(-1000, -1000, 0);
    doc.InsertObject(mesh, group, group->GetDownLast());
    AddNamedSpline(doc, "Far", {{-1000, -1000, 0}, {1000, 1000, 0}}, group);
    group->SetRelPos(Vector(0, 1000, 0)); // moves all, changes no share

    FitUvRange(patch);
    const Float start = 150.0 / 350.0;
    const Float end = 250.0 / 350.0;
    const UvCorners uv = ReadUv(Settings());
    const UvCorners expected = {start, 0, end, 0, end, 1, start, 1};
    for (Int32 i = 0; i < 8; ++i)
        EXPECT_NEAR(uv[i], expected[i], 1e-12) << i;
}

TEST_F(UvFitTest, APatchWithoutABuildOfItsOwnStoresNothing)
{
    AddSibling(4, Rectangle(0, 0, 100, 100));
    Settings().SetFloat(PATCH_UV_C_V, 0.3);
    for (Int32 count : {0, 2, 5})
    {
        SetBuild(Settings(), count, Rectangle(0, 0, 50, 50));
        const UvCorners before = ReadUv(Settings());
        FitUvRange(patch);
        EXPECT_EQ(ReadUv(Settings()), before) << count;
    }
}

TEST_F(UvFitTest, BoxesStartAt10000SoAGroupBeyondIsMeasuredFromThere)
{
    SetBuild(Settings(), 4, Rectangle(20000, 0, 20100, 100));
    AddSibling(4, Rectangle(20100, 0, 20200, 100));
    FitUvRange(patch);
    // Both boxes keep their minimum x at 10000: the patch reaches from there to 20100.
    const UvCorners uv = ReadUv(Settings());
    EXPECT_DOUBLE_EQ(uv[0], 0.0);
    EXPECT_DOUBLE_EQ(uv[2], 10100.0 / 10200.0);
    for (const Float value : uv)
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(UvFitTest, AGroupWithoutFiniteExtentGivesFiniteCorners)
{
    const Float huge = 1e308;
    SetBuild(Settings(), 4,
             {Vector(-huge, 0, 0), Vector(huge, 0, 0), Vector(huge, 5, 0), Vector(-huge, 5, 0)});
    FitUvRange(patch);
    // x spans 2e308, beyond any Float: the patch takes the whole span there.
    EXPECT_EQ(ReadUv(Settings()), (UvCorners{0, 0, 1, 0, 1, 1, 0, 1}));
}

TEST_F(UvFitTest, TheFitButtonIsOneUndoStep)
{
    SetBuild(Settings(), 4, Rectangle(0, 0, 100, 100));
    AddSibling(4, Rectangle(100, 0, 200, 100));
    Settings().SetFloat(PATCH_UV_A_U, 0.4);
    const BaseContainer before = Settings();
    EXPECT_TRUE(Press(patch, PATCH_FIT_UV));
    EXPECT_EQ(ReadUv(Settings()), (UvCorners{0, 0, 0.5, 0, 0.5, 1, 0, 1}));
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(doc.DoUndo());
}

namespace
{

class CenterAxisTest : public PatchSceneTest
{
  protected:
    std::vector<Matrix> BorderMatrices() const
    {
        std::vector<Matrix> matrices;
        for (const BaseObject* child = patch->GetDown(); child; child = child->GetNext())
            matrices.push_back(child->GetMg());
        return matrices;
    }

    // The generated points in world space.
    std::vector<Vector> MeshPoints() const
    {
        const PointObject* mesh = static_cast<const PointObject*>(patch->GetCache());
        std::vector<Vector> points;
        if (!mesh)
            return points;
        const Matrix mg = patch->GetMg();
        for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
            points.push_back(mg * mesh->GetPointR()[i]);
        return points;
    }
};

} // namespace

TEST_F(CenterAxisTest, TheAxisMovesToTheCornersMeanWhileBordersAndMeshStay)
{
    AddSquareBorders();
    BaseObject* holder = AddParent(Onull);
    holder->SetRelPos(Vector(5, 6, 7));
    patch->SetRelPos(Vector(-10, 20, 0));
    HostEvaluateDocument(&doc);
    const std::vector<Vector> mesh = MeshPoints();
    ASSERT_FALSE(mesh.empty());
    const std::vector<Matrix> borders = BorderMatrices();
    const Vector position = patch->GetRelPos();

    EXPECT_TRUE(Press(patch, PATCH_CENTER_AXIS));
    // The corners lie in the patch's space, where its borders run from 0 to 100.
    EXPECT_EQ(patch->GetRelPos(), position + Vector(50, 50, 0));
    EXPECT_EQ(BorderMatrices(), borders);
    HostEvaluateDocument(&doc);
    const std::vector<Vector> moved = MeshPoints();
    ASSERT_EQ(moved.size(), mesh.size());
    for (size_t i = 0; i < mesh.size(); ++i)
        EXPECT_TRUE(Near(moved[i], mesh[i], 1e-9)) << i;
    ExpectVectorNear(Settings().GetVector(PATCH_CORNER_A), Vector(-50, -50, 0), 1e-9, "A");

    // One undo puts the axis and the borders back.
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(patch->GetRelPos(), position);
    EXPECT_EQ(BorderMatrices(), borders);
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(CenterAxisTest, ThreeBordersTakeTheLiteralThirdOfTheirCorners)
{
    AddTriangleBorders();
    const Vector a(3, 0, 0), b(300, 30, 0), c(0, 3000, 9);
    SetBuild(Settings(), 3, {a, b, c, Vector(1e6, 1e6, 1e6)});
    CenterPatchAxis(patch, Settings());
    EXPECT_EQ(patch->GetRelPos(), 0.3333 * (a + b + c));
}

TEST_F(CenterAxisTest, WithoutABuildOrChildrenNothingMoves)
{
    SetBuild(Settings(), 4, Rectangle(0, 0, 100, 100));
    CenterPatchAxis(patch, Settings());
    EXPECT_EQ(patch->GetRelPos(), Vector()) << "no children";

    AddSquareBorders();
    for (Int32 count : {0, 2, 5})
    {
        SetBuild(Settings(), count, Rectangle(0, 0, 100, 100));
        CenterPatchAxis(patch, Settings());
        EXPECT_EQ(patch->GetRelPos(), Vector()) << count;
    }
}

TEST_F(CenterAxisTest, OnlyBorderChildrenThatExistKeepTheirPlace)
{
    // A border deleted after the build: the three that are left stay.
    AddBorder({kCornerA, kCornerB});
    AddBorder({kCornerB, kCornerC});
    AddBorder({kCornerC, kCornerD});
    SetBuild(Settings(), 4, Rectangle(0, 0, 100, 100));
    std::vector<Matrix> borders = BorderMatrices();
    CenterPatchAxis(patch, Settings());
    EXPECT_EQ(patch->GetRelPos(), Vector(50, 50, 0));
    EXPECT_EQ(BorderMatrices(), borders);

    // A fifth child is no border: it moves with the patch.
    AddBorder({kCornerD, kCornerA});
    AddBorder({kCornerA, kCornerC});
    borders = BorderMatrices();
    const Vector fifth = patch->GetDownLast()->GetMl().off;
    CenterPatchAxis(patch, Settings());
    EXPECT_EQ(patch->GetRelPos(), Vector(100, 100, 0));
    const std::vector<Matrix> after = BorderMatrices();
    ASSERT_EQ(after.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(after[i], borders[i]) << i;
    EXPECT_EQ(patch->GetDownLast()->GetMl().off, fifth);
    EXPECT_NE(after[4], borders[4]);
}
