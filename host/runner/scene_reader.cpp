/*
 * Turns JSON scene text into a new document and fills a SceneRun with the camera, drags and
 * actions. ReadSceneFile loads the text and hands it to ReadSceneText, which parses it and gives
 * the root to a SceneReader. The reader walks the object tree depth first and notes refs and links
 * on the way; links get their targets once the walk has ended, so an entry may point to an object
 * further down the file. The first failure ends the reading: false travels up through the callers
 * with the place already in the error, and the half-built document is freed.
 */
#include "scene_reader.h"

#include "file_text.h"
#include "json_values.h"
#include "link_target.h"
#include "object_types.h"
#include "polygon_selections.h"
#include "scene_geometry.h"
#include "scene_params.h"

#include "host/plugins/plugins.h"

#include <iterator>
#include <map>
#include <numbers>
#include <string_view>

namespace
{

// The keys an entry of that type may have.
std::vector<std::string_view> AllowedKeys(Int32 type)
{
    std::vector<std::string_view> keys = {"type",   "name",     "ref",  "params", "children",
                                          "matrix", "position", "tags", "enabled"};
    // Keys beyond the common ones are added by exact type, so that CheckKeys can refuse, say,
    // "tangents" on a polygon object instead of ignoring it.
    if (type == Ospline)
        keys.insert(keys.end(), {"points", "tangents", "interpolation", "closed", "segments"});
    if (type == Opolygon)
    {
        keys.insert(keys.end(), {"points", "polygons"});
        keys.insert(keys.end(), std::begin(kPolygonSelectionKeys), std::end(kPolygonSelectionKeys));
    }
    if (type == Oinstance)
        keys.push_back("link");
    return keys;
}

// Children nest by recursion; a depth limit keeps a hostile file from exhausting the stack.
constexpr int kMaxNesting = 1000;

// Frees an object that has not entered the document yet, so every early return in ReadObject
// cleans up after itself.
struct ObjectFree
{
    void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
using ObjectPtr = std::unique_ptr<BaseObject, ObjectFree>;

// Good for one Read: links_ and refs_ gather entries over the whole walk and are not cleared, so a
// second file needs a new reader.
class SceneReader
{
  public:
    SceneReader(BaseDocument& doc, SceneRun& run, SceneError& error)
        : doc_(doc), run_(run), error_(error)
    {
    }

    bool Read(const Json& root)
    {
        const JsonPath top;
        if (!ExpectObject(root, top, error_) ||
            !CheckKeys(root, top,
                       {"document", "objects", "active", "tool", "camera", "drags", "actions"},
                       error_))
            return false;
        // Read before the objects, because ReadNodeParams looks at run_.savedDocument for each
        // object and tag it fills.
        const Json* document = FindMember(root, "document");
        if (document && !ReadDocumentMark(*document, top.Key("document")))
            return false;
        const Json* objects = FindMember(root, "objects");
        if (objects && !ReadObjects(*objects, top.Key("objects"), nullptr, 0))
            return false;
        // The objects are all in place; what follows refers to them by name or ref.
        const ObjectFinder objectsRead(doc_, refs_);
        // Links come before the selection, tool and the rest, but after the tree: the owners and
        // targets are then all inserted.
        if (!ResolveLinks(objectsRead))
            return false;
        const Json* active = FindMember(root, "active");
        if (active && !SelectActive(*active, top.Key("active"), objectsRead))
            return false;
        const Json* tool = FindMember(root, "tool");
        if (tool && !SelectTool(*tool, top.Key("tool")))
            return false;
        const Json* camera = FindMember(root, "camera");
        if (camera && !ReadCameraSpec(*camera, top.Key("camera"), run_.camera, error_))
            return false;
        const Json* drags = FindMember(root, "drags");
        if (drags &&
            !ReadHandleDrags(*drags, top.Key("drags"), objectsRead.Names(), run_.drags, error_))
            return false;
        const Json* actions = FindMember(root, "actions");
        // As with the other members, leaving "actions" out is no error; run_.actions then stays as
        // the caller passed it.
        return !actions || ReadSceneActions(*actions, top.Key("actions"), run_.actions, error_);
    }

