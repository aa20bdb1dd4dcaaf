#include "corvella/patch_split.h"

#include "corvella/border_loop.h"
#include "corvella/build_results.h"
#include "corvella/corvella_ids.h"
#include "corvella/host_blocks.h"
#include "corvella/instances.h"

#include <algorithm>
#include <cassert>

namespace
{

// What the split reads of the patch: its layout and the line to cut along.
struct SplitLine
{
    Int32 borders = 0;     // 3 or 4
    Bool alongRow = false; // direction other than 0
    Int32 index = 1;       // k, at least 1
    Int32 u = 0;
    Int32 v = 0;
};

// The generated polygon object of patch when it holds the points of line's layout: (U+1)(V+1)
// for four borders, (U+1)(U+2)/2 in triangle rows for three; else null.
const PolygonObject* GeneratedGrid(const BaseObject* patch, const SplitLine& line)
{
    const BaseObject* cache = patch->GetCache();
    if (!cache || cache->GetType() != Opolygon)
        return nullptr;
    const PolygonObject* grid = static_cast<const PolygonObject*>(cache);
    const Int64 u = line.u;
    const Int64 expected =
        line.borders == 4 ? (u + 1) * (static_cast<Int64>(line.v) + 1) : (u + 1) * (u + 2) / 2;
    return expected > 0 && grid->GetPointCount() == expected ? grid : nullptr;
}

// Whether the line lies inside the grid: below the subdivisions across it.
Bool LineInGrid(const SplitLine& line)
{
    const Int32 across = line.borders == 4 && line.alongRow ? line.v : line.u;
    return line.index <= static_cast<Int64>(across) - 1;
}

// The number of points on the line.
Int32 LinePointCount(const SplitLine& line)
{
    if (line.borders == 4)
        return line.alongRow ? line.u + 1 : line.v + 1;
    return line.alongRow ? line.u - line.index + 1 : line.index + 1;
}

// The index of grid point (row, column) in the builders' layout.
Int64 GridIndex(const SplitLine& line, Int64 row, Int64 column)
{
    const Int64 rowLength = static_cast<Int64>(line.u) + 1;
    if (line.borders == 4)
        return row * rowLength + column;
    return row * rowLength - row * (row - 1) / 2 + column;
}

// The grid index of point j of the line.
Int64 LinePointIndex(const SplitLine& line, Int32 j)
{
    const Int32 k = line.index;
    if (line.borders == 4)
        return line.alongRow ? GridIndex(line, k, j) : GridIndex(line, j, k);
    return line.alongRow ? GridIndex(line, line.u - k - j, k) : GridIndex(line, k - j, j);
}

// The line's points in global space.
void TakeLinePoints(const PolygonObject& grid, const Matrix& mg, const SplitLine& line,
                    Vector* points, Int32 count)
{
    const Vector* gridPoints = grid.GetPointR();
    for (Int32 j = 0; j < count; ++j)
        points[j] = mg * gridPoints[LinePointIndex(line, j)];
}

// In patch, the second border child (down a column) or the third (along a row) gives way to an
// Instance of spline.
Bool ReplacePatchBorder(BaseDocument* doc, BaseObject* patch, BaseObject* spline,
                        const SplitLine& line)
{
    BaseObject* predecessor = patch->GetDown();
    if (line.alongRow && predecessor)
        predecessor = predecessor->GetNext();
    BaseObject* replaced = predecessor ? predecessor->GetNext() : nullptr;
    if (!replaced)
        return false;
    replaced->Remove();
    BaseObject::Free(replaced);
    return CreateInstanceOf(doc, patch, predecessor, spline) != nullptr;
}

// In the copy, an Instance of spline takes the place of the last border (four borders, down a
// column) or the first (along a row), or joins three borders as the first (down a column) or
// the second (along a row).
Bool GiveCopyTheSplitBorder(BaseDocument* doc, BaseObject* copy, BaseObject* spline,
                            const SplitLine& line)
{
    if (line.borders == 4)
    {
        BaseObject* replaced = line.alongRow ? copy->GetDown() : copy->GetDownLast();
        if (!replaced)
            return false;
        replaced->Remove();
        BaseObject::Free(replaced);
        BaseObject* predecessor = line.alongRow ? nullptr : copy->GetDownLast();
        return CreateInstanceOf(doc, copy, predecessor, spline) != nullptr;
    }
    BaseObject* predecessor = nullptr;
    if (line.alongRow)
    {
        predecessor = copy->GetDown();
        if (!predecessor)
            return false;
    }
    return CreateInstanceOf(doc, copy, predecessor, spline) != nullptr;
}

// Each half gets its part of the subdivisions; answers the fraction f at which the UV corners
// divide.
Float DivideSubdivisions(BaseContainer& own, BaseContainer& copy, const SplitLine& line)
{
    const Int32 k = line.index;
    if (line.borders == 4 && !line.alongRow)
    {
        own.SetInt32(PATCH_SUBDIV_U, k);
        copy.SetInt32(PATCH_SUBDIV_U, line.u - k);
        return static_cast<Float>(k) / line.u;
    }
    if (line.borders == 4)
    {
        own.SetInt32(PATCH_SUBDIV_V, k);
        copy.SetInt32(PATCH_SUBDIV_V, line.v - k);
        return static_cast<Float>(k) / line.v;
    }
    own.SetInt32(PATCH_SUBDIV_U, line.alongRow ? line.u - k : k);
    copy.SetInt32(PATCH_SUBDIV_U, k);
    copy.SetInt32(PATCH_SUBDIV_V, line.u - k);
    return static_cast<Float>(k) / line.u;
}

struct Uv
{
    Float u = 0.0;
    Float v = 0.0;
};

enum Corner : Int32
{
    kA = 0,
    kB = 1,
    kC = 2,
    kD = 3,
};

Uv GetUv(const BaseContainer& bc, Int32 corner)
{
    return {bc.GetFloat(PATCH_UV_A_U + 2 * corner), bc.GetFloat(PATCH_UV_A_V + 2 * corner)};
}

void SetUv(BaseContainer& bc, Int32 corner, const Uv& uv)
{
    bc.SetFloat(PATCH_UV_A_U + 2 * corner, uv.u);
    bc.SetFloat(PATCH_UV_A_V + 2 * corner, uv.v);
}

Uv Lerp(const Uv& from, const Uv& to, Float t)
{
    return {from.u + (to.u - from.u) * t, from.v + (to.v - from.v) * t};
}

// The UV corners divided at the line, from the patch's corners before the split (which the
// copy holds too).
void DivideUvCorners(BaseContainer& own, BaseContainer& copy, const SplitLine& line, Float f)
{
    const Uv a = GetUv(own, kA);
    const Uv b = GetUv(own, kB);
    const Uv c = GetUv(own, kC);
    const Uv d = GetUv(own, kD);
    if (line.borders == 4 && !line.alongRow)
    {
        SetUv(own, kB, Lerp(a, b, f));
        SetUv(own, kC, Lerp(d, c, f));
        SetUv(copy, kA, Lerp(a, b, f));
        SetUv(copy, kD, Lerp(d, c, f));
    }
    else if (line.borders == 4)
    {
        SetUv(own, kD, Lerp(a, d, f));
        SetUv(own, kC, Lerp(b, c, f));
        SetUv(copy, kA, Lerp(a, d, f));
        SetUv(copy, kB, Lerp(b, c, f));
    }
    else if (!line.alongRow)
    {
        SetUv(own, kB, Lerp(a, b, f));
        SetUv(own, kC, Lerp(a, c, f));
        SetUv(own, kD, Lerp(a, c, f));
        SetUv(copy, kA, Lerp(a, c, f));
        SetUv(copy, kB, Lerp(a, b, f));
        SetUv(copy, kC, b);
        SetUv(copy, kD, c);
    }
    else
    {
        SetUv(own, kA, Lerp(a, b, f));
        SetUv(own, kC, Lerp(b, c, 1.0 - f));
        SetUv(own, kD, Lerp(b, c, 1.0 - f));
        SetUv(copy, kB, Lerp(a, b, f));
        SetUv(copy, kC, Lerp(b, c, 1.0 - f));
        SetUv(copy, kD, c);
    }
}

void SetFullRange(BaseContainer& bc, Int32 border)
{
    bc.SetFloat(PatchRangeStartId(border), 0.0);
    bc.SetFloat(PatchRangeEndId(border), 1.0);
}

// The borders that hold the spline take their whole length. In a three-border copy the
// borders behind the new one moved one place on, and their data moves with them.
void SetSplitRanges(BaseContainer& own, BaseContainer& copy, const SplitLine& line)
{
    SetFullRange(own, line.alongRow ? 2 : 1);
    Int32 copyBorder = 0;
    if (line.borders == 4)
        copyBorder = line.alongRow ? 0 : 3;
    else
    {
        copyBorder = line.alongRow ? 1 : 0;
        RotateBorderData(copy, copyBorder, 3);
    }
    SetFullRange(copy, copyBorder);
}

} // namespace

