#include "multipatch/cut_polygon_index.h"

#include "multipatch/cut_primitives.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace
{

constexpr Float kRounding = 1e-8; // relative reach of rounding in the scans' tests
// A triangle whose line test amplifies rounding more (squared) is tried on every search.
constexpr Float kIllConditionedSquared = 1e12;
constexpr Float kParallelReach = 1.0;           // how far across a segment its substitutes reach
constexpr Float kDeterminantTolerance = 0.0001; // the triangle test's own
constexpr Float kUsableDirection = 0.0001;      // the line routine's own
constexpr Int32 kMostCellsPerItem = 64;
// How much the triangle test can amplify rounding at most, per squared length of the triangle's
// sides and length of the direction: sqrt(2) over its own determinant's tolerance.
constexpr Float kAmplificationPerArea = 1.5e4;
constexpr Float kConditionedAmplification = 1e6; // the square root of kIllConditionedSquared
// Beyond this amplification rounding can carry a hit anywhere.
constexpr Float kUnboundedAmplification = 1e12;
// A point's place in the band's cells for the quick test of IndexCasts, in sixteenths of a
// cell counted from the first padding cell before the band's first: its column in bits 0 to
// 15, its row in bits 16 to 31. A box's reach stays within a sixteenth of a cell, and rounding
// of the place within another; kFineSlack covers both with room.
constexpr Int32 kFine = 16;
constexpr UInt32 kFineMask = 0xffff;
constexpr Int32 kRowShift = 16;
constexpr UInt32 kFineSlack = 4;
// Blocks of kCoarse x kCoarse padded cells: a polygon with every corner in one block that has
// no mark within a cell of it is far (a cell round a block makes 8 x 8, within
// kMostCellsPerItem). The block and its mark in bits 32 to 63 of a place, the mark on top.
constexpr Int32 kCoarse = 6;
constexpr Int32 kCoarseShift = 32;
constexpr UInt64 kNearBlock = UInt64{1} << 63;
// Padding cells before the band's first and after its last. A place beyond the padding counts
// as in the middle of the outermost padding cell; two before the band keep such places out of
// the two by two cells next to the band's first, where its ring may be marked.
constexpr Int32 kLowPadding = 2;
constexpr Int32 kHighPadding = 1;
// The most cells a side of the band may have for the places to fit in 16 bits.
constexpr Int32 kMostLocatedCells = 0xffff / kFine - kLowPadding - kHighPadding;
constexpr Float kInfinity = std::numeric_limits<Float>::infinity();
// How many near polygons ahead IndexCasts asks for their corners to be fetched.
constexpr Int32 kFetchAhead = 8;

Bool HasSide(const CPolygon& p, Int32 k)
{
    return k != 2 || p.c != p.d;
}

// The cell floor(f) clamped to 0 ... n - 1; truncation is the floor inside that range.
Int32 ClampedCell(Float f, Int32 n)
{
    if (!(f > 0.0))
        return 0;
    if (f >= n - 1.0)
        return n - 1;
    return static_cast<Int32>(f);
}

Bool IsFiniteBox(Float minX, Float minY, Float maxX, Float maxY)
{
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

// Whether one triangle's line test keeps rounding small enough for the grid's margins: the
// hit's error in the plane is about eps times sqrt(this) times the coordinates' size. A triangle
// the test never hits (the test's own determinant) passes.
Bool IsWellConditioned(const Vector& d, const Vector& v0, const Vector& v1, const Vector& v2)
{
    const Vector e1 = v1 - v0;
    const Vector e2 = v2 - v0;
    const Float det = Dot(Cross(d, e2), e1);
    if (det > -kDeterminantTolerance && det < kDeterminantTolerance)
        return true;
    const Float reach = 2.0 * d.GetSquaredLength() * e2.GetSquaredLength() *
                        (e1.GetSquaredLength() + e2.GetSquaredLength());
    return reach <= kIllConditionedSquared * det * det;
}

} // namespace

CutPolygonIndex::~CutPolygonIndex()
{
    Init(nullptr, 0, nullptr, 0);
}

void CutPolygonIndex::ClearGrid(Grid& grid)
{
    DeleteMem(grid.cellStart);
    DeleteMem(grid.items);
    DeleteMem(grid.always);
    DeleteMem(grid.all);
    DeleteMem(grid.scratch);
    grid = Grid();
}

void CutPolygonIndex::ClearEdges()
{
    DeleteMem(sideStart_);
    DeleteMem(sideTo_);
    DeleteMem(sideEdge_);
    DeleteMem(strayFrom_);
    DeleteMem(strayTo_);
    DeleteMem(strayEdge_);
    strayCount_ = 0;
    pointLimit_ = 0;
    edgesBuilt_ = false;
}

void CutPolygonIndex::Init(const Vector* points, Int32 pointCount, const CPolygon* polygons,
                           Int32 count)
{
    assert(count >= 0 && pointCount >= 0);
    ClearEdges();
    ClearGrid(castGrid_);
    ClearBand();
    ClearGrid(borderGrid_);
    firstSteepEdge_ = -1;
    points_ = points;
    pointCount_ = std::max(pointCount, 0);
    polygons_ = polygons;
    count_ = std::max(count, 0);
}

Bool CutPolygonIndex::IndexEdges()
{
    if (edgesBuilt_)
        return true;
    Int32 most = -1;
    Int64 sides = 0;
    for (Int32 i = 0; i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        most = std::max({most, p.a, p.b, p.c, p.d});
        sides += 4;
    }
    pointLimit_ = most + 1;
    sideStart_ = NewMemClear<Int32>(static_cast<Int64>(pointLimit_) + 1);
    sideTo_ = NewMem<Int32>(std::max<Int64>(sides, 1));
    sideEdge_ = NewMem<Int32>(std::max<Int64>(sides, 1));
    Int32* fill = NewMem<Int32>(std::max(pointLimit_, 1));
    Int64 stray = 0;
    if (sideStart_)
        for (Int32 i = 0; i < count_; ++i)
        {
            const CPolygon& p = polygons_[i];
            if (IsEmptySlot(p))
                continue;
            for (Int32 k = 0; k < 4; ++k)
                if (HasSide(p, k))
                {
                    const Int32 from = PolygonCorner(p, k);
                    if (from < 0)
                        ++stray;
                    else
                        ++sideStart_[from + 1];
                }
        }
    strayFrom_ = NewMem<Int32>(std::max<Int64>(stray, 1));
    strayTo_ = NewMem<Int32>(std::max<Int64>(stray, 1));
    strayEdge_ = NewMem<Int32>(std::max<Int64>(stray, 1));
    if (!sideStart_ || !sideTo_ || !sideEdge_ || !fill || !strayFrom_ || !strayTo_ || !strayEdge_)
    {
        DeleteMem(fill);
        ClearEdges();
        RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
        return false;
    }
    for (Int32 q = 0; q < pointLimit_; ++q)
    {
        sideStart_[q + 1] += sideStart_[q];
        fill[q] = sideStart_[q];
    }
    for (Int32 i = 0; i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            if (!HasSide(p, k))
                continue;
            const Int32 from = PolygonCorner(p, k);
            if (from < 0)
            {
                strayFrom_[strayCount_] = from;
                strayTo_[strayCount_] = PolygonCorner(p, k + 1);
                strayEdge_[strayCount_++] = 4 * i + k;
                continue;
            }
            const Int32 at = fill[from]++;
            sideTo_[at] = PolygonCorner(p, k + 1);
            sideEdge_[at] = 4 * i + k;
        }
    }
    DeleteMem(fill);
    edgesBuilt_ = true;
    return true;
}

