/*
 * Turns a tool's or object's drawing calls into pixels while logging each public call. Geometry is
 * taken to camera space, clipped at the near plane in perspective, projected, given a depth key
 * and handed to the frame buffer. Objects recurse through DrawShape, which follows caches,
 * instances and children and passes the colour down. The matrix, pen and line strip are state kept
 * between calls, so their order matters.
 */
#include "host/viewport/viewport.h"

#include "host/plugins/plugins.h"
#include "host/splines/spline.h"

#include <algorithm>
#include <cmath>

namespace
{

// Nearest camera-space depth a perspective view draws.
constexpr Float kNearDepth = 1e-3;
// Instances of instances and nested caches deeper than this are not drawn.
constexpr Int32 kMaxNesting = 64;
// Curve samples per span of a non-linear spline, and per spline at most.
constexpr Int32 kSamplesPerSpan = 16;
// From 65537 spans on, a curve gets fewer than kSamplesPerSpan samples per span, which bounds the
// time for huge splines.
constexpr Int64 kMaxSplineSamples = 1 << 20;

// The sides are odd, so FillSquare can centre the handle exactly on its pixel.
Int32 HandleSide(DRAWHANDLE type)
{
    switch (type)
    {
    case DRAWHANDLE::MINI:
        return 3;
    case DRAWHANDLE::SMALL:
        return 5;
    case DRAWHANDLE::MIDDLE:
        return 7;
    case DRAWHANDLE::BIG:
        return 9;
    }
    return 5;
}

Vector Lerp(const Vector& a, const Vector& b, Float t)
{
    return a + (b - a) * t;
}

// The brightness of a face of that camera-space normal, lit from beside the camera and
// the same on both sides.
Float FaceBrightness(const Vector& normal)
{
    static const Vector light = Vector(-0.4, 0.6, -1.0).GetNormalized();
    // The absolute value lights both sides alike, and the result stays between 0.3 and 1, so no
    // face turns black just by facing away from the light.
    return 0.3 + 0.7 * std::abs(Dot(normal.GetNormalized(), light));
}

// The polygon's corners clipped to z >= kNearDepth; answers the corner count (0 to 5).
Int32 ClipAtNearPlane(const Vector* in, Int32 count, Vector* out)
{
    Int32 n = 0;
    for (Int32 i = 0; i < count; ++i)
    {
        const Vector& a = in[i];
        const Vector& b = in[(i + 1) % count];
        const Bool aIn = a.z >= kNearDepth, bIn = b.z >= kNearDepth;
        if (aIn)
            out[n++] = a;
        // Exactly one end is inside, so the depths differ and the division is sound. Corners come
        // out in their original order: a triangle with one corner behind the plane becomes a quad.
        if (aIn != bIn)
            out[n++] = Lerp(a, b, (kNearDepth - a.z) / (b.z - a.z));
    }
    return n;
}

} // namespace

// Colour and flags inherited on the way down. Each DrawShape level changes its own copy, so
// siblings don't affect each other.
struct BaseDraw::ShapeStyle
{
    DRAWOBJECT flags = DRAWOBJECT::NONE;
    Bool colored = false; // a colour was given or inherited
    Vector color;
};

Vector GetViewColor(Int32 id)
{
    switch (id)
    {
    case VIEWCOLOR_BACKGROUND:
        return Vector(0.24, 0.25, 0.27);
    case VIEWCOLOR_POLYGON:
        return Vector(0.6, 0.6, 0.6);
    case VIEWCOLOR_SPLINE:
        return Vector(0.9, 0.9, 0.9);
    case VIEWCOLOR_WIREFRAME:
        return Vector(0.1, 0.1, 0.1);
    case VIEWCOLOR_HANDLE:
        return Vector(1.0, 0.5, 0.5);
    case VIEWCOLOR_HIGHLIGHTED_HANDLE:
        return Vector(1.0, 0.8, 0.0);
    default:
        return Vector(0.5, 0.5, 0.5);
    }
}

Int32 BaseObject::GetHighlightHandle(BaseDraw* bd) const
{
    return bd ? bd->GetHighlightedHandle(this) : -1;
}

