/*
 * Builds spline scenes in the fixture's document for picking around the cursor. The border
 * builders go through Line, which appends each spline after its last sibling, so the object order
 * follows the order of the calls. They keep the results in the four border pointers, which a later
 * builder call overwrites.
 */
#include "pick_scene.h"

#include "spline_through.h"

PickSceneTest::PickSceneTest()
{
    view.SetOrthographic(PROJECTION_TOP, Vector(), 1.0);
}

SplineObject* PickSceneTest::Line(const char* name, const std::vector<Vector>& points,
                                  BaseObject* parent)
{
    return AddNamedSpline(doc, name, points, parent);
}

BaseObject* PickSceneTest::Add(Int32 type, BaseObject* parent)
{
    BaseObject* op = BaseObject::Alloc(type);
    BaseObject* last = parent ? parent->GetDownLast() : nullptr;
    // The insertion needs the predecessor, so the last top-level object is found by walking the
    // siblings; in an empty document it stays null.
    if (!parent)
        for (BaseObject* o = doc.GetFirstObject(); o; o = o->GetNext())
            last = o;
    doc.InsertObject(op, parent, last);
    return op;
}

void PickSceneTest::ClearDocument()
{
    // Ends because freeing an object also takes it out of the document, which makes its successor
    // the first.
    while (BaseObject* op = doc.GetFirstObject())
        BaseObject::Free(op);
}

void PickSceneTest::AddSquare(Bool reverseTop, Bool reverseLeft, Bool longLeft)
{
    top = reverseTop ? Line("top", {{50, 0, 40}, {-50, 0, 40}})
                     : Line("top", {{-50, 0, 40}, {50, 0, 40}});
    right = Line("right", {{40, 0, 50}, {40, 0, -50}});
    bottom = Line("bottom", {{50, 0, -40}, {-50, 0, -40}});
    const Float leftEnd = longLeft ? 250.0 : 50.0;
    left = reverseLeft ? Line("left", {{-40, 0, leftEnd}, {-40, 0, -50}})
                       : Line("left", {{-40, 0, -50}, {-40, 0, leftEnd}});
}

void PickSceneTest::AddTriangle()
{
    // Corners (-60, 40), (60, 40) and (0, -60) in x and z, each border 10 % beyond them.
    top = Line("top", {{-72, 0, 40}, {72, 0, 40}});
    right = Line("right", {{66, 0, 50}, {-6, 0, -70}});
    left = Line("left", {{6, 0, -70}, {-66, 0, 50}});
    bottom = nullptr;
}
