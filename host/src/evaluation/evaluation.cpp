#include "host/evaluation/evaluation.h"

#include "host/data/splinedata.h"
#include "host/plugins/plugins.h"
#include "host/splines/spline.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A 64-bit running hash of raw bytes, taken a word at a time: each word is xor-ed in and
// scrambled by a bijective multiply-and-fold, so a single changed word always changes the
// value and high bits feed back into low ones.
class Fingerprint
{
  public:
    void Add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (; size >= sizeof(UInt64); bytes += sizeof(UInt64), size -= sizeof(UInt64))
        {
            UInt64 word;
            std::memcpy(&word, bytes, sizeof(word));
            Mix(word);
        }
        if (size > 0)
        {
            UInt64 word = 0;
            std::memcpy(&word, bytes, size);
            Mix(word ^ (static_cast<UInt64>(size) << 56));
        }
    }
    void Add(UInt64 value) { Mix(value); }
    void Add(Float value) { Add(&value, sizeof(value)); }
    void Add(const Vector& v) { Add(&v, sizeof(v)); }
    void Add(const Matrix& m) { Add(&m, sizeof(m)); }
    void Add(const String& s)
    {
        const std::string utf8 = s.ToUtf8();
        Add(static_cast<UInt64>(utf8.size()));
        Add(utf8.data(), utf8.size());
    }
    UInt64 Value() const { return hash_; }

  private:
    void Mix(UInt64 word)
    {
        hash_ = (hash_ ^ word) * 0x100000001b3ull;
        hash_ ^= hash_ >> 32;
    }

    UInt64 hash_ = 0xcbf29ce484222325ull;
};

// Separates a node's children from what follows, so that moving an object up or down a
// level changes the fingerprint.
constexpr UInt64 kEndOfChildren = 0x9e3779b97f4a7c15ull;
// Linked objects are followed this many links deep. Deeper links count by serial only in the
// fingerprint, and a clone keeps as it is an Instance whose link would be one more, so that a
// clone never holds what the fingerprint does not see.
constexpr Int32 kMaxLinkDepth = 8;

// The state of one fingerprint computation: the hash, the generator it is for and the
// linked objects already taken in (which also breaks link cycles).
struct InputWalk
{
    Fingerprint print;
    const BaseObject* generator = nullptr;
    std::vector<UInt64> linkedSerials;
    Int32 linkDepth = 0;
};

void AddSubtree(InputWalk& walk, const BaseObject* op);
void AddContainer(InputWalk& walk, const BaseContainer& bc);

void AddCurve(Fingerprint& print, const SplineData& curve)
{
    Float range[6];
    curve.GetRange(&range[0], &range[1], &range[2], &range[3], &range[4], &range[5]);
    print.Add(range, sizeof(range));
    for (Int32 i = 0; i < curve.GetKnotCount(); ++i)
    {
        const CustomSplineKnot* knot = curve.GetKnot(i);
        print.Add(knot->vPos);
        print.Add(static_cast<UInt64>(static_cast<UInt32>(knot->lFlagsSettings)));
        print.Add(static_cast<UInt64>(static_cast<UInt32>(knot->interpol)));
    }
}

// Takes in what a link points to: an object with its global matrix and its subtree, or
// another node's container. Each target counts once per walk.
void AddLinkTarget(InputWalk& walk, UInt64 serial)
{
    walk.print.Add(serial);
    BaseList2D* target = serial ? BaseList2D::FindBySerial(serial) : nullptr;
    if (!target || walk.linkDepth >= kMaxLinkDepth ||
        std::find(walk.linkedSerials.begin(), walk.linkedSerials.end(), serial) !=
            walk.linkedSerials.end())
        return;
    walk.linkedSerials.push_back(serial);
    ++walk.linkDepth;
    if (const auto* op = dynamic_cast<const BaseObject*>(target))
    {
        walk.print.Add(op->GetMg());
        AddSubtree(walk, op);
    }
    else
    {
        AddContainer(walk, *target->GetDataInstance());
    }
    --walk.linkDepth;
}

void AddValue(InputWalk& walk, const GeData& value)
{
    const Int32 type = value.GetType();
    walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(type)));
    switch (type)
    {
    case DA_NIL:
        return;
    case DA_LONG:
        walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(value.GetInt32())));
        return;
    case DA_REAL:
        walk.print.Add(value.GetFloat());
        return;
    case DA_VECTOR:
        walk.print.Add(value.GetVector());
        return;
    case DA_MATRIX:
        walk.print.Add(value.GetMatrix());
        return;
    case DA_STRING:
        walk.print.Add(value.GetString());
        return;
    case DA_CONTAINER:
        AddContainer(walk, *value.GetContainer());
        return;
    case DA_ALIASLINK:
        AddLinkTarget(walk, value.GetBaseLink() ? value.GetBaseLink()->GetSerial() : 0);
        return;
    default:
        // Custom values are opaque except the curve, the one the host itself knows.
        if (const SplineData* curve = value.GetCustomDataType<SplineData>())
            AddCurve(walk.print, *curve);
        return;
    }
}

