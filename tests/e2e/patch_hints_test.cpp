// The patch object's one-shot hints (ids 3500 + 4k to 3503 + 4k), set through typed values
// of a scene file and read back with --params after the build: how the quad and triangle
// builds use them, consume them and write the found corners to the borders' ranges.
#include "runner_fixture.h"

#include <algorithm>
#include <map>

namespace
{

// Border 0 of the patches: a line through corners A (0, 0, 0) and B (100, 0, 0) that reaches
// past both, so that the corners lie at 1/3 and 2/3 of it.
constexpr const char* kLongBorder = R"({"type": "spline", "points": [[-100, 0, 0], [200, 0, 0]]})";
// The same line the other way round: A at 2/3, B at 1/3.
constexpr const char* kReversedBorder =
    R"({"type": "spline", "points": [[200, 0, 0], [-100, 0, 0]]})";
// A line whose ends lie just beyond A and B: the corners at 0.005 and 0.995 of it.
constexpr const char* kSlightlyLongBorder =
    R"({"type": "spline", "points": [[-0.5, 0, 0], [100.5, 0, 0]]})";
// Borders 1 to 3 of the square A B C D, each from corner to corner.
constexpr const char* kSquareRest =
    R"({"type": "spline", "points": [[100, 0, 0], [100, 0, 100]]},
       {"type": "spline", "points": [[100, 0, 100], [0, 0, 100]]},
       {"type": "spline", "points": [[0, 0, 100], [0, 0, 0]]})";
// Borders 1 and 2 of the triangle A B C.
constexpr const char* kTriangleRest =
    R"({"type": "spline", "points": [[100, 0, 0], [0, 0, 100]]},
       {"type": "spline", "points": [[0, 0, 100], [0, 0, 0]]})";

struct HintCase
{
    const char* label;
    const char* firstBorder;
    const char* otherBorders;
    const char* params;         // the patch's params, hints as typed values
    std::vector<double> ranges; // 1160 to 1160 + 2n - 1 after the build
    double tolerance;           // of the ranges and expected values
    std::vector<int> consumed;  // borders whose hints read -1, -1, 0, 0 after the build
    std::map<std::string, double> values = {}; // further ids and their values after the build
    const char* console = "";                  // a console line the build prints
};

class PatchHintsTest : public RunnerFixture
{
};

