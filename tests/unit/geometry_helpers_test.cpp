// The geometry and command helpers: tolerant vector comparison, the rescaling of curve
// parameters, and the bevel command's settings.
#include "main/geometry_helpers.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{

// Every ordered comparison with NaN is false, so a NaN coordinate or tolerance must count as
// unequal even with an eps of 1e300.
constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();
constexpr Int32 kCurveId = 1055;

// A value holding a curve over the range with knots at the points (flags 0).
GeData Curve(Float xMax, Float yMax, const std::vector<Vector>& knots)
{
    GeData value = SplineData::MakeData();
    SplineData* curve = value.GetCustomDataType<SplineData>();
    // The order is minimum, maximum and step for x, then for y. The steps are 0 here, so the steps
    // of 1 found later come from the rescale.
    curve->SetRange(0.0, xMax, 0.0, 0.0, yMax, 0.0);
    for (const Vector& k : knots)
        curve->InsertKnot(k.x, k.y, 0);
    return value;
}

const SplineData* StoredCurve(const BaseContainer& bc)
{
    // The curve returned belongs to the container's value, so it may be used only while bc lives
    // and keeps that value.
    const GeData* value = bc.GetDataPointer(kCurveId);
    return value ? value->GetCustomDataType<SplineData>() : nullptr;
}

Bool RescaleTo100(BaseContainer& bc)
{
    return RescaleSplineParameter(bc, kCurveId, 0.0, 100.0, 1.0, 0.0, 100.0, 1.0,
                                  CUSTOMSPLINE_KNOT_INTERPOL_CUBIC);
}

} // namespace

TEST(VectorEqual, ComparesEachCoordinateWithinTheTolerance)
{
    // The first row differs by exactly eps and must be equal, so the bound is inclusive. Rows four
    // and five differ only in y or only in z, which is enough to fail.
    const struct
    {
        Vector a, b;
        Float eps;
        Bool equal;
    } cases[] = {
        {{0, 0, 0}, {0.001, 0, 0}, 0.001, true}, {{0, 0, 0}, {0.001, 0, 0}, 0.0009, false},
        {{1, 2, 3}, {1, 2, 3}, 0.0, true},       {{1, 2, 3}, {1, 2.01, 3}, 0.001, false},
        {{1, 2, 3}, {1, 2, 2.99}, 0.001, false}, {{kNaN, 0, 0}, {0, 0, 0}, 1e300, false},
        {{0, 0, 0}, {0, 0, kNaN}, 1e300, false}, {{0, 0, 0}, {0, 0, 0}, kNaN, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.b.x << " " << c.b.y << " " << c.b.z << " " << c.eps);
        EXPECT_EQ(VectorEqual(c.a, c.b, c.eps), c.equal);
        // Swapping the operands also covers the opposite sign of the difference and a NaN on the
        // other side.
        EXPECT_EQ(VectorEqual(c.b, c.a, c.eps), c.equal);
    }
}

