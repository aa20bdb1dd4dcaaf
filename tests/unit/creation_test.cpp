// A patch object created from the menu takes the selected splines as its borders.
#include "plugin_folder.h"
#include "spline_through.h"

#include "corvella/creation.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Offers four splines that form a closed square, plus a patch named "Patch" with no borders yet,
// as it would be when the menu has just created it.
class MenuCreationTest : public ::testing::Test
{
  protected:
    MenuCreationTest()
    {
        // The sides of a 100 x 100 square, each running on to the next corner.
        ab = AddNamedSpline(doc, "AB", {{0, 0, 0}, {100, 0, 0}});
        bc = AddNamedSpline(doc, "BC", {{100, 0, 0}, {100, 100, 0}});
        cd = AddNamedSpline(doc, "CD", {{100, 100, 0}, {0, 100, 0}});
        da = AddNamedSpline(doc, "DA", {{0, 100, 0}, {0, 0, 0}});
        patch = NewPatch();
    }

    // The fixed name lets a test see whether the set-up renamed the object. The document owns it
    // from here on.
    BaseObject* NewPatch()
    {
        BaseObject* op = BaseObject::Alloc(ID_CORVELLA_OBJECT);
        op->SetName("Patch");
        doc.InsertObject(op, nullptr, nullptr);
        return op;
    }

    void Select(const std::vector<BaseObject*>& objects)
    {
        // A null object with SELECTION_NEW clears the selection. The objects are then added one by
        // one, because their order is part of what the tests check.
        doc.SetActiveObject(nullptr, SELECTION_NEW);
        for (BaseObject* op : objects)
            doc.SetActiveObject(op, SELECTION_ADD);
    }

    // The patch's children as "name->linked name" in order; a child that is no Instance or
    // links to nothing shows as its name alone.
    std::string Borders(const BaseObject* op) const
    {
        std::string text;
        for (const BaseObject* child = op->GetDown(); child; child = child->GetNext())
        {
            text += child->GetName().ToUtf8();
            // Only an Instance has this link in its container, so the type is checked before the
            // id is read.
            const BaseObject* link =
                child->GetType() == Oinstance
                    ? child->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, &doc)
                    : nullptr;
            if (link)
                text += "->" + link->GetName().ToUtf8();
            text += " ";
        }
        return text;
    }

    BaseObject* InstanceOf(BaseObject* op)
    {
        BaseObject* instance = BaseObject::Alloc(Oinstance);
        instance->SetName("instance");
        instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, op);
        doc.InsertObject(instance, nullptr, nullptr);
        return instance;
    }

    // These three are built before the constructor's body runs, so the plugin's object type is
    // registered by the time NewPatch asks for it. The document is destroyed before the plugin is
    // unloaded.
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    SplineObject* ab = nullptr;
    SplineObject* bc = nullptr;
    SplineObject* cd = nullptr;
    SplineObject* da = nullptr;
    BaseObject* patch = nullptr;
};

} // namespace

TEST_F(MenuCreationTest, SelectedSplinesBecomeInstanceBordersInLoopOrder)
{
    // CD is picked before BC, yet AB ends at (100, 0, 0), where BC starts, and BC ends where CD
    // starts, so the borders must come out as AB, BC, CD, DA.
    Select({ab, cd, bc, da});
    SetUpMenuCreatedPatch(&doc, patch);
    EXPECT_EQ(Borders(patch), "AB->AB BC->BC CD->CD DA->DA ");
    EXPECT_EQ(patch->GetName(), String("AB>BC>CD>DA"));
    // The user's splines stay where they are.
    for (const SplineObject* spline : {ab, bc, cd, da})
        EXPECT_EQ(spline->GetUp(), nullptr);
    for (const BaseObject* child = patch->GetDown(); child; child = child->GetNext())
        EXPECT_EQ(child->GetMg(), Matrix());
    // The host records the new object; the set-up adds no step of its own.
    EXPECT_FALSE(doc.DoUndo());
}

TEST_F(MenuCreationTest, OnlyTheFirstFourPlainSplinesOfTheSelectionCount)
{
    SplineObject* extra = AddNamedSpline(doc, "extra", {{0, 0, 0}, {0, -50, 0}});
    BaseObject* null = BaseObject::Alloc(Onull);
    doc.InsertObject(null, nullptr, nullptr);
    struct Case
    {
        std::vector<BaseObject*> selection;
        const char* borders;
        const char* name;
    };
    // An instance does not count, even one of a spline: without BC, DA joins AB at (0, 0, 0) and
    // CD follows at (0, 100, 0). A fifth spline is dropped, and nulls take up none of the four
    // places.
    const Case cases[] = {
        {{ab, InstanceOf(bc), cd, da}, "AB->AB DA->DA CD->CD ", "AB>DA>CD"},
        {{ab, cd, bc, da, extra}, "AB->AB BC->BC CD->CD DA->DA ", "AB>BC>CD>DA"},
        {{null, ab, null, cd, bc}, "AB->AB BC->BC CD->CD ", "AB>BC>CD"},
    };
    for (const Case& c : cases)
    {
        BaseObject* fresh = NewPatch();
        Select(c.selection);
        SetUpMenuCreatedPatch(&doc, fresh);
        EXPECT_EQ(Borders(fresh), c.borders);
        EXPECT_EQ(fresh->GetName(), String(c.name));
    }
}

