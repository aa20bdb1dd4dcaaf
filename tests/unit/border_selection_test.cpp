// Selecting the splines behind a patch object's border children.
#include "patch_scene.h"
#include "spline_through.h"

#include "corvella/border_selection.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Fills a patch with seven children that cover different kinds of border source, calls the
// selection functions and reads back what is active in the document. The constructor builds the
// scene anew for each test, and `other`, a spline that is not among the children, is made active
// before each call, so an untouched selection reads "other ". Selection() joins the active names,
// each followed by a space, so one string checks members, order and count.
class BorderSelectionTest : public PatchSceneTest
{
  protected:
    BorderSelectionTest()
    {
        // Children: a spline, an Instance of a spline, a Null, an Instance of a polygon, an
        // Instance of a Null holding a spline, an unlinked Instance, and a fifth spline.
        AddNamedSpline(doc, "own", {kCornerA, kCornerB}, patch);
        AddInstance(AddNamedSpline(doc, "linked", {kCornerB, kCornerC}));
        AddChild(Onull, "null");
        BaseObject* polygon = BaseObject::Alloc(Opolygon);
        polygon->SetName("polygon");
        doc.InsertObject(polygon, nullptr, nullptr);
        AddInstance(polygon);
        BaseObject* holder = BaseObject::Alloc(Onull);
        holder->SetName("holder");
        doc.InsertObject(holder, nullptr, nullptr);
        AddNamedSpline(doc, "held", {kCornerC, kCornerD}, holder);
        AddInstance(holder);
        AddInstance(nullptr);
        AddNamedSpline(doc, "fifth", {kCornerD, kCornerA}, patch);
        other = AddNamedSpline(doc, "other", {kCornerA, kCornerC});
    }

    BaseObject* AddChild(Int32 type, const char* name)
    {
        BaseObject* op = BaseObject::Alloc(type);
        op->SetName(name);
        // Appending after the last child makes the order of the calls the border index: the first
        // Instance becomes border 1 and the Null border 2. On an emptied patch the last child is
        // null and the new object comes first.
        doc.InsertObject(op, patch, patch->GetDownLast());
        return op;
    }
    void AddInstance(BaseObject* target)
    {
        AddChild(Oinstance, "instance")->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, target);
    }

    std::string Selection()
    {
        AtomArray active;
        doc.GetActiveObjects(active);
        std::string names;
        for (Int32 i = 0; i < active.GetCount(); ++i)
            names += static_cast<BaseObject*>(active.GetIndex(i))->GetName().ToUtf8() + " ";
        return names;
    }

    SplineObject* other = nullptr;
};

} // namespace

TEST_F(BorderSelectionTest, AllBordersReplaceTheSelection)
{
    doc.SetActiveObject(other, SELECTION_NEW);
    SelectBorderSplines(&doc, patch);
    EXPECT_EQ(Selection(), "own linked holder fifth ");
}

TEST_F(BorderSelectionTest, OneBorderIsSelectedAlone)
{
    // Borders 2, 3 and 5 have no spline behind them and 7 is one past the last index, 6; these
    // leave the selection as it was. Border 4 selects the holder itself, not the spline inside it.
    const struct
    {
        Int32 k;
        const char* selection;
    } cases[] = {
        {0, "own "},    {1, "linked "}, {2, "other "}, {3, "other "},
        {4, "holder "}, {5, "other "},  {6, "fifth "}, {7, "other "},
    };
    for (const auto& c : cases)
    {
        doc.SetActiveObject(other, SELECTION_NEW);
        SelectBorderSpline(&doc, patch, c.k);
        EXPECT_EQ(Selection(), c.selection) << c.k;
    }
}

TEST_F(BorderSelectionTest, NoSplineBehindAnyChildLeavesTheSelection)
{
    while (BaseObject* child = patch->GetDown())
        BaseObject::Free(child);
    AddChild(Onull, "null");
    doc.SetActiveObject(other, SELECTION_NEW);
    SelectBorderSplines(&doc, patch);
    EXPECT_EQ(Selection(), "other ");
}
