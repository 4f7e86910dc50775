// The 3x3 float matrix type the plug-in exports for the maker's UI libraries; the plug-in itself
// does not call it.
#pragma once

namespace moxcore::geom {

template <class T>
class __attribute__((visibility("default"))) MatrixT {
 public:
  MatrixT();                      // elements left unset
  explicit MatrixT(bool identity);  // identity when true, elements left unset when false
  T* operator[](int row);         // the row's first element
  void SetIdentity();
  void SetZero();

 private:
  T m_[9];
};

extern template class MatrixT<float>;

}  // namespace moxcore::geom
