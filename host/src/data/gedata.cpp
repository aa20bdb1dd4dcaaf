/*
 * Holds one value of varying type: type_ says which field counts. Numbers, vectors, matrices and
 * strings sit in the object itself, while containers, links and custom values are owned through
 * pointers and duplicated on copy. Getters for values return zero or empty on a type they do not
 * serve, so reading needs no check first. The setters for plain types reuse the object in place
 * and drop owned content beforehand.
 */
#include "host/data/gedata.h"

#include "host/data/container.h"
#include "host/memory/memory.h"
#include "host/scene/atom.h"

// Being noexcept, this may return null, and the new expression then skips the constructor and
// yields null. Code that creates custom values has to test for that.
void* CustomDataType::operator new(std::size_t size) noexcept
{
    return HostAllocClear(size);
}

void CustomDataType::operator delete(void* block) noexcept
{
    HostFree(block);
}

GeData::GeData(const BaseContainer& bc) : type_(DA_CONTAINER), container_(new BaseContainer(bc)) {}

GeData::GeData(const BaseLink& link) : type_(DA_ALIASLINK), link_(new BaseLink(link)) {}

GeData::GeData(std::unique_ptr<CustomDataType> custom)
{
    if (custom)
    {
        // The type is read before the move, which leaves custom empty.
        type_ = custom->GetTypeId();
        custom_ = std::move(custom);
    }
}

GeData::GeData(const GeData& b)
{
    CopyFrom(b);
}

GeData& GeData::operator=(const GeData& b)
{
    if (this != &b)
        CopyFrom(b);
    return *this;
}

GeData::GeData(GeData&&) noexcept = default;
GeData& GeData::operator=(GeData&&) noexcept = default;
GeData::~GeData() = default;

// Copies each field whatever the type, then gives this object its own container, link and custom
// value.
void GeData::CopyFrom(const GeData& b)
{
    type_ = b.type_;
    int_ = b.int_;
    int64_ = b.int64_;
    float_ = b.float_;
    vector_ = b.vector_;
    matrix_ = b.matrix_;
    string_ = b.string_;
    container_.reset(b.container_ ? new BaseContainer(*b.container_) : nullptr);
    link_.reset(b.link_ ? new BaseLink(*b.link_) : nullptr);
    custom_ = b.custom_ ? b.custom_->Clone() : nullptr;
    if (b.custom_ && !custom_)
        type_ = DA_NIL; // the copy of the custom value ran out of memory
}

Int32 GeData::GetInt32() const
{
    switch (type_)
    {
    case DA_LONG:
        return int_;
    case DA_REAL:
        // Converting a Float outside the Int32 range is undefined in C++, so it gives 0, and so
        // does NaN, which fails both comparisons. Others are cut towards zero: -3.9 gives -3.
        return float_ >= -2147483648.0 && float_ <= 2147483647.0 ? static_cast<Int32>(float_) : 0;
    default:
        return 0;
    }
}

// Serves the two integer types only; a Float reads as 0 here, unlike in GetInt32.
Int64 GeData::GetInt64() const
{
    switch (type_)
    {
    case DA_LLONG:
        return int64_;
    case DA_LONG:
        return int_;
    default:
        return 0;
    }
}

Float GeData::GetFloat() const
{
    switch (type_)
    {
    case DA_REAL:
        return float_;
    case DA_LONG:
        return static_cast<Float>(int_);
    default:
        return 0.0;
    }
}

Vector GeData::GetVector() const
{
    return type_ == DA_VECTOR ? vector_ : Vector();
}

Matrix GeData::GetMatrix() const
{
    return type_ == DA_MATRIX ? matrix_ : Matrix();
}

String GeData::GetString() const
{
    return type_ == DA_STRING ? string_ : String();
}

const BaseContainer* GeData::GetContainer() const
{
    return container_.get();
}

BaseContainer* GeData::GetContainer()
{
    return container_.get();
}

const BaseLink* GeData::GetBaseLink() const
{
    return link_.get();
}

// Returns the value only when its type id matches, so the caller can cast it. The pointer stays
// owned by this object and ends with it.
CustomDataType* GeData::GetCustomDataType(Int32 id) const
{
    return custom_ && custom_->GetTypeId() == id ? custom_.get() : nullptr;
}

void GeData::SetBaseLink(const BaseLink& link)
{
    // A link's holder is its own (copies get one of their own), so it takes the new target.
    if (type_ == DA_ALIASLINK && link_)
        *link_ = link;
    else
        *this = GeData(link);
}

// Plain types own nothing, so changing between them takes only a new type_ and field. Old contents
// of the other fields do no harm, because the getters for these types check type_.
bool GeData::IsPlain() const
{
    switch (type_)
    {
    case DA_NIL:
    case DA_LONG:
    case DA_LLONG:
    case DA_REAL:
    case DA_VECTOR:
    case DA_MATRIX:
        return true;
    default:
        return false;
    }
}

void GeData::SetInt32(Int32 v)
{
    // Frees what the old value owned. GetContainer and GetBaseLink test the pointer and not type_,
    // so without this they would still hand out the old content after the change.
    if (!IsPlain())
        *this = GeData();
    type_ = DA_LONG;
    int_ = v;
}

void GeData::SetFloat(Float v)
{
    if (!IsPlain())
        *this = GeData();
    type_ = DA_REAL;
    float_ = v;
}

void GeData::SetVector(const Vector& v)
{
    if (!IsPlain())
        *this = GeData();
    type_ = DA_VECTOR;
    vector_ = v;
}

// Types must match before values are compared: Int32 1 and Float 1.0 differ. Containers, links and
// custom values compare by content through their own comparison, not by pointer.
bool GeData::operator==(const GeData& b) const
{
    if (type_ != b.type_)
        return false;
    switch (type_)
    {
    case DA_NIL:
        return true;
    case DA_LONG:
        return int_ == b.int_;
    case DA_LLONG:
        return int64_ == b.int64_;
    case DA_REAL:
        return float_ == b.float_;
    case DA_VECTOR:
        return vector_ == b.vector_;
    case DA_MATRIX:
        return matrix_ == b.matrix_;
    case DA_STRING:
        return string_ == b.string_;
    case DA_CONTAINER:
        return *container_ == *b.container_;
    case DA_ALIASLINK:
        return *link_ == *b.link_;
    default:
        return custom_ && b.custom_ && custom_->Equals(*b.custom_);
    }
}
