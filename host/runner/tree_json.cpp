/*
 * Writes a document's object tree as JSON by recursion: Objects lists siblings, Object writes one
 * of them and calls Objects for its children. The global matrix is carried down as an argument,
 * and the selection is collected once, when the writer is made. The document must not change while
 * a writer is in use, as it holds plain pointers into it.
 */
#include "tree_json.h"

#include "polygon_selections.h"

#include "host/splines/spline.h"

#include <algorithm>

namespace
{

const char* InterpolationName(SPLINETYPE type)
{
    // Has no default, so compilers can warn about a new type; a value outside the cases also reads
    // as linear.
    switch (type)
    {
    case SPLINETYPE::CUBIC:
        return "cubic";
    case SPLINETYPE::AKIMA:
        return "akima";
    case SPLINETYPE::BSPLINE:
        return "bspline";
    case SPLINETYPE::BEZIER:
        return "bezier";
    case SPLINETYPE::LINEAR:
        break;
    }
    return "linear";
}

class TreeWriter
{
  public:
    explicit TreeWriter(const BaseDocument& doc)
    {
        AtomArray active;
        doc.GetActiveObjects(active, GETACTIVEOBJECTFLAGS_NONE);
        for (Int32 i = 0; i < active.GetCount(); ++i)
            active_.push_back(active.GetIndex(i));
    }

    // op and its siblings after it; mg of each is parent times its own local matrix.
    Json Objects(const BaseObject* first, const Matrix& parent) const
    {
        // Stays an empty array when first is null, so "children" is present on leaves too.
        Json list = Json::array();
        for (const BaseObject* op = first; op; op = op->GetNext())
            list.push_back(Object(*op, parent));
        return list;
    }

  private:
    Json Object(const BaseObject& op, const Matrix& parent) const
    {
        // With unrotated, unscaled axes, a parent at x = 100 and a local x of 10 give a global x
        // of 110.
        const Matrix mg = parent * op.GetMl();
        Json out = Json::object();
        out["name"] = op.GetName().ToUtf8();
        out["type"] = op.GetType();
        // Compares addresses, not names, so objects of the same name are told apart.
        out["active"] = std::find(active_.begin(), active_.end(), &op) != active_.end();
        out["enabled"] = op.GetDeformMode();
        out["ml"] = MatrixJson(op.GetMl());
        out["mg"] = MatrixJson(mg);
        if (const auto* spline = dynamic_cast<const SplineObject*>(&op))
        {
            Json points = Json::array();
            for (Int32 i = 0; i < spline->GetPointCount(); ++i)
                points.push_back(VectorJson(spline->GetPointR()[i]));
            out["points"] = std::move(points);
            out["closed"] = spline->IsClosed();
            out["interpolation"] = InterpolationName(spline->GetInterpolationType());
        }
        else if (const auto* mesh = dynamic_cast<const PolygonObject*>(&op))
        {
            out["points"] = mesh->GetPointCount();
            out["polygons"] = mesh->GetPolygonCount();
            WritePolygonSelections(*mesh, false, out);
        }
        Json tags = Json::array();
        for (const BaseTag* tag = op.GetFirstTag(); tag; tag = tag->GetNext())
            tags.push_back(tag->GetType());
        out["tags"] = std::move(tags);
        // The cache lies in the generator's space, hence mg as its parent. Only this one object
        // and what hangs below it is written, not its siblings.
        if (const BaseObject* cache = op.GetCache())
            out["cache"] = Object(*cache, mg);
        out["children"] = Objects(op.GetDown(), mg);
        return out;
    }

    std::vector<const C4DAtom*> active_;
};

} // namespace

Json TreeToJson(const BaseDocument& doc)
{
    // The identity as parent makes the global matrix of a top-level object equal its local one.
    return TreeWriter(doc).Objects(doc.GetFirstObject(), Matrix());
}
