/*
 * Runs ConformToGuide on small grids, nearly all flat in the plane z = 0, and reads the pull of
 * the guide as a change in z. The helpers build a grid, put it into a GuideScene with a document
 * and a patch, and fill in the settings. Shape then works on a copy, so scene.grid.points stays
 * the unshaped reference and one scene serves several calls. The point order of a grid has to
 * agree with the index helpers, because polygons and expectations both go through them.
 */
#include "host_ptrs.h"
#include "mesh_fixture.h"
#include "spline_through.h"

#include "corvella/grid.h"
#include "corvella/guide_shaping.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

constexpr Float kSpacing = 10.0;

// A flat u x v grid of kSpacing quads in the plane z = 0, its normal +z, laid out as the quad
// build lays it out.
MeshData FlatQuadGrid(Int32 u, Int32 v)
{
    MeshData grid;
    // The column runs fastest, so point (i, j) lands at j * (u + 1) + i: with u = 4 the point (2,
    // 2) is number 12. Swapping the loops would leave the polygons joining the wrong points.
    for (Int32 j = 0; j <= v; ++j)
        for (Int32 i = 0; i <= u; ++i)
            grid.points.push_back(Vector(i * kSpacing, j * kSpacing, 0));
    for (Int32 j = 0; j < v; ++j)
        for (Int32 i = 0; i < u; ++i)
            grid.polygons.push_back(CPolygon(QuadGridIndex(i, j, u), QuadGridIndex(i + 1, j, u),
                                             QuadGridIndex(i + 1, j + 1, u),
                                             QuadGridIndex(i, j + 1, u)));
    return grid;
}

// A flat triangle-row grid of n, its rows along x, its normal +z.
MeshData FlatTriangleRows(Int32 n)
{
    MeshData grid;
    const TriangleGridIndex at{n};
    // Row r has n - r + 1 points, so n = 3 gives 4 + 3 + 2 + 1 = 10 points and the last row is a
    // single apex.
    for (Int32 r = 0; r <= n; ++r)
        for (Int32 c = 0; c <= n - r; ++c)
            grid.points.push_back(Vector(c * kSpacing, r * kSpacing, 0));
    for (Int32 r = 0; r < n; ++r)
        for (Int32 c = 0; c < n - r; ++c)
        {
            grid.polygons.push_back(CPolygon(at(r, c), at(r, c + 1), at(r + 1, c), at(r + 1, c)));
            // The last cell of a row has no second triangle, since at(r + 1, c + 1) would lie past
            // the end of the shorter row above. For n = 3 the rows give 5, 3 and 1 triangles. The
            // third corner is repeated as the fourth to mark a triangle.
            if (c < n - r - 1)
                grid.polygons.push_back(
                    CPolygon(at(r, c + 1), at(r + 1, c + 1), at(r + 1, c), at(r + 1, c)));
        }
    return grid;
}

// Direction 0 pulls both ways, 1 along the normal, 2 against it, and 3 moves nothing. Locks and
// one-sidedness keep their defaults; tests that need them set them on the result.
GuideSettings Pull(Float strength, Float radius, Int32 direction = 0)
{
    GuideSettings s;
    s.strength = strength;
    s.radius = radius;
    s.direction = direction;
    return s;
}

// A patch, its grid and a guide in one document.
struct GuideScene
{
    // Declared first and so destroyed last. Splines added to the document belong to it, while the
    // patch is held here and is not inserted.
    DocumentPtr doc{BaseDocument::Alloc()};
    ObjectPtr patch{BaseObject::Alloc(Onull)};
    MeshData grid;
    // These must match the grid's layout. The triangle layouts set u alone and leave v at 0.
    Int32 u = 0, v = 0;

    std::vector<Vector> Shape(BaseObject* guide, const GuideSettings& s)
    {
        std::vector<Vector> points = grid.points;
        ConformToGuide(doc.get(), patch.get(), guide, s, points.data(), grid.polygons.data(),
                       static_cast<Int32>(points.size()), static_cast<Int32>(grid.polygons.size()),
                       u, v);
        return points;
    }
};

GuideScene QuadScene(Int32 u, Int32 v)
{
    GuideScene scene;
    scene.grid = FlatQuadGrid(u, v);
    scene.u = u;
    scene.v = v;
    return scene;
}

