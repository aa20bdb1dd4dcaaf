// The help command: opens the HTML manual in a dialog, at the chapter of what the user is
// working on.
#pragma once

#include "host/host.h"

enum : Int32
{
    IDC_HELP_VIEWER = 1001,
};

class HelpDialog : public GeDialog
{
  public:
    ~HelpDialog() override = default;
    // Adds the HTML viewer and shows the manual's start page with the chapter chosen by the
    // active object (and tool) of the active document. Always true.
    Bool CreateLayout() override;

    HtmlViewerCustomGui* viewer = nullptr;
};

class DialogCommand : public CommandData
{
  public:
    ~DialogCommand() override = default;
    // Opens the dialog (asynchronous, 1024 x 768, placed by the host).
    Bool Execute(BaseDocument* doc) override;
    Bool RestoreLayout(void* secret) override;

    HelpDialog dialog;
};

// The manual page for the active document: the start page of the resource language plus
// the chapter query of the active object.
String HelpPageAddress(const BaseDocument* doc);

// Registers the command (the fifth registration); false when its object cannot be
// allocated or the host refuses it.
Bool RegisterHelpCommand();
