// SplineCage: a generator whose child splines form a network. It finds the joints where the
// splines meet, traces the three- and four-sided cells between them, previews them and makes
// one patch object per cell. Its cache is the unchanged clone of its children.
#pragma once

#include "cage/cage_records.h"
#include "cage/cage_settings.h"

#include "host/host.h"

class SplineCage : public ObjectData
{
  public:
    ~SplineCage() override;

    // A new object with empty records, or null when memory is short.
    static NodeData* Alloc();
    // Empties the splines and joints and writes the initial parameter values. Always true.
    Bool Init(GeListNode* node) override;
    // Empties all records.
    void Free(GeListNode* node) override;
    // Appends copies of every record to dest and gives it this handle count; inside a
    // document, an undo step (UNDOTYPE_CHANGE) for every direct child of snode. False when a
    // record cannot be allocated (the copies made stay in dest).
    Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags) override;
    // The registered description with a checkbox per patch in group 1030. False when it cannot
    // be loaded or a checkbox is refused.
    Bool GetDDescription(GeListNode* node, Description* description, Int32& flags) override;
    // 1020 applies with joints, 1040 and 1041 without automatic subdivisions, 1044 with them,
    // 1050 to 1052 with patches; every other element always.
    Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, Int32 flags,
                      const BaseContainer* itemdesc) override;
    // The number of joint ids.
    Int32 GetHandleCount(BaseObject* op) override;

    // Whether the live used children are those of the records, by their stamps; re-points
    // every matched record to its child (so a copy refers to its own children).
    Bool MatchChildren(BaseObject* op);
    // Empties all records and sets the handle count to 0.
    void ClearRecords();

    CageSplineArray splines; // one per used spline, in child order
    CageJointArray joints;   // by joint id, then t as of the last sort
    Int32 handleCount = 0;   // joint ids run from 1 to this number
    CagePatchArray patches;  // the cells in discovery order
};

// Registers SplineCage (the fourth registration).
Bool RegisterSplineCage();
