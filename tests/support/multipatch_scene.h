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
