// Drawing into an editor view: BaseDraw (a BaseView with a pen, a matrix, a frame buffer and
// a log of every call), BaseDrawHelp (what the host tells an object it draws) and the view
// colours.
//
// 3D primitives (DrawLine, DrawHandle, line strips, DrawObject) take points in the space of
// the matrix last given to SetMatrix_Matrix (the identity at first), are clipped at the near
// plane of a perspective camera and depth-tested; lines and handles win against the faces
// they lie on. 2D primitives (DrawLine2D, DrawPoint2D) take view pixels (their z is not used)
// and stay on top of all 3D drawing. Every call of the drawing interface is appended to the
// draw log, with its arguments as passed and the matrix in force, so that tests and the runner
// can read what a plug-in drew; the host's own drawing of the scene (DrawGeometry) is not.
#pragma once

#include "host/scene/object.h"
#include "host/viewport/framebuffer.h"
#include "host/viewport/view.h"

#include <unordered_map>
#include <vector>

class BaseDocument;

// Handle sizes: filled squares of 3, 5, 7 and 9 pixels.
enum class DRAWHANDLE : Int32
{
    MINI = 0,
    SMALL = 1,
    MIDDLE = 2,
    BIG = 3,
};

enum class DRAWOBJECT : Int32
{
    NONE = 0,
    FORCELINES = 1,            // the polygon edges on top of the shading
    NOBACKCULL = 2,            // both sides of every polygon; otherwise back faces are left out
    USE_CUSTOM_COLOR = 0x2000, // the colour argument instead of the object's display colour
    IMMEDIATELY = 0x10000,     // draw at once (this host always does)
};
constexpr DRAWOBJECT operator|(DRAWOBJECT a, DRAWOBJECT b)
{
    return static_cast<DRAWOBJECT>(static_cast<Int32>(a) | static_cast<Int32>(b));
}
constexpr Bool HasFlag(DRAWOBJECT flags, DRAWOBJECT bit)
{
    return (static_cast<Int32>(flags) & static_cast<Int32>(bit)) != 0;
}

// View colour ids (GetViewColor).
enum : Int32
{
    VIEWCOLOR_BACKGROUND = 1,
    VIEWCOLOR_POLYGON = 2,   // objects without a display colour
    VIEWCOLOR_SPLINE = 3,    // splines without a display colour
    VIEWCOLOR_WIREFRAME = 4, // polygon edges
    VIEWCOLOR_HANDLE = 5,
    VIEWCOLOR_HIGHLIGHTED_HANDLE = 47, // the handle under the mouse
};

// The colour of a view colour id; grey (0.5, 0.5, 0.5) for an unknown id.
Vector GetViewColor(Int32 id);

// One call of the drawing interface, as the draw log keeps it.
struct DrawCall
{
    enum Kind : Int32
    {
        SET_MATRIX,
        SET_PEN,
        LINE,
        LINE_2D,
        POINT_2D,
        HANDLE,
        LINE_STRIP_BEGIN,
        LINE_STRIP,
        LINE_STRIP_END,
        OBJECT,
    };

    Kind kind = SET_PEN;
    // The positions passed: both ends of a line, the point of a 2D point, handle or strip point.
    Vector a, b;
    // The pen of SET_PEN and of the primitives drawn with it, a strip point's colour, the colour
    // argument of OBJECT.
    Vector color;
    // The call's flags (for OBJECT the DRAWOBJECT flags).
    Int32 flags = 0;
    // The DRAWHANDLE of HANDLE; the draw pass of OBJECT.
    Int32 handleType = 0;
    // The new matrix of SET_MATRIX; the matrix in force for 3D primitives.
    Matrix matrix;
    // The object of SET_MATRIX and OBJECT.
    const BaseObject* object = nullptr;
};

// What the host hands an object's Draw: the document drawn and the object.
class BaseDrawHelp
{
  public:
    BaseDrawHelp(BaseDocument* doc, BaseObject* op) : doc_(doc), op_(op) {}

    BaseDocument* GetDocument() const { return doc_; }
    BaseObject* GetObject() const { return op_; }
    // The matrix the host draws the object with: its global matrix (the identity without one).
    Matrix GetMg() const { return op_ ? op_->GetMg() : Matrix(); }
    // Host: the object the next Draw call is for.
    void SetObject(BaseObject* op) { op_ = op; }

  private:
    BaseDocument* doc_;
    BaseObject* op_;
};

class BaseDraw : public BaseView
{
  public:
    // A view of that size (out of range: the default size) with a cleared frame.
    explicit BaseDraw(Int32 width = kDefaultWidth, Int32 height = kDefaultHeight);

    // Resizes the view and its frame (cleared); false (nothing changed) for a bad size.
    Bool SetViewSize(Int32 width, Int32 height) override;

    // --- The drawing interface of plug-ins ---

