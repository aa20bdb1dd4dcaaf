// The patch object's reactions to host messages.
#include "patch_scene.h"
#include "spline_through.h"

#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{

// Sends host messages to a patch object and checks what they change in its settings, tags and
// children. Many cases write parameters straight into the container from Settings(), send a
// message, and read the same container back, so the container is the state both sides share. The
// constructor makes doc the active document before any test body runs. UnitCurve and Curve write
// and read the spacing curves, SetUv and Uv the texture corners. Creation and drag-and-drop cases
// build real objects in doc and pass the document or a check structure as the message data.
class PatchMessageTest : public PatchSceneTest
{
  protected:
    PatchMessageTest() { SetActiveDocument(&doc); }

    // A curve of the spacing type in the unit square with knots (0, 0.5) and (1, 0.25).
    static GeData UnitCurve()
    {
        // The curve is deliberately off the 0..100 range that the reading test expects: a knot at
        // y = 0.5 here has to come back at y = 50. The range is set before the knots go in.
        GeData value = SplineData::MakeData();
        SplineData* curve = value.GetCustomDataType<SplineData>();
        curve->SetRange(0.0, 1.0, 0.1, 0.0, 1.0, 0.1);
        curve->InsertKnot(0.0, 0.5, 0);
        curve->InsertKnot(1.0, 0.25, 0);
        return value;
    }

    static const SplineData* Curve(const BaseContainer& bc, Int32 id)
    {
        // A parameter that was never stored gives nullptr, so callers assert on the result before
        // reading knots. The pointer leads into the container's own entry and should not be kept
        // across a change to that entry.
        const GeData* value = bc.GetDataPointer(id);
        return value ? value->GetCustomDataType<SplineData>() : nullptr;
    }

    void SetUv(const std::vector<Float>& uv)
    {
        // The eight corner values have consecutive ids from PATCH_UV_A_U on, u before v and corner
        // A before B, C and D. The vector is indexed without a check, so uv must hold at least
        // eight values.
        for (Int32 i = 0; i < 8; ++i)
            Settings().SetFloat(PATCH_UV_A_U + i, uv[static_cast<size_t>(i)]);
    }
    std::vector<Float> Uv()
    {
        std::vector<Float> uv;
        // A missing parameter reads as -1, which occurs in none of the expected rows, so a dropped
        // value cannot pass for a clamped 0.
        for (Int32 i = 0; i < 8; ++i)
            uv.push_back(Settings().GetFloat(PATCH_UV_A_U + i, -1.0));
        return uv;
    }
};

} // namespace

TEST_F(PatchMessageTest, EveryMessageAnswersTrueAlsoWithoutNodeOrData)
{
    Corvella* data = patch->GetNodeData<Corvella>();
    const Int32 ids[] = {MSG_DOCUMENTINFO,
                         MSG_DESCRIPTION_COMMAND,
                         MSG_DESCRIPTION_POSTSETPARAMETER,
                         MSG_MENUPREPARE,
                         MSG_DESCRIPTION_CHECKDRAGANDDROP,
                         MSG_UPDATE,
                         12345};
    for (Int32 id : ids)
    {
        // The direct call has neither node nor data, while the call through the object has a node
        // but still no data. A handler therefore has to test both pointers before using them, and
        // must answer true even when it does nothing.
        EXPECT_TRUE(data->Message(nullptr, id, nullptr)) << id;
        EXPECT_TRUE(patch->Message(id, nullptr)) << id;
    }
    // Creation from the menu without its document does nothing.
    EXPECT_EQ(patch->GetTag(Tphong), nullptr);
}

