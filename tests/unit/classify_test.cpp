// The kinds of guide objects and the MultiPatch parent of a patch.
#include "plugin_folder.h"

#include "corvella/classify.h"
#include "main/plugin_ids.h"

#include <gtest/gtest.h>

namespace
{

// Members are built top down and destroyed bottom up: the plugin loads from the folder, and the
// document goes before both, so its objects are freed while the plugin is still loaded.
class ClassifyTest : public ::testing::Test
{
  protected:
    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;

    // The document owns the returned object, so tests must not free it. Passing the parent's last
    // child as predecessor appends the new object after its siblings.
    BaseObject* Add(Int32 type, BaseObject* parent = nullptr)
    {
        BaseObject* op = BaseObject::Alloc(type);
        doc.InsertObject(op, parent, parent ? parent->GetDownLast() : nullptr);
        return op;
    }
};

// Points lie 10 apart along x, so three points sit at 0, 10 and 20. The result is in no document,
// and the caller must free it.
BaseObject* MakeSpline(Int32 points)
{
    SplineObject* spline = SplineObject::Alloc(points, SPLINETYPE::LINEAR);
    for (Int32 i = 0; i < points; ++i)
        spline->GetPointW()[i] = Vector(i * 10.0, 0.0, 0.0);
    return spline;
}

} // namespace

TEST_F(ClassifyTest, ClassifyGuide)
{
    BaseObject* spline = Add(Ospline);
    static_cast<SplineObject*>(spline)->ResizeObject(2, 0);
    BaseObject* polygon = Add(Opolygon);

    BaseObject* nullOfInstance = Add(Onull);
    BaseObject* instance = Add(Oinstance, nullOfInstance);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, spline);
    BaseObject* nullOfPolygon = Add(Onull);
    Add(Opolygon, nullOfPolygon);
    BaseObject* emptyNull = Add(Onull);
    BaseObject* looseSpline = MakeSpline(3);
    BaseObject* loosePolygon = PolygonObject::Alloc(0, 0);

    // Several objects recur with and without a document, since the expected kind can depend on it:
    // the instance links to a spline yet counts as none without one, while a polygon object, even
    // with no points, keeps its kind.
    const struct
    {
        const char* what;
        const BaseDocument* doc;
        BaseObject* op;
        Int32 kind;
    } cases[] = {
        {"no object", &doc, nullptr, GUIDE_KIND_NONE},
        {"spline", &doc, spline, GUIDE_KIND_SPLINE},
        {"polygon", &doc, polygon, GUIDE_KIND_POLYGON},
        {"null holding an instance of a spline", &doc, nullOfInstance, GUIDE_KIND_SPLINE},
        {"null holding a polygon", &doc, nullOfPolygon, GUIDE_KIND_NONE},
        {"empty null", &doc, emptyNull, GUIDE_KIND_NONE},
        {"instance without document", nullptr, instance, GUIDE_KIND_NONE},
        {"null without document", nullptr, nullOfInstance, GUIDE_KIND_NONE},
        {"spline without document", nullptr, looseSpline, GUIDE_KIND_NONE},
        {"polygon without document", nullptr, loosePolygon, GUIDE_KIND_POLYGON},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyGuide(c.doc, c.op), c.kind) << c.what;
    // These two were never inserted, so the document does not free them.
    BaseObject::Free(looseSpline);
    BaseObject::Free(loosePolygon);
}

TEST_F(ClassifyTest, GroupParentIsOnlyAMultiPatch)
{
    // Covers a parent of another type, no parent at all, and a null pointer.
    BaseObject* null = Add(Onull);
    BaseObject* patch = Add(ID_CORVELLA_OBJECT, null);
    EXPECT_EQ(GetGroupParent(patch), nullptr);
    EXPECT_EQ(GetGroupParent(null), nullptr);
    EXPECT_EQ(GetGroupParent(nullptr), nullptr);
}

TEST_F(ClassifyTest, GroupParentIsTheMultiPatchAbove)
{
    BaseObject* group = Add(ID_MULTIPATCH_OBJECT);
    BaseObject* patch = Add(ID_CORVELLA_OBJECT, group);
    EXPECT_EQ(GetGroupParent(patch), group);
}
