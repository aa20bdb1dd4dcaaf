/*
 * Swaps an environment variable for the object's lifetime: the constructor saves the old value, or
 * that there was none, and the destructor puts that state back.
 */
#include "update_settings.h"

#include <cstdlib>

ScopedEnvironment::ScopedEnvironment(const char* variable, const std::optional<std::string>& value)
    : variable_(variable)
{
    // Copied, since setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(variable))
        saved_ = old;
    if (value)
        setenv(variable, value->c_str(), 1);
    else
        unsetenv(variable);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (saved_)
        setenv(variable_.c_str(), saved_->c_str(), 1);
    else
        unsetenv(variable_.c_str());
}
