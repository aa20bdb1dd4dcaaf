/*
 * Creates, clones and frees scene objects, and keeps their tags, matrices, points and polygons.
 * Alloc and GetClone first build a bare object and then fill it; on failure they free the partial
 * one and return null. CopyObjectTo and ExchangeGeometry are layered: the point and polygon
 * classes handle their own fields and call their base for the rest. Points and polygons live in
 * arrays with spare room, whose room field must travel with the pointer and count. An object owns
 * its tags, its cache and its children, which go with it when it is freed.
 */
#include "host/scene/object.h"

#include "array_room.h"
#include "host/memory/memory.h"
#include "host/plugins/plugins.h"
#include "host/splines/spline.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// Builds objects whose constructors are not public.
class HostObjectFactory
{
  public:
    static BaseObject* NewPlain(Int32 type)
    {
        void* block = HostAllocClear(sizeof(BaseObject));
        return block ? new (block) BaseObject(type) : nullptr;
    }
    static PolygonObject* NewPolygon()
    {
        void* block = HostAllocClear(sizeof(PolygonObject));
        return block ? new (block) PolygonObject() : nullptr;
    }
};

namespace
{

// Gives a new plug-in object its data through the registered allocator.
bool AttachPluginData(BaseObject* op, NodeData** slot)
{
    // False leaves the slot null when the allocator fails, and untouched when no object plug-in
    // with an allocator is registered for the type.
    const PluginEntry* entry = FindPlugin(op->GetType());
    if (!entry || entry->kind != PLUGINTYPE_OBJECT || !entry->allocator)
        return false;
    *slot = entry->allocator();
    return *slot != nullptr;
}

bool IsBuiltInPlainType(Int32 type)
{
    return type == Onull || type == Oinstance;
}

} // namespace

BaseObject::BaseObject(Int32 type) : BaseList2D(type) {}

BaseObject::~BaseObject()
{
    // The plug-in data goes first, so its Free still sees the object with its tags, cache and
    // children.
    if (nodeData_)
    {
        nodeData_->Free(this);
        DeleteObj(nodeData_);
    }
    while (BaseTag* tag = firstTag_)
    {
        firstTag_ = tag->nextTag_;
        tag->owner_ = nullptr;
        BaseTag::Free(tag);
    }
    Free(cache_);
}

BaseObject* BaseObject::Alloc(Int32 type)
{
    // Meshes and splines have classes of their own, and code here casts by type, so they must not
    // be built as plain objects.
    if (type == Opolygon)
        return PolygonObject::Alloc(0, 0);
    if (type == Ospline)
        return SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    if (IsBuiltInPlainType(type))
        return HostObjectFactory::NewPlain(type);

    const PluginEntry* entry = FindPlugin(type);
    if (!entry || entry->kind != PLUGINTYPE_OBJECT)
        return nullptr;
    BaseObject* op = HostObjectFactory::NewPlain(type);
    if (!op)
        return nullptr;
    // Free runs the destructor, so a plug-in's Free is called even after its Init returned false.
    if (!AttachPluginData(op, &op->nodeData_) || !op->nodeData_->Init(op))
    {
        Free(op);
        return nullptr;
    }
    return op;
}

void BaseObject::Free(BaseObject*& op)
{
    if (!op)
        return;
    op->Remove();
    DeleteObj(op);
}

Int32 BaseObject::GetInfo() const
{
    const PluginEntry* entry = nodeData_ ? FindPlugin(type_) : nullptr;
    return entry ? entry->info : 0;
}

