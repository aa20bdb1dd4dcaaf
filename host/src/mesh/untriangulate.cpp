#include "host/mesh/untriangulate.h"

#include "mesh_blocks.h"
#include "mesh_rebuild.h"
#include "polygon_corners.h"

#include <cassert>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{

// Normals at most this far apart count as one plane: the cosine of 0.1 degrees.
const Float kCoplanarCosine = std::cos(0.1 * 3.14159265358979323846 / 180.0);

// The sides of a triangle (c = d): side 2 joins c to itself.
constexpr Int32 kTriangleSides[3] = {0, 1, 3};

Bool IsJoinable(const CPolygon& p)
{
    return p.IsTriangle() && p.a != p.b && p.b != p.c && p.c != p.a;
}

Vector UnitNormal(const Vector* points, const CPolygon& p)
{
    return Cross(points[p.b] - points[p.a], points[p.c] - points[p.a]).GetNormalized();
}

UInt64 SideKey(Int32 start, Int32 end)
{
    return static_cast<UInt64>(static_cast<UInt32>(start)) << 32 | static_cast<UInt32>(end);
}

// The quad of triangle t and the triangle across its side k, whose third corner is s: it
// starts at t's corner a and runs t's way.
CPolygon JoinedQuad(const CPolygon& t, Int32 k, Int32 s)
{
    if (k == 0)
        return CPolygon(t.a, s, t.b, t.c);
    if (k == 1)
        return CPolygon(t.a, t.b, s, t.c);
    return CPolygon(t.a, t.b, t.c, s);
}

// The corner of triangle u that is not on its side from start to end.
Int32 ThirdCorner(const CPolygon& u, Int32 start, Int32 end)
{
    for (const Int32 slot : {0, 1, 2})
        if (Corner(u, slot) != start && Corner(u, slot) != end)
            return slot;
    return 0;
}

Bool IsStrictlyConvex(const Vector* points, const CPolygon& q, const Vector& normal)
{
    for (Int32 k = 0; k < 4; ++k)
    {
        const Vector& p0 = points[Corner(q, k)];
        const Vector& p1 = points[Corner(q, (k + 1) % 4)];
        const Vector& p2 = points[Corner(q, (k + 2) % 4)];
        if (!(Dot(Cross(p1 - p0, p2 - p1), normal) > 0.0))
            return false;
    }
    return true;
}

// A join of two triangles: the lower keeps its place as the quad, the higher goes.
struct Join
{
    Int32 partner; // the other triangle, or -1 when not joined
    Int32 side;    // the lower triangle's shared side
    Int32 third;   // the slot of the higher triangle's corner that the quad gains
};
constexpr Join kNoJoin{-1, 0, 0};

class Joiner
{
  public:
    Joiner(const Vector* points, const CPolygon* polygons, Int32 count, Join* joins)
        : points_(points), polygons_(polygons), count_(count), joins_(joins)
    {
    }

    // Finds every join, in index order.
    void Run()
    {
        for (Int32 i = 0; i < count_; ++i)
            if (IsJoinable(polygons_[i]))
                for (const Int32 k : kTriangleSides)
                    sides_[SideKey(Corner(polygons_[i], k), Corner(polygons_[i], (k + 1) % 4))]
                        .push_back(i);
        for (Int32 i = 0; i < count_; ++i)
            if (IsJoinable(polygons_[i]) && joins_[i].partner < 0)
                JoinLowest(i);
    }

  private:
    void JoinLowest(Int32 i)
    {
        const CPolygon& t = polygons_[i];
        const Vector normal = UnitNormal(points_, t);
        if (normal == Vector())
            return;
        Join best = kNoJoin;
        for (const Int32 k : kTriangleSides)
        {
            const Int32 start = Corner(t, k), end = Corner(t, (k + 1) % 4);
            const auto across = sides_.find(SideKey(end, start));
            if (across == sides_.end())
                continue;
            for (const Int32 j : across->second)
            {
                if (j == i || joins_[j].partner >= 0 || (best.partner >= 0 && j > best.partner))
                    continue;
                const Int32 third = ThirdCorner(polygons_[j], start, end);
                const Vector other = UnitNormal(points_, polygons_[j]);
                const CPolygon quad = JoinedQuad(t, k, Corner(polygons_[j], third));
                if (other == Vector() || Dot(normal, other) < kCoplanarCosine ||
                    !IsStrictlyConvex(points_, quad, normal + other))
                    continue;
                best = Join{j, k, third};
            }
        }
        if (best.partner < 0)
            return;
        joins_[i] = best;
        joins_[best.partner] = Join{i, 0, 0};
    }