  private:
    // Reads one list of siblings; parent is null for the top level. ReadObject calls back here for
    // "children" with depth one higher.
    bool ReadObjects(const Json& list, const JsonPath& at, BaseObject* parent, int depth)
    {
        Int32 count = 0;
        if (!ReadArrayLength(list, at, count, error_))
            return false;
        // The top list has depth 0, so lists at depths 0 to 999 pass and one at depth 1000 fails,
        // even when it is empty.
        if (depth >= kMaxNesting)
            return error_.Fail(at, "objects nest deeper than " + std::to_string(kMaxNesting) +
                                       " levels");
        // Passed by reference: each ReadObject sets it to the object it inserted, so the next one
        // lands behind it and the file's order is kept.
        BaseObject* pred = nullptr;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ReadObject(list[i], at.Index(i), parent, pred, depth))
                return false;
        return true;
    }

    // "document": 1 marks a saved document.
    bool ReadDocumentMark(const Json& value, const JsonPath& at)
    {
        Int32 format = 0;
        if (!ReadInt32(value, at, format, error_))
            return false;
        if (format != kSavedDocumentFormat)
            return error_.Fail(at, "unknown document format " + std::to_string(format) +
                                       " (saved documents are format 1)");
        // Set only once the format is accepted; from here on each node's container is emptied
        // before its params are applied.
        run_.savedDocument = true;
        return true;
    }

    // Makes the object, inserts it after pred under parent, then reads its children.
    bool ReadObject(const Json& entry, const JsonPath& at, BaseObject* parent, BaseObject*& pred,
                    int depth)
    {
        Int32 type = 0;
        // The order matters: ReadType needs an object to look into, and the allowed keys depend on
        // the type it finds.
        if (!ExpectObject(entry, at, error_) || !ReadType(entry, at, type) ||
            !CheckKeys(entry, at, AllowedKeys(type), error_))
            return false;
        ObjectPtr op(BaseObject::Alloc(type));
        if (!op)
            return error_.Fail(at, "the object could not be created");
        // ReadName relies on the "type" that ReadType has checked. The parameters come last, so
        // that in a saved document the flush also removes what the steps before stored in the
        // container, and in other files "params" has the last word over them.
        if (!ReadName(entry, at, *op) || !ReadRef(entry, at, *op) ||
            !ReadGeometry(entry, at, *op) || !ReadPlacement(entry, at, *op) ||
            !ReadEnabled(entry, at, *op) || !ReadInstanceLink(entry, at, *op) ||
            !ReadNodeParams(entry, at, *op))
            return false;
        // Read after the geometry, since a UVW tag without records takes its size from the polygon
        // count.
        if (const Json* tags = FindMember(entry, "tags"))
            if (!ReadTags(*tags, at.Key("tags"), *op))
                return false;

        // Ownership passes to the document here. The object keeps its address, so the pointers
        // already held in refs_ and links_ stay valid.
        BaseObject* inserted = op.release();
        doc_.InsertObject(inserted, parent, pred);
        pred = inserted;
        const Json* children = FindMember(entry, "children");
        // The children need their parent in the document first, which is why the insertion is not
        // left until the subtree is read.
        return !children || ReadObjects(*children, at.Key("children"), inserted, depth + 1);
    }

    // The type id of the entry; a plug-in type must be registered.
    bool ReadType(const Json& entry, const JsonPath& at, Int32& type)
    {
        const Json* member = nullptr;
        std::string name;
        if (!RequireMember(entry, at, "type", member, error_) ||
            !ReadString(*member, at.Key("type"), name, error_))
            return false;
        const ObjectType* known = FindObjectType(name);
        if (!known)
            return error_.Fail(at.Key("type"), "unknown object type \"" + name + "\"");
        type = known->id;
        const PluginEntry* plugin = FindPlugin(type);
        // A built-in type passes without a plug-in. Any other needs an entry of the object kind:
        // an id registered for something else, such as a tag, is refused too. Fail returns false,
        // which makes it the last operand here.
        return known->builtIn || (plugin && plugin->kind == PLUGINTYPE_OBJECT) ||
               error_.Fail(at.Key("type"), "object type \"" + name + "\" (" + std::to_string(type) +
                                               ") is not registered by the plug-in");
    }

