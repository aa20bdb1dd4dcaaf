// The drawing helpers: the bitmap font, labels, display colours, and whether an object shows
// in the editor and works as a generator.
#include "main/draw_helpers.h"

#include "host/host.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{

using Pixel = std::pair<Int32, Int32>;

const Vector kWhite(1, 1, 1);

// The pixels a glyph sets when drawn at (x, y), from its rows as the font table gives them.
std::set<Pixel> GlyphPixels(const std::vector<UChar>& rows, Int32 x, Int32 y)
{
    std::set<Pixel> pixels;
    // The top bit of a row byte is the leftmost pixel: for k = 0 the mask is 0x80, for k = 4 it is
    // 0x08, and the three lowest bits are ignored. Row 0 is the top of the glyph, so y grows
    // downward.
    for (Int32 r = 0; r < static_cast<Int32>(rows.size()); ++r)
        for (Int32 k = 0; k < 5; ++k)
            if (rows[static_cast<size_t>(r)] & (0x80 >> k))
                pixels.insert({x + k, y + r});
    return pixels;
}

const std::vector<UChar> kGlyphA = {0x00, 0x70, 0x88, 0x88, 0x88, 0xF8, 0x88, 0x88};
const std::vector<UChar> kGlyph1 = {0x00, 0x20, 0x60, 0x20, 0x20, 0x20, 0x20, 0x20};
// Expected for the slash and for the backslash alike.
const std::vector<UChar> kGlyphSlash = {0x00, 0x08, 0x08, 0x10, 0x20, 0x40, 0x80, 0x80};

// Copies the matching calls in the order they were logged, so the result stays valid when the view
// draws again.
std::vector<DrawCall> CallsOfKind(const BaseDraw& bd, DrawCall::Kind kind)
{
    std::vector<DrawCall> calls;
    for (const DrawCall& call : bd.GetDrawLog())
        if (call.kind == kind)
            calls.push_back(call);
    return calls;
}

// The view positions of the 2D points drawn, as pixels.
std::set<Pixel> PointPixels(const BaseDraw& bd)
{
    // A set drops repeats, so a test that must notice a point drawn twice has to compare the size
    // of the log as well.
    std::set<Pixel> pixels;
    for (const DrawCall& call : CallsOfKind(bd, DrawCall::POINT_2D))
        pixels.insert({static_cast<Int32>(call.a.x), static_cast<Int32>(call.a.y)});
    return pixels;
}

// The frame's pixels in that colour.
std::set<Pixel> FramePixels(const BaseDraw& bd, const Vector& color)
{
    // Reads the finished frame instead of the log, so a pixel painted over later counts for its
    // last colour only.
    std::set<Pixel> pixels;
    for (Int32 y = 0; y < bd.GetHeight(); ++y)
        for (Int32 x = 0; x < bd.GetWidth(); ++x)
            if (bd.GetFrame().GetPixel(x, y) == PackColor(color))
                pixels.insert({x, y});
    return pixels;
}

// The first set is taken by value, so the insertion works on a copy and the caller's set stays as
// it was.
std::set<Pixel> Union(std::set<Pixel> a, const std::set<Pixel>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

} // namespace

TEST(DrawText2D, DrawsGlyphsAndTheHyphenAndAdvancesSixPixelsPerCharacter)
{
    BaseDraw bd(64, 48);
    bd.SetPen(kWhite);
    // The depth of 0.5 has to come back unchanged in the position and reach both ends of the
    // hyphen's line.
    Vector pos(10, 20, 0.5);
    DrawText2D("A-1", pos, &bd);

    // Three characters of six pixels each: 10 + 3 * 6 = 28.
    EXPECT_EQ(pos.x, 28);
    EXPECT_EQ(pos.y, 20);
    EXPECT_EQ(pos.z, 0.5);
    // The cells start at x 10, 16 and 22. The middle one holds the hyphen, which is a line and so
    // is missing from the points.
    const std::set<Pixel> glyphs =
        Union(GlyphPixels(kGlyphA, 10, 20), GlyphPixels(kGlyph1, 22, 20));
    EXPECT_EQ(PointPixels(bd), glyphs);
    const std::vector<DrawCall> lines = CallsOfKind(bd, DrawCall::LINE_2D);
    ASSERT_EQ(lines.size(), 1u);
    // The hyphen's cell starts at x 16; its line runs from one to three pixels into the cell, on
    // row 20 + 3.
    EXPECT_EQ(lines[0].a, Vector(17, 23, 0.5));
    EXPECT_EQ(lines[0].b, Vector(19, 23, 0.5));
    // The one pen call is the test's own, made before the text was drawn.
    EXPECT_EQ(CallsOfKind(bd, DrawCall::SET_PEN).size(), 1u) << "the text keeps the pen";
    // A 2D line paints both of its end pixels, so 17 to 19 makes three.
    EXPECT_EQ(FramePixels(bd, kWhite), Union(glyphs, {{17, 23}, {18, 23}, {19, 23}}));
}

