#include "host_ptrs.h"
#include "spline_through.h"
#include "stand_in_objects.h"
#include "vector_near.h"

#include "host/evaluation/evaluation.h"
#include "host/memory/memory.h"
#include "host/plugins/plugins.h"
#include "host/splines/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace
{

constexpr Int32 kTestGenerator = 1999101;
constexpr Int32 kTestSplineGenerator = 1999102;
constexpr Int32 kParameter = 1000;
constexpr Int32 kBuildResult = 4000;

// Counts builds across all test generators, so tests can see which was built first.
Int32 g_buildSequence = 0;

// A generator that behaves like a real one: it reuses its cache while the hierarchy
// clone reports no change, otherwise it builds a polygon object with one point per clone
// child, at that child's position in the clone.
class TestGenerator : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<TestGenerator>(); }

    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        ++calls;
        Bool dirty = false;
        BaseObject* clone = op->GetAndCheckHierarchyClone(
            hh, op->GetDown(), HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true);
        if (!dirty)
            return clone;
        ++builds;
        buildOrder = ++g_buildSequence;
        if (switchOffOnBuild)
            op->SetDeformMode(false);
        if (!clone)
            return nullptr;
        cloneTypes.clear();
        std::vector<Vector> positions;
        for (BaseObject* child = clone->GetDown(); child; child = child->GetNext())
        {
            cloneTypes.push_back(child->GetType());
            positions.push_back(child->GetMg().off);
        }
        BaseObject::Free(clone);
        PolygonObject* result = PolygonObject::Alloc(static_cast<Int32>(positions.size()), 0);
        for (size_t i = 0; result && i < positions.size(); ++i)
            result->GetPointW()[i] = positions[i];
        if (result && withUvw)
            result->MakeVariableTag(Tuvw, 0);
        op->GetDataInstance()->SetInt32(kBuildResult, builds);
        return result;
    }

    Int32 calls = 0;
    Int32 builds = 0;
    Int32 buildOrder = 0;
    Bool switchOffOnBuild = false;
    Bool withUvw = false; // the result carries a UVW tag
    std::vector<Int32> cloneTypes;
};

// A spline generator without inputs: three points spaced by its parameter.
class TestSplineGenerator : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<TestSplineGenerator>(); }

    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        Bool dirty = false;
        BaseObject* clone = op->GetAndCheckHierarchyClone(
            hh, op->GetDown(), HIERARCHYCLONEFLAGS_NONE, &dirty, nullptr, true);
        if (!dirty)
            return clone;
        BaseObject::Free(clone);
        ++builds;
        buildOrder = ++g_buildSequence;
        const Float step = op->GetDataInstance()->GetFloat(kParameter, 1.0);
        SplineObject* spline = SplineObject::Alloc(3, SPLINETYPE::LINEAR);
        for (Int32 i = 0; spline && i < 3; ++i)
            spline->GetPointW()[i] = Vector(step * i, 0.0, 0.0);
        return spline;
    }

    Int32 builds = 0;
    Int32 buildOrder = 0;
};

constexpr Int32 kTestInputGenerator = 1999103;
constexpr Int32 kBuildsKey = 4001;

// A generator of the cage's kind: its output is the clone of its children as they are. When
// asked, a build switches it off, writes its container and asks for a redraw, as a build
// that finds its inputs unusable does.
class TestInputGenerator : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<TestInputGenerator>(); }

    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        Bool dirty = false;
        BaseObject* clone = op->GetAndCheckHierarchyClone(
            hh, op->GetDown(), HIERARCHYCLONEFLAGS_ASIS, &dirty, nullptr, true);
        if (!dirty)
            return clone;
        ++builds;
        op->GetDataInstance()->SetInt32(kBuildsKey, builds);
        if (switchOff)
        {
            op->SetDeformMode(false);
            BaseObject::Free(clone);
            EventAdd(EVENT_FORCEREDRAW);
            return nullptr;
        }
        return clone;
    }

    Int32 builds = 0;
    Bool switchOff = false;
};

TestGenerator* Generator(BaseObject* op)
{
    return op->GetNodeData<TestGenerator>();
}
TestSplineGenerator* SplineGenerator(BaseObject* op)
{
    return op->GetNodeData<TestSplineGenerator>();
}

Matrix Placement(const Vector& offset, Float angle = 0.0)
{
    const Float c = std::cos(angle), s = std::sin(angle);
    return Matrix(offset, Vector(c, s, 0.0), Vector(-s, c, 0.0), Vector(0.0, 0.0, 1.0));
}

void ExpectNear(const Matrix& actual, const Matrix& expected)
{
    ExpectVectorNear(actual.off, expected.off, 1e-12);
    ExpectVectorNear(actual.v1, expected.v1, 1e-12);
    ExpectVectorNear(actual.v2, expected.v2, 1e-12);
    ExpectVectorNear(actual.v3, expected.v3, 1e-12);
}

SplineObject* NewSpline(const char* name, const std::vector<Vector>& points,
                        SPLINETYPE type = SPLINETYPE::LINEAR)
{
    SplineObject* spline = AllocSplineThrough(points, type);
    spline->SetName(name);
    return spline;
}

BaseObject* NewObject(Int32 type, const char* name, const Matrix& ml = Matrix())
{
    BaseObject* op = BaseObject::Alloc(type);
    op->SetName(name);
    op->SetMl(ml);
    return op;
}

// Appends op as the last child of parent (null: the last top-level object).
template <typename T> T* Append(BaseDocument* doc, T* op, BaseObject* parent)
{
    BaseObject* last = parent ? parent->GetDownLast() : doc->GetFirstObject();
    while (!parent && last && last->GetNext())
        last = last->GetNext();
    doc->InsertObject(op, parent, last);
    return op;
}

