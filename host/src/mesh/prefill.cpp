/*
 * Closes holes in a polygon mesh by giving each one a middle point and a fan of triangles around
 * it. The command lists the sides that have no neighbor, chains them end to start into closed
 * loops, and grows the mesh only once the loops are known. A side is a single number throughout,
 * 4p + k, so 7 is side 3 of polygon 1. OpenSides has to be filled before the loop search, which
 * uses up its taken flags and cursors.
 */
#include "host/mesh/prefill.h"

#include "host/mesh/neighbor.h"

#include "mesh_blocks.h"
#include "mesh_growth.h"
#include "polygon_corners.h"

namespace
{

Bool IsOpen(const PolyInfo& info, Int32 k)
{
    return info.face[k] < 0 && !info.mark[k];
}

// Applies the same test as OpenSides::Fill, so the result is exactly the room that leaving needs;
// the two passes have to change together.
Int64 CountOpenSides(Neighbor& neighbor, Int32 polygonCount)
{
    Int64 count = 0;
    for (Int32 p = 0; p < polygonCount; ++p)
        for (Int32 k = 0; k < 4; ++k)
            count += IsOpen(*neighbor.GetPolyInfo(p), k);
    return count;
}

// The open sides of a mesh (4p + k), and for each point the open sides that leave it, in
// side order, with a cursor past the ones already taken.
struct OpenSides
{
    OpenSides(Int32 pointCount, Int32 polygonCount, Int64 openCount)
        : open(4 * static_cast<Int64>(polygonCount)), taken(4 * static_cast<Int64>(polygonCount)),
          leaving(openCount), start(static_cast<Int64>(pointCount) + 1), cursor(pointCount),
          count(openCount)
    {
    }
    Bool Ready() const { return open.ok && taken.ok && leaving.ok && start.ok && cursor.ok; }
    void Fill(Neighbor& neighbor, const CPolygon* polygons, Int32 pointCount, Int32 polygonCount);
    // The first side leaving point not yet taken, or -1.
    Int64 NextFrom(Int32 point);