TEST(DrawText2D, CharactersWithoutGlyphsOnlyAdvance)
{
    // In "z1" the z draws nothing but still takes its cell, so the 1 starts at x 6. The last text
    // has characters from below the digits and from above the letters in code order, to reach past
    // both ends of the range that has glyphs.
    const struct
    {
        const char* text;
        std::set<Pixel> points; // drawn at (0, 0)
    } cases[] = {
        {"", {}},
        {".", {{3, 7}}},
        {" ", {}},
        {"a", {}},
        {"z1", GlyphPixels(kGlyph1, 6, 0)},
        {"/", GlyphPixels(kGlyphSlash, 0, 0)},
        {"\\", GlyphPixels(kGlyphSlash, 0, 0)},
        {"!{~", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        BaseDraw bd(64, 48);
        Vector pos;
        const String text(c.text);
        DrawText2D(text, pos, &bd);
        // This also covers the empty text, which must leave the position at 0.
        EXPECT_EQ(pos.x, 6 * text.GetLength());
        EXPECT_EQ(PointPixels(bd), c.points);
        EXPECT_TRUE(CallsOfKind(bd, DrawCall::LINE_2D).empty());
    }
}

TEST(DrawText2D, EveryGlyphStaysInsideItsCell)
{
    // The hyphen is left out because it is drawn as a line, which PointPixels does not see.
    const String glyphs("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[/]");
    for (Int32 i = 0; i < glyphs.GetLength(); ++i)
    {
        SCOPED_TRACE(i);
        BaseDraw bd(64, 48);
        Vector pos(10, 20, 0);
        DrawText2D(glyphs.SubStr(i, 1), pos, &bd);
        const std::set<Pixel> points = PointPixels(bd);
        // Without this check a glyph that draws nothing would pass, since the loop over its points
        // would have nothing to test.
        EXPECT_FALSE(points.empty());
        for (const Pixel& p : points)
        {
            // A glyph is five pixels wide in a step of six, which leaves one free column before
            // the next character; it is eight rows high.
            EXPECT_TRUE(p.first >= 10 && p.first < 15) << p.first;
            EXPECT_TRUE(p.second >= 20 && p.second < 28) << p.second;
        }
    }
}

TEST(DrawText2D, AdvancesWithoutAView)
{
    // With no view to draw on, the position still moves by two characters, 1 + 2 * 6 = 13, so
    // callers can measure a text this way.
    Vector pos(1, 2, 3);
    DrawText2D("AB", pos, nullptr);
    EXPECT_EQ(pos, Vector(13, 2, 3));
}

TEST(DrawLabel, FillsABoxAndDrawsTheTextOnIt)
{
    const Vector box(0, 0, 1), ink(1, 1, 0);
    // The right edge is 10 + 6 * length + 3, which gives 13, 19 and 25. The text starts two pixels
    // right of the box corner and one below it, at (12, 21); the dot of "1." is in the cell at x
    // 18, so its pixel is (18 + 3, 21 + 7).
    const struct
    {
        const char* text;
        Float right; // of the box lines, drawn from x 10
        std::set<Pixel> points;
    } cases[] = {
        {"", 13, {}},
        {"A", 19, GlyphPixels(kGlyphA, 12, 21)},
        {"1.", 25, Union(GlyphPixels(kGlyph1, 12, 21), {{21, 28}})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        BaseDraw bd(64, 48);
        const Vector pos(10, 20, 0);
        DrawLabel(c.text, pos, ink, box, &bd);

        const std::vector<DrawCall>& log = bd.GetDrawLog();
        // One pen, eleven box lines and a second pen come before any text. This has to be an
        // ASSERT, because the lines below index the log up to 12.
        ASSERT_GE(log.size(), 13u);
        EXPECT_EQ(log[0].kind, DrawCall::SET_PEN);
        EXPECT_EQ(log[0].color, box);
        // The box covers rows 20 to 30 and the text rows 21 to 28, so one row stays free above the
        // text and two below it. The box must be drawn first, or it would cover the letters.
        for (Int32 k = 0; k < 11; ++k)
        {
            EXPECT_EQ(log[1 + k].kind, DrawCall::LINE_2D);
            EXPECT_EQ(log[1 + k].a, Vector(10, 20 + k, 0));
            EXPECT_EQ(log[1 + k].b, Vector(c.right, 20 + k, 0));
        }
        EXPECT_EQ(log[12].kind, DrawCall::SET_PEN);
        EXPECT_EQ(log[12].color, ink);
        EXPECT_EQ(PointPixels(bd), c.points);
        // With the log exactly this long, no point is drawn twice and no further call slips in.
        EXPECT_EQ(log.size(), 13 + c.points.size());
        EXPECT_EQ(FramePixels(bd, ink), c.points);
        // Both ends of a line are painted, hence the + 1: for "A" that is 10 columns by 11 rows,
        // 110 pixels, less those the letter has painted over.
        const size_t boxPixels = static_cast<size_t>(c.right - 10 + 1) * 11;
        EXPECT_EQ(FramePixels(bd, box).size(), boxPixels - c.points.size());
    }
}

TEST(ObjectColor, SetAndReadBack)
{
    const Vector grey(0.6, 0.6, 0.6), teal(0.1, 0.5, 0.5);
    // Red below zero is the signal to switch the colour off: mode 0 and black are stored, and
    // reading then gives the grey. Black itself has a red of exactly 0, so it counts as a colour
    // and keeps mode 2.
    const struct
    {
        const char* name;
        Vector set;
        Int32 mode;
        Vector stored, read;
    } cases[] = {
        {"a colour", teal, 2, teal, teal},
        {"black", Vector(0, 0, 0), 2, Vector(0, 0, 0), Vector(0, 0, 0)},
        {"negative red switches it off", Vector(-1, 0, 0), 0, Vector(0, 0, 0), grey},
        {"negative red whatever the rest", Vector(-0.5, 0.7, 0.7), 0, Vector(0, 0, 0), grey},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BaseObject* op = BaseObject::Alloc(Onull);
        // The object starts with another mode, another colour and x-ray on, so each property that
        // SetObjectColor failed to write would show.
        ObjectColorProperties before;
        before.usecolor = 1;
        before.color = Vector(0.9, 0.1, 0.1);
        before.xray = true;
        op->SetColorProperties(&before);

        SetObjectColor(op, c.set);
        ObjectColorProperties props;
        op->GetColorProperties(&props);
        EXPECT_EQ(props.usecolor, c.mode);
        EXPECT_EQ(props.color, c.stored);
        EXPECT_FALSE(props.xray);
        EXPECT_EQ(GetObjectColor(op), c.read);
        BaseObject::Free(op);
    }
}

TEST(ObjectColor, AutomaticColourIsUsedAndNoObjectReadsGrey)
{
    BaseObject* op = BaseObject::Alloc(Onull);
    // A fresh object has no colour of its own switched on, so it reads as grey.
    EXPECT_EQ(GetObjectColor(op), Vector(0.6, 0.6, 0.6));
    ObjectColorProperties props;
    props.usecolor = 1;
    props.color = Vector(0.2, 0.3, 0.4);
    op->SetColorProperties(&props);
    EXPECT_EQ(GetObjectColor(op), Vector(0.2, 0.3, 0.4));
    EXPECT_EQ(GetObjectColor(nullptr), Vector(0.6, 0.6, 0.6));
    // A null object must be accepted; getting past this call is the test.
    SetObjectColor(nullptr, Vector(1, 0, 0));
    BaseObject::Free(op);
}

TEST(EditorState, VisibilityAndGeneratorsFollowTheObjectAndItsLayer)
{
    enum LayerKind
    {
        NO_LAYER,
        LAYER,
        // The object's own layer stays switched on, and a second, empty layer is set to solo. That
        // hides the object but leaves its generator running.
        LAYER_WHILE_ANOTHER_IS_SOLO,
    };
    // Visibility needs both the object's editor mode and its layer's view flag; the generator
    // needs both the enabled flag and the layer's generators flag. Neither pair affects the other:
    // a hidden object still generates, and a disabled one still shows.
    const struct
    {
        const char* name;
        Int32 editorMode;
        Bool enabled;
        LayerKind layer;
        Bool layerView, layerGenerators;
        Bool visible, generator;
    } cases[] = {
        {"default, no layer", MODE_UNDEF, true, NO_LAYER, true, true, true, true},
        {"shown, no layer", MODE_ON, true, NO_LAYER, true, true, true, true},
        {"hidden whatever the layer says", MODE_OFF, true, LAYER, true, true, false, true},
        {"layer hides it", MODE_ON, true, LAYER, false, true, false, true},
        {"layer stops generators", MODE_ON, true, LAYER, true, false, true, false},
        {"disabled whatever the layer says", MODE_ON, false, LAYER, true, true, true, false},
        {"disabled, no layer", MODE_UNDEF, false, NO_LAYER, true, true, true, false},
        {"another layer is solo", MODE_ON, true, LAYER_WHILE_ANOTHER_IS_SOLO, true, true, false,
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new document for each case, so that a solo layer from one case cannot hide the object
        // of another.
        BaseDocument doc;
        BaseObject* op = BaseObject::Alloc(Onull);
        doc.InsertObject(op, nullptr, nullptr);
        op->SetEditorMode(c.editorMode);
        op->SetDeformMode(c.enabled);
        if (c.layer != NO_LAYER)
        {
            LayerObject* layer = doc.AddLayer("layer");
            // The data is a local copy, so a change reaches the layer only through SetLayerData.
            LayerData data = layer->GetRawData();
            data.view = c.layerView;
            data.generators = c.layerGenerators;
            layer->SetLayerData(data);
            op->SetLayerObject(layer);
        }
        if (c.layer == LAYER_WHILE_ANOTHER_IS_SOLO)
        {
            LayerObject* solo = doc.AddLayer("solo");
            LayerData data = solo->GetRawData();
            data.solo = true;
            solo->SetLayerData(data);
        }
        EXPECT_EQ(IsVisibleInEditor(&doc, op), c.visible);
        EXPECT_EQ(IsGeneratorEnabled(&doc, op), c.generator);
    }
    EXPECT_FALSE(IsVisibleInEditor(nullptr, nullptr));
    EXPECT_FALSE(IsGeneratorEnabled(nullptr, nullptr));
}
