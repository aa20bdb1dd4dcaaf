/*
 * Sets up a document with one cage object and acts on it as a user would. The constructor inserts
 * the cage, the Add methods append updated splines below it, and Press and MovePoint pass changes
 * on as messages.
 */
#include "cage_scene.h"

#include "spline_through.h"

#include "main/plugin_ids.h"

CageSceneTest::CageSceneTest()
{
    cage = BaseObject::Alloc(ID_SPLINECAGE_OBJECT);
    if (cage)
        doc.InsertObject(cage, nullptr, nullptr);
    // Discards the events raised during setup, so a test sees only its own.
    HostTakeEvents();
}

CageSceneTest::~CageSceneTest()
{
    HostTakeEvents();
}

SplineObject* CageSceneTest::AddSpline(const std::vector<Vector>& points, SPLINETYPE type,
                                       BaseObject* parent)
{
    SplineObject* spline = AllocSplineThrough(points, type);
    spline->Message(MSG_UPDATE);
    BaseObject* under = parent ? parent : cage;
    // Inserting after the last child keeps the splines in the order of the calls.
    doc.InsertObject(spline, under, under->GetDownLast());
    return spline;
}

void CageSceneTest::AddSquare()
{
    AddSpline({Vector(0, 0, 0), Vector(100, 0, 0)});
    AddSpline({Vector(0, 0, 100), Vector(100, 0, 100)});
    AddSpline({Vector(0, 0, 0), Vector(0, 0, 100)});
    AddSpline({Vector(100, 0, 0), Vector(100, 0, 100)});
}

void CageSceneTest::AddTwoSquares()
{
    AddSpline({Vector(0, 0, 0), Vector(100, 0, 0), Vector(200, 0, 0)});
    AddSpline({Vector(0, 0, 100), Vector(100, 0, 100), Vector(200, 0, 100)});
    AddSpline({Vector(0, 0, 0), Vector(0, 0, 100)});
    AddSpline({Vector(100, 0, 0), Vector(100, 0, 100)});
    AddSpline({Vector(200, 0, 0), Vector(200, 0, 100)});
}

void CageSceneTest::Press(Int32 button)
{
    DescriptionCommand command;
    command._descId = DescID(DescLevel(button, DTYPE_BUTTON, 0));
    cage->Message(MSG_DESCRIPTION_COMMAND, &command);
}

Vector CageSceneTest::Point(const SplineObject* spline, Int32 i)
{
    return spline->GetMg() * spline->GetPointR()[i];
}

void CageSceneTest::MovePoint(SplineObject* spline, Int32 i, const Vector& to)
{
    doc.SetActiveObject(spline);
    // to is in the spline's own space, whereas Point returns global positions.
    spline->GetPointW()[i] = to;
    spline->Message(MSG_UPDATE);
}
