// The search for the later patch that shares a side, on tables of patch results.
#include "multipatch/neighbour_search.h"

#include <gtest/gtest.h>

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
    patch.childCount = 4;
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

Int32 Search(const std::vector<SeamPatch>& patches, Int32& objectIndex, Int32& sideY)
{
    const SeamSide& x = patches[0].sides[0];
    const SearchedSide searched{0, 0, std::min(x.start, x.end), std::max(x.start, x.end)};
    return FindNeighbourPatchSide(patches.data(), static_cast<Int32>(patches.size()), searched, 0,
                                  objectIndex, sideY);
}

} // namespace

TEST(FindNeighbourPatchSide, RangesMatchWhenEqualOrOverlappingAtBothEnds)
{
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
        if (c.match)
        {
            EXPECT_EQ(sideY, 0);
            EXPECT_EQ(objectIndex, 1);
        }
    }
}

TEST(FindNeighbourPatchSide, EachMeasureOfTheSideMustAgree)
{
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
        patches[1].sides[0] = patches[0].sides[0];
        patches[1].sides[0].childMg.off.z = 0.009; // within 0.01 still matches
        objectIndex = 0;
        EXPECT_EQ(Search(patches, objectIndex, sideY), 1);
    }
}

TEST(FindNeighbourPatchSide, OnlyMergedEntriesCountTowardTheIndex)
{
    std::vector<SeamPatch> patches{Patch(0, 1), Patch(3, 4), Patch(3, 4), Patch(0, 1)};
    patches[1].enabled = false; // passed over, not counted
    patches[2].sides[0].start = 7.0;
    Int32 objectIndex = 5;
    Int32 sideY = -1;
    EXPECT_EQ(Search(patches, objectIndex, sideY), 3);
    EXPECT_EQ(objectIndex, 7);

    // A switched-off polygon object is merged all the same and keeps its place.
    patches[1].patch = false;
    patches[1].polygonObject = true;
    patches[1].layout.borderCount = 0;
    objectIndex = 5;
    EXPECT_EQ(Search(patches, objectIndex, sideY), 3);
    EXPECT_EQ(objectIndex, 8);
}

TEST(FindNeighbourPatchSide, ACandidateMissingABorderChildEndsTheSearch)
{
    std::vector<SeamPatch> patches{Patch(0, 1), Patch(3, 4), Patch(0, 1)};
    patches[1].childCount = 2;
    Int32 objectIndex = 0;
    Int32 sideY = -1;
    EXPECT_EQ(Search(patches, objectIndex, sideY), -1);
}

TEST(FindNeighbourPatchSide, ObjectsThatAreNoPatchesHaveNoSides)
{
    std::vector<SeamPatch> patches{Patch(0, 1), Patch(0, 1), Patch(0, 1)};
    patches[1].patch = false;
    patches[1].layout.borderCount = 0;
    Int32 objectIndex = 0;
    Int32 sideY = -1;
    EXPECT_EQ(Search(patches, objectIndex, sideY), 2);
    EXPECT_EQ(objectIndex, 2);
}