TEST(RescaleSplineParameter, MapsUnitCurvesIntoTheNewRanges)
{
    // Knots are scaled by 100 in x and y: (0.25, 1) becomes (25, 100). A curve without knots still
    // succeeds and still gets the new ranges.
    const struct
    {
        const char* name;
        std::vector<Vector> knots;
        std::vector<Vector> expected;
    } cases[] = {
        {"flat", {{0, 0.5, 0}, {1, 0.5, 0}}, {{0, 50, 0}, {100, 50, 0}}},
        {"three knots",
         {{0, 0, 0}, {0.25, 1, 0}, {1, 0.5, 0}},
         {{0, 0, 0}, {25, 100, 0}, {100, 50, 0}}},
        {"no knots", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseContainer bc;
        bc.SetData(kCurveId, Curve(1.0, 1.0, c.knots));
        ASSERT_TRUE(RescaleTo100(bc));

        const SplineData* curve = StoredCurve(bc);
        ASSERT_NE(curve, nullptr);
        Float xMin, xMax, xSteps, yMin, yMax, ySteps;
        curve->GetRange(&xMin, &xMax, &xSteps, &yMin, &yMax, &ySteps);
        EXPECT_EQ(xMin, 0.0);
        EXPECT_EQ(xMax, 100.0);
        EXPECT_EQ(xSteps, 1.0);
        EXPECT_EQ(yMin, 0.0);
        EXPECT_EQ(yMax, 100.0);
        EXPECT_EQ(ySteps, 1.0);
        ASSERT_EQ(curve->GetKnotCount(), static_cast<Int32>(c.expected.size()));
        for (Int32 i = 0; i < curve->GetKnotCount(); ++i)
        {
            const CustomSplineKnot* knot = curve->GetKnot(i);
            EXPECT_EQ(knot->vPos, c.expected[static_cast<size_t>(i)]) << i;
            // The curve was built with flags 0, so the locks on its two end knots come from the
            // rescale.
            const Bool end = i == 0 || i == curve->GetKnotCount() - 1;
            EXPECT_EQ(knot->lFlagsSettings, end ? FLAG_KNOT_LOCK : 0) << i;
            EXPECT_EQ(knot->interpol, CUSTOMSPLINE_KNOT_INTERPOL_CUBIC) << i;
        }
    }
}

TEST(RescaleSplineParameter, KeepsTheFirstFiftyKnots)
{
    std::vector<Vector> knots;
    // The knots lie at i / 59. Only 0 to 49 are kept, so the rescaled curve ends at 100 * 49 / 59,
    // about 83.05, and not at 100.
    for (Int32 i = 0; i < 60; ++i)
        knots.push_back(Vector(i / 59.0, 0.5, 0));
    BaseContainer bc;
    bc.SetData(kCurveId, Curve(1.0, 1.0, knots));
    ASSERT_TRUE(RescaleTo100(bc));

    const SplineData* curve = StoredCurve(bc);
    ASSERT_EQ(curve->GetKnotCount(), 50);
    EXPECT_EQ(curve->GetKnot(0)->vPos.x, 0.0);
    EXPECT_DOUBLE_EQ(curve->GetKnot(49)->vPos.x, 100.0 * 49 / 59.0);
    EXPECT_EQ(curve->GetKnot(0)->lFlagsSettings, FLAG_KNOT_LOCK);
    EXPECT_EQ(curve->GetKnot(25)->lFlagsSettings, 0);
    EXPECT_EQ(curve->GetKnot(49)->lFlagsSettings, FLAG_KNOT_LOCK);
}

TEST(RescaleSplineParameter, LeavesRescaledCurvesAndOtherValuesAlone)
{
    // True means a curve is there, even if it needed no change; false means the id holds none. The
    // second row has x up to 1 like the rescaled curves, so its y range is what exempts it.
    const struct
    {
        const char* name;
        GeData value; // nil: the id is absent
        Bool answer;
    } cases[] = {
        {"y range up to 100", Curve(100.0, 100.0, {{0, 50, 0}, {100, 50, 0}}), true},
        {"y range up to 1.5", Curve(1.0, 1.5, {{0, 0.5, 0}}), true},
        {"absent", GeData(), false},
        {"a Float", GeData(0.5), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseContainer bc;
        // An unrelated entry, so that the comparison with before also shows that other ids are
        // untouched.
        bc.SetInt32(1, 7);
        if (!c.value.IsNil())
            bc.SetData(kCurveId, c.value);
        const BaseContainer before = bc;
        EXPECT_EQ(RescaleTo100(bc), c.answer);
        EXPECT_EQ(bc, before);
    }
}

TEST(RescaleSplineParameter, TheOldCurveSurvivesAFailedAllocation)
{
    BaseContainer bc;
    bc.SetData(kCurveId, Curve(1.0, 1.0, {{0, 0.5, 0}, {1, 0.5, 0}}));
    const BaseContainer before = bc;
    Int32 failures = 0;
    // Each pass fails one later allocation. If a rescale made five, passes 1 to 5 would fail and
    // pass 6 would succeed and end the loop.
    for (Int64 n = 1;; ++n)
    {
        SCOPED_TRACE(n);
        // The copy is made before the count is read and the failure armed, so its own allocations
        // do not shift n.
        BaseContainer work = before;
        const Int64 allocations = HostAllocationCount();
        HostFailAllocationAt(n);
        const Bool answer = RescaleTo100(work);
        HostFailAllocationAt(0);
        // Fewer than n requests mean that the armed failure was never reached, so this pass must
        // have succeeded.
        if (HostAllocationCount() - allocations < n)
        {
            EXPECT_TRUE(answer);
            EXPECT_EQ(StoredCurve(work)->GetKnot(1)->vPos, Vector(100, 50, 0));
            break;
        }
        ++failures;
        EXPECT_FALSE(answer);
        EXPECT_EQ(work, before);
    }
    // Without this the test would pass if the rescale never met a failing allocation.
    EXPECT_GT(failures, 0);
}

namespace
{

// What the bevel command saw, and what it answers.
struct BevelProbe
{
    static inline Int32 calls = 0;
    static inline BaseContainer settings;
    // The fixture resets calls and settings but not this, so a test that changes it must set it
    // back to true.
    static inline Bool answer = true;

    static Bool Run(ModelingCommandData& cd)
    {
        ++calls;
        settings = *cd.bc;
        // The array is handed over through cd.result and is made even when answer is false, so the
        // caller has something to free after a failed command too.
        cd.result = AtomArray::Alloc();
        cd.result->Append(cd.op);
        return answer;
    }
};

class RunBevelCommandTest : public ::testing::Test
{
  protected:
    RunBevelCommandTest()
    {
        BevelProbe::calls = 0;
        BevelProbe::settings = BaseContainer();
        HostRegisterModelingCommand(ID_MODELING_BEVEL_TOOL, BevelProbe::Run);
        cd.doc = &doc;
        cd.op = mesh;
        cd.bc = &settings;
        cd.mode = MODELINGCOMMANDMODE::EDGESELECTION;
    }
    ~RunBevelCommandTest() override
    {
        HostRegisterModelingCommand(ID_MODELING_BEVEL_TOOL, nullptr);
        // Free takes a reference to a BaseObject pointer, to which a PolygonObject pointer cannot
        // bind, hence the local copy.
        BaseObject* op = mesh;
        BaseObject::Free(op);
    }

    BaseDocument doc;
    PolygonObject* mesh = PolygonObject::Alloc(4, 1);
    BaseContainer settings;
    ModelingCommandData cd;
};

} // namespace

TEST_F(RunBevelCommandTest, SetsTheBevelToolsKeys)
{
    const struct
    {
        const char* name;
        GeData offset; // nil: absent
        Float expected;
    } cases[] = {{"offset given", GeData(2.5), 2.5}, {"offset absent", GeData(), 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting empty keeps the keys written in the previous row from satisfying this one.
        settings = BaseContainer();
        if (!c.offset.IsNil())
            settings.SetData(BEVEL_OFFSET_INPUT, c.offset);
        ASSERT_TRUE(RunBevelCommand(cd));

        const BaseContainer& seen = BevelProbe::settings;
        for (const auto& [key, value] :
             {std::pair{1100, 0}, {1001, 0}, {1003, 0}, {1201, 0}, {1302, 1}})
        {
            ASSERT_NE(seen.GetDataPointer(key), nullptr) << key;
            EXPECT_EQ(seen.GetDataPointer(key)->GetType(), DA_LONG) << key;
            EXPECT_EQ(seen.GetInt32(key, -1), value) << key;
        }
        // Key 1002 carries the caller's offset, 2.5 or 0.0 if none was given; key 1202 is 1.0 in
        // both rows.
        for (const auto& [key, value] : {std::pair{1002, c.expected}, {1202, 1.0}})
        {
            ASSERT_NE(seen.GetDataPointer(key), nullptr) << key;
            EXPECT_EQ(seen.GetDataPointer(key)->GetType(), DA_REAL) << key;
            EXPECT_EQ(seen.GetFloat(key, -1.0), value) << key;
        }
        EXPECT_EQ(settings, seen) << "the keys are set in the caller's container";
    }
}

TEST_F(RunBevelCommandTest, PassesTheResultOnAndFreesTheResultArray)
{
    // With the probe unregistered the command still succeeds but the probe counts no call. Without
    // settings the answer is false and the command is not reached, which matters because the probe
    // dereferences cd.bc.
    const struct
    {
        const char* name;
        Bool registered, commandAnswer, withSettings;
        Int32 calls;
        Bool answer;
    } cases[] = {
        {"success", true, true, true, 1, true},
        {"failure", true, false, true, 1, false},
        {"the host's own bevel", false, true, true, 0, true},
        {"no settings", true, true, false, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BevelProbe::calls = 0;
        BevelProbe::answer = c.commandAnswer;
        HostRegisterModelingCommand(ID_MODELING_BEVEL_TOOL,
                                    c.registered ? BevelProbe::Run : nullptr);
        cd.bc = c.withSettings ? &settings : nullptr;
        // Counted before the array below is allocated, so in the row without settings a result
        // left over from earlier must be freed as well for the count to match.
        const Int64 live = HostLiveBlocks();
        cd.result = c.withSettings ? nullptr : AtomArray::Alloc();

        EXPECT_EQ(RunBevelCommand(cd), c.answer);
        EXPECT_EQ(BevelProbe::calls, c.calls);
        EXPECT_EQ(cd.result, nullptr);
        EXPECT_EQ(HostLiveBlocks(), live);
    }
    BevelProbe::answer = true;
}