BaseDraw::BaseDraw(Int32 width, Int32 height) : BaseView(width, height)
{
    // While the base constructor runs, it calls its own SetViewSize, not the one below, so the
    // frame is sized here. It takes the view's size, not the arguments, because the base may have
    // refused them.
    frame_.Resize(GetWidth(), GetHeight());
    ClearFrame();
}

Bool BaseDraw::SetViewSize(Int32 width, Int32 height)
{
    // Frame and view must keep the same size, so a refused size changes neither.
    if (!BaseView::SetViewSize(width, height))
        return false;
    frame_.Resize(width, height);
    ClearFrame();
    return true;
}

// Stamps the record with the current pen and matrix. SetPen and SetMatrix_Matrix therefore change
// the state before logging. Callers fill in the rest at once, before another call extends the log.
DrawCall& BaseDraw::Log(DrawCall::Kind kind)
{
    DrawCall& call = log_.emplace_back();
    call.kind = kind;
    call.color = pen_;
    call.matrix = matrix_;
    return call;
}

void BaseDraw::SetMatrix_Matrix(BaseObject* op, const Matrix& mg)
{
    matrix_ = mg;
    Log(DrawCall::SET_MATRIX).object = op;
}

void BaseDraw::SetPen(const Vector& col, Int32 flags)
{
    pen_ = col;
    Log(DrawCall::SET_PEN).flags = flags;
}

void BaseDraw::DrawLine(const Vector& a, const Vector& b, Int32 flags)
{
    DrawCall& call = Log(DrawCall::LINE);
    call.a = a;
    call.b = b;
    call.flags = flags;
    // Right to left: local to world by the matrix, then world to camera. The ends stay in camera
    // space because clipping needs their true depths.
    const Matrix toCamera = GetInverseCamera() * matrix_;
    RasterLine(toCamera * a, toCamera * b, pen_, pen_);
}

void BaseDraw::DrawLine2D(const Vector& a, const Vector& b)
{
    DrawCall& call = Log(DrawCall::LINE_2D);
    call.a = a;
    call.b = b;
    // Takes pixel coordinates as they are: the matrix is ignored, and so is the depth of the
    // scene.
    frame_.DrawOverlayLine(a.x, a.y, b.x, b.y, PackColor(pen_));
}

void BaseDraw::DrawPoint2D(const Vector& p)
{
    Log(DrawCall::POINT_2D).a = p;
    frame_.PlotOverlay(p.x, p.y, PackColor(pen_));
}

void BaseDraw::DrawHandle(const Vector& p, DRAWHANDLE type, Int32 flags)
{
    DrawCall& call = Log(DrawCall::HANDLE);
    call.a = p;
    call.flags = flags;
    call.handleType = static_cast<Int32>(type);
    RasterHandle(GetInverseCamera() * (matrix_ * p), type, pen_);
}

void BaseDraw::LineStripBegin()
{
    Log(DrawCall::LINE_STRIP_BEGIN);
    stripHasPoint_ = false;
}

void BaseDraw::LineStrip(const Vector& p, const Vector& col, Int32 flags)
{
    DrawCall& call = Log(DrawCall::LINE_STRIP);
    call.a = p;
    call.color = col;
    call.flags = flags;
    const Vector point = GetInverseCamera() * (matrix_ * p);
    // The first point after a begin has no predecessor and is only remembered. It is kept in
    // camera space, so a matrix change in the middle of a strip affects only the points that
    // follow.
    if (stripHasPoint_)
        RasterLine(stripPoint_, point, stripColor_, col);
    stripHasPoint_ = true;
    stripPoint_ = point;
    stripColor_ = col;
}

void BaseDraw::LineStripEnd()
{
    Log(DrawCall::LINE_STRIP_END);
    stripHasPoint_ = false;
}

Int32 BaseDraw::DrawObject(BaseDrawHelp* bh, BaseObject* op, DRAWOBJECT flags, Int32 drawpass,
                           BaseObject* parent, const Vector& col)
{
    DrawCall& call = Log(DrawCall::OBJECT);
    call.object = op;
    call.color = col;
    call.flags = static_cast<Int32>(flags);
    // The pass is only recorded; it has no influence on what is drawn.
    call.handleType = drawpass;
    return DrawGeometry(bh, op, flags, parent, col);
}

