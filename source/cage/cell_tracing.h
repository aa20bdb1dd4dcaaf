// The cells of a cage's spline network: closed loops of three or four sides, each side the
// stretch of one spline between two joints.
#pragma once

#include "cage/cage_records.h"

// Empties patches and traces the cells anew, numbered in the order of their discovery: by
// the start record in (spline index, parameter) order, walking toward smaller parameters
// before greater ones, then depth-first over the other records of each joint reached, in
// list order. A walk reaching the end of an open spline stops there; on a closed spline it
// goes on from the spline's other end. A cell whose corner joints (and side count) match one
// found before is the same cell and is not recorded again; a cell with a side shorter than
// 0.001 in parameter is dropped. Leaves joints sorted by (joint id, parameter). Needs every
// record's spline index to be below the number of splines. When memory runs out for a cell,
// it is not recorded there (a later walk may find it again); when it runs out for the
// search's index, no cell is.
void FindPatches(CageJointArray& joints, const CageSplineArray& splines, CagePatchArray& patches);

// Refreshes the corners, centres, side parameters and side lengths of patches from the joint
// records after the splines moved: each corner from the first record of its joint on the
// side's own spline (a corner without such a record keeps its values); no cell is dropped.
// Needs every side spline index to be below the number of splines.
void UpdatePatches(const CageJointArray& joints, const CageSplineArray& splines,
                   CagePatchArray& patches);
