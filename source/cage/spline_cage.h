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
    // 13 (a document was read): the version text, then the stored joints replace the held
    // records and the cells are traced. 18 (data: the DescriptionCommand), inside a document
    // only: the build, add-points and create buttons (the last two only while the records
    // name the live children). 1001078 with DOCUMENT_STORE_SAVE: the joints are stored,
    // unless a failed synchronisation lost them since the last restore. Always true.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    // The registered description with a checkbox per patch in group 1030. False when it cannot
    // be loaded or a checkbox is refused.
    Bool GetDDescription(GeListNode* node, Description* description, Int32& flags) override;
    // 1020 applies with joints, 1040 and 1041 without automatic subdivisions, 1044 with them,
    // 1050 to 1052 with patches; every other element always.
    Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, Int32 flags,
                      const BaseContainer* itemdesc) override;
    // Handles and joint markers in the handle pass, the cell previews and numbers in the
    // object pass, while the cage or a direct child is active. DRAWRESULT_SKIP in other passes.
    Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;
    // The clone of the children as they are. Restores the records after loading, rebuilds or
    // switches off when the used splines changed, and after an edit keeps the joined splines
    // together and refreshes the cells. Null when switched off or the records were lost.
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;
    // The number of joint ids.
    Int32 GetHandleCount(BaseObject* op) override;
    // Handle i is joint i + 1: FREE at the position of its first record when that record and
    // the one after it are vertex records, else INVALID.
    void GetHandle(BaseObject* op, Int32 i, HandleInfo& info) override;
    // Moves joint i + 1 to p (cage space) with its vertices and keeps the joined splines
    // together; nothing while the records do not name the live children.
    void SetHandle(BaseObject* op, Int32 i, Vector p, const HandleInfo& info) override;

    // Whether the live used children are those of the records, by their stamps; re-points
    // every matched record to its child (so a copy refers to its own children).
    Bool MatchChildren(BaseObject* op);
    // Empties all records and sets the handle count to 0.
    void ClearRecords();
    // Reads the stored joints, collects the splines, checks that the records fit them and
    // traces the cells; false when one of the first three fails. On success the joints may
    // be stored again.
    Bool Restore(BaseObject* op);
    // Collects the splines and finds the joints anew with the tolerance; false when there is
    // no used spline or memory runs out. On success the joints may be stored again.
    Bool BuildJoints(BaseDocument* doc, BaseObject* op, Float tolerance);
    // Traces the cells and writes their number into SPLINECAGE_PATCHCOUNT.
    void TraceCells(BaseObject* op);
    // After an edit: synchronises every selected spline of the document, then refreshes the
    // spline lengths and the cells. False when a synchronisation failed; true also when
    // nothing is selected or the selection cannot be read.
    Bool SyncSelectedSplines(BaseDocument* doc, BaseObject* op);

    CageSplineArray splines; // one per used spline, in child order
    CageJointArray joints;   // by joint id, then t as of the last sort
    Int32 handleCount = 0;   // joint ids run from 1 to this number
    CagePatchArray patches;  // the cells in discovery order
    // A synchronisation failed and cleared the records: the stored joints are the last good
    // ones, so a store leaves them alone until the next restore or build.
    Bool keepStoredJoints = false;

  private:
    void DrawHandles(BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh);
    void DrawPreviews(BaseObject* op, BaseDraw* bd, BaseDrawHelp* bh);
    void DrawPatchPreview(const CagePatch& patch, Int32 m, const CageSettings& settings,
                          const Vector& colour, BaseDraw* bd, BaseDrawHelp* bh);
};

// Registers SplineCage (the fourth registration).
Bool RegisterSplineCage();
