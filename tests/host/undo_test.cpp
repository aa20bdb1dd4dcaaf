// The stand-in host's undo: steps and groups, and what each kind of record brings back.
#include "host_ptrs.h"
#include "spline_through.h"
#include "stand_in_objects.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{

constexpr Int32 kCountingGenerator = 1999401;
// Key in the object's own container where the generator counts its builds. An undo that restores
// the container restores this count as well.
constexpr Int32 kBuildCount = 4000;

// A generator whose cache holds one point per child, and a member of its own that copies
// follow.
class CountingGenerator : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<CountingGenerator>(); }

    // A new instance starts with member 0; this carries the value over to the copy. The cache test
    // looks for it after an undo and a redo.
    Bool CopyTo(NodeData* dest, const GeListNode*, GeListNode*, Int32) override
    {
        static_cast<CountingGenerator*>(dest)->member = member;
        return true;
    }

    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override
    {
        Bool dirty = false;
        BaseObject* clone = op->GetAndCheckHierarchyClone(
            hh, op->GetDown(), HIERARCHYCLONEFLAGS_NONE, &dirty, nullptr, true);
        // While dirty stays false the clone is handed back as the result, without a build being
        // counted.
        if (!dirty)
            return clone;
        // Counted before the clone is freed, since the result is a new object that does not use
        // it. A null clone counts as no children.
        Int32 children = 0;
        for (BaseObject* child = clone ? clone->GetDown() : nullptr; child;
             child = child->GetNext())
            ++children;
        BaseObject::Free(clone);
        op->GetDataInstance()->SetInt32(kBuildCount,
                                        op->GetDataInstance()->GetInt32(kBuildCount) + 1);
        return PolygonObject::Alloc(children, 0);
    }

    Int32 member = 0;
};

BaseObject* NewNull(const char* name)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    op->SetName(name);
    return op;
}

// Inserts op as the last child of parent (null: the last top-level object) of doc.
template <typename T> T* Append(BaseDocument& doc, T* op, BaseObject* parent)
{
    // With a parent, GetDownLast gives the last child; at the top level the list is walked from
    // the first object. In an empty list last stays null. The parent need not be in the document
    // yet: one test hangs a child under an object before inserting that object.
    BaseObject* last = parent ? parent->GetDownLast() : doc.GetFirstObject();
    while (!parent && last && last->GetNext())
        last = last->GetNext();
    doc.InsertObject(op, parent, last);
    return op;
}

std::vector<BaseObject*> Children(const BaseObject* op)
{
    std::vector<BaseObject*> children;
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
        children.push_back(child);
    return children;
}

// A container holding a value of each type the host stores.
BaseContainer EveryType(BaseObject* linked)
{
    BaseContainer bc;
    bc.SetInt32(1, 7);
    // Needs more than 32 bits, so a record that narrowed it would lose the value.
    bc.SetData(2, GeData(Int64{1} << 40));
    bc.SetFloat(3, 0.1);
    bc.SetVector(4, Vector(1, 2, 3));
    bc.SetMatrix(5, Matrix(Vector(1, 2, 3), Vector(0, 1, 0), Vector(-1, 0, 0), Vector(0, 0, 1)));
    bc.SetString(6, "text");
    BaseContainer nested;
    nested.SetFloat(1, 2.5);
    bc.SetContainer(7, nested);
    bc.SetLink(8, linked);
    GeData curve = SplineData::MakeData();
    curve.GetCustomDataType<SplineData>()->InsertKnot(0.0, 50.0, FLAG_KNOT_LOCK);
    bc.SetData(9, curve);
    return bc;
}

TEST(HostUndo, ASmallChangeBringsBackTheContainerWithItsTypesAndOrder)
{
    BaseDocument doc;
    BaseObject* op = Append(doc, NewNull("op"), nullptr);
    BaseObject* other = Append(doc, NewNull("other"), nullptr);
    const BaseContainer before = EveryType(other);
    op->SetData(before);

    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, op));
    BaseContainer* bc = op->GetDataInstance();
    // Id 1 held the Int32 7. The number stays the same, so the undo is tested on bringing back the
    // type.
    bc->SetFloat(1, 7.0); // the same value as a Float
    // Removing id 3 and adding id 10 disturbs the order too: putting 3 back at the end would not
    // restore it.
    bc->RemoveData(3);
    bc->SetInt32(10, 1);
    // Edits the nested container in place, inside the object. The record must hold its own copy of
    // it, or the 2.5 would be lost.
    bc->GetDataPointerW(7)->GetContainer()->SetFloat(1, 3.5);
    const BaseContainer after = *bc;
    // Taken after the edits, so the later check tells that the undo itself changed the count and
    // not the edits before it.
    const UInt64 dirty = op->GetDirty(DIRTYFLAGS::DATA);

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(*op->GetDataInstance(), before);
    EXPECT_EQ(op->GetDataInstance()->GetObjectLink(8, &doc), other);
    EXPECT_NE(op->GetDirty(DIRTYFLAGS::DATA), dirty) << "marked changed";
    EXPECT_FALSE(doc.DoUndo()) << "one step";

    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(*op->GetDataInstance(), after);
    EXPECT_FALSE(doc.DoRedo());
}