    // "ref": N, the number links and "active" may use for the object; unique in the file.
    bool ReadRef(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        const Json* member = FindMember(entry, "ref");
        if (!member)
            return true;
        Int32 ref = 0;
        if (!ReadInt32(*member, at.Key("ref"), ref, error_))
            return false;
        if (ref < 1)
            return error_.Fail(at.Key("ref"),
                               "expected a ref of 1 or more, found " + std::to_string(ref));
        // emplace does not replace an existing entry: if two objects give "ref": 3, the map keeps
        // the first and the second ends the reading.
        if (!refs_.emplace(ref, &op).second)
            return error_.Fail(at.Key("ref"),
                               "another object has ref " + std::to_string(ref) + " already");
        return true;
    }

    // The generator switch.
    bool ReadEnabled(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        const Json* member = FindMember(entry, "enabled");
        // Without the member the switch is still set, to on, whatever state Alloc left it in.
        bool on = true;
        if (member && !ReadBool(*member, at.Key("enabled"), on, error_))
            return false;
        op.SetDeformMode(on);
        return true;
    }

    // The parameters of an object or tag. A saved document's node holds exactly its params.
    bool ReadNodeParams(const Json& entry, const JsonPath& at, BaseList2D& node)
    {
        // Done even when the entry has no "params", which leaves an empty container. For a Phong
        // tag this also drops the limit and angle that ReadPhongTag has just stored, so a saved
        // document has to carry them in "params".
        if (run_.savedDocument)
            node.GetDataInstance()->FlushAll();
        const Json* params = FindMember(entry, "params");
        return !params || ApplyParams(node, *params, at.Key("params"), links_, error_);
    }

    // The name; without one, the object is named after its type.
    bool ReadName(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        // No null check is needed because ReadType has already required "type" and read it as a
        // string; this must not be called before it.
        std::string name = FindMember(entry, "type")->get<std::string>();
        if (const Json* member = FindMember(entry, "name"))
            if (!ReadString(*member, at.Key("name"), name, error_))
                return false;
        op.SetName(String(name));
        return true;
    }

    // The type id decides the cast, so it has to match the class Alloc made for it. Other types
    // pass straight through: AllowedKeys gives them no geometry keys.
    bool ReadGeometry(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        if (op.GetType() == Ospline)
            return ReadSplineGeometry(entry, at, static_cast<SplineObject&>(op), error_);
        if (op.GetType() == Opolygon)
            return ReadPolygonGeometry(entry, at, static_cast<PolygonObject&>(op), error_);
        return true;
    }

    // The local matrix, or just the local position.
    bool ReadPlacement(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        const Json* matrix = FindMember(entry, "matrix");
        const Json* position = FindMember(entry, "position");
        // Starts as the identity. "position": [10, 0, 0] replaces only the offset and leaves the
        // axes alone, and with neither member the object gets the identity.
        Matrix ml;
        if (matrix && position)
            return error_.Fail(at, "give either \"matrix\" or \"position\", not both");
        if (matrix && !ReadMatrix(*matrix, at.Key("matrix"), ml, error_))
            return false;
        if (position && !ReadVector(*position, at.Key("position"), ml.off, error_))
            return false;
        op.SetMl(ml);
        return true;
    }

    // The object's tags, appended in file order: a Phong tag takes its angle limit switch and
    // its angle in degrees, a UVW tag its records; either takes "params" for its container.
    bool ReadTags(const Json& list, const JsonPath& at, BaseObject& op)
    {
        Int32 count = 0;
        if (!ReadArrayLength(list, at, count, error_))
            return false;
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            const JsonPath tagAt = at.Index(i);
            const Json& tag = list[i];
            std::string type;
            const Json* member = nullptr;
            // The type is read before the keys are checked, since each kind of tag has its own
            // set; the tag readers below do that check.
            if (!ExpectObject(tag, tagAt, error_) ||
                !RequireMember(tag, tagAt, "type", member, error_) ||
                !ReadString(*member, tagAt.Key("type"), type, error_))
                return false;
            BaseTag* made = nullptr;
            if (type == "phong")
                made = ReadPhongTag(tag, tagAt, op);
            else if (type == "uvw")
                made = ReadUvwTag(tag, tagAt, op);
            else
                return error_.Fail(tagAt.Key("type"), "unknown tag type \"" + type + "\"");
            // A null tag means its reader has already put the place and reason in error_.
            if (!made || !ReadNodeParams(tag, tagAt, *made))
                return false;
        }
        return true;
    }

