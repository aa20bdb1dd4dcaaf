// A document: the object tree, the active objects and tool, the editing mode.
#pragma once

#include "host/scene/object.h"
#include "host/scene/undo.h"

#include <map>
#include <memory>
#include <vector>

class AtomArray
{
  public:
    static AtomArray* Alloc();
    static void Free(AtomArray*& array);
    Int32 GetCount() const { return static_cast<Int32>(atoms_.size()); }
    C4DAtom* GetIndex(Int32 i) const
    {
        return i >= 0 && i < GetCount() ? atoms_[static_cast<size_t>(i)] : nullptr;
    }
    void Append(C4DAtom* atom) { atoms_.push_back(atom); }
    void Flush() { atoms_.clear(); }

  private:
    std::vector<C4DAtom*> atoms_;
};

enum : Int32
{
    NOTOK = -1, // no type: any
    GETACTIVEOBJECTFLAGS_NONE = 0,
    SELECTION_NEW = 0,
    SELECTION_ADD = 1,
    SELECTION_SUB = 2,
    // Editing modes.
    Mcamera = 1,
    Mobject = 2,
    Mpoints = 3,
    Mpolygons = 5,
    Mmodel = 11,
};

class BaseDocument
{
  public:
    BaseDocument();
    ~BaseDocument();
    BaseDocument(const BaseDocument&) = delete;
    BaseDocument& operator=(const BaseDocument&) = delete;

    static BaseDocument* Alloc();
    static void Free(BaseDocument*& doc);

    BaseObject* GetFirstObject() const;
    // Inserts op under parent (null: top level) after pred (null: as first child).
    // checknames gives op a name unique among the document's objects.
    void InsertObject(BaseObject* op, BaseObject* parent, BaseObject* pred,
                      Bool checknames = false);
    // The first object of that name in tree order, or null.
    BaseObject* SearchObject(const String& name) const;

    BaseObject* GetActiveObject() const;
    // The active objects in selection order.
    void GetActiveObjects(AtomArray& out, Int32 flags = GETACTIVEOBJECTFLAGS_NONE) const;
    // The active objects of that type (NOTOK: of any type), in selection order. Without
    // children an active object that lies below another active object is left out, so that
    // each selected branch counts once by its topmost object. instanceof must be NOTOK (no
    // further filter).
    void GetActiveObjectsFilter(AtomArray& out, Bool children, Int32 type, Int32 instanceof) const;
    void SetActiveObject(BaseObject* op, Int32 mode = SELECTION_NEW);
    // The active tool's plug-in id.
    Int32 GetAction() const { return action_; }
    void SetAction(Int32 id) { action_ = id; }
    // The container the document keeps for tool id: made when make is true and there is none
    // yet (the host does that when the tool is active), else null until then.
    BaseContainer* GetToolContainer(Int32 id, Bool make);
    Int32 GetMode() const { return mode_; }
    void SetMode(Int32 mode) { mode_ = mode; }

    // Undo. StartUndo opens a group and EndUndo closes it (calls nest: the outermost pair
    // counts); the records of a group are one step, and a group without records is none.
    // AddUndo outside a group is a step of its own. AddUndo records data, an object of this
    // document, by type: UNDOTYPE_CHANGE before a change (the object with its container, its
    // children in order and their contents), UNDOTYPE_CHANGE_SMALL before a change of the
    // container, UNDOTYPE_NEWOBJ after the object was inserted, UNDOTYPE_DELETEOBJ before the
    // object is removed (a copy of it with its children, so that the caller may free it;
    // undone, the copy comes back in its place under the serials of the nodes it stands for,
    // so that links to them work again), UNDOTYPE_HOST_POINTS before a point edit (the
    // geometry alone). A new step clears what could be redone. False for null
    // data, an object in no or another document, CHANGE or NEWOBJ on a node that is no object, an
    // unknown type, or when memory is short (nothing is recorded then); EndUndo answers false
    // without an open group.
    Bool StartUndo();
    Bool AddUndo(Int32 type, BaseList2D* data);
    Bool EndUndo();
    // Takes back the last step, or carries out again the last step taken back. The objects
    // come back as they were, the same objects where they still exist (so that links to them
    // keep working) and marked changed, so that caches are built again. A change recorded
    // for an object that has left the document since is passed over. False while a group is
    // open or when there is no step.
    Bool DoUndo();
    Bool DoRedo();

    // Layers, owned by the document. AddLayer appends a new layer with every switch on but
    // solo and locked, or answers null when memory is short. Defined with the layers.
    LayerObject* AddLayer(const String& name);
    LayerObject* GetFirstLayer() const;

  private:
    class Root;
    Root* root_;
    // The hidden node above the layers.
    std::unique_ptr<BaseList2D> layerRoot_;
    std::vector<UInt64> active_; // serials in selection order
    UndoHistory undo_;
    Int32 action_ = 0;
    std::map<Int32, BaseContainer> toolData_;
    Int32 mode_ = Mmodel; // the editor starts in model mode
};

// Host: sends message id with data to every object of doc's tree (caches excluded) in tree
// order; the objects are listed first, so that an object's reaction may change the tree.
void HostSendToEveryObject(BaseDocument* doc, Int32 id, void* data);

// The document the user works in; null when the host has none.
BaseDocument* GetActiveDocument();
void SetActiveDocument(BaseDocument* doc);
