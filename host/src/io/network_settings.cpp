/*
 * Answers network settings from environment variables, looked up at each call; an unset variable
 * gives the fallback, an empty one stays empty.
 */
#include "host/io/network_settings.h"

#include <cstdlib>

namespace
{

String Environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return String(value ? value : fallback);
}

} // namespace

String GetUpdateServer()
{
    return Environment("CORVELLA_UPDATE_SERVER", CORVELLA_UPDATE_SERVER);
}

String GetCaFile()
{
    return Environment("CORVELLA_CA_FILE", "");
}
