/*
 * Builds a document whose null object carries splines, and reads their points back through the
 * collected list. Add the splines first, then call Collect; Vertex indexes what Collect found.
 */
#include "cage_network.h"

#include "spline_through.h"

#include "cage/used_splines.h"

#include <gtest/gtest.h>

CageNetwork::CageNetwork() : doc(BaseDocument::Alloc()), cage(BaseObject::Alloc(Onull))
{
    doc->InsertObject(cage, nullptr, nullptr);
}

CageNetwork::~CageNetwork()
{
    // The records point at splines that doc owns, so they go first.
    splines.Clear();
    BaseDocument::Free(doc);
}

SplineObject* CageNetwork::Add(const std::vector<Vector>& points, SPLINETYPE type, Bool closed)
{
    SplineObject* spline = AllocSplineThrough(points, type);
    spline->SetClosed(closed);
    spline->Message(MSG_UPDATE);
    doc->InsertObject(spline, cage, cage->GetDownLast());
    return spline;
}

void CageNetwork::Collect()
{
    ASSERT_TRUE(CollectSplines(cage, splines));
}

Vector CageNetwork::Vertex(Int32 i, Int32 j) const
{
    const SplineObject* spline = splines[i].spline;
    return spline->GetMg() * spline->GetPointR()[j];
}
