// Preconditioners of the sparse iterative solver library (PrecondProcType:
// (A, y, c, omega) -> y, y = M^-1 c for an approximation M of A) and the
// incomplete factorisation applied by ILUPrecond.
//
// y must be a Persistent vector of A's dimension; c may be a Temporary (it is
// consumed). Called with a transposed view of A they apply the preconditioner
// of A^T.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_PRECONDITIONERS_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_PRECONDITIONERS_H

#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"

// y = omega D^-1 c.
Vector *JacobiPrecond(QMatrix *A, Vector *y, Vector *c, double Omega);
// y = ((2 - omega) / omega) (D / omega + U)^-1 D (D / omega + L)^-1 c.
Vector *SSORPrecond(QMatrix *A, Vector *y, Vector *c, double Omega);
// y = (D~ + U~)^-1 D~ (D~ + L~)^-1 c with the incomplete factor of A (the
// triangles exchanged for a symmetric ByRows matrix); Omega is not used.
Vector *ILUPrecond(QMatrix *A, Vector *y, Vector *c, double Omega);

// The incomplete factor F of A (same pattern), built at the first call and
// kept with A's storage: A ~ (D~ + L~) D~^-1 (D~ + U~) for a general or a
// symmetric ByColumns matrix, A ~ (D~ + U~) D~^-1 (D~ + L~) for a symmetric
// ByRows matrix. Null on error.
QMatrix *ILUFactor(QMatrix *A);

#endif