// A patch-like object P with children A (a spline), B (holding B1) and C, and an outside
// object L that links to B1 and to C.
struct Family
{
    BaseDocument doc;
    BaseObject* p = nullptr;
    SplineObject* a = nullptr;
    BaseObject* b = nullptr;
    BaseObject* b1 = nullptr;
    BaseObject* c = nullptr;
    BaseObject* l = nullptr;
    // Kept apart from b1 because that pointer is dead once B is freed, while the serial still
    // names the object to look for.
    UInt64 b1Serial = 0;

    Family()
    {
        p = Append(doc, NewNull("P"), nullptr);
        a = Append(doc, AllocSplineThrough({{0, 0, 0}, {1, 0, 0}}), p);
        a->SetName("A");
        b = Append(doc, NewNull("B"), p);
        b1 = Append(doc, NewNull("B1"), b);
        c = Append(doc, NewNull("C"), p);
        l = Append(doc, NewNull("L"), nullptr);
        l->GetDataInstance()->SetLink(1, b1);
        l->GetDataInstance()->SetLink(2, c);
        p->GetDataInstance()->SetInt32(1000, 4);
        b1Serial = b1->GetSerial();
    }

    // Looks the link up in the document anew on each call, giving null while B1 is deleted.
    BaseObject* LinkedB1() const { return l->GetDataInstance()->GetObjectLink(1, &doc); }
    BaseObject* LinkedC() const { return l->GetDataInstance()->GetObjectLink(2, &doc); }
};

std::vector<String> Names(const std::vector<BaseObject*>& objects)
{
    std::vector<String> names;
    for (const BaseObject* op : objects)
        names.push_back(op->GetName());
    return names;
}

TEST(HostUndo, AChangeBringsBackTheChildrenInPlaceAndTheirOrderAndContents)
{
    Family f;
    ASSERT_TRUE(f.doc.AddUndo(UNDOTYPE_CHANGE, f.p));

    // Rotate C to the front, edit A, delete B with B1, add D, edit P itself.
    f.c->Remove();
    f.c->InsertBefore(f.a);
    f.a->GetPointW()[1] = Vector(5, 0, 0);
    f.a->SetName("A moved");
    f.c->SetRelPos(Vector(0, 0, 4));
    // Frees B1 along with B. From here f.b and f.b1 must not be used, so what comes back is
    // checked by name, serial and link.
    BaseObject::Free(f.b);
    // D gets no record of its own; the one change record of P has to take it out and put it back.
    BaseObject* d = Append(f.doc, NewNull("D"), f.p);
    f.p->GetDataInstance()->SetInt32(1000, 3);
    f.p->SetMl(Matrix(Vector(0, 9, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1)));
    ASSERT_TRUE(f.p->SetPhong(true, true, 1.0));
    ASSERT_EQ(f.LinkedB1(), nullptr);

    ASSERT_TRUE(f.doc.DoUndo());
    const std::vector<BaseObject*> undone = Children(f.p);
    EXPECT_EQ(Names(undone), (std::vector<String>{"A", "B", "C"}));
    ASSERT_EQ(undone.size(), 3u);
    // A and C outlived the edits, so they are changed back in place and pointers to them stay
    // good, unlike those to B and B1.
    EXPECT_EQ(undone[0], f.a) << "the same object, with its former contents";
    EXPECT_EQ(f.a->GetPointR()[1], Vector(1, 0, 0));
    EXPECT_EQ(undone[2], f.c);
    EXPECT_EQ(f.c->GetMl().off, Vector()) << "a child's matrix comes back";
    ASSERT_NE(f.LinkedB1(), nullptr) << "the deleted B1 is back under its own serial";
    EXPECT_EQ(f.LinkedB1()->GetSerial(), f.b1Serial);
    EXPECT_EQ(f.LinkedB1()->GetUp(), undone[1]);
    EXPECT_EQ(f.LinkedC(), f.c);
    // d can still be read because undoing the change takes the object out of the document without
    // freeing it; the redo puts this same object back.
    EXPECT_EQ(d->GetDocument(), nullptr) << "D left the document";
    EXPECT_EQ(f.p->GetDataInstance()->GetInt32(1000), 4);
    EXPECT_EQ(f.p->GetMl().off, Vector());
    EXPECT_EQ(f.p->GetTag(Tphong), nullptr);

    ASSERT_TRUE(f.doc.DoRedo());
    const std::vector<BaseObject*> redone = Children(f.p);
    EXPECT_EQ(Names(redone), (std::vector<String>{"C", "A moved", "D"}));
    ASSERT_EQ(redone.size(), 3u);
    EXPECT_EQ(redone[0], f.c);
    EXPECT_EQ(f.c->GetMl().off, Vector(0, 0, 4));
    EXPECT_EQ(redone[1], f.a);
    EXPECT_EQ(f.a->GetPointR()[1], Vector(5, 0, 0));
    EXPECT_EQ(redone[2], d) << "D is back, the same object";
    EXPECT_EQ(f.LinkedB1(), nullptr);
    EXPECT_EQ(f.p->GetDataInstance()->GetInt32(1000), 3);
    EXPECT_EQ(f.p->GetMl().off, Vector(0, 9, 0));
    EXPECT_NE(f.p->GetTag(Tphong), nullptr);

    // A second round shows that the redo left a step that can be undone again, with B1 still under
    // the same serial.
    ASSERT_TRUE(f.doc.DoUndo()) << "and back once more";
    EXPECT_EQ(Names(Children(f.p)), (std::vector<String>{"A", "B", "C"}));
    EXPECT_EQ(f.LinkedB1()->GetSerial(), f.b1Serial);
}

