#include "host/gui/message_dialog.h"

#include "host/gui/console.h"

#include <mutex>

namespace
{

struct Shown
{
    std::mutex mutex;
    std::vector<String> texts;
};

Shown& State()
{
    static Shown* state = new Shown;
    return *state;
}

} // namespace

void MessageDialog(const String& text)
{
    {
        Shown& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.texts.push_back(text);
    }
    HostReportEvent("message", text);
}

std::vector<String> HostMessageDialogTexts()
{
    Shown& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.texts;
}

void HostClearMessageDialogs()
{
    Shown& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.texts.clear();
}