C4DAtom* BaseObject::GetClone(Int32 flags) const
{
    BaseObject* copy = nullptr;
    if (type_ == Opolygon)
        copy = PolygonObject::Alloc(0, 0);
    else if (type_ == Ospline)
        copy = SplineObject::Alloc(0, SPLINETYPE::LINEAR);
    else
        copy = HostObjectFactory::NewPlain(type_);
    if (!copy)
        return nullptr;

    bool ok = CopyObjectTo(copy);
    // The copy's plug-in data is filled by CopyTo alone; Init is not called for it.
    if (ok && nodeData_)
        ok = AttachPluginData(copy, &copy->nodeData_) &&
             nodeData_->CopyTo(copy->nodeData_, this, copy, flags);
    for (const BaseObject* child = GetDown(); ok && child; child = child->GetNext())
    {
        BaseObject* childCopy = static_cast<BaseObject*>(child->GetClone(flags));
        if (childCopy)
            childCopy->InsertUnderLast(copy);
        ok = childCopy != nullptr;
    }
    // Frees the children cloned so far as well, as they already hang below the copy.
    if (!ok)
        Free(copy);
    return copy;
}

Bool BaseObject::CopyObjectTo(BaseObject* dest) const
{
    CopyBaseTo(dest);
    dest->ml_ = ml_;
    dest->enabled_ = enabled_;
    dest->editorMode_ = editorMode_;
    dest->color_ = color_;
    // Each copy goes behind the previous one to keep the order; without pred the list would come
    // out reversed. dest should have no tags yet. When a tag fails, dest stays half filled and
    // GetClone frees it.
    BaseTag* pred = nullptr;
    for (const BaseTag* tag = firstTag_; tag; tag = tag->nextTag_)
    {
        BaseTag* tagCopy = static_cast<BaseTag*>(tag->GetClone(0));
        if (!tagCopy)
            return false;
        dest->InsertTag(tagCopy, pred);
        pred = tagCopy;
    }
    return true;
}

// Swaps the content of two objects of one type while each keeps its serial and its place in the
// tree, so links and pointers to them stay valid.
void BaseObject::ExchangeState(BaseObject& other)
{
    assert(other.GetType() == GetType());
    ExchangeBaseWith(other);
    std::swap(ml_, other.ml_);
    std::swap(enabled_, other.enabled_);
    std::swap(editorMode_, other.editorMode_);
    std::swap(color_, other.color_);
    std::swap(firstTag_, other.firstTag_);
    // The swapped lists bring tags that still name the other object as owner; InsertTag compares
    // that owner to judge pred.
    for (BaseTag* tag = firstTag_; tag; tag = tag->nextTag_)
        tag->owner_ = this;
    for (BaseTag* tag = other.firstTag_; tag; tag = tag->nextTag_)
        tag->owner_ = &other;
    std::swap(nodeData_, other.nodeData_);
    ExchangeGeometry(other);
    SetDirty(DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA);
    other.SetDirty(DIRTYFLAGS::MATRIX | DIRTYFLAGS::DATA);
}

// Matrix, tags and settings stay where they are. The types must match because the overrides cast
// other without a check.
void BaseObject::ExchangeGeometryWith(BaseObject& other)
{
    assert(other.GetType() == GetType());
    ExchangeGeometry(other);
    SetDirty(DIRTYFLAGS::DATA);
    other.SetDirty(DIRTYFLAGS::DATA);
}

void BaseObject::ExchangeGeometry(BaseObject&) {}

void BaseObject::SetMl(const Matrix& m)
{
    ml_ = m;
    SetDirty(DIRTYFLAGS::MATRIX);
}

Matrix BaseObject::GetMg() const
{
    // Applies each parent from the nearest upwards. With unrotated, unscaled axes, a child at x =
    // 1 under a parent at x = 10 ends at 11.
    Matrix m = ml_;
    for (const BaseObject* up = GetUp(); up; up = up->GetUp())
        m = up->ml_ * m;
    return m;
}

void BaseObject::SetMg(const Matrix& m)
{
    const BaseObject* up = GetUp();
    // The inverse cancels the parents' part, so that GetMg gives m back: a global x of 11 under a
    // parent at 10 is stored as 1.
    SetMl(up ? InvertMatrix(up->GetMg()) * m : m);
}

void BaseObject::SetRelPos(const Vector& p)
{
    ml_.off = p;
    SetDirty(DIRTYFLAGS::MATRIX);
}

