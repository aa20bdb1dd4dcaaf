// The stand-in host's draw pass over a document: which objects it draws and where, and the
// handles it detects, highlights and drags.
#include "host_ptrs.h"
#include "stand_in_objects.h"
#include "vector_near.h"
#include "view_scenes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr Int32 kHandleObject = 1999201;
constexpr Int32 kHandlePosition = 1000; // Vector, object space

struct MoveRecord
{
    Vector mouse;
    Int32 hit = -1, qualifier = -1;
    Bool hadUndo = false;
    Vector handleSeen; // the handle record when the move came
};

struct HandleLog
{
    std::vector<Int32> passes;
    std::vector<Int32> detectQualifiers;
    std::vector<MoveRecord> moves;
} g_handles;

// Keeps the global position of one handle, refreshed by each handle pass, and moves it along
// the global x axis under the mouse.
class HandleObject : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<HandleObject>(); }

    Int32 Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh) override
    {
        g_handles.passes.push_back(drawpass);
        if (drawpass != DRAWPASS_HANDLES)
            return DRAWRESULT_SKIP;
        handle_ = bh->GetMg() * op->GetDataInstance()->GetVector(kHandlePosition);
        bd->SetMatrix_Matrix(op, Matrix());
        bd->SetPen(op->GetHighlightHandle(bd) == 0 ? GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE)
                                                   : Vector(1, 1, 1));
        bd->DrawHandle(handle_, DRAWHANDLE::BIG, 2048);
        return DRAWRESULT_OK;
    }
    Int32 DetectHandle(BaseObject*, BaseDraw* bd, Int32 x, Int32 y, Int32 qualifier) override
    {
        g_handles.detectQualifiers.push_back(qualifier);
        return bd->PointInRange(handle_, x, y) ? 0 : -1;
    }
    Bool MoveHandle(BaseObject* op, BaseObject* undo, const Vector& mouse, Int32 hit,
                    Int32 qualifier, BaseDraw* bd) override
    {
        g_handles.moves.push_back({mouse, hit, qualifier, undo != nullptr, handle_});
        const Vector moved = bd->ProjectPointOnLine(handle_, Vector(1, 0, 0), mouse.x, mouse.y);
        op->GetDataInstance()->SetVector(kHandlePosition, InvertMatrix(op->GetMg()) * moved);
        return true;
    }

  private:
    Vector handle_;
};

class ViewportHandleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kHandleObject, "handle", 0, HandleObject::Alloc));
        g_handles = {};
        object = BaseObject::Alloc(kHandleObject);
        ASSERT_NE(object, nullptr);
        object->SetMg(Translation(Vector(10, 0, 0)));
        doc->InsertObject(object, nullptr, nullptr);
        doc->SetActiveObject(object);
        // Scale 2 around the origin: the handle at global (10, 0, 0) shows at (180, 100).
        ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 2.0));
    }
    void TearDown() override
    {
        doc.reset();
        ClearPluginRegistry();
    }

    Vector HandlePosition() const
    {
        return object->GetMg() * object->GetDataInstance()->GetVector(kHandlePosition);
    }

    DocumentPtr doc{BaseDocument::Alloc()};
    BaseDraw bd{320, 200};
    BaseObject* object = nullptr;

  private:
    TestObjectTypes types_{"Ohandle"};
};

} // namespace

TEST_F(ViewportHandleTest, TheDrawPassCallsBothPassesForVisibleObjects)
{
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(g_handles.passes, (std::vector<Int32>{DRAWPASS_OBJECT, DRAWPASS_HANDLES}));
    EXPECT_EQ(bd.GetFrame().GetPixel(180, 100), PackColor(Vector(1, 1, 1)));
    ASSERT_FALSE(bd.GetDrawLog().empty());
    EXPECT_EQ(bd.GetDrawLog().back().kind, DrawCall::HANDLE);

    g_handles = {};
    object->SetEditorMode(MODE_OFF);
    HostDrawDocument(doc.get(), &bd);
    EXPECT_TRUE(g_handles.passes.empty());
    EXPECT_TRUE(bd.GetDrawLog().empty());
}

