// Typed parameter values of scene files, set through the runner and read back with --params.
#include "runner_fixture.h"

namespace
{

constexpr int kExitBadInput = 2;

class TypedValueTest : public RunnerFixture
{
  protected:
    // The --params line of the object P in a scene of it alone.
    nlohmann::json ParamsOf(const std::string& object)
    {
        const RunnerOutput run =
            Run({WriteScene(R"({"objects": [)" + object + "]}").string(), "--params", "P"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<nlohmann::json> lines = JsonLines(run.out);
        return lines.size() == 1 ? lines[0] : nlohmann::json();
    }
};

// Each type under an id the description does not declare, under declared ids against their
// declared type and beyond their limits, and on a built-in object.
TEST_F(TypedValueTest, TypedValuesAreStoredWithTheirTypeUnderAnyId)
{
    const char* typed = R"({"1": {"int": -7}, "2": {"int64": 9007199254740993},
        "3": {"float": 2}, "4": {"bool": true}, "5": {"vector": [1, 2.5, -3]},
        "6": {"matrix": {"off": [1, 2, 3], "v2": [0, 2, 0]}}, "7": {"string": "text"},
        "8": {"container": {"10": 5, "11": {"int64": -5}, "12": {"container": {"13": 0.5}}}}})";
    const nlohmann::json expected = nlohmann::json::parse(R"({"1": -7,
        "2": {"int64": 9007199254740993}, "3": 2.0, "4": 1, "5": [1.0, 2.5, -3.0],
        "6": {"off": [1.0, 2.0, 3.0], "v1": [1.0, 0.0, 0.0], "v2": [0.0, 2.0, 0.0],
              "v3": [0.0, 0.0, 1.0]},
        "7": "text", "8": {"10": 5, "11": {"int64": -5}, "12": {"13": 0.5}}})");
    for (const char* type : {"null", "corvella"})
    {
        SCOPED_TRACE(type);
        const nlohmann::json params = ParamsOf(std::string(R"({"type": ")") + type +
                                               R"(", "name": "P", "params": )" + typed + "}");
        for (const auto& [id, value] : expected.items())
        {
            EXPECT_EQ(params[id], value) << id;
            EXPECT_EQ(params[id].type(), value.type()) << id << ": an integer or a float";
        }
    }

    // Declared Int32, Bool and Float, given other types and values beyond their limits.
    const nlohmann::json declared = ParamsOf(R"({"type": "corvella", "name": "P", "params":
        {"1000": {"float": 2.5}, "1001": {"int": -4}, "1004": {"int": 0}, "1005": {"int": 3}}})");
    EXPECT_EQ(declared["1000"], 2.5);
    EXPECT_TRUE(declared["1000"].is_number_float());
    EXPECT_EQ(declared["1001"], -4);
    EXPECT_EQ(declared["1004"], false);
    EXPECT_TRUE(declared["1005"].is_number_integer());
}

// What --params prints for Int32, Int64, Float, String and Vector values, given back as the
// params of a built-in object, is stored again as it was.
TEST_F(TypedValueTest, PrintedValuesReadBackAsStored)
{
    const nlohmann::json first = ParamsOf(R"({"type": "null", "name": "P", "params": {
        "1": {"int": 3}, "2": {"int64": -9007199254740993}, "3": {"float": 1}, "4": 0.1,
        "5": {"string": "s"}, "6": {"vector": [0, -0.0, 1e300]}}})");
    ASSERT_TRUE(first.is_object());
    const nlohmann::json second =
        ParamsOf(R"({"type": "null", "name": "P", "params": )" + first.dump() + "}");
    EXPECT_EQ(second.dump(), first.dump());
}

struct MalformedTypedCase
{
    const char* value;
    const char* message;
};

TEST_F(TypedValueTest, MalformedTypedValuesAreBadInputAtTheirPath)
{
    const MalformedTypedCase cases[] = {
        {R"({"int": 2.5})", "params.3500.int: expected an integer, found 2.5"},
        {R"({"int": 2147483648})", "params.3500.int: integer 2147483648 is out of the 32-bit"},
        {R"({"int64": 9223372036854775808})",
         "params.3500.int64: integer 9223372036854775808 is out of the 64-bit range"},
        {R"({"float": "x"})", "params.3500.float: expected a number, found \"x\""},
        {R"({"bool": 1})", "params.3500.bool: expected true or false, found 1"},
        {R"({"vector": [1, 2]})", "params.3500.vector: expected a vector [x, y, z]"},
        {R"({"matrix": {"v4": [0, 0, 0]}})", "params.3500.matrix.v4: unknown key"},
        {R"({"string": 5})", "params.3500.string: expected a string, found 5"},
        {R"({"float": 1, "int": 1})", "params.3500: a typed value has one member, its type"},
        {R"({"int": 1, "link": "P"})", "params.3500: a typed value has one member, its type"},
        {R"({"container": []})", "params.3500.container: expected an object"},
        {R"({"container": {"x": 1}})", "params.3500.container.x: \"x\" is not a parameter id"},
        {R"({"container": {"1": {"link": "P"}}})",
         "params.3500.container.1: expected a typed value such as {\"int\": N}"},
        {R"({"container": {"1": {"container": {"2": {"int": true}}}}})",
         "params.3500.container.1.container.2.int: expected an integer, found true"},
    };
    for (const MalformedTypedCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        const RunnerOutput run =
            Run({WriteScene(std::string(R"({"objects": [{"type": "corvella", "name": "P",
                "params": {"3500": )") +
                            c.value + "}}]}")
                     .string()});
        EXPECT_EQ(run.status, kExitBadInput);
        EXPECT_NE(run.err.find(std::string("objects[0].") + c.message), std::string::npos)
            << run.err;
    }
}

TEST_F(TypedValueTest, ContainersNestAtMostAHundredLevels)
{
    for (const int levels : {100, 101})
    {
        std::string nested = "1";
        for (int level = 0; level < levels; ++level)
            nested = R"({"container": {"1": )" + nested + "}}";
        const RunnerOutput run =
            Run({WriteScene(R"({"objects": [{"type": "null", "params": {"7": )" + nested + "}}]}")
                     .string()});
        EXPECT_EQ(run.status, levels > 100 ? kExitBadInput : 0) << levels;
        EXPECT_EQ(run.err.find("containers nest deeper than 100 levels") != std::string::npos,
                  levels > 100)
            << run.err;
    }
}

} // namespace

// Untyped scene values go through the description's types but not its limits, as a loaded
// document holds them; the set action alone limits them, as the attribute manager's field does.
TEST_F(TypedValueTest, UntypedSceneValuesAreStoredBeyondTheLimits)
{
    const nlohmann::json params = ParamsOf(
        R"({"type": "corvella", "name": "P", "params": {"1000": 2000, "1005": 0.001, "1001": -9}})");
    EXPECT_EQ(params["1000"], 2000);
    EXPECT_EQ(params["1005"], 0.001);
    EXPECT_EQ(params["1001"], -9);
}
