/*
 * Builds the address of a manual page from the plug-in folder, the language and the active object,
 * and shows it in a dialog. The registered command owns that dialog; running the command opens it,
 * and the page is picked while its layout is created. Nothing here reloads the page when the
 * selection changes later.
 */
#include "main/help_command.h"

#include "main/plugin_ids.h"
#include "main/registration.h"
#include "main/resource_ids.h"

namespace
{

constexpr Int32 kDialogWidth = 1024;
constexpr Int32 kDialogHeight = 768;
constexpr Int32 kViewerMinWidth = 900;
constexpr Int32 kViewerMinHeight = 200;
// A host plug-in flag, passed unchanged.
constexpr Int32 kHelpCommandInfo = 0x8000000;

// The chapter query for the active object; empty for none.
const char* ChapterQuery(const BaseDocument* doc)
{
    const BaseObject* active = doc ? doc->GetActiveObject() : nullptr;
    if (!active)
        return "";
    switch (active->GetType())
    {
    case ID_CORVELLA_OBJECT:
        return "?c=cv";
    case ID_MULTIPATCH_OBJECT:
        return "?c=mp";
    case ID_SPLINECAGE_OBJECT:
        return "?c=sc";
    default:
        // The tool counts only for an active object of another type; without an active object even
        // the select tool gets no chapter.
        return doc->GetAction() == ID_SELECT_TOOL ? "?c=pc" : "";
    }
}

} // namespace

String HelpPageAddress(const BaseDocument* doc)
{
    const Filename start = GeGetPluginPath().Join("manual").Join("pages").Join("index_");
    // The rest is appended as text because it continues the file name: a code "us" gives
    // index_us.html, then the query.
    return start.GetString() + GeLoadString(IDS_LANGUAGE_CODE) + String(".html") +
           String(ChapterQuery(doc));
}

Bool HelpDialog::CreateLayout()
{
    viewer = static_cast<HtmlViewerCustomGui*>(
        AddCustomGui(IDC_HELP_VIEWER, CUSTOMGUI_HTMLVIEWER, "Viewer", BFH_SCALEFIT | BFV_SCALEFIT,
                     kViewerMinWidth, kViewerMinHeight, BaseContainer()));
    // Without a viewer the layout still succeeds and the dialog stays empty.
    if (viewer)
        viewer->SetUrl(HelpPageAddress(GetActiveDocument()), 0);
    return true;
}

Bool DialogCommand::Execute(BaseDocument*)
{
    // An asynchronous Open returns while the dialog is still showing, so the dialog has to be a
    // member and not a local.
    return dialog.Open(DLG_TYPE_ASYNC, ID_HELP_COMMAND, -1, -1, kDialogWidth, kDialogHeight, 0,
                       OPENDIALOGFLAGS_NONE);
}

Bool DialogCommand::RestoreLayout(void* secret)
{
    return dialog.RestoreLayout(ID_HELP_COMMAND, 0, secret);
}

Bool RegisterHelpCommand()
{
    DialogCommand* command = NewObjClear<DialogCommand>();
    const String name = GeLoadString(IDS_HELP_COMMAND);
    BaseBitmap* icon = LoadPluginIcon("icon_help.tif");
    const Bool ok = RegisterCommandPlugin(ID_HELP_COMMAND, name, kHelpCommandInfo, icon,
                                          GeLoadString(IDS_HELP_COMMAND), command);
    BaseBitmap::Free(icon);
    return ok;
}
