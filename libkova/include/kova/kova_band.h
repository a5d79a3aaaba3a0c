// Real band matrices in LAPACK's band storage: entry (i, j) lives at
// array[(nu + i - j) + j * m_band], column-major with m_band storage rows.
// A matrix is either as created (m_band = nl + nu + 1) or factored by
// kova_band_mat_lu / kova_band_mat_syslin (m_band = 2 nl + nu + 1, holding
// LAPACK's band LU factors); a factored matrix serves only the LU solves,
// copying and freeing. The free operations set the caller's pointer to null.
#ifndef KOVA_BAND_H
#define KOVA_BAND_H

#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

typedef struct _KovaBandMat {
  KovaObject object;
  int m;       // row count
  int n;       // column count
  int nu;      // number of super-diagonals
  int nl;      // number of sub-diagonals
  int m_band;  // storage rows
  int n_band;  // storage columns (n)
  double *array;
} KovaBandMat;

KovaBandMat *kova_band_mat_object_new(void);
KovaBandMat *kova_band_mat_new(void);
KovaBandMat *kova_band_mat_create(int m, int n, int nl, int nu);
KovaBandMat *kova_band_mat_create_from_mat(const KovaMat *A, int nl, int nu);
KovaBandMat *kova_band_mat_copy(const KovaBandMat *BM);
void kova_band_mat_clone(KovaBandMat *dst, const KovaBandMat *src);
int kova_band_mat_resize(KovaBandMat *BM, int m, int n, int nl, int nu);
void kova_band_mat_free(KovaBandMat **BM);
// Header destroy operation: BM is the address of a KovaBandMat pointer.
void kova_band_mat_object_free(void *BM);
KovaMat *kova_band_mat_to_mat(const KovaBandMat *BM);
void kova_band_mat_print_as_full(const KovaBandMat *BM);

double kova_band_mat_get(const KovaBandMat *BM, int i, int j);
double *kova_band_mat_lget(KovaBandMat *BM, int i, int j);
void kova_band_mat_set(KovaBandMat *BM, int i, int j, double x);
void kova_band_mat_set_all(KovaBandMat *BM, double x);

void kova_band_mat_plus_scalar(KovaBandMat *BM, double x);
void kova_band_mat_minus_scalar(KovaBandMat *BM, double x);
void kova_band_mat_mult_scalar(KovaBandMat *BM, double x);
void kova_band_mat_div_scalar(KovaBandMat *BM, double x);
void kova_band_mat_plus_band_mat(KovaBandMat *A, const KovaBandMat *B);
void kova_band_mat_minus_band_mat(KovaBandMat *A, const KovaBandMat *B);
void kova_band_mat_mult_band_mat_term(KovaBandMat *A, const KovaBandMat *B);
void kova_band_mat_div_band_mat_term(KovaBandMat *A, const KovaBandMat *B);
void kova_band_mat_map_inplace(KovaBandMat *BM, double (*f)(double));
void kova_band_mat_map(KovaBandMat *dst, const KovaBandMat *src, double (*f)(double));
void kova_band_mat_map_band_mat_inplace(KovaBandMat *A, const KovaBandMat *B,
                                        double (*f)(double, double));

void kova_band_mat_mult_vect_inplace(KovaVect *y, const KovaBandMat *BM, const KovaVect *x);
void kova_band_mat_lAxpby(double l, const KovaBandMat *BM, const KovaVect *x, double mu,
                          KovaVect *y);

// Factorisation and solves. A singular matrix (or a call breaking the
// documented shapes) is a fatal error.
void kova_band_mat_enlarge_for_lu(KovaBandMat *BM);
void kova_band_mat_lu(KovaBandMat *BM, KovaVectInt *p);
void kova_band_mat_syslin_inplace(KovaBandMat *BM, KovaVect *b);
void kova_band_mat_syslin(KovaVect *x, KovaBandMat *BM, const KovaVect *b);
void kova_band_mat_lu_syslin_inplace(const KovaBandMat *LU, const KovaVectInt *p, KovaVect *b);
void kova_band_mat_lu_syslin(KovaVect *x, const KovaBandMat *LU, const KovaVectInt *p,
                             const KovaVect *b);

#endif
