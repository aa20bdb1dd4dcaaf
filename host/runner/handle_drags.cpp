/*
 * Turns JSON descriptions of mouse drags into HandleDrag records and later plays them on a
 * document. Reading checks shape, ranges and object names, and reports faults by their JSON path.
 * Playing looks each target up afresh, so a name accepted while reading can still fail then; the
 * origin stored by the reader identifies the drag in that message.
 */
#include "handle_drags.h"

#include "host/viewport/draw_pass.h"

namespace
{

constexpr Int32 kMaxQualifier = 3; // Shift and Ctrl together

// Pixels are not compared with the view's size, here or later in this code.
bool ReadPixel(const Json& value, const JsonPath& at, Int32& x, Int32& y, SceneError& error)
{
    if (!value.is_array() || value.size() != 2)
        return error.Fail(at, "expected a view position [x, y]");
    return ReadInt32(value[0], at.Index(0), x, error) && ReadInt32(value[1], at.Index(1), y, error);
}

// The member key read as an Int32 within [lo, hi]; an absent member keeps out.
bool ReadBoundedInt(const Json& entry, const char* key, const JsonPath& at, Int32 lo, Int32 hi,
                    Int32& out, SceneError& error)
{
    // Absence is success, so the default in HandleDrag stands: a drag without "steps" keeps 10.
    const Json* member = FindMember(entry, key);
    if (!member)
        return true;
    if (!ReadInt32(*member, at.Key(key), out, error))
        return false;
    // The value is already in out when the range test fails, so after an error the record must not
    // be used.
    return (out >= lo && out <= hi) ||
           error.Fail(at.Key(key), "expected " + std::to_string(lo) + " to " + std::to_string(hi) +
                                       ", found " + member->dump());
}

// A missing member leaves the name as it was, empty in a fresh record, which DragTarget takes as
// the active object.
bool ReadDragObject(const Json& entry, const JsonPath& at, std::string& out, SceneError& error)
{
    const Json* member = FindMember(entry, "object");
    return !member || ReadString(*member, at.Key("object"), out, error);
}

// The object the drag works on, looked up when it starts: commands may have changed the
// document since the file was read.
BaseObject* DragTarget(const BaseDocument& doc, const HandleDrag& drag, std::string& error)
{
    if (drag.object.empty())
    {
        BaseObject* active = doc.GetActiveObject();
        if (!active)
            error = drag.origin + ": no object is active to drag on";
        return active;
    }
    std::string problem;
    // The index is built anew for each named drag, so it reflects the document's names at that
    // moment.
    BaseObject* op = NameIndex(doc).FindUnique(drag.object, problem);
    if (!op)
        error = drag.origin + ": " + problem;
    return op;
}

} // namespace

bool ReadHandleDrag(const Json& value, const JsonPath& at, HandleDrag& drag, SceneError& error)
{
    drag.origin = at.Text();
    if (!ExpectObject(value, at, error) ||
        !CheckKeys(value, at, {"from", "to", "qualifier", "steps", "object"}, error))
        return false;
    const Json* from = nullptr;
    const Json* to = nullptr;
    // The chain runs left to right and stops at the first failure, so from and to are set before
    // ReadPixel dereferences them.
    return RequireMember(value, at, "from", from, error) &&
           RequireMember(value, at, "to", to, error) &&
           ReadPixel(*from, at.Key("from"), drag.x0, drag.y0, error) &&
           ReadPixel(*to, at.Key("to"), drag.x1, drag.y1, error) &&
           ReadBoundedInt(value, "qualifier", at, 0, kMaxQualifier, drag.qualifier, error) &&
           ReadBoundedInt(value, "steps", at, 1, kMaxDragSteps, drag.steps, error) &&
           ReadDragObject(value, at, drag.object, error);
}

bool ReadHandleDrags(const Json& value, const JsonPath& at, const NameIndex& names,
                     std::vector<HandleDrag>& drags, SceneError& error)
{
    Int32 count = 0;
    if (!ReadArrayLength(value, at, count, error))
        return false;
    // Elements already in the vector would keep their values for members the JSON omits, so pass
    // drags in empty to get the defaults.
    drags.resize(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        const JsonPath place = at.Index(i);
        if (!ReadHandleDrag(value[i], place, drags[i], error))
            return false;
        std::string problem;
        // Checked now so that a misspelt name is reported at its place in the file, before any
        // drag runs.
        if (!drags[i].object.empty() && !names.FindUnique(drags[i].object, problem))
            return error.Fail(place.Key("object"), problem);
    }
    return true;
}

bool CarryOutDrags(BaseDocument& doc, BaseDraw& bd, const std::vector<HandleDrag>& drags,
                   std::vector<std::string>& notes, std::string& error)
{
    for (const HandleDrag& drag : drags)
    {
        // A missing target ends the run, while drags already carried out and their notes remain.
        BaseObject* op = DragTarget(doc, drag, error);
        if (!op)
            return false;
        if (HostDragHandle(&doc, &bd, op, drag.x0, drag.y0, drag.x1, drag.y1, drag.qualifier,
                           drag.steps))
            continue;
        // The detection at the start of the drag left its answer as the highlight.
        const bool hit = bd.GetHighlightedHandle(op) >= 0;
        // A miss only adds a note and the loop goes on: a drag pressed at 10,20 over nothing gives
        // "drag from 10,20 hit no handle".
        notes.push_back("drag from " + std::to_string(drag.x0) + "," + std::to_string(drag.y0) +
                        (hit ? " moved no handle" : " hit no handle"));
    }
    return true;
}