TEST(HostUndo, AChangeBringsBackAPolygonObjectsSelections)
{
    BaseDocument doc;
    PolygonObject* mesh = Append(doc, PolygonObject::Alloc(4, 1), nullptr);
    mesh->GetPointS()->Select(1);
    mesh->GetEdgeS()->Select(2);
    mesh->GetPolygonS()->Select(0);
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE, mesh));
    mesh->GetPointS()->Select(3);
    mesh->GetEdgeS()->DeselectAll();
    mesh->GetPolygonS()->Deselect(0);

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(mesh->GetPointS()->Elements(), (std::set<Int32>{1}));
    EXPECT_EQ(mesh->GetEdgeS()->Elements(), (std::set<Int32>{2}));
    EXPECT_EQ(mesh->GetPolygonS()->Elements(), (std::set<Int32>{0}));
    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(mesh->GetPointS()->Elements(), (std::set<Int32>{1, 3}));
    EXPECT_EQ(mesh->GetEdgeS()->GetCount(), 0);
    EXPECT_EQ(mesh->GetPolygonS()->GetCount(), 0);
}

TEST(HostUndo, UndoingANewObjectTakesItOutWithItsChildrenAndRedoPutsItBack)
{
    BaseDocument doc;
    BaseObject* parent = Append(doc, NewNull("parent"), nullptr);
    BaseObject* first = Append(doc, NewNull("first"), parent);
    Append(doc, NewNull("last"), parent);
    // The child is hung under added before added enters the document, and both go in with the one
    // insertion.
    BaseObject* added = NewNull("added");
    Append(doc, NewNull("child"), added);
    doc.InsertObject(added, parent, first);
    ASSERT_TRUE(doc.StartUndo());
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_NEWOBJ, added));
    ASSERT_TRUE(doc.EndUndo());
    Append(doc, NewNull("later"), added); // inserted after the step was recorded

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(added->GetDocument(), nullptr);
    EXPECT_EQ(Names(Children(parent)), (std::vector<String>{"first", "last"}));
    // The undone object stays alive outside the document and keeps the child it got after the
    // record.
    EXPECT_EQ(Names(Children(added)), (std::vector<String>{"child", "later"}));

    // Redo needs the former place, between first and last, and not just the parent.
    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(Names(Children(parent)), (std::vector<String>{"first", "added", "last"}));
    EXPECT_EQ(added->GetDown()->GetDocument(), &doc);
}

TEST(HostUndo, UndoingANewObjectTakesTheChildrenInsertedAfterItsGroup)
{
    BaseDocument doc;
    BaseObject* added = NewNull("added");
    doc.InsertObject(added, nullptr, nullptr, true);
    doc.StartUndo();
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_NEWOBJ, added));
    doc.EndUndo();
    // These two insertions are not recorded, so a single undo takes them out with added and a
    // second one finds no step.
    Append(doc, NewNull("first"), added);
    Append(doc, NewNull("second"), added);

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(doc.GetFirstObject(), nullptr);
    EXPECT_EQ(Names(Children(added)), (std::vector<String>{"first", "second"}));
    EXPECT_FALSE(doc.DoUndo());
}

