// What a patch build found, gathered while it runs and written to the patch object in one
// step at its end, whatever the outcome: what was found before a failure is written too,
// and the border count and layout flag read 0 unless the build succeeded.
#pragma once

#include "corvella/grid.h"

#include "host/host.h"

// One border: where it lies on its spline, the range a consumed hint gives it, and its
// spline's measures. Each group of fields holds only when the flag before it is set; start
// and end are written with the measures.
struct BorderResult
{
    Bool reached = false;  // the build got to this border
    Float start = 0.0;     // 3000 + 8k: where the border starts (from 0 on)
    Float end = 0.0;       // 3001 + 8k
    Bool hintUsed = false; // its hint is consumed and gives its range:
    ParamRange range = {0.0, 0.0};
    Bool measured = false;     // its spline's point count and length:
    Int32 pointCount = 0;      // 3002 + 8k
    Int32 length = 0;          // 3003 + 8k: the length times 100, truncated
    Bool hasEndPoints = false; // its spline's first, second and last points, global:
    Vector firstPoint;         // 3004 + 8k
    Vector secondPoint;        // 3005 + 8k
    Vector lastPoint;          // 3006 + 8k
};

struct PatchResults
{
    Int32 borderCount = 0;         // 4000: 3 or 4 after a successful build, else 0
    Bool quadLayout = false;       // 4003: the mesh is all quads
    Bool subdivisionsRead = false; // the subdivisions the build used:
    Int32 usedU = 0;               // 4001
    Int32 usedV = 0;               // 4002
    BorderResult borders[4];
    Int32 cornerCount = 0; // 3 or 4 once the corners are known (0 before):
    Vector corners[4];     // 4010 on; three corners repeat C as D
    Vector centre;         // 4005
};

// How a build turns the found parameters of a hinted border into its range.
enum class HintRangeStyle
{
    Exact,   // the found parameters as they are
    Widened, // widened by 0.01 at both ends, kept within 0 to 1
};

// Records borders 0 to count - 1 (count 3 or 4) in found: the parameters found by the grid (shifted
// into [0, ...) when negative), the range a hint gives, the spline's point count and length, and
// its first, second and last points by the global matrix of the patch object's child of the same
// place. Error 5 when the length data cannot be allocated, error 6 when it cannot measure a
// border's spline; false without a code when the patch object has fewer than count children. What
// was recorded before a failure stays.
Bool MeasureBorders(const BaseObject* patch, const PatchSide* sides, const Float* starts,
                    const Float* ends, Int32 count, HintRangeStyle style, PatchResults& found,
                    Int32& error);

// Writes what found holds into the patch object's container: the border count and layout
// flag, the subdivisions, each reached border's results (a used hint reads -1, -1, 0, 0
// afterwards and the range takes the found parameters), and with the corners the edges
// from each corner to the next (from 4015 on; three corners leave 4018 as it was and set the
// point count of a fourth border to 0), the normal (4006: unit(AB x AC) scaled by
// (|AB| + |AC|) / 4) and the centre.
void WritePatchResults(BaseContainer& bc, const PatchResults& found);

// The border count of the last build as stored (4000): 3 or 4 after a successful build. Any
// other value counts as no build and reads 0, so that no reader loops over more borders than
// a patch has.
Int32 ReadBorderCount(const BaseContainer& bc);
