// Iterative solvers of A x = b for a QMatrix A, all of one form so that callers
// choose one by table: stationary methods (Jacobi, forward and backward SOR,
// SSOR), the Chebyshev semi-iteration and the Krylov methods (CG, CG on the
// normal equations, restarted GMRES, BiCG, QMR, CGS, BiCGSTAB).
//
// x holds the initial guess on entry and the result on exit; b is not changed.
// Each iteration makes at most MaxIter steps and stops earlier when the
// residual test RTCResult (error_state.h) is met; omega is the relaxation of
// the stationary methods and is handed on to the preconditioner by the others.
// A breakdown records code 12 with the name of the vanishing quantity and
// returns x as far as it got.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_ITERATIVE_SOLVERS_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_ITERATIVE_SOLVERS_H

#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"

typedef Vector *(*IterProcType)(QMatrix *A, Vector *x, Vector *b, int MaxIter,
                                PrecondProcType PrecondProc, double Omega);

Vector *JacobiIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                   double Omega);
Vector *SORForwIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                    double Omega);
Vector *SORBackwIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                     double Omega);
Vector *SSORIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                 double Omega);
Vector *ChebyshevIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                      double Omega);
Vector *CGIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
               double Omega);
Vector *CGNIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                double Omega);
Vector *GMRESIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                  double Omega);
Vector *BiCGIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                 double Omega);
Vector *QMRIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                double Omega);
Vector *CGSIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                double Omega);
Vector *BiCGSTABIter(QMatrix *A, Vector *x, Vector *b, int MaxIter, PrecondProcType PrecondProc,
                     double Omega);

// Restart length of GMRESIter (default 10; values below 1 count as 1).
void SetGMRESRestart(int MaxSteps);

#endif
