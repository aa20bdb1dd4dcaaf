// A document: the object tree, the active objects and tool, the editing mode.
#pragma once

#include "host/scene/object.h"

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
    void SetActiveObject(BaseObject* op, Int32 mode = SELECTION_NEW);
    // The active tool's plug-in id.
    Int32 GetAction() const { return action_; }
    void SetAction(Int32 id) { action_ = id; }
    Int32 GetMode() const { return mode_; }
    void SetMode(Int32 mode) { mode_ = mode; }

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
    Int32 action_ = 0;
    Int32 mode_ = Mmodel; // the editor starts in model mode
};

// The document the user works in; null when the host has none.
BaseDocument* GetActiveDocument();
void SetActiveDocument(BaseDocument* doc);
