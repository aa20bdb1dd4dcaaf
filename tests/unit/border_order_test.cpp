// The loop order of the border splines a new patch is made from.
#include "spline_through.h"

#include "corvella/border_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class BorderOrderTest : public ::testing::Test
{
  protected:
    BorderOrderTest()
    {
        // The sides of a 100 x 100 square, each running on to the next corner.
        ab = AddNamedSpline(doc, "AB", {{0, 0, 0}, {100, 0, 0}});
        bc = AddNamedSpline(doc, "BC", {{100, 0, 0}, {100, 100, 0}});
        cd = AddNamedSpline(doc, "CD", {{100, 100, 0}, {0, 100, 0}});
        da = AddNamedSpline(doc, "DA", {{0, 100, 0}, {0, 0, 0}});
    }

    // The names of the list after ordering it; "unchanged" prefixed when ordering failed.
    static std::string Ordered(std::vector<SplineObject*> splines)
    {
        const Bool ok = OrderBorderSplines(splines.data(), static_cast<Int32>(splines.size()));
        std::string names = ok ? "" : "unchanged ";
        for (const SplineObject* s : splines)
            names += s->GetName().ToUtf8() + " ";
        return names;
    }

    BaseDocument doc;
    SplineObject* ab = nullptr;
    SplineObject* bc = nullptr;
    SplineObject* cd = nullptr;
    SplineObject* da = nullptr;
};

} // namespace

TEST_F(BorderOrderTest, ConsecutiveBordersMeet)
{
    struct Case
    {
        std::vector<SplineObject*> given;
        const char* expected;
    };
    const Case cases[] = {
        {{ab, cd, bc, da}, "AB BC CD DA "}, // D then follows C
        {{ab, bc, cd, da}, "AB BC CD DA "},
        {{ab, cd, da}, "AB DA CD "},
        {{ab, cd, bc}, "AB BC CD "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ordered(c.given), c.expected);
}

TEST_F(BorderOrderTest, MirrorEqualDistancesKeepTheGivenOrder)
{
    // Two sides mirrored about a middle line, sampled alike, so that their distances to it
    // are equal to the last bit; a bottom just below the middle line and a top a little above
    // the sides.
    SplineObject* middle = AddNamedSpline(doc, "middle", {{0, 0, 0}, {0, 100, 0}});
    SplineObject* left = AddNamedSpline(doc, "left", {{-10, 0, 0}, {-10, 100, 0}});
    SplineObject* right = AddNamedSpline(doc, "right", {{10, 0, 0}, {10, 100, 0}});
    SplineObject* top = AddNamedSpline(doc, "top", {{-10, 112, 0}, {10, 112, 0}});
    SplineObject* bottom = AddNamedSpline(doc, "bottom", {{-5, -1, 0}, {5, -1, 0}});
    struct Case
    {
        std::vector<SplineObject*> given;
        const char* expected;
    };
    const Case cases[] = {
        // The second border ties.
        {{middle, left, right, top}, "middle left top right "},
        {{middle, right, left, top}, "middle right top left "},
        {{middle, left, right}, "middle left right "},
        {{middle, right, left}, "middle right left "},
        // The third border ties.
        {{bottom, left, middle, right}, "bottom middle left right "},
        {{bottom, right, middle, left}, "bottom middle right left "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ordered(c.given), c.expected);
}

TEST_F(BorderOrderTest, SplinesAreMeasuredInGlobalSpace)
{
    // BC lies far off in its own space; its Null moves it into place.
    BaseObject* mover = BaseObject::Alloc(Onull);
    mover->SetRelPos(Vector(1000, 0, 0));
    doc.InsertObject(mover, nullptr, nullptr);
    SplineObject* moved = AddNamedSpline(doc, "BC", {{-900, 0, 0}, {-900, 100, 0}}, mover);
    EXPECT_EQ(Ordered({ab, cd, moved, da}), "AB BC CD DA ");
}

TEST_F(BorderOrderTest, AnUnmeasurableSplineLeavesTheListAsGiven)
{
    SplineObject* point = AddNamedSpline(doc, "point", {{100, 0, 0}, {100, 0, 0}});
    SplineObject* empty = AddNamedSpline(doc, "empty", {});
    SplineObject* far = AddNamedSpline(doc, "far", {{0, 300000, 0}, {100, 300000, 0}});
    EXPECT_EQ(Ordered({ab, cd, point, da}), "unchanged AB CD point DA ");
    EXPECT_EQ(Ordered({ab, cd, da, empty}), "unchanged AB CD DA empty ");
    // Nothing within the distance limit of the first spline.
    EXPECT_EQ(Ordered({ab, cd, far}), "unchanged AB CD far ");
    EXPECT_EQ(Ordered({far, ab, cd}), "unchanged far AB CD ");
}

TEST_F(BorderOrderTest, ShortMemoryLeavesTheListAsGivenAndLeaksNothing)
{
    // The splines keep what they evaluate; a first run lets them.
    EXPECT_EQ(Ordered({ab, cd, bc, da}), "AB BC CD DA ");
    const Int64 live = HostLiveBlocks();
    for (Int64 n = 1;; ++n)
    {
        HostFailAllocationAt(n);
        const std::string ordered = Ordered({ab, cd, bc, da});
        HostFailAllocationAt(0);
        EXPECT_EQ(HostLiveBlocks(), live) << n;
        if (ordered == "AB BC CD DA ")
        {
            EXPECT_GT(n, 4); // each spline's length data at least
            break;
        }
        EXPECT_EQ(ordered, "unchanged AB CD BC DA ") << n;
    }
}
