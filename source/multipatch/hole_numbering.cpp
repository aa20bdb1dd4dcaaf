#include "multipatch/hole_numbering.h"

#include "multipatch/find_border_loop.h"
#include "multipatch/multipatch_ids.h"

#include <algorithm>
#include <cassert>

namespace
{

constexpr Int32 kTaken = BORDER_EDGE_TAKEN;
constexpr Int32 kTakenEnabled = BORDER_EDGE_TAKEN | BORDER_EDGE_HOLE_ENABLED;

// The record the first hole starts at: walking back from record 0, the first record whose
// predecessor lies in its own polygon; record 0 when the walk ends or comes round.
Int32 FirstStart(const BorderSides& sides)
{
    const Int64 steps = 2 * static_cast<Int64>(sides.n);
    Int32 cur = 0;
    for (Int64 step = 0; step < steps; ++step)
    {
        const Int32 p = FindPredecessor(sides.links, sides.records, cur);
        if (p < 0)
            return 0;
        if (sides.records[p].polygon == sides.records[cur].polygon)
            return cur;
        cur = p;
        if (cur == 0)
            return 0;
    }
    return 0;
}

// The numbering walk: the hole being numbered and its length so far.
class HoleNumbering
{
  public:
    HoleNumbering(BorderSides& sides, const Vector* points, BaseContainer& bc)
        : sides_(sides), points_(points), bc_(bc)
    {
    }

    Int32 Run()
    {
        const Int32 start = FirstStart(sides_);
        BeginHole();
        const Bool followed = NumberFrom(start);
        const Int32 count = std::min(hole_, kMultiPatchMaxStoredCount);
        bc_.SetInt32(MULTIPATCH_HOLE_COUNT, count);
        KeepEnabledRecords();
        return followed ? count : -1;
    }

  private:
    // Steps 3 to 5 of the numbering from the first start until no free record is left; false
    // when a chain cannot be followed.
    Bool NumberFrom(Int32 start)
    {
        Int32 cur = start;
        for (;;)
        {
            BorderEdge& e = sides_.records[cur];
            Int32 q = -1;
            Bool split = false;
            if (e.state == 0)
            {
                e.state = enabled_ ? kTakenEnabled : kTaken;
                ++length_;
                q = FindSuccessor(sides_.links, sides_.records, cur);
                if (q >= 0 && q != start && sides_.records[q].polygon != e.polygon)
                {
                    cur = q;
                    continue;
                }
                split = q >= 0 && q != start;
            }
            EndHole(cur);
            if (split)
            {
                cur = q;
                continue;
            }
            start =
                FindBorderLoop(sides_.records, sides_.n, BORDER_EDGE_TAKEN, sides_.links, cursor_);
            if (start < 0)
                return start == kNoFreeBorderRecord;
            cur = start;
        }
    }

    void BeginHole()
    {
        enabled_ = hole_ < kMultiPatchMaxStoredCount &&
                   bc_.GetBool(MultiPatchHoleId(MULTIPATCH_HOLE_ENABLE, hole_));
        length_ = 0;
    }

    // Ends the hole at cur: its label point lies half way back along it.
    void EndHole(Int32 cur)
    {
        for (Int32 k = std::max(0, length_ / 2 - 1); k > 0; --k)
        {
            const Int32 p = FindPredecessor(sides_.links, sides_.records, cur);
            if (p < 0)
                break;
            cur = p;
        }
        if (hole_ < kMultiPatchMaxStoredCount)
            bc_.SetVector(MultiPatchHoleId(MULTIPATCH_HOLE_POS, hole_),
                          points_[sides_.records[cur].start]);
        ++hole_;
        BeginHole();
    }

    void KeepEnabledRecords()
    {
        for (Int32 r = 0; r < sides_.n; ++r)
        {
            BorderEdge& e = sides_.records[r];
            e.valid = (e.state & BORDER_EDGE_HOLE_ENABLED) != 0;
            e.state = 0;
        }
    }

    BorderSides& sides_;
    const Vector* points_;
    BaseContainer& bc_;
    Int32 cursor_ = 0;
    Int32 hole_ = 0;
    Int32 length_ = 0;
    Bool enabled_ = false;
};

} // namespace

Int32 NumberHoles(BorderSides& sides, const Vector* points, BaseContainer& bc)
{
    assert(sides.n > 0 && points);
    return HoleNumbering(sides, points, bc).Run();
}
