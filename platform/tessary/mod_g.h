// Module G: 3x3 and 4x4 matrices in double precision, row-vector convention (a point is a row
// vector multiplied by the matrix, so translation sits in the last row). The build functions
// append an operation: M becomes M x Op, which applies Op after what M already did.
#pragma once

#include "platform/tessary/gp_suites.h"

typedef struct G_Matrix3 {
  double mat[3][3];
#ifdef __cplusplus
  bool operator==(const G_Matrix3& other) const;  // element-wise, exact
  bool operator!=(const G_Matrix3& other) const { return !(*this == other); }
#endif
} G_Matrix3;

typedef struct G_Matrix4 {
  double mat[4][4];
#ifdef __cplusplus
  bool operator==(const G_Matrix4& other) const;
  bool operator!=(const G_Matrix4& other) const { return !(*this == other); }
#endif
} G_Matrix4;

QX_API void G_IdentityMatrix4(G_Matrix4* m);
QX_API void G_IdentityMatrix3(G_Matrix3* m);
QX_API void G_ScaleMatrix4(double sx, double sy, double sz, G_Matrix4* m);
QX_API void G_TranslateMatrix4(double tx, double ty, double tz, G_Matrix4* m);
QX_API void G_RotateZMatrix4(double degrees, G_Matrix4* m);  // clockwise on screen (y points down)
// out = a x b (a applies first); out may be a or b.
QX_API void G_ConcatMatrix4(const G_Matrix4* a, const G_Matrix4* b, G_Matrix4* out);
// A 2-D 3x3 matrix (row 2 the translation) as the 4x4 matrix acting on x and y.
QX_API void G_Matrix3ToMatrix4(const G_Matrix3* m3, G_Matrix4* m4);
QX_API void G_TransformPoint4(const G_Matrix4* m, double x, double y, double* out_x, double* out_y);

// 2-D matrices (3x3, row 2 the translation), built the same way: each appends its operation.
typedef struct G_FloatRect {
  double left, top, right, bottom;
} G_FloatRect;
QX_API void G_SetIdentityMatrix(G_Matrix3* m);
QX_API void G_TranslateMatrix(double tx, double ty, G_Matrix3* m);
QX_API void G_ScaleMatrix(double sx, double sy, G_Matrix3* m);
// The bounding box of the rectangle's four corners mapped through m (the rectangle is replaced).
QX_API void G_TransformFloatRect(const G_Matrix3* m, G_FloatRect* rect);
// 0 when m has no inverse (its 2-D part is singular; inverse is then left alone), else 1.
QX_API int32_t G_InvertMatrix(const G_Matrix3* m, G_Matrix3* inverse);

// The plug-in interface's matrix record and this one share a layout.
#ifdef __cplusplus
static_assert(sizeof(G_Matrix4) == sizeof(QXGP_Matrix4), "matrix layouts differ");
#endif
