// Tags on objects: plain tags with a container (Phong), and variable tags holding one
// record per point or polygon (UVW, a line object's parameters).
#pragma once

#include "host/scene/atom.h"

class BaseObject;

enum : Int32
{
    Tpoint = 5600,
    Tpolygon = 5604,
    Tphong = 5612,
    Tuvw = 5671,
    Tsegment = 5672,
    Tline = 5680,

    PHONGTAG_PHONG_ANGLELIMIT = 1001,
    PHONGTAG_PHONG_ANGLE = 1002,
};

class BaseTag : public BaseList2D
{
  public:
    ~BaseTag() override = default;
    // A new tag of that type, or null when memory is short.
    static BaseTag* Alloc(Int32 type);
    static void Free(BaseTag*& tag);

    BaseObject* GetObject() const { return owner_; }
    BaseDocument* GetDocument() const override;
    BaseTag* GetNext() const { return nextTag_; }
    C4DAtom* GetClone(Int32 flags) const override;

  protected:
    explicit BaseTag(Int32 type) : BaseList2D(type) {}
    virtual Bool CopyTagTo(BaseTag* dest) const;

  private:
    friend class BaseObject;
    BaseObject* owner_ = nullptr;
    BaseTag* nextTag_ = nullptr;
};

struct UVWStruct
{
    Vector a, b, c, d;
    UVWStruct() = default;
    UVWStruct(const Vector& a_, const Vector& b_, const Vector& c_, const Vector& d_)
        : a(a_), b(b_), c(c_), d(d_)
    {
    }
};

// A line object's record of one line point (tag Tline): where it lies on the segment it was
// made from, by the natural parameter and by the uniform (length-proportional) parameter as
// SplineLengthData measures the segment (0 for every point of a segment that cannot be
// measured).
struct LineParameter
{
    Float natural = 0.0;
    Float uniform = 0.0;
};

using UVWHandle = void*;
using ConstUVWHandle = const void*;

class VariableTag : public BaseTag
{
  public:
    ~VariableTag() override;
    // A variable tag of that type with count zeroed records, or null.
    static VariableTag* Alloc(Int32 type, Int32 count);
    // Host internal: like Alloc, with records whose contents are undefined, for a caller that
    // writes every one of them before they are read.
    static VariableTag* AllocUncleared(Int32 type, Int32 count);
    Int32 GetDataCount() const { return count_; }
    void* GetDataAddressW() { return data_; }
    const void* GetDataAddressR() const { return data_; }
    // Bytes per record for the type (UVW: one UVWStruct; line: one LineParameter); 0 for
    // types that are no variable tags.
    static Int32 RecordSize(Int32 type);
    // Host internal (modelling commands): exchanges the records with other's, a tag of the
    // same type, so that records prepared aside take effect at once.
    void ExchangeRecordsWith(VariableTag& other);
    // Host internal (resizes): whether count records fit the room the tag's records have, so
    // that ResizeRecordsInPlace can give it them without allocating.
    Bool RecordsFitInPlace(Int32 count) const;
    // Gives the tag count records in place (RecordsFitInPlace(count) must hold): the first ones
    // kept, the new ones zero.
    void ResizeRecordsInPlace(Int32 count);

  protected:
    explicit VariableTag(Int32 type) : BaseTag(type) {}
    Bool CopyTagTo(BaseTag* dest) const override;

  private:
    static VariableTag* Allocate(Int32 type, Int32 count, Bool clear);

    void* data_ = nullptr;
    Int32 count_ = 0;
    Int32 room_ = 0; // records data_ has room for
};

class UVWTag : public VariableTag
{
  public:
    static void Set(UVWHandle data, Int32 i, const UVWStruct& s)
    {
        static_cast<UVWStruct*>(data)[i] = s;
    }
    static void Get(ConstUVWHandle data, Int32 i, UVWStruct& s)
    {
        s = static_cast<const UVWStruct*>(data)[i];
    }
};
