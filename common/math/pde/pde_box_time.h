// Value types shared by the sparse-grid solvers: an interval with its map to
// and from [0, 1], a box of such intervals (one per dimension), and a time
// grid that a time loop walks step by step.
//
// A time loop reads:
//   quorvel_pde_time_start(tg);
//   while (quorvel_pde_time_grid_increase(tg)) { ... one step of length
//     quorvel_pde_time_grid_step(tg), ending at quorvel_pde_time_grid_time(tg) ... }
#ifndef QUORVEL_COMMON_MATH_PDE_PDE_BOX_TIME_H
#define QUORVEL_COMMON_MATH_PDE_PDE_BOX_TIME_H

#include "kova/kova_vector.h"

// One interval [lower, upper], kept as its lower bound and 1/(upper - lower).
typedef struct PdeBoundary {
  double lower;
  double inv_width;
} PdeBoundary;

// A box: one interval per dimension. bounds is null when size <= 0.
typedef struct PdeDimBoundary {
  int size;
  PdeBoundary *bounds;
} PdeDimBoundary;

// Time grid: times(0) .. times(n) (times is null when n <= 0). variable_step
// 1: the step is recomputed from the times at each advance; 0: it stays the
// first one.
typedef struct PdeTimeGrid {
  double step;
  int index;
  KovaVect *times;
  int variable_step;
} PdeTimeGrid;

PdeBoundary quorvel_pde_boundary_create(double lower, double upper);
// lower + u / inverse width.
double quorvel_pde_boundary_real_variable(PdeBoundary b, double x);
// (x - lower) * inverse width. A point outside the interval prints
// "error on boundary Unit_Interval" and gives NaN (the process goes on).
double quorvel_pde_boundary_unit_interval(PdeBoundary b, double x);

// One interval per entry of lower (upper must be at least as long); null
// when memory runs out or upper is shorter.
PdeDimBoundary *quorvel_pde_dim_boundary_create(const KovaVect *lower, const KovaVect *upper);
// n unit intervals [0, 1].
PdeDimBoundary *quorvel_pde_dim_boundary_create_from_int(int n);
void quorvel_pde_dim_boundary_free(PdeDimBoundary **b);
// f at the real point of the unit point u (u no longer than the box). NaN
// when u is longer than the box or memory runs out.
double quorvel_pde_dim_boundary_eval_from_unit(double (*f)(const KovaVect *),
                                               const PdeDimBoundary *b, const KovaVect *u);
// In place: x(i) = lower(i) + x(i) / inverse width(i) over the entries the
// box and x share.
void quorvel_pde_dim_boundary_from_unit_to_real_variable(const PdeDimBoundary *b, KovaVect *x);
// Inverse width of entry i (NaN outside the box).
double quorvel_pde_dim_boundary_get_step(const PdeDimBoundary *b, int i);

// i / n.
double standard_time_repartition(int i, int n);
// times(i) = repartition(i, n) * T, i = 0 .. n; variable step; index 0.
PdeTimeGrid *quorvel_pde_time_grid(int n, double (*repartition)(int, int), double T);
// times(i) = (i / n) * T; uniform step T/n; index 0.
PdeTimeGrid *quorvel_pde_time_homogen_grid(int n, double T);
void quorvel_pde_time_start(PdeTimeGrid *tg);
// Moves to the next index; 1 while that index is at most n, else 0.
int quorvel_pde_time_grid_increase(PdeTimeGrid *tg);
double quorvel_pde_time_grid_step(const PdeTimeGrid *tg);
// times(index); past the last index, the last time (0 without times).
double quorvel_pde_time_grid_time(const PdeTimeGrid *tg);
void quorvel_pde_time_grid_free(PdeTimeGrid **tg);

#endif