TEST_F(PatchHintsTest, TheBuildsUseConsumeAndRecordTheHints)
{
    const HintCase cases[] = {
        {"quad without hints",
         kLongBorder,
         kSquareRest,
         "{}",
         {0, 1, 0, 1, 0, 1, 0, 1},
         1e-12,
         {},
         {{"3000", 0.333}, {"3001", 0.667}}},
        // A start before corner A: the search goes on from there and finds both corners.
        {"quad hint start",
         kLongBorder,
         kSquareRest,
         R"({"3500": {"float": 0.12345}, "3502": {"float": 1}})",
         {0.333, 0.667, 0, 1, 0, 1, 0, 1},
         1e-12,
         {0}},
        {"quad hint with negative direction swaps the range",
         kReversedBorder,
         kSquareRest,
         R"({"3500": {"float": 0.9}, "3502": {"float": -1}})",
         {0.333, 0.667, 0, 1, 0, 1, 0, 1},
         1e-12,
         {0},
         {{"3000", 0.667}, {"3001", 0.333}}},
        // Corner B from border 1's start 0.5: mode 0 searches border 1 from there to its
        // end only, and finds the nearest place it can, about 0.01 before 0.5 (the
        // refinement's reach).
        {"mode 0 searches the given range",
         kLongBorder,
         kSquareRest,
         R"({"3500": {"float": 0}, "3502": {"float": 1}, "3503": {"int": 0},
             "3504": {"float": 0.5}, "3506": {"float": 1}})",
         {0.333, 0.667, 0.489, 1, 0, 1, 0, 1},
         1e-12,
         {0, 1}},
        // Mode 1 searches border 1 outward, from 0.5 back to its start, and finds B.
        {"mode 1 searches outward",
         kLongBorder,
         kSquareRest,
         R"({"3500": {"float": 0}, "3502": {"float": 1}, "3503": {"int": 1},
             "3504": {"float": 0.5}, "3506": {"float": 1}})",
         {0.333, 0.667, 0, 1, 0, 1, 0, 1},
         1e-12,
         {0, 1}},
        // Mode 1 samples nothing from a start above 1: the quad build rounds 1.0004 to 1.0
        // and builds, the triangle build takes it as it is and fails.
        {"quad rounds the hint start",
         kLongBorder,
         kSquareRest,
         R"({"3500": {"float": 1.0004}, "3501": {"float": 0}, "3502": {"float": 1},
             "3503": {"int": 1}})",
         {0.333, 0.667, 0, 1, 0, 1, 0, 1},
         1e-12,
         {0}},
        {"triangle takes the hint start unrounded",
         kLongBorder,
         kTriangleRest,
         R"({"3500": {"float": 1.0004}, "3501": {"float": 0}, "3502": {"float": 1},
             "3503": {"int": 1}})",
         {0, 1, 0, 1, 0, 1},
         0,
         {},
         {{"3500", 1.0004}, {"3501", 0}, {"3502", 1}, {"3503", 1}, {"4000", 0}},
         "[console] Corvella (3): Error 4"},
        // The triangle's corner parameters are not rounded, and its range is widened by
        // 0.01 at both ends.
        {"triangle widens the range",
         kLongBorder,
         kTriangleRest,
         R"({"3500": {"float": 0.2}, "3502": {"float": 1}})",
         {1.0 / 3 - 0.01, 2.0 / 3 + 0.01, 0, 1, 0, 1},
         1e-4,
         {0},
         {{"3000", 1.0 / 3}, {"3001", 2.0 / 3}}},
        {"triangle widens within 0 to 1",
         kSlightlyLongBorder,
         kTriangleRest,
         R"({"3500": {"float": 0.005}, "3502": {"float": 1}})",
         {0, 1, 0, 1, 0, 1},
         1e-4,
         {0},
         {{"3000", 0.005}, {"3001", 0.995}}},
    };
    for (const HintCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string scene = std::string(R"({"objects": [{"type": "corvella", "name": "P",
            "params": )") + c.params +
                                  R"(, "children": [)" + c.firstBorder + ", " + c.otherBorders +
                                  "]}]}";
        const RunnerOutput run = Run({WriteScene(scene).string(), "--params", "P"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.console), std::string::npos) << run.out;
        const std::vector<nlohmann::json> lines = JsonLines(run.out);
        ASSERT_EQ(lines.size(), 1u) << run.out;
        const nlohmann::json& params = lines[0];

        for (std::size_t i = 0; i < c.ranges.size(); ++i)
        {
            const std::string id = std::to_string(1160 + i);
            ASSERT_TRUE(params.contains(id)) << id;
            EXPECT_NEAR(params[id].get<double>(), c.ranges[i], c.tolerance) << id;
        }
        for (const auto& [id, value] : c.values)
        {
            ASSERT_TRUE(params.contains(id)) << id;
            EXPECT_NEAR(params[id].get<double>(), value, c.tolerance) << id;
        }
        const int borders = static_cast<int>(c.ranges.size() / 2);
        for (int k = 0; k < borders; ++k)
        {
            const std::string start = std::to_string(3500 + 4 * k);
            const bool consumed =
                std::find(c.consumed.begin(), c.consumed.end(), k) != c.consumed.end();
            if (!consumed)
            {
                EXPECT_TRUE(c.values.count(start) || !params.contains(start)) << start;
                continue;
            }
            const nlohmann::json used = {
                params.value(start, nlohmann::json()),
                params.value(std::to_string(3501 + 4 * k), nlohmann::json()),
                params.value(std::to_string(3502 + 4 * k), nlohmann::json()),
                params.value(std::to_string(3503 + 4 * k), nlohmann::json())};
            EXPECT_EQ(used, nlohmann::json::parse("[-1.0, -1.0, 0.0, 0]")) << "border " << k;
            EXPECT_TRUE(used[2].is_number_float() && used[3].is_number_integer())
                << "the direction a Float, the mode an Int32";
        }
    }
}

} // namespace
