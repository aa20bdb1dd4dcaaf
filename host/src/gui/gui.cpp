/*
 * Models dialogs as lists of gadget records instead of drawing them. Laying out a dialog clears
 * the lists, lets CreateLayout fill them and then has InitValues set values. Typed setters and
 * getters find a gadget by id and type, while HostChangeGadget plays the user's part by storing a
 * value and passing it to Command.
 */
#include "host/gui/gui.h"

#include "host/gui/console.h"
#include "host/resources/resource.h"

#include <algorithm>

void HtmlViewerCustomGui::SetUrl(const String& url, Int32)
{
    url_ = url;
    HostReportEvent("html", url);
}

GeDialog::~GeDialog() = default;

// Old records and custom GUIs are destroyed first, so pointers obtained from an earlier layout
// become invalid. InitValues runs only if CreateLayout succeeds, since the setters need existing
// gadgets.
Bool GeDialog::Layout()
{
    gadgets_.clear();
    customGuis_.clear();
    return CreateLayout() && InitValues();
}

Bool GeDialog::Open(Int32 type, Int32 pluginid, Int32 x, Int32 y, Int32 w, Int32 h, Int32, Int32)
{
    // The arguments of a repeated call are ignored, and neither a new layout nor an event results.
    if (open_)
        return true; // already open: the host brings it forward
    type_ = type;
    pluginId_ = pluginid;
    width_ = w;
    height_ = h;
    // Reported before the layout is built, so the event appears even when opening fails.
    HostReportEvent("dialog", String("open id ") + String::IntToString(pluginid) +
                                  String(" type ") + String::IntToString(type) + String(" size ") +
                                  String::IntToString(w) + String("x") + String::IntToString(h));
    open_ = Layout();
    return open_;
}

Bool GeDialog::RestoreLayout(Int32 pluginid, Int32, void*)
{
    pluginId_ = pluginid;
    // Unlike Open, this rebuilds the layout even if the dialog is already open.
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
    // The HTML viewer is the only custom GUI supported; other types yield null and add nothing.
    if (type != CUSTOMGUI_HTMLVIEWER)
        return nullptr;
    GadgetRecord record;
    record.id = id;
    record.type = type;
    record.name = name;
    record.flags = flags;
    record.minWidth = minw;
    record.minHeight = minh;
    gadgets_.push_back(std::move(record));
    // The dialog owns the GUI. It is held by unique_ptr, so the returned pointer survives later
    // additions but not the next layout.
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

// With duplicate ids the first record wins. The pointer refers into gadgets_, so use it before
// gadgets are added or cleared.
GadgetRecord* GeDialog::FindGadget(Int32 id)
{
    const auto it = std::find_if(gadgets_.begin(), gadgets_.end(),
                                 [id](const GadgetRecord& g) { return g.id == id; });
    return it != gadgets_.end() ? &*it : nullptr;
}

GadgetRecord* GeDialog::FindGadget(Int32 id, Int32 type)
{
    GadgetRecord* gadget = FindGadget(id);
    return gadget && gadget->type == type ? gadget : nullptr;
}

const GadgetRecord* GeDialog::FindGadget(Int32 id, Int32 type) const
{
    // The cast only shares the lookup, which modifies nothing; the result is const again for the
    // caller.
    return const_cast<GeDialog*>(this)->FindGadget(id, type);
}

// Appends to the gadgets already present, so it can be combined with AddCustomGui. If loading
// fails, nothing is added.
Bool GeDialog::LoadDialogResource(Int32 id, const BaseContainer*, Int32)
{
    std::vector<DialogGadget> layout;
    if (!HostLoadDialogResource(id, layout))
        return false;
    for (const DialogGadget& gadget : layout)
    {
        GadgetRecord record;
        record.id = gadget.id;
        record.type = gadget.type;
        record.name = gadget.name;
        // Gives each gadget an initial value of a fitting type; every type except strings starts
        // as integer 0.
        if (gadget.type == DTYPE_STRING)
            record.value = GeData(String());
        else
            record.value = GeData(Int32{0});
        gadgets_.push_back(std::move(record));
    }
    return true;
}

Bool GeDialog::SetInt32(Int32 id, Int32 value, Int32 min, Int32 max, Int32 step, Bool tristate,
                        Int32 min2, Int32 max2)
{
    GadgetRecord* gadget = FindGadget(id, DTYPE_LONG);
    // std::clamp requires min <= max, so a reversed range is refused before anything is stored.
    if (!gadget || min > max)
        return false;
    gadget->min = min;
    gadget->max = max;
    gadget->step = step;
    gadget->tristate = tristate;
    gadget->sliderMin = min2;
    gadget->sliderMax = max2;
    // The value is limited rather than rejected: 12 with a range of 0 to 10 is stored as 10.
    gadget->value = GeData(std::clamp(value, min, max));
    return true;
}

Bool GeDialog::SetBool(Int32 id, Bool value)
{
    GadgetRecord* gadget = FindGadget(id, DTYPE_BOOL);
    if (!gadget)
        return false;
    gadget->value = GeData(value);
    return true;
}

Bool GeDialog::SetString(Int32 id, const String& value)
{
    GadgetRecord* gadget = FindGadget(id, DTYPE_STRING);
    if (!gadget)
        return false;
    gadget->value = GeData(value);
    return true;
}

Bool GeDialog::GetInt32(Int32 id, Int32& value) const
{
    const GadgetRecord* gadget = FindGadget(id, DTYPE_LONG);
    // On a missing id or wrong type the caller's variable keeps its old value; the other getters
    // do the same.
    if (gadget)
        value = gadget->value.GetInt32();
    return gadget != nullptr;
}

Bool GeDialog::GetBool(Int32 id, Bool& value) const
{
    const GadgetRecord* gadget = FindGadget(id, DTYPE_BOOL);
    if (gadget)
        value = gadget->value.GetBool();
    return gadget != nullptr;
}

Bool GeDialog::GetString(Int32 id, String& value) const
{
    const GadgetRecord* gadget = FindGadget(id, DTYPE_STRING);
    if (gadget)
        value = gadget->value.GetString();
    return gadget != nullptr;
}

// Differs from Layout in that the result of InitValues is ignored; open_ is left alone as well.
Bool GeDialog::HostLayOutPanel()
{
    gadgets_.clear();
    customGuis_.clear();
    if (!CreateLayout())
        return false;
    InitValues();
    return true;
}

Bool GeDialog::HostChangeGadget(Int32 id, const GeData& value)
{
    GadgetRecord* found = FindGadget(id);
    if (!found)
        return false;
    GadgetRecord& gadget = *found;
    switch (gadget.type)
    {
    case DTYPE_LONG:
        if (value.GetType() != DA_LONG)
            return false;
        // Uses the limits stored by the last SetInt32 for this gadget.
        gadget.value = GeData(std::clamp(value.GetInt32(), gadget.min, gadget.max));
        break;
    case DTYPE_BOOL:
        // Booleans arrive as integer data, so the type expected is DA_LONG here too.
        if (value.GetType() != DA_LONG)
            return false;
        gadget.value = GeData(value.GetBool());
        break;
    case DTYPE_STRING:
        if (value.GetType() != DA_STRING)
            return false;
        gadget.value = value;
        break;
    default:
        return false;
    }
    BaseContainer msg(BFM_ACTION);
    msg.SetInt32(BFM_ACTION_ID, id);
    // Sends the stored value, so Command sees the number after clamping, not the one requested.
    msg.SetData(BFM_ACTION_VALUE, gadget.value);
    Command(id, msg);
    return true;
}
