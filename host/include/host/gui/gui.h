// Dialogs. The host has no windows here: a dialog records what was opened (type, id, size),
// the gadgets its layout added and what its HTML viewer shows, and reports each of these as
// a host event.
#pragma once

#include "host/data/container.h"

#include <memory>
#include <vector>

enum : Int32
{
    DLG_TYPE_MODAL = 10,
    DLG_TYPE_ASYNC = 20,
    OPENDIALOGFLAGS_NONE = 0,
    CUSTOMGUI_HTMLVIEWER = 200000114,
    BFV_SCALEFIT = 7,  // scale and fit vertically
    BFH_SCALEFIT = 56, // scale and fit horizontally
};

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

struct GadgetRecord
{
    Int32 id = 0;
    Int32 type = 0;
    String name;
    Int32 flags = 0;
    Int32 minWidth = 0, minHeight = 0;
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

    // What the host recorded for the last open.
    Int32 GetOpenedType() const { return type_; }
    Int32 GetOpenedPluginId() const { return pluginId_; }
    Int32 GetOpenedWidth() const { return width_; }
    Int32 GetOpenedHeight() const { return height_; }
    const std::vector<GadgetRecord>& GetGadgets() const { return gadgets_; }
    BaseCustomGui* FindCustomGui(Int32 id) const;

  private:
    Bool Layout();

    Bool open_ = false;
    Int32 type_ = 0, pluginId_ = 0, width_ = 0, height_ = 0;
    std::vector<GadgetRecord> gadgets_;
    std::vector<std::unique_ptr<BaseCustomGui>> customGuis_;
};

class SubDialog : public GeDialog
{
};
