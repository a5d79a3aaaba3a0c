// Dense linear algebra on the row-major matrices: Cholesky (plain and
// pivoted), LU, QR, triangular and factored solves, inverses, eigenvalues,
// matrix logarithm, least squares, matrix exponential and cross products.
//
// Every operation returns 0 on success and 1 on failure (a soft error: the
// message and the function name go to stderr when messages are switched on).
// Square matrices are expected; a non-square matrix or a right-hand side of
// the wrong length is refused with 1.
//
// Pivot vectors come in two meanings:
//  - interchange sequence (LU): entry i is the row interchanged with row i at
//    step i of the elimination, 0-based;
//  - permutation (pivoted Cholesky and QR): entry j is the original index of
//    what sits at position j after pivoting, 0-based.
#ifndef KOVA_LINALG_H
#define KOVA_LINALG_H

#include "kova/kova_complex.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// ---- Factorisations --------------------------------------------------------

// M := L, lower triangular with positive diagonal, M = L·Lᵀ (complex L·Lᴴ).
// Only the lower triangle and the diagonal of M are read.
int kova_mat_chol(KovaMat *M);
// Pivoted Cholesky of a positive semi-definite M: M[p[i]][p[j]] = (L·Lᵀ)[i][j];
// rank receives the numerical rank, p is resized to n.
int kova_mat_pchol(KovaMat *M, double tol, int *rank, KovaVectInt *p);
// A := packed L (strictly lower, unit diagonal) and U; p := interchange
// sequence (resized to n). P·A = L·U.
int kova_mat_lu(KovaMat *A, KovaVectInt *p);
// Q, R := A·P = Q·R, Q orthogonal, R upper triangular. With p non-null,
// column pivoting and p := permutation; with p null, no pivoting. A unchanged.
int kova_mat_qr(KovaMat *Q, KovaMat *R, KovaVectInt *p, const KovaMat *A);

// ---- Solves ------------------------------------------------------------------

int kova_mat_upper_syslin(KovaVect *x, const KovaMat *U, const KovaVect *b);
int kova_mat_lower_syslin(KovaVect *x, const KovaMat *L, const KovaVect *b);
int kova_mat_chol_syslin_inplace(const KovaMat *L, KovaVect *b);
int kova_mat_chol_syslin(KovaVect *x, const KovaMat *L, const KovaVect *b);
int kova_mat_chol_syslin_mat(const KovaMat *L, KovaMat *B);
// LU solves work on LU and p in place for the duration of the call and leave
// them as they found them.
int kova_mat_lu_syslin_inplace(KovaMat *LU, KovaVectInt *p, KovaVect *b);
int kova_mat_lu_syslin(KovaVect *x, KovaMat *LU, KovaVectInt *p, const KovaVect *b);
int kova_mat_lu_syslin_mat(KovaMat *LU, KovaVectInt *p, KovaMat *B);
// A := its LU factors, b := x.
int kova_mat_syslin_inplace(KovaMat *A, KovaVect *b);
// A unchanged.
int kova_mat_syslin(KovaVect *x, const KovaMat *A, const KovaVect *b);
// A := its LU factors, B := X.
int kova_mat_syslin_mat(KovaMat *A, KovaMat *B);
// A·x = b from the output of kova_mat_qr (p null: no pivoting).
int kova_mat_qr_syslin(KovaVect *x, const KovaMat *Q, const KovaMat *R, const KovaVectInt *p,
                       const KovaVect *b);

// ---- Inverses ----------------------------------------------------------------

int kova_mat_upper_inverse(KovaMat *A_inv, const KovaMat *A);
int kova_mat_lower_inverse(KovaMat *A_inv, const KovaMat *A);
int kova_mat_inverse_with_chol(KovaMat *A_inv, const KovaMat *A);
int kova_mat_inverse(KovaMat *A_inv, const KovaMat *A);

// ---- Complex twins (Hermitian where the real ones are symmetric) --------------

