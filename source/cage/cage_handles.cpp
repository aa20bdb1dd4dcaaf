// SplineCage's handles: one per joint, dragged through the host's default handle detection.
#include "cage/joint_sync.h"
#include "cage/spline_cage.h"

void SplineCage::GetHandle(BaseObject*, Int32 i, HandleInfo& info)
{
    // The list is sorted by id, so the record after a joint's first one is its second
    // whenever it has two or more.
    const Int32 id = i + 1;
    for (Int32 j = 0; j < joints.GetCount(); ++j)
    {
        if (joints[j].id != id)
            continue;
        if (joints[j].point >= 0 && j + 1 < joints.GetCount() && joints[j + 1].point >= 0)
        {
            info.type = HANDLECONSTRAINTTYPE::FREE;
            info.position = joints[j].position;
            return;
        }
        break;
    }
    info.type = HANDLECONSTRAINTTYPE::INVALID;
}

void SplineCage::SetHandle(BaseObject* op, Int32 i, Vector p, const HandleInfo&)
{
    if (!MatchChildren(op))
        return;
    const Matrix mg = op->GetMg();
    MoveJoint(splines, joints, i + 1, mg * p, InvertMatrix(mg), true);
}