// The drawing behind DrawObject without its log entry. DRAWRESULT_SKIP covers a null object as
// well as one that yields nothing drawable.
Int32 BaseDraw::DrawGeometry(BaseDrawHelp* bh, BaseObject* op, DRAWOBJECT flags, BaseObject* parent,
                             const Vector& col)
{
    if (!op)
        return DRAWRESULT_SKIP;
    ShapeStyle style;
    style.flags = flags;
    style.colored = HasFlag(flags, DRAWOBJECT::USE_CUSTOM_COLOR);
    style.color = col;
    // A given parent supplies the world matrix, and op contributes only its local one.
    const Matrix mg = parent ? parent->GetMg() * op->GetMl() : op->GetMg();
    BaseDocument* doc = bh ? bh->GetDocument() : op->GetDocument();
    return DrawShape(doc, op, mg, style, 0) ? DRAWRESULT_OK : DRAWRESULT_SKIP;
}

// Leaves the pen, the log and the highlights alone.
void BaseDraw::ClearFrame()
{
    frame_.Clear(GetViewColor(VIEWCOLOR_BACKGROUND));
    matrix_ = Matrix();
    stripHasPoint_ = false;
}

void BaseDraw::ResetMatrix()
{
    matrix_ = Matrix();
}

Int32 BaseDraw::GetHighlightedHandle(const BaseObject* op) const
{
    if (!op)
        return -1;
    const auto it = highlights_.find(op->GetSerial());
    return it == highlights_.end() ? -1 : it->second;
}

void BaseDraw::SetHighlightedHandle(const BaseObject* op, Int32 handle)
{
    if (!op)
        return;
    // A negative handle removes the entry, so the lookup answers -1 for it. Handle 0 is a real
    // handle.
    if (handle < 0)
        highlights_.erase(op->GetSerial());
    else
        highlights_[op->GetSerial()] = handle;
}

// Perspective depth isn't linear across the screen, but its reciprocal is, and the frame buffer
// interpolates linearly. The minus keeps nearer smaller: depth 1 gives -1, depth 100 gives -0.01.
// The depth must be above zero, so callers clip first.
Float BaseDraw::DepthKey(Float depth) const
{
    return GetProjection() == PROJECTION_PERSPECTIVE ? -1.0 / depth : depth;
}

Float BaseDraw::LineBias(Float key) const
{
    // In perspective the bias is 0.2 percent of the depth: at 100 the key is -0.01 and the bias
    // 0.00002, about 0.2 units.
    if (GetProjection() == PROJECTION_PERSPECTIVE)
        return std::abs(key) * 2e-3;
    // Two pixels' worth of world units, plus a share that outgrows Float32 rounding at large
    // depths.
    return 2.0 / GetScale() + std::abs(key) * 1e-6;
}

Bool BaseDraw::ProjectSegment(const Vector& a, const Vector& b, FrameBuffer::Vertex* va,
                              FrameBuffer::Vertex* vb, Float* ta, Float* tb) const
{
    *ta = 0.0;
    *tb = 1.0;
    if (GetProjection() == PROJECTION_PERSPECTIVE)
    {
        // Negated so that a segment with NaN depths is dropped too.
        if (!(a.z >= kNearDepth || b.z >= kNearDepth))
            return false;
        // Equal depths make this infinite or NaN, but then both ends are on the same side and it
        // goes unused. From z = -1 to 3 the cut is 1.001 / 4 = 0.25025. The caller needs ta and tb
        // to find the colours at the shortened ends.
        const Float cut = (kNearDepth - a.z) / (b.z - a.z);
        if (a.z < kNearDepth)
            *ta = cut;
        else if (b.z < kNearDepth)
            *tb = cut;
    }
    const Vector sa = CameraToView(Lerp(a, b, *ta)), sb = CameraToView(Lerp(a, b, *tb));
    *va = {sa.x, sa.y, DepthKey(sa.z)};
    *vb = {sb.x, sb.y, DepthKey(sb.z)};
    return true;
}