std::vector<BaseObject*> Children(const BaseObject* op)
{
    std::vector<BaseObject*> children;
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// A generator with a spline, a Null holding a Bezier spline and an Instance of a spline
// that lies elsewhere in the document, under a positioned Null; plus a spline nothing links.
struct Scene
{
    DocumentPtr doc{BaseDocument::Alloc()};
    BaseObject* generator = nullptr;
    SplineObject* first = nullptr;
    BaseObject* group = nullptr;
    SplineObject* grouped = nullptr;
    BaseObject* instance = nullptr;
    BaseObject* holder = nullptr;
    SplineObject* target = nullptr;
    SplineObject* unlinked = nullptr;

    Scene()
    {
        BaseDocument* d = doc.get();
        generator = Append(d, NewObject(kTestGenerator, "generator"), nullptr);
        first = Append(d, NewSpline("first", {{0, 0, 0}, {1, 0, 0}}), generator);
        first->SetMl(Placement(Vector(1, 0, 0)));
        group = Append(d, NewObject(Onull, "group", Placement(Vector(0, 2, 0))), generator);
        grouped =
            Append(d, NewSpline("grouped", {{0, 0, 0}, {0, 1, 0}}, SPLINETYPE::BEZIER), group);
        instance = Append(d, NewObject(Oinstance, "instance"), generator);
        holder = Append(d, NewObject(Onull, "holder", Placement(Vector(5, 0, 0))), nullptr);
        target = Append(d, NewSpline("target", {{0, 0, 0}, {0, 0, 1}}), holder);
        instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, target);
        unlinked = Append(d, NewSpline("unlinked", {{0, 0, 0}, {2, 0, 0}}), nullptr);
    }

    Int32 Builds() const { return Generator(generator)->builds; }
    void Evaluate() { HostEvaluateDocument(doc.get()); }
};

class EvaluationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kTestGenerator, "Test generator", OBJECT_GENERATOR,
                                    TestGenerator::Alloc));
        ASSERT_TRUE(types_.Register(kTestSplineGenerator, "Test spline",
                                    OBJECT_GENERATOR | OBJECT_ISSPLINE,
                                    TestSplineGenerator::Alloc));
        ASSERT_TRUE(types_.Register(kTestInputGenerator, "Test input generator",
                                    OBJECT_GENERATOR | OBJECT_INPUT, TestInputGenerator::Alloc));
    }

    void TearDown() override { ClearPluginRegistry(); }

  private:
    TestObjectTypes types_{"Otestgen"};
};

struct ChangeCase
{
    const char* name;
    std::function<void(Scene&)> change;
};

TEST_F(EvaluationTest, EachInputChangeRebuildsTheCache)
{
    const std::vector<ChangeCase> cases = {
        {"moving a child", [](Scene& s) { s.first->SetMl(Placement(Vector(1, 3, 0))); }},
        {"editing a point in place", [](Scene& s) { s.first->GetPointW()[1].y = 0.5; }},
        {"editing a nested point in place", [](Scene& s) { s.grouped->GetPointW()[0].z = 3; }},
        {"editing a tangent in place",
         [](Scene& s) { s.grouped->GetTangentW()[0].vr = Vector(0, 1, 0); }},
        {"changing a child's data in place",
         [](Scene& s) { s.first->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, true); }},
        {"renaming a child", [](Scene& s) { s.first->SetName("renamed"); }},
        {"switching a child off", [](Scene& s) { s.group->SetDeformMode(false); }},
        {"reordering the children",
         [](Scene& s)
         {
             s.group->Remove();
             s.group->InsertBefore(s.first);
         }},
        {"replacing a child by its copy",
         [](Scene& s)
         {
             auto* copy = static_cast<BaseObject*>(s.first->GetClone(COPYFLAGS_NONE));
             copy->InsertAfter(s.first);
             BaseObject* old = s.first;
             BaseObject::Free(old);
         }},
        {"moving a child into a group",
         [](Scene& s)
         {
             s.first->Remove();
             s.first->InsertUnderLast(s.group);
         }},
        {"adding a child",
         [](Scene& s) {
             Append(s.doc.get(), NewSpline("added", {{0, 0, 0}}), s.generator);
         }},
        {"removing a child", [](Scene& s) { BaseObject::Free(s.instance); }},
        {"changing the generator's parameter",
         [](Scene& s) { s.generator->SetParameter(DescID(kParameter), GeData(Int32(7))); }},
        {"switching the generator off and on",
         [](Scene& s)
         {
             s.generator->SetDeformMode(false);
             s.generator->SetDeformMode(true);
         }},
        {"editing the linked object's point in place",
         [](Scene& s) { s.target->GetPointW()[1].x = 4; }},
        {"moving the instance", [](Scene& s) { s.instance->SetMl(Placement(Vector(0, 0, 1))); }},
        {"moving the linked object", [](Scene& s) { s.target->SetMl(Placement(Vector(0, 1, 0))); }},
        {"moving the linked object's parent",
         [](Scene& s) { s.holder->SetMl(Placement(Vector(6, 0, 0))); }},
        {"relinking the instance",
         [](Scene& s) { s.instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, s.unlinked); }},
        {"deleting the linked object",
         [](Scene& s)
         {
             BaseObject* gone = s.target;
             BaseObject::Free(gone);
         }},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Evaluate();
        ASSERT_EQ(scene.Builds(), 1);
        const BaseObject* before = scene.generator->GetCache();
        const UInt64 cacheDirty = scene.generator->GetDirty(DIRTYFLAGS::CACHE);

        c.change(scene);
        scene.Evaluate();

        EXPECT_EQ(scene.Builds(), 2);
        EXPECT_NE(scene.generator->GetCache(), before);
        EXPECT_NE(scene.generator->GetDirty(DIRTYFLAGS::CACHE), cacheDirty);
    }
}

