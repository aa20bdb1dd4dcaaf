// Finding the joints of a cage's spline network: the places where a vertex of one used spline
// lies within a tolerance of a vertex of another (phase 1) or of a segment of another (phase
// 2). Finding a joint closes the gap: the vertices concerned move onto the joint.
//
// The results are those of comparing every pair of splines in list order, vertex by vertex
// (phase 1) and vertex by line segment (phase 2), moving as each pair finds joints; spatial
// indexes only leave out the comparisons that cannot succeed.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

struct JointSearchSettings
{
    // The tolerance as the user set it: above 0 the search adds an undo step per spline
    // before anything moves; below 0.01 it works as 0.01.
    Float tolerance = 0.0;
    Matrix cageMatrix; // the cage's global matrix
};

// Fills joints (empty on entry) with the joint records of splines (collected from the cage's
// children), ascending by (id, t), and sets handleCount to the number of joint ids.
//
// Phase 1, for every pair U < V in list order: each vertex of U in index order joins the
// lowest-indexed vertex of V within tol, both moving to their midpoint; the joint keeps the
// id of U's vertex's first record, or takes the next id. Phase 2, for every spline S and every
// other spline I in list order: each vertex of S not yet joined with I that lies within tol of
// a segment of I's line object (the first such segment, by the angle, distance and parameter
// tests) moves onto I, with the rest of its joint, and the joint gets an on-segment record of
// I. Vertex records take the vertex's uniform parameter as measured before anything moved (0
// on a spline whose segment 0 cannot be measured, which is never searched in phase 2). Every
// spline gets message 5 after its points changed; doc (may be null) records the undo steps.
//
// True on success, also without joints. False when memory runs out: the records and moves
// made so far stay, handleCount is not set and the list is not sorted.
Bool FindJoints(BaseDocument* doc, const JointSearchSettings& settings,
                const CageSplineArray& splines, CageJointArray& joints, Int32& handleCount);