    Block<UChar> open;    // per side
    Block<UChar> taken;   // per side
    Block<Int64> leaving; // by point, from start[point]
    Block<Int64> start;   // pointCount + 1
    Block<Int64> cursor;  // per point
    Int64 count;
};

// A counting sort of the open sides by the point they leave. It adds to what start and cursor
// already hold, so both must be zero on entry.
void OpenSides::Fill(Neighbor& neighbor, const CPolygon* polygons, Int32 pointCount,
                     Int32 polygonCount)
{
    for (Int32 p = 0; p < polygonCount; ++p)
        for (Int32 k = 0; k < 4; ++k)
            if (IsOpen(*neighbor.GetPolyInfo(p), k))
            {
                open.data[4 * static_cast<Int64>(p) + k] = 1;
                // Counts go one slot high so that the running sum below turns them into starts.
                // With three points and sides leaving points 0, 0 and 2, start goes from 0, 2, 0,
                // 1 to 0, 2, 2, 3, which leaves point 1 an empty range.
                ++start.data[Corner(polygons[p], k) + 1];
            }
    for (Int32 i = 0; i < pointCount; ++i)
        start.data[i + 1] += start.data[i];
    for (Int64 side = 0; side < 4 * static_cast<Int64>(polygonCount); ++side)
        if (open.data[side])
        {
            const Int32 from = Corner(polygons[side / 4], static_cast<Int32>(side % 4));
            leaving.data[start.data[from] + cursor.data[from]++] = side;
        }
    // Until here a cursor counted the entries placed for its point; NextFrom needs it as a
    // position in leaving.
    for (Int32 i = 0; i < pointCount; ++i)
        cursor.data[i] = start.data[i];
}

Int64 OpenSides::NextFrom(Int32 point)
{
    // A reference, so the cursor stays moved and each taken side is stepped over only once in the
    // whole search. It rests on the side returned, which comes back again unless the caller marks
    // it taken.
    Int64& at = cursor.data[point];
    while (at < start.data[point + 1] && taken.data[leaving.data[at]])
        ++at;
    return at < start.data[point + 1] ? leaving.data[at] : -1;
}

// The loops to fill: their sides one after the other, and where each loop starts.
struct Loops
{
    // Each open side is stored at most once and each loop has at least one, so openSides entries
    // are enough; firsts has one more for the end of the last loop.
    explicit Loops(Int64 openSides) : sides(openSides), firsts(openSides + 1) {}
    Block<Int64> sides;
    Block<Int64> firsts; // loop j is sides[firsts[j]] .. sides[firsts[j + 1] - 1]
    Int64 count = 0;
    Int64 sideCount = 0;
};

Int32 End(const CPolygon* polygons, Int64 side)
{
    return Corner(polygons[side / 4], static_cast<Int32>(side % 4 + 1) % 4);
}

Int32 Start(const CPolygon* polygons, Int64 side)
{
    return Corner(polygons[side / 4], static_cast<Int32>(side % 4));
}

// Chains the open sides into loops, in the order of their first sides, and keeps those that
// close with at least three and at most mostSides sides.
void FindLoops(const CPolygon* polygons, Int64 sideSlots, Float mostSides, OpenSides& open,
               Loops& loops)
{
    loops.firsts.data[0] = 0;
    for (Int64 first = 0; first < sideSlots; ++first)
    {
        if (!open.open.data[first] || open.taken.data[first])
            continue;
        const Int64 begin = loops.sideCount;
        const Int32 home = Start(polygons, first);
        Int64 side = first;
        Bool closed = false;
        // Each pass takes one more side, so the walk ends even if it never gets back to home.
        // Other points may be passed more than once without closing the loop.
        while (side >= 0)
        {
            open.taken.data[side] = 1;
            loops.sides.data[loops.sideCount++] = side;
            const Int32 end = End(polygons, side);
            if (end == home)
            {
                closed = true;
                break;
            }
            side = open.NextFrom(end);
        }
        const Int64 length = loops.sideCount - begin;
        // A rejected chain gives back its room in sides, but its sides stay taken and cannot join
        // a later chain.
        if (closed && length >= 3 && static_cast<Float>(length) <= mostSides)
            loops.firsts.data[++loops.count] = loops.sideCount;
        else
            loops.sideCount = begin;
    }
}

// Appends each loop's middle point and its fan.
void Fill(PolygonObject& mesh, const Loops& loops, Int32 pointCount, Int32 polygonCount)
{
    Vector* points = mesh.GetPointW();
    CPolygon* polygons = mesh.GetPolygonW();
    Int32 next = polygonCount;
    for (Int64 j = 0; j < loops.count; ++j)
    {
        const Int32 middle = static_cast<Int32>(pointCount + j);
        const Int64 begin = loops.firsts.data[j], end = loops.firsts.data[j + 1];
        Vector sum;
        for (Int64 s = begin; s < end; ++s)
            sum += points[Start(polygons, loops.sides.data[s])];
        // At least three sides are certain here, since FindLoops drops shorter loops, so the
        // divisor is never zero.
        points[middle] = sum / static_cast<Float>(end - begin);
        for (Int64 s = begin; s < end; ++s)
        {
            const Int64 side = loops.sides.data[s];
            // End comes before start so that the triangle runs against the polygon it borders and
            // faces the same way: a side from 5 to 6 gives 6, 5, middle. Writing begins at
            // polygonCount, so the polygons that End and Start read stay as they were.
            polygons[next++] = CPolygon(End(polygons, side), Start(polygons, side), middle);
        }
    }
}

} // namespace

Bool RunPrefillCommand(ModelingCommandData& data)
{
    if (data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Float mostSides = data.bc ? data.bc->GetFloat(MDATA_PREFILL_SIDES) : 0.0;
    if (!(mostSides >= 3.0)) // also NaN: no loop is that small
        return true;
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();
    const CPolygon* polygons = mesh.GetPolygonR();

    Neighbor neighbor;
    if (!neighbor.Init(pointCount, polygons, polygonCount))
        return false;
    OpenSides open(pointCount, polygonCount, CountOpenSides(neighbor, polygonCount));
    if (!open.Ready())
        return false;
    open.Fill(neighbor, polygons, pointCount, polygonCount);
    Loops loops(open.count);
    if (!loops.sides.ok || !loops.firsts.ok)
        return false;
    FindLoops(polygons, 4 * static_cast<Int64>(polygonCount), mostSides, open, loops);
    if (loops.count == 0)
        return true;
    // One new point per loop and one triangle per side: a single loop of four sides adds one point
    // and four polygons.
    if (!GrowMesh(mesh, pointCount + loops.count, polygonCount + loops.sideCount))
        return false;
    Fill(mesh, loops, pointCount, polygonCount);
    return true;
}
