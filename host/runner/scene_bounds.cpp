#include "scene_bounds.h"

#include <algorithm>
#include <cmath>

namespace
{

// Caches nest as deep as generators do; the same guard as the draw pass keeps a broken
// cache chain from exhausting the stack.
constexpr int kMaxCacheNesting = 1000;

void AddPoints(const PointObject& shape, const Matrix& mg, SceneBounds& bounds)
{
    const Vector* points = shape.GetPointR();
    for (Int32 i = 0; points && i < shape.GetPointCount(); ++i)
        bounds.Add(mg * points[i]);
}

// The points op shows at mg: its cache's instead of its own when it has one; the objects
// under an object outside the document (a cache's) are part of it.
void AddShape(const BaseObject& op, const Matrix& mg, int depth, SceneBounds& bounds)
{
    if (depth > kMaxCacheNesting)
        return;
    if (const BaseObject* cache = op.GetCache())
        AddShape(*cache, mg * cache->GetMl(), depth + 1, bounds);
    else if (op.GetType() == Ospline || op.GetType() == Opolygon)
        AddPoints(static_cast<const PointObject&>(op), mg, bounds);
    if (!op.GetDocument())
        for (const BaseObject* child = op.GetDown(); child; child = child->GetNext())
            AddShape(*child, mg * child->GetMl(), depth + 1, bounds);
}

void AddTree(const BaseObject* first, SceneBounds& bounds)
{
    for (const BaseObject* op = first; op; op = op->GetNext())
    {
        AddShape(*op, op->GetMg(), 0, bounds);
        AddTree(op->GetDown(), bounds);
    }
}

} // namespace

void SceneBounds::Add(const Vector& p)
{
    if (!IsFinite(p))
        return;
    if (empty)
    {
        min = max = p;
        empty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

SceneBounds ComputeSceneBounds(const BaseDocument& doc)
{
    SceneBounds bounds;
    AddTree(doc.GetFirstObject(), bounds);
    return bounds;
}
