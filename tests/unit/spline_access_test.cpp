/*
 * Checks sampling a spline at a parameter that may lie outside 0 to 1, and finding the spline
 * behind a linked object. The wrapping is compared with a plain loop of whole steps, then
 * exercised through GetSplinePointWrapped with and without length data. The link tests share a
 * fixture whose document owns the objects inserted into it, while splines made outside a document
 * are freed by the test itself.
 */
#include "spline_through.h"

#include "corvella/spline_access.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

constexpr Float kInf = std::numeric_limits<Float>::infinity();
constexpr Float kNaN = std::numeric_limits<Float>::quiet_NaN();

// The caller owns the returned spline and either inserts it into a document or frees it.
SplineObject* MakeLinearSpline(const std::vector<Vector>& points)
{
    SplineObject* spline = AllocSplineThrough(points);
    spline->Message(MSG_UPDATE);
    return spline;
}

// Takes the pointer by value, so a SplineObject* converts to it. The caller's pointer is not reset
// and must not be used afterwards.
void FreeObject(BaseObject* op)
{
    BaseObject::Free(op);
}

// The wrap as "add 1 while below 0, then subtract 1 while above 1".
Float WrapByWholeSteps(Float t)
{
    while (t < 0.0)
        t += 1.0;
    // The comparison is strict, so 1.0 stays and 2.0 stops at 1.0, while -1.0 ends at 0.0 in the
    // loop above. Whole numbers thus end at different borders depending on their sign.
    while (t > 1.0)
        t -= 1.0;
    return t;
}

} // namespace

TEST(WrapUnitParameter, GivesTheSameDoubleAsWholeSteps)
{
    // The comparison is exact, so rounding counts too: -1e-20 plus 1 rounds to 1.0, and that is
    // the value required.
    for (Float t : {0.0, 0.5, 1.0, 2.0, 1.5, 3.25, -0.25, -1.0, -2.3, -3.7, -1e-20, 1.0 + 1e-15,
                    2.0000001, -0.9999999999999999, 7.000000000000001})
        EXPECT_EQ(WrapUnitParameter(t), WrapByWholeSteps(t)) << "t = " << t;
}

TEST(WrapUnitParameter, EndsForHugeAndNonFiniteValues)
{
    // The stepping loop is no reference here: at 1e17 neighbouring doubles are 16 apart, so taking
    // away 1 changes nothing and it would never end. Only the range is checked.
    for (Float t : {1e300, -1e300, 1e17, -1e17})
    {
        const Float wrapped = WrapUnitParameter(t);
        EXPECT_GE(wrapped, 0.0) << "t = " << t;
        EXPECT_LE(wrapped, 1.0) << "t = " << t;
    }
    for (Float t : {kInf, -kInf, kNaN})
        EXPECT_EQ(WrapUnitParameter(t), 0.0) << "t = " << t;
}

