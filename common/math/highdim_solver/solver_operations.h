// Algebra of the sparse iterative solver library, written so that expressions
// nest: operations that produce a vector or a matrix return a new Temporary
// (Locks 0) instead of writing into an argument, and every operation locks its
// arguments on entry and unlocks them on the way out, which releases the
// Temporary arguments it consumes. For example
//   Asgn_VV(&x, Mul_SV(Add_VV(&a, &b), 2.0));
// sets x = 2 (a + b) and leaves nothing behind.
//
// Scalar multiples, transposes and the parts of a QMatrix (diagonal, strict
// triangles, sums of parts of one matrix) are lazy views sharing the storage;
// a splitting such as (1/omega) D + L costs no copy.
//
// While an error is recorded (error_state.h) nothing is computed: operations
// with an object result return null (they still release their Temporary
// arguments), the scalar products and norms return 1.0.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SOLVER_OPERATIONS_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SOLVER_OPERATIONS_H

#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"

// In place: the target must be Persistent (code 2) of the source's Dim (code 3).
Vector *Asgn_VV(Vector *V1, Vector *V2);
Vector *AddAsgn_VV(Vector *V1, Vector *V2);
Vector *SubAsgn_VV(Vector *V1, Vector *V2);
Vector *MulAsgn_VS(Vector *V, double S);

// New Temporary vectors and scalars.
Vector *Add_VV(Vector *V1, Vector *V2);
Vector *Sub_VV(Vector *V1, Vector *V2);
Vector *Mul_SV(Vector *V, double S);  // lazy multiple
double Mul_VV(Vector *V1, Vector *V2);
double l1Norm_V(Vector *V);
double l2Norm_V(Vector *V);
double MaxNorm_V(Vector *V);

// Views of a QMatrix.
QMatrix *Diag_Q(QMatrix *Q);
QMatrix *Upper_Q(QMatrix *Q);
QMatrix *Lower_Q(QMatrix *Q);
QMatrix *Mul_SQ(QMatrix *Q, double S);
QMatrix *Transp_Q(QMatrix *Q);
// Sums of views of one and the same matrix storage (else code 6).
QMatrix *Add_QQ(QMatrix *Q1, QMatrix *Q2);
QMatrix *Sub_QQ(QMatrix *Q1, QMatrix *Q2);

// Views of a Matrix.
Matrix *Transp_M(Matrix *M);
Matrix *Mul_SM(Matrix *M, double S);

// Products and triangular solves (new Temporary vectors).
Vector *Mul_MV(Matrix *M, Vector *V);
Vector *Mul_QV(QMatrix *Q, Vector *V);
// Solve with a diagonal or triangular view of Q (code 7 otherwise).
Vector *MulInv_QV(QMatrix *Q, Vector *V);

// Null-space projections of a Persistent vector.
Vector *OrthoRightKer_VQ(Vector *V, QMatrix *Q);
Vector *OrthoLeftKer_VQ(Vector *V, QMatrix *Q);

#endif
