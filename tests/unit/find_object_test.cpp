// FindObjectOfType: a pre-order walk of a subtree and, on request, of the following siblings'.
#include "multipatch/find_object.h"

#include "host_ptrs.h"

#include <gtest/gtest.h>

namespace
{

// root
//   a (Null)
//     b (polygon)
//       c (spline)
//     d (spline)
//       e (polygon)
//     f (Null)
//       g (Instance)
//   h (spline)
struct Tree
{
    // Owns the whole tree. The members below must stay in this order, because they are initialised
    // as declared and each needs its parent to exist already.
    ObjectPtr root{BaseObject::Alloc(Onull)};
    BaseObject* a = Add(Onull, root.get());
    BaseObject* b = Add(Opolygon, a);
    BaseObject* c = Add(Ospline, b);
    BaseObject* d = Add(Ospline, a);
    BaseObject* e = Add(Opolygon, d);
    BaseObject* f = Add(Onull, a);
    BaseObject* g = Add(Oinstance, f);
    BaseObject* h = Add(Ospline, root.get());

    static BaseObject* Add(Int32 type, BaseObject* parent)
    {
        // Polygon and spline objects are made through their own classes, empty, since the search
        // is tested on types and positions alone.
        BaseObject* op = type == Opolygon  ? PolygonObject::Alloc(0, 0)
                         : type == Ospline ? SplineObject::Alloc(0, SPLINETYPE::LINEAR)
                                           : BaseObject::Alloc(type);
        // Appending keeps the order of the calls, so a's children are b, d, f as drawn; inserting
        // at the front would reverse the siblings.
        op->InsertUnderLast(parent);
        return op;
    }
};

} // namespace

TEST(FindObjectOfType, WalksDepthFirstInPreOrderAndOnlyForwardThroughSiblings)
{
    Tree t;
    // The search only reads, so all rows share one tree. Starting at b with siblings, a search for
    // a Null passes b, c, d and e before it reaches f. Starting at e, it never gets to the spline
    // h, which follows an ancestor.
    const struct
    {
        const char* what;
        BaseObject* node;
        Int32 type;
        Bool siblings;
        BaseObject* found;
    } cases[] = {
        {"the node itself first", t.a, Onull, false, t.a},
        {"a grandchild before a later child", t.a, Ospline, false, t.c},
        {"a child before its own child", t.a, Opolygon, false, t.b},
        {"a child's subtree before the next child", t.d, Opolygon, false, t.e},
        {"nothing beyond the subtree without siblings", t.d, Onull, false, nullptr},
        {"the node's subtree before its siblings", t.b, Ospline, true, t.c},
        {"a following sibling", t.b, Onull, true, t.f},
        {"a following sibling's child", t.b, Oinstance, true, t.g},
        {"never an earlier sibling", t.f, Opolygon, true, nullptr},
        {"never the parent's following siblings", t.e, Ospline, true, nullptr},
        {"no match at all", t.a, 12345, true, nullptr},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FindObjectOfType(row.node, row.type, row.siblings), row.found) << row.what;
}

// A null start is valid input and simply has no match, even with siblings requested.
TEST(FindObjectOfType, NoNodeFindsNothing)
{
    EXPECT_EQ(FindObjectOfType(nullptr, Onull, true), nullptr);
}