TEST(GetSplinePointWrapped, SamplesAtTheWrappedParameterInObjectSpace)
{
    SplineObject* spline = MakeLinearSpline({{0, 0, 0}, {4, 0, 0}});
    // Moves the object by 100 along x. The expected points stay between 0 and 4, so a result that
    // applied the matrix would fail.
    spline->SetMl(Matrix(Vector(100, 0, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
    // For example -0.25 wraps to 0.75, which is x = 3 on a line of length 4. 2.0 wraps to 1.0 and
    // so gives the end of the line, not its start.
    const struct
    {
        Float t;
        Float x;
    } cases[] = {{0.0, 0.0}, {1.0, 4.0},  {2.0, 4.0}, {-0.25, 3.0},
                 {0.5, 2.0}, {kInf, 0.0}, {kNaN, 0.0}};
    for (const auto& c : cases)
    {
        Vector point(-1.0);
        // The function returns a reference to the very vector it was given, so a call can be used
        // inside an expression.
        EXPECT_EQ(&GetSplinePointWrapped(point, spline, nullptr, c.t, 0), &point);
        EXPECT_EQ(point, Vector(c.x, 0, 0)) << "t = " << c.t;
    }
    Vector huge;
    GetSplinePointWrapped(huge, spline, nullptr, 1e300, 0);
    EXPECT_TRUE(huge.x >= 0.0 && huge.x <= 4.0);
    FreeObject(spline);
}

TEST(GetSplinePointWrapped, MapsUniformToNaturalWithLengthData)
{
    // Two spans of lengths 1 and 3: half the length lies at natural 2/3.
    SplineObject* spline = MakeLinearSpline({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
    SplineLengthData* length = SplineLengthData::Alloc();
    ASSERT_TRUE(length->Init(spline, 0, 0));
    Vector natural, uniform;
    GetSplinePointWrapped(natural, spline, nullptr, 0.5, 0);
    // -0.5 wraps to 0.5, half of the total length 4, so x = 2. Without length data the same 0.5 is
    // the natural parameter of the middle point, x = 1.
    GetSplinePointWrapped(uniform, spline, length, -0.5, 0);
    EXPECT_EQ(natural, Vector(1, 0, 0));
    EXPECT_NEAR(uniform.x, 2.0, 1e-9);
    SplineLengthData::Free(length);
    FreeObject(spline);
}

// The document owns spline_ once it is inserted, so the tests free neither it nor the other
// objects they insert.
class GetSplineFromLinkTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        spline_ = MakeLinearSpline({{0, 0, 0}, {1, 0, 0}});
        doc_.InsertObject(spline_, nullptr, nullptr);
    }

    // The instance belongs to no document yet; the caller has to insert it.
    BaseObject* MakeInstanceOf(BaseObject* target)
    {
        BaseObject* instance = BaseObject::Alloc(Oinstance);
        instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, target);
        return instance;
    }

    BaseDocument doc_;
    SplineObject* spline_ = nullptr;
};

TEST_F(GetSplineFromLinkTest, ASplineWithPointsIsItself)
{
    EXPECT_EQ(GetSplineFromLink(&doc_, spline_, false), spline_);
    EXPECT_EQ(GetSplineFromLink(&doc_, spline_, true), spline_);
    // A spline given directly needs no link resolved, so it is found even without a document.
    EXPECT_EQ(GetSplineFromLink(nullptr, spline_, false), spline_);
}

TEST_F(GetSplineFromLinkTest, ANullWhoseFirstChildIsAnInstanceResolvesToTheLink)
{
    BaseObject* null = BaseObject::Alloc(Onull);
    doc_.InsertObject(null, nullptr, nullptr);
    doc_.InsertObject(MakeInstanceOf(spline_), null, nullptr);
    EXPECT_EQ(GetSplineFromLink(&doc_, null, false), spline_);
    EXPECT_EQ(GetSplineFromLink(&doc_, null, true), spline_);
    // The link can only be followed through a document, so the same chain gives nothing without
    // one.
    EXPECT_EQ(GetSplineFromLink(nullptr, null, false), nullptr);
}

TEST_F(GetSplineFromLinkTest, UnresolvableObjectsGiveNull)
{
    BaseObject* instance = MakeInstanceOf(spline_);
    BaseObject* emptyNull = BaseObject::Alloc(Onull);
    BaseObject* polygon = PolygonObject::Alloc(3, 1);
    BaseObject* pointless = SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    BaseObject* nullWithSpline = BaseObject::Alloc(Onull);
    // The chain runs from instance to null to spline. The reverse order, a null holding an
    // instance, does resolve, so the order of the steps matters and not just their number.
    BaseObject* instanceOfNull = MakeInstanceOf(nullWithSpline);
    for (BaseObject* op : {instance, emptyNull, polygon, pointless, nullWithSpline, instanceOfNull})
        doc_.InsertObject(op, nullptr, nullptr);
    doc_.InsertObject(MakeLinearSpline({{0, 0, 0}, {1, 0, 0}}), nullWithSpline, nullptr);

    // This instance links to a usable spline; the missing document alone makes it fail.
    EXPECT_EQ(GetSplineFromLink(nullptr, instance, false), nullptr);
    EXPECT_EQ(GetSplineFromLink(&doc_, emptyNull, false), nullptr);
    EXPECT_EQ(GetSplineFromLink(&doc_, polygon, false), nullptr);
    EXPECT_EQ(GetSplineFromLink(&doc_, pointless, false), nullptr);
    EXPECT_EQ(GetSplineFromLink(&doc_, instanceOfNull, false), nullptr); // one level of each kind
    EXPECT_EQ(GetSplineFromLink(&doc_, nullptr, false), nullptr);
    // The real form asks the object itself, points or not.
    EXPECT_EQ(GetSplineFromLink(&doc_, pointless, true), pointless);
}
