// A document holding one SplineCage with the plug-in loaded, for the tests of the cage's
// messages, cache and drawing: splines are added as its children, buttons pressed and the
// document evaluated as the host does.
#pragma once

#include "host_ptrs.h"
#include "plugin_folder.h"

#include "cage/spline_cage.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <vector>

class CageSceneTest : public ::testing::Test
{
  public:
    CageSceneTest();
    ~CageSceneTest() override;

    BaseContainer& Settings() { return *cage->GetDataInstance(); }
    SplineCage& Data() { return *cage->GetNodeData<SplineCage>(); }
    // A linear (or other) spline of the points, appended under parent (the cage by default).
    SplineObject* AddSpline(const std::vector<Vector>& points, SPLINETYPE type = SPLINETYPE::LINEAR,
                            BaseObject* parent = nullptr);
    // Two rows and two columns of two-point splines around a 100 x 100 square in the XZ
    // plane: one cell, four joints of two vertex records each. Rows first, bottom first.
    void AddSquare();
    // Two rows and two columns of three-point splines around two 100 x 100 squares side by
    // side in x (the middle column a third spline): two cells.
    void AddTwoSquares();
    // The button as the attribute manager presses it (message 18).
    void Press(Int32 button);
    // Runs the host's evaluation pass.
    void Evaluate() { HostEvaluateDocument(&doc); }
    // Point i of spline in global space.
    static Vector Point(const SplineObject* spline, Int32 i);
    // Moves point i of spline (its own space) as the move tool does: the spline alone
    // selected, the point set, message 5.
    void MovePoint(SplineObject* spline, Int32 i, const Vector& to);

    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    BaseObject* cage = nullptr;
};
