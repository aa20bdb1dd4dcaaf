// Typed reads of scene-file values. Each read checks the value's JSON shape and range and
// answers false with the place and the reason in error when it does not fit.
#pragma once

#include "scene_error.h"

#include "host/core/ge_string.h"
#include "host/core/types.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// Objects keep the file's key order, so that values are applied and reported in file order.
using Json = nlohmann::ordered_json;

// Parses text into out. On a syntax error (a NUL byte anywhere included) or a number beyond
// the double range: false, with the parser's byte offset in error.where and its message in
// error.what.
bool ParseJson(const std::string& text, Json& out, SceneError& error);

// The member key of object, or null when it is absent.
const Json* FindMember(const Json& object, const char* key);
// The member key of object, which must be there: false with "missing \"key\"" otherwise.
bool RequireMember(const Json& object, const JsonPath& at, const char* key, const Json*& out,
                   SceneError& error);

bool ExpectObject(const Json& value, const JsonPath& at, SceneError& error);
// An array whose length fits an Int32, answered in count.
bool ReadArrayLength(const Json& value, const JsonPath& at, Int32& count, SceneError& error);
// Every member of object is one of the allowed keys.
bool CheckKeys(const Json& object, const JsonPath& at, const std::vector<std::string_view>& allowed,
               SceneError& error);

// An integer written without a fraction, within Int32.
bool ReadInt32(const Json& value, const JsonPath& at, Int32& out, SceneError& error);
// An integer written without a fraction, within Int64.
bool ReadInt64(const Json& value, const JsonPath& at, Int64& out, SceneError& error);
// A number, integer or not (the parser has already refused non-finite ones).
bool ReadFloat(const Json& value, const JsonPath& at, Float& out, SceneError& error);
bool ReadBool(const Json& value, const JsonPath& at, bool& out, SceneError& error);
bool ReadString(const Json& value, const JsonPath& at, std::string& out, SceneError& error);
// A string, as the host's String.
bool ReadHostString(const Json& value, const JsonPath& at, String& out, SceneError& error);
// [x, y, z] of finite numbers.
bool ReadVector(const Json& value, const JsonPath& at, Vector& out, SceneError& error);
// {"off": v, "v1": v, "v2": v, "v3": v}; an absent member keeps the identity's.
bool ReadMatrix(const Json& value, const JsonPath& at, Matrix& out, SceneError& error);

// The forms the reads above take: [x, y, z] and {"off", "v1", "v2", "v3"}.
Json VectorJson(const Vector& v);
Json MatrixJson(const Matrix& m);
