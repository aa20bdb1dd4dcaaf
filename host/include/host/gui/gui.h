// Dialogs. The host has no windows here: a dialog records what was opened (type, id, size),
// the gadgets its layout added, what they show and what its HTML viewer shows, and reports
// the opening and the viewer's page as host events.
#pragma once

#include "host/data/container.h"

#include <limits>
#include <memory>
#include <vector>

enum : Int32
{
    DLG_TYPE_MODAL = 10,
    DLG_TYPE_ASYNC = 20,
    OPENDIALOGFLAGS_NONE = 0,
    CUSTOMGUI_HTMLVIEWER = 200000114,
    BFV_SCALEFIT = 7,              // scale and fit vertically
    BFH_SCALEFIT = 56,             // scale and fit horizontally
    BFM_ACTION = 1648452468,       // 'bAct': the message of a gadget the user changed
    BFM_ACTION_ID = 1648453988,    // 'bAid': Int32, the gadget
    BFM_ACTION_VALUE = 1648457324, // 'bAvl': the value it shows now
};

constexpr Int32 kInt32Min = std::numeric_limits<Int32>::min();
constexpr Int32 kInt32Max = std::numeric_limits<Int32>::max();

class BaseCustomGui
{
  public:
    virtual ~BaseCustomGui() = default;
    Int32 GetId() const { return id_; }
    Int32 GetType() const { return type_; }

  protected:
    BaseCustomGui(Int32 id, Int32 type) : id_(id), type_(type) {}

  private:
    Int32 id_, type_;
};

class HtmlViewerCustomGui : public BaseCustomGui
{
  public:
    HtmlViewerCustomGui(Int32 id) : BaseCustomGui(id, CUSTOMGUI_HTMLVIEWER) {}
    void SetUrl(const String& url, Int32 flags);
    const String& GetUrl() const { return url_; }

  private:
    String url_;
};

// A gadget of the layout: a custom gui (type CUSTOMGUI_*) or a value gadget of a dialog
// resource (type DTYPE_LONG, DTYPE_BOOL or DTYPE_STRING) with the value it shows.
struct GadgetRecord
{
    Int32 id = 0;
    Int32 type = 0;
    String name;
    Int32 flags = 0;
    Int32 minWidth = 0, minHeight = 0;
    GeData value;
    // An Int32 gadget's range, as the last SetInt32 gave it, and its other settings.
    Int32 min = kInt32Min, max = kInt32Max, step = 1;
    Bool tristate = false;
    Int32 sliderMin = kInt32Min, sliderMax = kInt32Max;
};

class GeDialog
{
  public:
    GeDialog() = default;
    virtual ~GeDialog();
    GeDialog(const GeDialog&) = delete;
    GeDialog& operator=(const GeDialog&) = delete;

    virtual Bool CreateLayout() { return true; }
    virtual Bool InitValues() { return true; }
    virtual Bool Command(Int32 id, const BaseContainer& msg) { return true; }

    // Opens the dialog: the host lays it out (CreateLayout, then InitValues). An open
    // dialog is brought forward and keeps its layout.
    Bool Open(Int32 type, Int32 pluginid, Int32 x, Int32 y, Int32 w, Int32 h, Int32 subid = 0,
              Int32 flags = OPENDIALOGFLAGS_NONE);
    // Restores the dialog in a saved window layout: laid out as when opened.
    Bool RestoreLayout(Int32 pluginid, Int32 subid, void* secret);
    Bool Close();
    Bool IsOpen() const { return open_; }

    // Adds a custom gadget; the HTML viewer type gives an HtmlViewerCustomGui. Null for
    // an unknown type.
    BaseCustomGui* AddCustomGui(Int32 id, Int32 type, const String& name, Int32 flags, Int32 minw,
                                Int32 minh, const BaseContainer& settings);
    // Adds the gadgets of dialog resource id (HostLoadDialogResource), each showing 0, false
    // or an empty text. False, nothing added, when no resource folder has it.
    Bool LoadDialogResource(Int32 id, const BaseContainer* settings, Int32 flags);

    // What a gadget shows. SetInt32 also gives the gadget its range, which it then keeps
    // every value within (the value itself included). Each answers false, nothing changed,
    // for a gadget that is not there or of another kind, or a range with min > max.
    Bool SetInt32(Int32 id, Int32 value, Int32 min = kInt32Min, Int32 max = kInt32Max,
                  Int32 step = 1, Bool tristate = false, Int32 min2 = kInt32Min,
                  Int32 max2 = kInt32Max);
    Bool SetBool(Int32 id, Bool value);
    Bool SetString(Int32 id, const String& value);
    Bool GetInt32(Int32 id, Int32& value) const;
    Bool GetBool(Int32 id, Bool& value) const;
    Bool GetString(Int32 id, String& value) const;

    // Host: lays the dialog out as a panel of the attribute manager: CreateLayout, then
    // InitValues, whose answer the panel does not depend on. False when the layout fails.
    Bool HostLayOutPanel();
    // Host: the user changes gadget id to value, typed as the gadget is (an Int32 gadget
    // limits it to its range), then the dialog's Command gets (id, a BFM_ACTION message with
    // BFM_ACTION_ID and BFM_ACTION_VALUE). False, nothing changed, for a gadget that is not
    // there or a value of another type.
    Bool HostChangeGadget(Int32 id, const GeData& value);

    // What the host recorded for the last open.
    Int32 GetOpenedType() const { return type_; }
    Int32 GetOpenedPluginId() const { return pluginId_; }
    Int32 GetOpenedWidth() const { return width_; }
    Int32 GetOpenedHeight() const { return height_; }
    const std::vector<GadgetRecord>& GetGadgets() const { return gadgets_; }
    BaseCustomGui* FindCustomGui(Int32 id) const;

  private:
    Bool Layout();
    GadgetRecord* FindGadget(Int32 id);
    GadgetRecord* FindGadget(Int32 id, Int32 type);
    const GadgetRecord* FindGadget(Int32 id, Int32 type) const;

    Bool open_ = false;
    Int32 type_ = 0, pluginId_ = 0, width_ = 0, height_ = 0;
    std::vector<GadgetRecord> gadgets_;
    std::vector<std::unique_ptr<BaseCustomGui>> customGuis_;
};

class SubDialog : public GeDialog
{
};
