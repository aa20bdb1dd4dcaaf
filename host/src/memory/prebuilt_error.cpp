/*
 * Turns error codes into text, keeps the texts in order under one mutex until they are cleared,
 * and reports each as an "error" event.
 */
#include "host/memory/prebuilt_error.h"

#include "host/gui/console.h"

#include <mutex>

namespace
{

struct RaisedErrors
{
    std::mutex mutex;
    std::vector<String> texts;
};

RaisedErrors& Raised()
{
    static RaisedErrors* raised = new RaisedErrors; // outlives every caller
    return *raised;
}

String ErrorText(PREBUILTERROR error)
{
    switch (error)
    {
    case PREBUILTERROR::OUTOFMEMORY:
        return "out of memory";
    }
    // A code without its own text shows its number, so 7 gives "error 7".
    return String("error ") + String::IntToString(static_cast<Int32>(error));
}

} // namespace

void RaisePrebuiltError(PREBUILTERROR error)
{
    const String text = ErrorText(error);
    {
        // This scope ends the lock before the event goes out, so code reached from HostReportEvent
        // could read the list without a deadlock.
        RaisedErrors& raised = Raised();
        std::lock_guard<std::mutex> lock(raised.mutex);
        raised.texts.push_back(text);
    }
    HostReportEvent("error", text);
}

std::vector<String> HostRaisedErrors()
{
    RaisedErrors& raised = Raised();
    std::lock_guard<std::mutex> lock(raised.mutex);
    return raised.texts;
}

void HostClearRaisedErrors()
{
    RaisedErrors& raised = Raised();
    std::lock_guard<std::mutex> lock(raised.mutex);
    raised.texts.clear();
}
