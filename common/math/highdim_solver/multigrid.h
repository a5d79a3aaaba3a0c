// Multigrid iterations of the sparse iterative solver library on a hierarchy of
// levels supplied by the caller: one cycle (MGStep), the multigrid iteration
// (MGIter), the nested (full) multigrid pass (NestedMGIter), conjugate
// gradients preconditioned by multigrid cycles (MGPCGIter), the additive
// multilevel preconditioner (BPXPrecond) and conjugate gradients preconditioned
// by it (BPXPCGIter).
//
// For NoLevels = L levels numbered 0 (coarsest) to L - 1 (finest) the caller
// passes arrays of L records:
//   A[0..L-1]  the system matrix of each level;
//   x[0..L-1], b[0..L-1]  Persistent vectors of each level's dimension. On the
//              finest level they are the iterate and the right-hand side; on
//              the coarse levels they are work storage that the routines
//              overwrite (NestedMGIter reads b[k] on every level as that
//              level's right-hand side before it overwrites it);
//   R[0..L-2]  restrictions, R[k] maps level k + 1 to level k;
//   P[1..L-1]  prolongations, P[k] maps level k - 1 to level k (P[0] unused),
//              or null: the prolongation is then the transpose of R[k - 1].
// The smoother SmoothProc runs Nu1 iterations before and Nu2 after the coarse
// correction (BPX: Nu iterations) with PrecondProc and Omega; the coarse
// solver SolvProc runs NuC iterations with PrecondProcC and OmegaC. Gamma is
// the number of coarse-grid cycles per level (1: V-cycle, 2: W-cycle).
//
// Errors are those of the operations and iterations used (error_state.h); a
// level count below 1, a level outside the hierarchy or a missing array
// records code 4 (indices out of range). The iterations stop once an error is
// recorded and return the finest iterate as far as it got. The iterations
// MGIter, MGPCGIter and BPXPCGIter make at most MaxIter steps and stop earlier
// on the residual test RTCResult with the identifiers 12, 14 and 15;
// NestedMGIter tests once with identifier 13. The smoother and coarse solver
// run their own tests as well, so GetLastNoIter reflects the outer iteration
// only once it has returned.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_MULTIGRID_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_MULTIGRID_H

#include "common/math/highdim_solver/iterative_solvers.h"
#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"

// The hierarchy of levels: NoLevels records in each array, as above.
struct MGHierarchy {
  int NoLevels;
  QMatrix *A;
  Vector *x;
  Vector *b;
  Matrix *R;
  Matrix *P;
};

// The smoother and the coarse-level solver with their preconditioners and
// relaxation parameters; the iteration counts are passed to each routine.
struct MGSolvers {
  IterProcType SmoothProc;
  PrecondProcType PrecondProc;
  double Omega;
  IterProcType SolvProc;
  int NuC;
  PrecondProcType PrecondProcC;
  double OmegaC;
};

// One cycle on level Level; returns &x[Level] (null when the arguments are
// out of range).
Vector *MGStep(const MGHierarchy &H, int Level, int Gamma, int Nu1, int Nu2, const MGSolvers &S);

// Multigrid cycles on the finest level from the guess in x[L - 1].
Vector *MGIter(const MGHierarchy &H, int MaxIter, int Gamma, int Nu1, int Nu2, const MGSolvers &S);

// Coarse solve, then prolongation and one cycle on each finer level.
Vector *NestedMGIter(const MGHierarchy &H, int Gamma, int Nu1, int Nu2, const MGSolvers &S);

// Conjugate gradients on the finest level, preconditioned by NoMGIter cycles
// from zero. b[L - 1] is the same on return as on entry.
Vector *MGPCGIter(const MGHierarchy &H, int MaxIter, int NoMGIter, int Gamma, int Nu1, int Nu2,
                  const MGSolvers &S);

// Additive multilevel preconditioner on level Level: x[Level] from b[Level]
// (set to zero first); restricts the right-hand side itself to the coarser
// levels.
Vector *BPXPrecond(const MGHierarchy &H, int Level, int Nu, const MGSolvers &S);

// Conjugate gradients on the finest level preconditioned by BPXPrecond.
// b[L - 1] is the same on return as on entry.
Vector *BPXPCGIter(const MGHierarchy &H, int MaxIter, int Nu, const MGSolvers &S);

#endif
