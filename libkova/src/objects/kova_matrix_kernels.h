// Internal product kernels of the dense matrices, shared inside the library
// (matrix products, matrix exponential) and not exported from it.
//
//   dgemmNN (alpha, A, B, C): C := C + alpha * A * B
//   dgemmNT (alpha, A, B, C): C := C + alpha * A * B^T
//
// They run over the m(C) x n(C) entries of C with the inner index over the
// n(A) columns of A; no dimension is compared. Every entry of C accumulates
// its terms in increasing inner index, so the results equal those of the
// plain row-by-row loops bit for bit.
#ifndef KOVA_MATRIX_KERNELS_H
#define KOVA_MATRIX_KERNELS_H

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"

#define KOVA_HIDDEN __attribute__((visibility("hidden")))

KOVA_HIDDEN void kova_mat_dgemmNN(double alpha, const KovaMat *A, const KovaMat *B, KovaMat *C);
KOVA_HIDDEN void kova_mat_dgemmNT(double alpha, const KovaMat *A, const KovaMat *B, KovaMat *C);
KOVA_HIDDEN void kova_mat_int_dgemmNN(int alpha, const KovaMatInt *A, const KovaMatInt *B,
                                      KovaMatInt *C);
KOVA_HIDDEN void kova_mat_int_dgemmNT(int alpha, const KovaMatInt *A, const KovaMatInt *B,
                                      KovaMatInt *C);
KOVA_HIDDEN void kova_mat_complex_dgemmNN(dcomplex alpha, const KovaMatComplex *A,
                                          const KovaMatComplex *B, KovaMatComplex *C);
KOVA_HIDDEN void kova_mat_complex_dgemmNT(dcomplex alpha, const KovaMatComplex *A,
                                          const KovaMatComplex *B, KovaMatComplex *C);

#undef KOVA_HIDDEN

#endif
