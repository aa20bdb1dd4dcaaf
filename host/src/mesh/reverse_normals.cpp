/*
 * Flips the selected polygons by reversing their corner order, and carries the UVW records and the
 * edge selection along so that both stay on the same corners and sides.
 */
#include "host/mesh/reverse_normals.h"

#include "polygon_corners.h"
#include "selection_walk.h"

#include <utility>

namespace
{

// Where corner slot k of a reversed polygon comes from, and where side k goes.
constexpr Int32 kQuadCorner[4] = {3, 2, 1, 0};
// Slot 0 is used twice so that a triangle keeps its last two corners equal: a, b, c, c becomes c,
// b, a, a.
constexpr Int32 kTriangleCorner[4] = {2, 1, 0, 0};
constexpr Int32 kQuadSide[4] = {2, 1, 0, 3};
// Side 0, from a to b, becomes side 1 of c, b, a, a, now from b to a.
constexpr Int32 kTriangleSide[4] = {1, 0, 2, 3};

template <typename Record> Record Reversed(Record from, const Int32* slots)
{
    Record to = from;
    for (Int32 k = 0; k < 4; ++k)
        Corner(to, k) = Corner(from, slots[k]);
    return to;
}

} // namespace

Bool RunReverseNormalsCommand(ModelingCommandData& data)
{
    if (data.mode != MODELINGCOMMANDMODE::POLYGONSELECTION || data.op->GetType() != Opolygon)
        return false;
    auto& mesh = static_cast<PolygonObject&>(*data.op);
    const Int32 polygonCount = mesh.GetPolygonCount();
    auto* uvwTag = static_cast<VariableTag*>(mesh.GetTag(Tuvw));
    auto* uvws = uvwTag ? static_cast<UVWStruct*>(uvwTag->GetDataAddressW()) : nullptr;
    const Int32 uvwCount = uvwTag ? uvwTag->GetDataCount() : 0;
    CPolygon* polygons = mesh.GetPolygonW();
    BaseSelect& edges = *mesh.GetEdgeS();
    ForEachSelected(*mesh.GetPolygonS(), polygonCount,
                    [&](Int32 p)
                    {
                        // Read before the corners change; the same answer picks the tables for the
                        // UVW record and the sides.
                        const Bool triangle = polygons[p].IsTriangle();
                        polygons[p] =
                            Reversed(polygons[p], triangle ? kTriangleCorner : kQuadCorner);
                        if (p < uvwCount)
                            uvws[p] = Reversed(uvws[p], triangle ? kTriangleCorner : kQuadCorner);
                        const Int32* sides = triangle ? kTriangleSide : kQuadSide;
                        Bool was[4];
                        // All four states are read before any is written, because sides trade
                        // places. With only side 0 of a quad selected, a direct copy would select
                        // side 2, then read it back and leave both selected.
                        for (Int32 k = 0; k < 4; ++k)
                            was[k] = edges.IsSelected(4 * p + k);
                        for (Int32 k = 0; k < 4; ++k)
                        {
                            if (was[k])
                                edges.Select(4 * p + sides[k]);
                            else
                                edges.Deselect(4 * p + sides[k]);
                        }
                    });
    mesh.SetDirty(DIRTYFLAGS::DATA);
    return true;
}