TEST_F(EvaluationTest, UnchangedInputsKeepTheCache)
{
    const std::vector<ChangeCase> cases = {
        {"nothing", [](Scene&) {}},
        {"the generator writing into its own container",
         [](Scene& s) { s.generator->GetDataInstance()->SetInt32(kBuildResult, 99); }},
        {"setting a child's matrix to the one it has",
         [](Scene& s) { s.first->SetMl(s.first->GetMl()); }},
        {"marking a child dirty without a change", [](Scene& s) { s.first->Message(MSG_UPDATE); }},
        {"editing an object nothing links", [](Scene& s) { s.unlinked->GetPointW()[0].x = 9; }},
    };
    for (const ChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.Evaluate();
        const BaseObject* before = scene.generator->GetCache();
        const UInt64 cacheDirty = scene.generator->GetDirty(DIRTYFLAGS::CACHE);

        c.change(scene);
        scene.Evaluate();

        EXPECT_EQ(Generator(scene.generator)->calls, 2);
        EXPECT_EQ(scene.Builds(), 1);
        EXPECT_EQ(scene.generator->GetCache(), before);
        EXPECT_EQ(scene.generator->GetDirty(DIRTYFLAGS::CACHE), cacheDirty);
    }
}

TEST_F(EvaluationTest, CleanCallAnswersThePreviousCacheAndDirtyInForcesAClone)
{
    Scene scene;
    scene.Evaluate();
    BaseObject* cache = scene.generator->GetCache();
    ASSERT_NE(cache, nullptr);
    HierarchyHelp hh(scene.doc.get(), nullptr);

    Bool dirty = false;
    EXPECT_EQ(scene.generator->GetAndCheckHierarchyClone(
                  &hh, scene.first, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true),
              cache);
    EXPECT_FALSE(dirty);

    dirty = true;
    ObjectPtr clone(scene.generator->GetAndCheckHierarchyClone(
        &hh, scene.first, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true));
    EXPECT_TRUE(dirty);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), cache);
    EXPECT_EQ(Children(clone.get()).size(), 3u);
}

TEST_F(EvaluationTest, LinkCyclesEndAndStayStable)
{
    Scene scene;
    scene.instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, scene.generator);
    BaseObject* second = Append(scene.doc.get(), NewObject(Oinstance, "second"), scene.group);
    second->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, scene.instance);
    scene.Evaluate();
    scene.Evaluate();
    EXPECT_EQ(scene.Builds(), 1);
}

TEST_F(EvaluationTest, CloneCopiesTheChildrenInOrderInTheGeneratorsSpace)
{
    ObjectPtr generator(NewObject(Onull, "generator", Placement(Vector(3, -1, 2), 0.7)));
    BaseObject* spline = NewSpline("spline", {{0, 0, 0}, {1, 1, 0}});
    spline->SetMl(Placement(Vector(1, 0, 0), 0.3));
    spline->InsertUnderLast(generator.get());
    BaseObject* group = NewObject(Onull, "group", Placement(Vector(0, 2, 0), -0.4));
    group->InsertUnderLast(generator.get());
    BaseObject* grouped = NewSpline("grouped", {{0, 0, 0}, {0, 0, 1}});
    grouped->SetMl(Placement(Vector(0.5, 0, 0), 1.1));
    grouped->InsertUnderLast(group);
    BaseObject* instance = NewObject(Oinstance, "instance");
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, spline);
    instance->InsertUnderLast(generator.get());

    Bool dirty = false;
    ObjectPtr clone(generator->GetAndCheckHierarchyClone(
        nullptr, spline, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(dirty);
    EXPECT_EQ(clone->GetType(), Onull);
    EXPECT_EQ(clone->GetMl(), Matrix());

    const std::vector<BaseObject*> originals = Children(generator.get());
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), originals.size());
    for (size_t i = 0; i < copies.size(); ++i)
    {
        SCOPED_TRACE(originals[i]->GetName().ToUtf8());
        EXPECT_NE(copies[i], originals[i]);
        EXPECT_EQ(copies[i]->GetType(), originals[i]->GetType());
        EXPECT_EQ(copies[i]->GetName(), originals[i]->GetName());
        EXPECT_EQ(copies[i]->GetMl(), originals[i]->GetMl());
    }
    EXPECT_EQ(static_cast<PointObject*>(copies[0])->GetPointR()[1], Vector(1, 1, 0));
    EXPECT_EQ(copies[2]->GetDataInstance()->GetData(INSTANCEOBJECT_LINK).GetBaseLink()->GetSerial(),
              spline->GetSerial());

    const std::vector<BaseObject*> groupedCopies = Children(copies[1]);
    ASSERT_EQ(groupedCopies.size(), 1u);
    EXPECT_EQ(groupedCopies[0]->GetName(), String("grouped"));
    ExpectNear(groupedCopies[0]->GetMg(), group->GetMl() * grouped->GetMl());
    ExpectNear(groupedCopies[0]->GetMg(), InvertMatrix(generator->GetMg()) * grouped->GetMg());
}

TEST_F(EvaluationTest, CloneOfOneChildLeavesItsSiblingsOut)
{
    ObjectPtr generator(NewObject(Onull, "generator"));
    BaseObject* first = NewSpline("first", {{0, 0, 0}});
    first->InsertUnderLast(generator.get());
    NewSpline("second", {{1, 0, 0}})->InsertUnderLast(generator.get());

    Bool dirty = false;
    ObjectPtr clone(generator->GetAndCheckHierarchyClone(
        nullptr, first, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, false));
    ASSERT_NE(clone, nullptr);
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0]->GetName(), String("first"));
}

TEST_F(EvaluationTest, CloneWithoutChildrenIsNull)
{
    ObjectPtr generator(NewObject(Onull, "generator"));
    Bool dirty = false;
    EXPECT_EQ(generator->GetAndCheckHierarchyClone(nullptr, nullptr, HIERARCHYCLONEFLAGS_ASSPLINE,
                                                   &dirty, nullptr, true),
              nullptr);
    EXPECT_TRUE(dirty);
}

