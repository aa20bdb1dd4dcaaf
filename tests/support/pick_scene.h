// Scenes for the select tool's tests: splines around the cursor of a top view, with the
// plug-in loaded.
#pragma once

#include "plugin_folder.h"
#include "stand_in_objects.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <vector>

// A 200 x 200 top view at scale 1 around the origin: the global point (x, y, z) shows at the
// view position (100 + x, 100 - z), and the cursor sits at the view's centre, above the origin.
inline constexpr Float kPickCursor = 100.0;

class PickSceneTest : public ::testing::Test
{
  protected:
    PickSceneTest();

    // A linear spline through the points, the last child of parent (null: the top level).
    SplineObject* Line(const char* name, const std::vector<Vector>& points,
                       BaseObject* parent = nullptr);
    // A new object of that type, the last child of parent (null: the top level).
    BaseObject* Add(Int32 type, BaseObject* parent = nullptr);
    void ClearDocument();

    // The square of side 80 around the cursor, each border running 10 beyond its corners:
    // top (running right), right (down in the view), bottom (left), left (up), all clockwise in
    // the view. Reversed borders run the other way; a long left border reaches 200 farther.
    void AddSquare(Bool reverseTop = false, Bool reverseLeft = false, Bool longLeft = false);
    // A triangle around the cursor, clockwise in the view: top, right, left.
    void AddTriangle();

    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    StandInObjects standIns{1029904};
    BaseDocument doc;
    BaseDraw view{200, 200};
    SplineObject *top = nullptr, *right = nullptr, *bottom = nullptr, *left = nullptr;
};