int kova_mat_complex_chol(KovaMatComplex *M);
int kova_mat_complex_pchol(KovaMatComplex *M, double tol, int *rank, KovaVectInt *p);
int kova_mat_complex_lu(KovaMatComplex *A, KovaVectInt *p);
int kova_mat_complex_upper_syslin(KovaVectComplex *x, const KovaMatComplex *U,
                                  const KovaVectComplex *b);
int kova_mat_complex_lower_syslin(KovaVectComplex *x, const KovaMatComplex *L,
                                  const KovaVectComplex *b);
int kova_mat_complex_chol_syslin_inplace(const KovaMatComplex *L, KovaVectComplex *b);
int kova_mat_complex_chol_syslin(KovaVectComplex *x, const KovaMatComplex *L,
                                 const KovaVectComplex *b);
int kova_mat_complex_chol_syslin_mat(const KovaMatComplex *L, KovaMatComplex *B);
int kova_mat_complex_lu_syslin_inplace(KovaMatComplex *LU, KovaVectInt *p, KovaVectComplex *b);
int kova_mat_complex_lu_syslin(KovaVectComplex *x, KovaMatComplex *LU, KovaVectInt *p,
                               const KovaVectComplex *b);
int kova_mat_complex_lu_syslin_mat(KovaMatComplex *LU, KovaVectInt *p, KovaMatComplex *B);
int kova_mat_complex_syslin_inplace(KovaMatComplex *A, KovaVectComplex *b);
int kova_mat_complex_syslin(KovaVectComplex *x, const KovaMatComplex *A, const KovaVectComplex *b);
int kova_mat_complex_syslin_mat(KovaMatComplex *A, KovaMatComplex *B);
int kova_mat_complex_upper_inverse(KovaMatComplex *A_inv, const KovaMatComplex *A);
int kova_mat_complex_lower_inverse(KovaMatComplex *A_inv, const KovaMatComplex *A);
int kova_mat_complex_inverse_with_chol(KovaMatComplex *A_inv, const KovaMatComplex *A);
int kova_mat_complex_inverse(KovaMatComplex *A_inv, const KovaMatComplex *A);

// ---- Eigenvalues, logarithm, least squares ------------------------------------

// v := eigenvalues of A; with flag 1, P := eigenvectors as columns (column j
// belongs to v[j]). An exactly symmetric A gets the symmetric solver
// (ascending real eigenvalues, orthonormal eigenvectors); otherwise complex
// eigenvalues make the real operation fail. A is not changed. With flag 0,
// P is not used (it may be null).
int kova_mat_eigen(KovaVect *v, KovaMat *P, const KovaMat *A, int flag);
// Complex twin: an exactly Hermitian A gets the Hermitian solver. P is the
// working matrix; with flag 0 its contents afterwards are unspecified.
int kova_mat_complex_eigen(KovaVectComplex *v, KovaMatComplex *P, const KovaMatComplex *A,
                           int flag);
// B := log(A) = P·diag(ln λ)·P⁻¹ for a diagonalisable A with positive real
// eigenvalues (complex twin: principal logarithm, no zero eigenvalue).
int kova_mat_log(KovaMat *B, const KovaMat *A);
int kova_mat_complex_log(KovaMatComplex *B, const KovaMatComplex *A);
// B (m x k) := X (n x k), the least-squares solution of A·X ≈ B of minimum
// norm when A (m x n) is rank deficient.
int kova_mat_ls_mat(const KovaMat *A, KovaMat *B);
// b (size m) := x (size n), the least-squares solution of A·x ≈ b.
int kova_mat_ls(const KovaMat *A, KovaVect *b);

// ---- Matrix exponential and cross products ------------------------------------

// B := exp(A) by scaling and squaring of the degree-6 diagonal Padé
// approximant.
int kova_mat_exp(KovaMat *B, const KovaMat *A);
int kova_mat_complex_exp(KovaMatComplex *B, const KovaMatComplex *A);
// C := row-wise (A with 3 columns) or column-wise (A with 3 rows) cross
// products of the three-vectors of A and B; 1 for any other shape.
int kova_mat_cross(KovaMat *C, const KovaMat *A, const KovaMat *B);

#endif
