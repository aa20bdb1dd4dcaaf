// Undo: the steps a document records through BaseDocument::StartUndo, AddUndo and EndUndo,
// taken back by DoUndo and carried out again by DoRedo.
#pragma once

#include "host/core/types.h"

#include <memory>
#include <vector>

class BaseDocument;
class BaseList2D;

// What AddUndo records of its object.
enum : Int32
{
    UNDOTYPE_CHANGE = 40,       // before a change: the object with its container and children
    UNDOTYPE_CHANGE_SMALL = 42, // before a change: the container
    UNDOTYPE_NEWOBJ = 44,       // after the object was inserted
    UNDOTYPE_DELETEOBJ = 45,    // before the object is removed: it with its children
    // Host internal (the move tool): before a point edit, the object's geometry alone.
    UNDOTYPE_HOST_POINTS = 1040,
};

class UndoRecord; // host internal: what one AddUndo recorded
class UndoStep;   // host internal: the records of one step

// Host internal: a document's undo and redo steps, behind BaseDocument's undo calls.
class UndoHistory
{
  public:
    UndoHistory();
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    Bool Start();
    Bool Add(BaseDocument& doc, Int32 type, BaseList2D* data);
    Bool End();
    Bool Undo(BaseDocument& doc);
    Bool Redo(BaseDocument& doc);

  private:
    // Appends a record to the open group, or makes it a step of its own.
    void Keep(std::unique_ptr<UndoRecord> record);

    std::vector<std::unique_ptr<UndoStep>> undo_;
    std::vector<std::unique_ptr<UndoStep>> redo_;
    std::unique_ptr<UndoStep> open_; // the group being recorded
    Int32 depth_ = 0;                // StartUndo calls not yet ended
};
