/*
 * Writes a document as scene JSON, either into a string or to a file. DocumentWriter first numbers
 * all objects, so links can refer to objects that come later in the tree, then walks the tree and
 * writes geometry, parameters, tags and children. The first thing the format cannot hold ends the
 * walk: Fail stores the reason and false is handed up through each caller. Layout then turns the
 * JSON into indented text. StoreDocument sends the objects a store message before writing, and
 * SaveDocument builds on it.
 */
#include "document_writer.h"

#include "json_values.h"
#include "object_types.h"
#include "polygon_selections.h"
#include "scene_reader.h"

#include "host/data/splinedata.h"
#include "host/plugins/plugins.h"
#include "host/splines/spline.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace
{

// Values whose one-line form fits in this many columns (with their indent) stay on one line.
constexpr std::size_t kLineWidth = 100;

// Closes the file on paths that leave early, where the result of closing no longer matters.
// SaveDocument takes the file out of the pointer when it needs that result.
struct FileClose
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// JSON has no notation for infinity or NaN, so numbers are tested before they are written and
// reported as an error instead of being lost.
bool IsFiniteVector(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFiniteMatrix(const Matrix& m)
{
    return IsFiniteVector(m.off) && IsFiniteVector(m.v1) && IsFiniteVector(m.v2) &&
           IsFiniteVector(m.v3);
}

// Keeps a reference to the document and a map keyed by object address. The document must therefore
// outlive the writer, and its tree must not change between construction and Write.
class DocumentWriter
{
  public:
    explicit DocumentWriter(const BaseDocument& doc) : doc_(doc)
    {
        NumberObjects(doc.GetFirstObject());
    }

    // On failure out holds only the beginning of the document and should be discarded; the reason
    // is moved to the caller's error from error_.
    bool Write(Json& out, std::string& error)
    {
        out = Json::object();
        out["document"] = kSavedDocumentFormat;
        Json objects = Json::array();
        if (!WriteObjects(doc_.GetFirstObject(), objects))
        {
            error = error_;
            return false;
        }
        out["objects"] = std::move(objects);
        // The selection is stored as refs in the order the host lists it, separately from the
        // objects.
        AtomArray active;
        doc_.GetActiveObjects(active, GETACTIVEOBJECTFLAGS_NONE);
        Json refs = Json::array();
        for (Int32 i = 0; i < active.GetCount(); ++i)
            refs.push_back(RefJson(static_cast<const BaseObject*>(active.GetIndex(i))));
        out["active"] = std::move(refs);
        out["tool"] = doc_.GetAction();
        return true;
    }

  private:
    // Refs 1, 2, ... in tree order.
    void NumberObjects(const BaseObject* op)
    {
        // Siblings are handled by the loop and children by recursion, each object before its
        // children. For A with child B, followed by C, the refs are A 1, B 2 and C 3. Refs start
        // at 1, which leaves 0 free to mean no ref.
        for (; op; op = op->GetNext())
        {
            const Int32 ref = static_cast<Int32>(refs_.size()) + 1;
            refs_.emplace(op, ref);
            NumberObjects(op->GetDown());
        }
    }

    // Only for objects of the numbered tree, since at() throws for others; LinkJson uses find
    // because a link may lead elsewhere.
    Json RefJson(const BaseObject* op) const { return Json{{"ref", refs_.at(op)}}; }

    // Returns false each time, so callers can return it directly or put it after a test with ||.
    // The ref is included because several objects may share a name.
    bool Fail(const BaseObject& op, const std::string& what)
    {
        error_ = "the object \"" + op.GetName().ToUtf8() + "\" (ref " +
                 std::to_string(refs_.at(&op)) + ") " + what;
        return false;
    }

    // Calls WriteObject for each sibling, which calls back here for the children, so the JSON
    // nests as the tree does.
    bool WriteObjects(const BaseObject* first, Json& out)
    {
        for (const BaseObject* op = first; op; op = op->GetNext())
        {
            Json entry;
            if (!WriteObject(*op, entry))
                return false;
            out.push_back(std::move(entry));
        }
        return true;
    }

    bool WriteObject(const BaseObject& op, Json& out)
    {
        // Types without a name in scene files are refused outright, because leaving the object out
        // would also drop its children and break refs to it.
        const ObjectType* type = FindObjectType(op.GetType());
        if (!type)
            return Fail(op, "is of type " + std::to_string(op.GetType()) +
                                ", which scene files do not name");
        out = Json::object();
        out["type"] = type->name;
        out["ref"] = refs_.at(&op);
        out["name"] = op.GetName().ToUtf8();
        // This is the local matrix, so the placement of a child stays relative to its parent, as
        // the nesting of the entries requires.
        if (!IsFiniteMatrix(op.GetMl()))
            return Fail(op, "has a matrix that is not finite");
        out["matrix"] = MatrixJson(op.GetMl());
        out["enabled"] = op.GetDeformMode();
        if (!WriteGeometry(op, out))
            return false;
        // The description serves only to tell Bool parameters from integers. For a type without a
        // registered plug-in it is null, and such values go out as integers.
        const PluginEntry* plugin = FindPlugin(op.GetType());
        Json params;
        if (!WriteContainer(op, *op.GetDataInstance(), plugin ? plugin->description : nullptr, true,
                            params))
            return false;
        out["params"] = std::move(params);
        // Tags and children get a key only when there are some, while params is present even when
        // empty.
        if (op.GetFirstTag())
        {
            Json tags = Json::array();
            if (!WriteTags(op, tags))
                return false;
            out["tags"] = std::move(tags);
        }
        if (op.GetDown())
        {
            Json children = Json::array();
            if (!WriteObjects(op.GetDown(), children))
                return false;
            out["children"] = std::move(children);
        }
        return true;
    }

    bool WritePoints(const PointObject& op, Json& out)
    {
        Json points = Json::array();
        for (Int32 i = 0; i < op.GetPointCount(); ++i)
        {
            if (!IsFiniteVector(op.GetPointR()[i]))
                return Fail(op, "has point " + std::to_string(i) + " at a place not finite");
            points.push_back(VectorJson(op.GetPointR()[i]));
        }
        out["points"] = std::move(points);
        return true;
    }

    bool WriteGeometry(const BaseObject& op, Json& out)
    {
        // The dynamic casts accept derived classes too. An object that is neither spline nor mesh
        // adds no geometry and is no error.
        if (const auto* spline = dynamic_cast<const SplineObject*>(&op))
            return WriteSpline(*spline, out);
        if (const auto* mesh = dynamic_cast<const PolygonObject*>(&op))
            return WriteMesh(*mesh, out);
        return true;
    }

    // Points, tangents (when any is set) and segments (when the spline has segment records);
    // the interpolation and the closed flag are container entries.
    bool WriteSpline(const SplineObject& spline, Json& out)
    {
        if (!WritePoints(spline, out))
            return false;
        // May be null. The loop condition then keeps anyTangent false, and the block that reads
        // the tangents is not entered.
        const Tangent* tangents = spline.GetTangentR();
        bool anyTangent = false;
        for (Int32 i = 0; tangents && i < spline.GetPointCount(); ++i)
            anyTangent = anyTangent || tangents[i].vl != Vector() || tangents[i].vr != Vector();
        // Either each point gets a pair, left then right, or the key is missing: one tangent that
        // is not zero is enough to write them all, which keeps the pairs in step with the points.
        if (anyTangent)
        {
            Json pairs = Json::array();
            for (Int32 i = 0; i < spline.GetPointCount(); ++i)
            {
                if (!IsFiniteVector(tangents[i].vl) || !IsFiniteVector(tangents[i].vr))
                    return Fail(spline, "has tangent " + std::to_string(i) + " not finite");
                pairs.push_back(
                    Json::array({VectorJson(tangents[i].vl), VectorJson(tangents[i].vr)}));
            }
            out["tangents"] = std::move(pairs);
        }
        if (spline.GetSegmentCount() > 0)
        {
            Json counts = Json::array();
            // Only the point count of each segment is written.
            for (Int32 i = 0; i < spline.GetSegmentCount(); ++i)
                counts.push_back(spline.GetSegmentR()[i].cnt);
            out["segments"] = std::move(counts);
        }
        return true;
    }

    bool WriteMesh(const PolygonObject& mesh, Json& out)
    {
        if (!WritePoints(mesh, out))
            return false;
        Json polygons = Json::array();
        for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
        {
            const CPolygon& p = mesh.GetPolygonR()[i];
            // All four indices go out as stored, without telling triangles from quads.
            polygons.push_back(Json::array({p.a, p.b, p.c, p.d}));
        }
        out["polygons"] = std::move(polygons);
        WritePolygonSelections(mesh, true, out);
        return true;
    }

    bool WriteTags(const BaseObject& op, Json& out)
    {
        for (const BaseTag* tag = op.GetFirstTag(); tag; tag = tag->GetNext())
        {
            Json entry = Json::object();
            // A phong tag has nothing beyond its parameters. A uvw tag also carries records, and
            // the type test is what makes the cast to VariableTag valid. Other types fail, so a
            // tag is not dropped silently.
            if (tag->GetType() == Tphong)
                entry["type"] = "phong";
            else if (tag->GetType() == Tuvw)
            {
                entry["type"] = "uvw";
                if (!WriteUvw(op, *static_cast<const VariableTag*>(tag), entry))
                    return false;
            }
            else
                return Fail(op, "carries a tag of type " + std::to_string(tag->GetType()) +
                                    ", which scene files do not hold");
            Json params;
            if (!WriteContainer(op, *tag->GetDataInstance(), nullptr, false, params))
                return false;
            entry["params"] = std::move(params);
            out.push_back(std::move(entry));
        }
        return true;
    }

    bool WriteUvw(const BaseObject& op, const VariableTag& tag, Json& out)
    {
        Json records = Json::array();
        for (Int32 i = 0; i < tag.GetDataCount(); ++i)
        {
            UVWStruct uvw;
            // Unpacks record i into a local copy, whose four vectors are then checked and written
            // together.
            UVWTag::Get(tag.GetDataAddressR(), i, uvw);
            if (!IsFiniteVector(uvw.a) || !IsFiniteVector(uvw.b) || !IsFiniteVector(uvw.c) ||
                !IsFiniteVector(uvw.d))
                return Fail(op, "has UVW record " + std::to_string(i) + " not finite");
            records.push_back(Json::array(
                {VectorJson(uvw.a), VectorJson(uvw.b), VectorJson(uvw.c), VectorJson(uvw.d)}));
        }
        out["uvw"] = std::move(records);
        return true;
    }

    // Every entry of bc in order as a typed value; ids the description declares Bool, holding
    // 0 or 1, as {"bool": B}. Links only at the top level of an object's or tag's container.
    bool WriteContainer(const BaseObject& op, const BaseContainer& bc,
                        const Description* description, bool topLevel, Json& out)
    {
        out = Json::object();
        for (Int32 i = 0; i < bc.GetCount(); ++i)
        {
            const Int32 id = bc.GetIndexId(i);
            // The container stores Bools as integers, so the description is asked. A declared Bool
            // holding 1 becomes {"bool": true}, one holding 2 stays {"int": 2}, and an undeclared
            // 1 is {"int": 1}.
            const bool declaredBool = description && description->GetDataType(id) == DTYPE_BOOL;
            Json value;
            if (!WriteValue(op, id, bc.GetIndexData(i), declaredBool, topLevel, value))
                return false;
            out[std::to_string(id)] = std::move(value);
        }
        return true;
    }

    // Wraps each value in an object whose single key names its type, so that int, int64 and float
    // stay distinct when read back. Some cases fill out before they test the value; on false the
    // caller drops it.
    bool WriteValue(const BaseObject& op, Int32 id, const GeData& value, bool declaredBool,
                    bool topLevel, Json& out)
    {
        const std::string what = "parameter " + std::to_string(id);
        switch (value.GetType())
        {
        case DA_LONG:
        {
            const Int32 v = value.GetInt32();
            out = declaredBool && (v == 0 || v == 1) ? Json{{"bool", v == 1}} : Json{{"int", v}};
            return true;
        }
        case DA_LLONG:
            out = Json{{"int64", value.GetInt64()}};
            return true;
        case DA_REAL:
            out = Json{{"float", value.GetFloat()}};
            // Fail runs only when the value is not finite, and its false becomes the result.
            return std::isfinite(value.GetFloat()) || Fail(op, "has " + what + " not finite");
        case DA_VECTOR:
            out = Json{{"vector", VectorJson(value.GetVector())}};
            return IsFiniteVector(value.GetVector()) || Fail(op, "has " + what + " not finite");
        case DA_MATRIX:
            out = Json{{"matrix", MatrixJson(value.GetMatrix())}};
            return IsFiniteMatrix(value.GetMatrix()) || Fail(op, "has " + what + " not finite");
        case DA_STRING:
            out = Json{{"string", value.GetString().ToUtf8()}};
            return true;
        case DA_CONTAINER:
        {
            Json members;
            // Ids inside a nested container are not parameter ids of the object, so no description
            // is passed, and links are no longer allowed from here down.
            if (!WriteContainer(op, *value.GetContainer(), nullptr, false, members))
                return false;
            out = Json{{"container", std::move(members)}};
            return true;
        }
        case DA_ALIASLINK:
            if (!topLevel)
                return Fail(op, "holds a link inside container entry " + std::to_string(id) +
                                    ", which scene files do not hold");
            out = Json{{"link", LinkJson(value.GetBaseLink())}};
            return true;
        case CUSTOMDATATYPE_SPLINE:
            return WriteCurve(op, what, *value.GetCustomDataType<SplineData>(), out);
        default:
            return Fail(op, "has " + what + " of data type " + std::to_string(value.GetType()) +
                                ", which scene files do not hold");
        }
    }

    // {"ref": N} of the linked object, or null when it is no object of the document.
    Json LinkJson(const BaseLink* link) const
    {
        const BaseList2D* target = link ? link->GetLink(&doc_) : nullptr;
        // A missing link, a dead one and one to something other than an object all arrive here as
        // null. Null was never numbered, so the search ends at end() and null is written.
        const auto it = refs_.find(dynamic_cast<const BaseObject*>(target));
        return it == refs_.end() ? Json(nullptr) : Json{{"ref", it->second}};
    }

    bool WriteCurve(const BaseObject& op, const std::string& what, const SplineData& curve,
                    Json& out)
    {
        Float range[6];
        curve.GetRange(&range[0], &range[1], &range[2], &range[3], &range[4], &range[5]);
        Json knots = Json::array();
        // Collected over the range and all knots, so a bad curve is reported once as a whole and
        // not by knot.
        bool finite = true;
        for (const Float r : range)
            finite = finite && std::isfinite(r);
        for (Int32 i = 0; i < curve.GetKnotCount(); ++i)
        {
            const CustomSplineKnot& knot = *curve.GetKnot(i);
            finite = finite && IsFiniteVector(knot.vPos);
            knots.push_back(Json{{"pos", VectorJson(knot.vPos)},
                                 {"flags", knot.lFlagsSettings},
                                 {"interpolation", knot.interpol}});
        }
        if (!finite)
            return Fail(op, "has " + what + " (a curve) not finite");
        out = Json{{"curve", Json{{"range", Json(std::vector<Float>(range, range + 6))},
                                  {"knots", std::move(knots)}}}};
        return true;
    }

    const BaseDocument& doc_;
    std::map<const BaseObject*, Int32> refs_;
    std::string error_;
};

std::string OneLine(const Json& value)
{
    // The replace handler puts a substitute character for invalid UTF-8 in names and strings,
    // where dump would otherwise throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// value at indent: on one line when it fits kLineWidth, else one member per line.
void Layout(const Json& value, std::size_t indent, std::string& out)
{
    const std::string line = OneLine(value);
    // The indent counts towards the width, but a key before the value and a comma after it do not.
    // At indent 4 a value of 96 characters just fits, and one of 97 is split. Plain values and
    // empty containers cannot be split and stay on the line at any length.
    if (!value.is_structured() || value.empty() || indent + line.size() <= kLineWidth)
    {
        out += line;
        return;
    }
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    std::size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i)
    {
        out.append(indent + 2, ' ');
        // Passing the key through OneLine gives it quotes and escapes.
        if (object)
            out += OneLine(Json(it.key())) + ": ";
        Layout(*it, indent + 2, out);
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out.append(indent, ' ');
    out += object ? "}" : "]";
}

} // namespace

// The caller's text is replaced only once the whole document has been converted; on failure it is
// left as it was.
bool WriteDocumentText(const BaseDocument& doc, std::string& text, std::string& error)
{
    Json root;
    if (!DocumentWriter(doc).Write(root, error))
        return false;
    text.clear();
    Layout(root, 0, text);
    text += "\n";
    return true;
}

bool StoreDocument(BaseDocument& doc, std::string& text, std::string& error)
{
    DocumentStoreData store;
    // Goes out before the writing starts, so that what the objects put into their containers in
    // response is part of the text. This is why the document is not const here.
    HostSendToEveryObject(&doc, MSG_DOCUMENT_STORE, &store);
    return WriteDocumentText(doc, text, error);
}

bool SaveDocument(BaseDocument& doc, const std::string& path, std::string& error)
{
    std::string text;
    // The text is complete before the file is opened, so a document that cannot be stored leaves
    // an existing file untouched.
    if (!StoreDocument(doc, text, error))
    {
        error = "cannot save " + path + ": " + error;
        return false;
    }
    // Binary mode keeps the line ends as Layout wrote them on each platform.
    FilePtr file(std::fopen(path.c_str(), "wb"));
    const bool written =
        file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Buffered data may fail to reach the disk only at closing, so the result of fclose counts as
    // part of the write. The release keeps FilePtr from closing the file a second time; after a
    // short write it is not reached, and FilePtr does the closing.
    if (written && std::fclose(file.release()) == 0)
        return true;
    error = "cannot write " + path;
    return false;
}
