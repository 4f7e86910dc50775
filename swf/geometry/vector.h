#pragma once

// A point or a vector of an outline, in twips inside outlines.
struct SwfVector {
    double x = 0;
    double y = 0;

    SwfVector() = default;
    SwfVector(double x_, double y_) : x(x_), y(y_) {}

    SwfVector operator+(const SwfVector& o) const { return {x + o.x, y + o.y}; }
    SwfVector operator-(const SwfVector& o) const { return {x - o.x, y - o.y}; }
    SwfVector operator-() const { return {-x, -y}; }
    SwfVector operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const SwfVector& o) const { return x == o.x && y == o.y; }
    bool operator!=(const SwfVector& o) const { return !(*this == o); }

    // Counter-clockwise in a y-up frame: (x cos a - y sin a, x sin a + y cos a).
    SwfVector Rotate(double angle) const;
    bool IsNear(const SwfVector& o, double d) const;
    // Unit vector in the same direction; a zero vector is returned unchanged.
    SwfVector Normalize() const;
};