TEST_F(EvaluationTest, AsSplineCloneTakesTheSplineCachesOfSplineGenerators)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* generator = Append(doc.get(), NewObject(kTestGenerator, "generator"), nullptr);
    BaseObject* curve = Append(
        doc.get(), NewObject(kTestSplineGenerator, "curve", Placement(Vector(0, 4, 0))), generator);
    curve->GetDataInstance()->SetFloat(kParameter, 2.0);
    BaseObject* group = Append(doc.get(), NewObject(Onull, "group"), generator);
    Append(doc.get(), NewObject(kTestSplineGenerator, "nested"), group);
    HostEvaluateDocument(doc.get());
    HierarchyHelp hh(doc.get(), nullptr);

    Bool dirty = true;
    ObjectPtr asSplines(generator->GetAndCheckHierarchyClone(
        &hh, curve, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true));
    ASSERT_NE(asSplines, nullptr);
    const std::vector<BaseObject*> copies = Children(asSplines.get());
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(copies[0]->GetType(), Ospline);
    EXPECT_EQ(copies[0]->GetName(), String("curve"));
    EXPECT_EQ(copies[0]->GetMl(), curve->GetMl());
    EXPECT_NE(copies[0], curve->GetCache());
    EXPECT_EQ(static_cast<SplineObject*>(copies[0])->GetPointR()[2], Vector(4, 0, 0));
    EXPECT_EQ(copies[1]->GetType(), Onull);
    ASSERT_NE(copies[1]->GetDown(), nullptr);
    EXPECT_EQ(copies[1]->GetDown()->GetType(), Ospline);
    EXPECT_EQ(copies[1]->GetDown()->GetName(), String("nested"));

    ObjectPtr asTheyAre(generator->GetAndCheckHierarchyClone(&hh, curve, HIERARCHYCLONEFLAGS_NONE,
                                                             &dirty, nullptr, true));
    ASSERT_NE(asTheyAre, nullptr);
    EXPECT_EQ(asTheyAre->GetDown()->GetType(), kTestSplineGenerator);
    EXPECT_EQ(asTheyAre->GetDown()->GetCache(), nullptr);
}

// A document with a placed generator whose Instance children link to objects set apart
// elsewhere: a spline, a spline generator, a Null holding a spline, and another Instance;
// plus a spline in no document.
struct InstanceScene
{
    DocumentPtr doc{BaseDocument::Alloc()};
    BaseObject* generator = nullptr;
    BaseObject* apart = nullptr;
    SplineObject* spline = nullptr;
    BaseObject* curve = nullptr;
    BaseObject* holder = nullptr;
    SplineObject* held = nullptr;
    BaseObject* relay = nullptr;
    ObjectPtr loose{NewSpline("loose", {{0, 0, 0}, {1, 0, 0}})};

    InstanceScene()
    {
        BaseDocument* d = doc.get();
        generator =
            Append(d, NewObject(kTestGenerator, "generator", Placement({3, -1, 2}, 0.7)), nullptr);
        apart = Append(d, NewObject(Onull, "apart", Placement({40, 0, 0}, 0.2)), nullptr);
        spline = Append(d, NewSpline("spline", {{0, 0, 0}, {1, 1, 0}}), apart);
        spline->SetMl(Placement({0, 5, 0}, -0.3));
        curve = Append(d, NewObject(kTestSplineGenerator, "curve", Placement({0, 0, 6})), apart);
        holder = Append(d, NewObject(Onull, "holder", Placement({0, -7, 0}, 1.2)), apart);
        held = Append(d, NewSpline("held", {{0, 0, 0}, {0, 0, 2}}), holder);
        held->SetMl(Placement({1, 0, 0}, 0.4));
        relay = Append(d, NewObject(Oinstance, "relay", Placement({9, 9, 9})), apart);
        relay->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, spline);
        HostEvaluateDocument(d);
    }

    // A new Instance of link at ml, as the last child of parent (null: the generator).
    BaseObject* AddInstance(const char* name, BaseList2D* link, const Matrix& ml,
                            BaseObject* parent = nullptr)
    {
        BaseObject* instance =
            Append(doc.get(), NewObject(Oinstance, name, ml), parent ? parent : generator);
        instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, link);
        return instance;
    }

    // A fresh clone of the generator's children as splines, resolved in the document (or
    // without one).
    ObjectPtr Clone(Bool withDocument = true, Int32 flags = HIERARCHYCLONEFLAGS_ASSPLINE)
    {
        HierarchyHelp hh(doc.get(), nullptr);
        Bool dirty = true;
        return ObjectPtr(generator->GetAndCheckHierarchyClone(
            withDocument ? &hh : nullptr, generator->GetDown(), flags, &dirty, nullptr, true));
    }
};

const Vector* Points(const BaseObject* op)
{
    return static_cast<const PointObject*>(op)->GetPointR();
}

TEST_F(EvaluationTest, AsSplineCloneHoldsACopyOfEachInstancesLinkAtTheInstance)
{
    InstanceScene scene;
    const Matrix at = Placement({2, 0, 1}, 0.9);
    BaseObject* ofSpline = scene.AddInstance("of spline", scene.spline, at);
    scene.AddInstance("of curve", scene.curve, at);
    scene.AddInstance("of holder", scene.holder, at);
    scene.AddInstance("of relay", scene.relay, at);

    const ObjectPtr clone = scene.Clone();
    ASSERT_NE(clone, nullptr);
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), 4u);
    for (BaseObject* copy : copies)
    {
        SCOPED_TRACE(copy->GetName().ToUtf8());
        EXPECT_TRUE(copy->GetName().ToUtf8().starts_with("of "));
        ExpectNear(copy->GetMl(), at);
    }

    ASSERT_EQ(copies[0]->GetType(), Ospline);
    EXPECT_NE(copies[0], scene.spline);
    EXPECT_EQ(Points(copies[0])[1], Vector(1, 1, 0));
    EXPECT_EQ(copies[0]->GetDown(), nullptr);
    EXPECT_EQ(ofSpline->GetMl(), at) << "the original Instance is left as it is";

    ASSERT_EQ(copies[1]->GetType(), Ospline) << "a spline generator gives its spline cache";
    EXPECT_EQ(Points(copies[1])[2], Vector(2, 0, 0));

    ASSERT_EQ(copies[2]->GetType(), Onull);
    const std::vector<BaseObject*> held = Children(copies[2]);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(held[0]->GetType(), Ospline);
    EXPECT_EQ(held[0]->GetName(), String("held"));
    ExpectNear(held[0]->GetMg(), at * scene.held->GetMl());

    ASSERT_EQ(copies[3]->GetType(), Ospline) << "an Instance of an Instance gives the spline";
    EXPECT_EQ(Points(copies[3])[1], Vector(1, 1, 0));
}