Int32 CutPolygonIndex::FindPolygonEdge(Int32 from, Int32 to) const
{
    assert(edgesBuilt_);
    if (from < 0)
    {
        for (Int32 k = 0; k < strayCount_; ++k)
            if (strayFrom_[k] == from && strayTo_[k] == to)
                return strayEdge_[k];
        return -1;
    }
    if (from >= pointLimit_)
        return -1;
    for (Int32 k = sideStart_[from]; k < sideStart_[from + 1]; ++k)
        if (sideTo_[k] == to)
            return sideEdge_[k];
    return -1;
}

void CutPolygonIndex::CellRange(const Grid& grid, const Box& box, Int32& c0, Int32& r0, Int32& c1,
                                Int32& r1)
{
    // Monotonic in the box's sides, so that boxes that meet span cells that meet.
    auto at = [&](Float v, Float origin, Int32 n)
    { return ClampedCell((v - origin) * grid.inverse, n); };
    c0 = at(box.minX, grid.minX, grid.columns);
    c1 = at(box.maxX, grid.minX, grid.columns);
    r0 = at(box.minY, grid.minY, grid.rows);
    r1 = at(box.maxY, grid.minY, grid.rows);
}

Bool CutPolygonIndex::FillGrid(Grid& grid, Box* boxes, Int32* ids, Int32 count, Float marginX,
                               Float marginY)
{
    grid.all = ids;
    grid.allCount = count;
    Float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    Int32 finite = 0;
    for (Int32 i = 0; i < count; ++i)
    {
        Box& b = boxes[i];
        b = Box{b.minX - marginX, b.minY - marginY, b.maxX + marginX, b.maxY + marginY};
        if (!IsFiniteBox(b.minX, b.minY, b.maxX, b.maxY))
            continue;
        ++finite;
        minX = std::min(minX, b.minX);
        minY = std::min(minY, b.minY);
        maxX = std::max(maxX, b.maxX);
        maxY = std::max(maxY, b.maxY);
    }
    const Float width = finite ? maxX - minX : 0.0;
    const Float height = finite ? maxY - minY : 0.0;
    Float cell = std::sqrt(width * height / std::max(finite, 1));
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = std::max(width, height) / std::max(finite, 1);
    if (!(cell > 0.0) || !std::isfinite(cell))
        cell = 1.0;
    const Float cellLimit = 2.0 * finite + 16.0;
    while ((std::floor(width / cell) + 1.0) * (std::floor(height / cell) + 1.0) > cellLimit)
        cell *= 2.0;
    grid.minX = finite ? minX : 0.0;
    grid.minY = finite ? minY : 0.0;
    grid.cellSize = cell;
    grid.inverse = 1.0 / cell;
    grid.columns = static_cast<Int32>(std::floor(width / cell)) + 1;
    grid.rows = static_cast<Int32>(std::floor(height / cell)) + 1;
    const Int64 cells = static_cast<Int64>(grid.columns) * grid.rows;
    grid.cellStart = NewMemClear<Int32>(cells + 1);
    grid.always = NewMem<Int32>(std::max(count, 1));
    if (!grid.cellStart || !grid.always)
        return false;
    // Two passes: count per cell, then fill in rising item order. An item that is not finite
    // or covers too many cells is tried always; its box is marked by a NaN. The others' boxes
    // are replaced by the cell ranges they span (exact in a Float), for the second pass.
    for (Int32 i = 0; i < count; ++i)
    {
        Box& b = boxes[i];
        Int32 c0 = 0, r0 = 0, c1 = -1, r1 = -1;
        if (IsFiniteBox(b.minX, b.minY, b.maxX, b.maxY))
            CellRange(grid, b, c0, r0, c1, r1);
        if (static_cast<Int64>(c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsPerItem || c1 < c0)
        {
            grid.always[grid.alwaysCount++] = ids[i];
            b.minX = std::numeric_limits<Float>::quiet_NaN();
            continue;
        }
        b = Box{Float(c0), Float(r0), Float(c1), Float(r1)};
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c)
                ++grid.cellStart[static_cast<Int64>(r) * grid.columns + c + 1];
    }
    for (Int64 c = 0; c < cells; ++c)
        grid.cellStart[c + 1] += grid.cellStart[c];
    const Int64 placed = grid.cellStart[cells];
    grid.items = NewMem<Int32>(std::max<Int64>(placed, 1));
    grid.scratch = NewMem<Int32>(std::max<Int64>(placed + grid.alwaysCount, count) + 1);
    Int32* fill = NewMem<Int32>(cells);
    if (!grid.items || !grid.scratch || !fill)
    {
        DeleteMem(fill);
        return false;
    }
    std::copy(grid.cellStart, grid.cellStart + cells, fill);
    for (Int32 i = 0; i < count; ++i)
    {
        const Box& b = boxes[i];
        if (std::isnan(b.minX))
            continue;
        const Int32 c0 = static_cast<Int32>(b.minX), r0 = static_cast<Int32>(b.minY);
        const Int32 c1 = static_cast<Int32>(b.maxX), r1 = static_cast<Int32>(b.maxY);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c)
                grid.items[fill[static_cast<Int64>(r) * grid.columns + c]++] = ids[i];
    }
    DeleteMem(fill);
    grid.built = true;
    return true;
}

