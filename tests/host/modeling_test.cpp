// Modelling commands: dispatch by command id to the registered or the host's own handler,
// and the log of requests.
#include "host/host.h"

#include <gtest/gtest.h>

namespace
{

constexpr Int32 kTestCommand = 1999301;
constexpr Int32 kShiftKey = 1;

// ShiftPoints is a free function, so it leaves what it was called with in this global for the
// tests to read. SetUp resets it, as it would otherwise carry over from one test to the next.
struct Seen
{
    Int32 calls = 0;
    MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL;
    BaseDocument* doc = nullptr;
} g_seen;

// Moves every point of a polygon object by the container's Float under kShiftKey along x;
// fails for any other object.
Bool ShiftPoints(ModelingCommandData& data)
{
    // Recorded before any check, so that a call which then fails still counts as one.
    ++g_seen.calls;
    g_seen.mode = data.mode;
    g_seen.doc = data.doc;
    // The object is used without a null check: the host turns down a request without an object
    // before it gets here, as the "no object" case with 0 calls shows.
    if (data.op->GetType() != Opolygon || !data.bc)
        return false;
    auto* mesh = static_cast<PolygonObject*>(data.op);
    for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
        mesh->GetPointW()[i].x += data.bc->GetFloat(kShiftKey);
    // The handler allocates the result and the sender frees it. On the failing path above it is
    // never set, so it stays null.
    data.result = AtomArray::Alloc();
    data.result->Append(mesh);
    return true;
}

class ModelingCommandTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_seen = {};
        HostRegisterModelingCommand(kTestCommand, ShiftPoints);
    }
    void TearDown() override
    {
        // Registration is global to the host, so the handler is taken out again before another
        // test runs.
        HostRegisterModelingCommand(kTestCommand, nullptr);
        BaseObject::Free(object);
        BaseDocument::Free(doc);
    }

    // The test framework builds a new fixture for each test, so these initializers give every test
    // its own document and object, which TearDown frees.
    BaseDocument* doc = BaseDocument::Alloc();
    BaseObject* object = PolygonObject::Alloc(2, 0);
};

} // namespace

TEST_F(ModelingCommandTest, RunsTheRegisteredCommand)
{
    BaseContainer settings;
    settings.SetFloat(kShiftKey, 2.5);
    ModelingCommandData cd;
    cd.doc = doc;
    cd.op = object;
    cd.bc = &settings;
    cd.mode = MODELINGCOMMANDMODE::EDGESELECTION;
    EXPECT_TRUE(SendModelingCommand(kTestCommand, cd));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.mode, MODELINGCOMMANDMODE::EDGESELECTION);
    EXPECT_EQ(g_seen.doc, doc);
    // The points start at the origin, so after one shift x is the setting itself.
    EXPECT_EQ(static_cast<PolygonObject*>(object)->GetPointR()[1].x, 2.5);
    ASSERT_NE(cd.result, nullptr);
    EXPECT_EQ(cd.result->GetIndex(0), object);
    AtomArray::Free(cd.result);
    // Free also resets the pointer it is given, so the command data can be used again.
    EXPECT_EQ(cd.result, nullptr);
}

TEST_F(ModelingCommandTest, FailsForUnknownCommandsMissingObjectsAndTheCommandsOwnFailure)
{
    // A null object is a real object of another type, so it passes the host's check and is refused
    // by the handler itself, with one call counted. The other two cases never reach the handler.
    BaseObject* null = BaseObject::Alloc(Onull);
    BaseContainer settings;
    struct Case
    {
        const char* name;
        Int32 command;
        BaseObject* op;
        Int32 calls;
    } const cases[] = {
        {"unknown command", kTestCommand + 1, object, 0},
        {"no object", kTestCommand, nullptr, 0},
        {"the command's failure", kTestCommand, null, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the calls are counted per case.
        g_seen = {};
        ModelingCommandData cd;
        cd.doc = doc;
        cd.op = c.op;
        cd.bc = &settings;
        EXPECT_FALSE(SendModelingCommand(c.command, cd));
        EXPECT_EQ(g_seen.calls, c.calls);
        EXPECT_EQ(cd.result, nullptr);
    }
    BaseObject::Free(null);

    HostRegisterModelingCommand(kTestCommand, nullptr);
    ModelingCommandData cd;
    cd.op = object;
    EXPECT_FALSE(SendModelingCommand(kTestCommand, cd)) << "a removed command is unknown";
}

TEST_F(ModelingCommandTest, LogsEveryRequestWithItsModeAndAContainerCopy)
{
    HostClearModelingCommandLog();
    BaseContainer settings;
    settings.SetFloat(kShiftKey, 1.0);
    ModelingCommandData withSettings;
    withSettings.op = object;
    withSettings.bc = &settings;
    withSettings.mode = MODELINGCOMMANDMODE::POLYGONSELECTION;
    SendModelingCommand(kTestCommand, withSettings);
    // Changed after the request was sent. The log must still show 1.0, which it can only do by
    // keeping a copy of the container and not the pointer.
    settings.SetFloat(kShiftKey, 7.0);
    // Has neither object nor settings, and is sent with an unregistered id, so it fails but must
    // be logged all the same.
    ModelingCommandData bare;
    SendModelingCommand(kTestCommand + 1, bare);

    const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
    ASSERT_EQ(log.size(), 2u) << "unknown commands and requests without object count too";
    EXPECT_EQ(log[0].command, kTestCommand);
    EXPECT_EQ(log[0].mode, MODELINGCOMMANDMODE::POLYGONSELECTION);
    EXPECT_TRUE(log[0].hasSettings);
    EXPECT_EQ(log[0].settings.GetFloat(kShiftKey), 1.0) << "the container as it was sent";
    EXPECT_EQ(log[1].command, kTestCommand + 1);
    EXPECT_FALSE(log[1].hasSettings);
    HostClearModelingCommandLog();
    EXPECT_TRUE(HostModelingCommandLog().empty());
}

TEST_F(ModelingCommandTest, ARegisteredCommandStandsInForTheHostsOwnUntilRemoved)
{
    // An id that the host handles itself, so a registered handler has something to take the place
    // of.
    constexpr Int32 kOptimize = 227;
    PolygonObject* mesh = static_cast<PolygonObject*>(object);
    BaseContainer settings;
    settings.SetFloat(kShiftKey, 1.0);
    settings.SetBool(2077, true); // merge points: both points lie at the origin
    ModelingCommandData cd;
    cd.op = object;
    cd.bc = &settings;

    HostRegisterModelingCommand(kOptimize, ShiftPoints);
    EXPECT_TRUE(SendModelingCommand(kOptimize, cd));
    EXPECT_EQ(g_seen.calls, 1);
    // The handler only shifts points. Had the host's own command run as well, the two coinciding
    // points would have been merged by now.
    EXPECT_EQ(mesh->GetPointCount(), 2);
    // Frees the handler's result before the same command data goes out a second time.
    AtomArray::Free(cd.result);

    HostRegisterModelingCommand(kOptimize, nullptr);
    EXPECT_TRUE(SendModelingCommand(kOptimize, cd));
    // Still 1: after the removal the request went to the host's own command and not to
    // ShiftPoints.
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(mesh->GetPointCount(), 1) << "the host's optimize merged them";
}