void BaseObject::SetDeformMode(Bool on)
{
    if (enabled_ != on)
    {
        enabled_ = on;
        SetDirty(DIRTYFLAGS::DATA);
    }
}

void BaseObject::SetEditorMode(Int32 mode)
{
    editorMode_ = mode;
    SetDirty(DIRTYFLAGS::DATA);
}

void BaseObject::SetColorProperties(const ObjectColorProperties* props)
{
    color_ = *props;
    SetDirty(DIRTYFLAGS::DATA);
}

BaseTag* BaseObject::GetTag(Int32 type, Int32 nr) const
{
    // nr goes down only on tags of the right type, as the test after && is skipped for others; nr
    // 1 gives the second such tag.
    for (BaseTag* tag = firstTag_; tag; tag = tag->nextTag_)
        if (tag->GetType() == type && nr-- == 0)
            return tag;
    return nullptr;
}

BaseTag* BaseObject::MakeTag(Int32 type, BaseTag* pred)
{
    BaseTag* tag = BaseTag::Alloc(type);
    if (tag)
        InsertTag(tag, pred);
    return tag;
}

VariableTag* BaseObject::MakeVariableTag(Int32 type, Int32 count, BaseTag* pred)
{
    VariableTag* tag = VariableTag::Alloc(type, count);
    if (tag)
        InsertTag(tag, pred);
    return tag;
}

void BaseObject::InsertTag(BaseTag* tag, BaseTag* pred)
{
    // A tag belongs to one object at a time, so one with an owner is left alone. A pred from
    // another object, or none, puts the tag first.
    if (!tag || tag->owner_)
        return;
    tag->owner_ = this;
    if (pred && pred->owner_ == this)
    {
        tag->nextTag_ = pred->nextTag_;
        pred->nextTag_ = tag;
    }
    else
    {
        tag->nextTag_ = firstTag_;
        firstTag_ = tag;
    }
    SetDirty(DIRTYFLAGS::DATA);
}

void BaseObject::KillTag(Int32 type, Int32 nr)
{
    BaseTag* tag = GetTag(type, nr);
    if (!tag)
        return;
    // link points at the pointer leading to the tag, so the first tag needs no case of its own.
    // The loop ends because GetTag found the tag in this list.
    BaseTag** link = &firstTag_;
    while (*link != tag)
        link = &(*link)->nextTag_;
    *link = tag->nextTag_;
    tag->owner_ = nullptr;
    BaseTag::Free(tag);
    SetDirty(DIRTYFLAGS::DATA);
}

namespace
{

const VariableTag* FirstVariableTag(const BaseObject& op, Int32 type)
{
    if (VariableTag::RecordSize(type) == 0)
        return nullptr;
    return static_cast<const VariableTag*>(op.GetTag(type));
}

} // namespace

Int32 BaseObject::GetTagDataCount(Int32 type) const
{
    const VariableTag* tag = FirstVariableTag(*this, type);
    return tag ? tag->GetDataCount() : 0;
}

const void* BaseObject::GetTagDataR(Int32 type) const
{
    const VariableTag* tag = FirstVariableTag(*this, type);
    return tag ? tag->GetDataAddressR() : nullptr;
}

Bool BaseObject::SetPhong(Bool on, Bool anglelimit, Float angle)
{
    if (!on)
    {
        KillTag(Tphong);
        return true;
    }
    BaseTag* tag = GetTag(Tphong);
    if (!tag)
        tag = MakeTag(Tphong);
    if (!tag)
        return false;
    tag->GetDataInstance()->SetBool(PHONGTAG_PHONG_ANGLELIMIT, anglelimit);
    tag->GetDataInstance()->SetFloat(PHONGTAG_PHONG_ANGLE, angle);
    return true;
}

SplineObject* BaseObject::GetRealSpline()
{
    if (!(GetInfo() & OBJECT_ISSPLINE) || !cache_)
        return nullptr;
    return cache_->GetType() == Ospline ? static_cast<SplineObject*>(cache_) : nullptr;
}

Vector BaseObject::GetRad() const
{
    return cache_ ? cache_->GetRad() : Vector();
}