TEST_F(PatchMessageTest, ReadingADocumentDropsTheHintsAndRefreshesVersionAndCurves)
{
    BaseContainer& bc = Settings();
    // Fills one id on either side of the hint range as well, so the checks on 3499 and 3516 catch
    // an erase loop that runs one id too far.
    for (Int32 id = 3499; id <= 3516; ++id)
        bc.SetFloat(id, 0.5);
    bc.SetString(PATCH_VERSION, "Corvella 1.0");
    // Only curves 1 and 3 go onto the unit range. Curve 0 keeps what the object started with and
    // serves below as the one that must not be rescaled.
    bc.SetData(PatchSpacingId(1), UnitCurve());
    bc.SetData(PatchSpacingId(3), UnitCurve());

    EXPECT_TRUE(patch->Message(MSG_DOCUMENTINFO));
    for (Int32 id = PATCH_HINT_START; id <= 3515; ++id)
        EXPECT_FALSE(bc.Contains(id)) << id;
    EXPECT_TRUE(bc.Contains(3499));
    EXPECT_TRUE(bc.Contains(3516));
    EXPECT_EQ(bc.GetString(PATCH_VERSION), String("Corvella 3.04.0"));

    for (Int32 k : {1, 3})
    {
        const SplineData* curve = Curve(bc, PatchSpacingId(k));
        ASSERT_NE(curve, nullptr);
        Float xMin, xMax, xStep, yMin, yMax, yStep;
        curve->GetRange(&xMin, &xMax, &xStep, &yMin, &yMax, &yStep);
        // The knots scale by 100, so 0.5 becomes 50 and 0.25 becomes 25, but the step does not:
        // 0.1 becomes 1, not 10.
        EXPECT_EQ(Vector(xMin, xMax, xStep), Vector(0, 100, 1));
        EXPECT_EQ(Vector(yMin, yMax, yStep), Vector(0, 100, 1));
        ASSERT_EQ(curve->GetKnotCount(), 2);
        EXPECT_EQ(curve->GetKnot(0)->vPos, Vector(0, 50, 0));
        EXPECT_EQ(curve->GetKnot(1)->vPos, Vector(100, 25, 0));
        EXPECT_EQ(curve->GetKnot(1)->interpol, CUSTOMSPLINE_KNOT_INTERPOL_CUBIC);
    }
    // The curves on the 0..100 range already stay as they were.
    const GeData initial = *bc.GetDataPointer(PatchSpacingId(0));
    // The same message arrives a second time. A conversion that did not look at the range first
    // would multiply the curve by 100 again on each load.
    EXPECT_TRUE(patch->Message(MSG_DOCUMENTINFO));
    EXPECT_EQ(*bc.GetDataPointer(PatchSpacingId(0)), initial);
}

TEST_F(PatchMessageTest, SettingAParameterKeepsTheUvCornersOrdered)
{
    struct Case
    {
        Bool rectangular;
        std::vector<Float> before; // A.u, A.v, B.u, B.v, C.u, C.v, D.u, D.v
        std::vector<Float> after;
    };
    // In the first row B.u rises to A.u (0.2 to 0.5), D.v to A.v (0.05 to 0.1), C.u to D.u (0.1 to
    // 0.6) and C.v to B.v (0.2 to 0.3). A itself is not bounded: 1.5 stays in the third row, where
    // B.u ends at 1, below it.
    const Case cases[] = {
        {false,
         {0.5, 0.1, 0.2, 0.3, 0.1, 0.2, 0.6, 0.05},
         {0.5, 0.1, 0.5, 0.3, 0.6, 0.3, 0.6, 0.1}},
        // The copies take the clamped values.
        {true, {0.5, 0.1, 0.2, 0.3, 0.1, 0.2, 0.6, 0.05}, {0.5, 0.1, 0.5, 0.1, 0.5, 0.3, 0.5, 0.3}},
        // Raised to the minimum first, then lowered to 1.
        {false, {1.5, 0.0, 0.2, 0.0, 1.0, 1.0, 0.0, 1.0}, {1.5, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0}},
        {false,
         {0.0, 0.0, 2.0, 0.0, 1.0, 3.0, 0.0, -1.0},
         {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0}},
        {false, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 0, 1, 0, 1, 1, 0, 1}},
    };
    for (const Case& c : cases)
    {
        // The flag is written for each case because all cases share one container and would
        // otherwise inherit the previous setting.
        Settings().SetBool(PATCH_UV_RECTANGULAR, c.rectangular);
        SetUv(c.before);
        EXPECT_TRUE(patch->Message(MSG_DESCRIPTION_POSTSETPARAMETER));
        EXPECT_EQ(Uv(), c.after);
    }
}