SplineObject* MakeSplitSpline(BaseDocument* doc, const Vector* points, Int32 count,
                              const String& name)
{
    assert(doc && points && count >= 1);
    SplineObject* spline = SplineObject::Alloc(count, SPLINETYPE::BEZIER);
    if (!spline)
        return nullptr;
    spline->GetDataInstance()->SetBool(SPLINEOBJECT_CLOSED, false);
    spline->GetSegmentW()[0] = Segment{count, false};
    std::copy(points, points + count, spline->GetPointW());
    spline->SetName(name);
    doc->InsertObject(spline, nullptr, nullptr, false);
    spline->Message(MSG_UPDATE);
    return spline;
}

Bool SplitPatch(BaseDocument* doc, BaseObject* patch, BaseContainer& bc)
{
    assert(doc && patch);
    SplitLine line;
    line.borders = ReadBorderCount(bc);
    if (line.borders == 0)
        return false;
    line.alongRow = bc.GetInt32(PATCH_SPLIT_DIRECTION) != 0;
    line.index = std::max<Int32>(1, bc.GetInt32(PATCH_SPLIT_INDEX));
    line.u = bc.GetInt32(PATCH_SUBDIV_U);
    line.v = bc.GetInt32(PATCH_SUBDIV_V);

    const PolygonObject* grid = GeneratedGrid(patch, line);
    if (!grid || !LineInGrid(line))
        return false;
    const Int32 count = LinePointCount(line);
    const HostBlock<Vector> points = AllocHostBlock<Vector>(count);
    if (!points)
        return false;
    TakeLinePoints(*grid, patch->GetMg(), line, points.get(), count);

    SplineObject* spline =
        MakeSplitSpline(doc, points.get(), count, patch->GetName() + String("_s"));
    if (!spline)
        return false;
    doc->AddUndo(UNDOTYPE_NEWOBJ, spline);

    BaseObject* copy = static_cast<BaseObject*>(patch->GetClone(COPYFLAGS_NONE));
    if (!copy)
        return false;
    doc->InsertObject(copy, nullptr, patch, true);
    doc->AddUndo(UNDOTYPE_NEWOBJ, copy);

    if (!ReplacePatchBorder(doc, patch, spline, line) ||
        !GiveCopyTheSplitBorder(doc, copy, spline, line))
        return false;
    BaseContainer& copyBc = *copy->GetDataInstance();
    const Float f = DivideSubdivisions(bc, copyBc, line);
    DivideUvCorners(bc, copyBc, line, f);
    SetSplitRanges(bc, copyBc, line);
    return true;
}
