// The preview of the patch that the select tool's picks would give: its mesh, built from the
// picked borders by the patch grid builders, and its drawing.
#pragma once

#include "corvella/grid.h"

#include "host/host.h"

// The preview's layout as the patch tool settings give it, read once per drawing.
struct PreviewLayout
{
    Int32 u;
    Int32 v;
    Bool threeQuads; // three borders as three quad regions; only for an even u
};

// The layout of PatchToolSettings: its subdivisions, and its three-quad option when U is even.
PreviewLayout ReadPreviewLayout();

// The point and polygon counts of the preview of borderCount (3 or 4) borders, in 64 bits;
// both 0 when the layout gives none (a subdivision below 1).
struct PreviewSize
{
    Int64 points;
    Int64 polygons;
};
PreviewSize MeasurePreview(Int32 borderCount, const PreviewLayout& layout);

// The preview mesh of sides[0] to sides[borderCount - 1] (3 or 4 borders with splines) in
// global space, which the caller frees; null when it cannot be allocated (also for counts
// beyond Int32) or the layout gives none, and centre is then left alone. Otherwise centre
// becomes the preview's centre, the mean of its corners (three regions: the point where they
// meet), also when the build failed, and complete tells whether the builder made every polygon.
PolygonObject* BuildPreview(PatchSide sides[4], Int32 borderCount, const PreviewLayout& layout,
                            Vector& centre, Bool& complete);

// Builds the preview of the borders and, when it is complete, draws it in the preview colour
// (117, 218, 169) / 255 with its polygon edges and both faces; then sets bd's pen to the light
// red of the picked points' handles, (1, 84/255, 84/255). centre as BuildPreview writes it.
void DrawPatchPreview(BaseDraw* bd, BaseDrawHelp* bh, PatchSide sides[4], Int32 borderCount,
                      const PreviewLayout& layout, Vector& centre);
