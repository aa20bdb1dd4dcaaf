// The holes of a MultiPatch: the open border sides of the merged mesh, grouped into numbered
// holes, and the caps that close the enabled ones.
//
// A hole is a run of consecutive border sides: a closed border loop is cut into several holes
// wherever two consecutive sides belong to one polygon. The container shows each hole as a
// checkbox (MULTIPATCH_HOLE_ENABLE + i) and its number at a label point
// (MULTIPATCH_HOLE_POS + i); ticks follow the hole numbers from build to build.
#pragma once

#include "multipatch/border_sides.h"
#include "multipatch/cap_profile.h"
#include "multipatch/cap_rings.h"
#include "multipatch/mesh_adjacency.h"

#include "host/host.h"

// Fills the enabled holes of op in place as bc's cap parameters ask: pre-fills with host
// command 450000000 when MULTIPATCH_CAP_PREFILL is not 0, numbers the holes (at most 500; the
// rest count as not enabled) and writes MULTIPATCH_HOLE_COUNT and one label point per hole,
// then pulls each enabled hole's border back into the surface and builds a cap of quads
// along the cap profile in the strip it frees, optimizes, copies UVWs to the new polygons
// when MULTIPATCH_UVW is on, and extrudes the whole mesh with ExtrudeHoleCaps when
// MULTIPATCH_CAP_FLAT is on. The edge selection (the seam edges) follows the new polygons.
// True also when there is nothing to do (no border side: count 0, old label points stay; cap
// mode 0 with offset 0: op unchanged after the numbering). False, with every buffer freed,
// when the adjacency, an allocation or the resize fails, the cap outgrows its room (counts
// beyond Int32 included) or an enabled border cannot be followed (FindBorderLoop's overrun:
// sides at one angle where three or more openings meet can pair two sides arriving there with
// one leaving); op may then be resized and partly filled, and the caller drops it. An overrun
// in the numbering or at the first enabled chain fails before op changes.
// Reads the border sides from adjacency when an earlier step on the same mesh built it there
// and no pre-fill changes op first; leaves adjacency forgotten.
Bool FillHoles(BaseDocument* doc, PolygonObject* op, BaseContainer& bc, MeshAdjacency& adjacency);
// The same, finding the border sides alone.
Bool FillHoles(BaseDocument* doc, PolygonObject* op, BaseContainer& bc);

// FillHoles in its three stages, for callers that look at one alone (the benchmarks time the
// cap). The object frees its buffers when it goes.
class HoleFill
{
  public:
    // With adjacency (not null), the border sides come from there when it is built (it is
    // forgotten after a pre-fill).
    HoleFill(BaseDocument* doc, PolygonObject* op, BaseContainer& bc,
             MeshAdjacency* adjacency = nullptr);
    ~HoleFill();
    HoleFill(const HoleFill&) = delete;
    HoleFill& operator=(const HoleFill&) = delete;

    enum class Next
    {
        Fail, // FillHoles answers false
        Done, // FillHoles answers true without a cap
        Cap,  // Cap and Finish follow
    };
    // The pre-fill, the border sides, the numbering, the profile and the growth of op for the
    // cap; ends early where nothing is to be capped (no side, mode 0 with offset 0, no enabled
    // hole: after an optimize). Fail also on an overrun in the numbering or at the first
    // enabled chain.
    Next Prepare();
    // The walk over every enabled loop and chain, then the chamfer pass; false when the cap
    // outgrows its room or a later chain cannot be followed. Needs Prepare's answer Cap; once
    // only.
    Bool Cap();
    // The optimize, the UVWs of the new polygons and the flat cap's depth. After Cap.
    void Finish();

  private:
    Next Fail();
    Next MakeRoom();
    void SetUpWalk();
    void FreeBuffers();

    BaseDocument* doc_;
    PolygonObject* op_;
    BaseContainer& bc_;
    MeshAdjacency* adjacency_;
    const CapParameters cap_;
    Int32 pc_ = 0;
    Int32 vc_ = 0;
    BorderSides sides_;
    Int32 mode_ = 0;
    CapProfile profile_;
    Float chamfer_ = 0.0;
    CapCorner* corners_ = nullptr;
    CapRingSettings settings_;
};