Int32 CutPolygonIndex::Candidates(const Grid& grid, const Box& box)
{
    if (!IsFiniteBox(box.minX, box.minY, box.maxX, box.maxY))
    {
        std::copy(grid.all, grid.all + grid.allCount, grid.scratch);
        return grid.allCount;
    }
    Int32 c0, r0, c1, r1;
    CellRange(grid, box, c0, r0, c1, r1);
    Int32* out = grid.scratch;
    Int64 n = grid.alwaysCount;
    std::copy(grid.always, grid.always + grid.alwaysCount, out);
    for (Int32 r = r0; r <= r1; ++r)
        for (Int32 c = c0; c <= c1; ++c)
        {
            const Int64 cell = static_cast<Int64>(r) * grid.columns + c;
            for (Int32 k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; ++k)
                out[n++] = grid.items[k];
        }
    if (r1 > r0 || c1 > c0 || grid.alwaysCount > 0)
    {
        std::sort(out, out + n);
        n = std::unique(out, out + n) - out;
    }
    return static_cast<Int32>(n);
}

void CutPolygonIndex::ClearBand()
{
    DeleteMem(bandMarks_);
    band_ = Grid();
}

Bool CutPolygonIndex::BuildBand(const CutSample* outline, Int32 count)
{
    ClearBand();
    if (!outline || count < 1)
        return true;
    auto at = [&](Int32 j)
    {
        const Vector& p = outline[j % count].position;
        return std::pair<Float, Float>(Dot(p, across1_), Dot(p, across2_));
    };
    Float minX = kInfinity, minY = kInfinity, maxX = -kInfinity, maxY = -kInfinity;
    Float farthest = 0.0, length = 0.0;
    for (Int32 j = 0; j < count; ++j)
    {
        const auto [x, y] = at(j);
        const auto [nx, ny] = at(j + 1);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        farthest = std::max(farthest, outline[j].position.GetLength());
        length += std::hypot(nx - x, ny - y);
    }
    // A cast from the polyline reaches as far as its rounding; twice that covers the casts'
    // own origins, which are rounded points along the sides.
    const Float reach = 2.0 * kRounding * (1.0 + farthest);
    if (!IsFiniteBox(minX, minY, maxX, maxY) || !std::isfinite(length) || !std::isfinite(reach))
        return true;
    bandFarthest_ = farthest;
    minX -= reach;
    minY -= reach;
    maxX += reach;
    maxY += reach;
    const Float width = maxX - minX, height = maxY - minY;
    Float cell = length / (4.0 * count);
    if (!(cell > 0.0))
        cell = std::max({width, height, 1.0});
    const Float cellLimit = 256.0 * count + 1024.0;
    while ((std::floor(width / cell) + 1.0) * (std::floor(height / cell) + 1.0) > cellLimit)
        cell *= 2.0;
    // A spare cell on each side for the ring round the marked cells.
    minX -= cell;
    minY -= cell;
    band_.minX = minX;
    band_.minY = minY;
    band_.cellSize = cell;
    band_.columns = static_cast<Int32>(std::floor(width / cell)) + 3;
    band_.rows = static_cast<Int32>(std::floor(height / cell)) + 3;
    band_.inverse = 1.0 / cell;
    bandMarks_ = NewMemClear<UChar>(static_cast<Int64>(band_.columns) * band_.rows);
    if (!bandMarks_)
    {
        band_ = Grid();
        return false;
    }
    // A cell is marked when the side's line passes within its half diagonal (and the reach) of
    // the cell's centre; the cells tried are those of the side's box.
    const Float halfDiagonal = 0.7072 * cell + reach;
    for (Int32 j = 0; j < count; ++j)
    {
        const auto [x, y] = at(j);
        const auto [nx, ny] = at(j + 1);
        const Float dx = nx - x, dy = ny - y;
        const Float side = std::hypot(dx, dy);
        Int32 c0, r0, c1, r1;
        CellRange(band_,
                  Box{std::min(x, nx) - reach, std::min(y, ny) - reach, std::max(x, nx) + reach,
                      std::max(y, ny) + reach},
                  c0, r0, c1, r1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c)
            {
                const Float cx = minX + (c + 0.5) * cell - x;
                const Float cy = minY + (r + 0.5) * cell - y;
                if (side > 0.0 && std::fabs(dx * cy - dy * cx) > halfDiagonal * side)
                    continue;
                bandMarks_[static_cast<Int64>(r) * band_.columns + c] = 1;
            }
    }
    // And a ring of cells round those, which the corners of the polygons along the outline
    // lie in.
    for (Int32 r = 0; r < band_.rows; ++r)
        for (Int32 c = 0; c < band_.columns; ++c)
        {
            if (bandMarks_[static_cast<Int64>(r) * band_.columns + c] != 1)
                continue;
            for (Int32 nr = std::max(r - 1, 0); nr <= std::min(r + 1, band_.rows - 1); ++nr)
                for (Int32 nc = std::max(c - 1, 0); nc <= std::min(c + 1, band_.columns - 1); ++nc)
                {
                    UChar& mark = bandMarks_[static_cast<Int64>(nr) * band_.columns + nc];
                    if (mark == 0)
                        mark = 2;
                }
        }
    band_.built = true;
    return true;
}

