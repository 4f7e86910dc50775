/*
 * Stores the nine elements row after row, so row 2 starts at element 6, and instantiates the
 * template for float.
 */
#include "plugin/matrix_export.h"

namespace moxcore::geom {

template <class T>
MatrixT<T>::MatrixT() {}

template <class T>
MatrixT<T>::MatrixT(bool identity) {
  if (identity) SetIdentity();
}

template <class T>
T* MatrixT<T>::operator[](int row) {
  return m_ + row * 3;
}

template <class T>
void MatrixT<T>::SetIdentity() {
  // The diagonal elements are 0, 4 and 8, exactly the multiples of 4.
  for (int i = 0; i < 9; ++i) m_[i] = (i % 4 == 0) ? T(1) : T(0);
}

template <class T>
void MatrixT<T>::SetZero() {
  for (T& v : m_) v = T(0);
}

template class MatrixT<float>;

}  // namespace moxcore::geom
