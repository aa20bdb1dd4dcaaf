// Scene objects: BaseObject (matrices, switches, colours, tags, cache) and the point and
// polygon objects.
#pragma once

#include "host/scene/atom.h"
#include "host/scene/base_select.h"
#include "host/scene/tag.h"

class AliasTrans;
class AtomArray;
class BaseDraw;
class BaseDrawHelp;
class BaseThread;
class HierarchyHelp;
class SplineObject;

enum : Int32
{
    Opolygon = 5100,
    Ospline = 5101,
    Oinstance = 5126,
    Onull = 5140,

    // Object info flags.
    OBJECT_GENERATOR = 4,
    OBJECT_INPUT = 8,
    OBJECT_ISSPLINE = 0x80,

    // Editor and render visibility modes.
    MODE_ON = 0,
    MODE_OFF = 1,
    MODE_UNDEF = 2,

    // Instance object: its link.
    INSTANCEOBJECT_LINK = 1001,

    // Messages.
    MSG_UPDATE = 5,
    MSG_DOCUMENTINFO = 13,
    MSG_DESCRIPTION_COMMAND = 18,
    MSG_DESCRIPTION_POSTSETPARAMETER = 20,
    MSG_MENUPREPARE = 22,
    MSG_DESCRIPTION_CHECKDRAGANDDROP = 26,
    MSG_DOCUMENT_STORE = 1001078,

    // The first Int32 of the data of MSG_DOCUMENT_STORE: the document is about to be written.
    DOCUMENT_STORE_SAVE = 1004,
};

// How a spline's curve runs between control points. All but BSPLINE pass through every
// point; an open BSPLINE still starts at the first and ends at the last point.
enum class SPLINETYPE : Int32
{
    LINEAR = 0,  // straight spans
    CUBIC = 1,   // Catmull-Rom
    AKIMA = 2,   // Akima, which does not overshoot near sudden changes of direction
    BSPLINE = 3, // uniform cubic B-spline, approximating
    BEZIER = 4,  // point i, its vr, point i + 1's vl, point i + 1; zero tangents: a polyline
};

struct ObjectColorProperties
{
    Int32 usecolor = 0; // 0 off, 1 automatic, 2 always
    Vector color;
    Bool xray = false;
};

// The data of message MSG_DESCRIPTION_COMMAND: the pressed button.
struct DescriptionCommand
{
    DescID _descId;
};

// The data of message MSG_DESCRIPTION_POSTSETPARAMETER: the parameter the host set.
struct DescriptionPostSetValue
{
    DescID _descId;
};

// The data of message MSG_DESCRIPTION_CHECKDRAGANDDROP: the link parameter, the object dragged
// onto it, and the object's answer, which starts as a refusal.
struct DescriptionCheckDragAndDrop
{
    DescID _descId;
    C4DAtom* _element = nullptr;
    Bool _result = false;
};

// The data of message MSG_DOCUMENT_STORE.
struct DocumentStoreData
{
    Int32 _type = DOCUMENT_STORE_SAVE;
};

struct CPolygon
{
    Int32 a = 0, b = 0, c = 0, d = 0;
    CPolygon() = default;
    CPolygon(Int32 a_, Int32 b_, Int32 c_) : a(a_), b(b_), c(c_), d(c_) {}
    CPolygon(Int32 a_, Int32 b_, Int32 c_, Int32 d_) : a(a_), b(b_), c(c_), d(d_) {}
    bool IsTriangle() const { return c == d; }
    bool operator==(const CPolygon& p) const
    {
        return a == p.a && b == p.b && c == p.c && d == p.d;
    }
};

class BaseObject : public BaseList2D
{
  public:
    ~BaseObject() override;

    // A new object of a built-in or registered plug-in type, initialised; null for an
    // unknown type or when memory is short.
    static BaseObject* Alloc(Int32 type);
    // Removes the object from its tree and frees it with its children, tags and cache.
    static void Free(BaseObject*& op);

    // The parent object; null at the top level of a tree or document.
    BaseObject* GetUp() const
    {
        GeListNode* up = GeListNode::GetUp();
        return up && !up->IsDocumentRoot() ? static_cast<BaseObject*>(up) : nullptr;
    }
    BaseObject* GetDown() const { return static_cast<BaseObject*>(GeListNode::GetDown()); }
    BaseObject* GetDownLast() const { return static_cast<BaseObject*>(GeListNode::GetDownLast()); }
    BaseObject* GetNext() const { return static_cast<BaseObject*>(GeListNode::GetNext()); }
    BaseObject* GetPred() const { return static_cast<BaseObject*>(GeListNode::GetPred()); }

    C4DAtom* GetClone(Int32 flags) const override;
    Int32 GetInfo() const override;

    // Matrices: local (relative to the parent) and global.
    Matrix GetMl() const { return ml_; }
    void SetMl(const Matrix& m);
    Matrix GetMg() const;
    void SetMg(const Matrix& m);
    Vector GetRelPos() const { return ml_.off; }
    void SetRelPos(const Vector& p);

