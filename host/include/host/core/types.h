// Basic value types of the host: integers, 64-bit floats, vectors and matrices.
#pragma once

#include <cmath>
#include <cstdint>

using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Float = double;
using Float32 = float;
using Bool = bool;
using Char = char;
using UChar = unsigned char;

// Three 64-bit floats. Used as points, directions, RGB colours (0..1) and view positions
// (x right, y down, z depth).
struct Vector
{
    Float x = 0.0, y = 0.0, z = 0.0;

    constexpr Vector() = default;
    constexpr Vector(Float x_, Float y_, Float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector(Float v) : x(v), y(v), z(v) {}

    constexpr Vector operator+(const Vector& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr Vector operator-(const Vector& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr Vector operator-() const { return {-x, -y, -z}; }
    constexpr Vector operator*(Float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector operator/(Float s) const { return {x / s, y / s, z / s}; }
    Vector& operator+=(const Vector& b)
    {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    Vector& operator-=(const Vector& b)
    {
        x -= b.x;
        y -= b.y;
        z -= b.z;
        return *this;
    }
    Vector& operator*=(Float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector& b) const { return x == b.x && y == b.y && z == b.z; }
    constexpr bool operator!=(const Vector& b) const { return !(*this == b); }

    Float GetLength() const { return std::sqrt(x * x + y * y + z * z); }
    Float GetSquaredLength() const { return x * x + y * y + z * z; }
    // The unit vector; a zero vector stays zero.
    Vector GetNormalized() const
    {
        const Float len = GetLength();
        return len > 0.0 ? *this / len : Vector();
    }
};

constexpr Vector operator*(Float s, const Vector& v)
{
    return v * s;
}
constexpr Float Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Whether no component is infinite or NaN.
inline Bool IsFinite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// An affine transform: p' = off + v1 * p.x + v2 * p.y + v3 * p.z.
struct Matrix
{
    Vector off;
    Vector v1{1.0, 0.0, 0.0};
    Vector v2{0.0, 1.0, 0.0};
    Vector v3{0.0, 0.0, 1.0};

    constexpr Matrix() = default;
    constexpr Matrix(const Vector& o, const Vector& a, const Vector& b, const Vector& c)
        : off(o), v1(a), v2(b), v3(c)
    {
    }

    constexpr Vector operator*(const Vector& p) const
    {
        return off + v1 * p.x + v2 * p.y + v3 * p.z;
    }
    constexpr Matrix operator*(const Matrix& m) const
    {
        return {*this * m.off, TransformDirection(m.v1), TransformDirection(m.v2),
                TransformDirection(m.v3)};
    }
    constexpr Vector TransformDirection(const Vector& d) const
    {
        return v1 * d.x + v2 * d.y + v3 * d.z;
    }
    constexpr bool operator==(const Matrix& m) const
    {
        return off == m.off && v1 == m.v1 && v2 == m.v2 && v3 == m.v3;
    }
    constexpr bool operator!=(const Matrix& m) const { return !(*this == m); }
};

// The inverse transform; the identity when m is singular.
Matrix InvertMatrix(const Matrix& m);

// The offset of point p from the line through p0 with direction v: p less its nearest point
// on the line, so that its length is p's distance from the line. A zero v gives p - p0.
Vector PointLineDistance(const Vector& p0, const Vector& v, const Vector& p);
