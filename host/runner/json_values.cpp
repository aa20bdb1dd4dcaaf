/*
 * Turns scene-file text into a Json tree and nodes of that tree into typed host values. ParseJson
 * makes the tree. The reads then take a node with the JsonPath naming its place, test type and
 * range before converting, and return what error.Fail answers on a mismatch, so calls chain with
 * && and stop at the first problem. Larger reads rest on smaller ones: ReadMatrix calls
 * ReadVector, which calls ReadFloat. VectorJson and MatrixJson go the other way.
 */
#include "json_values.h"

#include <algorithm>
#include <limits>

namespace
{

// Takes 64 bits so that the comparison comes before any narrowing: 2147483648 is refused here,
// while a cast would already have changed it.
bool InInt32Range(std::int64_t v)
{
    return v >= std::numeric_limits<Int32>::min() && v <= std::numeric_limits<Int32>::max();
}

// The value as an error message shows it: scalars and short strings as written.
std::string Shown(const Json& value)
{
    constexpr std::size_t kLongestShownString = 40;
    if (value.is_array())
        return "an array";
    if (value.is_object())
        return "an object";
    // The size counts bytes without the quotes: 40 are still shown, 41 are not.
    if (value.is_string() && value.get_ref<const std::string&>().size() > kLongestShownString)
        return "a long string";
    // dump() puts quotes around strings, so a message tells the string "5" from the number 5.
    return value.dump();
}

// Finds where and why text is not JSON: a SAX pass that accepts every event and keeps the
// parser's complaint.
class SyntaxLocator : public nlohmann::json_sax<Json>
{
  public:
    // Returning true tells the parser to go on; a false from one of these events would end the
    // pass before the error is reached.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override
    {
        error.where = "byte " + std::to_string(position);
        error.what = WithoutPrefix(ex.what());
        return false;
    }

    // Set by parse_error alone; ParseJson copies it out after the pass.
    SceneError error;

  private:
    // The message without "[json.exception.parse_error.101] ".
    static std::string WithoutPrefix(const std::string& text)
    {
        // Cuts at the first "] ", so a later one inside the message survives. The prefix of an
        // out-of-range number's message goes the same way.
        const std::size_t start = text.find("] ");
        return start == std::string::npos ? text : text.substr(start + 2);
    }
};

// The parser takes a NUL byte for the end of the input and would ignore what follows; JSON
// allows it nowhere, so it is a syntax error at its place, reported as the parser reports
// others (1-based byte count, line and column).
bool RefuseNulByte(const std::string& text, SceneError& error)
{
    const std::size_t at = text.find('\0');
    if (at == std::string::npos)
        return true;
    const std::size_t lineStart = text.rfind('\n', at);
    const std::size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    const auto line =
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    error.where = "byte " + std::to_string(at + 1);
    error.what = "parse error at line " + std::to_string(line) + ", column " +
                 std::to_string(column) + ": a NUL byte is not allowed in JSON text";
    return false;
}

} // namespace

bool ParseJson(const std::string& text, Json& out, SceneError& error)
{
    // Has to come before the parse, which could otherwise succeed on the part in front of the NUL.
    if (!RefuseNulByte(text, error))
        return false;
    // The false turns exceptions off: a failure comes back as a discarded value, without any
    // message.
    out = Json::parse(text, nullptr, false);
    if (!out.is_discarded())
        return true;
    // A second pass over the same text, made only after a failure, to get the place and reason
    // that the first one does not give.
    SyntaxLocator locator;
    Json::sax_parse(text, &locator);
    error = locator.error;
    return false;
}

const Json* FindMember(const Json& object, const char* key)
{
    // find() answers end() for a value that is not an object, so that gives null too. The pointer
    // leads into object itself and holds only while object is neither changed nor destroyed.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool RequireMember(const Json& object, const JsonPath& at, const char* key, const Json*& out,
                   SceneError& error)
{
    // out is null after a failure. A member written as null counts as present, since only the key
    // is looked up.
    out = FindMember(object, key);
    return out || error.Fail(at, std::string("missing \"") + key + "\"");
}

bool ExpectObject(const Json& value, const JsonPath& at, SceneError& error)
{
    return value.is_object() || error.Fail(at, "expected an object");
}

bool ReadArrayLength(const Json& value, const JsonPath& at, Int32& count, SceneError& error)
{
    if (!value.is_array())
        return error.Fail(at, "expected an array");
    // Tested before the cast, which could turn a larger size into a negative count.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<Int32>::max()))
        return error.Fail(at, "too many elements (" + std::to_string(value.size()) + ")");
    count = static_cast<Int32>(value.size());
    return true;
}