void AddContainer(InputWalk& walk, const BaseContainer& bc)
{
    walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(bc.GetId())));
    walk.print.Add(static_cast<UInt64>(bc.GetCount()));
    for (Int32 i = 0; i < bc.GetCount(); ++i)
    {
        walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(bc.GetIndexId(i))));
        AddValue(walk, bc.GetIndexData(i));
    }
}

// Points, spline tangents and segments, polygons: by content, because writers that edit
// them in place do not always mark the object dirty.
void AddGeometry(Fingerprint& print, const BaseObject* op)
{
    const auto* points = dynamic_cast<const PointObject*>(op);
    if (!points)
        return;
    const size_t pointCount = static_cast<size_t>(points->GetPointCount());
    print.Add(static_cast<UInt64>(pointCount));
    if (points->GetPointR())
        print.Add(points->GetPointR(), sizeof(Vector) * pointCount);

    if (const auto* spline = dynamic_cast<const SplineObject*>(op))
    {
        if (spline->GetTangentR())
            print.Add(spline->GetTangentR(), sizeof(Tangent) * pointCount);
        print.Add(static_cast<UInt64>(spline->GetSegmentCount()));
        for (Int32 i = 0; i < spline->GetSegmentCount(); ++i)
        {
            const Segment& segment = spline->GetSegmentR()[i];
            print.Add(static_cast<UInt64>(static_cast<UInt32>(segment.cnt)) |
                      (static_cast<UInt64>(segment.closed) << 32));
        }
    }
    else if (const auto* mesh = dynamic_cast<const PolygonObject*>(op))
    {
        const size_t polygonCount = static_cast<size_t>(mesh->GetPolygonCount());
        print.Add(static_cast<UInt64>(polygonCount));
        if (mesh->GetPolygonR())
            print.Add(mesh->GetPolygonR(), sizeof(CPolygon) * polygonCount);
    }
}

void AddTags(InputWalk& walk, const BaseObject* op)
{
    for (const BaseTag* tag = op->GetFirstTag(); tag; tag = tag->GetNext())
    {
        walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(tag->GetType())));
        AddContainer(walk, *tag->GetDataInstance());
        if (const auto* records = dynamic_cast<const VariableTag*>(tag))
        {
            const size_t bytes = static_cast<size_t>(VariableTag::RecordSize(tag->GetType())) *
                                 static_cast<size_t>(records->GetDataCount());
            walk.print.Add(static_cast<UInt64>(bytes));
            if (records->GetDataAddressR())
                walk.print.Add(records->GetDataAddressR(), bytes);
        }
    }
}

// One object as an input: identity, placement, switches, data, geometry, tags and which
// cache it holds. Dirty counts of the object itself are left out on purpose: writers that
// set an unchanged value (a matrix snapped to where it already is) must not force a build.
void AddObject(InputWalk& walk, const BaseObject* op)
{
    walk.print.Add(op->GetSerial());
    walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(op->GetType())));
    walk.print.Add(op->GetName());
    walk.print.Add(op->GetMl());
    walk.print.Add(static_cast<UInt64>(op->GetDeformMode()));
    AddContainer(walk, *op->GetDataInstance());
    AddGeometry(walk.print, op);
    AddTags(walk, op);
    const BaseObject* cache = op->GetCache();
    walk.print.Add(cache ? cache->GetSerial() : 0);
    walk.print.Add(op->GetDirty(DIRTYFLAGS::CACHE));
}

void AddSubtree(InputWalk& walk, const BaseObject* op)
{
    // Reached through a link, the generator counts by serial only: its container and cache
    // are its build results, and taking them in would make every build ask for the next.
    if (op == walk.generator)
    {
        walk.print.Add(op->GetSerial());
        return;
    }
    AddObject(walk, op);
    for (const BaseObject* child = op->GetDown(); child; child = child->GetNext())
        AddSubtree(walk, child);
    walk.print.Add(kEndOfChildren);
}

