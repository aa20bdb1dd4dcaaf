#include "cage/joint_finding.h"

#include "cage/joint_sort.h"
#include "cage/joint_sync.h"

#include "corvella/host_blocks.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace
{

constexpr Float kRightAngle = 1.5707963267948966;
constexpr Float kStraightAngle = 3.141592653589793;

// A growing array of Int32 from the host allocator.
class IntBuffer
{
  public:
    Int64 GetCount() const { return count_; }
    Int32& operator[](Int64 i)
    {
        assert(i >= 0 && i < count_);
        return data_[i];
    }
    Int32 operator[](Int64 i) const
    {
        assert(i >= 0 && i < count_);
        return data_[i];
    }
    Int32* Data() { return data_.get(); }
    // Appends value; false when memory is short.
    Bool Append(Int32 value)
    {
        if (count_ == capacity_ && !Reserve(capacity_ < 16 ? 16 : 2 * capacity_))
            return false;
        data_[count_++] = value;
        return true;
    }
    // Resizes to count elements, new ones value; false when memory is short.
    Bool Resize(Int64 count, Int32 value)
    {
        if (count > capacity_ && !Reserve(std::max(count, 2 * capacity_)))
            return false;
        for (Int64 i = count_; i < count; ++i)
            data_[i] = value;
        count_ = count;
        return true;
    }

  private:
    Bool Reserve(Int64 capacity)
    {
        HostBlock<Int32> data = AllocHostBlock<Int32>(capacity);
        if (!data)
            return false;
        if (count_ > 0)
            std::memcpy(data.get(), data_.get(), sizeof(Int32) * static_cast<size_t>(count_));
        data_ = std::move(data);
        capacity_ = capacity;
        return true;
    }

    HostBlock<Int32> data_;
    Int64 count_ = 0;
    Int64 capacity_ = 0;
};

// The cell of a uniform grid of cell size size that holds p; false for a NaN coordinate or
// quotient. Huge quotients are clamped, which keeps neighbours neighbours.
struct Cell
{
    Int64 x, y, z;
};

Bool CellOf(const Vector& p, Float size, Cell& cell)
{
    constexpr Float kLimit = 1152921504606846976.0; // 2^60
    Int64 c[3];
    const Float coordinates[3] = {p.x, p.y, p.z};
    for (Int32 axis = 0; axis < 3; ++axis)
    {
        const Float q = coordinates[axis] / size;
        if (std::isnan(q))
            return false;
        c[axis] = static_cast<Int64>(std::floor(std::clamp(q, -kLimit, kLimit)));
    }
    cell = {c[0], c[1], c[2]};
    return true;
}

UInt64 HashCell(Int64 x, Int64 y, Int64 z)
{
    UInt64 h = static_cast<UInt64>(x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<UInt64>(y) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<UInt64>(z) * 0x165667B19E3779F9ull;
    return h ^ (h >> 29);
}

// The angle between v and d as the joint test takes it: a right angle when either is zero.
Float AngleBetween(const Vector& v, const Vector& d)
{
    if (v.GetSquaredLength() * d.GetSquaredLength() == 0.0)
        return kRightAngle;
    const Float c = Dot(v, d) / (v.GetLength() * d.GetLength());
    if (c >= 1.0)
        return 0.0;
    if (c <= -1.0)
        return kStraightAngle;
    return std::acos(c);
}

// A used spline as the search sees it.
struct SearchSpline
{
    SplineObject* object = nullptr;
    Matrix mg;
    Matrix inverse;
    Int32 first = 0; // its first vertex in the search's vertex numbering
    Int32 count = 0;
    Bool measurable = false;

    // Phase 2: its line object in global space, rebuilt when its points changed; the
    // segment grid holds the segments of its current version.
    Bool lineStale = true;
    Int32 lineVersion = 0;
    HostBlock<Vector> linePoints;
    HostBlock<Float> lineParams; // uniform parameters
    Int32 lineCount = 0;
    LengthDataPtr length; // measured when first needed after the line was made
    Bool lengthCurrent = false;
};

// The vertices of all splines in a hash grid of cells three times the tolerance, so that every
// vertex within the tolerance of a point lies in one of the eight cells nearest to it.
class VertexGrid
{
  public:
    Bool Init(Int32 vertexCount, Float cellSize)
    {
        cellSize_ = cellSize;
        Int64 buckets = 16;
        while (buckets < 2 * static_cast<Int64>(vertexCount))
            buckets *= 2;
        mask_ = static_cast<UInt64>(buckets - 1);
        heads_ = AllocHostBlock<Int32>(buckets);
        next_ = AllocHostBlock<Int32>(vertexCount + 1);
        prev_ = AllocHostBlock<Int32>(vertexCount + 1);
        bucketOf_ = AllocHostBlock<Int64>(vertexCount + 1);
        if (!heads_ || !next_ || !prev_ || !bucketOf_)
            return false;
        std::fill(heads_.get(), heads_.get() + buckets, -1);
        std::fill(bucketOf_.get(), bucketOf_.get() + vertexCount, Int64(-1));
        return true;
    }

    // Files vertex v under position p (after removing it from where it was).
    void Place(Int32 v, const Vector& p)
    {
        Remove(v);
        Cell cell;
        if (!CellOf(p, cellSize_, cell))
            return;
        const Int64 bucket = static_cast<Int64>(HashCell(cell.x, cell.y, cell.z) & mask_);
        bucketOf_[v] = bucket;
        prev_[v] = -1;
        next_[v] = heads_[bucket];
        if (next_[v] >= 0)
            prev_[next_[v]] = v;
        heads_[bucket] = v;
    }

    // Calls visit(v) for every vertex in the eight cells around p, which hold every vertex
    // within a third of a cell of p (and some more, by hash; a vertex may come twice).
    template <typename Visit> void ForNear(const Vector& p, Visit visit) const
    {
        Cell cell;
        if (!CellOf(p, cellSize_, cell))
            return;
        // Per axis the cell and its neighbour on the side p is nearer to.
        const Float fractions[3] = {p.x / cellSize_ - Float(cell.x),
                                    p.y / cellSize_ - Float(cell.y),
                                    p.z / cellSize_ - Float(cell.z)};
        Int64 steps[3];
        for (Int32 axis = 0; axis < 3; ++axis)
            steps[axis] = fractions[axis] < 0.5 ? -1 : 1;
        for (Int64 dx = 0; dx < 2; ++dx)
            for (Int64 dy = 0; dy < 2; ++dy)
                for (Int64 dz = 0; dz < 2; ++dz)
                {
                    const UInt64 hash = HashCell(cell.x + dx * steps[0], cell.y + dy * steps[1],
                                                 cell.z + dz * steps[2]);
                    for (Int32 v = heads_[static_cast<Int64>(hash & mask_)]; v >= 0; v = next_[v])
                        visit(v);
                }
    }

  private:
    void Remove(Int32 v)
    {
        const Int64 bucket = bucketOf_[v];
        if (bucket < 0)
            return;
        if (prev_[v] >= 0)
            next_[prev_[v]] = next_[v];
        else
            heads_[bucket] = next_[v];
        if (next_[v] >= 0)
            prev_[next_[v]] = prev_[v];
        bucketOf_[v] = -1;
    }

    Float cellSize_ = 0.0;
    UInt64 mask_ = 0;
    HostBlock<Int32> heads_;
    HostBlock<Int32> next_;
    HostBlock<Int32> prev_;
    HostBlock<Int64> bucketOf_;
};

// The line segments of all splines in a hash grid: each segment is filed under every cell
// that its bounds, widened by how far a point that passes the segment tests can lie from it,
// overlap, so that the cell of a point lists every segment it may lie on. A segment that
// would cover too many cells is listed apart, for every point. A segment is filed with its
// spline's line version; entries of older versions are passed over.
class SegmentGrid
{
  public:
    Bool Init(Int64 segmentCount, Float cellSize)
    {
        cellSize_ = cellSize;
        Int64 buckets = 1024;
        while (buckets < 4 * segmentCount)
            buckets *= 2;
        mask_ = static_cast<UInt64>(buckets - 1);
        heads_ = AllocHostBlock<Int32>(buckets);
        if (!heads_)
            return false;
        std::fill(heads_.get(), heads_.get() + buckets, -1);
        return true;
    }

    // Files segment k of spline (version) with the widened bounds lo, hi; false when memory
    // is short.
    Bool Insert(Int32 spline, Int32 k, Int32 version, const Vector& lo, const Vector& hi)
    {
        constexpr Float kMaxCells = 64.0;
        Cell a, b;
        if (!CellOf(lo, cellSize_, a) || !CellOf(hi, cellSize_, b) ||
            Float(b.x - a.x + 1) * Float(b.y - a.y + 1) * Float(b.z - a.z + 1) > kMaxCells)
            return Add(spline, k, version, wide_);
        for (Int64 x = a.x; x <= b.x; ++x)
            for (Int64 y = a.y; y <= b.y; ++y)
                for (Int64 z = a.z; z <= b.z; ++z)
                    if (!Add(spline, k, version, heads_[HashCell(x, y, z) & mask_]))
                        return false;
        return true;
    }

    // Calls visit(spline, k, version) for the entries of p's cell (some more, by hash) and
    // the wide ones.
    template <typename Visit> void ForPoint(const Vector& p, Visit visit) const
    {
        Cell cell;
        if (CellOf(p, cellSize_, cell))
            for (Int32 e = heads_[HashCell(cell.x, cell.y, cell.z) & mask_]; e >= 0;
                 e = entries_[e + 3])
                visit(entries_[e], entries_[e + 1], entries_[e + 2]);
        for (Int32 e = wide_; e >= 0; e = entries_[e + 3])
            visit(entries_[e], entries_[e + 1], entries_[e + 2]);
    }

  private:
    // Chains (spline, segment, version, next) in front of head.
    Bool Add(Int32 spline, Int32 k, Int32 version, Int32& head)
    {
        const Int64 e = entries_.GetCount();
        if (e > 0x7fffffff - 4 || !entries_.Append(spline) || !entries_.Append(k) ||
            !entries_.Append(version) || !entries_.Append(head))
            return false;
        head = static_cast<Int32>(e);
        return true;
    }

    Float cellSize_ = 0.0;
    UInt64 mask_ = 0;
    HostBlock<Int32> heads_;
    Int32 wide_ = -1;
    IntBuffer entries_;
};

class JointSearch
{
  public:
    JointSearch(BaseDocument* doc, const JointSearchSettings& settings,
                const CageSplineArray& splines, CageJointArray& joints)
        : doc_(doc), splines_(splines), joints_(joints),
          inverseCage_(InvertMatrix(settings.cageMatrix)), userTolerance_(settings.tolerance),
          // NaN stays NaN, as "raised when smaller" leaves it: then nothing is within reach.
          tol_(settings.tolerance < 0.01 ? 0.01 : settings.tolerance)
    {
    }

    ~JointSearch()
    {
        if (constructed_)
            for (Int32 i = 0; i < count_; ++i)
                state_[i].~SearchSpline();
    }
    JointSearch(const JointSearch&) = delete;
    JointSearch& operator=(const JointSearch&) = delete;

    Bool Run(Int32& handleCount)
    {
        AddUndoSteps();
        if (!Prepare() || !VertexPhase() || !SegmentPhase())
            return false;
        handleCount = nextId_ - 1;
        SortJointsById(joints_);
        return true;
    }

  private:
    void AddUndoSteps()
    {
        if (!doc_ || !(userTolerance_ > 0.0))
            return;
        for (Int32 i = 0; i < splines_.GetCount(); ++i)
            doc_->AddUndo(UNDOTYPE_CHANGE, splines_[i].spline);
    }

    // The spline table, every vertex's parameter and the vertex grid.
    Bool Prepare()
    {
        count_ = splines_.GetCount();
        state_ = AllocHostBlock<SearchSpline>(count_);
        partners_ = AllocHostBlock<Bool>(count_);
        if (!state_ || !partners_)
            return false;
        for (Int32 i = 0; i < count_; ++i)
            new (&state_[i]) SearchSpline();
        constructed_ = true;
        Int64 vertices = 0;
        for (Int32 i = 0; i < count_; ++i)
        {
            SearchSpline& s = state_[i];
            s.object = splines_[i].spline;
            s.mg = s.object->GetMg();
            s.inverse = InvertMatrix(s.mg);
            s.first = static_cast<Int32>(vertices);
            s.count = s.object->GetPointCount();
            vertices += s.count;
            if (vertices > 0x7fffffff)
                return false;
            s.length.reset(SplineLengthData::Alloc());
            if (!s.length)
                return false;
        }
        vertexCount_ = static_cast<Int32>(vertices);
        vertexT_ = AllocHostBlock<Float>(vertexCount_);
        firstId_ = AllocHostBlock<Int32>(vertexCount_);
        vertexSpline_ = AllocHostBlock<Int32>(vertexCount_);
        world_ = AllocHostBlock<Vector>(vertexCount_);
        pending_ = AllocHostBlock<Bool>(vertexCount_);
        if (vertexCount_ > 0 && (!vertexT_ || !firstId_ || !vertexSpline_ || !world_ || !pending_))
            return false;
        MeasureVertices();
        if (!grid_.Init(vertexCount_, 3.0 * tol_))
            return false;
        for (Int32 i = 0; i < count_; ++i)
            for (Int32 j = 0; j < state_[i].count; ++j)
                RefreshVertex(i, j);
        return true;
    }

    void MeasureVertices()
    {
        for (Int32 i = 0; i < count_; ++i)
        {
            SearchSpline& s = state_[i];
            s.measurable = s.length->Init(s.object, 0);
            for (Int32 j = 0; j < s.count; ++j)
            {
                vertexT_[s.first + j] = s.length->GetSegmentLength(0, j);
                vertexSpline_[s.first + j] = i;
            }
        }
    }

    // Re-reads vertex j of spline i after its point changed.
    void RefreshVertex(Int32 i, Int32 j)
    {
        const SearchSpline& s = state_[i];
        const Int32 v = s.first + j;
        world_[v] = s.mg * s.object->GetPointR()[j];
        grid_.Place(v, world_[v]);
    }

    void MovePoint(Int32 i, Int32 j, const Vector& g)
    {
        SearchSpline& s = state_[i];
        s.object->GetPointW()[j] = s.inverse * g;
        s.lineStale = true;
        RefreshVertex(i, j);
    }

    // Appends a record; false when memory is short.
    Bool AddRecord(Int32 id, Int32 spline, Int32 point, Float t, const Vector& g)
    {
        CageJoint* joint = joints_.AppendNew();
        if (!joint)
            return false;
        *joint = {id, spline, point, t, inverseCage_ * g};
        const Int32 record = joints_.GetCount() - 1;
        if (!nextOfId_.Append(-1))
            return false;
        if (id >= lastOfId_.GetCount() && !lastOfId_.Resize(id + 1, -1))
            return false;
        if (firstOfId_.GetCount() < lastOfId_.GetCount() &&
            !firstOfId_.Resize(lastOfId_.GetCount(), -1))
            return false;
        if (lastOfId_[id] >= 0)
            nextOfId_[lastOfId_[id]] = record;
        else
            firstOfId_[id] = record;
        lastOfId_[id] = record;
        if (point >= 0 && firstId_[state_[spline].first + point] == 0)
            firstId_[state_[spline].first + point] = id;
        return true;
    }

    Bool JointHoldsSpline(Int32 id, Int32 spline) const
    {
        for (Int32 r = firstOfId_[id]; r >= 0; r = nextOfId_[r])
            if (joints_[r].spline == spline)
                return true;
        return false;
    }

    // Phase 1: vertex joints, pair by pair in list order. Only the partners whose vertices
    // come within tol of u's are compared with it, and of u only the vertices that came within
    // tol of the partner's.
    Bool VertexPhase()
    {
        for (Int32 u = 0; u < count_; ++u)
        {
            if (!BeginRound())
                return false;
            for (Int32 j = 0; j < state_[u].count; ++j)
                if (!MarkVertexPartners(u, j, u))
                    return false;
            for (Int32 v = u + 1; v < count_; ++v)
                if (partners_[v] && !JoinVertices(u, v))
                    return false;
        }
        if (count_ >= 2)
            for (Int32 i = 0; i < count_; ++i)
                state_[i].object->Message(MSG_UPDATE);
        return true;
    }

    // Notes, for every spline after above with a vertex within tol of vertex j of u, that j is
    // to be compared with it. False when memory is short.
    Bool MarkVertexPartners(Int32 u, Int32 j, Int32 above)
    {
        const Vector w = world_[state_[u].first + j];
        Bool ok = true;
        grid_.ForNear(w,
                      [&](Int32 q)
                      {
                          const Int32 spline = vertexSpline_[q];
                          if (spline <= above || !((w - world_[q]).GetLength() <= tol_))
                              return;
                          ok = ok && AddPair(spline, j);
                      });
        return ok;
    }

    // Forgets the partners and pairs of the last round; false when memory is short.
    Bool BeginRound()
    {
        std::fill(partners_.get(), partners_.get() + count_, false);
        pairs_.Resize(0, 0);
        return pairHeads_.Resize(0, 0) && pairHeads_.Resize(count_, -1);
    }

    // Notes that vertex j of this round's spline is to be compared with partner; false when
    // memory is short. The pairs of one partner are chained as (vertex, next).
    Bool AddPair(Int32 partner, Int32 j)
    {
        partners_[partner] = true;
        if (!pairs_.Append(j) || !pairs_.Append(pairHeads_[partner]))
            return false;
        pairHeads_[partner] = static_cast<Int32>(pairs_.GetCount() - 2);
        return true;
    }

    // Marks pending the vertices noted for partner, first being the round spline's first.
    void MarkPairs(Int32 partner, Int32 first)
    {
        for (Int32 c = pairHeads_[partner]; c >= 0; c = pairs_[c + 1])
            pending_[first + pairs_[c]] = true;
    }

    // Marks the vertices of u after j within tol of w, which a vertex of the partner moved to.
    void MarkPending(Int32 u, Int32 j, const Vector& w)
    {
        const SearchSpline& su = state_[u];
        grid_.ForNear(w,
                      [&](Int32 q)
                      {
                          if (vertexSpline_[q] == u && q - su.first > j &&
                              (w - world_[q]).GetLength() <= tol_)
                              pending_[q] = true;
                      });
    }

    // The lowest vertex of v within tol of w, or -1.
    Int32 NearestVertexIndex(Int32 v, const Vector& w) const
    {
        const SearchSpline& s = state_[v];
        Int32 best = -1;
        grid_.ForNear(w,
                      [&](Int32 q)
                      {
                          if (vertexSpline_[q] != v || !((w - world_[q]).GetLength() <= tol_))
                              return;
                          const Int32 k = q - s.first;
                          if (best < 0 || k < best)
                              best = k;
                      });
        return best;
    }

    Bool JoinVertices(Int32 u, Int32 v)
    {
        const SearchSpline& su = state_[u];
        const SearchSpline& sv = state_[v];
        MarkPairs(v, su.first);
        for (Int32 j = 0; j < su.count; ++j)
        {
            if (!pending_[su.first + j])
                continue;
            pending_[su.first + j] = false;
            const Vector w = world_[su.first + j];
            const Int32 k = NearestVertexIndex(v, w);
            if (k < 0)
                continue;
            const Vector m = (w + world_[sv.first + k]) * 0.5;
            Int32 id = firstId_[su.first + j];
            if (id <= 0)
            {
                id = nextId_++;
                if (!AddRecord(id, u, j, vertexT_[su.first + j], m))
                    return false;
            }
            if (!AddRecord(id, v, k, vertexT_[sv.first + k], m))
                return false;
            MovePoint(u, j, m);
            MovePoint(v, k, m);
            if (!MarkVertexPartners(u, j, v))
                return false;
            MarkPending(u, j, world_[sv.first + k]);
        }
        return true;
    }

    // Phase 2: on-segment joints. For every spline s, the splines whose segments come within
    // reach of one of its vertices are compared with it, in list order; a joint that moves
    // other splines refreshes their lines and makes them partners too.
    Bool SegmentPhase()
    {
        if (std::isnan(tol_))
        {
            for (Int32 s = 0; s < count_; ++s)
                state_[s].object->Message(MSG_UPDATE);
            return true;
        }
        if (!IndexAllLines())
            return false;
        for (Int32 s = 0; s < count_; ++s)
        {
            if (!RefreshLines(s))
                return false;
            if (!BeginRound() || !MarkSegmentPartners(s, -1, -1, -1))
                return false;
            for (Int32 i = 0; i < count_; ++i)
                if (i != s && partners_[i] && !JoinSegments(s, i))
                    return false;
            state_[s].object->Message(MSG_UPDATE);
        }
        return true;
    }

    // Makes every line, then the grid with cells about as long as the mean segment.
    Bool IndexAllLines()
    {
        Float total = 0.0;
        Int64 used = 0;
        for (Int32 i = 0; i < count_; ++i)
        {
            if (!MakeLine(i))
                return false;
            const SearchSpline& s = state_[i];
            for (Int32 k = 1; k < s.lineCount; ++k)
            {
                Vector lo, hi;
                if (!SegmentBounds(s, k, lo, hi))
                    continue;
                total += (s.linePoints[k] - s.linePoints[k - 1]).GetLength();
                ++used;
            }
        }
        Float cellSize = std::max(2.0 * tol_, used > 0 ? total / Float(used) : 0.0);
        if (!std::isfinite(cellSize))
            cellSize = HUGE_VAL;
        if (!segments_.Init(used, cellSize))
            return false;
        for (Int32 i = 0; i < count_; ++i)
            if (!FileLine(i))
                return false;
        return true;
    }

    // Rebuilds the changed lines of every spline but s.
    Bool RefreshLines(Int32 s)
    {
        for (Int32 i = 0; i < count_; ++i)
            if (i != s && state_[i].lineStale && !BuildLine(i))
                return false;
        return true;
    }

    Bool BuildLine(Int32 i) { return MakeLine(i) && FileLine(i); }

    Bool Current(Int32 spline, Int32 version) const
    {
        return state_[spline].lineVersion == version;
    }

    // Notes, for every spline after above with a current segment in the cell of a vertex of
    // s, that the vertex is to be compared with it; of the pair being compared (current), marks
    // the vertices after j pending instead. False when memory is short.
    Bool MarkSegmentPartners(Int32 s, Int32 above, Int32 current, Int32 j)
    {
        const SearchSpline& ss = state_[s];
        Bool ok = true;
        for (Int32 v = 0; v < ss.count; ++v)
        {
            const Vector w = ss.mg * ss.object->GetPointR()[v];
            segments_.ForPoint(w,
                               [&](Int32 spline, Int32 k, Int32 version)
                               {
                                   if (spline == s || !Current(spline, version) ||
                                       !WithinReach(state_[spline], k, w))
                                       return;
                                   if (spline == current && v > j)
                                       pending_[ss.first + v] = true;
                                   else if (spline > above && spline != current)
                                       ok = ok && AddPair(spline, v);
                               });
        }
        return ok;
    }

    // The line of spline i in global space, as a new version; no line for a spline that
    // cannot be measured.
    Bool MakeLine(Int32 i)
    {
        SearchSpline& s = state_[i];
        s.lineStale = false;
        ++s.lineVersion;
        s.lineCount = 0;
        s.lengthCurrent = false;
        if (!s.measurable)
            return true;
        LineObject* line = s.object->GetLineObject(doc_, 1.0);
        if (!line)
            return false;
        const Int32 count = line->GetPointCount();
        s.linePoints = AllocHostBlock<Vector>(count);
        s.lineParams = AllocHostBlock<Float>(count);
        if (count > 0 && (!s.linePoints || !s.lineParams))
        {
            LineObject::Free(line);
            return false;
        }
        const Vector* points = static_cast<const Vector*>(line->GetTagDataR(Tpoint));
        const LineParameter* params = static_cast<const LineParameter*>(line->GetTagDataR(Tline));
        for (Int32 k = 0; k < count; ++k)
        {
            s.linePoints[k] = s.mg * points[k];
            s.lineParams[k] = params[k].uniform;
        }
        LineObject::Free(line);
        s.lineCount = count;
        return true;
    }

    Bool FileLine(Int32 i)
    {
        const SearchSpline& s = state_[i];
        for (Int32 k = 1; k < s.lineCount; ++k)
        {
            Vector lo, hi;
            if (SegmentBounds(s, k, lo, hi) && !segments_.Insert(i, k, s.lineVersion, lo, hi))
                return false;
        }
        return true;
    }

    // How far beyond a segment's ends a point that passes the segment tests may lie.
    Float Reach(const Vector& a, const Vector& b) const
    {
        const Float scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z),
                                      std::fabs(b.x), std::fabs(b.y), std::fabs(b.z)});
        return tol_ * (1.0 + 1e-9) + 1e-9 * scale;
    }

    // The widened bounds of segment k of s; false for a segment that can join nothing (of
    // zero length or not finite).
    Bool SegmentBounds(const SearchSpline& s, Int32 k, Vector& lo, Vector& hi) const
    {
        const Vector a = s.linePoints[k - 1];
        const Vector b = s.linePoints[k];
        if (a == b || !IsFinite(a) || !IsFinite(b))
            return false;
        const Float reach = Reach(a, b);
        lo = Vector(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - Vector(reach);
        hi = Vector(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + Vector(reach);
        return true;
    }

    // Whether w lies within the widened bounds of segment k of s.
    Bool WithinReach(const SearchSpline& s, Int32 k, const Vector& w) const
    {
        Vector lo, hi;
        return SegmentBounds(s, k, lo, hi) && w.x >= lo.x && w.x <= hi.x && w.y >= lo.y &&
               w.y <= hi.y && w.z >= lo.z && w.z <= hi.z;
    }

    // The segments of spline i that w may lie on, ascending, into candidates_.
    Bool GatherSegments(Int32 i, const Vector& w)
    {
        candidates_.Resize(0, 0);
        Bool ok = true;
        segments_.ForPoint(w,
                           [&](Int32 spline, Int32 k, Int32 version)
                           {
                               if (spline == i && Current(spline, version) &&
                                   WithinReach(state_[i], k, w))
                                   ok = ok && candidates_.Append(k);
                           });
        if (!ok)
            return false;
        Int32* first = candidates_.Data();
        Int32* last = first + candidates_.GetCount();
        std::sort(first, last);
        candidates_.Resize(std::unique(first, last) - first, 0);
        return true;
    }

    // Whether w passes the tests on segment k of s, and then the point q and parameter t on
    // it. vertex is w in the object space of its spline ss.
    Bool OnSegment(SearchSpline& s, Int32 k, const Vector& w, const Vector& vertex,
                   const SearchSpline& ss, Vector& q, Float& t)
    {
        const Vector a = s.linePoints[k - 1];
        const Vector b = s.linePoints[k];
        if (a == b)
            return false;
        const Vector d = b - a;
        if (!(AngleBetween(w - a, d) <= kRightAngle) || !(AngleBetween(w - b, d) >= kRightAngle) ||
            !(PointLineDistance(a, d, w).GetLength() <= tol_))
            return false;
        t = s.lineParams[k - 1] +
            (w - a).GetLength() / d.GetLength() * (s.lineParams[k] - s.lineParams[k - 1]);
        if (!s.lengthCurrent)
        {
            s.length->Init(s.object, 0);
            s.lengthCurrent = true;
        }
        q = s.mg * s.object->GetSplinePoint(s.length->UniformToNatural(t), 0);
        return (vertex - ss.inverse * q).GetLength() <= tol_;
    }

    Bool JoinSegments(Int32 s, Int32 i)
    {
        const SearchSpline& ss = state_[s];
        SearchSpline& si = state_[i];
        MarkPairs(i, ss.first);
        for (Int32 j = 0; j < ss.count; ++j)
        {
            if (!pending_[ss.first + j])
                continue;
            pending_[ss.first + j] = false;
            const Int32 id = firstId_[ss.first + j];
            const Vector vertex = ss.object->GetPointR()[j];
            const Vector w = ss.mg * vertex;
            if (id > 0 && JointHoldsSpline(id, i))
                continue;
            if (!GatherSegments(i, w))
                return false;
            for (Int64 c = 0; c < candidates_.GetCount(); ++c)
            {
                Vector q;
                Float t;
                if (!OnSegment(si, candidates_[c], w, vertex, ss, q, t))
                    continue;
                if (!JoinOnSegment(s, j, i, id, q, t))
                    return false;
                break;
            }
        }
        return true;
    }

    // Vertex j of s (of joint id, or none) joins segment point q (parameter t) of i.
    Bool JoinOnSegment(Int32 s, Int32 j, Int32 i, Int32 id, const Vector& q, Float t)
    {
        SearchSpline& ss = state_[s];
        ss.object->GetPointW()[j] = ss.inverse * q;
        ss.lineStale = true;
        if (id > 0)
        {
            MoveJoint(splines_, joints_, id, q, inverseCage_, false);
            if (!FollowMovedJoint(s, id))
                return false;
        }
        else
        {
            id = nextId_++;
            if (!AddRecord(id, s, j, vertexT_[ss.first + j], q))
                return false;
        }
        if (!AddRecord(id, i, -1, t, q))
            return false;
        // Its vertices moved: the splines near them now are compared with them too.
        return MarkSegmentPartners(s, i, i, j);
    }

    // After joint id moved: the other splines it moved get their lines rebuilt.
    Bool FollowMovedJoint(Int32 s, Int32 id)
    {
        for (Int32 r = firstOfId_[id]; r >= 0; r = nextOfId_[r])
        {
            const CageJoint& joint = joints_[r];
            if (joint.point < 0 || joint.point >= state_[joint.spline].count || joint.spline == s)
                continue;
            if (!BuildLine(joint.spline))
                return false;
        }
        return true;
    }

    HostBlock<SearchSpline> state_;
    BaseDocument* doc_;
    const CageSplineArray& splines_;
    CageJointArray& joints_;
    Matrix inverseCage_;
    Float userTolerance_;
    Float tol_;
    Int32 count_ = 0;
    Int32 vertexCount_ = 0;
    Int32 nextId_ = 1;
    Bool constructed_ = false;
    HostBlock<Bool> partners_;
    // Per round: the partners of its spline, the (vertex, partner) pairs to compare, and the
    // vertices of the pair being compared still to be compared.
    IntBuffer pairs_, pairHeads_;
    HostBlock<Bool> pending_;

    HostBlock<Float> vertexT_;
    HostBlock<Int32> firstId_; // the id of each vertex's first record, 0 for none
    HostBlock<Int32> vertexSpline_;
    HostBlock<Vector> world_; // each vertex where it stands now, in global space
    VertexGrid grid_;
    SegmentGrid segments_;
    IntBuffer firstOfId_, lastOfId_, nextOfId_; // the records of each id, in list order
    IntBuffer candidates_;                      // phase 2: the segments a vertex may lie on
};

} // namespace

Bool FindJoints(BaseDocument* doc, const JointSearchSettings& settings,
                const CageSplineArray& splines, CageJointArray& joints, Int32& handleCount)
{
    assert(joints.IsEmpty());
    JointSearch search(doc, settings, splines, joints);
    return search.Run(handleCount);
}
