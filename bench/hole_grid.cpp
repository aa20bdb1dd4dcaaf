/*
 * Walks the cells row by row, skips those in the hole, and makes each point when a kept quad first
 * asks for it, so neighbours share points.
 */
#include "hole_grid.h"

HoleGrid::HoleGrid(Int32 cells, Int32 holeVertices_) : holeVertices(holeVertices_)
{
    // A square hole has four border points per cell of side: 64 vertices give 16, and in 64 cells
    // it spans 24 to 39.
    const Int32 side = holeVertices / 4;
    const Int32 first = (cells - side) / 2;
    const auto inHole = [&](Int32 x, Int32 y)
    { return x >= first && x < first + side && y >= first && y < first + side; };
    const Int32 width = cells + 1;
    std::vector<Int32> index(static_cast<size_t>(width) * width, -1);
    const auto point = [&](Int32 x, Int32 y)
    {
        Int32& i = index[static_cast<size_t>(y) * width + x];
        if (i < 0)
        {
            i = static_cast<Int32>(points.size());
            points.push_back(Vector(x, y, 0));
        }
        return i;
    };
    for (Int32 y = 0; y < cells; ++y)
        for (Int32 x = 0; x < cells; ++x)
            if (!inHole(x, y))
                quads.push_back(
                    CPolygon(point(x, y), point(x + 1, y), point(x + 1, y + 1), point(x, y + 1)));
}