TEST_F(MenuCreationTest, EveryNewPatchGetsItsPhongTagButFewSplinesGiveNoBorders)
{
    BaseObject* null = BaseObject::Alloc(Onull);
    doc.InsertObject(null, nullptr, nullptr);
    // Each selection holds fewer than three plain splines, even where it has three objects, so no
    // borders are made and the name stays.
    const std::vector<BaseObject*> selections[] = {
        {}, {ab, bc}, {ab, bc, null}, {ab, InstanceOf(bc), InstanceOf(cd)}};
    for (const std::vector<BaseObject*>& selection : selections)
    {
        BaseObject* fresh = NewPatch();
        Select(selection);
        SetUpMenuCreatedPatch(&doc, fresh);
        EXPECT_EQ(fresh->GetDown(), nullptr) << selection.size();
        EXPECT_EQ(fresh->GetName(), String("Patch"));
        const BaseTag* phong = fresh->GetTag(Tphong);
        ASSERT_NE(phong, nullptr);
        EXPECT_TRUE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT));
        // The angle is stored in radians: 60 degrees is about 1.0472.
        EXPECT_DOUBLE_EQ(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE),
                         60.0 * 3.14159265358979323846 / 180.0);
    }
    // Without a document nothing happens.
    BaseObject* fresh = NewPatch();
    SetUpMenuCreatedPatch(nullptr, fresh);
    EXPECT_EQ(fresh->GetTag(Tphong), nullptr);
}

TEST_F(MenuCreationTest, SplinesThatCannotBeMeasuredKeepTheSelectionOrder)
{
    // Both points coincide, so the spline has no length. The borders then stay as picked, with CD
    // ahead of BC, although BC would follow AB in the loop.
    SplineObject* point = AddNamedSpline(doc, "point", {{5, 5, 0}, {5, 5, 0}});
    Select({ab, cd, point, bc});
    SetUpMenuCreatedPatch(&doc, patch);
    EXPECT_EQ(Borders(patch), "AB->AB CD->CD point->point BC->BC ");
}

TEST_F(MenuCreationTest, TheNameFollowsThePatchToolSettings)
{
    struct Case
    {
        Bool autoRename;
        Int32 length;
        const char* name;
    };
    // The length limits the characters taken from each spline's name: 0 leaves just the two
    // separators between three borders, 1 gives their first letters. With renaming off the borders
    // are still made.
    const Case cases[] = {{true, 0, ">>"}, {true, 1, "A>D>C"}, {false, 6, "Patch"}};
    for (const Case& c : cases)
    {
        g_patchToolSettings.autoRename = c.autoRename;
        g_patchToolSettings.nameLength = c.length;
        BaseObject* fresh = NewPatch();
        Select({ab, cd, da});
        SetUpMenuCreatedPatch(&doc, fresh);
        EXPECT_EQ(fresh->GetName(), String(c.name));
        EXPECT_EQ(Borders(fresh), "AB->AB DA->DA CD->CD ");
    }
}

TEST_F(MenuCreationTest, ShortMemoryEndsTheSetUpAndLeaksNothing)
{
    Select({ab, cd, bc, da});
    // The splines keep what they evaluate; a first run lets them.
    SetUpMenuCreatedPatch(&doc, NewPatch());
    for (Int64 n = 1;; ++n)
    {
        // Counted before the patch exists, so that freeing the patch with its children and tags
        // must bring the count back to this number.
        const Int64 live = HostLiveBlocks();
        BaseObject* fresh = NewPatch();
        // Set only after NewPatch, so the failure falls in the set-up and not in the creation of
        // the object.
        HostFailAllocationAt(n);
        SetUpMenuCreatedPatch(&doc, fresh);
        HostFailAllocationAt(0);
        // Borders and name are copied out while the patch still exists, because it is freed before
        // they are compared.
        const std::string borders = Borders(fresh);
        const String name = fresh->GetName();
        BaseObject::Free(fresh);
        EXPECT_EQ(HostLiveBlocks(), live) << n;
        // The complete result means that n has passed the last allocation of the set-up.
        if (borders == "AB->AB BC->BC CD->CD DA->DA " && name == String("AB>BC>CD>DA"))
            break;
        // No name without every border.
        EXPECT_EQ(name, String("Patch")) << n;
        // Keeps the loop from running forever if the set-up never completes.
        ASSERT_LT(n, 100);
    }
}
