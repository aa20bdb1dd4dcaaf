/*
 * Keeps the host's console text, event listener and edition in one mutex-guarded state, and adds
 * thin wrappers over std::filesystem. Printed lines are stored first and then passed to the
 * listener as "console" events. The operating system, minimum version and function table are fixed
 * at compile time per platform and need no lock.
 */
#include "host/general.h"

#include <filesystem>
#include <mutex>

namespace
{

struct HostState
{
    std::mutex mutex;
    std::vector<String> console;
    HostEventListener listener;
    Int32 edition = VERSIONTYPE_STUDIO;
};

HostState& State()
{
    // Never deleted, so code that runs during static destruction can still print or report.
    static HostState* state = new HostState;
    return *state;
}

#if defined(CORVELLA_WINDOWS)
constexpr Int32 kMinimumVersion = 25004;
constexpr Int32 kOperatingSystem = GE_WIN;
#else
constexpr Int32 kMinimumVersion = 2023000;
constexpr Int32 kOperatingSystem = GE_MAC;
#endif

HostFunctionTable g_functionTable{kMinimumVersion};

} // namespace

void GePrint(const String& line)
{
    {
        HostState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.console.push_back(line);
    }
    // Called after the inner scope has released the mutex, because HostReportEvent locks the same
    // non-recursive one.
    HostReportEvent("console", line);
}

std::vector<String> HostConsoleLines()
{
    HostState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.console;
}

void HostClearConsole()
{
    HostState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.console.clear();
}

void HostSetEventListener(HostEventListener listener)
{
    HostState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.listener = std::move(listener);
}

void HostReportEvent(const String& kind, const String& text)
{
    // The listener is copied under the lock and called outside it, so it may itself print or
    // replace the listener without deadlocking.
    HostEventListener listener;
    {
        HostState& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        listener = state.listener;
    }
    if (listener)
        listener(kind, text);
}

Bool GeFExist(const Filename& name, Bool isdir)
{
    // The error_code overloads turn failures, such as an unreadable path, into false instead of an
    // exception.
    std::error_code ec;
    const std::filesystem::path path(name.ToUtf8());
    return isdir ? std::filesystem::is_directory(path, ec)
                 : std::filesystem::is_regular_file(path, ec);
}

Bool GeFKill(const Filename& name, Int32)
{
    std::error_code ec;
    // remove() returns false without setting an error when nothing exists at the path, so deleting
    // a missing file counts as failure.
    return std::filesystem::remove(std::filesystem::path(name.ToUtf8()), ec) && !ec;
}

Bool GeFMove(const Filename& source, const Filename& dest)
{
    std::error_code ec;
    std::filesystem::rename(source.ToUtf8(), dest.ToUtf8(), ec);
    return !ec;
}

Int32 GeGetVersionType()
{
    HostState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.edition;
}

void HostSetVersionType(Int32 edition)
{
    HostState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.edition = edition;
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
