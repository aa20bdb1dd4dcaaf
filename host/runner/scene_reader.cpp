#include "scene_reader.h"

#include "file_text.h"
#include "json_values.h"
#include "name_index.h"
#include "scene_geometry.h"
#include "scene_params.h"

#include "host/plugins/plugins.h"

#include <numbers>
#include <string_view>

namespace
{

struct ObjectType
{
    std::string_view name;
    Int32 id;
    bool builtIn; // false: a plug-in object, usable once the plug-in registered it
};

constexpr ObjectType kObjectTypes[] = {
    {"null", Onull, true},          {"spline", Ospline, true},    {"polygon", Opolygon, true},
    {"instance", Oinstance, true},  {"corvella", 1018032, false}, {"multipatch", 1018303, false},
    {"splinecage", 1029904, false},
};

// The keys an entry of that type may have.
std::vector<std::string_view> AllowedKeys(Int32 type)
{
    std::vector<std::string_view> keys = {"type",   "name",     "params", "children",
                                          "matrix", "position", "tags"};
    if (type == Ospline)
        keys.insert(keys.end(), {"points", "tangents", "interpolation", "closed", "segments"});
    if (type == Opolygon)
        keys.insert(keys.end(), {"points", "polygons"});
    if (type == Oinstance)
        keys.push_back("link");
    return keys;
}

// Children nest by recursion; a depth limit keeps a hostile file from exhausting the stack.
constexpr int kMaxNesting = 1000;

struct ObjectFree
{
    void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
using ObjectPtr = std::unique_ptr<BaseObject, ObjectFree>;

class SceneReader
{
  public:
    SceneReader(BaseDocument& doc, SceneViewport& viewport, SceneError& error)
        : doc_(doc), viewport_(viewport), error_(error)
    {
    }

    bool Read(const Json& root)
    {
        const JsonPath top;
        if (!ExpectObject(root, top, error_) ||
            !CheckKeys(root, top, {"objects", "active", "tool", "camera", "drags"}, error_))
            return false;
        const Json* objects = FindMember(root, "objects");
        if (objects && !ReadObjects(*objects, top.Key("objects"), nullptr, 0))
            return false;
        // The objects are all in place; what follows refers to them by name.
        const NameIndex names(doc_);
        if (!ResolveLinks(names))
            return false;
        const Json* active = FindMember(root, "active");
        if (active && !SelectActive(*active, top.Key("active"), names))
            return false;
        const Json* tool = FindMember(root, "tool");
        if (tool && !SelectTool(*tool, top.Key("tool")))
            return false;
        const Json* camera = FindMember(root, "camera");
        if (camera && !ReadCameraSpec(*camera, top.Key("camera"), viewport_.camera, error_))
            return false;
        const Json* drags = FindMember(root, "drags");
        return !drags || ReadHandleDrags(*drags, top.Key("drags"), names, viewport_.drags, error_);
    }

  private:
    bool ReadObjects(const Json& list, const JsonPath& at, BaseObject* parent, int depth)
    {
        Int32 count = 0;
        if (!ReadArrayLength(list, at, count, error_))
            return false;
        if (depth >= kMaxNesting)
            return error_.Fail(at, "objects nest deeper than " + std::to_string(kMaxNesting) +
                                       " levels");
        BaseObject* pred = nullptr;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!ReadObject(list[i], at.Index(i), parent, pred, depth))
                return false;
        return true;
    }

    // Makes the object, inserts it after pred under parent, then reads its children.
    bool ReadObject(const Json& entry, const JsonPath& at, BaseObject* parent, BaseObject*& pred,
                    int depth)
    {
        Int32 type = 0;
        if (!ExpectObject(entry, at, error_) || !ReadType(entry, at, type) ||
            !CheckKeys(entry, at, AllowedKeys(type), error_))
            return false;
        ObjectPtr op(BaseObject::Alloc(type));
        if (!op)
            return error_.Fail(at, "the object could not be created");
        if (!ReadName(entry, at, *op) || !ReadGeometry(entry, at, *op) ||
            !ReadPlacement(entry, at, *op) || !ReadInstanceLink(entry, at, *op))
            return false;
        if (const Json* params = FindMember(entry, "params"))
            if (!ApplyParams(*op, *params, at.Key("params"), links_, error_))
                return false;
        if (const Json* tags = FindMember(entry, "tags"))
            if (!ReadTags(*tags, at.Key("tags"), *op))
                return false;

        BaseObject* inserted = op.release();
        doc_.InsertObject(inserted, parent, pred);
        pred = inserted;
        const Json* children = FindMember(entry, "children");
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
        for (const ObjectType& known : kObjectTypes)
            if (known.name == name)
            {
                type = known.id;
                const PluginEntry* plugin = FindPlugin(type);
                return known.builtIn || (plugin && plugin->kind == PLUGINTYPE_OBJECT) ||
                       error_.Fail(at.Key("type"), "object type \"" + name + "\" (" +
                                                       std::to_string(type) +
                                                       ") is not registered by the plug-in");
            }
        return error_.Fail(at.Key("type"), "unknown object type \"" + name + "\"");
    }