    // The enabled switch of generators and deformers.
    Bool GetDeformMode() const { return enabled_; }
    void SetDeformMode(Bool on);
    Int32 GetEditorMode() const { return editorMode_; }
    void SetEditorMode(Int32 mode);
    void GetColorProperties(ObjectColorProperties* props) const { *props = color_; }
    void SetColorProperties(const ObjectColorProperties* props);

    // Tags.
    BaseTag* GetFirstTag() const { return firstTag_; }
    // The nr-th tag of that type, or null.
    BaseTag* GetTag(Int32 type, Int32 nr = 0) const;
    // A new tag appended after pred (null: first), or null when memory is short.
    BaseTag* MakeTag(Int32 type, BaseTag* pred = nullptr);
    VariableTag* MakeVariableTag(Int32 type, Int32 count, BaseTag* pred = nullptr);
    void InsertTag(BaseTag* tag, BaseTag* pred = nullptr);
    void KillTag(Int32 type, Int32 nr = 0);
    // Point count (5600), polygon count (5604), segment count (5672), else the record count
    // of the first variable tag of that type; 0 otherwise.
    virtual Int32 GetTagDataCount(Int32 type) const;
    // The data GetTagDataCount counts: the points (5600), the polygons (5604), else the
    // records of the first variable tag of that type; null otherwise.
    virtual const void* GetTagDataR(Int32 type) const;
    void* GetTagDataW(Int32 type) { return const_cast<void*>(GetTagDataR(type)); }
    // Creates or sets the Phong tag.
    Bool SetPhong(Bool on, Bool anglelimit, Float angle);

    // The spline form of a spline-capable object: the spline itself, or a generator's
    // spline cache; null otherwise.
    virtual SplineObject* GetRealSpline();
    // A spline's interpolation; any other object answers LINEAR, so that callers holding a
    // link may ask without knowing what it is.
    virtual SPLINETYPE GetInterpolationType() const { return SPLINETYPE::LINEAR; }
    // The half extents (x, y, z) of the object's bounding box around its centre, in its own
    // space: of the points of a point object, of the cache of a generator that has one, zero
    // otherwise.
    virtual Vector GetRad() const;

    // The object the last cache build produced, or null.
    BaseObject* GetCache() const { return cache_; }
    // The handle under the mouse in bd, as the object's DetectHandle last reported it, or -1
    // (also without bd). Defined with the viewport.
    Int32 GetHighlightHandle(BaseDraw* bd) const;
    // Host internal: replaces the cache (the old one is freed unless it is the new one).
    void SetCache(BaseObject* cache);

    // For a generator: a clone of its children from first on (all siblings after it when
    // allChildren), converted by flags, under a new Null root with the identity matrix, each
    // child keeping its local matrix, so that GetMg inside the clone gives the generator's
    // object space. *dirty comes in true to force a fresh clone. When no input changed since
    // the last build (children, their order, matrices, data, points, caches, linked objects)
    // and *dirty is false, *dirty stays false and the answer is the previous cache. Otherwise
    // *dirty becomes true and the answer is the clone (null when there is nothing to clone or
    // memory is short), which the caller frees. Defined with the evaluation pass.
    //
    // ASPOLY: a generator with a polygon cache becomes a copy of that cache (its points in the
    // cache's order, its tags, at the generator's matrix); a switched-off generator is left
    // out (the root Null then may have no children); a polygon object is copied as it is,
    // switched on or off.
    // ASSPLINE: a spline generator with a spline cache becomes a copy of that cache; an
    // Instance becomes a copy of the object it links to (resolved in hh's document), placed
    // at the Instance's matrix, named as the Instance and converted the same way, followed by
    // the Instance's own children; a Null keeps its children, each converted. An Instance
    // stays as it is (its link kept, for the builder to resolve or refuse) when there is no
    // document, its link does not resolve, the link is the Instance itself or one of its
    // parents, the link is already being copied (the generator, or the link of an enclosing
    // Instance: a cycle), or 8 links have been followed to reach it.
    BaseObject* GetAndCheckHierarchyClone(HierarchyHelp* hh, BaseObject* first, Int32 flags,
                                          Bool* dirty, AliasTrans* trans, Bool allChildren,
                                          AtomArray* array = nullptr);

    // Host internal (undo): exchanges everything but the children, the cache and the serial
    // with other, an object of the same type: name, container, bits, matrix, switches,
    // colours, tags, geometry and plug-in data. Both are marked changed.
    void ExchangeState(BaseObject& other);
    // Host internal (undo): exchanges only the geometry (points, polygons, tangents,
    // segments) with other, an object of the same type. Both are marked changed.
    void ExchangeGeometryWith(BaseObject& other);

    // Host internal: the fingerprint of the inputs of the last cache build.
    UInt64 GetInputStamp() const { return inputStamp_; }
    void SetInputStamp(UInt64 stamp) { inputStamp_ = stamp; }

