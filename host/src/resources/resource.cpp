/*
 * Reads the JSON resources of the host and its plug-ins: strings by language, parameter
 * descriptions and dialogs. GeResource::Init picks a strings file and adds its folder to a shared
 * list; the host's loaders then search that list from the newest folder back, so a folder must be
 * initialised before descriptions or dialogs in it can be found. ReadJson lies under all the
 * readers and turns file and syntax errors into a text, which the loaders that search print to the
 * console.
 */
#include "host/resources/resource.h"

#include "host/gui/console.h"
#include "host/plugins/plugins.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace
{

using Json = nlohmann::json;

struct ResourceState
{
    // Guards folders and language; it is held for short list and string operations, not while
    // files are read.
    std::mutex mutex;
    std::vector<Filename> folders; // folders of initialised resources, in order of set-up
    String language = "en";
};

ResourceState& State()
{
    // Not destroyed at exit, so that a GeResource freed late can still take its folder off the
    // list.
    static ResourceState* state = new ResourceState;
    return *state;
}

// Resource files are small; a larger one is refused rather than read into memory.
constexpr std::uintmax_t kMaxResourceFileBytes = std::uintmax_t{16} << 20;

// Whether a file is there under that name, whatever it is.
bool IsPresent(const Filename& file)
{
    // The link itself is looked at, not its target, so a dangling link counts as present and gets
    // reported instead of being passed over. The same holds for an entry whose status cannot be
    // read.
    std::error_code ec;
    return std::filesystem::symlink_status(file.ToUtf8(), ec).type() !=
           std::filesystem::file_type::not_found;
}

// The file's text; only a regular file is read, so that a folder or a stream under a
// resource name gives an error instead of an exception or a read that never ends.
bool ReadText(const Filename& file, std::string& text, std::string& problem)
{
    namespace fs = std::filesystem;
    // With an error code these calls do not throw. A size that cannot be found comes back as the
    // largest value and so fails the size limit.
    std::error_code ec;
    const fs::file_status status = fs::status(file.ToUtf8(), ec);
    if (status.type() == fs::file_type::not_found)
        problem = "there is no such file";
    else if (status.type() == fs::file_type::directory)
        problem = "it is a folder, not a file";
    else if (!fs::is_regular_file(status))
        problem = "it is not a regular file";
    else if (fs::file_size(file.ToUtf8(), ec) > kMaxResourceFileBytes)
        problem = "it is larger than 16 MiB";
    // The text doubles as the failure flag, so callers must pass problem in empty.
    if (!problem.empty())
        return false;
    std::ifstream in(file.ToUtf8(), std::ios::binary);
    std::ostringstream buffer;
    if (in)
        buffer << in.rdbuf();
    // An empty file marks buffer as failed, not in, so it passes here with empty text and is then
    // refused by the JSON parser.
    if (!in || in.bad())
    {
        problem = "it cannot be read";
        return false;
    }
    text = buffer.str();
    return true;
}

// The file as JSON; false with what is wrong in problem (the parser's message for malformed
// text, without its exception prefix).
bool ReadJson(const Filename& file, Json& out, std::string& problem)
{
    std::string text;
    if (!ReadText(file, text, problem))
        return false;
    try
    {
        out = Json::parse(text);
    }
    catch (const Json::parse_error& error)
    {
        const std::string message = error.what();
        // The library's messages start with a bracketed tag such as
        // "[json.exception.parse_error.101] "; the text after the first "] " is kept, or all of it
        // when there is no tag.
        const std::size_t start = message.find("] ");
        problem =
            "malformed JSON: " + (start == std::string::npos ? message : message.substr(start + 2));
        return false;
    }
    return true;
}

// A resource file the host found but cannot use shows in its console, named with the reason.
void ReportResourceProblem(const Filename& file, const std::string& problem)
{
    GePrint(String("cannot use the resource file ") + file.GetString() + String(": ") +
            String(problem));
}

struct TypeName
{
    const char* name;
    Int32 dtype;
};

// Read both ways: TypeFromName goes from the name in a file to the type, GetCustomDataTypeDefault
// checks that a type is known. Names must match exactly, case included.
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
    // Counted from 0, so the first element of a file is reported as "element 0".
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
    // The type goes into the id and into the settings, because GetDataType reads it from the
    // settings.
    out.id = DescID(DescLevel(e["id"].get<Int32>(), dtype, 0));
    out.settings.SetInt32(DESC_DTYPE, dtype);
    if (e.contains("name") && e["name"].is_string())
        out.settings.SetString(DESC_NAME, String(e["name"].get<std::string>()));
    if (e.contains("hidden") && e["hidden"].is_boolean())
        out.settings.SetBool(DESC_HIDE, e["hidden"].get<bool>());
    // Stored as floats whatever the element's type, so "min": 1 on an int32 is kept as 1.0. As
    // with the other optional keys, a value of the wrong JSON type is passed over without an
    // error.
    const std::pair<const char*, Int32> numbers[] = {
        {"min", DESC_MIN}, {"max", DESC_MAX}, {"step", DESC_STEP}};
    for (const auto& [key, id] : numbers)
        if (e.contains(key) && e[key].is_number())
            out.settings.SetFloat(id, e[key].get<Float>());
    if (e.contains("group") && e["group"].is_number_integer())
        out.group = DescID(DescLevel(e["group"].get<Int32>(), DTYPE_GROUP, 0));
    return true;
}