TEST_F(EvaluationTest, AsSplineCloneConvertsInstancesWithinNullsAndKeepsAnInstancesChildren)
{
    InstanceScene scene;
    BaseObject* group = Append(
        scene.doc.get(), NewObject(Onull, "group", Placement({0, 2, 0}, -0.4)), scene.generator);
    BaseObject* inner = scene.AddInstance("inner", scene.spline, Placement({1, 0, 0}, 0.5), group);
    BaseObject* outer = scene.AddInstance("outer", scene.holder, Placement({0, 0, 4}));
    BaseObject* own = Append(scene.doc.get(), NewSpline("own", {{0, 0, 0}, {3, 0, 0}}), outer);
    own->SetMl(Placement({0, 1, 0}));

    const ObjectPtr clone = scene.Clone();
    ASSERT_NE(clone, nullptr);
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), 2u);

    ASSERT_EQ(copies[0]->GetType(), Onull);
    const std::vector<BaseObject*> grouped = Children(copies[0]);
    ASSERT_EQ(grouped.size(), 1u);
    ASSERT_EQ(grouped[0]->GetType(), Ospline);
    EXPECT_EQ(grouped[0]->GetName(), String("inner"));
    ExpectNear(grouped[0]->GetMg(), group->GetMl() * inner->GetMl());

    const std::vector<BaseObject*> below = Children(copies[1]);
    ASSERT_EQ(below.size(), 2u) << "the link's children, then the Instance's own";
    EXPECT_EQ(below[0]->GetName(), String("held"));
    EXPECT_EQ(below[1]->GetName(), String("own"));
    ExpectNear(below[1]->GetMg(), outer->GetMl() * own->GetMl());
}

// The serial of the object an Instance links to; 0 without a link.
UInt64 LinkSerial(const BaseObject* instance)
{
    const GeData link = instance->GetDataInstance()->GetData(INSTANCEOBJECT_LINK);
    return link.GetBaseLink() ? link.GetBaseLink()->GetSerial() : 0;
}

struct StayingCase
{
    const char* name;
    // Adds the generator's one child, an Instance that cannot stand for its link.
    std::function<BaseObject*(InstanceScene&)> add;
    Bool withDocument = true;
    Int32 flags = HIERARCHYCLONEFLAGS_ASSPLINE;
};

TEST_F(EvaluationTest, InstancesThatCannotStandForTheirLinkStayAsTheyAre)
{
    const std::vector<StayingCase> cases = {
        {"no link", [](InstanceScene& s) { return s.AddInstance("i", nullptr, Matrix()); }},
        {"a link outside the document",
         [](InstanceScene& s) { return s.AddInstance("i", s.loose.get(), Matrix()); }},
        {"a link to itself",
         [](InstanceScene& s)
         {
             BaseObject* i = s.AddInstance("i", nullptr, Matrix());
             i->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, i);
             return i;
         }},
        {"a link to the generator",
         [](InstanceScene& s) { return s.AddInstance("i", s.generator, Matrix()); }},
        {"a link to the generator's parent",
         [](InstanceScene& s)
         {
             BaseObject* top = Append(s.doc.get(), NewObject(Onull, "top"), nullptr);
             s.generator->Remove();
             Append(s.doc.get(), s.generator, top);
             return s.AddInstance("i", top, Matrix());
         }},
        {"no document", [](InstanceScene& s) { return s.AddInstance("i", s.spline, Matrix()); },
         false},
        {"a clone as polygons",
         [](InstanceScene& s) { return s.AddInstance("i", s.spline, Matrix()); }, true,
         HIERARCHYCLONEFLAGS_ASPOLY},
    };
    for (const StayingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstanceScene scene;
        BaseObject* instance = c.add(scene);
        const ObjectPtr clone = scene.Clone(c.withDocument, c.flags);
        ASSERT_NE(clone, nullptr);
        const std::vector<BaseObject*> copies = Children(clone.get());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0]->GetType(), Oinstance);
        EXPECT_EQ(copies[0]->GetMl(), instance->GetMl());
        EXPECT_EQ(LinkSerial(copies[0]), LinkSerial(instance));
    }
}

TEST_F(EvaluationTest, ACycleOfLinksEndsAtTheInstanceThatClosesIt)
{
    InstanceScene scene;
    BaseObject* first = Append(scene.doc.get(), NewObject(Onull, "first"), nullptr);
    BaseObject* second = Append(scene.doc.get(), NewObject(Onull, "second"), nullptr);
    scene.AddInstance("to second", second, Matrix(), first);
    BaseObject* closing = scene.AddInstance("to first", first, Matrix(), second);
    scene.AddInstance("entry", first, Placement({0, 0, 5}));

    const ObjectPtr clone = scene.Clone();
    ASSERT_NE(clone, nullptr);
    const BaseObject* copy = clone->GetDown();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), Onull) << "first";
    ASSERT_NE(copy->GetDown(), nullptr);
    EXPECT_EQ(copy->GetDown()->GetType(), Onull) << "second";
    const BaseObject* end = copy->GetDown()->GetDown();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetType(), Oinstance);
    EXPECT_EQ(end->GetName(), closing->GetName());
    EXPECT_EQ(end->GetDown(), nullptr);
}

TEST_F(EvaluationTest, ALongChainOfInstancesIsFollowedEightLinksDeep)
{
    InstanceScene scene;
    BaseList2D* link = scene.spline;
    std::vector<BaseObject*> chain;
    for (Int32 i = 0; i < 8; ++i)
    {
        chain.push_back(Append(scene.doc.get(), NewObject(Oinstance, "link"), nullptr));
        chain.back()->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, link);
        link = chain.back();
    }
    scene.AddInstance("eight links to the spline", chain[6], Matrix());
    scene.AddInstance("nine links to the spline", chain[7], Matrix());

    const ObjectPtr clone = scene.Clone();
    ASSERT_NE(clone, nullptr);
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->GetType(), Ospline);
    EXPECT_EQ(copies[1]->GetType(), Oinstance);
}

