// The search for the later patch that shares a side, on tables of patch results.
#include "multipatch/neighbour_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{

// A four-border patch whose side 0 lies on the spline every test side lies on, over [t0, t1].
SeamPatch Patch(Float t0, Float t1)
{
    SeamPatch patch;
    patch.enabled = true;
    patch.patch = true;
    patch.layout = PatchLayout{4, 2, 2, 0};
    // As many children as borders; with fewer, the search would stop at the first missing one.
    patch.childCount = 4;
    // All four sides get the same points and length, so the range alone decides which of them can
    // match.
    for (SeamSide& side : patch.sides)
    {
        side.pointCount = 2;
        side.length = 10000;
        side.firstPoint = Vector(0, 0, 0);
        side.secondPoint = Vector(100, 0, 0);
        side.lastPoint = Vector(100, 0, 0);
        side.start = 5.0; // no other side matches any range of side 0
        side.end = 6.0;
    }
    patch.sides[0].start = t0;
    patch.sides[0].end = t1;
    return patch;
}

// Looks for a partner of patch 0, side 0, among the entries after it. The index is built anew on
// each call, so a test may change the table between calls.
Int32 Search(const std::vector<SeamPatch>& patches, Int32& objectIndex, Int32& sideY)
{
    const SeamSide& x = patches[0].sides[0];
    // A side may run backward along its spline, while the searched range must have its lower end
    // first.
    const SearchedSide searched{0, 0, std::min(x.start, x.end), std::max(x.start, x.end)};
    NeighbourIndex index;
    // A failed build answers -2, which keeps it apart from -1, the answer for no match.
    if (!index.Build(patches.data(), static_cast<Int32>(patches.size())))
        return -2;
    return FindNeighbourPatchSide(index, searched, 0, objectIndex, sideY);
}

} // namespace

TEST(FindNeighbourPatchSide, RangesMatchWhenEqualOrOverlappingAtBothEnds)
{
    // Overlap has to exceed 0.01 to count: 0 to 0.6 and 0.4 to 1 share 0.2 and match, while 0 to
    // 0.505 and 0.5 to 1 share only 0.005 and do not.
    const struct
    {
        Float a0, a1, b0, b1;
        Bool match;
    } cases[] = {
        {0.0, 1.0, 0.0, 1.0, true},
        {0.0, 1.0, 0.005, 0.995, true}, // equal within 0.01 at both ends
        {0.0, 1.0, 0.995, 0.005, true}, // the other range's ends in either order
        {0.0, 0.6, 0.4, 1.0, true},     // overlapping
        {0.0, 0.505, 0.5, 1.0, false},  // overlapping by less than 0.01
        {0.0, 0.4, 0.6, 1.0, false},    // apart
        {0.2, 0.8, 0.0, 1.0, true},     // one inside the other
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a0 << " " << c.a1 << " / " << c.b0 << " " << c.b1);
        const std::vector<SeamPatch> patches{Patch(c.a0, c.a1), Patch(c.b0, c.b1)};
        Int32 objectIndex = 0;
        Int32 sideY = -1;
        EXPECT_EQ(Search(patches, objectIndex, sideY), c.match ? 1 : -1);
        // The two outputs are checked only after a match; nothing is expected of them after a
        // miss.
        if (c.match)
        {
            EXPECT_EQ(sideY, 0);
            EXPECT_EQ(objectIndex, 1);
        }
    }
}

