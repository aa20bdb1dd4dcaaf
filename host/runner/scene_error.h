// Where a scene file is wrong and how: a place written as a JSON path such as
// objects[2].params.1005, and the reader's first complaint about it.
#pragma once

#include <cstddef>
#include <string>

class JsonPath
{
  public:
    // The path of a member: "a.b", or a["b c"] for keys that are not plain words.
    JsonPath Key(const std::string& key) const;
    // The path of an array element: "a[3]".
    JsonPath Index(std::size_t i) const;
    // Empty for the whole file.
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

struct SceneError
{
    std::string where; // a JSON path, or a byte offset for syntax errors; empty: the whole file
    std::string what;

    // Records the problem and answers false, so that a reader can end with
    // `return error.Fail(at, "...")`.
    bool Fail(const JsonPath& at, std::string text);
    // "where: what", or just what for the whole file.
    std::string Describe() const;
};