Bool CutPolygonIndex::BandMeets(const Box& box) const
{
    if (!band_.built)
        return true;
    if (box.maxX < band_.minX || box.maxY < band_.minY ||
        box.minX > band_.minX + band_.columns * band_.cellSize ||
        box.minY > band_.minY + band_.rows * band_.cellSize)
        return false;
    Int32 c0, r0, c1, r1;
    CellRange(band_, box, c0, r0, c1, r1);
    if (static_cast<Int64>(c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsPerItem)
        return true;
    for (Int32 r = r0; r <= r1; ++r)
        for (Int32 c = c0; c <= c1; ++c)
            if (bandMarks_[static_cast<Int64>(r) * band_.columns + c])
                return true;
    return false;
}

Bool CutPolygonIndex::BandCovers(const Box& box) const
{
    if (!band_.built)
        return true;
    if (!IsFiniteBox(box.minX, box.minY, box.maxX, box.maxY) || box.minX < band_.minX ||
        box.minY < band_.minY || box.maxX > band_.minX + band_.columns * band_.cellSize ||
        box.maxY > band_.minY + band_.rows * band_.cellSize)
        return false;
    Int32 c0, r0, c1, r1;
    CellRange(band_, box, c0, r0, c1, r1);
    for (Int32 r = r0; r <= r1; ++r)
        for (Int32 c = c0; c <= c1; ++c)
            if (!bandMarks_[static_cast<Int64>(r) * band_.columns + c])
                return false;
    return true;
}

Bool CutPolygonIndex::LocatePoints(Float length, BandPlaces& places) const
{
    places = BandPlaces();
    if (pointCount_ < 1 || band_.columns > kMostLocatedCells || band_.rows > kMostLocatedCells)
        return true;
    // The band with padding cells round it, where nothing is marked; places beyond the
    // outermost padding cells' middles count as there.
    const Int32 paddedColumns = band_.columns + kLowPadding + kHighPadding;
    const Int32 paddedRows = band_.rows + kLowPadding + kHighPadding;
    places.stride = paddedColumns + 1;
    const Int64 sums = static_cast<Int64>(places.stride) * (paddedRows + 1);
    places.cells = NewMem<PointCell>(pointCount_);
    places.marked = NewMemClear<Int32>(sums);
    places.clear = NewMem<UChar>(sums);
    if (!places.cells || !places.marked || !places.clear)
    {
        places.Release();
        return false;
    }
    // marked[r * stride + c]: the marked cells among the padded rows before r and columns
    // before c.
    constexpr Int32 kFirst = kLowPadding + 1; // where the band's first cell is summed
    for (Int32 r = 0; r < band_.rows; ++r)
    {
        Int32 inRow = 0;
        for (Int32 c = 0; c < band_.columns; ++c)
        {
            inRow += bandMarks_[static_cast<Int64>(r) * band_.columns + c] != 0;
            places.marked[(r + kFirst) * Int64{places.stride} + c + kFirst] =
                places.marked[(r + kFirst - 1) * Int64{places.stride} + c + kFirst] + inRow;
        }
        for (Int32 c = band_.columns + kFirst; c < places.stride; ++c)
            places.marked[(r + kFirst) * Int64{places.stride} + c] =
                places.marked[(r + kFirst) * Int64{places.stride} + c - 1];
    }
    for (Int32 r = band_.rows + kFirst; r <= paddedRows; ++r)
        for (Int32 c = 0; c < places.stride; ++c)
            places.marked[r * Int64{places.stride} + c] =
                places.marked[(r - 1) * Int64{places.stride} + c];
    // clear[r * stride + c]: whether the two by two padded cells from row r and column c
    // hold no marked cell (beyond the padding there is none).
    for (Int32 r = 0; r < paddedRows; ++r)
        for (Int32 c = 0; c < paddedColumns; ++c)
            places.clear[r * Int64{places.stride} + c] =
                places.MarkedIn(c, r, std::min(c + 1, paddedColumns - 1),
                                std::min(r + 1, paddedRows - 1)) == 0;
    // nearBlock[row * blocks + column]: a mark within a cell of that block.
    const Int32 blocks = (paddedColumns - 1) / kCoarse + 1;
    const Int32 blockRows = (paddedRows - 1) / kCoarse + 1;
    UChar* nearBlock = NewMem<UChar>(static_cast<Int64>(blocks) * blockRows);
    if (!nearBlock)
    {
        places.Release();
        return false;
    }
    for (Int32 r = 0; r < blockRows; ++r)
        for (Int32 c = 0; c < blocks; ++c)
        {
            auto clamped = [](Int64 v, Int64 n) { return std::clamp<Int64>(v, 0, n - 1); };
            nearBlock[static_cast<Int64>(r) * blocks + c] =
                places.MarkedIn(clamped(Int64{kCoarse} * c - 1, paddedColumns),
                                clamped(Int64{kCoarse} * r - 1, paddedRows),
                                clamped(Int64{kCoarse} * c + kCoarse, paddedColumns),
                                clamped(Int64{kCoarse} * r + kCoarse, paddedRows)) != 0;
        }
    // Sixteen times the cell coordinate CellRange computes, plus the padding, in one product
    // per axis: it rounds differently, by far less than kFineSlack holds. Both axes in one
    // register pair (x low, y high), each lane with the operations and order of a scalar sum.
    const Float toFine = kFine * band_.inverse;
    const Vector fineX = across1_ * toFine;
    const Vector fineY = across2_ * toFine;
    const __m128d alongX = _mm_set_pd(fineY.x, fineX.x);
    const __m128d alongY = _mm_set_pd(fineY.y, fineX.y);
    const __m128d alongZ = _mm_set_pd(fineY.z, fineX.z);
    const __m128d start = _mm_set_pd(kFine * kLowPadding - band_.minY * toFine,
                                     kFine * kLowPadding - band_.minX * toFine);
    const __m128d low = _mm_set1_pd(kFine / 2);
    const __m128d high =
        _mm_set_pd(kFine * (paddedRows - 1) + kFine / 2, kFine * (paddedColumns - 1) + kFine / 2);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    __m128d scaleXY = _mm_setzero_pd();
    __m128d scaleZ = _mm_setzero_pd();
    // Stays 0 while every projection is finite, so every coordinate is.
    __m128d nonFinite = _mm_setzero_pd();
    const Vector* points = points_;
    PointCell* cells = places.cells;
    const Int32 pointCount = pointCount_;
    for (Int32 q = 0; q < pointCount; ++q)
    {
        const Vector& v = points[q];
        const __m128d xy = _mm_loadu_pd(&v.x);
        const __m128d z = _mm_load_sd(&v.z);
        __m128d f = _mm_add_pd(_mm_mul_pd(_mm_unpacklo_pd(xy, xy), alongX),
                               _mm_mul_pd(_mm_unpackhi_pd(xy, xy), alongY));
        f = _mm_add_pd(_mm_add_pd(f, _mm_mul_pd(_mm_unpacklo_pd(z, z), alongZ)), start);
        scaleXY = _mm_max_pd(_mm_and_pd(xy, magnitude), scaleXY);
        scaleZ = _mm_max_sd(_mm_and_pd(z, magnitude), scaleZ);
        nonFinite = _mm_add_pd(nonFinite, _mm_sub_pd(f, f));
        // Clamped before the conversion, a NaN to the low end (maxpd answers its second
        // operand when they do not compare).
        f = _mm_min_pd(_mm_max_pd(f, low), high);
        const __m128i at = _mm_cvttpd_epi32(f);
        const UInt32 column = static_cast<UInt32>(_mm_cvtsi128_si32(at));
        const UInt32 row = static_cast<UInt32>(_mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1)));
        const UInt32 blockColumn = column / (kFine * kCoarse);
        const UInt32 blockRow = row / (kFine * kCoarse);
        const UInt64 block =
            (blockColumn | UInt64{blockRow} << kRowShift) |
            (nearBlock[blockRow * blocks + blockColumn] ? kNearBlock >> kCoarseShift : 0);
        cells[q] = (column | row << kRowShift) | block << kCoarseShift;
    }
    // Exact maxima: the same scale as one taken point by point.
    const Float scale =
        std::max({_mm_cvtsd_f64(scaleXY), _mm_cvtsd_f64(_mm_unpackhi_pd(scaleXY, scaleXY)),
                  _mm_cvtsd_f64(scaleZ)});
    const Bool finite = _mm_movemask_pd(_mm_cmpeq_pd(nonFinite, _mm_setzero_pd())) == 3;
    DeleteMem(nearBlock);
    // Every polygon's extent is at most 2 x scale along each axis, which bounds how far from
    // the band IndexCasts may keep it; a sixteenth of a cell must hold that reach.
    const Float amplification = kAmplificationPerArea * length * 12.0 * scale * scale;
    const Float reach = 2.0 * kRounding * (1.0 + scale) +
                        2.0 * kRounding * (2.0 + scale + bandFarthest_) *
                            std::max(1.0, amplification / kConditionedAmplification);
    if (!finite || !(amplification <= kUnboundedAmplification) || !(reach < band_.cellSize / kFine))
        places.Release();
    return true;
}