TEST(FindNeighbourPatchSide, EachMeasureOfTheSideMustAgree)
{
    // Each case spoils one measure and leaves the others equal. Positions and axes move by 0.02,
    // twice the tolerance, whereas point count and length are whole numbers that must be exactly
    // equal, so a difference of 1 is enough.
    const struct
    {
        const char* what;
        void (*change)(SeamSide&);
    } cases[] = {
        {"matrix moved 0.02", [](SeamSide& s) { s.childMg.off.z = 0.02; }},
        {"axis turned", [](SeamSide& s) { s.childMg.v1 = Vector(0.98, 0, 0); }},
        {"point count", [](SeamSide& s) { s.pointCount = 3; }},
        {"length", [](SeamSide& s) { s.length = 10001; }},
        {"first point", [](SeamSide& s) { s.firstPoint.x = 0.02; }},
        {"second point", [](SeamSide& s) { s.secondPoint.y = 0.02; }},
        {"last point", [](SeamSide& s) { s.lastPoint.z = -0.02; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<SeamPatch> patches{Patch(0, 1), Patch(0, 1)};
        c.change(patches[1].sides[0]);
        Int32 objectIndex = 0;
        Int32 sideY = -1;
        EXPECT_EQ(Search(patches, objectIndex, sideY), -1);
        // Copying the searched side undoes the change, so the small offset set next is the only
        // difference left.
        patches[1].sides[0] = patches[0].sides[0];
        patches[1].sides[0].childMg.off.z = 0.009; // within 0.01 still matches
        // The search adds to the value it is given, so it is set back before the second call.
        objectIndex = 0;
        EXPECT_EQ(Search(patches, objectIndex, sideY), 1);
    }
}

TEST(FindNeighbourPatchSide, OnlyMergedEntriesCountTowardTheIndex)
{
    std::vector<SeamPatch> patches{Patch(0, 1), Patch(3, 4), Patch(3, 4), Patch(0, 1)};
    patches[1].enabled = false; // passed over, not counted
    patches[2].sides[0].start = 7.0;
    // A start other than 0 shows that the search counts on from the caller's value.
    Int32 objectIndex = 5;
    Int32 sideY = -1;
    EXPECT_EQ(Search(patches, objectIndex, sideY), 3);
    // From 5, one step leaves the searched patch and one passes entry 2, giving 7. Entry 1 adds
    // nothing. The returned 3 is the place in the table, where disabled entries do count.
    EXPECT_EQ(objectIndex, 7);

    // A switched-off polygon object is merged all the same and keeps its place.
    patches[1].patch = false;
    patches[1].polygonObject = true;
    // Without borders the entry offers no side to compare and can affect only the count.
    patches[1].layout.borderCount = 0;
    objectIndex = 5;
    EXPECT_EQ(Search(patches, objectIndex, sideY), 3);
    // Now entry 1 counts as well: 5 + 1 + 1 + 1 = 8, while the place in the table is still 3.
    EXPECT_EQ(objectIndex, 8);
}

TEST(FindNeighbourPatchSide, ACandidateMissingABorderChildEndsTheSearch)
{
    std::vector<SeamPatch> patches{Patch(0, 1), Patch(3, 4), Patch(0, 1)};
    // Sides 0 and 1 are compared without a match, then border 2 has no child. The search gives up
    // there and never reaches entry 2, which would have matched.
    patches[1].childCount = 2;
    Int32 objectIndex = 0;
    Int32 sideY = -1;
    EXPECT_EQ(Search(patches, objectIndex, sideY), -1);
}

TEST(FindNeighbourPatchSide, ObjectsThatAreNoPatchesHaveNoSides)
{
    std::vector<SeamPatch> patches{Patch(0, 1), Patch(0, 1), Patch(0, 1)};
    patches[1].patch = false;
    // The sides still hold matching values, but with a border count of 0 they must not be looked
    // at. The entry is enabled, so it still adds one to the index.
    patches[1].layout.borderCount = 0;
    Int32 objectIndex = 0;
    Int32 sideY = -1;
    EXPECT_EQ(Search(patches, objectIndex, sideY), 2);
    EXPECT_EQ(objectIndex, 2);
}

namespace
{

// The search as a walk through every later entry in order, which the index must agree with.
Int32 WalkToNeighbour(const std::vector<SeamPatch>& patches, const SearchedSide& searched,
                      Int32 start, Int32& objectIndex, Int32& sideY)
{
    // The limit of 0.01 is included here but excluded in the range test below. A coordinate that
    // is not a number is near nothing, and an infinite one is not even near itself, since their
    // difference is not a number.
    const auto near = [](const Vector& p, const Vector& q)
    {
        return std::abs(p.x - q.x) <= 0.01 && std::abs(p.y - q.y) <= 0.01 &&
               std::abs(p.z - q.z) <= 0.01;
    };
    const SeamSide& x = patches[searched.patch].sides[searched.side];
    ++objectIndex;
    // Begins after start, not after the searched patch, so a caller can go on from an earlier
    // find.
    for (Int32 b = start + 1; b < static_cast<Int32>(patches.size()); ++b)
    {
        const SeamPatch& candidate = patches[b];
        if (!candidate.enabled && !candidate.polygonObject)
            continue;
        for (Int32 i = 0; i < candidate.layout.borderCount; ++i)
        {
            // Ends the whole walk, not just this candidate.
            if (i >= candidate.childCount)
                return -1;
            const SeamSide& y = candidate.sides[i];
            const Float c = std::min(y.start, y.end);
            const Float d = std::max(y.start, y.end);
            // Equal ranges need their own test because short ones fail the overlap test: 0 to
            // 0.005 against itself overlaps by only 0.005.
            const Bool ranges =
                (std::abs(c - searched.t0) < 0.01 && std::abs(d - searched.t1) < 0.01) ||
                (searched.t1 > c && searched.t0 < d && std::abs(searched.t1 - c) > 0.01 &&
                 std::abs(d - searched.t0) > 0.01);
            if (x.pointCount == y.pointCount && x.length == y.length &&
                near(x.firstPoint, y.firstPoint) && near(x.lastPoint, y.lastPoint) &&
                near(x.secondPoint, y.secondPoint) && ranges &&
                near(x.childMg.off, y.childMg.off) && near(x.childMg.v1, y.childMg.v1) &&
                near(x.childMg.v2, y.childMg.v2) && near(x.childMg.v3, y.childMg.v3))
            {
                sideY = i;
                return b;
            }
        }
        // Reached only by entries that are merged and did not match; skipped entries left the loop
        // body earlier.
        ++objectIndex;
    }
    return -1;
}

// Tables of patches whose sides are drawn from a few values each, so that many sides match
// one another or miss by a hair, with disabled entries, polygon objects, objects that are no
// patches, missing border children and first points that are not finite.
std::vector<SeamPatch> RandomTable(std::mt19937& random)
{
    const auto pick = [&](const auto& values)
    { return values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(random)]; };
    // Values at and just past the 0.01 limit, plus huge and non-finite ones, try any sorting or
    // rounding of coordinates in the index.
    const Float xs[] = {0.0,   0.005, 0.01, 0.0100001,    0.02,
                        -0.01, 1.0,   1e20, std::nan(""), std::numeric_limits<Float>::infinity()};
    const Float ends[] = {0.0, 0.4, 0.6, 1.0, 0.005};
    const Float offsets[] = {0.0, 0.009, 0.02};
    const Int32 counts[] = {2, 3};
    // Listing 4 twice makes four borders as likely as 0 and 3 together.
    const Int32 borders[] = {0, 3, 4, 4};
    std::vector<SeamPatch> patches(std::uniform_int_distribution<size_t>(1, 12)(random));
    for (SeamPatch& patch : patches)
    {
        // Kind 0 is disabled, 1 a disabled polygon object, 2 an enabled one, 3 an enabled object
        // that is no patch, and 4 a patch that may lack children. The rest are ordinary patches.
        const Int32 kind = std::uniform_int_distribution<Int32>(0, 9)(random);
        patch.enabled = kind != 0 && kind != 1;
        patch.polygonObject = kind == 1 || kind == 2;
        patch.patch = !patch.polygonObject && kind != 3;
        patch.layout.borderCount = patch.patch ? pick(borders) : 0;
        patch.childCount = patch.layout.borderCount;
        // The new count is below the border count, so at least one border has no child.
        if (patch.childCount > 0 && kind == 4)
            patch.childCount =
                std::uniform_int_distribution<Int32>(0, patch.childCount - 1)(random);
        for (Int32 i = 0; i < patch.childCount; ++i)
        {
            SeamSide& side = patch.sides[i];
            side.pointCount = pick(counts);
            side.length = pick(counts);
            side.firstPoint = Vector(pick(xs), pick(offsets), 0);
            side.secondPoint = Vector(1, pick(offsets), 0);
            side.lastPoint = Vector(2, 0, pick(offsets));
            side.start = pick(ends);
            side.end = pick(ends);
            side.childMg.off = Vector(pick(offsets), 0, 0);
        }
    }
    return patches;
}

} // namespace

TEST(FindNeighbourPatchSide, TheIndexAnswersAsAWalkThroughTheLaterEntries)
{
    // The fixed seed repeats the same tables on each run, so the table number in a failure message
    // can be found again.
    std::mt19937 random(7);
    Int32 found = 0;
    for (Int32 table = 0; table < 400; ++table)
    {
        const std::vector<SeamPatch> patches = RandomTable(random);
        const Int32 count = static_cast<Int32>(patches.size());
        NeighbourIndex index;
        ASSERT_TRUE(index.Build(patches.data(), count));
        for (Int32 a = 0; a < count; ++a)
            for (Int32 x = 0; x < patches[a].childCount; ++x)
            {
                const SeamSide& side = patches[a].sides[x];
                const SearchedSide searched{a, x, std::min(side.start, side.end),
                                            std::max(side.start, side.end)};
                // Every later starting point is tried too. The last one leaves no entry to search,
                // and both searches must answer -1.
                for (Int32 start = a; start < count; ++start)
                {
                    SCOPED_TRACE(testing::Message()
                                 << table << ": " << a << "/" << x << " from " << start);
                    // Both searches start from the same index, so equal results mean that they
                    // counted the same entries.
                    Int32 walkIndex = 3, walkSide = -1;
                    const Int32 walked =
                        WalkToNeighbour(patches, searched, start, walkIndex, walkSide);
                    Int32 objectIndex = 3, sideY = -1;
                    ASSERT_EQ(FindNeighbourPatchSide(index, searched, start, objectIndex, sideY),
                              walked);
                    if (walked < 0)
                        continue;
                    ++found;
                    EXPECT_EQ(sideY, walkSide);
                    EXPECT_EQ(objectIndex, walkIndex);
                }
            }
    }
    EXPECT_GT(found, 100); // the tables hold matches, not only misses
}