TEST(HostUndo, UndoingADeletionPutsTheObjectBackWithItsChildrenUnderTheirSerials)
{
    BaseDocument doc;
    BaseObject* parent = Append(doc, NewNull("parent"), nullptr);
    BaseObject* first = Append(doc, NewNull("first"), parent);
    BaseObject* gone = Append(doc, NewNull("gone"), parent);
    Append(doc, NewNull("last"), parent);
    BaseObject* child = Append(doc, NewNull("child"), gone);
    child->GetDataInstance()->SetFloat(7, 0.25);
    BaseObject* linking = Append(doc, NewNull("linking"), nullptr);
    // The link goes to the child of the deleted object, so it tells whether serials are kept below
    // the top of the subtree.
    linking->GetDataInstance()->SetLink(1, child);
    const UInt64 serial = gone->GetSerial();

    // The record has to come before the Free, while the object still has its place and its
    // children.
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_DELETEOBJ, gone));
    BaseObject::Free(gone);
    EXPECT_EQ(linking->GetDataInstance()->GetObjectLink(1, &doc), nullptr);

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(Names(Children(parent)), (std::vector<String>{"first", "gone", "last"}));
    BaseObject* back = first->GetNext();
    EXPECT_EQ(back->GetSerial(), serial);
    BaseObject* link = linking->GetDataInstance()->GetObjectLink(1, &doc);
    ASSERT_NE(link, nullptr) << "the link finds the child again";
    EXPECT_EQ(link, back->GetDown());
    EXPECT_EQ(link->GetDataInstance()->GetFloat(7), 0.25);

    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(Names(Children(parent)), (std::vector<String>{"first", "last"}));
    // The redo deletes again, so this undo has to bring the object back a second time with the
    // same serial.
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(first->GetNext()->GetSerial(), serial);
}

TEST(HostUndo, APointsStepBringsBackTheGeometryAlone)
{
    BaseDocument doc;
    SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
    ASSERT_NE(spline, nullptr);
    spline->GetPointW()[1] = Vector(1, 0, 0);
    doc.InsertObject(spline, nullptr, nullptr);
    Append(doc, NewNull("child"), spline);

    // This record covers the points and no more. An UNDOTYPE_CHANGE would take the 77 back as
    // well.
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_HOST_POINTS, spline));
    spline->GetPointW()[1] = Vector(5, 5, 5);
    spline->GetDataInstance()->SetInt32(2000, 77); // written after the edit, by another
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(spline->GetPointR()[1], Vector(1, 0, 0));
    EXPECT_EQ(spline->GetDataInstance()->GetInt32(2000), 77);
    EXPECT_EQ(Names(Children(spline)), std::vector<String>{"child"});
    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(spline->GetPointR()[1], Vector(5, 5, 5));
}

TEST(HostUndo, AGroupIsOneStepAndANewStepEndsWhatCouldBeRedone)
{
    BaseDocument doc;
    BaseObject* op = Append(doc, NewNull("op"), nullptr);
    BaseContainer* bc = op->GetDataInstance();
    // bc is kept over the undos below, so this also relies on the container being restored in
    // place rather than replaced by a new one.
    const auto value = [bc] { return bc->GetInt32(1); };

    // Two records of one object in a group: undo goes back to the first state, redo to the
    // last.
    ASSERT_TRUE(doc.StartUndo());
    // The value runs 0, 1, 2 in the group and becomes 3 in the step after it. Both records of the
    // group are of the same object, so its undo must end at the 0 of the first, not at the 1 of
    // the second.
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, op));
    bc->SetInt32(1, 1);
    ASSERT_TRUE(doc.StartUndo()) << "groups nest";
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, op));
    bc->SetInt32(1, 2);
    ASSERT_TRUE(doc.EndUndo());
    EXPECT_FALSE(doc.DoUndo()) << "not while the group is open";
    ASSERT_TRUE(doc.EndUndo());
    EXPECT_FALSE(doc.EndUndo()) << "no group is open";

    // A group without records is no step; a record outside a group is one.
    ASSERT_TRUE(doc.StartUndo());
    // Were this empty group a step, the second undo below would use it up and still read 2 instead
    // of 0.
    ASSERT_TRUE(doc.EndUndo());
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, op));
    bc->SetInt32(1, 3);

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(value(), 2);
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(value(), 0);
    EXPECT_FALSE(doc.DoUndo());
    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(value(), 2);

    // Recorded at value 2, with the step to 3 waiting to be redone. The new record drops that
    // step, and its own undo returns from 4 to 2.
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, op));
    bc->SetInt32(1, 4);
    EXPECT_FALSE(doc.DoRedo()) << "the new step ended the redo of 3";
    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(value(), 2);
}

