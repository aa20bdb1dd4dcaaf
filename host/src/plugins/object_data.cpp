// The host's default handle detection and dragging of objects.
#include "host/plugins/plugins.h"
#include "host/viewport/viewport.h"

#include <cmath>

namespace
{

// Handle i of op as the data of op describes it.
HandleInfo HandleOf(BaseObject* op, Int32 i)
{
    HandleInfo info;
    op->GetNodeData<ObjectData>()->GetHandle(op, i, info);
    return info;
}

} // namespace

// Gives the handle closest to the pointer in screen space among those PointInRange accepts, or -1
// when there is none. On equal distances the lower index stays.
Int32 ObjectData::DetectHandle(BaseObject* op, BaseDraw* bd, Int32 x, Int32 y, Int32)
{
    if (!op || !bd)
        return -1;
    const Matrix mg = op->GetMg();
    Int32 nearest = -1;
    Float nearestDistance = 0.0;
    for (Int32 i = 0; i < GetHandleCount(op); ++i)
    {
        HandleInfo info;
        GetHandle(op, i, info);
        const Vector global = mg * info.position;
        if (info.type == HANDLECONSTRAINTTYPE::INVALID || !bd->PointInRange(global, x, y))
            continue;
        const Vector screen = bd->WS(global);
        const Float distance = std::hypot(screen.x - x, screen.y - y);
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

Bool ObjectData::MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse_pos, Int32 hit_id,
                            Int32, BaseDraw* bd)
{
    if (!op || !bd || hit_id < 0 || hit_id >= GetHandleCount(op))
        return false;
    // The handle is read from undo when that has node data, so a position already changed in op
    // does not feed back into the depth below.
    BaseObject* before = undo && undo->GetNodeData() ? undo : op;
    const HandleInfo info = HandleOf(before, hit_id);
    if (info.type == HANDLECONSTRAINTTYPE::INVALID)
        return false;
    const Matrix mg = op->GetMg();
    // The mouse gives two coordinates; the third is the handle's own screen depth, so that SW can
    // turn the pointer back into a global point, which the inverse matrix takes into op's space.
    const Float depth = bd->WS(mg * info.position).z;
    const Vector p = InvertMatrix(mg) * bd->SW(Vector(mouse_pos.x, mouse_pos.y, depth));
    // Refused before SetHandle, so that op keeps its handle.
    if (!IsFinite(p))
        return false;
    SetHandle(op, hit_id, p, info);
    return true;
}
