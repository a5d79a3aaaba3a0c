// Real tridiagonal matrices stored as their three diagonals, their LU
// factors (LAPACK's tridiagonal LU layout) and the constant-coefficient
// sweep solver kova_progonka.
//
// Entries are addressed by a row i and a diagonal selector d: d = 0 is the
// diagonal (i, i), d = 1 the super-diagonal (i, i+1), d = -1 the sub-diagonal
// (i, i-1). The free operations release the record and set the caller's
// pointer to null.
#ifndef KOVA_TRIDIAG_H
#define KOVA_TRIDIAG_H

#include <cstdio>

#include "kova/kova_matrix.h"
#include "kova/kova_object.h"
#include "kova/kova_vector.h"

typedef struct _KovaTridiagMat {
  KovaObject object;
  int size;    // order n
  double *D;   // diagonal, n entries
  double *DU;  // super-diagonal, n - 1 entries: DU[i] = M[i][i+1]
  double *DL;  // sub-diagonal, n - 1 entries: DL[i] = M[i+1][i]
} KovaTridiagMat;

typedef struct _KovaTridiagMatLU {
  KovaObject object;
  int size;     // order n
  double *D;    // n entries: diagonal of U
  double *DU;   // n - 1 entries: first super-diagonal of U
  double *DU2;  // max(0, n - 2) entries: second super-diagonal of U
  double *DL;   // n - 1 entries: multipliers of L
  int *ipiv;    // n entries: 1-based pivot rows
} KovaTridiagMatLU;

// Lifecycle. Creating operations return null when an allocation fails.
KovaTridiagMat *kova_tridiag_mat_object_new(void);
KovaTridiagMat *kova_tridiag_mat_new(void);
KovaTridiagMat *kova_tridiag_mat_create(int n);
KovaTridiagMat *kova_tridiag_mat_create_from_scalar(int n, double x);
KovaTridiagMat *kova_tridiag_mat_create_from_two_scalar(int n, double x, double y);
KovaTridiagMat *kova_tridiag_mat_create_from_ptr(int n, const double *DL, const double *D,
                                                 const double *DU);
KovaTridiagMat *kova_tridiag_mat_create_from_mat(const KovaMat *A);
KovaMat *kova_tridiag_mat_to_mat(const KovaTridiagMat *M);
KovaTridiagMat *kova_tridiag_mat_copy(const KovaTridiagMat *M);
void kova_tridiag_mat_clone(KovaTridiagMat *dst, const KovaTridiagMat *src);
int kova_tridiag_mat_resize(KovaTridiagMat *M, int n);
void kova_tridiag_mat_free(KovaTridiagMat **M);
// Header destroy operation: M is the address of a KovaTridiagMat pointer.
void kova_tridiag_mat_object_free(void *M);

// Entry access (no index test).
double kova_tridiag_mat_get(const KovaTridiagMat *M, int i, int d);
double *kova_tridiag_mat_lget(KovaTridiagMat *M, int i, int d);
void kova_tridiag_mat_set(KovaTridiagMat *M, int i, int d, double x);

// Element-wise arithmetic over the 3n - 2 stored entries.
void kova_tridiag_mat_plus_scalar(KovaTridiagMat *M, double x);
void kova_tridiag_mat_minus_scalar(KovaTridiagMat *M, double x);
void kova_tridiag_mat_mult_scalar(KovaTridiagMat *M, double x);
void kova_tridiag_mat_div_scalar(KovaTridiagMat *M, double x);
void kova_tridiag_mat_plus_tridiag_mat(KovaTridiagMat *A, const KovaTridiagMat *B);
void kova_tridiag_mat_minus_tridiag_mat(KovaTridiagMat *A, const KovaTridiagMat *B);
void kova_tridiag_mat_mult_tridiag_mat_term(KovaTridiagMat *A, const KovaTridiagMat *B);
void kova_tridiag_mat_div_tridiag_mat_term(KovaTridiagMat *A, const KovaTridiagMat *B);
void kova_tridiag_mat_map_inplace(KovaTridiagMat *M, double (*f)(double));
void kova_tridiag_mat_map_tridiag_mat_inplace(KovaTridiagMat *A, const KovaTridiagMat *B,
                                              double (*f)(double, double));

// Products, printing and solves.
void kova_tridiag_mat_mult_vect_inplace(KovaVect *y, const KovaTridiagMat *M, const KovaVect *x);
KovaVect *kova_tridiag_mat_mult_vect(const KovaTridiagMat *M, const KovaVect *x);
void kova_tridiag_mat_lAxpby(double l, const KovaTridiagMat *M, const KovaVect *x, double mu,
                             KovaVect *y);
double kova_tridiag_mat_scalar_prod(const KovaTridiagMat *M, const KovaVect *x, const KovaVect *y);
void kova_tridiag_mat_fprint(FILE *stream, const KovaTridiagMat *M);
void kova_tridiag_mat_print(const KovaTridiagMat *M);
// Solves M x = b in b; M's diagonals are overwritten. 0, or 1 on failure.
int kova_tridiag_mat_syslin_inplace(KovaTridiagMat *M, KovaVect *b);
int kova_tridiag_mat_syslin(KovaVect *x, KovaTridiagMat *M, const KovaVect *b);

// LU factors.
KovaTridiagMatLU *kova_tridiag_mat_lu_object_new(void);
KovaTridiagMatLU *kova_tridiag_mat_lu_new(void);
KovaTridiagMatLU *kova_tridiag_mat_lu_create(int n);
int kova_tridiag_mat_lu_resize(KovaTridiagMatLU *LU, int n);
void kova_tridiag_mat_lu_clone(KovaTridiagMatLU *dst, const KovaTridiagMatLU *src);
KovaTridiagMatLU *kova_tridiag_mat_lu_copy(const KovaTridiagMatLU *src);
void kova_tridiag_mat_lu_free(KovaTridiagMatLU **LU);
// Header destroy operation: LU is the address of a KovaTridiagMatLU pointer.
void kova_tridiag_mat_lu_object_free(void *LU);
int kova_tridiag_mat_lu_compute(KovaTridiagMatLU *LU, const KovaTridiagMat *M);
int kova_tridiag_mat_lu_syslin_inplace(const KovaTridiagMatLU *LU, KovaVect *b);
int kova_tridiag_mat_lu_syslin(KovaVect *x, const KovaTridiagMatLU *LU, const KovaVect *b);

// Solves a x[i-1] + b x[i] + c x[i+1] = rhs[i], i = 0 .. n-1 (n = rhs's
// size), by the Thomas sweep. x must hold at least n entries and may be rhs.
// A zero pivot is a fatal error.
void kova_progonka(const KovaVect *rhs, KovaVect *x, double a, double b, double c);

#endif