TEST_F(ViewportHandleTest, DetectionBecomesTheHighlight)
{
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(object->GetHighlightHandle(&bd), -1);
    EXPECT_EQ(HostDetectHandle(doc.get(), &bd, object, 185, 104, QUALIFIER_NONE), 0);
    EXPECT_EQ(object->GetHighlightHandle(&bd), 0);
    EXPECT_EQ(object->GetHighlightHandle(nullptr), -1);
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(bd.GetFrame().GetPixel(180, 100),
              PackColor(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE)));

    EXPECT_EQ(HostDetectHandle(doc.get(), &bd, object, 191, 100, QUALIFIER_NONE), -1);
    EXPECT_EQ(object->GetHighlightHandle(&bd), -1);
    EXPECT_EQ(HostDetectHandle(doc.get(), nullptr, object, 180, 100, QUALIFIER_NONE), -1);
    EXPECT_EQ(HostDetectHandle(nullptr, &bd, object, 180, 100, QUALIFIER_NONE), -1)
        << "not in that document";
}

TEST_F(ViewportHandleTest, DragMovesTheHandleUnderTheMouse)
{
    ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 183, 100, 223, 108, QUALIFIER_NONE, 4));
    ASSERT_EQ(g_handles.moves.size(), 4u);
    Vector expectedSeen(10, 0, 0);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const MoveRecord& move = g_handles.moves[i];
        EXPECT_TRUE(Near(move.mouse, Vector(183 + 10.0 * (i + 1), 100 + 2.0 * (i + 1), 0), 1e-12));
        EXPECT_EQ(move.hit, 0);
        EXPECT_TRUE(move.hadUndo);
        EXPECT_TRUE(Near(move.handleSeen, expectedSeen, 1e-9))
            << "the handle pass ran before this move";
        expectedSeen = Vector((move.mouse.x - 160) / 2.0, 0, 0);
    }
    EXPECT_TRUE(Near(HandlePosition(), Vector(31.5, 0, 0), 1e-9));
    EXPECT_EQ(object->GetHighlightHandle(&bd), 0);
    EXPECT_EQ(bd.GetFrame().GetPixel(223, 100),
              PackColor(GetViewColor(VIEWCOLOR_HIGHLIGHTED_HANDLE)));
}

TEST_F(ViewportHandleTest, AMouseLeavingForTheFarEndOfThePixelRangeMovesInAStraightLine)
{
    ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 180, 100, 2147483647, -2147483647 - 1,
                               QUALIFIER_NONE, 2));
    ASSERT_EQ(g_handles.moves.size(), 2u);
    EXPECT_EQ(g_handles.moves[0].mouse,
              Vector(180 + (2147483647.0 - 180) / 2, 100 + (-2147483648.0 - 100) / 2, 0));
    EXPECT_EQ(g_handles.moves[1].mouse, Vector(2147483647.0, -2147483648.0, 0));
}

TEST_F(ViewportHandleTest, DragPassesTheQualifierOn)
{
    const Int32 qualifiers[] = {QUALIFIER_NONE, QUALIFIER_SHIFT, QUALIFIER_CTRL,
                                QUALIFIER_SHIFT | QUALIFIER_CTRL};
    for (const Int32 qualifier : qualifiers)
    {
        SCOPED_TRACE(qualifier);
        g_handles = {};
        ASSERT_TRUE(HostDragHandle(doc.get(), &bd, object, 180, 100, 170, 100, qualifier, 2));
        EXPECT_EQ(g_handles.detectQualifiers, std::vector<Int32>{qualifier});
        ASSERT_EQ(g_handles.moves.size(), 2u);
        EXPECT_EQ(g_handles.moves[0].qualifier, qualifier);
        EXPECT_EQ(g_handles.moves[1].qualifier, qualifier);
        object->GetDataInstance()->SetVector(kHandlePosition, Vector());
    }
}

