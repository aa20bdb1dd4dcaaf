// GeData: one parameter value of any host type.
#pragma once

#include "host/core/ge_string.h"
#include "host/core/types.h"

#include <cstddef>
#include <memory>

class BaseContainer;
class BaseLink;
class BaseList2D;

// Data type ids.
enum : Int32
{
    DA_NIL = 0,
    DA_LLONG = 5,
    DA_LONG = 15,
    DA_REAL = 19,
    DA_VECTOR = 23,
    DA_MATRIX = 25,
    DA_STRING = 130,
    DA_ALIASLINK = 133,
    DA_CONTAINER = 14,
};

// A value of a custom data type (for example the curve type). Each kind has its own type id.
class CustomDataType
{
  public:
    virtual ~CustomDataType() = default;
    // Custom values live in host memory; a short memory makes new answer null.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;
    virtual Int32 GetTypeId() const = 0;
    // A copy, or null when memory is short.
    virtual std::unique_ptr<CustomDataType> Clone() const = 0;
    virtual bool Equals(const CustomDataType& other) const = 0;
};

class GeData
{
  public:
    GeData() = default;
    GeData(Int32 v) : type_(DA_LONG), int_(v) {}
    GeData(Int64 v) : type_(DA_LLONG), int64_(v) {}
    GeData(bool v) : type_(DA_LONG), int_(v ? 1 : 0) {}
    GeData(Float v) : type_(DA_REAL), float_(v) {}
    GeData(const Vector& v) : type_(DA_VECTOR), vector_(v) {}
    GeData(const Matrix& m) : type_(DA_MATRIX), matrix_(m) {}
    GeData(const String& s) : type_(DA_STRING), string_(s) {}
    GeData(const char* s) : type_(DA_STRING), string_(s) {}
    GeData(const BaseContainer& bc);
    // A link to target (null target: an empty link).
    GeData(const BaseLink& link);
    // Takes a custom value.
    GeData(std::unique_ptr<CustomDataType> custom);
    GeData(const GeData& b);
    GeData& operator=(const GeData& b);
    GeData(GeData&&) noexcept;
    GeData& operator=(GeData&&) noexcept;
    ~GeData();

    // DA_* for the built-in types, the custom type id for custom values.
    Int32 GetType() const { return type_; }
    bool IsNil() const { return type_ == DA_NIL; }

    Int32 GetInt32() const;
    // An Int64, or an Int32 widened.
    Int64 GetInt64() const;
    bool GetBool() const { return GetInt32() != 0; }
    Float GetFloat() const;
    Vector GetVector() const;
    Matrix GetMatrix() const;
    String GetString() const;
    const BaseContainer* GetContainer() const;
    BaseContainer* GetContainer();
    const BaseLink* GetBaseLink() const;
    // The custom value if it is of type id, else null.
    CustomDataType* GetCustomDataType(Int32 id) const;
    template <typename T> T* GetCustomDataType() const
    {
        return static_cast<T*>(GetCustomDataType(T::TYPE_ID));
    }

    void SetBaseLink(const BaseLink& link);
    // Replace the value. Over a number, vector or matrix the new one is written in place, as
    // such a value holds nothing to release and every read looks only at its type's field.
    void SetInt32(Int32 v);
    void SetFloat(Float v);
    void SetVector(const Vector& v);

    bool operator==(const GeData& b) const;
    bool operator!=(const GeData& b) const { return !(*this == b); }

  private:
    void CopyFrom(const GeData& b);
    // Whether the type is one whose value is a number, vector or matrix, which owns no string,
    // container, link or custom value.
    bool IsPlain() const;

    Int32 type_ = DA_NIL;
    Int32 int_ = 0;
    Int64 int64_ = 0;
    Float float_ = 0.0;
    Vector vector_;
    Matrix matrix_;
    String string_;
    std::shared_ptr<BaseContainer> container_; // shared_ptr: complete type not needed here
    std::shared_ptr<BaseLink> link_;
    std::unique_ptr<CustomDataType> custom_;
};