// The language codes of the strings_<code> folders in folder, sorted.
std::vector<std::string> PresentLanguages(const Filename& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> present;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, and an error on the way ends the walk
    // with the names found so far.
    for (fs::directory_iterator it(folder.ToUtf8(), ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string name = it->path().filename().string();
        std::error_code kindError;
        // The prefix has 8 characters: "strings_de" gives "de". A plain file of such a name does
        // not count.
        if (name.rfind("strings_", 0) == 0 && it->is_directory(kindError))
            present.push_back(name.substr(8));
    }
    // Directory order is unspecified; sorting makes the fallback language the same on each run.
    std::sort(present.begin(), present.end());
    return present;
}

// The strings of one strings file into strings; false with what is wrong in problem.
bool ReadStrings(const Filename& file, std::map<Int32, String>& strings, std::string& problem)
{
    Json root;
    if (!ReadJson(file, root, problem))
        return false;
    if (!root.is_object() || !root.contains("strings") || !root["strings"].is_object())
    {
        problem = "needs a \"strings\" object";
        return false;
    }
    // JSON keys are text, so "1000" is parsed to the id 1000. A pair whose key is no number or
    // whose value is no string is left out without failing the file.
    for (const auto& [key, value] : root["strings"].items())
    {
        Int32 error = 0;
        const Int32 id = String(key).ParseToInt32(&error);
        if (!error && value.is_string())
            strings[id] = String(value.get<std::string>());
    }
    return true;
}

// The gadgets of one dialog file; false with what is wrong in problem.
bool ReadDialog(const Filename& file, Int32 id, std::vector<DialogGadget>& gadgets,
                std::string& problem)
{
    Json root;
    if (!ReadJson(file, root, problem))
        return false;
    // The id inside must agree with the one asked for, which also names the file, so a copied file
    // with its old id is refused.
    if (!root.is_object() || !root.contains("id") || root["id"] != id ||
        !root.contains("gadgets") || !root["gadgets"].is_array())
    {
        problem = "needs the \"id\" " + std::to_string(id) + " and a \"gadgets\" array";
        return false;
    }
    const Json& list = root["gadgets"];
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Json& g = list[i];
        // A missing or non-string type becomes DTYPE_NONE and falls under the refusal below, as
        // does a known type that dialogs do not take, such as float.
        const Int32 type = g.is_object() && g.contains("type") && g["type"].is_string()
                               ? TypeFromName(g["type"].get<std::string>())
                               : DTYPE_NONE;
        if (!g.is_object() || !g.contains("id") || !g["id"].is_number_integer() ||
            (type != DTYPE_LONG && type != DTYPE_BOOL && type != DTYPE_STRING))
        {
            problem = "gadget " + std::to_string(i) +
                      ": needs an integer \"id\" and the \"type\" int32, bool or string";
            return false;
        }
        DialogGadget gadget{g["id"].get<Int32>(), type, String()};
        if (g.contains("name") && g["name"].is_string())
            gadget.name = String(g["name"].get<std::string>());
        // Gadgets before a malformed one are already in the list when the function fails, so the
        // caller passes a list it can throw away.
        gadgets.push_back(gadget);
    }
    return true;
}

// Returns a copy, so that callers can read files and print problems without holding the lock.
std::vector<Filename> InitialisedFolders()
{
    ResourceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.folders;
}

} // namespace

// One malformed element refuses the whole file, so a caller gets a complete description or
// nullptr. The error pointer may be null.
std::unique_ptr<Description> Description::LoadFile(const Filename& file, String* error)
{
    std::string problem;
    Json root;
    if (!ReadJson(file, root, problem))
    {
        if (error)
            *error = String(problem);
        return nullptr;
    }
    String localError;
    // ParseElement writes through its error pointer unchecked, so it gets a local string when the
    // caller passed none.
    String* err = error ? error : &localError;
    if (!root.is_object() || !root.contains("elements") || !root["elements"].is_array())
    {
        *err = String("needs an \"elements\" array");
        return nullptr;
    }
    auto description = std::make_unique<Description>();
    const Json& elements = root["elements"];
    for (size_t i = 0; i < elements.size(); ++i)
    {
        Element element;
        if (!ParseElement(elements[i], i, element, err))
            return nullptr;
        description->elements_.push_back(std::move(element));
    }
    return description;
}

// Replaces the elements held so far with those registered for the plug-in. An id without a
// description returns false and leaves them alone.
Bool Description::LoadDescription(Int32 id)
{
    const PluginEntry* entry = FindPlugin(id);
    if (!entry || !entry->description)
        return false;
    elements_ = entry->description->elements_;
    return true;
}

