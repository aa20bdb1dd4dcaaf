// Plug-in base classes and the registries of object, tool and command plug-ins.
//
// The host keeps one entry per plug-in id. It owns the data objects it is given (tools,
// commands) and frees them when the registry is cleared; object instances are made by the
// entry's allocator, then Init, and freed through their virtual destructor.
#pragma once

#include "host/resources/bitmap.h"
#include "host/resources/resource.h"
#include "host/scene/document.h"

#include <vector>

class BaseDraw;
class BaseDrawHelp;
class BaseThread;
class Description;
class HierarchyHelp;
class SubDialog;

enum : Int32
{
    PLUGINTYPE_OBJECT = 1,
    PLUGINTYPE_TOOL = 2,
    PLUGINTYPE_COMMAND = 3,

    DESCFLAGS_DESC_NONE = 0,
    DESCFLAGS_DESC_LOADED = 2,
    DESCFLAGS_ENABLE_NONE = 0,

    DRAWPASS_OBJECT = 0,
    DRAWPASS_BOX = 1,
    DRAWPASS_HANDLES = 2,
    DRAWPASS_HIGHLIGHTS = 3,
    DRAWPASS_XRAY = 4,

    DRAWRESULT_ERROR = 0,
    DRAWRESULT_OK = 1,
    DRAWRESULT_SKIP = 2,

    QUALIFIER_NONE = 0,
    QUALIFIER_SHIFT = 1,
    QUALIFIER_CTRL = 2,
};

class BaseData
{
  public:
    virtual ~BaseData() = default;
};

class NodeData : public BaseData
{
  public:
    virtual Bool Init(GeListNode* node) { return true; }
    virtual void Free(GeListNode* node) {}
    // Copies the plug-in's own members; the host has already copied the container.
    virtual Bool CopyTo(NodeData* dest, const GeListNode* snode, GeListNode* dnode, Int32 flags)
    {
        return true;
    }
    virtual Bool Message(GeListNode* node, Int32 type, void* data) { return true; }
    // Fills the description. The default loads the node's registered description and adds
    // DESCFLAGS_DESC_LOADED to flags; with that flag set already it keeps the description as
    // it is (an override that loaded and extended it calls this as its final answer) and
    // answers true. False when nothing could be loaded.
    virtual Bool GetDDescription(GeListNode* node, Description* description, Int32& flags);
    virtual Bool GetDEnabling(GeListNode* node, const DescID& id, const GeData& t_data, Int32 flags,
                              const BaseContainer* itemdesc)
    {
        return true;
    }
};

class ObjectData : public NodeData
{
  public:
    virtual Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh)
    {
        return DRAWRESULT_SKIP;
    }
    // The handle under (x, y), or -1.
    virtual Int32 DetectHandle(BaseObject* op, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier)
    {
        return -1;
    }
    virtual Bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse_pos, Int32 hit_id,
                            Int32 qualifier, BaseDraw* bd)
    {
        return false;
    }
    // The object's cache, or null.
    virtual BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) { return nullptr; }
    virtual Int32 GetHandleCount(BaseObject* op) { return 0; }
};

class ToolData : public BaseData
{
  public:
    virtual Int32 GetState(BaseDocument* doc) { return 1; }
};

class CommandData : public BaseData
{
  public:
    virtual Bool Execute(BaseDocument* doc) { return false; }
    virtual Bool RestoreLayout(void* secret) { return false; }
    virtual Int32 GetState(BaseDocument* doc) { return 1; }
};

using DataAllocator = NodeData*();

// Registration. Each answers whether the host accepted the plug-in: an id already in use,
// a missing allocator or data object, or a test refusal give false. The icon is copied.
Bool RegisterObjectPlugin(Int32 id, const String& name, Int32 info, DataAllocator* alloc,
                          const String& description, BaseBitmap* icon, Int32 disklevel);
Bool RegisterToolPlugin(Int32 id, const String& name, Int32 info, BaseBitmap* icon,
                        const String& help, ToolData* data);
Bool RegisterCommandPlugin(Int32 id, const String& name, Int32 info, BaseBitmap* icon,
                           const String& help, CommandData* data);

struct PluginEntry
{
    Int32 kind = 0;
    Int32 id = 0;
    String name;
    String help;
    Int32 info = 0;
    Int32 disklevel = 0;
    Bool hasIcon = false;
    Int32 iconWidth = 0, iconHeight = 0;
    DataAllocator* allocator = nullptr;
    BaseData* data = nullptr; // tool or command data, owned by the registry
    String descriptionName;
    const Description* description = nullptr; // owned by the registry
};

// The entry of a registered plug-in, or null.
const PluginEntry* FindPlugin(Int32 id);
// Every entry in registration order.
std::vector<const PluginEntry*> ListPlugins();
// Host: frees every entry and its data (plug-in shut-down).
void ClearPluginRegistry();
// Test hook: registrations of id are refused until the registry is cleared.
void RefusePluginRegistration(Int32 id);
// Host: runs a registered command as the user would; false for an unknown id.
Bool RunCommand(Int32 id, BaseDocument* doc);
