// A document holding a MultiPatch and the patch objects under it, with the plug-in loaded, for
// the tests of the merge, the seam stage and the MultiPatch cache.
#pragma once

#include "host_ptrs.h"
#include "plugin_folder.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <vector>

// A border spline of a test patch: a linear spline through the points.
using BorderPoints = std::vector<Vector>;

// Corners of the test patches left and right of the border x = 100 they share.
inline constexpr Vector kP00{0, 0, 0};
inline constexpr Vector kP10{100, 0, 0};
inline constexpr Vector kP11{100, 100, 0};
inline constexpr Vector kP01{0, 100, 0};
inline constexpr Vector kP20{200, 0, 0};
inline constexpr Vector kP21{200, 100, 0};

class MultiPatchSceneTest : public ::testing::Test
{
  protected:
    MultiPatchSceneTest();
    ~MultiPatchSceneTest() override;

    BaseContainer& Settings() { return *multipatch->GetDataInstance(); }

    // A patch appended under the MultiPatch with a spline child per border and the given
    // subdivisions (three borders: u only).
    BaseObject* AddPatch(const std::vector<BorderPoints>& borders, Int32 u, Int32 v);
    // The quad patch of the rectangle from corner (x0, y0) to (x1, y1) in the XY plane, its
    // borders running x0 -> x1 along y0, up x1, back along y1 and down x0.
    BaseObject* AddRectangle(Float x0, Float y0, Float x1, Float y1, Int32 u, Int32 v);
    // The square left of x = 100 and the one right of it, both with the spline up x = 100
    // from (100, 0) to (100, 100) as a border, their sides running the same way round.
    BaseObject* AddLeftSquare(Int32 u, Int32 v);
    BaseObject* AddRightSquare(Int32 u, Int32 v);
    // The triangles (0, 0) (100, 0) (100, 100) and (100, 0) (200, 0) (100, 100), on that spline.
    BaseObject* AddLeftTriangle(Int32 n);
    BaseObject* AddRightTriangle(Int32 n);
    // A spline at the top level of the document, for Instance borders.
    SplineObject* AddSpline(const BorderPoints& points);
    // A polygon object appended under the MultiPatch: a quad strip of count quads along x.
    PolygonObject* AddStrip(Int32 count);

    // Builds the document: the patches, then the MultiPatch (while it is enabled).
    void Evaluate();

    // The children's caches merged as the MultiPatch merges them: points by each child's
    // matrix, one entry per child that is enabled or a polygon object, and one UVW per point.
    struct Merge
    {
        std::vector<Vector> points;
        std::vector<Vector> uvws;
        std::vector<Int32> offsets; // the first point of each merged object, then the total
    };
    Merge MergeChildren() const;

    // Positions that occur in points, each once (exact comparison).
    static size_t DistinctPoints(const std::vector<Vector>& points);

    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    BaseObject* multipatch = nullptr;
};