void BaseDraw::RasterLine(const Vector& a, const Vector& b, const Vector& ca, const Vector& cb)
{
    FrameBuffer::Vertex va, vb;
    Float ta, tb;
    if (!ProjectSegment(a, b, &va, &vb, &ta, &tb))
        return;
    // One bias serves the whole line, taken from the end with the larger key, which in perspective
    // is the nearer one.
    const Float bias = LineBias(std::max(std::abs(va.depth), std::abs(vb.depth)));
    frame_.DrawLine(va, vb, Lerp(ca, cb, ta), Lerp(ca, cb, tb), bias);
}

void BaseDraw::RasterHandle(const Vector& c, DRAWHANDLE type, const Vector& color)
{
    // A handle is a single point, so it is dropped whole instead of clipped. Its size is in pixels
    // and doesn't shrink with distance.
    if (GetProjection() == PROJECTION_PERSPECTIVE && !(c.z >= kNearDepth))
        return;
    const Vector s = CameraToView(c);
    const Float key = DepthKey(s.z);
    frame_.FillSquare(s.x, s.y, key, HandleSide(type), PackColor(color), LineBias(key));
}

Bool BaseDraw::DrawShape(BaseDocument* doc, BaseObject* op, const Matrix& mg,
                         const ShapeStyle& style, Int32 depth)
{
    // Ends the recursion when instances link to each other in a circle.
    if (depth > kMaxNesting)
        return false;
    ShapeStyle own = style;
    ObjectColorProperties props;
    op->GetColorProperties(&props);
    // A custom colour from the caller overrides the object's own; otherwise the nearest object
    // that sets a colour wins over what it inherited.
    if (!HasFlag(style.flags, DRAWOBJECT::USE_CUSTOM_COLOR) && props.usecolor != 0)
    {
        own.colored = true;
        own.color = props.color;
    }

    Bool drawn = false;
    // A cache replaces the object's own geometry, whatever its type; its matrix is relative to the
    // object.
    if (BaseObject* cache = op->GetCache())
        drawn = DrawShape(doc, cache, mg * cache->GetMl(), own, depth + 1);
    else if (op->GetType() == Opolygon)
    {
        DrawPolygons(*static_cast<PolygonObject*>(op), mg, own);
        drawn = true;
    }
    else if (op->GetType() == Ospline)
    {
        DrawSpline(*static_cast<SplineObject*>(op), mg,
                   own.colored ? own.color : GetViewColor(VIEWCOLOR_SPLINE));
        drawn = true;
    }
    else if (op->GetType() == Oinstance)
    {
        // The target is drawn at the instance's place, so its own matrix is left out.
        if (BaseObject* target = op->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, doc))
            drawn = DrawShape(doc, target, mg, own, depth + 1);
    }

    // A cache or a preview belongs to no document: its children are part of it.
    if (!op->GetDocument())
        for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
            drawn = DrawShape(doc, child, mg * child->GetMl(), own, depth + 1) || drawn;
    // In the loop above the call stands before "|| drawn"; the other way round, the first drawn
    // child would stop the rest from being drawn.
    return drawn;
}

