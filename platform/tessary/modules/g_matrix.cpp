// Module G: matrices in the row-vector convention.
#include <cmath>
#include <cstring>

#include "platform/tessary/mod_g.h"

namespace {

// With row vectors the product a * b applies a first and b second. The sum is built in a local and
// copied at the end, so out may be the same object as a or b; the scale, translate and rotate
// calls below rely on this when they pass *m as both input and result.
void Multiply(const G_Matrix4& a, const G_Matrix4& b, G_Matrix4& out) {
  G_Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.mat[i][k] * b.mat[k][j];
      r.mat[i][j] = s;
    }
  out = r;
}

}  // namespace

// Entries are compared exactly, with no tolerance: 0 equals -0, and a matrix holding a NaN is
// unequal even to itself.
bool G_Matrix3::operator==(const G_Matrix3& other) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (mat[i][j] != other.mat[i][j]) return false;
  return true;
}

bool G_Matrix4::operator==(const G_Matrix4& other) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (mat[i][j] != other.mat[i][j]) return false;
  return true;
}

QX_API void G_IdentityMatrix4(G_Matrix4* m) {
  if (!m) return;
  std::memset(m->mat, 0, sizeof m->mat);
  for (int i = 0; i < 4; ++i) m->mat[i][i] = 1;
}

QX_API void G_IdentityMatrix3(G_Matrix3* m) {
  if (!m) return;
  std::memset(m->mat, 0, sizeof m->mat);
  for (int i = 0; i < 3; ++i) m->mat[i][i] = 1;
}

// The scale is applied after whatever m already does, so an earlier translation is scaled too: an
// x offset of 10 scaled by 2 becomes 20.
QX_API void G_ScaleMatrix4(double sx, double sy, double sz, G_Matrix4* m) {
  if (!m) return;
  G_Matrix4 s;
  G_IdentityMatrix4(&s);
  s.mat[0][0] = sx;
  s.mat[1][1] = sy;
  s.mat[2][2] = sz;
  Multiply(*m, s, *m);
}

QX_API void G_TranslateMatrix4(double tx, double ty, double tz, G_Matrix4* m) {
  if (!m) return;
  G_Matrix4 t;
  G_IdentityMatrix4(&t);
  // A point is a row, so the offsets belong in the last row, where its w of 1 picks them up.
  t.mat[3][0] = tx;
  t.mat[3][1] = ty;
  t.mat[3][2] = tz;
  Multiply(*m, t, *m);
}

QX_API void G_RotateZMatrix4(double degrees, G_Matrix4* m) {
  if (!m) return;
  const double r = degrees * 3.14159265358979323846 / 180.0;
  G_Matrix4 t;
  G_IdentityMatrix4(&t);
  // With y pointing down, a positive angle turns clockwise on screen.
  t.mat[0][0] = std::cos(r);
  t.mat[0][1] = std::sin(r);
  t.mat[1][0] = -std::sin(r);
  t.mat[1][1] = std::cos(r);
  Multiply(*m, t, *m);
}

QX_API void G_ConcatMatrix4(const G_Matrix4* a, const G_Matrix4* b, G_Matrix4* out) {
  if (!a || !b || !out) return;
  Multiply(*a, *b, *out);
}

// The translation moves from row 2 to row 3, and z passes through unchanged. The third column of
// m3 is not carried over, so only an affine matrix keeps its full meaning.
QX_API void G_Matrix3ToMatrix4(const G_Matrix3* m3, G_Matrix4* m4) {
  if (!m3 || !m4) return;
  G_IdentityMatrix4(m4);
  m4->mat[0][0] = m3->mat[0][0];
  m4->mat[0][1] = m3->mat[0][1];
  m4->mat[1][0] = m3->mat[1][0];
  m4->mat[1][1] = m3->mat[1][1];
  m4->mat[3][0] = m3->mat[2][0];
  m4->mat[3][1] = m3->mat[2][1];
}

// The point is taken as (x, y, 0, 1) and the result is not divided by w, so the answer holds for
// affine matrices only.
QX_API void G_TransformPoint4(const G_Matrix4* m, double x, double y, double* out_x, double* out_y) {
  if (!m || !out_x || !out_y) return;
  *out_x = x * m->mat[0][0] + y * m->mat[1][0] + m->mat[3][0];
  *out_y = x * m->mat[0][1] + y * m->mat[1][1] + m->mat[3][1];
}