Int32 CutPolygonIndex::BandPlaces::MarkedIn(Int64 c0, Int64 r0, Int64 c1, Int64 r1) const
{
    return marked[(r1 + 1) * stride + c1 + 1] - marked[r0 * stride + c1 + 1] -
           marked[(r1 + 1) * stride + c0] + marked[r0 * stride + c0];
}

void CutPolygonIndex::BandPlaces::Release()
{
    DeleteMem(cells);
    DeleteMem(marked);
    DeleteMem(clear);
    *this = BandPlaces();
}

Int32 CutPolygonIndex::NearPolygons(const BandPlaces& places, Int32* near)
{
    const CPolygon* polygons = polygons_;
    const Int32 count = count_;
    const PointCell* cells = places.cells;
    // One test for the four corners: a negative one compares as a large one.
    const UInt32 limit = static_cast<UInt32>(pointCount_);
    Int32 n = 0;
    for (Int32 i = 0; i < count; ++i)
    {
        const CPolygon& p = polygons[i];
        if (IsEmptySlot(p))
        {
            sidedEmptySlot_ = sidedEmptySlot_ || p.c != 0 || p.d != 0;
            continue;
        }
        if (!cells || (static_cast<UInt32>(p.a) >= limit) | (static_cast<UInt32>(p.b) >= limit) |
                          (static_cast<UInt32>(p.c) >= limit) | (static_cast<UInt32>(p.d) >= limit))
        {
            near[n++] = i;
            continue;
        }
        // A triangle's d repeats its c.
        const PointCell a = cells[p.a], b = cells[p.b], c = cells[p.c], d = cells[p.d];
        // Every corner in one block with no mark near it.
        if ((((a ^ b) | (a ^ c) | (a ^ d)) >> kCoarseShift | (a & kNearBlock)) == 0)
            continue;
        auto column = [](PointCell at) { return static_cast<UInt32>(at) & kFineMask; };
        auto row = [](PointCell at) { return static_cast<UInt32>(at) >> kRowShift; };
        const UInt32 x0 = std::min(std::min(column(a), column(b)), std::min(column(c), column(d)));
        const UInt32 x1 = std::max(std::max(column(a), column(b)), std::max(column(c), column(d)));
        const UInt32 y0 = std::min(std::min(row(a), row(b)), std::min(row(c), row(d)));
        const UInt32 y1 = std::max(std::max(row(a), row(b)), std::max(row(c), row(d)));
        // The padded cells the box grown by its reach can meet, which BandMeets would look
        // at: IndexCasts surely leaves the polygon out when none is marked.
        const Int64 c0 = (x0 - kFineSlack) / kFine, c1 = (x1 + kFineSlack) / kFine;
        const Int64 r0 = (y0 - kFineSlack) / kFine, r1 = (y1 + kFineSlack) / kFine;
        Bool far = false;
        if (c1 - c0 <= 1 && r1 - r0 <= 1)
            far = places.clear[r0 * places.stride + c0];
        else if ((c1 - c0 + 1) * (r1 - r0 + 1) <= kMostCellsPerItem)
            far = places.MarkedIn(c0, r0, c1, r1) == 0;
        if (!far)
            near[n++] = i;
    }
    return n;
}

