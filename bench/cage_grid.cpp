/*
 * Builds a document with a grid of jittered splines and keeps a copy of every vertex, so that a
 * benchmark can undo what a joint search moved. The constructor fills the splines through the same
 * routine that later resets them, and only then collects them into records.
 */
#include "cage_grid.h"

#include "cage/used_splines.h"

#include <cmath>
#include <random>

CageGrid::CageGrid(Int32 n) : doc(BaseDocument::Alloc()), cage(BaseObject::Alloc(Onull))
{
    if (!doc || !cage)
        return;
    doc->InsertObject(cage, nullptr, nullptr);
    // The fixed seed makes every construction draw the same sequence of offsets.
    std::mt19937 random(20);
    // Up to a third of the tolerance in length: each coordinate within tol / (3 sqrt 3).
    const Float jitter = kCageGridTolerance / (3.0 * std::sqrt(3.0));
    std::uniform_real_distribution<Float> offset(-jitter, jitter);
    for (Int32 direction = 0; direction < 2; ++direction)
        for (Int32 line = 0; line < n; ++line)
        {
            SplineObject* spline = SplineObject::Alloc(n, SPLINETYPE::CUBIC);
            if (!spline)
                return;
            std::vector<Vector> points;
            for (Int32 k = 0; k < n; ++k)
            {
                const Vector at = direction == 0 ? Vector(10.0 * k, 10.0 * line, 0.0)
                                                 : Vector(10.0 * line, 10.0 * k, 0.0);
                points.push_back(at + Vector(offset(random), offset(random), offset(random)));
            }
            // Stored in the order of the children, because Restore() pairs the two by position.
            points_.push_back(points);
            doc->InsertObject(spline, cage, cage->GetDownLast());
        }
    Restore();
    ready_ = CollectSplines(cage, splines);
}

CageGrid::~CageGrid()
{
    // The records refer to splines that the document holds, so they go first.
    splines.Clear();
    BaseDocument::Free(doc);
}

void CageGrid::Restore()
{
    size_t i = 0;
    for (BaseObject* child = cage->GetDown(); child; child = child->GetNext(), ++i)
    {
        SplineObject* spline = static_cast<SplineObject*>(child);
        for (size_t k = 0; k < points_[i].size(); ++k)
            spline->GetPointW()[k] = points_[i][k];
        spline->Message(MSG_UPDATE);
    }
}