    // The matrix of the following 3D primitives (op is only logged).
    void SetMatrix_Matrix(BaseObject* op, const Matrix& mg);
    // The colour (0..1 per channel) of the following primitives.
    void SetPen(const Vector& col, Int32 flags = 0);
    void DrawLine(const Vector& a, const Vector& b, Int32 flags);
    // A line between two view positions, both end pixels included.
    void DrawLine2D(const Vector& a, const Vector& b);
    // The one pixel at a view position.
    void DrawPoint2D(const Vector& p);
    // A filled square in the pen colour at a point, drawn whole when its centre is visible.
    void DrawHandle(const Vector& p, DRAWHANDLE type, Int32 flags);
    // A polyline whose segments blend from one point's colour to the next one's. A strip
    // point outside Begin/End starts a strip.
    void LineStripBegin();
    void LineStrip(const Vector& p, const Vector& col, Int32 flags);
    void LineStripEnd();
    // Draws op's geometry (its own matrix, or parent's global matrix times op's local one):
    // a polygon object shaded flat by a light beside the camera, a spline as a curve, any
    // other object by its cache; an instance object by its link's geometry. An object outside
    // any document (a cache or a preview) is drawn with its children. A polygon faces the
    // viewer when its corners run clockwise in the view; without NOBACKCULL the others are
    // left out. The colour is col with USE_CUSTOM_COLOR, else the object's display colour
    // (inherited through caches), else VIEWCOLOR_POLYGON (splines: VIEWCOLOR_SPLINE). Answers
    // DRAWRESULT_OK when something was drawn, DRAWRESULT_SKIP when op is null or has no
    // geometry.
    Int32 DrawObject(BaseDrawHelp* bh, BaseObject* op, DRAWOBJECT flags, Int32 drawpass,
                     BaseObject* parent = nullptr, const Vector& col = Vector());

    // --- Host side ---

    // DrawObject without a log entry: how the host draws the scene's geometry.
    Int32 DrawGeometry(BaseDrawHelp* bh, BaseObject* op, DRAWOBJECT flags,
                       BaseObject* parent = nullptr, const Vector& col = Vector());

    // Clears the frame to the background colour with an empty depth buffer, sets the matrix
    // to the identity and ends any line strip. The pen and the log stay.
    void ClearFrame();
    // The identity matrix again (before each object's Draw), without a log entry.
    void ResetMatrix();
    const FrameBuffer& GetFrame() const { return frame_; }
    // Writes the frame as PNG; false when it cannot be written.
    Bool SaveImage(const Filename& file) const { return frame_.SavePng(file); }

    const std::vector<DrawCall>& GetDrawLog() const { return log_; }
    void ClearDrawLog() { log_.clear(); }

    // The handle of op under the mouse in this view as the last detection found it, or -1.
    Int32 GetHighlightedHandle(const BaseObject* op) const;
    void SetHighlightedHandle(const BaseObject* op, Int32 handle);

    // Whether the mouse is in this view, as the host's tool events last left it, and where.
    Bool GetCursor(Float* x, Float* y) const
    {
        *x = cursorX_;
        *y = cursorY_;
        return cursorInView_;
    }
    void SetCursor(Bool inView, Float x, Float y)
    {
        cursorInView_ = inView;
        cursorX_ = x;
        cursorY_ = y;
    }

  private:
    struct ShapeStyle;

    DrawCall& Log(DrawCall::Kind kind);
    // The depth key of a camera-space depth: linear in view space, smaller nearer.
    Float DepthKey(Float depth) const;
    // How much nearer a face may be than a line on it at that depth key.
    Float LineBias(Float key) const;
    // A camera-space segment in view space, clipped at the near plane to its part [ta, tb];
    // false when nothing is left.
    Bool ProjectSegment(const Vector& a, const Vector& b, FrameBuffer::Vertex* va,
                        FrameBuffer::Vertex* vb, Float* ta, Float* tb) const;
    // Rasterises camera-space primitives.
    void RasterLine(const Vector& a, const Vector& b, const Vector& ca, const Vector& cb);
    void RasterHandle(const Vector& c, DRAWHANDLE type, const Vector& color);

    Bool DrawShape(BaseDocument* doc, BaseObject* op, const Matrix& mg, const ShapeStyle& style,
                   Int32 depth);
    void DrawPolygons(const PolygonObject& mesh, const Matrix& mg, const ShapeStyle& style);
    void DrawSpline(const SplineObject& spline, const Matrix& mg, const Vector& color);

    FrameBuffer frame_;
    std::vector<DrawCall> log_;
    Matrix matrix_;
    Vector pen_{1.0, 1.0, 1.0};
    Vector stripPoint_, stripColor_; // the strip's last point, in camera space
    Bool stripHasPoint_ = false;
    std::unordered_map<UInt64, Int32> highlights_; // object serial -> handle
    Bool cursorInView_ = false;
    Float cursorX_ = 0.0, cursorY_ = 0.0;
};
