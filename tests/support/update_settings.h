// The update settings of the host's environment, set for one test and restored after it.
#pragma once

#include <optional>
#include <string>

class ScopedEnvironment
{
  public:
    // Sets variable to value, or unsets it for no value.
    ScopedEnvironment(const char* variable, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::string variable_;
    std::optional<std::string> saved_;
};

// The update server and the trusted authorities of the host, for one test.
struct ScopedUpdateSettings
{
    ScopedUpdateSettings(const std::string& host, const std::string& authorities)
        : server("CORVELLA_UPDATE_SERVER", host), caFile("CORVELLA_CA_FILE", authorities)
    {
    }

    ScopedEnvironment server;
    ScopedEnvironment caFile;
};
