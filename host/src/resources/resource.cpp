#include "host/resources/resource.h"

#include "host/plugins/plugins.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace
{

using Json = nlohmann::json;

struct ResourceState
{
    std::mutex mutex;
    std::vector<Filename> folders; // folders of initialised resources, in order of set-up
    String language = "en";
};

ResourceState& State()
{
    static ResourceState* state = new ResourceState;
    return *state;
}

bool ReadJson(const Filename& file, Json& out, String* error)
{
    std::ifstream in(file.ToUtf8());
    if (!in)
    {
        if (error)
            *error = String("cannot open ") + file.GetString();
        return false;
    }
    out = Json::parse(in, nullptr, false);
    if (out.is_discarded())
    {
        if (error)
            *error = String("malformed JSON in ") + file.GetString();
        return false;
    }
    return true;
}

struct TypeName
{
    const char* name;
    Int32 dtype;
};

constexpr TypeName kTypes[] = {
    {"group", DTYPE_GROUP},   {"separator", DTYPE_SEPARATOR}, {"button", DTYPE_BUTTON},
    {"int32", DTYPE_LONG},    {"float", DTYPE_REAL},          {"bool", DTYPE_BOOL},
    {"vector", DTYPE_VECTOR}, {"string", DTYPE_STRING},       {"link", DTYPE_BASELISTLINK},
    {"spline", 1009060},
};

Int32 TypeFromName(const std::string& name)
{
    for (const TypeName& t : kTypes)
        if (name == t.name)
            return t.dtype;
    return DTYPE_NONE;
}

// One element of a description file; false with an error text when it is malformed.
bool ParseElement(const Json& e, size_t index, Description::Element& out, String* error)
{
    const String where = String("element ") + String::IntToString(static_cast<Int64>(index));
    if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() ||
        !e.contains("type") || !e["type"].is_string())
    {
        *error = where + String(": needs an integer \"id\" and a string \"type\"");
        return false;
    }
    const Int32 dtype = TypeFromName(e["type"].get<std::string>());
    if (dtype == DTYPE_NONE)
    {
        *error = where + String(": unknown type \"") + String(e["type"].get<std::string>()) +
                 String("\"");
        return false;
    }
    out.id = DescID(DescLevel(e["id"].get<Int32>(), dtype, 0));
    out.settings.SetInt32(DESC_DTYPE, dtype);
    if (e.contains("name") && e["name"].is_string())
        out.settings.SetString(DESC_NAME, String(e["name"].get<std::string>()));
    if (e.contains("hidden") && e["hidden"].is_boolean())
        out.settings.SetBool(DESC_HIDE, e["hidden"].get<bool>());
    const std::pair<const char*, Int32> numbers[] = {
        {"min", DESC_MIN}, {"max", DESC_MAX}, {"step", DESC_STEP}};
    for (const auto& [key, id] : numbers)
        if (e.contains(key) && e[key].is_number())
            out.settings.SetFloat(id, e[key].get<Float>());
    if (e.contains("group") && e["group"].is_number_integer())
        out.group = DescID(DescLevel(e["group"].get<Int32>(), DTYPE_GROUP, 0));
    return true;
}

} // namespace

std::unique_ptr<Description> Description::LoadFile(const Filename& file, String* error)
{
    String localError;
    String* err = error ? error : &localError;
    Json root;
    if (!ReadJson(file, root, err))
        return nullptr;
    if (!root.is_object() || !root.contains("elements") || !root["elements"].is_array())
    {
        *err = file.GetString() + String(": needs an \"elements\" array");
        return nullptr;
    }
    auto description = std::make_unique<Description>();
    const Json& elements = root["elements"];
    for (size_t i = 0; i < elements.size(); ++i)
    {
        Element element;
        if (!ParseElement(elements[i], i, element, err))
        {
            *err = file.GetString() + String(": ") + *err;
            return nullptr;
        }
        description->elements_.push_back(std::move(element));
    }
    return description;
}

Bool Description::LoadDescription(Int32 id)
{
    const PluginEntry* entry = FindPlugin(id);
    if (!entry || !entry->description)
        return false;
    elements_ = entry->description->elements_;
    return true;
}

BaseContainer* Description::GetParameterI(const DescID& id)
{
    for (Element& e : elements_)
        if (e.id[0].id == id[0].id)
            return &e.settings;
    return nullptr;
}

const BaseContainer* Description::GetParameterI(const DescID& id) const
{
    return const_cast<Description*>(this)->GetParameterI(id);
}

Bool Description::SetParameter(const DescID& id, const BaseContainer& settings, const DescID& group)
{
    for (Element& e : elements_)
        if (e.id[0].id == id[0].id)
        {
            e.settings = settings;
            e.group = group;
            return true;
        }
    Element element{id, settings, group};
    if (!element.settings.Contains(DESC_DTYPE))
        element.settings.SetInt32(DESC_DTYPE, id[0].dtype);
    elements_.push_back(std::move(element));
    return true;
}

Int32 Description::GetDataType(Int32 id) const
{
    const BaseContainer* settings = GetParameterI(DescID(id));
    return settings ? settings->GetInt32(DESC_DTYPE, DTYPE_NONE) : DTYPE_NONE;
}

Bool GeResource::Init(const Filename& folder)
{
    Free();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder.ToUtf8(), ec))
        return false;

    // The host's language first, then English, then whatever language is there.
    std::vector<String> candidates = {HostGetLanguage(), String("en")};
    std::vector<std::string> present;
    for (const auto& dir : fs::directory_iterator(folder.ToUtf8(), ec))
    {
        const std::string name = dir.path().filename().string();
        if (dir.is_directory() && name.rfind("strings_", 0) == 0)
            present.push_back(name.substr(8));
    }
    std::sort(present.begin(), present.end());
    for (const std::string& code : present)
        candidates.push_back(String(code));

    for (const String& code : candidates)
    {
        Json root;
        const Filename file = folder.Join(String("strings_") + code).Join("strings.json");
        if (!ReadJson(file, root, nullptr) || !root.is_object() || !root.contains("strings") ||
            !root["strings"].is_object())
            continue;
        for (const auto& [key, value] : root["strings"].items())
        {
            Int32 error = 0;
            const Int32 id = String(key).ParseToInt32(&error);
            if (!error && value.is_string())
                strings_[id] = String(value.get<std::string>());
        }
        initialized_ = true;
        folder_ = folder;
        ResourceState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.folders.push_back(folder);
        return true;
    }
    return false;
}

void GeResource::Free()
{
    if (initialized_)
    {
        ResourceState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        const auto it = std::find(state.folders.begin(), state.folders.end(), folder_);
        if (it != state.folders.end())
            state.folders.erase(it);
    }
    initialized_ = false;
    folder_ = Filename();
    strings_.clear();
}

String GeResource::LoadString(Int32 id) const
{
    const auto it = strings_.find(id);
    return it == strings_.end() ? String() : it->second;
}

std::unique_ptr<Description> GeResource::LoadDescription(const String& name) const
{
    if (!initialized_)
        return nullptr;
    return Description::LoadFile(folder_.Join("description").Join(name + String(".json")), nullptr);
}

std::unique_ptr<Description> HostLoadPluginDescription(const String& name)
{
    std::vector<Filename> folders;
    {
        ResourceState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        folders = state.folders;
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        if (auto description = Description::LoadFile(
                it->Join("description").Join(name + String(".json")), nullptr))
            return description;
    return nullptr;
}

String HostGetLanguage()
{
    ResourceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.language;
}

void HostSetLanguage(const String& code)
{
    ResourceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.language = code;
}
