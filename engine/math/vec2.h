/*
 * Small value types that build on one another: Rect2 is a corner and an extent held as Vec2, and
 * Transform2D is two axis vectors and an origin. Points pass through xform, directions through
 * basis_xform, and products and inverses are built from those two. Apart from the compound
 * assignments on Vec2, operations return new values and leave their operands alone. Comparisons
 * are exact, without a tolerance for rounding.
 */
#pragma once
// 2D vectors, rectangles and affine transforms for the canvas and the UI (float precision,
// pixel coordinates, x to the right and y downward).
#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    Vec2& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies on the turn from x toward y, which is clockwise on screen since y
    // points down: (1, 0) cross (0, 1) is 1.
    constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float length_squared() const { return x * x + y * y; }
    // A zero vector normalises to zero, never to NaN.
    Vec2 normalized() const {
        const float len = length();
        return len > 0.0f ? Vec2{x / len, y / len} : Vec2{};
    }
    float distance_to(Vec2 o) const { return (o - *this).length(); }
    float angle() const { return std::atan2(y, x); }
    static Vec2 from_angle(float radians) { return {std::cos(radians), std::sin(radians)}; }
    // t is not clamped: from 0 to 10, t = 1.5 gives 15.
    constexpr Vec2 lerp(Vec2 to, float t) const { return {x + (to.x - x) * t, y + (to.y - y) * t}; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

// The code takes position as the corner with the smallest x and y. Nothing normalises a negative
// size; has_area and has_point are then false.
struct Rect2 {
    Vec2 position;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    constexpr Vec2 end() const { return position + size; }
    constexpr Vec2 center() const { return position + size * 0.5f; }
    // The far edges are excluded, so of two rectangles meeting at x = 10 only the one starting
    // there holds a point on that edge.
    constexpr bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    constexpr bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    // Strict comparisons: rectangles that merely share an edge do not intersect.
    constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    // The overlap; an empty rectangle (zero size) when there is none.
    Rect2 intersection(const Rect2& o) const {
        const float x0 = std::max(position.x, o.position.x), y0 = std::max(position.y, o.position.y);
        const float x1 = std::min(end().x, o.end().x), y1 = std::min(end().y, o.end().y);
        // The empty result keeps the computed corner, so test it with has_area() rather than
        // against Rect2{}.
        if (x1 <= x0 || y1 <= y0) return Rect2{x0, y0, 0.0f, 0.0f};
        return Rect2{x0, y0, x1 - x0, y1 - y0};
    }
    // Empty rectangles are not skipped: merging with a default Rect2 stretches the result to
    // include (0, 0).
    Rect2 merged(const Rect2& o) const {
        const float x0 = std::min(position.x, o.position.x), y0 = std::min(position.y, o.position.y);
        const float x1 = std::max(end().x, o.end().x), y1 = std::max(end().y, o.end().y);
        return Rect2{x0, y0, x1 - x0, y1 - y0};
    }
    // A negative amount shrinks, and can pass zero: a 10 by 10 rectangle grown by -6 has size -2
    // by -2.
    constexpr Rect2 grown(float by) const { return {position - Vec2{by, by}, size + Vec2{2 * by, 2 * by}}; }
    constexpr bool operator==(const Rect2&) const = default;
};

// An affine 2D transform: p' = x_axis * p.x + y_axis * p.y + origin.
struct Transform2D {
    Vec2 x_axis{1.0f, 0.0f};
    Vec2 y_axis{0.0f, 1.0f};
    Vec2 origin{0.0f, 0.0f};

    constexpr Transform2D() = default;
    constexpr Transform2D(Vec2 x, Vec2 y, Vec2 o) : x_axis(x), y_axis(y), origin(o) {}

    static constexpr Transform2D translation(Vec2 t) { return {{1, 0}, {0, 1}, t}; }
    static constexpr Transform2D scaling(Vec2 s) { return {{s.x, 0}, {0, s.y}, {0, 0}}; }
    static Transform2D rotation(float radians) {
        const float c = std::cos(radians), s = std::sin(radians);
        return {{c, s}, {-s, c}, {0, 0}};
    }
    // Rotation, then scale... composed as translate * rotate * scale.
    static Transform2D make(Vec2 position, float rotation_radians, Vec2 scale) {
        // Scaling the finished axes makes the scale act on p before the rotation. With a quarter
        // turn, scale (2, 1) and position (10, 0), the point (1, 0) lands at about (10, 2).
        Transform2D t = rotation(rotation_radians);
        t.x_axis *= scale.x;
        t.y_axis *= scale.y;
        t.origin = position;
        return t;
    }

    constexpr Vec2 xform(Vec2 p) const { return x_axis * p.x + y_axis * p.y + origin; }
    // Leaves out the origin, as directions and offsets must not move with a translation.
    constexpr Vec2 basis_xform(Vec2 v) const { return x_axis * v.x + y_axis * v.y; }
    // The axis-aligned bounds of a transformed rectangle (its four corners).
    Rect2 xform_rect(const Rect2& r) const {
        // All four corners are needed, since under rotation or mirroring any of them may be the
        // extreme one. A quarter turn takes the rectangle (0, 0, 4, 2) to about (-2, 0, 2, 4).
        const Vec2 a = xform(r.position), b = xform({r.end().x, r.position.y});
        const Vec2 c = xform(r.end()), d = xform({r.position.x, r.end().y});
        const float x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
        const float y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // this * o: apply o first, then this.
    constexpr Transform2D operator*(const Transform2D& o) const {
        // The axes of o are directions, but its origin is a point and also picks up this origin.
        // Order matters: translation (10, 0) times scaling by 2 has origin (10, 0), the reverse
        // (20, 0).
        return {basis_xform(o.x_axis), basis_xform(o.y_axis), xform(o.origin)};
    }
    constexpr float determinant() const { return x_axis.x * y_axis.y - x_axis.y * y_axis.x; }
    // The inverse; a degenerate transform inverts to the identity rather than to infinities.
    Transform2D affine_inverse() const {
        const float det = determinant();
        // The identity comes back with no sign of failure; a caller that must know checks
        // determinant() first.
        if (det == 0.0f || !std::isfinite(det)) return {};
        const float inv = 1.0f / det;
        Transform2D r{{y_axis.y * inv, -x_axis.y * inv}, {-y_axis.x * inv, x_axis.x * inv}, {0, 0}};
        // Needs the inverted axes already in r. For scale 2 and origin (10, 0) the axes become 0.5
        // and the origin (-5, 0), which takes (10, 0) back to (0, 0).
        r.origin = -r.basis_xform(origin);
        return r;
    }
    constexpr bool operator==(const Transform2D&) const = default;
};

}  // namespace engine
