// The stand-in host's links between objects.
#include "host/host.h"

#include <gtest/gtest.h>

TEST(HostLinks, ResolveOnlyInTheTargetsDocumentWhileItLives)
{
    // Two documents are needed to show that a link is resolved against the document it is asked
    // for: the object lives in doc, so other does not find it, and neither does a lookup without a
    // document.
    BaseDocument doc, other;
    BaseObject* target = BaseObject::Alloc(Onull);
    doc.InsertObject(target, nullptr, nullptr);
    BaseContainer bc;
    bc.SetLink(1001, target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), target);
    EXPECT_EQ(bc.GetObjectLink(1001, &other), nullptr);
    EXPECT_EQ(bc.GetObjectLink(1001, nullptr), nullptr);
    BaseObject::Free(target);
    // The container still holds the link after the object is gone. The lookup has to give null and
    // not the old pointer, which would point to freed memory.
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), nullptr);
}

TEST(HostLinks, HoldTheObjectItselfNotAnEqualOne)
{
    BaseDocument doc;
    BaseObject* target = BaseObject::Alloc(Onull);
    target->SetName("twin");
    doc.InsertObject(target, nullptr, nullptr);
    // The clone has the type and the name of the target and lives in the same document. It stays
    // there when the target is freed, so a link that searched by name would find it.
    auto* twin = static_cast<BaseObject*>(target->GetClone(COPYFLAGS_NONE));
    doc.InsertObject(twin, nullptr, nullptr);
    BaseContainer bc;
    bc.SetLink(1001, target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), target);
    BaseObject::Free(target);
    EXPECT_EQ(bc.GetObjectLink(1001, &doc), nullptr) << "not the copy of the same name";
}

// A link set over what an id held before (nothing, a number, a vector, another link) holds
// only the new target, in a container and each of its copies on their own.
TEST(HostLinks, ANewTargetReplacesWhateverTheIdHeld)
{
    BaseDocument doc;
    BaseObject* first = BaseObject::Alloc(Onull);
    BaseObject* second = BaseObject::Alloc(Onull);
    doc.InsertObject(first, nullptr, nullptr);
    doc.InsertObject(second, nullptr, nullptr);
    BaseContainer bc;
    bc.SetInt32(2, 5);
    bc.SetVector(3, Vector(1, 2, 3));
    bc.SetLink(4, first);
    BaseLink toSecond;
    toSecond.SetLink(second);
    // The ids stand for the four starting states: 1 holds nothing, 2 a number, 3 a vector and 4 a
    // link to the first object.
    for (const Int32 id : {1, 2, 3, 4})
    {
        // The copy is taken before the change. In the round for id 4 it must still lead to the
        // first object, which it would not if the two containers shared their entries.
        const BaseContainer before = bc;
        bc.SetLink(id, second);
        EXPECT_EQ(bc.GetObjectLink(id, &doc), second) << id;
        EXPECT_EQ(bc.GetData(id), GeData(toSecond)) << id;
        // Reading an entry as another type gives the default that was passed. A result of 5 for id
        // 2, or of (1, 2, 3) for id 3, would mean that the old value had survived.
        EXPECT_EQ(bc.GetInt32(id, -1), -1) << id;
        EXPECT_EQ(bc.GetVector(id, Vector(9, 9, 9)), Vector(9, 9, 9)) << id;
        EXPECT_EQ(before.GetObjectLink(4, &doc), first) << "the copy keeps its own link";
        // A link to nothing resolves to null, and the id can take a target again afterwards.
        bc.SetLink(id, nullptr);
        EXPECT_EQ(bc.GetObjectLink(id, &doc), nullptr) << id;
        bc.SetLink(id, second);
    }
    // One entry for each id: setting a link replaces the entry that was there and does not add a
    // second one.
    EXPECT_EQ(bc.GetCount(), 4);
    BaseObject::Free(first);
    BaseObject::Free(second);
}