    const Vector* points_;
    const CPolygon* polygons_;
    Int32 count_;
    Join* joins_;
    std::unordered_map<UInt64, std::vector<Int32>> sides_;
};

// The UVW record of the quad from the lower triangle's record and the higher one's gained
// corner, laid out as JoinedQuad lays out the corners.
UVWStruct JoinedUvw(const UVWStruct& t, Int32 k, const Vector& s)
{
    if (k == 0)
        return UVWStruct(t.a, s, t.b, t.c);
    if (k == 1)
        return UVWStruct(t.a, t.b, s, t.c);
    return UVWStruct(t.a, t.b, t.c, s);
}

// The point selection as it was (the points stay), and the polygon and edge selections on the
// new polygons; at[p] is where p went (for a joined higher triangle, its quad).
void CarrySelections(const PolygonObject& mesh, const Join* joins, const Int32* at,
                     MeshRebuild& rebuild)
{
    *rebuild.PointSelection() = *mesh.GetPointS();
    const Int32 count = mesh.GetPolygonCount();
    const CPolygon* polygons = mesh.GetPolygonR();
    for (const Int32 p : mesh.GetPolygonS()->Elements())
        if (p >= 0 && p < count)
            rebuild.PolygonSelection()->Select(at[p]);
    for (const Int32 edge : mesh.GetEdgeS()->Elements())
    {
        const Int32 p = edge / 4, k = edge % 4;
        if (edge < 0 || p >= count)
            continue;
        const Int32 side =
            joins[p].partner < 0 ? k : MatchingSide(polygons[p], k, rebuild.Polygons()[at[p]]);
        if (side >= 0)
            rebuild.EdgeSelection()->Select(4 * at[p] + side);
    }
}

} // namespace

Bool RunUntriangulateCommand(ModelingCommandData& data)
{
    if (data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Int32 pointCount = mesh.GetPointCount();
    const Int32 polygonCount = mesh.GetPolygonCount();
    const Vector* points = mesh.GetPointR();
    const CPolygon* polygons = mesh.GetPolygonR();
    // Step 1: the joins.
    Block<Join> joins(polygonCount);
    Block<Int32> at(polygonCount);
    if (!joins.ok || !at.ok)
        return false;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        assert(CornersWithin(polygons[i], pointCount));
        joins.data[i] = kNoJoin;
    }
    Joiner(points, polygons, polygonCount, joins.data).Run();

    // Step 2: where each polygon goes.
    Int32 newCount = 0;
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const Int32 partner = joins.data[i].partner;
        at.data[i] = partner >= 0 && partner < i ? at.data[partner] : newCount++;
    }

    // Step 3: the quads and the polygons that stay.
    MeshRebuild rebuild(mesh);
    if (!rebuild.Reserve(pointCount, newCount))
        return false;
    for (Int32 i = 0; i < pointCount; ++i)
        rebuild.Points()[i] = points[i];
    const UVWStruct* oldUvws = rebuild.OldUvws();
    const Int32 oldUvwCount = rebuild.OldUvwCount();
    for (Int32 i = 0; i < polygonCount; ++i)
    {
        const Join& join = joins.data[i];
        if (join.partner >= 0 && join.partner < i)
            continue;
        const Int32 to = at.data[i];
        const Bool hasUvw = rebuild.Uvws() && i < oldUvwCount;
        if (join.partner < 0)
        {
            rebuild.Polygons()[to] = polygons[i];
            if (hasUvw)
                rebuild.Uvws()[to] = oldUvws[i];
            continue;
        }
        const CPolygon& higher = polygons[join.partner];
        rebuild.Polygons()[to] = JoinedQuad(polygons[i], join.side, Corner(higher, join.third));
        if (hasUvw)
        {
            UVWStruct other;
            if (join.partner < oldUvwCount)
                other = oldUvws[join.partner];
            rebuild.Uvws()[to] = JoinedUvw(oldUvws[i], join.side, Corner(other, join.third));
        }
    }
    CarrySelections(mesh, joins.data, at.data, rebuild);
    rebuild.Commit();
    return true;
}