// Everything a build of generator from the children starting at first depends on. The
// generator's own container is left out: generators write their build results into it
// without marking it, and its parameter edits show in its DATA dirty count.
UInt64 InputFingerprint(const BaseObject* generator, const BaseObject* first, Int32 flags,
                        Bool allChildren)
{
    InputWalk walk;
    walk.generator = generator;
    walk.print.Add(generator->GetDirty(DIRTYFLAGS::DATA));
    walk.print.Add(static_cast<UInt64>(static_cast<UInt32>(flags)));
    for (const BaseObject* child = first; child; child = allChildren ? child->GetNext() : nullptr)
        AddSubtree(walk, child);
    walk.print.Add(kEndOfChildren);
    return walk.print.Value();
}

// The cache that stands for op in a clone of the given form, or null when op is cloned as
// it is: under ASSPLINE a spline generator's spline cache, under ASPOLY a generator's
// polygon cache.
const BaseObject* CacheForm(const BaseObject* op, Int32 flags)
{
    const BaseObject* cache = op->GetCache();
    if (!cache)
        return nullptr;
    if ((flags & HIERARCHYCLONEFLAGS_ASSPLINE) && op->GetType() != Ospline &&
        (op->GetInfo() & OBJECT_ISSPLINE) && cache->GetType() == Ospline)
        return cache;
    if ((flags & HIERARCHYCLONEFLAGS_ASPOLY) && op->GetType() != Opolygon &&
        cache->GetType() == Opolygon)
        return cache;
    return nullptr;
}

// What a conversion needs besides the object: the wanted form, the document Instances
// resolve their links in (none: they stay as they are), and the originals whose copies are
// being made, outermost first: the generator, then the links of the enclosing Instances.
struct CloneForm
{
    Int32 flags = HIERARCHYCLONEFLAGS_NONE;
    const BaseDocument* doc = nullptr;
    std::array<const BaseObject*, kMaxLinkDepth + 1> copying{};
    Int32 copyingCount = 0;

    Bool IsCopying(const BaseObject* op) const
    {
        return std::find(copying.begin(), copying.begin() + copyingCount, op) !=
               copying.begin() + copyingCount;
    }
};

// Whether op is outer or lies below it.
Bool Encloses(const BaseObject* outer, const BaseObject* op)
{
    for (; op; op = op->GetUp())
        if (op == outer)
            return true;
    return false;
}

// The object an Instance stands for in a clone as splines: its link in the document. Null
// when op is no Instance or stays as it is (see GetAndCheckHierarchyClone).
const BaseObject* InstanceTarget(const BaseObject* op, const CloneForm& form)
{
    if (!(form.flags & HIERARCHYCLONEFLAGS_ASSPLINE) || op->GetType() != Oinstance ||
        form.copyingCount > kMaxLinkDepth)
        return nullptr;
    const BaseObject* link = op->GetDataInstance()->GetObjectLink(INSTANCEOBJECT_LINK, form.doc);
    if (!link || Encloses(link, op) || form.IsCopying(link))
        return nullptr;
    return link;
}

// Whether a clone as polygons leaves op out: a switched-off generator yields nothing.
Bool IsLeftOut(const BaseObject* op, const CloneForm& form)
{
    return (form.flags & HIERARCHYCLONEFLAGS_ASPOLY) && (op->GetInfo() & OBJECT_GENERATOR) &&
           !op->GetDeformMode();
}

// Whether a converted clone holds something else in op's place.
Bool IsReplaced(const BaseObject* op, const CloneForm& form)
{
    return CacheForm(op, form.flags) || InstanceTarget(op, form);
}

BaseObject* ConvertedClone(const BaseObject* op, CloneForm& form);

// Replaces, below copy, the clones of children that stand for something else (a cache of
// the wanted form, an Instance's link) by converted clones. original and copy have the same
// tree shape. False when memory is short.
Bool ConvertChildren(const BaseObject* original, BaseObject* copy, CloneForm& form)
{
    BaseObject* copyChild = copy->GetDown();
    for (const BaseObject* child = original->GetDown(); child && copyChild;
         child = child->GetNext())
    {
        BaseObject* nextCopy = copyChild->GetNext();
        if (IsLeftOut(child, form))
        {
            BaseObject::Free(copyChild);
        }
        else if (IsReplaced(child, form))
        {
            BaseObject* replacement = ConvertedClone(child, form);
            if (!replacement)
                return false;
            replacement->InsertBefore(copyChild);
            BaseObject::Free(copyChild);
        }
        else if (!ConvertChildren(child, copyChild, form))
        {
            return false;
        }
        copyChild = nextCopy;
    }
    return true;
}

// Appends converted clones of op's children below copy. False when memory is short.
Bool AppendConvertedChildren(const BaseObject* op, BaseObject* copy, CloneForm& form)
{
    for (const BaseObject* child = op->GetDown(); child; child = child->GetNext())
    {
        if (IsLeftOut(child, form))
            continue;
        BaseObject* childCopy = ConvertedClone(child, form);
        if (!childCopy)
            return false;
        childCopy->InsertUnderLast(copy);
    }
    return true;
}