namespace
{

// Objects of one type with a name, a container entry, a bit, a child and a tag each.
struct CopyPair
{
    // The two objects differ in each part, with other names, container ids, bits and tags, so that
    // a test can tell for each part whether it was copied or kept.
    BaseObject* source = BaseObject::Alloc(Onull);
    BaseObject* dest = BaseObject::Alloc(Onull);
    CopyPair()
    {
        source->SetName("source");
        source->GetDataInstance()->SetFloat(7, 1.5);
        source->SetBit(1);
        BaseObject::Alloc(Onull)->InsertUnder(source);
        source->MakeTag(Tphong);
        dest->SetName("dest");
        dest->GetDataInstance()->SetInt32(8, 3);
        dest->SetBit(2);
        BaseObject* child = BaseObject::Alloc(Onull);
        child->SetName("own child");
        child->InsertUnder(dest);
        dest->MakeVariableTag(Tuvw, 2);
    }
    // Neither object is put into a document, so the pair owns both and frees them.
    ~CopyPair()
    {
        BaseObject::Free(source);
        BaseObject::Free(dest);
    }
};

// Leaves out children, bits and tags, so that only the name and the container are copied.
constexpr Int32 kSettingsOnly = COPYFLAGS_NO_HIERARCHY | COPYFLAGS_NO_BITS | COPYFLAGS_NO_BRANCHES;

} // namespace

TEST(HostCopyTo, CopiesNameAndContainerAndLeavesChildrenTagsAndBits)
{
    // Fixes the number that the three flags make together, so a changed value of one of them shows
    // up here.
    ASSERT_EQ(kSettingsOnly, 148);
    CopyPair pair;
    // Taken before the copy, as only the difference matters: a copy into the container has to
    // count as a change of the object's data.
    const UInt64 dirty = pair.dest->GetDirty(DIRTYFLAGS::DATA);
    ASSERT_TRUE(pair.source->CopyTo(pair.dest, kSettingsOnly));
    EXPECT_EQ(pair.dest->GetName(), String("source"));
    EXPECT_EQ(pair.dest->GetDataInstance()->GetFloat(7), 1.5);
    // Id 8 was set in the target alone. It is gone because the source's container replaces the
    // target's and is not merged into it.
    EXPECT_EQ(pair.dest->GetDataInstance()->GetData(8).GetType(), DA_NIL)
        << "the container as a whole";
    ASSERT_NE(pair.dest->GetDown(), nullptr);
    EXPECT_EQ(pair.dest->GetDown()->GetName(), String("own child"));
    // The source has a child too, so a second child here would mean that it had come along.
    EXPECT_EQ(pair.dest->GetDown()->GetNext(), nullptr);
    EXPECT_NE(pair.dest->GetTag(Tuvw), nullptr);
    EXPECT_EQ(pair.dest->GetTag(Tphong), nullptr);
    EXPECT_TRUE(pair.dest->GetBit(2));
    EXPECT_FALSE(pair.dest->GetBit(1));
    EXPECT_NE(pair.dest->GetDirty(DIRTYFLAGS::DATA), dirty);

    // A new pair, since the first target has already been written to. Without the flag for the
    // bits they are taken over as a whole: bit 1 arrives and the target's own bit 2 is cleared.
    CopyPair withBits;
    ASSERT_TRUE(
        withBits.source->CopyTo(withBits.dest, COPYFLAGS_NO_HIERARCHY | COPYFLAGS_NO_BRANCHES));
    EXPECT_TRUE(withBits.dest->GetBit(1));
    EXPECT_FALSE(withBits.dest->GetBit(2));
}

TEST(HostCopyTo, RefusesOtherTypesItselfAndCopiesWithHierarchyOrBranches)
{
    CopyPair pair;
    BaseObject* mesh = PolygonObject::Alloc(0, 0);
    // The first three cases have valid flags and a target that does not fit. The last two have a
    // fitting target, but each lacks one of the flags that keep children and tags out of the copy.
    struct Case
    {
        const char* name;
        C4DAtom* dest;
        Int32 flags;
    } const cases[] = {
        {"another type", mesh, kSettingsOnly},
        {"itself", pair.source, kSettingsOnly},
        {"no target", nullptr, kSettingsOnly},
        {"with the hierarchy", pair.dest, COPYFLAGS_NO_BITS | COPYFLAGS_NO_BRANCHES},
        {"with the branches", pair.dest, COPYFLAGS_NO_BITS | COPYFLAGS_NO_HIERARCHY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(pair.source->CopyTo(c.dest, c.flags));
    }
    // The name is still the target's own after all the calls, so a refusal comes before the name
    // is written.
    EXPECT_EQ(pair.dest->GetName(), String("dest"));
    // The mesh is not part of the pair and has to be freed on its own.
    BaseObject::Free(mesh);
}
