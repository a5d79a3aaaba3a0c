// Estimates of the smallest and largest eigenvalue of a QMatrix, optionally of
// the preconditioned operator, by a Lanczos process whose tridiagonal matrix is
// searched with Sturm sequences and bisection. For a general matrix the normal
// operator A^T A is used. The estimates are cached in the matrix together with
// the preconditioner and its parameter; the start vector is pseudo-random.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_EIGENVALUES_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_EIGENVALUES_H

#include "common/math/highdim_solver/sparse_matrix.h"

// 1.0 while an error is recorded.
double GetMinEigenval(QMatrix *A, PrecondProcType PrecondProc, double Omega);
double GetMaxEigenval(QMatrix *A, PrecondProcType PrecondProc, double Omega);
// Relative accuracy of the estimates (default 1e-4).
void SetEigenvalAccuracy(double Eps);

#endif
