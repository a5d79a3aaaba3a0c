// Functions stored on a GridSparse as vectors indexed by point number (entry
// 0 is the boundary value, 0): sampling, printing, changes between nodal
// values and hierarchical surpluses, finite-difference stencils along one
// direction, and two matrix-free operators on surplus vectors (a Laplacian
// and an implicit heat step) solved by BiCGStab.
//
// Vectors passed here have at least the grid's point count of entries (the
// solves want exactly that many). The transforms treat the boundary as 0 and
// pass entry 0 through unchanged. Functions returning int give 0 on success,
// COMPUTATION_FAILED (a bad direction, a short vector, a solve that did not
// converge: the reason is printed) or MEMORY_ALLOCATION_FAILURE. The
// stencils print the reason and give NaN on a bad direction or point.
#ifndef QUORVEL_COMMON_MATH_SPARSE_GRID_SPARSE_GRID_OPS_H
#define QUORVEL_COMMON_MATH_SPARSE_GRID_SPARSE_GRID_OPS_H

#include <cstdio>

#include "common/math/pde/pde_box_time.h"
#include "common/math/sparse_grid/sparse_grid.h"
#include "kova/kova_vector.h"

// ---- Transforms. The one-direction forms may work in place (nodal == hier).
// hier(p) = nodal(p) - (nodal(left father) + nodal(right father)) / 2.
int Nodal_to_Hier_in_dir(int k, const KovaVect *nodal, KovaVect *hier, const GridSparse *g);
// nodal(p) = hier(p) + (nodal(left father) + nodal(right father)) / 2.
int Hier_to_Nodal_in_dir(int k, const KovaVect *hier, KovaVect *nodal, const GridSparse *g);
// Every direction in turn, in place.
int Nodal_to_Hier(KovaVect *v, const GridSparse *g);
int Hier_to_Nodal(KovaVect *v, const GridSparse *g);
// A new vector: the nodal values of the surpluses v (null on failure).
KovaVect *V_Hier_to_Nodal(const KovaVect *v, const GridSparse *g);

// ---- Stencils along direction k at point p; M is the finer of the levels
// of p and of its neighbour (left, or other), w the inverse width along k.
// (u(left) - 2 u(p) + u(right)) 4^(M+1) w^2
double FD_Lap_Stencil_Center(int p, int k, const KovaVect *u, const GridSparse *g, int left,
                             int right);
// (u(right) - u(left)) 2^M w
double FD_Conv_Stencil_Center(int p, int k, const KovaVect *u, const GridSparse *g, int left,
                              int right);
// (u(p) - u(other)) 2^(M+1) w
double FD_Conv_Stencil_DeCenter(int p, int k, const KovaVect *u, const GridSparse *g, int other);
// The stencils with p's neighbours along k.
double FD_Lap_Center(int p, int k, const KovaVect *u, const GridSparse *g);
double FD_Conv_Center(int p, int k, const KovaVect *u, const GridSparse *g);
// Velocity > 0: the one-sided stencil towards the right neighbour; else
// minus the one towards the left neighbour.
double FD_Conv_DeCenter(int p, int k, const KovaVect *u, const GridSparse *g, double velocity);

// out(p) = f(real coordinates of p), p = 1 .. count-1.
int GridSparse_apply_function(const GridSparse *g, KovaVect *out, double (*f)(const KovaVect *));
// One line per point: each real coordinate as "%7.4f ", then the value as
// "%7.4f".
int GridSparse_fprint(FILE *file, const GridSparse *g, const KovaVect *values);

// ---- Operators. Callbacks compute y := a Op(x) + b y; preconditioners
// y := P x.
typedef int (*GridSparseApplyFunc)(void *op, const KovaVect *x, KovaVect *y, double a, double b);
typedef int (*GridSparsePrecondFunc)(void *op, const KovaVect *x, KovaVect *y);

// Sum over the directions of H_k L_k N_k: make nodal along k, second
// difference along k, back to surpluses along k.
typedef struct LaplacienSparseOperator {
  GridSparse *grid;  // owned; set by the caller before the initialisation
  KovaVect *work1;
  KovaVect *work2;
} LaplacienSparseOperator;

LaplacienSparseOperator *create_laplacien_sparse_operator(void);
// Work vectors of the grid's point count, zero.
int initialise_laplacien_sparse_operator(LaplacienSparseOperator *op);
void laplacien_sparse_operator_free(LaplacienSparseOperator **op);
// y := a sum_k H_k L_k N_k x + b y.
int GridSparse_apply_Laplacien(LaplacienSparseOperator *op, const KovaVect *x, KovaVect *y,
                               double a, double b);
// y := x.
int GridSparse_apply_Laplacien_PC(LaplacienSparseOperator *op, const KovaVect *x, KovaVect *y);
// Improves x in place towards Laplacian(x) = rhs (BiCGStab, at most 100
// iterations, relative residual 1e-6).
int GridSparse_Solve_Laplacien(LaplacienSparseOperator *op, const KovaVect *rhs, KovaVect *x);
// x := 0, then BiCGStab on apply with the preconditioner (at most 200
// iterations, relative residual 1e-6). rhs and x have the same size.
int GridSparse_Solve_Operator(void *op, const KovaVect *rhs, KovaVect *x, GridSparseApplyFunc apply,
                              GridSparsePrecondFunc preconditioner);

// Heat equation u_t = sigma^2 / 2 (sum of second derivatives), zero on the
// boundary, stepped by implicit Euler on surplus vectors.
typedef struct HeatSparseOperator {
  double sigma;
  double theta;            // 1 at creation; 0 while a right side is formed, -1 in a solve
  PdeTimeGrid *time_grid;  // owned; set by the caller
  GridSparse *grid;        // owned; set by the caller
  KovaVect *precond;       // diagonal preconditioner
  KovaVect *work1;
  KovaVect *work2;
} HeatSparseOperator;

HeatSparseOperator *create_heat_sparse_operator(double sigma);
// The three vectors of the grid's point count, then the preconditioner.
int initialise_heat_sparse_operator(HeatSparseOperator *op);
// Preconditioner diagonal 1 at every point.
int GridSparse_preconditioner_heat_init(HeatSparseOperator *op);
void heat_sparse_operator_free(HeatSparseOperator **op);
// y := a x + b y + (a sigma^2 theta dt / 2) sum_k H_k L_k N_k x, dt the
// current step of the time grid.
int GridSparse_apply_heat(HeatSparseOperator *op, const KovaVect *x, KovaVect *y, double a,
                          double b);
// y := diagonal .* x.
int GridSparse_apply_heat_PC(HeatSparseOperator *op, const KovaVect *x, KovaVect *y);
// u := u0 (surpluses) carried over the whole time grid: one implicit step
// (I - sigma^2 dt / 2 sum_k H_k L_k N_k) u_new = u per interval.
int GridSparse_Solve_heat(HeatSparseOperator *op, const KovaVect *u0, KovaVect *u);

#endif