void BaseObject::SetCache(BaseObject* cache)
{
    // Takes ownership of the new cache. Passing the present one again must not free it, and null
    // just clears it.
    if (cache_ != cache)
        Free(cache_);
    cache_ = cache;
}

PointObject::~PointObject()
{
    HostFree(points_);
}

namespace
{

// A fresh array with room for RoomFor(count) elements: the first ones from old (of oldCount),
// the others up to count zero with clearNew (undefined without). Only the new elements are
// cleared, as the kept ones are copied over. Null when memory is short.
template <typename T> T* Resized(const T* old, Int32 oldCount, Int32 count, Bool clearNew)
{
    // Callers store RoomFor(count) as the room, which has to match this size: 100 elements get 100
    // + 100 / 8 = 112.
    T* fresh = NewMem<T>(RoomFor(count));
    if (!fresh)
        return nullptr;
    const Int32 kept = old ? std::min(count, oldCount) : 0;
    if (kept > 0)
        std::memcpy(static_cast<void*>(fresh), old, sizeof(T) * static_cast<size_t>(kept));
    if (clearNew)
        ClearNewElements(fresh, sizeof(T), kept, count);
    return fresh;
}

// Gives an array kept in place count elements, the new ones zero with clearNew.
template <typename T> void ResizeInPlace(T* array, Int32& arrayCount, Int32 count, Bool clearNew)
{
    // Cleared before arrayCount changes, because the old count tells where the new elements begin.
    // After a shrink, the slots given up still hold old values, so growing again needs this.
    if (clearNew)
        ClearNewElements(array, sizeof(T), arrayCount, count);
    arrayCount = count;
}

} // namespace

Bool PointObject::ResizePoints(Int32 count, Bool clearNew)
{
    if (count < 0)
        return false;
    if (count == pointCount_)
        return true;
    // With room for 112, counts from 56 to 112 stay in place; 55 and 113 move to a new array. A
    // count of 0 releases the array.
    if (FitsInPlace(count, pointRoom_))
        ResizeInPlace(points_, pointCount_, count, clearNew);
    else
    {
        Vector* fresh = nullptr;
        if (count > 0)
        {
            // The new array is complete before the old one is freed, so a failure leaves the
            // points as they were.
            fresh = Resized(points_, pointCount_, count, clearNew);
            if (!fresh)
                return false;
        }
        HostFree(points_);
        points_ = fresh;
        pointCount_ = count;
        pointRoom_ = count > 0 ? RoomFor(count) : 0;
    }
    SetDirty(DIRTYFLAGS::DATA);
    return true;
}