  protected:
    explicit BaseObject(Int32 type);
    // Copies everything but children to dest (container, name, matrices, switches, tags).
    virtual Bool CopyObjectTo(BaseObject* dest) const;
    // Exchanges the geometry (points, polygons, tangents, segments) with other, of the same
    // type.
    virtual void ExchangeGeometry(BaseObject& other);

  private:
    friend class HostObjectFactory;
    Matrix ml_;
    Bool enabled_ = true;
    Int32 editorMode_ = MODE_UNDEF;
    ObjectColorProperties color_;
    BaseTag* firstTag_ = nullptr;
    BaseObject* cache_ = nullptr;
    UInt64 inputStamp_ = 0;
};

class PointObject : public BaseObject
{
  public:
    ~PointObject() override;
    Int32 GetPointCount() const { return pointCount_; }
    const Vector* GetPointR() const { return points_; }
    Vector* GetPointW() { return points_; }
    Int32 GetTagDataCount(Int32 type) const override;
    const void* GetTagDataR(Int32 type) const override;
    Vector GetRad() const override;
    // Host internal (modelling commands): exchanges the point arrays with other when this
    // object's array keeps its first count points in place (count at most its point count):
    // other then holds those count points, and this object other's array with other's count.
    // False, with nothing changed, when the array would not stay in place. Neither is marked
    // changed: the exchange is a step of a change that ExchangeMeshWith completes.
    Bool ExchangePointsWith(PointObject& other, Int32 count);

  protected:
    explicit PointObject(Int32 type) : BaseObject(type) {}
    // Resizes the point array, keeping the first points; the new ones are zero, or undefined
    // without clearNew (for a caller that writes them all). False when memory is short.
    Bool ResizePoints(Int32 count, Bool clearNew = true);
    Bool CopyObjectTo(BaseObject* dest) const override;
    void ExchangeGeometry(BaseObject& other) override;

  private:
    Vector* points_ = nullptr;
    Int32 pointCount_ = 0;
    Int32 pointRoom_ = 0; // elements points_ has room for
};

class PolygonObject : public PointObject
{
  public:
    ~PolygonObject() override;
    // A polygon object with room for the counts (all points zero, all polygons {0,0,0,0}),
    // or null when memory is short or a count is negative.
    static PolygonObject* Alloc(Int32 pointCount, Int32 polygonCount);
    // Host internal (modelling commands): like Alloc, with points and polygons whose contents
    // are undefined, for a caller that writes every one of them before they are read.
    static PolygonObject* AllocUncleared(Int32 pointCount, Int32 polygonCount);

    Int32 GetPolygonCount() const { return polygonCount_; }
    const CPolygon* GetPolygonR() const { return polygons_; }
    CPolygon* GetPolygonW() { return polygons_; }
    // Resizes both arrays (their addresses may change): points and polygons below the new counts
    // keep their indices, new points are zero and new polygons {0,0,0,0}. The UVW tag, when
    // the object has one, gets one record per polygon (kept by index, new ones zero). The
    // selections keep their elements that still exist (edges below 4 x polygonCount). False
    // for a negative count or when memory is short (the object is then unchanged).
    Bool ResizeObject(Int32 pointCount, Int32 polygonCount);
    Int32 GetTagDataCount(Int32 type) const override;
    const void* GetTagDataR(Int32 type) const override;
    // The point selection, the polygon selection and the edge selection (edge 4 x polygon +
    // side; a triangle's c-to-a side is side 3). Copied with the object; a resize keeps them.
    BaseSelect* GetPointS() { return &pointSelection_; }
    const BaseSelect* GetPointS() const { return &pointSelection_; }
    BaseSelect* GetPolygonS() { return &polygonSelection_; }
    const BaseSelect* GetPolygonS() const { return &polygonSelection_; }
    BaseSelect* GetEdgeS() { return &edgeSelection_; }
    const BaseSelect* GetEdgeS() const { return &edgeSelection_; }
    // Host internal (modelling commands): exchanges the points, polygons and selections with
    // other's, so that geometry prepared aside takes effect at once. Both are marked changed.
    void ExchangeMeshWith(PolygonObject& other);

  protected:
    PolygonObject() : PointObject(Opolygon) {}
    Bool CopyObjectTo(BaseObject* dest) const override;
    void ExchangeGeometry(BaseObject& other) override;

  private:
    friend class HostObjectFactory;
    static PolygonObject* Allocate(Int32 pointCount, Int32 polygonCount, Bool clear);
    // ResizeObject, with new points and polygons left undefined without clearNew.
    Bool Resize(Int32 pointCount, Int32 polygonCount, Bool clearNew);

    CPolygon* polygons_ = nullptr;
    Int32 polygonCount_ = 0;
    Int32 polygonRoom_ = 0; // elements polygons_ has room for
    BaseSelect pointSelection_;
    BaseSelect polygonSelection_;
    BaseSelect edgeSelection_;
};
