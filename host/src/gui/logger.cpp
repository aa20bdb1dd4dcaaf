/*
 * Collects log text from every Logger in one shared record and reports each entry as a "log"
 * event. Writing needs no listener.
 */
#include "host/gui/logger.h"

#include "host/gui/console.h"
#include "recorded.h"

namespace
{

Recorded<String>& Lines()
{
    static auto* lines = new Recorded<String>;
    return *lines;
}

} // namespace

void Logger::Write(const String& text)
{
    Lines().Add(text);
    HostReportEvent("log", text);
}

Logger& GetDefaultLogger()
{
    static Logger logger;
    return logger;
}

std::vector<String> HostLoggerLines()
{
    return Lines().Values();
}

void HostClearLoggerLines()
{
    Lines().Clear();
}