Bool CutPolygonIndex::IndexCasts(const Vector& direction, const CutSample* outline, Int32 count)
{
    ClearGrid(castGrid_);
    sidedEmptySlot_ = false;
    direction_ = direction;
    const Vector unit = direction.GetNormalized();
    const Vector helper = std::fabs(unit.x) < 0.6 ? Vector(1, 0, 0) : Vector(0, 1, 0);
    across1_ = Cross(unit, helper).GetNormalized();
    across2_ = Cross(unit, across1_);
    Int32* ids = NewMem<Int32>(std::max(count_, 1));
    Box* boxes = NewMem<Box>(std::max(count_, 1));
    Bool built = ids && boxes && BuildBand(outline, count);
    Int32 n = 0;
    const Bool usable = IsFinite(direction);
    const Float length = direction.GetLength();
    BandPlaces places;
    built = built && (!band_.built || LocatePoints(length, places));
    const Int32 nearCount = built ? NearPolygons(places, ids) : 0;
    places.Release();
    const __m128d acrossX = _mm_set_pd(across2_.x, across1_.x);
    const __m128d acrossY = _mm_set_pd(across2_.y, across1_.y);
    const __m128d acrossZ = _mm_set_pd(across2_.z, across1_.z);
    const __m128d lowestStart = _mm_set1_pd(kInfinity);
    const __m128d highestStart = _mm_set1_pd(-kInfinity);
    // ids holds the polygons near the band, rising; those kept move down in place.
    for (Int32 j = 0; j < nearCount; ++j)
    {
        // The near polygons and their corners lie scattered over arrays that the passes before
        // have pushed out of the caches: each is asked for some polygons ahead of its use, the
        // polygon first and its corners once it has arrived.
        if (j + 2 * kFetchAhead < nearCount)
            __builtin_prefetch(&polygons_[ids[j + 2 * kFetchAhead]]);
        if (j + kFetchAhead < nearCount)
        {
            const CPolygon& q = polygons_[ids[j + kFetchAhead]];
            for (const Int32 corner : {q.a, q.b, q.c, q.d})
            {
                __builtin_prefetch(&points_[corner].x);
                __builtin_prefetch(&points_[corner].z);
            }
        }
        const Int32 i = ids[j];
        const CPolygon& p = polygons_[i];
        // The extremes in corner order from the infinities, so that a corner that does not
        // compare is passed over (minpd and maxpd answer their second operand then); a
        // triangle's d repeats its c, which changes none. x and y go in one register pair, as
        // do the corners' places across the direction, each lane as a scalar sum would.
        const Vector* pt = points_;
        const Vector& a = pt[p.a];
        const Vector& pb = pt[p.b];
        const Vector& pc = pt[p.c];
        const Vector& pd = pt[p.d];
        auto lowest = [&](__m128d v0, __m128d v1, __m128d v2, __m128d v3)
        { return _mm_min_pd(v3, _mm_min_pd(v2, _mm_min_pd(v1, _mm_min_pd(v0, lowestStart)))); };
        auto highest = [&](__m128d v0, __m128d v1, __m128d v2, __m128d v3)
        { return _mm_max_pd(v3, _mm_max_pd(v2, _mm_max_pd(v1, _mm_max_pd(v0, highestStart)))); };
        auto across = [&](const Vector& v)
        {
            return _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(v.x), acrossX),
                                         _mm_mul_pd(_mm_set1_pd(v.y), acrossY)),
                              _mm_mul_pd(_mm_set1_pd(v.z), acrossZ));
        };
        const __m128d xyA = _mm_loadu_pd(&a.x), xyB = _mm_loadu_pd(&pb.x);
        const __m128d xyC = _mm_loadu_pd(&pc.x), xyD = _mm_loadu_pd(&pd.x);
        const __m128d zA = _mm_set1_pd(a.z), zB = _mm_set1_pd(pb.z);
        const __m128d zC = _mm_set1_pd(pc.z), zD = _mm_set1_pd(pd.z);
        const __m128d lowXY = lowest(xyA, xyB, xyC, xyD);
        const __m128d highXY = highest(xyA, xyB, xyC, xyD);
        const Vector low(_mm_cvtsd_f64(lowXY), _mm_cvtsd_f64(_mm_unpackhi_pd(lowXY, lowXY)),
                         _mm_cvtsd_f64(lowest(zA, zB, zC, zD)));
        const Vector high(_mm_cvtsd_f64(highXY), _mm_cvtsd_f64(_mm_unpackhi_pd(highXY, highXY)),
                          _mm_cvtsd_f64(highest(zA, zB, zC, zD)));
        const __m128d placeA = across(a), placeB = across(pb);
        const __m128d placeC = across(pc), placeD = across(pd);
        const __m128d boxLow = lowest(placeA, placeB, placeC, placeD);
        const __m128d boxHigh = highest(placeA, placeB, placeC, placeD);
        Box b{_mm_cvtsd_f64(boxLow), _mm_cvtsd_f64(_mm_unpackhi_pd(boxLow, boxLow)),
              _mm_cvtsd_f64(boxHigh), _mm_cvtsd_f64(_mm_unpackhi_pd(boxHigh, boxHigh))};
        const Float scale = std::max({-low.x, -low.y, -low.z, high.x, high.y, high.z});
        // Each box carries twice the reach of its own polygon's rounding; a cast adds its
        // origin's.
        const Float margin = 2.0 * kRounding * (1.0 + scale);
        b = Box{b.minX - margin, b.minY - margin, b.maxX + margin, b.maxY + margin};
        if (!IsFiniteBox(b.minX, b.minY, b.maxX, b.maxY))
        {
            b.minX = std::numeric_limits<Float>::quiet_NaN();
            boxes[n] = b;
            ids[n++] = i;
            continue;
        }
        // Away from the band only an ill-conditioned polygon could be hit, and no further
        // than its rounding reaches, which grows with how much the test can amplify it.
        if (band_.built)
        {
            const Float amplification =
                kAmplificationPerArea * length * (high - low).GetSquaredLength();
            if (amplification <= kUnboundedAmplification)
            {
                const Float far = 2.0 * kRounding * (2.0 + scale + bandFarthest_) *
                                  std::max(1.0, amplification / kConditionedAmplification);
                if (!BandMeets(Box{b.minX - far, b.minY - far, b.maxX + far, b.maxY + far}))
                    continue;
            }
        }
        Bool conditioned = usable && IsWellConditioned(direction, a, pb, pc);
        if (conditioned && p.c != p.d)
            conditioned = IsWellConditioned(direction, a, pc, pd);
        if (!conditioned)
            b.minX = std::numeric_limits<Float>::quiet_NaN();
        boxes[n] = b;
        ids[n++] = i;
    }
    if (built)
    {
        built = FillGrid(castGrid_, boxes, ids, n, 0.0, 0.0);
        ids = nullptr;
    }
    DeleteMem(ids);
    DeleteMem(boxes);
    if (built)
        return true;
    ClearGrid(castGrid_);
    ClearBand();
    RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
    return false;
}