TEST_F(EvaluationTest, AsPolyCloneTakesThePolygonCachesOfGenerators)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* parent = Append(doc.get(), NewObject(Onull, "parent"), nullptr);
    BaseObject* mesher =
        Append(doc.get(), NewObject(kTestGenerator, "mesher", Placement(Vector(2, 0, 0))), parent);
    Append(doc.get(), NewSpline("input", {{0, 0, 0}}), mesher);
    PolygonObject* mesh = Append(doc.get(), PolygonObject::Alloc(3, 1), parent);
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2);
    HostEvaluateDocument(doc.get());

    Bool dirty = false;
    ObjectPtr clone(parent->GetAndCheckHierarchyClone(nullptr, mesher, HIERARCHYCLONEFLAGS_ASPOLY,
                                                      &dirty, nullptr, true));
    ASSERT_NE(clone, nullptr);
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), 2u);
    ASSERT_EQ(copies[0]->GetType(), Opolygon);
    EXPECT_EQ(copies[0]->GetName(), String("mesher"));
    EXPECT_EQ(copies[0]->GetMl(), mesher->GetMl());
    EXPECT_EQ(static_cast<PolygonObject*>(copies[0])->GetPointCount(), 1);
    ASSERT_EQ(copies[1]->GetType(), Opolygon);
    EXPECT_EQ(static_cast<PolygonObject*>(copies[1])->GetPolygonR()[0], CPolygon(0, 1, 2));
}

TEST_F(EvaluationTest, AsPolyCloneHoldsOnePolygonObjectPerEnabledGeneratorAndPolygonObject)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* parent =
        Append(doc.get(), NewObject(Onull, "parent", Placement(Vector(4, 4, 0), 0.5)), nullptr);
    BaseObject* first = Append(
        doc.get(), NewObject(kTestGenerator, "first", Placement(Vector(2, 0, 0), 0.3)), parent);
    Generator(first)->withUvw = true;
    Append(doc.get(), NewSpline("a", {{0, 0, 0}}), first)->SetMl(Placement(Vector(0, 1, 0)));
    Append(doc.get(), NewSpline("b", {{0, 0, 0}}), first)->SetMl(Placement(Vector(0, 2, 0)));
    BaseObject* off = Append(doc.get(), NewObject(kTestGenerator, "off"), parent);
    Append(doc.get(), NewSpline("c", {{0, 0, 0}}), off);
    PolygonObject* mesh = Append(doc.get(), PolygonObject::Alloc(3, 1), parent);
    mesh->SetName("mesh");
    mesh->MakeVariableTag(Tuvw, 1);
    BaseObject* last = Append(doc.get(), NewObject(kTestGenerator, "last"), parent);
    Append(doc.get(), NewSpline("d", {{0, 0, 0}}), last);
    HostEvaluateDocument(doc.get());
    off->SetDeformMode(false);
    mesh->SetDeformMode(false);
    HostEvaluateDocument(doc.get());

    Bool dirty = false;
    ObjectPtr clone(parent->GetAndCheckHierarchyClone(nullptr, first, HIERARCHYCLONEFLAGS_ASPOLY,
                                                      &dirty, nullptr, true));
    ASSERT_NE(clone, nullptr);
    const std::vector<BaseObject*> copies = Children(clone.get());
    ASSERT_EQ(copies.size(), 3u) << "the switched-off generator yields nothing";
    const char* names[] = {"first", "mesh", "last"};
    for (size_t i = 0; i < copies.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(copies[i]->GetType(), Opolygon);
        EXPECT_EQ(copies[i]->GetName(), String(names[i]));
    }
    EXPECT_EQ(copies[0]->GetMl(), first->GetMl()) << "relative to the parent";
    const auto* firstCopy = static_cast<PolygonObject*>(copies[0]);
    const auto* cache = static_cast<PolygonObject*>(first->GetCache());
    ASSERT_EQ(firstCopy->GetPointCount(), 2);
    EXPECT_EQ(firstCopy->GetPointR()[0], cache->GetPointR()[0]);
    EXPECT_EQ(firstCopy->GetPointR()[1], cache->GetPointR()[1]) << "in the cache's order";
    EXPECT_NE(firstCopy->GetTag(Tuvw), nullptr);
    EXPECT_NE(copies[1]->GetTag(Tuvw), nullptr);
    EXPECT_FALSE(copies[1]->GetDeformMode());
}

TEST_F(EvaluationTest, AsPolyCloneOfSwitchedOffGeneratorsIsANullWithoutChildren)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* parent = Append(doc.get(), NewObject(Onull, "parent"), nullptr);
    BaseObject* off = Append(doc.get(), NewObject(kTestGenerator, "off"), parent);
    off->SetDeformMode(false);

    Bool dirty = false;
    ObjectPtr clone(parent->GetAndCheckHierarchyClone(nullptr, off, HIERARCHYCLONEFLAGS_ASPOLY,
                                                      &dirty, nullptr, true));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetType(), Onull);
    EXPECT_EQ(clone->GetDown(), nullptr);
}

TEST_F(EvaluationTest, AChildMarkedChangedRebuildsWithItsParentOnce)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* outer = Append(doc.get(), NewObject(kTestGenerator, "outer"), nullptr);
    BaseObject* inner = Append(doc.get(), NewObject(kTestGenerator, "inner"), outer);
    Append(doc.get(), NewSpline("input", {{0, 0, 0}}), inner);
    HostEvaluateDocument(doc.get());
    ASSERT_EQ(Generator(outer)->builds, 1);

    inner->SetDirty(DIRTYFLAGS::DATA);
    HostEvaluateDocument(doc.get());
    EXPECT_EQ(Generator(inner)->builds, 2);
    EXPECT_EQ(Generator(outer)->builds, 2);

    HostEvaluateDocument(doc.get());
    EXPECT_EQ(Generator(inner)->calls, 3);
    EXPECT_EQ(Generator(outer)->calls, 3);
    EXPECT_EQ(Generator(inner)->builds, 2) << "the current cache while nothing changed";
    EXPECT_EQ(Generator(outer)->builds, 2);
}

