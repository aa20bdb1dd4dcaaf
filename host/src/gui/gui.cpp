#include "host/gui/gui.h"

#include "host/gui/console.h"

void HtmlViewerCustomGui::SetUrl(const String& url, Int32)
{
    url_ = url;
    HostReportEvent("html", url);
}

GeDialog::~GeDialog() = default;

Bool GeDialog::Layout()
{
    gadgets_.clear();
    customGuis_.clear();
    return CreateLayout() && InitValues();
}

Bool GeDialog::Open(Int32 type, Int32 pluginid, Int32 x, Int32 y, Int32 w, Int32 h, Int32, Int32)
{
    if (open_)
        return true; // already open: the host brings it forward
    type_ = type;
    pluginId_ = pluginid;
    width_ = w;
    height_ = h;
    HostReportEvent("dialog", String("open id ") + String::IntToString(pluginid) +
                                  String(" type ") + String::IntToString(type) + String(" size ") +
                                  String::IntToString(w) + String("x") + String::IntToString(h));
    open_ = Layout();
    return open_;
}

Bool GeDialog::RestoreLayout(Int32 pluginid, Int32, void*)
{
    pluginId_ = pluginid;
    open_ = Layout();
    return open_;
}

Bool GeDialog::Close()
{
    open_ = false;
    return true;
}

BaseCustomGui* GeDialog::AddCustomGui(Int32 id, Int32 type, const String& name, Int32 flags,
                                      Int32 minw, Int32 minh, const BaseContainer&)
{
    if (type != CUSTOMGUI_HTMLVIEWER)
        return nullptr;
    gadgets_.push_back(GadgetRecord{id, type, name, flags, minw, minh});
    customGuis_.push_back(std::make_unique<HtmlViewerCustomGui>(id));
    return customGuis_.back().get();
}

BaseCustomGui* GeDialog::FindCustomGui(Int32 id) const
{
    for (const auto& gui : customGuis_)
        if (gui->GetId() == id)
            return gui.get();
    return nullptr;
}