TEST_F(ViewportHandleTest, DragWithoutAHitOrWithBadInputMovesNothing)
{
    struct Case
    {
        const char* name;
        Bool withView, withObject;
        Int32 x0, steps;
        size_t detections;
    } const cases[] = {
        {"missed", true, true, 100, 3, 1},
        {"no steps", true, true, 180, 0, 0},
        {"too many steps", true, true, 180, kMaxDragSteps + 1, 0},
        {"no view", false, true, 180, 2, 0},
        {"no object", true, false, 180, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_handles = {};
        EXPECT_FALSE(HostDragHandle(doc.get(), c.withView ? &bd : nullptr,
                                    c.withObject ? object : nullptr, c.x0, 100, c.x0 + 40, 100,
                                    QUALIFIER_NONE, c.steps));
        EXPECT_EQ(g_handles.detectQualifiers.size(), c.detections);
        EXPECT_TRUE(g_handles.moves.empty());
        EXPECT_EQ(object->GetHighlightHandle(&bd), -1);
        EXPECT_EQ(HandlePosition(), Vector(10, 0, 0));
    }
}

namespace
{

constexpr Int32 kSquareGenerator = 1999202;
const Vector kBlue(0, 0, 1);

void SetDisplayColor(BaseObject* op, const Vector& color)
{
    ObjectColorProperties props;
    props.usecolor = 2;
    props.color = color;
    op->SetColorProperties(&props);
}

// A generator whose cache, a blue square of half side 20, stands for its inputs.
class SquareGenerator : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<SquareGenerator>(); }
    BaseObject* GetVirtualObjects(BaseObject*, HierarchyHelp*) override
    {
        PolygonObject* cache = Square(20, Matrix()).release();
        SetDisplayColor(cache, kBlue);
        return cache;
    }
};

// Front view, 2 pixels per unit: the origin shows at (160, 100).
class ViewportDrawPassTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(types_.IsReady());
        ASSERT_TRUE(types_.Register(kSquareGenerator, "square", OBJECT_GENERATOR | OBJECT_INPUT,
                                    SquareGenerator::Alloc));
        ASSERT_TRUE(bd.SetOrthographic(PROJECTION_FRONT, Vector(), 2.0));
    }
    void TearDown() override { ClearPluginRegistry(); }

    // A red square of half side 40 under parent (null: top level).
    BaseObject* AddRedSquare(BaseDocument* doc, BaseObject* parent)
    {
        PolygonObject* square = Square(40, Matrix()).release();
        SetDisplayColor(square, kRed);
        doc->InsertObject(square, parent, nullptr);
        return square;
    }
    // The dominant channel at pixel (x, y): 'r', 'g', 'b', or '-' for the background.
    char Shows(Int32 x, Int32 y) const
    {
        const UInt32 pixel = bd.GetFrame().GetPixel(x, y);
        if (pixel == PackColor(GetViewColor(VIEWCOLOR_BACKGROUND)))
            return '-';
        const Vector c = UnpackColor(pixel);
        return c.x > c.y && c.x > c.z ? 'r' : (c.z > c.x && c.z > c.y ? 'b' : 'g');
    }

    BaseDraw bd{320, 200};

  private:
    TestObjectTypes types_{"Osquare"};
};

} // namespace

