// Finite-difference time stepper on tensor grids of 2 to 20 dimensions.
//
// The unknowns are the interior nodes of the grid (vector x); the first and
// last point of every dimension are boundary nodes whose values (vector b) a
// callback prescribes at every time. A linear two-level scheme is held in four
// co-matrices built by FDFiller callbacks: for the current level the interior
// matrix Ac (I x I) and the boundary matrix Bc (I x B), for the next level An
// and Bn. A step computes
//   explicit_step:  x_next = Ac x + Bc b
//   implicit_step:  An x_next = x - Bn b_next
//   otherwise:      An x_next = Ac x + Bc b - Bn b_next   (e.g. Crank-Nicolson)
// solving with BiCGSTAB (ILU preconditioner) and a restarted GMRES fallback.
//
// Nodes are visited in walker order, dimension 0 fastest; interior nodes are
// the components 1 ... I of x in that order, boundary nodes 1 ... B of b.
//
// Failures write "ERROR in common/math/highdim_solver/solver(<n>): <text>" on
// the standard error stream (for a failure inside the sparse solver library,
// "Sparse solver, " and the library's error description) and return 1.
//
// The last reached accuracy of the iterative solves and the solver library's
// error state are shared module state: one stepper at a time.
#ifndef QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SOLVER_H
#define QUORVEL_COMMON_MATH_HIGHDIM_SOLVER_SOLVER_H

#include <cstddef>

#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"

// Largest number of grid dimensions.
constexpr unsigned FD_MAX_DIMS = 20;

// A multi-index odometer over a box of nodes: index(d) runs over
// lower(d) ... lower(d) + size(d) - 1, dimension 0 fastest. Without lower
// bounds (null) every dimension starts at 0, and the two face trackers give an
// O(1) boundary test (FDSliceWalkerOnBoundary).
struct FDSliceWalker {
  unsigned index[FD_MAX_DIMS];
  unsigned lower_face;    // a dimension whose entry is 0 when the node is on a lower face
  unsigned upper_face;    // a dimension whose entry is last when the node is on an upper face
  const unsigned *lower;  // lower bounds, or null for all 0
  const unsigned *sizes;
  unsigned count;  // number of dimensions
};

// index(d) = lower(d); the lower-face tracker on the last dimension, the
// upper-face tracker on dimension 0.
void FD_SLICE_WALKER_RESET(FDSliceWalker *walker, unsigned count, const unsigned *lower,
                           const unsigned *sizes);
// One node further. edge (optional, count entries) receives the edge code of
// every dimension that changed: 0 = back at its lower bound, 2 = now at its
// last value, 1 = in between. changed (optional) is set to 1.
void FD_SLICE_WALKER_UPDATE(FDSliceWalker *walker, unsigned *edge, int *changed);
// 1 when the walker (reset without lower bounds) stands on a boundary node.
int FDSliceWalkerOnBoundary(const FDSliceWalker *walker);

struct FDSolver;
struct FDFiller;
struct FDSolverVectorFiller;

// Co-matrices filler: builds the rows of an interior matrix A and a boundary
// matrix B. For every interior node in walker order next_row gives the row's
// two lengths, then next_elem hands out that many entries: an interior entry's
// column is an offset from the row index, a boundary entry's column the
// 0-based place of the boundary node. Every int result is 0 on success;
// finish and free are optional and their results are not used.
struct FDFiller {
  int (*init)(FDSolver *solver, FDFiller *filler);
  int (*next_row)(FDSolver *solver, FDFiller *filler, unsigned *interior_len,
                  unsigned *boundary_len);
  int (*next_elem)(FDSolver *solver, FDFiller *filler, int *column, double *value,
                   int *in_interior);
  int (*finish)(FDSolver *solver, FDFiller *filler);
  int (*free)(FDSolver *solver, FDFiller *filler);
  void *data;
};

// Node-value filler of the initial condition and of the boundary values:
// next_elem receives the node's full-grid index (entry d in 0 ... size(d) - 1)
// and may read the solver's t and dt. All but next_elem are optional.
struct FDSolverVectorFiller {
  int (*init)(FDSolver *solver, FDSolverVectorFiller *filler);
  int (*next_elem)(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
                   double *value);
  int (*finish)(FDSolver *solver, FDSolverVectorFiller *filler);
  int (*free)(FDSolver *solver, FDSolverVectorFiller *filler);
};

// The caller fills dims, size, symmetric, explicit_step, implicit_step, dt and
// boundary_filler; FDSolverInit computes the rest.
struct FDSolver {
  unsigned dims;                       // 2 ... 20
  unsigned size[FD_MAX_DIMS];          // points per dimension, both boundary points included (>= 3)
  unsigned inner_stride[FD_MAX_DIMS];  // index step of dimension d among interior nodes
  unsigned bound_stride[FD_MAX_DIMS];  // boundary nodes of the grid of dimensions 0 ... d-1
  QMatrix Ac, An;
  Matrix Bc, Bn;
  Vector x1, x2, b1, b2;
  Vector *x, *x_next, *b, *b_next;   // current and next x and b (exchanged after each step)
  int symmetric;                     // symmetry flag of the interior matrices
  int explicit_step, implicit_step;  // choose the step formula
  double t;                          // time reached
  double dt;                         // time step (may change between steps)
  FDSolverVectorFiller *boundary_filler;
  FDSliceWalker get_walker;  // read position of FDSolverGet
  size_t get_x_pos, get_b_pos;
  int state;  // 0 not initialised, 1 vectors only, 2 ready to step
};

// Builds vectors and co-matrices and fills x and b with the initial condition.
// The initial-condition filler's finish and free are called exactly once,
// whether the call succeeds or fails. After a failure nothing is left
// allocated and FDSolverFree does nothing.
int FDSolverInit(FDSolver *solver, FDSolverVectorFiller *initial, FDFiller *current,
                 FDFiller *next);
// Rebuilds the four co-matrices from new fillers, keeping x, b and t. After a
// failure no co-matrix is left and the solver refuses to step.
int FDSolverResetMatrices(FDSolver *solver, FDFiller *current, FDFiller *next);
int FDSolverStep(FDSolver *solver);
// The next value of the current solution over the full grid in walker order.
int FDSolverGet(FDSolver *solver, double *value);
void FDSolverFree(FDSolver *solver);
// Hook of the solver library's termination test: keeps the reached accuracy
// residual norm / right-hand-side norm.
void RTCAux(int Iter, double rNorm, double bNorm, int IterId);
// The accuracy kept by RTCAux.
double FDSolverLastAccuracy();

#endif