TEST_F(EvaluationTest, TheDirtyCountOfALinkMovesWithItsMatrixDataAndCache)
{
    constexpr DIRTYFLAGS kWatched = DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA | DIRTYFLAGS::CACHE;
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* curve = Append(doc.get(), NewObject(kTestSplineGenerator, "curve"), nullptr);
    UInt64 last = curve->GetDirty(kWatched);
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"matrix", [&] { curve->SetMl(Placement(Vector(1, 0, 0))); }},
        {"data", [&] { curve->SetParameter(DescID(kParameter), GeData(2.0)); }},
        {"cache", [&] { HostEvaluateDocument(doc.get()); }},
    };
    for (const auto& [name, change] : cases)
    {
        SCOPED_TRACE(name);
        change();
        EXPECT_NE(curve->GetDirty(kWatched), last);
        last = curve->GetDirty(kWatched);
    }
    HostEvaluateDocument(doc.get());
    EXPECT_EQ(curve->GetDirty(kWatched), last) << "an unchanged cache leaves it";
}

TEST_F(EvaluationTest, ChildGeneratorsAreBuiltBeforeTheirParents)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* outer = Append(doc.get(), NewObject(kTestGenerator, "outer"), nullptr);
    BaseObject* curve = Append(doc.get(), NewObject(kTestSplineGenerator, "curve"), outer);
    HostEvaluateDocument(doc.get());

    EXPECT_LT(SplineGenerator(curve)->buildOrder, Generator(outer)->buildOrder);
    EXPECT_EQ(Generator(outer)->cloneTypes, std::vector<Int32>{Ospline});
    ASSERT_NE(curve->GetCache(), nullptr);
    EXPECT_EQ(curve->GetCache()->GetCache(), nullptr);

    HostEvaluateDocument(doc.get());
    EXPECT_EQ(SplineGenerator(curve)->builds, 1);
    EXPECT_EQ(Generator(outer)->builds, 1);

    curve->SetParameter(DescID(kParameter), GeData(3.0));
    HostEvaluateDocument(doc.get());
    EXPECT_EQ(SplineGenerator(curve)->builds, 2);
    EXPECT_EQ(Generator(outer)->builds, 2);
}

TEST_F(EvaluationTest, DisabledGeneratorHasNoCacheUntilSwitchedOn)
{
    Scene scene;
    scene.generator->SetDeformMode(false);
    scene.Evaluate();
    EXPECT_EQ(Generator(scene.generator)->calls, 0);
    EXPECT_EQ(scene.generator->GetCache(), nullptr);

    scene.generator->SetDeformMode(true);
    scene.Evaluate();
    EXPECT_NE(scene.generator->GetCache(), nullptr);

    scene.generator->SetDeformMode(false);
    scene.Evaluate();
    EXPECT_EQ(scene.generator->GetCache(), nullptr);
    EXPECT_EQ(Generator(scene.generator)->calls, 1);
}

TEST_F(EvaluationTest, GeneratorThatSwitchesItselfOffIsNotBuiltAgain)
{
    Scene scene;
    Generator(scene.generator)->switchOffOnBuild = true;
    scene.Evaluate();
    scene.Evaluate();
    EXPECT_EQ(Generator(scene.generator)->calls, 1);
    EXPECT_EQ(scene.generator->GetCache(), nullptr);

    Generator(scene.generator)->switchOffOnBuild = false;
    scene.generator->SetDeformMode(true);
    scene.Evaluate();
    EXPECT_EQ(Generator(scene.generator)->calls, 2);
    EXPECT_NE(scene.generator->GetCache(), nullptr);
}

TEST_F(EvaluationTest, EvaluationWithoutDocumentDoesNothing)
{
    HostEvaluateDocument(nullptr);
}

// Fails each allocation of a clone of generator's children in turn: every failure answers
// null, forgets the stamp and leaves nothing allocated, until the clone succeeds.
void ExpectCloneFailsCleanly(BaseObject* generator, HierarchyHelp* hh)
{
    BaseObject* first = generator->GetDown();
    const Int64 liveAtStart = HostLiveBlocks();
    Int64 failingAllocation = 1;
    for (;; ++failingAllocation)
    {
        SCOPED_TRACE(failingAllocation);
        Bool dirty = false;
        HostFailAllocationAt(failingAllocation);
        BaseObject* clone = generator->GetAndCheckHierarchyClone(
            hh, first, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true);
        HostFailAllocationAt(0);
        EXPECT_TRUE(dirty);
        if (clone)
        {
            BaseObject::Free(clone);
            break;
        }
        EXPECT_EQ(generator->GetInputStamp(), 0u);
        EXPECT_EQ(HostLiveBlocks(), liveAtStart);
    }
    EXPECT_GT(failingAllocation, 5);
    EXPECT_EQ(HostLiveBlocks(), liveAtStart);
}

TEST_F(EvaluationTest, HierarchyCloneFailsCleanlyWhenMemoryIsShort)
{
    ObjectPtr generator(NewObject(Onull, "generator"));
    NewSpline("spline", {{0, 0, 0}, {1, 0, 0}})->InsertUnderLast(generator.get());
    BaseObject* group = NewObject(Onull, "group");
    group->InsertUnderLast(generator.get());
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    mesh->SetPhong(true, true, 0.5);
    mesh->MakeVariableTag(Tuvw, 1);
    mesh->InsertUnderLast(group);
    ExpectCloneFailsCleanly(generator.get(), nullptr);
}

TEST_F(EvaluationTest, InstanceCopiesFailCleanlyWhenMemoryIsShort)
{
    Scene scene;
    BaseObject* ofGroup =
        Append(scene.doc.get(), NewObject(Oinstance, "of holder"), scene.generator);
    ofGroup->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, scene.holder);
    Append(scene.doc.get(), NewSpline("own", {{0, 0, 0}, {0, 3, 0}}), ofGroup);
    HierarchyHelp hh(scene.doc.get(), nullptr);
    ExpectCloneFailsCleanly(scene.generator, &hh);
}

