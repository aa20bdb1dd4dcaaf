/*
 * Keeps the process-wide list of registered plug-ins and looks them up by id. The registration
 * functions build an entry and pass it to Register, which stores it or frees what it carries.
 * Lookups hand out plain pointers into the list, which hold until ClearPluginRegistry empties it.
 * One mutex guards the shared state, and it is released before plug-in code runs through
 * RunCommand or is destroyed on clearing.
 */
#include "host/plugins/plugins.h"

#include "host/memory/memory.h"

#include <memory>
#include <mutex>
#include <set>

namespace
{

struct Registry
{
    // Guards both members below; it is not recursive, so no function here may call another that
    // locks while holding it.
    std::mutex mutex;
    // Held by pointer, so that an entry keeps its address when the vector grows and the results of
    // FindPlugin stay good.
    std::vector<std::unique_ptr<PluginEntry>> entries;
    std::set<Int32> refused;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry; // outlives every plug-in
    return *registry;
}

// The entry holds both as raw pointers, so dropping its unique_ptr alone would not free them.
void FreeEntryData(PluginEntry& entry)
{
    DeleteObj(entry.data);
    delete entry.description;
    entry.description = nullptr;
}

// Takes over data (freeing it when the entry is refused) and answers whether the host
// accepted the plug-in.
Bool Register(std::unique_ptr<PluginEntry> entry)
{
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    // An entry is turned down for a refused id, an id already registered, or a missing allocator
    // (objects) or data (other kinds).
    bool accepted = !reg.refused.count(entry->id);
    for (const auto& existing : reg.entries)
        if (existing->id == entry->id)
            accepted = false;
    if (entry->kind == PLUGINTYPE_OBJECT && !entry->allocator)
        accepted = false;
    if (entry->kind != PLUGINTYPE_OBJECT && !entry->data)
        accepted = false;
    if (!accepted)
    {
        FreeEntryData(*entry);
        return false;
    }
    reg.entries.push_back(std::move(entry));
    return true;
}

std::unique_ptr<PluginEntry> MakeEntry(Int32 kind, Int32 id, const String& name, Int32 info,
                                       BaseBitmap* icon)
{
    auto entry = std::make_unique<PluginEntry>();
    entry->kind = kind;
    entry->id = id;
    entry->name = name;
    entry->info = info;
    // Just the size of the icon is noted; the entry keeps no pointer to the bitmap.
    if (icon && icon->GetBw() > 0)
    {
        entry->hasIcon = true;
        entry->iconWidth = icon->GetBw();
        entry->iconHeight = icon->GetBh();
    }
    return entry;
}

} // namespace

// The flag tells callers further up that the description is already loaded, so a second call
// returns at once and does not replace what was added since.
Bool NodeData::GetDDescription(GeListNode* node, Description* description, Int32& flags)
{
    if (flags & DESCFLAGS_DESC_LOADED)
        return true;
    if (!node || !description || !description->LoadDescription(node->GetType()))
        return false;
    flags |= DESCFLAGS_DESC_LOADED;
    return true;
}

Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator* alloc,
                          const String& description, BaseBitmap* icon, Int32 disklevel)
{
    auto entry = MakeEntry(PLUGINTYPE_OBJECT, id, name, info, icon);
    entry->allocator = alloc;
    entry->descriptionName = description;
    entry->disklevel = disklevel;
    entry->description = HostLoadPluginDescription(description).release();
    if (!entry->description)
        entry->allocator = nullptr; // no description resource: the host refuses it
    return Register(std::move(entry));
}

Bool RegisterToolPlugin(Int32 id, const String& name, Int32 info, BaseBitmap* icon,
                        const String& help, ToolData* data)
{
    auto entry = MakeEntry(PLUGINTYPE_TOOL, id, name, info, icon);
    entry->help = help;
    entry->data = data;
    return Register(std::move(entry));
}

Bool RegisterCommandPlugin(Int32 id, const String& name, Int32 info, BaseBitmap* icon,
                           const String& help, CommandData* data)
{
    auto entry = MakeEntry(PLUGINTYPE_COMMAND, id, name, info, icon);
    entry->help = help;
    entry->data = data;
    return Register(std::move(entry));
}

// The pointer outlives the lock and must not be used after ClearPluginRegistry.
const PluginEntry* FindPlugin(Int32 id)
{
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    for (const auto& entry : reg.entries)
        if (entry->id == id)
            return entry.get();
    return nullptr;
}

std::vector<const PluginEntry*> ListPlugins()
{
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    std::vector<const PluginEntry*> out;
    for (const auto& entry : reg.entries)
        out.push_back(entry.get());
    return out;
}

void ClearPluginRegistry()
{
    Registry& reg = TheRegistry();
    // The entries are swapped out under the lock and freed after it, so that a plug-in's
    // destructor can call the registry without a deadlock.
    std::vector<std::unique_ptr<PluginEntry>> entries;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        entries.swap(reg.entries);
        reg.refused.clear();
    }
    for (auto& entry : entries)
        FreeEntryData(*entry);
}

// Acts on later registrations; an entry already in the list stays.
void RefusePluginRegistration(Int32 id)
{
    Registry& reg = TheRegistry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.refused.insert(id);
}

// FindPlugin has released the lock by the time Execute runs, so a command may itself use the
// registry.
Bool RunCommand(Int32 id, BaseDocument* doc)
{
    const PluginEntry* entry = FindPlugin(id);
    if (!entry || entry->kind != PLUGINTYPE_COMMAND || !entry->data)
        return false;
    return static_cast<CommandData*>(entry->data)->Execute(doc);
}