Int32 CutPolygonIndex::AcrossSide(Int32 polygon, Int32 side, Int32* facing) const
{
    Int32 unused = -1;
    Int32& back = facing ? *facing : unused;
    back = -1;
    assert(castGrid_.built);
    assert(polygon >= 0 && polygon < count_ && side >= 0 && side < 4);
    const CPolygon& p = polygons_[polygon];
    const Int32 from = PolygonCorner(p, side);
    const Int32 to = PolygonCorner(p, side + 1);
    if (from == to)
        return -1;
    const Int32 lower = std::min(from, to);
    const Int32 higher = std::max(from, to);
    if (sidedEmptySlot_ || lower < 0)
        return kNotIndexed;
    // Every polygon around a point the band covers meets the band, so it is indexed, and its
    // box holds the point.
    const Float x = Dot(points_[lower], across1_);
    const Float y = Dot(points_[lower], across2_);
    const Box at{x, y, x, y};
    if (!BandCovers(at))
        return kNotIndexed;
    const Int32 n = Candidates(castGrid_, at);
    const Int64 asked = 4 * Int64{polygon} + side;
    Int64 first = -1;
    for (Int32 c = 0; c < n; ++c)
    {
        const Int32 i = castGrid_.scratch[c];
        const CPolygon& q = polygons_[i];
        for (Int32 k = 0; k < 4; ++k)
        {
            const Int32 start = PolygonCorner(q, k);
            const Int32 end = PolygonCorner(q, k + 1);
            if (start == end || std::min(start, end) != lower || std::max(start, end) != higher)
                continue;
            const Int64 code = 4 * Int64{i} + k;
            if (first < 0)
                first = code;
            else if (i != first / 4)
            {
                if (asked == first)
                {
                    back = k;
                    return i;
                }
                if (asked != code)
                    return -1;
                back = static_cast<Int32>(first % 4);
                return static_cast<Int32>(first / 4);
            }
        }
    }
    return -1;
}