    // The name; without one, the object is named after its type.
    bool ReadName(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        std::string name = FindMember(entry, "type")->get<std::string>();
        if (const Json* member = FindMember(entry, "name"))
            if (!ReadString(*member, at.Key("name"), name, error_))
                return false;
        op.SetName(String(name));
        return true;
    }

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

    // The object's tags; a Phong tag takes its angle limit switch and its angle in degrees.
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
            if (!ExpectObject(tag, tagAt, error_) ||
                !CheckKeys(tag, tagAt, {"type", "angle_limit", "angle"}, error_))
                return false;
            const Json* member = nullptr;
            if (!RequireMember(tag, tagAt, "type", member, error_) ||
                !ReadString(*member, tagAt.Key("type"), type, error_))
                return false;
            if (type != "phong")
                return error_.Fail(tagAt.Key("type"), "unknown tag type \"" + type + "\"");
            bool limit = false;
            Float degrees = 0.0;
            if (const Json* value = FindMember(tag, "angle_limit"))
                if (!ReadBool(*value, tagAt.Key("angle_limit"), limit, error_))
                    return false;
            if (const Json* value = FindMember(tag, "angle"))
            {
                if (!ReadFloat(*value, tagAt.Key("angle"), degrees, error_))
                    return false;
                if (!(degrees >= 0.0 && degrees <= 180.0))
                    return error_.Fail(tagAt.Key("angle"), "the angle lies outside 0 to 180");
            }
            if (!op.SetPhong(true, limit, degrees * std::numbers::pi / 180.0))
                return error_.Fail(tagAt, "the tag could not be created");
        }
        return true;
    }

    bool ReadInstanceLink(const Json& entry, const JsonPath& at, BaseObject& op)
    {
        const Json* member = FindMember(entry, "link");
        if (!member)
            return true;
        PendingLink link{&op, INSTANCEOBJECT_LINK, {}, at.Key("link")};
        if (!ReadString(*member, link.at, link.target, error_))
            return false;
        links_.push_back(std::move(link));
        return true;
    }

    bool ResolveLinks(const NameIndex& names)
    {
        for (const PendingLink& link : links_)
        {
            std::string problem;
            BaseObject* target = names.FindUnique(link.target, problem);
            if (!target)
                return error_.Fail(link.at, problem);
            BaseLink value;
            value.SetLink(target);
            if (!link.owner->SetParameter(DescID(link.id), GeData(value)))
                return error_.Fail(link.at, "the object refused the link");
        }
        return true;
    }

    // Selects the named objects in order.
    bool SelectActive(const Json& active, const JsonPath& at, const NameIndex& names)
    {
        Int32 count = 0;
        if (!ReadArrayLength(active, at, count, error_))
            return false;
        for (std::size_t i = 0; i < active.size(); ++i)
        {
            std::string name;
            std::string problem;
            if (!ReadString(active[i], at.Index(i), name, error_))
                return false;
            BaseObject* op = names.FindUnique(name, problem);
            if (!op)
                return error_.Fail(at.Index(i), problem);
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
    SceneViewport& viewport_;
    SceneError& error_;
    std::vector<PendingLink> links_;
};

} // namespace

DocumentPtr ReadSceneText(const std::string& text, SceneViewport& viewport, SceneError& error)
{
    Json root;
    if (!ParseJson(text, root, error))
        return nullptr;
    DocumentPtr doc(BaseDocument::Alloc());
    if (!doc)
    {
        error = {"", "out of memory"};
        return nullptr;
    }
    if (!SceneReader(*doc, viewport, error).Read(root))
        return nullptr;
    return doc;
}

DocumentPtr ReadSceneFile(const std::string& path, SceneViewport& viewport, SceneError& error)
{
    std::string text;
    std::string problem;
    if (!ReadFileText(path, kMaxSceneFileBytes, text, problem))
    {
        error = {"", "cannot read the file: " + problem};
        return nullptr;
    }
    return ReadSceneText(text, viewport, error);
}