// A two-sided square in the plane z = height, over the whole grid, its normal +z or -z.
MeshPtr Canopy(Float height, Bool facingUp)
{
    MeshData square;
    square.points = {
        {-1000, -1000, height}, {1000, -1000, height}, {1000, 1000, height}, {-1000, 1000, height}};
    // Reversing the corner order turns the normal from +z to -z without moving a point, which is
    // what the one-sided cases depend on.
    square.polygons = {facingUp ? CPolygon(0, 1, 2, 3) : CPolygon(0, 3, 2, 1)};
    return MakeMesh(square, false);
}

} // namespace

TEST(ConformToGuide, SplineGuidePullsAlongTheNormalWithItsFalloffAndFilter)
{
    GuideScene scene = QuadScene(4, 4);
    // A line 5 above the grid's middle row, and one 5 below it and 10 aside.
    SplineObject* above = AddNamedSpline(*scene.doc, "above", {{-10, 20, 5}, {50, 20, 5}});
    SplineObject* below = AddNamedSpline(*scene.doc, "below", {{30, -10, -5}, {30, 50, -5}});
    const Int32 middle = QuadGridIndex(2, 2, 4);
    struct Case
    {
        const char* what;
        SplineObject* guide;
        GuideSettings settings;
        Vector expected; // the middle point afterwards
    };
    // The middle point is (20, 20, 0). The line above passes straight over it, so 0.5 * 5 gives
    // 2.5. The line below has its foot at (30, 20), 10 aside with a radius of 20: the weight is 1
    // - 0.5 * 0.5 = 0.75, and 0.75 * -5 gives -3.75. Distance along the normal does not reduce the
    // weight.
    const Case cases[] = {
        {"straight above, full weight", above, Pull(0.5, 100), {20, 20, 2.5}},
        {"strength 0", above, Pull(0, 100), {20, 20, 0}},
        {"radius 0", above, Pull(0.5, 0), {20, 20, 0}},
        {"foot at half the radius: three quarters", below, Pull(1, 20), {20, 20, -3.75}},
        {"below, only along the normal", below, Pull(1, 20, 1), {20, 20, 0}},
        {"below, only against the normal", below, Pull(1, 20, 2), {20, 20, -3.75}},
        {"above, only against the normal", above, Pull(1, 100, 2), {20, 20, 0}},
        {"no direction", above, Pull(1, 100, 3), {20, 20, 0}},
    };
    for (const Case& c : cases)
    {
        const std::vector<Vector> shaped = scene.Shape(c.guide, c.settings);
        EXPECT_NEAR(shaped[middle].x, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(shaped[middle].y, c.expected.y, 1e-9) << c.what;
        EXPECT_NEAR(shaped[middle].z, c.expected.z, 1e-6) << c.what;
    }
}

TEST(ConformToGuide, LocksKeepTheirRowsAndColumns)
{
    GuideScene scene = QuadScene(3, 2);
    MeshPtr canopy = Canopy(4, true);
    // Radius 0 switches off a spline guide but not a polygon guide: free points still go half of
    // the 4 up to the canopy, to 2.
    GuideSettings s = Pull(0.5, 0);
    s.lockRowFirst = s.lockColLast = true;
    const std::vector<Vector> shaped = scene.Shape(canopy.get(), s);
    for (Int32 j = 0; j <= 2; ++j)
        for (Int32 i = 0; i <= 3; ++i)
        {
            const Bool kept = j == 0 || i == 3;
            EXPECT_EQ(shaped[QuadGridIndex(i, j, 3)].z, kept ? 0.0 : 2.0) << i << ", " << j;
        }
}

TEST(ConformToGuide, PolygonGuideTakesTheFirstHitInIndexOrderAcceptedOrNot)
{
    GuideScene scene = QuadScene(2, 2);
    // Polygon 0 lies below the grid, polygon 1 above it.
    MeshData guide;
    guide.points = {{-100, -100, -2}, {200, -100, -2}, {200, 200, -2}, {-100, 200, -2},
                    {-100, -100, 6},  {200, -100, 6},  {200, 200, 6},  {-100, 200, 6}};
    guide.polygons = {CPolygon(0, 1, 2, 3), CPolygon(4, 5, 6, 7)};
    MeshPtr layers = MakeMesh(guide, false);
    const Int32 middle = QuadGridIndex(1, 1, 2);
    EXPECT_EQ(scene.Shape(layers.get(), Pull(1, 0))[middle].z, -2.0);
    // Polygon 0 is hit first and lies against the normal, so direction 1 rejects it. The search
    // does not go on to polygon 1, which would have given 6.
    EXPECT_EQ(scene.Shape(layers.get(), Pull(1, 0, 1))[middle].z, 0.0);

    // One-sided: only faces looking against the direction are hit.
    MeshPtr up = Canopy(3, true);
    MeshPtr down = Canopy(3, false);
    GuideSettings oneSided = Pull(1, 0);
    oneSided.oneSided = true;
    EXPECT_EQ(scene.Shape(up.get(), oneSided)[middle].z, 0.0);
    EXPECT_EQ(scene.Shape(down.get(), oneSided)[middle].z, 3.0);
    EXPECT_EQ(scene.Shape(up.get(), Pull(1, 0))[middle].z, 3.0);
}

TEST(ConformToGuide, TriangleRowsKeepTheApexUnderTheRowAndColumnLocks)
{
    GuideScene scene;
    scene.grid = FlatTriangleRows(3);
    scene.u = 3;
    MeshPtr canopy = Canopy(2, true);
    GuideSettings s = Pull(1, 0);
    s.lockRowFirst = s.lockColLast = true;
    const std::vector<Vector> shaped = scene.Shape(canopy.get(), s);
    const TriangleGridIndex at{3};
    for (Int32 r = 0; r <= 3; ++r)
        for (Int32 c = 0; c <= 3 - r; ++c)
        {
            // In the last row the single point has c = 0 = 3 - 3, so the column lock is what holds
            // the apex.
            const Bool kept = r == 0 || c == 3 - r;
            EXPECT_EQ(shaped[at(r, c)].z, kept ? 0.0 : 2.0) << r << ", " << c;
        }
}

TEST(ConformToGuide, ThreeQuadRegionsShapeEveryPointOnceAndLockWholeBorders)
{
    // The three-quad layout of n = 4 (h = 2), its points all in one plane: only the layout
    // and the locks matter to a flat canopy.
    const Int32 n = 4, h = 2;
    const ThreeQuadGridIndex at{h};
    GuideScene scene;
    scene.u = n;
    // The loops below place (h + 1) * h = 6 points per region, 18 in all. The one extra point at
    // the end belongs to no region and stays at the origin.
    scene.grid.points.assign(static_cast<size_t>(3 * at.Region() + 1), Vector());
    for (Int32 k = 0; k < 3; ++k)
        for (Int32 r = 0; r <= h; ++r)
            for (Int32 c = 0; c < h; ++c)
                scene.grid.points[static_cast<size_t>(at(k, r, c))] =
                    Vector(k * 100 + c * kSpacing, r * kSpacing, 0);
    scene.grid.polygons = {CPolygon(0, 1, 3, 2)}; // one face for the normal (+z)
    MeshPtr canopy = Canopy(2, true);
    GuideSettings s = Pull(1, 0);
    s.lockColLast = true; // border 1: region 1's first row and region 2's first column
    const std::vector<Vector> shaped = scene.Shape(canopy.get(), s);
    for (Int32 k = 0; k < 3; ++k)
        for (Int32 r = 0; r <= h; ++r)
            for (Int32 c = 0; c < h; ++c)
            {
                // The locked border is spread over two regions, 2 points in region 1 and 3 in
                // region 2. Locking one part alone would let the other half of the border rise to
                // 2.
                const Bool kept = (k == 1 && r == 0) || (k == 2 && c == 0);
                EXPECT_EQ(shaped[static_cast<size_t>(at(k, r, c))].z, kept ? 0.0 : 2.0)
                    << k << ", " << r << ", " << c;
            }
    EXPECT_EQ(shaped.back().z, 2.0);
}

TEST(ConformToGuide, MovedPatchesComeBackIntoTheirOwnSpace)
{
    GuideScene scene = QuadScene(2, 2);
    Matrix mg;
    mg.off = Vector(5, 7, 9);
    scene.patch->SetMg(mg);
    MeshPtr canopy = Canopy(12, true); // 3 above the moved grid
    const std::vector<Vector> shaped = scene.Shape(canopy.get(), Pull(1, 0));
    // In world space the middle point starts at (15, 17, 9) and is pulled to z = 12. Taking the
    // patch's offset away again gives (10, 10, 3).
    EXPECT_EQ(shaped[QuadGridIndex(1, 1, 2)], Vector(kSpacing, kSpacing, 3));
}

TEST(ConformToGuide, UnusableGuidesAndShortMemoryLeaveThePoints)
{
    GuideScene scene = QuadScene(2, 2);
    ObjectPtr null(BaseObject::Alloc(Onull));
    // A Null without children offers nothing to pull towards, even with full strength and a wide
    // radius.
    EXPECT_EQ(scene.Shape(null.get(), Pull(1, 100)), scene.grid.points);

    MeshPtr canopy = Canopy(3, true);
    const Int64 live = HostLiveBlocks();
    // Fails the first allocation, then the second and so on, until a call moves the points. Up to
    // then a failed call must leave them untouched and leak no block.
    for (Int64 n = 1;; ++n)
    {
        HostFailAllocationAt(n);
        const std::vector<Vector> shaped = scene.Shape(canopy.get(), Pull(1, 0));
        // Zero disarms the failure, so that it cannot strike outside the call under test.
        HostFailAllocationAt(0);
        EXPECT_EQ(HostLiveBlocks(), live) << "allocation " << n;
        if (shaped != scene.grid.points)
        {
            EXPECT_EQ(shaped[QuadGridIndex(1, 1, 2)].z, 3.0);
            // Shows that at least one failure was really met before the call succeeded.
            EXPECT_GT(n, 1);
            break;
        }
    }
}

TEST(ConformToGuide, GuidesBehindANullOrAnInstanceAndFarOnes)
{
    GuideScene scene = QuadScene(4, 4);
    const Int32 middle = QuadGridIndex(2, 2, 4);
    // A Null at z = 2 holding a line 3 above it: the line lies where the child lies.
    BaseObject* null = BaseObject::Alloc(Onull);
    scene.doc->InsertObject(null, nullptr, nullptr);
    Matrix lifted;
    lifted.off = Vector(0, 0, 2);
    null->SetMg(lifted);
    AddNamedSpline(*scene.doc, "held", {{-10, 20, 3}, {50, 20, 3}}, null);
    // The child's own 3 plus the Null's 2 gives 5, so the line is taken in world space.
    EXPECT_NEAR(scene.Shape(null, Pull(1, 100))[middle].z, 5.0, 1e-6);

    // An Instance at z = 4 shows its line (3 up in its own space) at its own place.
    SplineObject* line = AddNamedSpline(*scene.doc, "line", {{-10, 20, 3}, {50, 20, 3}});
    BaseObject* instance = BaseObject::Alloc(Oinstance);
    scene.doc->InsertObject(instance, nullptr, nullptr);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, line);
    Matrix raised;
    raised.off = Vector(0, 0, 4);
    instance->SetMg(raised);
    // The instance's 4 plus the line's 3 gives 7. Using the linked line where it stands itself
    // would give 3.
    EXPECT_NEAR(scene.Shape(instance, Pull(1, 100))[middle].z, 7.0, 1e-6);

    // Every sample farther than 10000 leaves the points where they are.
    SplineObject* far = AddNamedSpline(*scene.doc, "far", {{0, 0, 20000}, {40, 0, 20000}});
    // The radius of 1e6 is far wider than the distance, so the limit of 10000 is what rejects the
    // samples.
    EXPECT_EQ(scene.Shape(far, Pull(1, 1e6)), scene.grid.points);
}

// With all points in one place the polygons have no area and their edges no length, so neither
// gives a direction or a spacing. Shape returning at all is what counts here.
TEST(ConformToGuide, CoincidingGridPointsStillEnd)
{
    GuideScene scene = QuadScene(3, 3);
    scene.grid.points.assign(scene.grid.points.size(), Vector(5, 5, 0));
    SplineObject* line = AddNamedSpline(*scene.doc, "line", {{0, 5, 1}, {10, 5, 1}});
    const std::vector<Vector> shaped = scene.Shape(line, Pull(1, 100));
    EXPECT_EQ(shaped.size(), scene.grid.points.size());
}
