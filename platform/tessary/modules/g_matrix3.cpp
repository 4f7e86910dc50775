// Module G: 2-D matrices in the row-vector convention (a point is the row (x, y, 1)).
#include <algorithm>
#include <cmath>

#include "platform/tessary/mod_g.h"

namespace {

// Replaces m by m * op, so op acts after everything already in m. The local result keeps the
// entries of m intact while they are still being read.
void Append(G_Matrix3& m, const G_Matrix3& op) {
  G_Matrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += m.mat[i][k] * op.mat[k][j];
      r.mat[i][j] = s;
    }
  m = r;
}

void Apply(const G_Matrix3& m, double x, double y, double& ox, double& oy) {
  ox = x * m.mat[0][0] + y * m.mat[1][0] + m.mat[2][0];
  oy = x * m.mat[0][1] + y * m.mat[1][1] + m.mat[2][1];
}

}  // namespace

QX_API void G_SetIdentityMatrix(G_Matrix3* m) { G_IdentityMatrix3(m); }

QX_API void G_TranslateMatrix(double tx, double ty, G_Matrix3* m) {
  if (!m) return;
  G_Matrix3 t;
  G_IdentityMatrix3(&t);
  t.mat[2][0] = tx;
  t.mat[2][1] = ty;
  Append(*m, t);
}

QX_API void G_ScaleMatrix(double sx, double sy, G_Matrix3* m) {
  if (!m) return;
  G_Matrix3 s;
  G_IdentityMatrix3(&s);
  s.mat[0][0] = sx;
  s.mat[1][1] = sy;
  Append(*m, s);
}

// Maps all four corners and stores the box around them, since a rotated rectangle no longer has
// sides along the axes. A quarter turn taking (x, y) to (-y, x) turns x 0..2, y 0..1 into x -1..0,
// y 0..2.
QX_API void G_TransformFloatRect(const G_Matrix3* m, G_FloatRect* rect) {
  if (!m || !rect) return;
  const double xs[2] = {rect->left, rect->right}, ys[2] = {rect->top, rect->bottom};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (double x : xs)
    for (double y : ys) {
      double ox, oy;
      Apply(*m, x, y, ox, oy);
      x0 = std::min(x0, ox);
      y0 = std::min(y0, oy);
      x1 = std::max(x1, ox);
      y1 = std::max(y1, oy);
    }
  *rect = {x0, y0, x1, y1};
}

// Inverts an affine matrix, taking its third column to be 0, 0, 1. Returns 1 on success; on a null
// argument or a zero or non-finite determinant it returns 0 and leaves inverse untouched.
QX_API int32_t G_InvertMatrix(const G_Matrix3* m, G_Matrix3* inverse) {
  if (!m || !inverse) return 0;
  const double a = m->mat[0][0], b = m->mat[0][1], c = m->mat[1][0], d = m->mat[1][1];
  const double tx = m->mat[2][0], ty = m->mat[2][1];
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return 0;
  G_Matrix3 r;
  G_IdentityMatrix3(&r);
  r.mat[0][0] = d / det;
  r.mat[0][1] = -b / det;
  r.mat[1][0] = -c / det;
  r.mat[1][1] = a / det;
  // The offset must be undone in the inverted axes: for scale 2 and offset 10 the inverse has
  // scale 0.5 and offset -5, so 20 goes back to 5.
  r.mat[2][0] = -(tx * r.mat[0][0] + ty * r.mat[1][0]);
  r.mat[2][1] = -(tx * r.mat[0][1] + ty * r.mat[1][1]);
  *inverse = r;
  return 1;
}
