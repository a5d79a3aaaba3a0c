// Internal helpers over the three element kinds (double, int, dcomplex) and
// the container records, shared by the generic container implementations.
#ifndef KOVA_ELEM_H
#define KOVA_ELEM_H

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace kova_elem {

inline bool eq(double a, double b) { return a == b; }
inline bool eq(int a, int b) { return a == b; }
inline bool eq(dcomplex a, dcomplex b) { return a.r == b.r && a.i == b.i; }

template <class T>
inline T zero() {
  return T{};
}
template <class T>
inline T one();
template <>
inline double one<double>() {
  return 1.0;
}
template <>
inline int one<int>() {
  return 1;
}
template <>
inline dcomplex one<dcomplex>() {
  return dcomplex{1.0, 0.0};
}

// The next argument of a variable argument list, read as an entry of kind T.
template <class T>
inline T next_value(va_list &ap);
template <>
inline double next_value<double>(va_list &ap) {
  return va_arg(ap, double);
}
template <>
inline int next_value<int>(va_list &ap) {
  return va_arg(ap, int);
}
template <>
inline dcomplex next_value<dcomplex>(va_list &ap) {
  return va_arg(ap, dcomplex);
}

// Element type and matching vector/matrix records of each kind.
template <class R>
struct Kind;
template <>
struct Kind<KovaVect> {
  using T = double;
  using Vec = KovaVect;
  using Mat = KovaMat;
};
template <>
struct Kind<KovaVectInt> {
  using T = int;
  using Vec = KovaVectInt;
  using Mat = KovaMatInt;
};
template <>
struct Kind<KovaVectComplex> {
  using T = dcomplex;
  using Vec = KovaVectComplex;
  using Mat = KovaMatComplex;
};
template <>
struct Kind<KovaMat> {
  using T = double;
  using Vec = KovaVect;
  using Mat = KovaMat;
};
template <>
struct Kind<KovaMatInt> {
  using T = int;
  using Vec = KovaVectInt;
  using Mat = KovaMatInt;
};
template <>
struct Kind<KovaMatComplex> {
  using T = dcomplex;
  using Vec = KovaVectComplex;
  using Mat = KovaMatComplex;
};

// Entry size of a container type id; 0 for an unknown or generic type.
inline std::size_t entry_size(int type) {
  switch (type) {
    case KOVA_VECT_TYPE:
    case KOVA_MAT_TYPE:
    case KOVA_HMAT_TYPE:
    case KOVA_SP_MAT_TYPE:
      return sizeof(double);
    case KOVA_VECT_INT_TYPE:
    case KOVA_MAT_INT_TYPE:
    case KOVA_HMAT_INT_TYPE:
    case KOVA_SP_MAT_INT_TYPE:
      return sizeof(int);
    case KOVA_VECT_COMPLEX_TYPE:
    case KOVA_MAT_COMPLEX_TYPE:
    case KOVA_HMAT_COMPLEX_TYPE:
    case KOVA_SP_MAT_COMPLEX_TYPE:
      return sizeof(dcomplex);
    default:
      return 0;
  }
}

}  // namespace kova_elem

#endif