bool CheckKeys(const Json& object, const JsonPath& at, const std::vector<std::string_view>& allowed,
               SceneError& error)
{
    // Stops at the first unknown key in file order. object must already be known to be an object:
    // items() also walks arrays, with the indices as keys.
    for (const auto& [key, value] : object.items())
    {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            return error.Fail(at.Key(key), "unknown key");
    }
    return true;
}

bool ReadInt32(const Json& value, const JsonPath& at, Int32& out, SceneError& error)
{
    // True for signed and unsigned integers alike; 1.0 is stored as a float and refused.
    if (!value.is_number_integer())
        return error.Fail(at, "expected an integer, found " + Shown(value));
    // The parser stores integers without a minus sign as unsigned, and those are compared as such.
    // Read as int64, 18446744073709551615 would become -1 and pass the range test.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <=
                                static_cast<std::uint64_t>(std::numeric_limits<Int32>::max())
                          : InInt32Range(value.get<std::int64_t>());
    if (!fits)
        return error.Fail(at, "integer " + Shown(value) + " is out of the 32-bit range");
    out = static_cast<Int32>(value.get<std::int64_t>());
    return true;
}

bool ReadInt64(const Json& value, const JsonPath& at, Int64& out, SceneError& error)
{
    if (!value.is_number_integer())
        return error.Fail(at, "expected an integer, found " + Shown(value));
    // Only unsigned values can be too large: 9223372036854775808 is refused here, while a negative
    // number below the range is no longer an integer once parsed.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<Int64>::max()))
        return error.Fail(at, "integer " + Shown(value) + " is out of the 64-bit range");
    out = value.get<Int64>();
    return true;
}

bool ReadFloat(const Json& value, const JsonPath& at, Float& out, SceneError& error)
{
    if (!value.is_number())
        return error.Fail(at, "expected a number, found " + Shown(value));
    out = value.get<Float>();
    return true;
}

bool ReadBool(const Json& value, const JsonPath& at, bool& out, SceneError& error)
{
    if (!value.is_boolean())
        return error.Fail(at, "expected true or false, found " + Shown(value));
    out = value.get<bool>();
    return true;
}

bool ReadString(const Json& value, const JsonPath& at, std::string& out, SceneError& error)
{
    if (!value.is_string())
        return error.Fail(at, "expected a string, found " + Shown(value));
    out = value.get<std::string>();
    return true;
}

bool ReadHostString(const Json& value, const JsonPath& at, String& out, SceneError& error)
{
    // Read into a local first, so out keeps its value when the read fails.
    std::string text;
    if (!ReadString(value, at, text, error))
        return false;
    out = String(text);
    return true;
}

bool ReadVector(const Json& value, const JsonPath& at, Vector& out, SceneError& error)
{
    if (!value.is_array() || value.size() != 3)
        return error.Fail(at, "expected a vector [x, y, z]");
    // The components are stored one by one: if y is refused, out.x already has its new value and
    // out.z its old one.
    return ReadFloat(value[0], at.Index(0), out.x, error) &&
           ReadFloat(value[1], at.Index(1), out.y, error) &&
           ReadFloat(value[2], at.Index(2), out.z, error);
}

bool ReadMatrix(const Json& value, const JsonPath& at, Matrix& out, SceneError& error)
{
    // The shape is tested first because CheckKeys needs an object. The key test makes a misspelt
    // "V1" an error; it would otherwise pass as an absent v1.
    if (!ExpectObject(value, at, error) || !CheckKeys(value, at, {"off", "v1", "v2", "v3"}, error))
        return false;
    // Reset before the members are read, so that absent ones do not keep what the caller had in
    // out: {"off": [0, 100, 0]} gives a pure translation.
    out = Matrix();
    const std::pair<const char*, Vector*> columns[] = {
        {"off", &out.off}, {"v1", &out.v1}, {"v2", &out.v2}, {"v3", &out.v3}};
    for (const auto& [key, column] : columns)
        if (const Json* member = FindMember(value, key))
            if (!ReadVector(*member, at.Key(key), *column, error))
                return false;
    return true;
}

Json VectorJson(const Vector& v)
{
    return Json::array({v.x, v.y, v.z});
}

Json MatrixJson(const Matrix& m)
{
    // A brace list of pairs that start with a string becomes a JSON object. All four members are
    // written, so ReadMatrix takes nothing from its defaults when reading this back.
    return Json{{"off", VectorJson(m.off)},
                {"v1", VectorJson(m.v1)},
                {"v2", VectorJson(m.v2)},
                {"v3", VectorJson(m.v3)}};
}
