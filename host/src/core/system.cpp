/*
 * Answers what host the plugins run in: the version and operating system are fixed per platform at
 * compile time, while the edition can be switched at run time.
 */
#include "host/core/system.h"

#include <atomic>

namespace
{

#if defined(CORVELLA_WINDOWS)
constexpr Int32 kMinimumVersion = 25004;
constexpr Int32 kOperatingSystem = GE_WIN;
#else
constexpr Int32 kMinimumVersion = 2023000;
constexpr Int32 kOperatingSystem = GE_MAC;
#endif

HostFunctionTable g_functionTable{kMinimumVersion};
// Atomic, so the edition can be read on one thread while another sets it.
std::atomic<Int32> g_edition{VERSIONTYPE_STUDIO};

} // namespace

Int32 GeGetVersionType()
{
    return g_edition.load();
}

void HostSetVersionType(Int32 edition)
{
    g_edition = edition;
}

Int32 GeGetCurrentOS()
{
    return kOperatingSystem;
}

HostFunctionTable* HostGetFunctionTable()
{
    return &g_functionTable;
}

Int32 HostDefaultVersion()
{
    return kMinimumVersion;
}
