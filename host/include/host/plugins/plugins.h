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
class EditorWindow;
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

    CMD_ENABLED = 0x40000000, // GetState: the tool or command can be used
};

// What a tool's Draw drew; the host adds nothing for NONE.
enum class TOOLDRAW : Int32
{
    NONE = 0,
    HANDLES = 1,
    AXIS = 2,
};
constexpr TOOLDRAW operator|(TOOLDRAW a, TOOLDRAW b)
{
    return static_cast<TOOLDRAW>(static_cast<Int32>(a) | static_cast<Int32>(b));
}

// Why the host calls a tool's Draw: NONE at every redraw, HIGHLIGHT for the drawing under the
// cursor while it is in the view.
enum class TOOLDRAWFLAGS : Int32
{
    NONE = 0,
    HIGHLIGHT = 2,
};
constexpr Bool HasFlag(TOOLDRAWFLAGS flags, TOOLDRAWFLAGS bit)
{
    return (static_cast<Int32>(flags) & static_cast<Int32>(bit)) != 0;
}

enum class HANDLECONSTRAINTTYPE : Int32
{
    INVALID = -1, // no handle: it is neither drawn nor found
    FREE = 2,     // moves freely
};

// One handle of an object, as its GetHandle describes it.
struct HandleInfo
{
    Vector position; // in the object's space
    HANDLECONSTRAINTTYPE type = HANDLECONSTRAINTTYPE::FREE;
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
    // The handle under view pixel (x, y), or -1. The default looks at the handles GetHandle
    // describes (INVALID ones left out) and answers the one whose global position shows
    // nearest to (x, y) within BaseView::kPickRadius pixels, the lowest index of equally near
    // ones; -1 without bd.
    virtual Int32 DetectHandle(BaseObject* op, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier);
    // Moves handle hit_id to follow the mouse at view position mouse_pos (z unused); undo is a
    // copy of op from before the drag, or null. The default drags it in the plane parallel to
    // the view through where the handle stood before the drag (in undo, as undo's data
    // describes it; op's own handle without undo) and hands SetHandle the point under the
    // mouse in that plane, in op's space. False without bd, for a hit_id outside the handle
    // count or an INVALID handle, or when the point is not finite.
    virtual Bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse_pos, Int32 hit_id,
                            Int32 qualifier, BaseDraw* bd);
    // The object's cache, or null.
    virtual BaseObject* GetVirtualObjects(BaseObject* op, HierarchyHelp* hh) { return nullptr; }
    virtual Int32 GetHandleCount(BaseObject* op) { return 0; }
    // Describes handle i (0 to GetHandleCount - 1); info comes in with a FREE handle at the
    // origin.
    virtual void GetHandle(BaseObject* op, Int32 i, HandleInfo& info) {}
    // Puts handle i at p, in op's space.
    virtual void SetHandle(BaseObject* op, Int32 i, Vector p, const HandleInfo& info) {}
};

// A tool. data is the tool's container in doc (GetToolData); bd the view the mouse is in.
// The host's tool events are in host/viewport/tool_events.h.
class ToolData : public BaseData
{
  public:
    // The tool became active in doc.
    virtual Bool InitTool(BaseDocument* doc, BaseContainer& data, BaseThread* bt) { return true; }
    // A mouse button went down in bd: msg holds BFM_INPUT_CHANNEL and BFM_INPUT_QUALIFIER.
    // This host has no windows: win is null.
    virtual Bool MouseInput(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, EditorWindow* win,
                            const BaseContainer& msg)
    {
        return false;
    }
    virtual TOOLDRAW Draw(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, BaseDrawHelp* bh,
                          BaseThread* bt, TOOLDRAWFLAGS flags)
    {
        return TOOLDRAW::NONE;
    }
    // The tool's settings panel, allocated through the host allocator (NewObjClear); the host
    // frees it (DeleteObj). Null: no panel.
    virtual SubDialog* AllocSubDialog(BaseContainer* bc) { return nullptr; }
    // The cursor moved to view pixel (x, y) in bd (bc's id BFM_GETCURSORINFO) or left the
    // view (BFM_CURSORINFO_REMOVE); the tool may set RESULT_CURSOR and RESULT_BUBBLEHELP in bc.
    virtual Bool GetCursorInfo(BaseDocument* doc, BaseContainer& data, BaseDraw* bd, Float x,
                               Float y, BaseContainer& bc)
    {
        return true;
    }
    // CMD_ENABLED when the tool can be made active.
    virtual Int32 GetState(BaseDocument* doc) { return CMD_ENABLED; }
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
