// The patch object: a generator whose first three or four children are its border splines.
#pragma once

#include "host/host.h"

// A range handle: where a border's used part starts or ends on its spline.
struct RangeHandle
{
    Float param;
    Vector position;
    Vector direction;
    Bool closed;
};

class Corvella : public ObjectData
{
  public:
    ~Corvella() override = default;

    // A new object from the host's zero-filling allocator, or null when memory is short.
    static NodeData* Alloc();
    // Writes the initial parameter values and forgets the guide's dirty count. False only
    // when the spacing curves cannot be allocated.
    Bool Init(GeListNode* node) override;
    // The messages the object reacts to; every other message is ignored. 13 (a document was
    // read): removes the one-shot hints, rewrites the version text and brings spacing curves
    // still in the unit range to 0..100. 18: carries out the pressed button (data: its
    // DescriptionCommand). 20 (a parameter was set): keeps the UV corners ordered and the
    // split index below the subdivisions of its direction. 22 (created from the menu; data: the
    // document): takes the selected splines as borders. 26 (data: the
    // DescriptionCheckDragAndDrop): accepts only spline and polygon guides for the guide link.
    // Messages 18 and 26 without data do nothing. Always true.
    Bool Message(GeListNode* node, Int32 type, void* data) override;
    // The registered description with two range sliders per border of the last successful
    // build, named after the corners at which their values lie, in place of the hidden range
    // elements of group 1159. Without such a build (a stored border count other than 3 or 4)
    // the description as registered. False when it cannot be loaded (flags are then
    // unchanged) or a slider is refused; the sliders added before stay.
    Bool GetDDescription(GeListNode* node, Description* description, Int32& flags) override;
    // Whether the element (first level of id) applies to the patch: to its border count, its
    // MultiPatch parent, its guide in the active document, its spacing pairing and its split
    // direction. Without a successful build only the update button is enabled.
    Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, Int32 flags,
                      const BaseContainer* itemdesc) override;
    // The cache: the patch mesh between the first three or four children, rebuilt only when
    // its inputs or the guide changed. A failed build switches the object off and prints its
    // error code; a pending button press is carried out after every build.
    BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) override;
    // The overlay of the active object in the handle pass: each border's used part with its
    // range handles (refreshing the handle records), the patch normal and the corner letters.
    Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh) override;
    // The range handle within 10 pixels of (x, y), the lowest index first, or -1 (also while
    // Ctrl is held or the handles are hidden).
    Int32 DetectHandle(BaseObject* op, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier) override;
    // Moves the range parameter of handle hit_id along its spline to the mouse position,
    // wrapped on a closed border, kept inside [0, 1] and 0.01 off the other end on an open one.
    // False without bd or for a handle the patch does not have.
    Bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse_pos, Int32 hit_id,
                    Int32 qualifier, BaseDraw* bd) override;

    RangeHandle handles[8];    // border k: 2k start, 2k+1 end; rewritten by every draw
    RangeHandle grabbedHandle; // the handle the last handle detection hit
    Int32 guideDirty;          // the guide's last dirty count; -1 forces a rebuild
};

// Registers the patch object (the second registration).
Bool RegisterCorvella();

// The initial spacing curve: flat at 50 on a 0..100 range, so spacing stays even. A nil
// value when memory is short.
GeData MakeFlatSpacingCurve();
