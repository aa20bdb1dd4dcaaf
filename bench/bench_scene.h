// The plug-in as the benchmarks run it, and the patch scenes they time: a patch object over
// curved cubic border splines in a document of its own.
#pragma once

#include "host/host.h"

#include <array>
#include <vector>

inline constexpr Int32 kBorderPointCount = 9;
using BorderPoints = std::array<Vector, kBorderPointCount>;

// Four borders of a 100-unit square, A->B, B->C, C->D, D->A, each bulging up in z: one closed
// loop, every border ending where the next begins.
std::vector<BorderPoints> CurvedSquareBorders();
// Three borders of a 100-unit equilateral triangle, A->B, B->C, C->A, bulging up in z.
std::vector<BorderPoints> CurvedTriangleBorders();

// The plug-in's resources and the registrations of the select tool, the patch object,
// MultiPatch and SplineCage, for the life of the session, as the host sets them up at start.
// Ready() answers false when any failed.
class PluginSession
{
  public:
    PluginSession();
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    Bool Ready() const { return ready_; }

  private:
    Bool ready_ = false;
};

// A document holding one patch object with the given subdivisions (u and v, or n for three
// borders) over cubic splines through the border points. Needs a ready PluginSession.
class PatchScene
{
  public:
    PatchScene(const std::vector<BorderPoints>& borders, Int32 subdivisions);
    PatchScene(const PatchScene&) = delete;
    PatchScene& operator=(const PatchScene&) = delete;

    // Moves the middle point of the first border up or back down by a small step, as a drag
    // in the viewport would, so that the next evaluation has to rebuild the cache.
    void TouchBorder();
    // Runs the host's evaluation pass; answers the patch object's cache, or null when the
    // build failed or made no polygon object.
    const PolygonObject* Evaluate();

  private:
    BaseDocument doc_;
    BaseObject* patch_ = nullptr;
    SplineObject* touchedBorder_ = nullptr;
    Bool raised_ = false;
};

// Whether mesh is a polygon object of exactly these counts.
Bool HasCounts(const PolygonObject* mesh, Int64 points, Int64 polygons);