Bool CutPolygonIndex::IndexBorderSides(const Matrix& m)
{
    if (!IndexEdges())
        return false;
    ClearGrid(borderGrid_);
    m_ = m;
    firstSteepEdge_ = -1;
    Int64 sides = 0;
    for (Int32 i = 0; i < count_; ++i)
        if (!IsEmptySlot(polygons_[i]))
            sides += 4;
    Int32* ids = NewMem<Int32>(std::max<Int64>(sides, 1));
    Box* boxes = NewMem<Box>(std::max<Int64>(sides, 1));
    Bool built = ids && boxes;
    Int32 n = 0;
    Float scale = 0.0;
    for (Int32 i = 0; built && i < count_; ++i)
    {
        const CPolygon& p = polygons_[i];
        if (IsEmptySlot(p))
            continue;
        for (Int32 k = 0; k < 4; ++k)
        {
            if (!HasSide(p, k) ||
                FindPolygonEdge(PolygonCorner(p, k + 1), PolygonCorner(p, k)) >= 0)
                continue;
            // The same arithmetic as the crossing test's.
            const Vector from = m * points_[PolygonCorner(p, k)];
            const Vector along = m * points_[PolygonCorner(p, k + 1)] - from;
            const Vector to = from + along;
            if (firstSteepEdge_ < 0 && !(std::fabs(along.x) > kUsableDirection))
                firstSteepEdge_ = 4 * i + k;
            const Box b{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                        std::max(from.y, to.y)};
            if (IsFiniteBox(b.minX, b.minY, b.maxX, b.maxY))
                scale = std::max({scale, std::fabs(b.minX), std::fabs(b.minY), std::fabs(b.maxX),
                                  std::fabs(b.maxY)});
            boxes[n] = b;
            ids[n++] = 4 * i + k;
        }
    }
    borderMargin_ = kRounding * (1.0 + scale);
    if (built)
    {
        built = FillGrid(borderGrid_, boxes, ids, n, borderMargin_, borderMargin_ + kParallelReach);
        ids = nullptr;
    }
    DeleteMem(ids);
    DeleteMem(boxes);
    if (built)
        return true;
    ClearGrid(borderGrid_);
    RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
    return false;
}

Bool CutPolygonIndex::RayCastPolygons(const Vector& origin, ConstUVWHandle uvwTag, Vector& hit,
                                      Int32& polygon, Vector& uvw) const
{
    assert(castGrid_.built);
    const Float x = Dot(origin, across1_);
    const Float y = Dot(origin, across2_);
    const Float reach = kRounding * (1.0 + origin.GetLength());
    const Box box{x - reach, y - reach, x + reach, y + reach};
    if (!BandCovers(box))
        return ::RayCastPolygons(points_, polygons_, 0, count_, origin, direction_, uvwTag, hit,
                                 polygon, uvw);
    const Int32 n = Candidates(castGrid_, box);
    for (Int32 k = 0; k < n; ++k)
        if (::RayCastPolygons(points_, polygons_, castGrid_.scratch[k], 1, origin, direction_,
                              uvwTag, hit, polygon, uvw))
            return true;
    return false;
}

Bool CutPolygonIndex::FindCrossedBorderSide(const Vector& segmentStart, const Vector& segmentEnd,
                                            ConstUVWHandle uvwTag, Vector& point, Int32& edge,
                                            Vector& uvw) const
{
    assert(borderGrid_.built);
    const Vector start = m_ * segmentStart;
    const Vector e = m_ * segmentEnd - start;
    // The scan carries the line routine's guard on e from the first steep open side on.
    Vector guarded = e;
    if (std::fabs(guarded.x) < kUsableDirection)
        guarded.x = kUsableDirection;
    const Vector end = start + e;
    const Vector guardedEnd = start + guarded;
    const Float reach =
        borderMargin_ + kRounding * (1.0 + start.GetLength() + e.GetLength() + guarded.GetLength());
    const Box box{std::min({start.x, end.x, guardedEnd.x}) - reach,
                  std::min({start.y, end.y, guardedEnd.y}) - reach,
                  std::max({start.x, end.x, guardedEnd.x}) + reach,
                  std::max({start.y, end.y, guardedEnd.y}) + reach};
    const Int32 n = Candidates(borderGrid_, box);
    for (Int32 k = 0; k < n; ++k)
    {
        const Int32 candidate = borderGrid_.scratch[k];
        Vector direction = firstSteepEdge_ >= 0 && candidate >= firstSteepEdge_ ? guarded : e;
        Float t = 0.0;
        if (!CrossesPolygonSide(points_, polygons_[candidate / 4], candidate % 4, start, direction,
                                m_, t))
            continue;
        PointOnPolygonSide(points_, polygons_, candidate / 4, candidate % 4, t, uvwTag, point, uvw);
        edge = candidate;
        return true;
    }
    return false;
}
