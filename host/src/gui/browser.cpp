/*
 * Records each address passed to GeOpenHTML and reports it as a "browser" event; no browser is
 * launched here.
 */
#include "host/gui/browser.h"

#include "host/gui/console.h"
#include "recorded.h"

namespace
{

Recorded<String>& Opened()
{
    static auto* opened = new Recorded<String>;
    return *opened;
}

} // namespace

void GeOpenHTML(const String& address)
{
    Opened().Add(address);
    HostReportEvent("browser", address);
}

std::vector<String> HostOpenedAddresses()
{
    return Opened().Values();
}

void HostClearOpenedAddresses()
{
    Opened().Clear();
}
