// Which splines the select tool's cursor points at: the twelve rays of the normal mode, the
// walk along the borders of trace mode, and the one search under both.
//
// Parameters along a spline are uniform (length-proportional) parameters of segment 0, from 0
// to 1. A crossing fills a PatchSide's spline, start (the crossing's parameter), direction (the
// 2D cross product of the ray's view direction and the crossed piece's: positive when the
// spline runs clockwise around the ray's origin in the view, y pointing down), distance (along
// the ray, in units of the ray vector) and hitPoint (global); end and mode are the pickers'.
#pragma once

#include "corvella/grid.h"
#include "corvella/host_blocks.h"

#include "host/host.h"

// The splines a cursor update searches, in the order of the search, each sampled at 101
// uniform parameters 0, 0.01, ..., 1 in global space and in the view. The samples are the same
// for every ray and every piece of a walk, so they are taken once per update; nothing is kept
// from one update to the next.
//
// The search walks a sibling list from its first object: it passes over objects that do not
// show in the editor, descends into the children of a Null or SplineCage, and takes an object
// that is itself a spline with points (an Instance or a Null resolves to nothing here) and is
// enabled. A spline that cannot be measured ends the search of its sibling list.
class PickableSplines
{
  public:
    PickableSplines() = default;
    PickableSplines(const PickableSplines&) = delete;
    PickableSplines& operator=(const PickableSplines&) = delete;

    // Samples the splines reached from first (null: none) as view shows them; doc holds them
    // (for layers). False when memory is short; nothing is then found.
    Bool Sample(const BaseDocument* doc, const BaseView& view, BaseObject* first);

    const BaseView& View() const { return *view_; }

  private:
    friend Float PickSplineAlongRay(const PickableSplines&, const BaseObject*, const Vector&,
                                    const Vector&, const Vector&, Float, Bool, PatchSide&);

    // One spline and the first of its samples.
    struct Spline
    {
        SplineObject* spline;
        Float tolerance; // 0.01 of its length: how near a world segment must pass
    };
    struct SamplePoint
    {
        Vector world;
        Float x, y; // in the view
    };
    // One step of the search: a spline (its index), or the start or end of a child list.
    enum : Int32
    {
        kEnterChildren = -1,
        kLeaveChildren = -2,
    };

    // The steps the search may take from first on (each spline it may take and the start and
    // end of each child list), and the deepest nesting of child lists.
    static void CountSteps(const BaseDocument* doc, BaseObject* first, Int64& steps, Int64& depth);
    // Records the steps of the search from first on, sampling each spline it takes.
    void SampleSteps(const BaseDocument* doc, BaseObject* first, SplineLengthData& length);
    void SampleSpline(SplineObject* spline, const SplineLengthData& length);

    const BaseView* view_ = nullptr;
    HostBlock<Spline> splines_;
    HostBlock<SamplePoint> samples_;
    HostBlock<Int32> steps_;
    HostBlock<Float> savedViews_; // the search's scratch: one value per nesting level
    Int64 splineCount_ = 0;
    Int64 stepCount_ = 0;
};

// The nearest crossing of a ray with the sampled splines, exclude (null: none) left out. The
// ray starts at a and runs along b - a. In screen mode (world false) a and b are view
// positions (x, y, z 0) and the nearest crossing is the one with the smallest ray distance; in
// an orthographic side view a crossing within 0.01 of the best distance also wins when it lies
// nearer the viewer on the same spline, and a later spline within 0.01 replaces an earlier one.
// In world mode a and b are global points, the ray is their segment seen in the view, and a
// crossing counts only where the spline passes within its tolerance of the segment, taking the
// one whose view position lies nearest ref (a view position). Crossings count at ray distances
// from 0 and below limit (in a side view up to 0.01 beyond). Answers the smallest ray distance
// accepted and fills out with that crossing; answers limit and leaves out alone when none is
// accepted.
Float PickSplineAlongRay(const PickableSplines& splines, const BaseObject* exclude, const Vector& a,
                         const Vector& b, const Vector& ref, Float limit, Bool world,
                         PatchSide& out);

// Ray picking around the view position (x, y): twelve rays, the first up and the others
// following clockwise in steps of 30 degrees, take the first limit (1 to 4) distinct splines
// in ray order, each with the crossing nearest to the cursor of the rays that met it, mode 1,
// and end 1 when its direction is above 0, else 0. Answers the number of picks written.
Int32 PickAlongRays(const PickableSplines& splines, Float x, Float y, Int32 limit,
                    PatchSide picks[4]);

// Trace picking: takes the spline just above the view position (x, y) and walks along it,
// crossing by crossing, taking each spline that crosses the walked one as the next border,
// until the loop closes at the first one or limit (3 or 4) borders are found. Every pick has
// mode 0; every border but the last ends just past where the next one crosses it, every border
// but the first starts where it crosses the previous one, and a closed loop moves the first
// one's start back to where the last one meets it. Writes count. False (count 0) when a length
// data cannot be allocated or a walked spline cannot be measured: the update then posts no
// event.
Bool PickByTracing(const PickableSplines& splines, Float x, Float y, Int32 limit,
                   PatchSide picks[4], Int32& count);