TEST(HostUndo, RecordsThatCannotBeMadeAreRefused)
{
    BaseDocument doc, other;
    BaseObject* op = Append(doc, NewNull("op"), nullptr);
    BaseObject* elsewhere = Append(other, NewNull("elsewhere"), nullptr);
    const ObjectPtr loose(NewNull("loose"));
    BaseTag* tag = op->MakeTag(Tphong);
    ASSERT_NE(tag, nullptr);

    // Refused in turn: no object, an object in no document, one in another document, a type number
    // that is not taken, and a tag given to two types that work on objects.
    EXPECT_FALSE(doc.AddUndo(UNDOTYPE_CHANGE, nullptr));
    EXPECT_FALSE(doc.AddUndo(UNDOTYPE_CHANGE, loose.get()));
    EXPECT_FALSE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, elsewhere));
    EXPECT_FALSE(doc.AddUndo(41, op));
    EXPECT_FALSE(doc.AddUndo(UNDOTYPE_CHANGE, tag)) << "a tag has no children to record";
    EXPECT_FALSE(doc.AddUndo(UNDOTYPE_NEWOBJ, tag));
    // Lets the first allocation fail, so the copy for the record cannot be made; the 0 below ends
    // this before the rest of the test.
    HostFailAllocationAt(1);
    EXPECT_FALSE(doc.AddUndo(UNDOTYPE_CHANGE, op)) << "no memory for the copy";
    HostFailAllocationAt(0);
    EXPECT_FALSE(doc.DoUndo()) << "nothing was recorded";

    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE_SMALL, tag));
    tag->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, 1.0);
    ASSERT_TRUE(doc.DoUndo());
    // The key was absent before the record, so the undo has to remove it and not leave a zero
    // behind.
    EXPECT_FALSE(tag->GetDataInstance()->Contains(PHONGTAG_PHONG_ANGLE));
}

class UndoCacheTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kCountingGenerator, "Counting generator", OBJECT_GENERATOR,
                                    CountingGenerator::Alloc));
    }
    void TearDown() override { ClearPluginRegistry(); }

    // A member of the fixture, so it is built before SetUp runs and destroyed after TearDown has
    // cleared the registry.
    TestObjectTypes types_{"Oundotest"};
};

TEST_F(UndoCacheTest, AnUndoneChangeRebuildsTheCacheAndBringsBackThePluginData)
{
    BaseDocument doc;
    BaseObject* generator = Append(doc, BaseObject::Alloc(kCountingGenerator), nullptr);
    ASSERT_NE(generator, nullptr);
    for (const char* name : {"one", "two", "three"})
        Append(doc, NewNull(name), generator);
    generator->GetNodeData<CountingGenerator>()->member = 1;
    HostEvaluateDocument(&doc);
    ASSERT_EQ(static_cast<PolygonObject*>(generator->GetCache())->GetPointCount(), 3);

    ASSERT_TRUE(doc.StartUndo());
    ASSERT_TRUE(doc.AddUndo(UNDOTYPE_CHANGE, generator));
    ASSERT_TRUE(doc.EndUndo());
    BaseObject* last = generator->GetDownLast();
    BaseObject::Free(last);
    generator->GetNodeData<CountingGenerator>()->member = 2;
    HostEvaluateDocument(&doc);
    ASSERT_EQ(static_cast<PolygonObject*>(generator->GetCache())->GetPointCount(), 2);

    ASSERT_TRUE(doc.DoUndo());
    EXPECT_EQ(generator->GetNodeData<CountingGenerator>()->member, 1);
    // Read after the undo, because the undo sets the counter back with the container. The next
    // evaluation must add exactly one build: none would mean that the two-point cache was kept.
    const Int32 builds = generator->GetDataInstance()->GetInt32(kBuildCount);
    HostEvaluateDocument(&doc);
    EXPECT_EQ(generator->GetDataInstance()->GetInt32(kBuildCount), builds + 1);
    EXPECT_EQ(static_cast<PolygonObject*>(generator->GetCache())->GetPointCount(), 3);

    ASSERT_TRUE(doc.DoRedo());
    EXPECT_EQ(generator->GetNodeData<CountingGenerator>()->member, 2);
    // The cache must follow the redo as well: keeping the three points of the last evaluation
    // would fail here.
    HostEvaluateDocument(&doc);
    EXPECT_EQ(static_cast<PolygonObject*>(generator->GetCache())->GetPointCount(), 2);
}

} // namespace