TEST_F(PatchMessageTest, SettingAParameterBoundsTheSplitIndexBySubdivisionsAcrossTheSplit)
{
    constexpr Int32 kMin = std::numeric_limits<Int32>::min();
    struct Case
    {
        Int32 borders;
        Int32 direction;
        Int32 u;
        Int32 v;
        Int32 index;
        Int32 expected;
    };
    // The upper bound is the subdivision count minus one: U = 8 turns index 12 into 7, and V = 5
    // turns it into 4. Border counts 0 and 7 act like 4. In the last row a wrapped subtraction
    // would give the largest Int32 as the bound and leave the index at 0, so the expected least
    // Int32 shows that the difference must not overflow.
    const Case cases[] = {
        {4, 0, 8, 5, 12, 7},  {4, 0, 8, 5, 7, 7},       {4, 0, 8, 5, -5, -5}, // no lower bound
        {4, 1, 8, 5, 12, 4},  {3, 1, 8, 5, 12, 7},                            // three: U
        {4, 2, 8, 5, 12, 12}, {4, -1, 8, 5, 12, 12},                          // unbounded
        {0, 1, 8, 5, 12, 4},  {7, 1, 8, 5, 12, 4},      {0, 2, 8, 5, 12, 12},
        {4, 0, 0, 5, 12, -1}, {4, 0, kMin, 5, 0, kMin}, // one below the least Int32
    };
    for (const Case& c : cases)
    {
        BaseContainer& bc = Settings();
        bc.SetInt32(PATCH_BORDER_COUNT, c.borders);
        bc.SetInt32(PATCH_SPLIT_DIRECTION, c.direction);
        bc.SetInt32(PATCH_SUBDIV_U, c.u);
        bc.SetInt32(PATCH_SUBDIV_V, c.v);
        bc.SetInt32(PATCH_SPLIT_INDEX, c.index);
        EXPECT_TRUE(patch->Message(MSG_DESCRIPTION_POSTSETPARAMETER));
        EXPECT_EQ(bc.GetData(PATCH_SPLIT_INDEX), GeData(c.expected))
            << c.borders << " borders, direction " << c.direction << ", index " << c.index;
    }

    // Outside a document the index is not bounded; the UV corners still are.
    patch->Remove();
    // Remove() takes the patch out of the document that owned it, so the smart pointer has to free
    // it at the end of the test.
    const ObjectPtr owned(patch);
    BaseContainer& bc = Settings();
    bc.SetInt32(PATCH_SPLIT_DIRECTION, 0);
    bc.SetInt32(PATCH_SUBDIV_U, 8);
    bc.SetInt32(PATCH_SPLIT_INDEX, 12);
    // This value shows that the handler did run: B.u is raised to 0 while the split index, equally
    // out of range, stays at 12.
    bc.SetFloat(PATCH_UV_B_U, -1.0);
    EXPECT_TRUE(patch->Message(MSG_DESCRIPTION_POSTSETPARAMETER));
    EXPECT_EQ(bc.GetInt32(PATCH_SPLIT_INDEX), 12);
    EXPECT_EQ(bc.GetFloat(PATCH_UV_B_U), 0.0);
}

