// Tensor-grid stepper and grid-stencil-problem solver on a 2-D heat equation,
// 100 x 100 nodes and 50 Crank-Nicolson steps (20 explicit steps first for the
// stepper, as the finite-difference pricers do).
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/math/pde/pde_problem.h"
#include "tests/common/math/pde/fd_heat_util.h"

namespace {

// The solution decays at 2 pi^2, pi^2 from each axis, so it solves u_t = u_xx + u_yy. The phases
// 0.4 and 0.9 keep it nonzero on the sides, so the boundary values change with time.
FDEquation Heat() {
  FDEquation eq;
  eq.dims = 2;
  eq.exact = [](const double *x, double t) {
    return std::exp(-2.0 * M_PI * M_PI * t) * std::sin(M_PI * x[0] + 0.4) *
           std::sin(M_PI * x[1] + 0.9);
  };
  return eq;
}

void BM_FDSolverHeat100x100x50(benchmark::State &state) {
  const FDEquation eq = Heat();
  for (auto _ : state) {
    // 100 interior points per axis; 50 Crank-Nicolson steps.
    const double err = FDRunExplicitThenCN(eq, 102, 0.05, 1, 50);
    benchmark::DoNotOptimize(err);
  }
}

double One(cps_function *, grid_node *) { return 1.0; }
// The solution of Heat read from a grid node, where space coordinates count from 1 and time has
// its own field.
double Exact(cps_function *, grid_node *n) {
  return std::exp(-2.0 * M_PI * M_PI * n->time) * std::sin(M_PI * n->space[1] + 0.4) *
         std::sin(M_PI * n->space[2] + 0.9);
}
// The step is the range over the intervals, one fewer than the ticks: 102 ticks give 101
// intervals. Bounds and ticks must be set before this runs.
int Rescale(grid_tuner *, grid *g) {
  for (int a = 1; a <= 2; a++) g->step[a] = (g->max[a] - g->min[a]) / (g->ticks[a] - 1);
  g->focus_index[1] = g->focus_index[2] = 50;
  return 0;
}
// Axis 0 is time: 51 levels bound 50 steps, each 0.001 when time runs from 0 to 0.05.
int Implicit(grid_tuner *, grid *g) {
  g->ticks[0] = 51;
  g->step[0] = (g->max[0] - g->min[0]) / 50;
  return 0;
}

void BM_PdeProblemHeat100x100x50(benchmark::State &state) {
  // The grid, boundary and equation are built inside the timed loop, so the figure covers setup as
  // well as the solve.
  for (auto _ : state) {
    // The terms and the boundary take the addresses of these two, so they must outlive the solve.
    cps_function one{nullptr, {}, One}, exact{nullptr, {}, Exact};
    grid_tuner *tuner = nullptr;
    grid_tuner_create(&tuner);
    grid_tuner_set_tuner(tuner, 2, Implicit);
    grid_tuner_set_tuner(tuner, 3, Rescale);
    grid *g = nullptr;
    grid_create(&g);
    grid_set_space_dimensions(g, 2);
    grid_set_tuner(g, tuner);
    grid_set_max_value(g, 0, 0.05);
    for (int a = 1; a <= 2; a++) {
      grid_set_max_value(g, a, 1.0);
      grid_set_ticks(g, a, 102);  // 100 solved points per axis
    }
    grid_set_all_iterators(g, GRID_ITERATOR_CORE);
    grid_rescale(g);
    boundary_description *bd = nullptr;
    boundary_description_create(&bd);
    // One function serves the start and all four sides, since it reads the time from the node.
    boundary_description_set_initial(bd, &exact);
    for (int a = 1; a <= 2; a++) {
      boundary_description_set_left(bd, a, &exact);
      boundary_description_set_right(bd, a, &exact);
    }
    pde *eq = nullptr;
    pde_create(&eq);
    // Unit coefficients on both second derivatives give the equation that Exact solves.
    for (int kind : {SOP_UXX, SOP_UYY}) {
      stencil_operator *op = nullptr;
      stencil_operator_create(&op, kind);
      pde_term *term = nullptr;
      pde_term_create(&term, kind == SOP_UXX ? PDE_TERM_UXX : PDE_TERM_UYY, &one, op);
      pde_add_term(eq, term);
    }
    pde_problem *p = nullptr;
    pde_problem_create(&p);
    p->start_step_limit = 0;
    pde_problem_set_desired_accuracy(p, 1e-7);
    pde_problem_set_equation(p, eq);
    pde_problem_set_grid(p, g);
    pde_problem_set_boundary(p, bd);
    pde_problem_setup(p);
    pde_problem_solve(p);
    double v = 0.0;
    pde_problem_get_solution(p, &v);
    benchmark::DoNotOptimize(v);
    pde_problem_destroy(&p);
  }
}

}  // namespace

BENCHMARK(BM_FDSolverHeat100x100x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdeProblemHeat100x100x50)->Unit(benchmark::kMillisecond);