Vector PointObject::GetRad() const
{
    if (pointCount_ == 0)
        return Vector();
    // Half the size of the box around the points, in local axes: x from -2 to 4 gives 3.
    Vector low = points_[0], high = points_[0];
    for (Int32 i = 1; i < pointCount_; ++i)
    {
        const Vector& p = points_[i];
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return (high - low) * 0.5;
}

Int32 PointObject::GetTagDataCount(Int32 type) const
{
    return type == Tpoint ? pointCount_ : BaseObject::GetTagDataCount(type);
}

const void* PointObject::GetTagDataR(Int32 type) const
{
    return type == Tpoint ? points_ : BaseObject::GetTagDataR(type);
}

Bool PointObject::CopyObjectTo(BaseObject* dest) const
{
    auto* target = static_cast<PointObject*>(dest);
    if (!BaseObject::CopyObjectTo(dest) || !target->ResizePoints(pointCount_, false))
        return false;
    if (pointCount_ > 0)
        std::memcpy(static_cast<void*>(target->points_), points_,
                    sizeof(Vector) * static_cast<size_t>(pointCount_));
    return true;
}

void PointObject::ExchangeGeometry(BaseObject& other)
{
    auto& target = static_cast<PointObject&>(other);
    std::swap(points_, target.points_);
    std::swap(pointCount_, target.pointCount_);
    std::swap(pointRoom_, target.pointRoom_);
}

// Hands this object's array to other, cut to count, and takes other's in return. False changes
// nothing and means that there is no array or that count would leave too much of it unused.
// Marking both objects dirty is left to the caller.
Bool PointObject::ExchangePointsWith(PointObject& other, Int32 count)
{
    assert(count >= 0 && count <= pointCount_);
    if (!points_ || !FitsInPlace(count, pointRoom_))
        return false;
    // Named with its class to bypass the override, which would swap polygons and selections too.
    PointObject::ExchangeGeometry(other);
    other.pointCount_ = count;
    return true;
}

PolygonObject::~PolygonObject()
{
    HostFree(polygons_);
}

PolygonObject* PolygonObject::Alloc(Int32 pointCount, Int32 polygonCount)
{
    return Allocate(pointCount, polygonCount, true);
}

// The points and polygons hold undefined values until the caller writes them.
PolygonObject* PolygonObject::AllocUncleared(Int32 pointCount, Int32 polygonCount)
{
    return Allocate(pointCount, polygonCount, false);
}

PolygonObject* PolygonObject::Allocate(Int32 pointCount, Int32 polygonCount, Bool clear)
{
    if (pointCount < 0 || polygonCount < 0)
        return nullptr;
    PolygonObject* op = HostObjectFactory::NewPolygon();
    if (op && !op->Resize(pointCount, polygonCount, clear))
    {
        BaseObject* base = op;
        Free(base);
        return nullptr;
    }
    return op;
}

namespace
{

// Removes the elements from limit on.
void DeselectFrom(BaseSelect& selection, Int64 limit)
{
    // Collected first, because each Deselect alters the ranges and voids GetRange's cursor. With a
    // limit of 10, the range 5 to 12 is stored as 10 to 12.
    std::vector<std::pair<Int32, Int32>> beyond;
    Int32 a = 0, b = 0;
    for (Int32 r = 0; selection.GetRange(r, std::numeric_limits<Int32>::max(), &a, &b); ++r)
        if (b >= limit)
            beyond.emplace_back(static_cast<Int32>(std::max<Int64>(a, limit)), b);
    for (const auto& [first, last] : beyond)
        for (Int64 e = first; e <= last; ++e)
            selection.Deselect(static_cast<Int32>(e));
}

} // namespace

Bool PolygonObject::ResizeObject(Int32 pointCount, Int32 polygonCount)
{
    return Resize(pointCount, polygonCount, true);
}

Bool PolygonObject::Resize(Int32 pointCount, Int32 polygonCount, Bool clearNew)
{
    if (pointCount < 0 || polygonCount < 0)
        return false;
    // What needs new memory is allocated before anything in the object changes, so that a false
    // return leaves mesh, tag and selections as they were.
    const Bool polygonsInPlace = FitsInPlace(polygonCount, polygonRoom_);
    CPolygon* fresh = nullptr;
    if (polygonCount != polygonCount_ && polygonCount > 0 && !polygonsInPlace)
    {
        fresh = Resized(polygons_, polygonCount_, polygonCount, clearNew);
        if (!fresh)
            return false;
    }
    // The UVW records follow the polygons: kept by index, new ones zero.
    auto* uvwTag = static_cast<VariableTag*>(GetTag(Tuvw));
    const Bool uvwsInPlace = uvwTag && uvwTag->RecordsFitInPlace(polygonCount);
    VariableTag* freshUvws = nullptr;
    if (uvwTag && uvwTag->GetDataCount() != polygonCount && !uvwsInPlace)
    {
        freshUvws = VariableTag::AllocUncleared(Tuvw, polygonCount);
        if (!freshUvws)
        {
            HostFree(fresh);
            return false;
        }
        const Int32 kept = std::min(polygonCount, uvwTag->GetDataCount());
        if (kept > 0)
            std::memcpy(freshUvws->GetDataAddressW(), uvwTag->GetDataAddressR(),
                        sizeof(UVWStruct) * static_cast<size_t>(kept));
        ClearNewElements(freshUvws->GetDataAddressW(), sizeof(UVWStruct), kept, polygonCount);
    }
    // The last step that can fail and the first that changes the object; if it fails, the arrays
    // prepared above are given back.
    if (!ResizePoints(pointCount, clearNew))
    {
        HostFree(fresh);
        BaseTag* tag = freshUvws;
        BaseTag::Free(tag);
        return false;
    }
    if (polygonCount != polygonCount_ && polygonsInPlace)
        ResizeInPlace(polygons_, polygonCount_, polygonCount, clearNew);
    else if (polygonCount != polygonCount_)
    {
        HostFree(polygons_);
        polygons_ = fresh;
        polygonCount_ = polygonCount;
        polygonRoom_ = polygonCount > 0 ? RoomFor(polygonCount) : 0;
    }
    if (uvwsInPlace)
        uvwTag->ResizeRecordsInPlace(polygonCount);
    else if (freshUvws)
    {
        // Only the records change hands: the tag keeps its identity and its place in the object's
        // list, and the temporary tag takes the old records with it.
        uvwTag->ExchangeRecordsWith(*freshUvws);
        BaseTag* tag = freshUvws;
        BaseTag::Free(tag);
    }
    DeselectFrom(pointSelection_, pointCount);
    DeselectFrom(polygonSelection_, polygonCount);
    // Edges are numbered four to a polygon, so 10 polygons keep edges 0 to 39. The product is
    // taken as Int64 because it can exceed an Int32.
    DeselectFrom(edgeSelection_, 4 * static_cast<Int64>(polygonCount));
    SetDirty(DIRTYFLAGS::DATA);
    return true;
}

void PolygonObject::ExchangeGeometry(BaseObject& other)
{
    PointObject::ExchangeGeometry(other);
    auto& target = static_cast<PolygonObject&>(other);
    std::swap(polygons_, target.polygons_);
    std::swap(polygonCount_, target.polygonCount_);
    std::swap(polygonRoom_, target.polygonRoom_);
    // The selections hold indices into these points and polygons, so they must go with them.
    pointSelection_.Swap(target.pointSelection_);
    polygonSelection_.Swap(target.polygonSelection_);
    edgeSelection_.Swap(target.edgeSelection_);
}

void PolygonObject::ExchangeMeshWith(PolygonObject& other)
{
    // Tags stay with their objects, so UVWs do not follow the polygons here.
    ExchangeGeometry(other);
    SetDirty(DIRTYFLAGS::DATA);
    other.SetDirty(DIRTYFLAGS::DATA);
}

Int32 PolygonObject::GetTagDataCount(Int32 type) const
{
    return type == Tpolygon ? polygonCount_ : PointObject::GetTagDataCount(type);
}

const void* PolygonObject::GetTagDataR(Int32 type) const
{
    return type == Tpolygon ? polygons_ : PointObject::GetTagDataR(type);
}

Bool PolygonObject::CopyObjectTo(BaseObject* dest) const
{
    auto* target = static_cast<PolygonObject*>(dest);
    if (!PointObject::CopyObjectTo(dest))
        return false;
    // The copied tags stay as they are: the polygons are copied without a resize.
    CPolygon* polygons = polygonCount_ > 0 ? NewMem<CPolygon>(RoomFor(polygonCount_)) : nullptr;
    // A polygon count of 0 also leaves polygons null, which is no failure.
    if (polygonCount_ > 0 && !polygons)
        return false;
    if (polygonCount_ > 0)
        std::memcpy(static_cast<void*>(polygons), polygons_,
                    sizeof(CPolygon) * static_cast<size_t>(polygonCount_));
    HostFree(target->polygons_);
    target->polygons_ = polygons;
    target->polygonCount_ = polygonCount_;
    target->polygonRoom_ = polygonCount_ > 0 ? RoomFor(polygonCount_) : 0;
    target->pointSelection_ = pointSelection_;
    target->polygonSelection_ = polygonSelection_;
    target->edgeSelection_ = edgeSelection_;
    return true;
}