void BaseDraw::DrawPolygons(const PolygonObject& mesh, const Matrix& mg, const ShapeStyle& style)
{
    const Int32 pointCount = mesh.GetPointCount();
    const Vector* points = mesh.GetPointR();
    const CPolygon* polygons = mesh.GetPolygonR();
    if (pointCount <= 0 || !points || !polygons)
        return;

    const Matrix toCamera = GetInverseCamera() * mg;
    // Points are transformed once up front, since neighbouring polygons share them.
    std::vector<Vector> camera(static_cast<size_t>(pointCount));
    for (Int32 i = 0; i < pointCount; ++i)
        camera[static_cast<size_t>(i)] = toCamera * points[i];

    const Vector color = style.colored ? style.color : GetViewColor(VIEWCOLOR_POLYGON);
    const Vector wire = color * 0.4;
    const Bool perspective = GetProjection() == PROJECTION_PERSPECTIVE;
    const Bool cullBack = !HasFlag(style.flags, DRAWOBJECT::NOBACKCULL);
    const Bool lines = HasFlag(style.flags, DRAWOBJECT::FORCELINES);

    for (Int32 p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const CPolygon& poly = polygons[p];
        const Int32 index[4] = {poly.a, poly.b, poly.c, poly.d};
        const Int32 count = poly.IsTriangle() ? 3 : 4;
        // The indices are used unchecked below, so a polygon with a bad one is skipped whole.
        if (!std::all_of(index, index + count, [&](Int32 i) { return i >= 0 && i < pointCount; }))
            continue;
        Vector corner[4];
        for (Int32 k = 0; k < count; ++k)
            corner[k] = camera[static_cast<size_t>(index[k])];
        if (!std::all_of(corner, corner + count, IsFinite))
            continue;

        // The cross product of the diagonals takes in all four corners, so it also suits a quad
        // that isn't flat. It uses the unclipped corners, as clipping may leave none.
        const Vector normal = count == 3 ? Cross(corner[1] - corner[0], corner[2] - corner[0])
                                         : Cross(corner[2] - corner[0], corner[3] - corner[1]);
        // The eye is the origin of camera space, so -corner[0] points from the face to it. In a
        // parallel view the viewer's direction is the same for all faces.
        const Vector toViewer = perspective ? -corner[0] : Vector(0, 0, -1);
        if (cullBack && Dot(normal, toViewer) < 0.0)
            continue;

        Vector clipped[5];
        // A parallel view has no near plane; geometry behind its centre is drawn as well.
        const Int32 n = perspective ? ClipAtNearPlane(corner, count, clipped) : count;
        if (!perspective)
            std::copy(corner, corner + count, clipped);
        FrameBuffer::Vertex v[5];
        for (Int32 k = 0; k < n; ++k)
        {
            const Vector s = CameraToView(clipped[k]);
            v[k] = {s.x, s.y, DepthKey(s.z)};
        }
        const UInt32 shaded = PackColor(color * FaceBrightness(normal));
        // A fan around corner 0: five corners give (0, 1, 2), (0, 2, 3), (0, 3, 4), and fewer than
        // three give nothing.
        for (Int32 k = 1; k + 1 < n; ++k)
            frame_.FillTriangle(v[0], v[k], v[k + 1], shaded);

        if (lines)
            for (Int32 k = 0; k < count; ++k)
            {
                // Uses the original corners, because RasterLine clips for itself; the clipped ones
                // would add a line along the near plane. The line bias lets the wire show on top
                // of its own face.
                RasterLine(corner[k], corner[(k + 1) % count], wire, wire);
            }
    }
}

void BaseDraw::DrawSpline(const SplineObject& spline, const Matrix& mg, const Vector& color)
{
    const Matrix toCamera = GetInverseCamera() * mg;
    // A spline without segment records counts as one segment made of all its points, and records
    // is not read then.
    const Int32 segments = std::max(1, spline.GetSegmentCount());
    const Bool linear = spline.GetInterpolationType() == SPLINETYPE::LINEAR;
    for (Int32 s = 0; s < segments; ++s)
    {
        const Segment* records = spline.GetSegmentR();
        const Int32 count = spline.GetSegmentCount() > 0 ? records[s].cnt : spline.GetPointCount();
        const Bool closed =
            spline.IsClosed() || (spline.GetSegmentCount() > 0 && records[s].closed);
        if (count < 2)
            continue;
        // Closing adds the span from the last point back to the first: 4 points give 3 spans and
        // 48 samples when open, 64 when closed. Int64 keeps the product from overflowing before
        // the cap applies.
        const Int64 spans = closed ? count : count - 1;
        const Int64 samples = std::min(kMaxSplineSamples, spans * (linear ? 1 : kSamplesPerSpan));
        Vector previous = toCamera * spline.GetSplinePoint(0.0, s);
        for (Int64 i = 1; i <= samples; ++i)
        {
            const Vector current =
                toCamera *
                spline.GetSplinePoint(static_cast<Float>(i) / static_cast<Float>(samples), s);
            RasterLine(previous, current, color, color);
            previous = current;
        }
    }
}
