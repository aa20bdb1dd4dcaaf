// The extent of what a document shows, for framing a view on it.
#pragma once

#include "host/scene/document.h"

struct SceneBounds
{
    Vector min, max;
    bool empty = true;

    // Grows the box to hold p; a point with a non-finite coordinate is left out.
    void Add(const Vector& p);
    Vector Centre() const { return (min + max) * 0.5; }
    // Half the box's diagonal: the radius of a sphere about the centre that holds the box.
    Float Radius() const { return (max - min).GetLength() * 0.5; }
};

// The box of every point in global space of the document's spline and polygon objects and of
// its generators' caches (the caches as evaluated last; their own children included). Empty
// for a document without points.
SceneBounds ComputeSceneBounds(const BaseDocument& doc);