// Matches on the id number of the first level and ignores the type there. The pointer leads into
// elements_, so do not keep it across a SetParameter or LoadDescription.
BaseContainer* Description::GetParameterI(const DescID& id)
{
    for (Element& e : elements_)
        if (e.id[0].id == id[0].id)
            return &e.settings;
    return nullptr;
}

const BaseContainer* Description::GetParameterI(const DescID& id) const
{
    // Shares the search above; casting const away is harmless because that search changes nothing
    // and the result is const again.
    return const_cast<Description*>(this)->GetParameterI(id);
}

// Adds a parameter, or overwrites the one with the same id in its old position, so that the order
// of the elements holds.
Bool Description::SetParameter(const DescID& id, const BaseContainer& settings, const DescID& group)
{
    const Int32 groupId = group[0].id;
    // A nonzero group must already be here and be of type group, so add a group before its
    // members. Group 0 needs no such element.
    if (groupId != 0 && GetDataType(groupId) != DTYPE_GROUP)
        return false;
    Element element{id, settings, group};
    // A type given in the settings wins over the one in the id.
    if (!element.settings.Contains(DESC_DTYPE))
        element.settings.SetInt32(DESC_DTYPE, id[0].dtype);
    for (Element& e : elements_)
        if (e.id[0].id == id[0].id)
        {
            e = std::move(element);
            return true;
        }
    elements_.push_back(std::move(element));
    return true;
}

Int32 Description::GetDataType(Int32 id) const
{
    const BaseContainer* settings = GetParameterI(DescID(id));
    return settings ? settings->GetInt32(DESC_DTYPE, DTYPE_NONE) : DTYPE_NONE;
}

// A type that is not in the table gives an empty container.
BaseContainer GetCustomDataTypeDefault(Int32 id)
{
    BaseContainer settings;
    for (const TypeName& t : kTypes)
        if (t.dtype == id)
            settings.SetInt32(DESC_DTYPE, id);
    return settings;
}

Bool GeResource::Init(const Filename& folder)
{
    // Gives up the earlier folder and strings first, so a failed Init does not leave the old
    // resource in use.
    Free();
    std::error_code ec;
    if (!std::filesystem::is_directory(folder.ToUtf8(), ec))
        return false;

    // The host's language first, then English, then whatever language is there. A language
    // without a strings file is passed over; one whose file is there but unusable fails.
    std::vector<String> candidates = {HostGetLanguage(), String("en")};
    // With the language "de" and folders for de, en and fr, the candidates are de, en, de, en, fr.
    // The repeats do no harm: one is reached only if its file was absent before, and it is then
    // passed over again.
    for (const std::string& code : PresentLanguages(folder))
        candidates.push_back(String(code));
    for (const String& code : candidates)
    {
        const Filename file = folder.Join(String("strings_") + code).Join("strings.json");
        if (!IsPresent(file))
            continue;
        std::string problem;
        if (!ReadStrings(file, strings_, problem))
        {
            ReportResourceProblem(file, problem);
            return false;
        }
        initialized_ = true;
        folder_ = folder;
        ResourceState& state = State();
        // Taken this late because HostGetLanguage above locks the same mutex, which is not
        // recursive.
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
        // Takes off one matching entry, so when two resources share a folder, it stays listed
        // until both are freed.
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

// Looks in this resource's own folder and passes no error text, so a missing file and a malformed
// one both come back as nullptr.
std::unique_ptr<Description> GeResource::LoadDescription(const String& name) const
{
    if (!initialized_)
        return nullptr;
    return Description::LoadFile(folder_.Join("description").Join(name + String(".json")), nullptr);
}

std::unique_ptr<Description> HostLoadPluginDescription(const String& name)
{
    const std::vector<Filename> folders = InitialisedFolders();
    // Backwards, so that the folder initialised last wins. A file that is present but unusable is
    // reported, and the search goes on to older folders.
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    {
        const Filename file = it->Join("description").Join(name + String(".json"));
        if (!IsPresent(file))
            continue;
        String problem;
        if (auto description = Description::LoadFile(file, &problem))
            return description;
        ReportResourceProblem(file, problem.ToUtf8());
    }
    return nullptr;
}

// Searches as HostLoadPluginDescription does, with the id as file name: 1000 is looked up as
// dialogs/1000.json.
Bool HostLoadDialogResource(Int32 id, std::vector<DialogGadget>& gadgets)
{
    const std::vector<Filename> folders = InitialisedFolders();
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    {
        const Filename file = it->Join("dialogs").Join(String::IntToString(id) + String(".json"));
        if (!IsPresent(file))
            continue;
        // A fresh list for each file, so a half-read one leaves nothing behind and gadgets changes
        // just on success.
        std::vector<DialogGadget> read;
        std::string problem;
        if (ReadDialog(file, id, read, problem))
        {
            gadgets = std::move(read);
            return true;
        }
        ReportResourceProblem(file, problem);
    }
    return false;
}

// Returns a copy made under the lock, not a reference that HostSetLanguage could change during
// use.
String HostGetLanguage()
{
    ResourceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.language;
}

// Takes effect at the next GeResource::Init; strings already loaded stay in their language.
void HostSetLanguage(const String& code)
{
    ResourceState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.language = code;
}
