/*
 * Builds and multiplies 3x3 float matrices for row vectors, which is why the translation sits in
 * the third row.
 */
#include "swf/geometry/matrix.h"

#include <cmath>

SwfMatrix::SwfMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6,
                     float m7, float m8)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {}

SwfMatrix::SwfMatrix(const float (&e)[9]) : m{e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]} {}

SwfMatrix::SwfMatrix(float a, float b, float c, float d, float tx, float ty)
    : m{a, b, 0, c, d, 0, tx, ty, 1} {}

// The left matrix acts on a point first: scaling by 2 and then moving by 10 takes x = 3 to 16, the
// other order to 26.
SwfMatrix SwfMatrix::Multiply(const SwfMatrix& o) const {
    SwfMatrix r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) {
                sum += m[row * 3 + k] * o.m[k * 3 + col];
            }
            r.m[row * 3 + col] = sum;
        }
    }
    return r;
}

SwfMatrix SwfMatrix::Scale(double sx, double sy) {
    return SwfMatrix(static_cast<float>(sx), 0, 0, 0, static_cast<float>(sy), 0, 0, 0, 1);
}

SwfMatrix SwfMatrix::Rotation(double angle) {
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    // The minus sign is in the second row because points are rows: a quarter turn takes (1, 0) to
    // (0, 1).
    return SwfMatrix(c, s, 0, -s, c, 0, 0, 0, 1);
}

SwfMatrix SwfMatrix::Translation(double tx, double ty) {
    return SwfMatrix(1, 0, 0, 0, 1, 0, static_cast<float>(tx), static_cast<float>(ty), 1);
}
