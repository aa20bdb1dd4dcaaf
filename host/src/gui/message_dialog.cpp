/*
 * Records message boxes instead of showing them, and reports each text as a "message" event.
 * Callers get no answer back, so they never wait for a user.
 */
#include "host/gui/message_dialog.h"

#include "host/gui/console.h"
#include "recorded.h"

namespace
{

struct Shown
{
    String text;
    Int32 type = GEMB_OK;
};

Recorded<Shown>& Boxes()
{
    static auto* boxes = new Recorded<Shown>;
    return *boxes;
}

} // namespace

void MessageDialog(const String& text)
{
    // GEMB_OK makes this resolve to the typed overload, where recording takes place.
    MessageDialog(GEMB_OK, text);
}

void MessageDialog(Int32 type, const String& text)
{
    Boxes().Add(Shown{text, type});
    HostReportEvent("message", text);
}

std::vector<String> HostMessageDialogTexts()
{
    std::vector<String> texts;
    for (const Shown& box : Boxes().Values())
        texts.push_back(box.text);
    return texts;
}

// Entries match HostMessageDialogTexts by index, provided no box is added or cleared between the
// two calls.
std::vector<Int32> HostMessageDialogTypes()
{
    std::vector<Int32> types;
    for (const Shown& box : Boxes().Values())
        types.push_back(box.type);
    return types;
}

void HostClearMessageDialogs()
{
    Boxes().Clear();
}