TEST_F(ViewportDrawPassTest, DrawsWhatIsVisible)
{
    struct Case
    {
        const char* name;
        std::function<void(BaseDocument*, BaseObject* parent, BaseObject* square)> change;
        char shows;
    } const cases[] = {
        {"visible", [](BaseDocument*, BaseObject*, BaseObject*) {}, 'r'},
        {"hidden", [](BaseDocument*, BaseObject*, BaseObject* sq) { sq->SetEditorMode(MODE_OFF); },
         '-'},
        {"under a hidden parent",
         [](BaseDocument*, BaseObject* p, BaseObject*) { p->SetEditorMode(MODE_OFF); }, '-'},
        {"shown under a hidden parent",
         [](BaseDocument*, BaseObject* p, BaseObject* sq)
         {
             p->SetEditorMode(MODE_OFF);
             sq->SetEditorMode(MODE_ON);
         },
         'r'},
        {"on a hidden layer",
         [](BaseDocument* doc, BaseObject*, BaseObject* sq)
         {
             LayerObject* layer = doc->AddLayer("hidden");
             LayerData data = layer->GetRawData();
             data.view = false;
             layer->SetLayerData(data);
             sq->SetLayerObject(layer);
         },
         '-'},
        {"on a shown layer",
         [](BaseDocument* doc, BaseObject*, BaseObject* sq)
         { sq->SetLayerObject(doc->AddLayer("shown")); },
         'r'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocumentPtr doc(BaseDocument::Alloc());
        BaseObject* parent = BaseObject::Alloc(Onull);
        doc->InsertObject(parent, nullptr, nullptr);
        BaseObject* square = AddRedSquare(doc.get(), parent);
        c.change(doc.get(), parent, square);
        HostDrawDocument(doc.get(), &bd);
        EXPECT_EQ(Shows(160, 100), c.shows);
    }
}

TEST_F(ViewportDrawPassTest, AnInstanceShowsItsLinkInItsPlace)
{
    DocumentPtr doc(BaseDocument::Alloc());
    BaseObject* square = AddRedSquare(doc.get(), nullptr);
    square->SetEditorMode(MODE_OFF);
    BaseObject* instance = BaseObject::Alloc(Oinstance);
    instance->GetDataInstance()->SetLink(INSTANCEOBJECT_LINK, square);
    instance->SetMg(Translation(Vector(50, 0, 0)));
    doc->InsertObject(instance, nullptr, nullptr);
    HostDrawDocument(doc.get(), &bd);
    EXPECT_EQ(Shows(160, 100), '-');
    EXPECT_EQ(Shows(260, 100), 'r');
}

TEST_F(ViewportDrawPassTest, AWorkingGeneratorShowsItsCacheForItsInputs)
{
    struct Case
    {
        const char* name;
        std::function<void(BaseDocument*, BaseObject* generator)> change;
        char centre, rim; // rim: inside the red input, outside the blue cache
    } const cases[] = {
        {"working", [](BaseDocument*, BaseObject*) {}, 'b', '-'},
        {"disabled", [](BaseDocument*, BaseObject* g) { g->SetDeformMode(false); }, 'r', 'r'},
        {"on a layer without generators",
         [](BaseDocument* doc, BaseObject* g)
         {
             LayerObject* layer = doc->AddLayer("no generators");
             LayerData data = layer->GetRawData();
             data.generators = false;
             layer->SetLayerData(data);
             g->SetLayerObject(layer);
         },
         'r', 'r'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DocumentPtr doc(BaseDocument::Alloc());
        BaseObject* generator = BaseObject::Alloc(kSquareGenerator);
        ASSERT_NE(generator, nullptr);
        doc->InsertObject(generator, nullptr, nullptr);
        AddRedSquare(doc.get(), generator);
        SplineObject* spline = SplineObject::Alloc(2, SPLINETYPE::LINEAR);
        spline->GetPointW()[0] = Vector(-60, 30, 0);
        spline->GetPointW()[1] = Vector(60, 30, 0);
        doc->InsertObject(spline, generator, nullptr);
        HostEvaluateDocument(doc.get());
        c.change(doc.get(), generator);
        HostEvaluateDocument(doc.get());
        HostDrawDocument(doc.get(), &bd);
        EXPECT_EQ(Shows(160, 100), c.centre);
        EXPECT_EQ(Shows(220, 100), c.rim);
        EXPECT_EQ(bd.GetFrame().GetPixel(280, 40), PackColor(GetViewColor(VIEWCOLOR_SPLINE)))
            << "inputs' splines show";
    }
}
