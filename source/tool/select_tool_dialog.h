// The select tool's settings panel in the attribute manager. It edits PatchToolSettings
// directly: a value changed here holds for the objects and patches made from then on, until
// the host quits; nothing of it is stored in a document.
#pragma once

#include "host/host.h"
#include "host/viewport/tool_events.h"

// The panel's dialog resource and gadgets.
enum : Int32
{
    DLG_SELECTTOOL = 10300,
    IDC_SUBDIV_U = 10200,       // Int32, 1 to 128
    IDC_SUBDIV_V = 10202,       // Int32, 1 to 128
    IDC_AUTONAME = 10205,       // Bool
    IDC_NAME_LENGTH = 10206,    // Int32, any value
    IDC_NAME_SEPARATOR = 10207, // String, at most one 7-bit character
    IDC_TRIANGLE_QUADS = 10208, // Bool
};

class SelectToolDialog : public SubDialog
{
  public:
    ~SelectToolDialog() override = default;

    // Loads the dialog resource; answers whether it loaded.
    Bool CreateLayout() override;
    // Shows the six settings; answers HasToolData.
    Bool InitValues() override;
    // Stores the value of the changed gadget id in the settings; the separator keeps only its
    // first 7-bit character, which the gadget then shows. Any other id changes nothing.
    // Always true.
    Bool Command(Int32 id, const BaseContainer& msg) override;
    // Whether the active document holds tool data of the select tool.
    virtual Bool HasToolData();
};