// A copy of op in the wanted form that takes the place of stand-in (op itself, or an
// Instance that links to op): placed at stand-in's matrix and named as it. An Instance
// becomes the converted copy of its link, followed by its own children. Null when memory is
// short.
BaseObject* ConvertedCopy(const BaseObject* op, const BaseObject* standIn, CloneForm& form)
{
    if (const BaseObject* target = InstanceTarget(op, form))
    {
        form.copying[form.copyingCount++] = target;
        BaseObject* copy = ConvertedCopy(target, standIn, form);
        --form.copyingCount;
        if (copy && !AppendConvertedChildren(op, copy, form))
            BaseObject::Free(copy);
        return copy;
    }
    if (const BaseObject* cache = CacheForm(op, form.flags))
    {
        auto* copy = static_cast<BaseObject*>(cache->GetClone(COPYFLAGS_NONE));
        if (copy)
        {
            copy->SetMl(standIn->GetMl() * cache->GetMl());
            copy->SetName(standIn->GetName());
        }
        return copy;
    }
    auto* copy = static_cast<BaseObject*>(op->GetClone(COPYFLAGS_NONE));
    if (copy && !ConvertChildren(op, copy, form))
        BaseObject::Free(copy);
    if (copy && standIn != op)
    {
        copy->SetMl(standIn->GetMl());
        copy->SetName(standIn->GetName());
    }
    return copy;
}

// A copy of op in the wanted form, in op's place. Null when memory is short.
BaseObject* ConvertedClone(const BaseObject* op, CloneForm& form)
{
    return ConvertedCopy(op, op, form);
}

// A new Null with the identity matrix holding converted copies of the children from first
// on, in order (none when all are left out); null without children or when memory is short.
BaseObject* CloneInputs(const BaseObject* first, CloneForm& form, Bool allChildren)
{
    if (!first)
        return nullptr;
    BaseObject* root = BaseObject::Alloc(Onull);
    if (!root)
        return nullptr;
    for (const BaseObject* child = first; child; child = allChildren ? child->GetNext() : nullptr)
    {
        if (IsLeftOut(child, form))
            continue;
        BaseObject* copy = ConvertedClone(child, form);
        if (!copy)
        {
            BaseObject::Free(root);
            return nullptr;
        }
        copy->InsertUnderLast(root);
    }
    return root;
}

// Builds op's cache when op is a generator: a switched-off generator loses its cache.
// A cache that changed is marked, so that generators watching op rebuild.
void BuildCache(BaseObject* op, HierarchyHelp* hh)
{
    if (!op->GetNodeData() || !(op->GetInfo() & OBJECT_GENERATOR))
        return;
    BaseObject* result = nullptr;
    if (op->GetDeformMode())
        result = static_cast<ObjectData*>(op->GetNodeData())->GetVirtualObjects(op, hh);
    const Bool replaced = result != op->GetCache();
    op->SetCache(result);
    if (replaced)
        op->SetDirty(DIRTYFLAGS::CACHE);
}

// Children before parents, so a generator sees the fresh caches of its inputs. Caches
// themselves are results and are not evaluated.
void EvaluateTree(BaseObject* op, HierarchyHelp* hh)
{
    while (op)
    {
        EvaluateTree(op->GetDown(), hh);
        BuildCache(op, hh);
        op = op->GetNext();
    }
}

} // namespace

BaseObject* BaseObject::GetAndCheckHierarchyClone(HierarchyHelp* hh, BaseObject* first, Int32 flags,
                                                  Bool* dirty, AliasTrans* trans, Bool allChildren,
                                                  AtomArray* array)
{
    Bool localDirty = false;
    Bool& changed = dirty ? *dirty : localDirty;
    const UInt64 stamp = InputFingerprint(this, first, flags, allChildren);
    if (!changed && GetCache() && stamp == GetInputStamp())
        return GetCache();

    changed = true;
    CloneForm form;
    form.flags = flags;
    form.doc = hh ? hh->GetDocument() : nullptr;
    form.copying[form.copyingCount++] = this;
    BaseObject* clone = CloneInputs(first, form, allChildren);
    // A clone that ran out of memory is no build to remember: the next call tries again.
    // Without children the stamp stays, so a generator of no inputs keeps its cache.
    SetInputStamp(first && !clone ? 0 : stamp);
    return clone;
}

void HostEvaluateDocument(BaseDocument* doc, BaseThread* thread)
{
    if (!doc)
        return;
    HierarchyHelp hh(doc, thread);
    EvaluateTree(doc->GetFirstObject(), &hh);
}
