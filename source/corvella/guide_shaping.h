// Shaping a built patch grid onto a guide object: a spline guide pulls each point within a
// radius toward the nearest point of the spline, with a quadratic falloff; a polygon guide
// moves each point along its normal onto the first guide polygon, in index order, that the
// normal line meets. Rows and columns at the borders can be locked, so that the patch still
// meets its neighbours. All geometry is done in global space.
#pragma once

#include "host/host.h"

// What the shaping reads from the patch object's container (1020 to 1034).
struct GuideSettings
{
    Float strength = 0.0;
    Float radius = 0.0;
    Bool oneSided = false; // a polygon guide is hit only from the side its faces look away from
    Int32 normalMode = 0;  // 1: each point moves along its own vertex normal; else the mean one
    Int32 direction = 0;   // 0 any move, 1 only along the normal, 2 only against it, else none
    Bool lockRowFirst = false;
    Bool lockColLast = false;
    Bool lockColFirst = false;
    Bool lockRowLast = false;
};

GuideSettings ReadGuideSettings(const BaseContainer& bc);

// Moves the grid points (in the patch object's local space) toward guide, in place. The grid
// of u x v quads (v > 0) holds v + 1 rows of u + 1 points; with v = 0 it is the three-border
// grid of n = u: triangle rows (u + 1 rows, row l of u - l + 1 points), or the three quad
// regions when pointCount says so (an even n, 3h(h + 1) + 1 points), each region shaped as its
// own grid with every shared point shaped once. The polygons give the normals.
// A guide that is a Null stands for its first child and an Instance for its link (both need
// doc); one that gives no spline form is used as a polygon guide only when it is a polygon
// object itself. A point that does not move comes back through the global space. When memory
// is short, or the spline guide cannot be measured, the points are left as they are.
void ConformToGuide(const BaseDocument* doc, const BaseObject* patch, BaseObject* guide,
                    const GuideSettings& settings, Vector* points, const CPolygon* polygons,
                    Int32 pointCount, Int32 polygonCount, Int32 u, Int32 v);