    // The end of the tag chain, or null for an object without tags. It is passed as the
    // predecessor of a new tag, which keeps tags in file order.
    static BaseTag* LastTag(const BaseObject& op)
    {
        BaseTag* last = op.GetFirstTag();
        while (last && last->GetNext())
            last = last->GetNext();
        return last;
    }

    // The object's Phong tag, made behind its other tags when it has none yet.
    BaseTag* ReadPhongTag(const Json& tag, const JsonPath& at, BaseObject& op)
    {
        // Every value is checked before the tag is looked up or made, so bad input changes nothing
        // on the object.
        if (!CheckKeys(tag, at, {"type", "angle_limit", "angle", "params"}, error_))
            return nullptr;
        bool limit = false;
        Float degrees = 0.0;
        if (const Json* value = FindMember(tag, "angle_limit"))
            if (!ReadBool(*value, at.Key("angle_limit"), limit, error_))
                return nullptr;
        if (const Json* value = FindMember(tag, "angle"))
        {
            if (!ReadFloat(*value, at.Key("angle"), degrees, error_))
                return nullptr;
            // Written as a negated range so that NaN is refused as well: its comparisons are all
            // false.
            if (!(degrees >= 0.0 && degrees <= 180.0))
            {
                error_.Fail(at.Key("angle"), "the angle lies outside 0 to 180");
                return nullptr;
            }
        }
        // An existing tag is reused, so two "phong" entries write to the same one. The later entry
        // sets both values: if it leaves out "angle", the angle goes back to 0.
        BaseTag* phong = op.GetTag(Tphong);
        if (!phong)
            phong = op.MakeTag(Tphong, LastTag(op));
        if (!phong)
        {
            error_.Fail(at, "the tag could not be created");
            return nullptr;
        }
        phong->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, limit);
        // The container holds radians: 90 in the file is stored as about 1.5708.
        phong->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE,
                                           degrees * std::numbers::pi / 180.0);
        return phong;
    }

    // A UVW tag behind the object's other tags: "uvw" holds its records, each the UVW
    // coordinates of a polygon's four corners a, b, c, d. A polygon object's tag may leave
    // them out: it then has one zero record per polygon.
    BaseTag* ReadUvwTag(const Json& tag, const JsonPath& at, BaseObject& op)
    {
        const Json* records = FindMember(tag, "uvw");
        // The default size, one record per polygon, which holds only if the geometry has been
        // read. ReadArrayLength overwrites it when "uvw" is given.
        Int32 count = op.GetTagDataCount(Tpolygon);
        if (!CheckKeys(tag, at, {"type", "uvw", "params"}, error_) ||
            (op.GetType() != Opolygon && !RequireMember(tag, at, "uvw", records, error_)) ||
            (records && !ReadArrayLength(*records, at.Key("uvw"), count, error_)))
            return nullptr;
        // The records are gathered here first, so a malformed one fails before any tag is made.
        // Those not read from the file keep their initial values.
        std::vector<UVWStruct> uvw(static_cast<std::size_t>(count));
        for (std::size_t i = 0; records && i < records->size(); ++i)
            if (!ReadUvwRecord((*records)[i], at.Key("uvw").Index(i), uvw[i]))
                return nullptr;
        VariableTag* made = op.MakeVariableTag(Tuvw, count, LastTag(op));
        if (!made)
        {
            error_.Fail(at, "the tag could not be created");
            return nullptr;
        }
        for (Int32 i = 0; i < count; ++i)
            UVWTag::Set(made->GetDataAddressW(), i, uvw[static_cast<std::size_t>(i)]);
        return made;
    }

    // Reads one record. The size is tested before the corners are indexed, and the chain stops at
    // the first bad corner, so the error names that one.
    bool ReadUvwRecord(const Json& value, const JsonPath& at, UVWStruct& out)
    {
        if (!value.is_array() || value.size() != 4)
            return error_.Fail(at, "expected the four corners [[u, v, w], ...] of a polygon");
        return ReadVector(value[0], at.Index(0), out.a, error_) &&
               ReadVector(value[1], at.Index(1), out.b, error_) &&
               ReadVector(value[2], at.Index(2), out.c, error_) &&
               ReadVector(value[3], at.Index(3), out.d, error_);
    }

    // Only notes the link, since its target may not have been read yet. As ResolveLinks sets it
    // after the walk, the flush of a saved document in ReadNodeParams does not lose it.
    bool ReadInstanceLink(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        const Json* member = FindMember(entry, "link");
        if (!member)
            return true;
        PendingLink link;
        link.owner = &op;
        link.id = INSTANCEOBJECT_LINK;
        link.at = at.Key("link");
        if (!ReadLinkTarget(*member, link.at, link.target, error_))
            return false;
        links_.push_back(std::move(link));
        return true;
    }

    // Sets the links in the order they were noted. An object's "link" is noted before those in its
    // "params", so if both name the same parameter id, the one from "params" is set last and
    // stays.
    bool ResolveLinks(const ObjectFinder& objects)
    {
        for (const PendingLink& link : links_)
        {
            std::string problem;
            BaseObject* target = objects.Find(link.target, problem);
            if (!target)
                return error_.Fail(link.at, problem);
            BaseLink value;
            value.SetLink(target);
            if (!link.owner->SetParameter(DescID(link.id), GeData(value)))
                return error_.Fail(link.at, "the object refused the link");
        }
        return true;
    }

    // Selects the objects by name or ref, in order.
    bool SelectActive(const Json& active, const JsonPath& at, const ObjectFinder& objects)
    {
        Int32 count = 0;
        if (!ReadArrayLength(active, at, count, error_))
            return false;
        for (std::size_t i = 0; i < active.size(); ++i)
        {
            LinkTarget target;
            std::string problem;
            if (!ReadLinkTarget(active[i], at.Index(i), target, error_))
                return false;
            BaseObject* op = objects.Find(target, problem);
            if (!op)
                return error_.Fail(at.Index(i), problem);
            // Adds to the selection, so the objects chosen in earlier rounds stay selected. An
            // empty list selects nothing.
            doc_.SetActiveObject(op, SELECTION_ADD);
        }
        return true;
    }

    // The active tool, by plug-in id.
    bool SelectTool(const Json& tool, const JsonPath& at)
    {
        Int32 id = 0;
        if (!ReadInt32(tool, at, id, error_))
            return false;
        doc_.SetAction(id);
        return true;
    }

    BaseDocument& doc_;
    SceneRun& run_;
    SceneError& error_;
    // Owners are plain pointers to objects or tags of the document; they are used once, by
    // ResolveLinks.
    std::vector<PendingLink> links_;
    // Does not own the objects. An entry is made before its object is inserted; if that object
    // then fails and is freed, Read stops before the map is used.
    std::map<Int32, BaseObject*> refs_;
};

} // namespace

// On failure run may already hold part of the file, such as the camera when a later member is bad,
// so callers should use it only with a document.
DocumentPtr ReadSceneText(const std::string& text, SceneRun& run, SceneError& error)
{
    Json root;
    if (!ParseJson(text, root, error))
        return nullptr;
    DocumentPtr doc(BaseDocument::Alloc());
    if (!doc)
    {
        // An empty place, as this failure belongs to no spot in the text.
        error = {"", "out of memory"};
        return nullptr;
    }
    // The objects inserted so far go with the document, which DocumentPtr frees on this return.
    if (!SceneReader(*doc, run, error).Read(root))
        return nullptr;
    return doc;
}

DocumentPtr ReadSceneFile(const std::string& path, SceneRun& run, SceneError& error)
{
    std::string text;
    std::string problem;
    // The size limit is handed to the file read itself, ahead of any parsing.
    if (!ReadFileText(path, kMaxSceneFileBytes, text, problem))
    {
        error = {"", "cannot read the file: " + problem};
        return nullptr;
    }
    return ReadSceneText(text, run, error);
}