TEST_F(PatchMessageTest, CreationFromTheMenuTakesTheSelectedSplines)
{
    // The splines are created and selected in the order AB, CD, BC, DA. Neither order gives the
    // expected AB, BC, CD, DA, so the result has to come from matching end points.
    SplineObject* ab = AddNamedSpline(doc, "AB", {kCornerA, kCornerB});
    SplineObject* cd = AddNamedSpline(doc, "CD", {kCornerC, kCornerD});
    SplineObject* bc = AddNamedSpline(doc, "BC", {kCornerB, kCornerC});
    SplineObject* da = AddNamedSpline(doc, "DA", {kCornerD, kCornerA});
    doc.SetActiveObject(ab, SELECTION_NEW);
    for (BaseObject* op :
         {static_cast<BaseObject*>(cd), static_cast<BaseObject*>(bc), static_cast<BaseObject*>(da)})
        doc.SetActiveObject(op, SELECTION_ADD);

    EXPECT_TRUE(patch->Message(MSG_MENUPREPARE, &doc));
    EXPECT_NE(patch->GetTag(Tphong), nullptr);
    EXPECT_EQ(patch->GetName(), String("AB>BC>CD>DA"));
    // The children are instances that link to the splines, so the links are compared and not the
    // children themselves.
    std::vector<BaseObject*> links;
    for (BaseObject* child = patch->GetDown(); child; child = child->GetNext())
        links.push_back(child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc));
    EXPECT_EQ(links, (std::vector<BaseObject*>{ab, bc, cd, da}));

    // DoUndo answers false because the creation message must leave no undo step of its own.
    EXPECT_FALSE(doc.DoUndo());

    // The instances build a patch.
    Int32 error = 0;
    EXPECT_NE(BuildQuad(error), nullptr);
    EXPECT_EQ(error, 0);
}

TEST_F(PatchMessageTest, OnlySplineAndPolygonGuidesMayBeDroppedOntoTheGuideLink)
{
    // The document owns each object made here, so the raw pointers need no freeing.
    auto add = [this](Int32 type, BaseObject* parent)
    {
        BaseObject* op = BaseObject::Alloc(type);
        doc.InsertObject(op, parent, nullptr);
        return op;
    };
    SplineObject* spline = AddNamedSpline(doc, "spline", {kCornerA, kCornerB});
    BaseObject* polygon = add(Opolygon, nullptr);
    BaseObject* emptyNull = add(Onull, nullptr);
    BaseObject* nullOfPolygon = add(Onull, nullptr);
    add(Opolygon, nullOfPolygon);
    BaseObject* nullOfSpline = add(Onull, nullptr);
    AddNamedSpline(doc, "inner", {kCornerA, kCornerB}, nullOfSpline);

    struct Case
    {
        const char* what;
        C4DAtom* dragged;
        Bool accepted;
    };
    // A Null is judged by what it holds: empty or with a polygon it is refused, with a spline it
    // is accepted. A bare polygon object is accepted all the same.
    const Case cases[] = {
        {"empty null", emptyNull, false},
        {"null holding a polygon", nullOfPolygon, false},
        {"nothing", nullptr, false},
        {"a tag", patch->MakeTag(Tphong), false},
        {"polygon", polygon, true},
        {"spline", spline, true},
        {"null holding a spline", nullOfSpline, true},
    };
    // Each element is tried with the result preset to both values, so the handler has to write its
    // answer and not merely leave or veto the incoming one.
    for (const Case& c : cases)
        for (Bool before : {false, true})
        {
            DescriptionCheckDragAndDrop check;
            check._descId = DescID(DescLevel(PATCH_GUIDE, DTYPE_BASELISTLINK, 0));
            check._element = c.dragged;
            check._result = before;
            EXPECT_TRUE(patch->Message(MSG_DESCRIPTION_CHECKDRAGANDDROP, &check));
            EXPECT_EQ(check._result, c.accepted) << c.what;

            // Other targets are left alone.
            check._descId = DescID(PATCH_GUIDE_STRENGTH);
            // The first message has overwritten the result, so it is set back before checking that
            // another target leaves it alone.
            check._result = before;
            EXPECT_TRUE(patch->Message(MSG_DESCRIPTION_CHECKDRAGANDDROP, &check));
            EXPECT_EQ(check._result, before) << c.what;
        }
}