TEST_F(EvaluationTest, FailedCloneIsRetriedEvenWhenNothingChanged)
{
    ObjectPtr generator(NewObject(Onull, "generator"));
    BaseObject* first = NewSpline("spline", {{0, 0, 0}});
    first->InsertUnderLast(generator.get());
    generator->SetCache(PolygonObject::Alloc(0, 0));

    Bool dirty = false;
    BaseObject* clone = generator->GetAndCheckHierarchyClone(
        nullptr, first, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true);
    BaseObject::Free(clone);

    dirty = true;
    HostFailAllocationAt(1);
    EXPECT_EQ(generator->GetAndCheckHierarchyClone(nullptr, first, HIERARCHYCLONEFLAGS_ASSPLINE,
                                                   &dirty, nullptr, true),
              nullptr);
    HostFailAllocationAt(0);

    dirty = false;
    ObjectPtr retried(generator->GetAndCheckHierarchyClone(
        nullptr, first, HIERARCHYCLONEFLAGS_ASSPLINE, &dirty, nullptr, true));
    EXPECT_TRUE(dirty);
    EXPECT_NE(retried, nullptr);
    EXPECT_NE(retried.get(), generator->GetCache());
}

} // namespace

// Under a cage-like generator: three splines, a spline generator and an Instance.
struct InputScene
{
    DocumentPtr doc{BaseDocument::Alloc()};
    BaseObject* cage = nullptr;
    SplineObject* a = nullptr;
    SplineObject* b = nullptr;
    SplineObject* c = nullptr;
    BaseObject* curve = nullptr;
    BaseObject* instance = nullptr;

    InputScene()
    {
        BaseDocument* d = doc.get();
        cage = Append(d, NewObject(kTestInputGenerator, "cage"), nullptr);
        a = Append(d, NewSpline("a", {{0, 0, 0}, {1, 0, 0}}), cage);
        b = Append(d, NewSpline("b", {{0, 1, 0}, {1, 1, 0}}), cage);
        c = Append(d, NewSpline("c", {{0, 2, 0}, {1, 2, 0}}), cage);
        curve = Append(d, NewObject(kTestSplineGenerator, "curve"), cage);
        instance = Append(d, NewObject(Oinstance, "instance"), cage);
        instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, a);
    }
    TestInputGenerator* Cage() const { return cage->GetNodeData<TestInputGenerator>(); }
    void Evaluate() { HostEvaluateDocument(doc.get()); }
};

TEST_F(EvaluationTest, AsIsCloneHoldsTheChildrenAsTheyAre)
{
    InputScene scene;
    scene.Evaluate();
    const BaseObject* cache = scene.cage->GetCache();
    ASSERT_NE(cache, nullptr);
    std::vector<Int32> types;
    std::vector<String> names;
    for (const BaseObject* child : Children(cache))
    {
        types.push_back(child->GetType());
        names.push_back(child->GetName());
    }
    EXPECT_EQ(types,
              (std::vector<Int32>{Ospline, Ospline, Ospline, kTestSplineGenerator, Oinstance}));
    EXPECT_EQ(names[4], String("instance"));
    EXPECT_EQ(Children(cache)[0]->GetMg().off, Vector(0, 0, 0));
}

TEST_F(EvaluationTest, AsIsCloneIsDirtyAfterEachChangeOfTheChildren)
{
    const std::vector<std::pair<const char*, std::function<void(InputScene&)>>> cases = {
        {"a point edit with message 5",
         [](InputScene& s)
         {
             s.b->GetPointW()[1].y = 1.5;
             s.b->Message(MSG_UPDATE);
         }},
        {"a child added",
         [](InputScene& s) {
             Append(s.doc.get(), NewSpline("d", {{0, 3, 0}, {1, 3, 0}}), s.cage);
         }},
        {"a child removed",
         [](InputScene& s)
         {
             BaseObject* gone = s.c;
             BaseObject::Free(gone);
         }},
        {"children reordered",
         [](InputScene& s)
         {
             s.c->Remove();
             s.c->InsertBefore(s.a);
         }},
        {"a child switched off", [](InputScene& s) { s.a->SetDeformMode(false); }},
        {"a child generator rebuilt",
         [](InputScene& s) { s.curve->SetParameter(DescID(kParameter), GeData(2.0)); }},
    };
    for (const auto& [name, change] : cases)
    {
        SCOPED_TRACE(name);
        InputScene scene;
        scene.Evaluate();
        scene.Evaluate();
        ASSERT_EQ(scene.Cage()->builds, 1);
        change(scene);
        scene.Evaluate();
        EXPECT_EQ(scene.Cage()->builds, 2);
        scene.Evaluate();
        EXPECT_EQ(scene.Cage()->builds, 2) << "settled again";
    }
}

TEST_F(EvaluationTest, ABuildThatSwitchesItselfOffWritesItsContainerAndAsksForARedraw)
{
    InputScene scene;
    scene.Cage()->switchOff = true;
    HostTakeEvents();
    scene.Evaluate();
    EXPECT_FALSE(scene.cage->GetDeformMode());
    EXPECT_EQ(scene.cage->GetCache(), nullptr);
    EXPECT_EQ(scene.cage->GetDataInstance()->GetInt32(kBuildsKey), 1);
    EXPECT_EQ(HostTakeEvents(), std::vector<Int32>{EVENT_FORCEREDRAW});

    scene.Evaluate();
    EXPECT_EQ(scene.Cage()->builds, 1) << "off until switched on";
    EXPECT_TRUE(HostTakeEvents().empty());
    scene.Cage()->switchOff = false;
    scene.cage->SetDeformMode(true);
    scene.Evaluate();
    EXPECT_EQ(scene.Cage()->builds, 2);
    EXPECT_NE(scene.cage->GetCache(), nullptr);
}
