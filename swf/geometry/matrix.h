#pragma once

// 3x3 float matrix, row-major. Points are row vectors (x, y, 1) multiplied on the left, so the
// third row holds the translation and the third column is (0, 0, 1).
struct SwfMatrix {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    SwfMatrix() = default;
    SwfMatrix(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
              float m8);
    explicit SwfMatrix(const float (&elements)[9]);
    // Rows (a, b, 0), (c, d, 0), (tx, ty, 1).
    SwfMatrix(float a, float b, float c, float d, float tx, float ty);

    float operator[](int i) const { return m[i]; }
    float& operator[](int i) { return m[i]; }

    // this x other; each element is stored as a float.
    SwfMatrix Multiply(const SwfMatrix& other) const;

    static SwfMatrix Scale(double sx, double sy);
    static SwfMatrix Rotation(double angle);
    static SwfMatrix Translation(double tx, double ty);
};
