// A PDE problem of the grid-stencil-problem framework: a grid, an equation
// and its boundary description, marched from the initial condition to the end
// of the time axis by a problem_solver: first explicit steps (at most
// start_step_limit), then Crank-Nicolson steps whose linear systems are solved
// by the sparse solver library, with a GMRES fallback when the chosen method
// misses the desired accuracy. The solution is read at the grid's focus node.
//
// A step at time index n carries the solution from time t(n-1) to t(n); the
// boundary values and the source term of the step are taken at those two
// times.
//
// The setters return 0. pde_problem_setup, pde_problem_solve and the readers
// return 0, or 1 when the problem is incomplete, memory runs out or the
// solver library fails (its error state is then left for inspection).
#ifndef QUORVEL_COMMON_MATH_PDE_PDE_PROBLEM_H
#define QUORVEL_COMMON_MATH_PDE_PDE_PROBLEM_H

#include "common/math/highdim_solver/iterative_solvers.h"
#include "common/math/highdim_solver/solver_vector.h"
#include "common/math/highdim_solver/sparse_matrix.h"
#include "common/math/pde/pde_equation.h"
#include "common/math/pde/pde_grid.h"

constexpr int PROBLEM_SOLVER_EXPLICIT = 240;
constexpr int PROBLEM_SOLVER_IMPLICIT = 241;
constexpr int PROBLEM_SOLVER_CG = 161;
constexpr int PROBLEM_SOLVER_GMRES = 162;
constexpr int PROBLEM_SOLVER_BICGSTAB = 163;
constexpr int PROBLEM_SOLVER_CORRECTED = 193;  // jump integral or source term present
constexpr int PROBLEM_SOLVER_UNCORRECTED = 194;

struct pde_problem;

struct problem_solver {
  int mode;
  int step_count;
  int algorithm;
  int correction_mode;
  pde_problem *problem;
  QMatrix D_current, D_next;
  Vector U_n, U_next, bc;
  IterProcType routine;
  int built;  // bit 1 U vectors and bc, 2 D_current, 4 D_next
};

struct pde_problem {
  double desired_accuracy;
  int start_step_limit;  // most explicit steps before Crank-Nicolson
  int N;                 // equation count
  boundary_description *boundary;
  pde *equation;
  grid *g;
  problem_solver *solver;
  int plotting;
  char plotfile[36];
};

int pde_problem_create(pde_problem **out);
int pde_problem_destroy(pde_problem **p);
int pde_problem_set_desired_accuracy(pde_problem *p, double accuracy);
int pde_problem_set_equation(pde_problem *p, pde *equation);
int pde_problem_set_grid(pde_problem *p, grid *g);
int pde_problem_set_boundary(pde_problem *p, boundary_description *bd);
int pde_problem_set_plotting(pde_problem *p, int plotting);
// Names of up to 35 characters; a longer one is refused (1) and the old kept.
int pde_problem_set_plotfile(pde_problem *p, const char *name);
int pde_problem_setup(pde_problem *p);
int pde_problem_solve(pde_problem *p);
int pde_problem_get_solution(pde_problem *p, double *out);
int pde_problem_get_delta_x(pde_problem *p, double *out);
int pde_problem_plot_solution(pde_problem *p);

int problem_solver_create(problem_solver **out);
int problem_solver_destroy(problem_solver **s);
int problem_solver_setup(problem_solver *s, pde_problem *p);
int problem_solver_set_mode(problem_solver *s, int mode);
int problem_solver_set_algorithm(problem_solver *s, int code);
int problem_solver_set_correction_mode(problem_solver *s, int value);
int problem_solver_reset(problem_solver *s);
int problem_solver_step(problem_solver *s);
int problem_solver_get_solution_element(problem_solver *s, int equation, double *out);

#endif
