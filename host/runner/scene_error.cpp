/*
 * Builds JSON paths step by step and formats the complaint that goes with one. Key and Index
 * return extended copies, so a reader can derive many places from one parent path.
 */
#include "scene_error.h"

#include <algorithm>
#include <cctype>

namespace
{

bool IsPlainWord(const std::string& key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(),
                                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

} // namespace

JsonPath JsonPath::Key(const std::string& key) const
{
    JsonPath path = *this;
    // Digits count as plain, so "1005" is joined with a dot, while an empty key gets brackets.
    if (!IsPlainWord(key))
        path.text_ += "[\"" + key + "\"]";
    else if (text_.empty())
        path.text_ = key;
    else
        path.text_ += "." + key;
    return path;
}

JsonPath JsonPath::Index(std::size_t i) const
{
    JsonPath path = *this;
    path.text_.append("[").append(std::to_string(i)).append("]");
    return path;
}

bool SceneError::Fail(const JsonPath& at, std::string text)
{
    where = at.Text();
    what = std::move(text);
    return false;
}

std::string SceneError::Describe() const
{
    return where.empty() ? what : where + ": " + what;
}
