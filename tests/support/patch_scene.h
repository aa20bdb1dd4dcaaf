// A document holding one patch object and its border splines, with the plug-in loaded, for
// the tests of the patch builds and the patch cache.
#pragma once

#include "host_ptrs.h"
#include "plugin_folder.h"
#include "vector_near.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <vector>

// Corners of the test patches: a 100 x 100 square in the XY plane; the triangle is A, B, D.
inline constexpr Vector kCornerA{0, 0, 0};
inline constexpr Vector kCornerB{100, 0, 0};
inline constexpr Vector kCornerC{100, 100, 0};
inline constexpr Vector kCornerD{0, 100, 0};

class PatchSceneTest : public ::testing::Test
{
  protected:
    PatchSceneTest();

    BaseContainer& Settings() { return *patch->GetDataInstance(); }
    // A linear (or other) spline of the points, appended under parent (the patch by default).
    SplineObject* AddBorder(const std::vector<Vector>& points, SPLINETYPE type = SPLINETYPE::LINEAR,
                            BaseObject* parent = nullptr);
    // Borders A->B, B->C, C->D, D->A.
    void AddSquareBorders();
    // Borders A->B, B->D, D->A.
    void AddTriangleBorders();
    // Puts the patch under a new object of that type at the top of the document.
    BaseObject* AddParent(Int32 type);

    // The patch object's children as the host clones them for a build: copies under a Null.
    ObjectPtr CloneBorders() const;
    // The builds of the borders; a mesh they return has no faults (mesh_validator.h).
    MeshPtr BuildQuad(Int32& error, BaseThread* thread = nullptr);
    MeshPtr BuildTriangle(Int32& error, BaseThread* thread = nullptr);

    using PatchBuild = PolygonObject* (*)(BaseDocument*, BaseObject*, BaseObject*, BaseThread*,
                                          Int32&);
    // Runs build once for each allocation it makes, with that allocation failing, until a run
    // reaches no failure: each failed run answers one of codes, leaves the border count 0 and
    // leaks nothing; a run that copes without the allocation gives a mesh without faults.
    void ExpectCleanAllocationFailures(PatchBuild build, const std::vector<Int32>& codes);

    // The UV record of polygon p of a built mesh.
    static UVWStruct PolygonUv(const PolygonObject* mesh, Int32 p);

    TestPluginFolder folder;
    LoadedPlugin plugin{folder.AsFilename()};
    BaseDocument doc;
    BaseObject* patch = nullptr;
};
