// Grid-stencil-problem framework: grid iterators and node classes, stencils,
// boundary conditions and the jump integral, and whole problems against exact
// solutions (2-D heat equation) and closed forms (Black-Scholes put).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/math/highdim_solver/sparse_solvers.h"
#include "common/math/pde/pde_problem.h"
#include "kova/kova_bs.h"

namespace {

// Ties the grid's lifetime to the test scope: an ASSERT that fails returns from the test body
// early, and the destructor still releases the grid.
struct GridHolder {
  grid *g = nullptr;
  GridHolder() { grid_create(&g); }
  ~GridHolder() { grid_destroy(&g); }
};

// With 5 ticks the indices run from 0 to 4. A core axis solves for 1 to 3 and leaves its two ends
// to boundary values, while a plain axis solves for its ends too.
TEST(PdeGrid, IteratorKindsAndNodeClasses) {
  GridHolder h;
  grid *g = h.g;
  grid_set_space_dimensions(g, 2);
  grid_set_ticks(g, 1, 5);
  grid_set_ticks(g, 2, 5);
  grid_set_iterator(g, 1, GRID_ITERATOR_CORE);
  grid_set_iterator(g, 2, GRID_ITERATOR_PLAIN);
  EXPECT_EQ(grid_iterator_first(g, 1), 1);
  EXPECT_EQ(grid_iterator_last(g, 1), 3);
  EXPECT_EQ(grid_iterator_span(g, 1), 3);
  EXPECT_EQ(grid_iterator_first(g, 2), 0);
  EXPECT_EQ(grid_iterator_last(g, 2), 4);
  EXPECT_EQ(grid_iterator_span(g, 2), 5);
  struct Case {
    int i1, i2;
    int internal, boundary, guard, external;
  };
  // Axis 1 is core, so its indices 0 and 4 are boundary nodes, 1 and 3 are solved nodes next to
  // them (guards), and -1 and 5 lie outside. Axis 2 is plain, so (2, 0) is an ordinary internal
  // node and (2, 5) is external at once, with no boundary layer between.
  const Case cases[] = {{0, 2, 0, 1, 0, 0}, {4, 2, 0, 1, 0, 0}, {1, 2, 1, 0, 1, 0},
                        {3, 2, 1, 0, 1, 0}, {2, 2, 1, 0, 0, 0}, {-1, 2, 0, 0, 0, 1},
                        {5, 2, 0, 0, 0, 1}, {2, 0, 1, 0, 0, 0}, {2, 5, 0, 0, 0, 1}};
  for (const Case &c : cases) {
    grid_node n;
    grid_node_set(g, 0, c.i1, c.i2, &n);
    EXPECT_EQ(grid_node_is_internal(&n), c.internal) << c.i1 << "," << c.i2;
    EXPECT_EQ(grid_node_is_boundary(&n), c.boundary) << c.i1 << "," << c.i2;
    EXPECT_EQ(grid_node_is_guard(&n), c.guard) << c.i1 << "," << c.i2;
    EXPECT_EQ(grid_node_is_external(&n), c.external) << c.i1 << "," << c.i2;
  }
}

// Equation numbers start at 1 and run fastest along axis 1, counted from the first index of each
// iterator. Here axis 1 has span 5 from index 0 and axis 2 has span 2 from index 1.
TEST(PdeGrid, EquationNumbersAndSpaceWalk) {
  GridHolder h;
  grid *g = h.g;
  grid_set_space_dimensions(g, 2);
  grid_set_ticks(g, 1, 5);
  grid_set_ticks(g, 2, 4);
  grid_set_iterator(g, 1, GRID_ITERATOR_PLAIN);
  grid_set_iterator(g, 2, GRID_ITERATOR_CORE);
  grid_node *n = nullptr;
  grid_loose_item(g, 2, 1, &n);
  // Node (2, 1) gives (2 - 0) + (1 - 1) * 5 + 1 = 3; node (0, 2) below gives 0 + 1 * 5 + 1 = 6.
  EXPECT_EQ(n->equation, 3);
  grid_node_destroy(&n);
  grid_loose_item(g, 0, 2, &n);
  EXPECT_EQ(n->equation, 6);
  grid_node *nb = nullptr;
  grid_node_neighbour(g, 8, n, &nb);  // (+1, +1)
  EXPECT_EQ(nb->space_index[1], 1);
  EXPECT_EQ(nb->space_index[2], 3);
  // Axis 2 has 4 ticks, so index 3 is its end, which a core iterator leaves unsolved.
  EXPECT_TRUE(grid_node_is_boundary(nb));
  grid_node_destroy(&nb);
  grid_node_destroy(&n);
  EXPECT_EQ(n, nullptr);

  int visits = 0, expectEq = 1;
  // The bound of 100 visits ends the loop if the walk fails to terminate, so that a broken
  // iterator shows up as a failed count and not as a hang.
  for (grid_space_start(g); !grid_space_after(g) && visits < 100; grid_space_forth(g)) {
    grid_item(g, &n);
    EXPECT_EQ(n->equation, expectEq++);
    // Axis 1 is the inner loop of the walk, so its index repeats 0 to 4 while the equation number
    // grows by one per node.
    EXPECT_EQ(n->space_index[1], visits % 5);
    grid_node_destroy(&n);
    visits++;
  }
  EXPECT_EQ(visits, 10);
  // A finished walk leaves both indices beyond their last values, so the grid's own index must not
  // be read as a node after the loop.
  EXPECT_GT(g->index[1], grid_iterator_last(g, 1));
  EXPECT_GT(g->index[2], grid_iterator_last(g, 2));

  // Guard walk over a 6 x 6 core grid: the ring of solved nodes.
  grid_set_ticks(g, 1, 6);
  grid_set_ticks(g, 2, 6);
  // The core of a 6 x 6 grid is indices 1 to 4 on both axes, 16 nodes; without the inner 2 x 2
  // block, 12 remain in the ring.
  grid_set_all_iterators(g, GRID_ITERATOR_CORE);
  std::vector<std::pair<int, int>> ring;
  for (grid_guard_start(g); !grid_guard_after(g) && ring.size() < 100; grid_guard_forth(g))
    ring.push_back({g->index[1], g->index[2]});
  const std::vector<std::pair<int, int>> want = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2},
                                                 {1, 3}, {4, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
  EXPECT_EQ(ring, want);
}

double One(cps_function *, grid_node *) { return 1.0; }
double Zero(cps_function *, grid_node *) { return 0.0; }

TEST(PdeStencil, MixedDerivativeEntriesAndEmptyApplications) {
  GridHolder h;
  grid *g = h.g;
  grid_set_space_dimensions(g, 2);
  for (int a = 1; a <= 2; a++) {
    grid_set_ticks(g, a, 5);
    grid_set_iterator(g, a, GRID_ITERATOR_CORE);
    // The test sets the steps by hand because no tuner is attached to this grid. With h = 0.5 the
    // factor 1 / (2 h^2) of the mixed difference is exactly 2.
    g->step[a] = 0.5;
  }
  cps_function one{nullptr, {nullptr, nullptr}, One}, zero{nullptr, {nullptr, nullptr}, Zero};
  stencil_operator *op = nullptr;
  ASSERT_EQ(stencil_operator_create(&op, SOP_UXY), 0);
  pde_term *term = nullptr;
  pde_term_create(&term, PDE_TERM_UXY, &one, op);
  ASSERT_EQ(pde_term_create_stencil(term, g), 0);
  grid_node node;
  grid_node_set(g, 0, 2, 2, &node);
  stencil_pattern *pat = nullptr;
  stencil_apply(term->st, g, 0, 0, &node, &pat);
  // Seven-point mixed difference: (2 u0 + u(+,+) + u(-,-) - the four axis neighbours) / (2 h^2).
  // With h = 0.5 that is 4 at the centre (slot 0), -2 at the odd slots and 2 at the corners in
  // slots 4 and 8. The entries add up to 0, as they must for a derivative of a constant.
  const double want[9] = {4, -2, 0, -2, 2, -2, 0, -2, 2};
  EXPECT_EQ(pat->count, 7);
  for (int t = 0; t < 9; t++) {
    // Slots 2 and 6, the corners this difference does not use, must stay unfilled and not merely
    // hold 0; the count of 7 and the walk below depend on that.
    EXPECT_EQ(pat->filled[t], want[t] != 0.0) << t;
    if (pat->filled[t]) {
      EXPECT_DOUBLE_EQ(pat->slot[t].value, want[t]) << t;
      EXPECT_EQ(pat->slot[t].kind, STENCIL_APPLICATION_INTERNAL);
    }
  }
  int visited = 0;
  stencil_application *app = nullptr;
  for (stencil_pattern_start(pat); !stencil_pattern_after(pat); stencil_pattern_forth(pat)) {
    stencil_pattern_item(pat, &app);
    visited++;
  }
  EXPECT_EQ(visited, 7);
  stencil_pattern_destroy(&pat);

  // Crank-Nicolson weights halve every entry; a node next to the boundary
  // classifies its neighbours.
  grid_node_set(g, 0, 1, 1, &node);
  stencil_apply(term->st, g, 1, 1, &node, &pat);
  EXPECT_DOUBLE_EQ(pat->slot[0].value, 2.0);
  // From node (1, 1) slot 4 is the corner (0, 0), whose value is known from the boundary, while
  // slot 8 is the solved node (2, 2).
  EXPECT_EQ(pat->slot[4].kind, STENCIL_APPLICATION_BOUNDARY);
  EXPECT_EQ(pat->slot[8].kind, STENCIL_APPLICATION_INTERNAL);
  // The order is the neighbour's equation number: on a 3 x 3 core, node (2, 2) gives (2 - 1) + (2
  // - 1) * 3 + 1 = 5.
  EXPECT_EQ(pat->slot[8].order, 5);
  stencil_pattern_destroy(&pat);
  // The explicit scheme has no next-level weight: nothing is applied.
  stencil_apply(term->st, g, 1, 0, &node, &pat);
  EXPECT_EQ(pat->count, 0);
  stencil_pattern_destroy(&pat);

  // A zero coefficient puts nothing into the pattern.
  pde_term_set_function_factor(term, &zero);
  ASSERT_EQ(pde_term_create_stencil(term, g), 0);
  stencil_apply(term->st, g, 0, 0, &node, &pat);
  EXPECT_EQ(pat->count, 0);
  stencil_pattern_destroy(&pat);
  pde_term_destroy(&term);

  // A kind without a builder cannot be built.
  stencil_operator *bad = nullptr;
  EXPECT_EQ(stencil_operator_create(&bad, 170), 1);
  // The handle is used again after the failed creation, so applying and destroying must both cope
  // with what creation left in it.
  EXPECT_EQ(stencil_operator_apply(bad, nullptr, g), 1);
  stencil_operator_destroy(&bad);
}

// The three functions return different constants, so the value that comes back tells which
// condition was evaluated.
double LeftTag(cps_function *, grid_node *) { return 1.0; }
double RightTag(cps_function *, grid_node *) { return 2.0; }
double InitTag(cps_function *, grid_node *) { return 9.0; }

TEST(PdeEquation, BoundaryFacesAndJumpIntegral) {
  GridHolder h;
  grid *g = h.g;
  grid_set_space_dimensions(g, 2);
  for (int a = 1; a <= 2; a++) {
    grid_set_ticks(g, a, 5);
    grid_set_iterator(g, a, GRID_ITERATOR_CORE);
  }
  cps_function left{nullptr, {}, LeftTag}, right{nullptr, {}, RightTag}, init{nullptr, {}, InitTag};
  boundary_description *bd = nullptr;
  boundary_description_create(&bd);
  boundary_description_set_initial(bd, &init);
  boundary_description_set_left(bd, 1, &left);
  boundary_description_set_right(bd, 1, &right);
  boundary_description_set_left(bd, 2, &left);
  boundary_description_set_right(bd, 2, &right);
  grid_node n;
  grid_node_set(g, 0, 4, 0, &n);
  // Node (4, 0) lies on two faces as well, but at time index 0 the initial condition takes
  // precedence over both.
  EXPECT_EQ(boundary_description_evaluate(bd, g, &n), 9.0);  // time index 0
  grid_node_set(g, 3, 4, 0, &n);                             // right face of axis 1, left of axis 2
  // At a corner the face of axis 1 wins: the result is the right tag 2.0 and not the left tag 1.0
  // of axis 2.
  EXPECT_EQ(boundary_description_evaluate(bd, g, &n), 2.0);
  grid_node_set(g, 3, 2, 0, &n);
  EXPECT_EQ(boundary_description_evaluate(bd, g, &n), 1.0);
  grid_node_set(g, 3, 2, 2, &n);
  // A node on no face has no boundary value, and the evaluation returns 0.
  EXPECT_EQ(boundary_description_evaluate(bd, g, &n), 0.0);
  boundary_description_destroy(&bd);

  // Jump integral on the compactified price axis y in [0, 1]: with U = 1 it
  // is lambda (y e^(m + alpha^2/2) + 1 - y), the jump-expectation of S + S0
  // over S + S0.
  const int n1 = 801;
  grid_set_ticks(g, 1, n1);
  grid_set_iterator(g, 1, GRID_ITERATOR_PLAIN);
  g->min[1] = 0.0;
  g->step[1] = 1.0 / (n1 - 1);
  pde_integral_term *jt = nullptr;
  pde_integral_term_create(&jt);
  const double lambda = 0.7, alpha = 0.25, m = -0.1;
  pde_integral_term_set_lambda(jt, lambda);
  pde_integral_term_set_alpha(jt, alpha);
  pde_integral_term_set_m(jt, m);
  pde_integral_term_set_grid(jt, g);
  Vector U;
  // Axis 2 still has 5 ticks and a core iterator, hence 3 solved rows of n1 unknowns each.
  const int N = n1 * 3;
  V_Constr(&U, "U", N, Persistent, 1);
  V_SetAllCmp(&U, 1.0);
  // Mean of e^J for a normal J with mean m and deviation alpha: exp(-0.1 + 0.03125) = 0.9336. At y
  // = 0.5 the expected integral is therefore 0.7 * (0.5 * 0.9336 + 0.5) = 0.6768.
  const double jump = std::exp(m + alpha * alpha / 2.0);
  // Both ends of the axis are included because the logarithms in the kernel diverge there: the
  // expected limits are lambda at y = 0 and lambda * jump at y = 1.
  for (int i : {0, 200, 400, 600, n1 - 1}) {
    grid_node_set(g, 1, i, 2, &n);
    const double y = n.space[1];
    EXPECT_NEAR(pde_integral_term_evaluate(jt, &n, &U), lambda * (y * jump + 1.0 - y), 1e-4)
        << "y " << y;
  }
  grid_node_set(g, 1, n1 - 1, 2, &n);
  // The tolerance here is a few units in the last place instead of 1e-4, so at y = 1 the limit has
  // to come out to rounding, which a quadrature error would spoil.
  EXPECT_DOUBLE_EQ(pde_integral_term_evaluate(jt, &n, &U), lambda * jump);
  pde_integral_term_set_lambda(jt, 0.0);
  grid_node_set(g, 1, 300, 2, &n);
  EXPECT_EQ(pde_integral_term_evaluate(jt, &n, &U), 0.0);
  V_Destr(&U);
  pde_integral_term_destroy(&jt);
}

// ---- Whole problems ----------------------------------------------------------------

// Time-axis tuners: phase 3 sets the space steps and the focus indices, phase
// 1 an explicit step at a fifth of the stability limit, phase 2 restarts the
// axis at the time reached with cn_steps Crank-Nicolson steps.
struct TuneArgs {
  double diffusion_bound;  // largest diffusion coefficient
  int cn_steps;
  // Keeps -1 until the phase 2 tuner has run, which tells "never switched" apart from "switched
  // after 0 steps".
  int steps_before_implicit = -1;
  // Not owned. It may stay null, in which case no step count is recorded; HeatProblemError sets it
  // and destroys the problem before returning, so it must not be followed afterwards.
  pde_problem *problem = nullptr;
};

int Rescale(grid_tuner *, grid *g) {
  for (int a = 1; a <= (g->n >= 2 ? 2 : 1); a++) {
    g->step[a] = (g->max[a] - g->min[a]) / (g->ticks[a] - 1);
    // The focus is rounded to the nearest node: 17 ticks on [0, 1] give a step of 1/16, and focus
    // 0.5 lands on index 8. A focus between nodes would be moved, and the reported solution with
    // it.
    g->focus_index[a] = static_cast<int>(std::lround((g->focus[a] - g->min[a]) / g->step[a]));
  }
  return 0;
}

// The limit for n space dimensions is h^2 / (2 n D). With h = 1/16, n = 2 and D = 1 a fifth of it
// is about 1.95e-4, or some 512 steps over T = 0.1. It reads the space steps, so Rescale has to
// run first.
int ExplicitTuner(grid_tuner *t, grid *g) {
  const TuneArgs *a = static_cast<const TuneArgs *>(t->argument);
  double hmin = g->step[1];
  if (g->n >= 2) hmin = std::fmin(hmin, g->step[2]);
  const double dt = 0.2 * hmin * hmin / (2.0 * g->n * a->diffusion_bound);
  const int m = static_cast<int>(std::floor((g->max[0] - g->min[0]) / dt));
  g->ticks[0] = m + 1;
  // The step is recomputed from the whole number of steps so that the last level falls on the end
  // time. Rounding m down lengthens the step slightly, which the factor 0.2 leaves room for; the
  // interval must hold at least one dt, since m divides here.
  g->step[0] = (g->max[0] - g->min[0]) / m;
  return 0;
}

int ImplicitTuner(grid_tuner *t, grid *g) {
  TuneArgs *a = static_cast<TuneArgs *>(t->argument);
  if (a->problem) a->steps_before_implicit = a->problem->solver->step_count;
  // The current time is one step ahead of the last finished level, so the restart goes back by the
  // old step. This has to be computed before step[0] is overwritten below.
  const double R = g->current[0] - g->step[0];
  g->min[0] = R;
  g->current[0] = R;
  g->ticks[0] = a->cn_steps + 1;
  // Spreads the remaining time evenly: for 17 ticks, 20 explicit steps reach about 0.0039, and 16
  // steps of about 0.0060 cover the rest up to 0.1.
  g->step[0] = (g->max[0] - R) / a->cn_steps;
  return 0;
}

struct HeatArgs {
  // The phase shifts keep the sines away from zero on the edges of the square, so the boundary
  // values differ from 0 and change in time; errors in handling them then show in the result.
  double phase1 = 0.4, phase2 = 0.9;
};

// Each sine contributes -pi^2 under its second derivative, which gives the decay rate 2 pi^2. The
// same function serves as initial condition, as boundary value at the node's time and as
// reference.
double HeatExact(cps_function *f, grid_node *n) {
  const HeatArgs *a = static_cast<const HeatArgs *>(f->argument);
  return std::exp(-2.0 * M_PI * M_PI * n->time) * std::sin(M_PI * n->space[1] + a->phase1) *
         std::sin(M_PI * n->space[2] + a->phase2);
}

// 2-D heat equation on the unit square through the framework; returns the
// largest error over the solved nodes at T (-1 on failure).
double HeatProblemError(int ticks, int start_limit, double T, TuneArgs *args,
                        double accuracy = 1e-9, IterProcType *routine = nullptr) {
  // These objects are handed over by address, so they have to outlive the problem, which is
  // destroyed before this function returns.
  HeatArgs ha;
  cps_function exact{&ha, {}, HeatExact}, one{nullptr, {}, One};
  grid_tuner *tuner = nullptr;
  grid_tuner_create(&tuner);
  grid_tuner_set_argument(tuner, args);
  grid_tuner_set_tuner(tuner, 1, ExplicitTuner);
  grid_tuner_set_tuner(tuner, 2, ImplicitTuner);
  grid_tuner_set_tuner(tuner, 3, Rescale);
  grid *g = nullptr;
  grid_create(&g);
  grid_set_space_dimensions(g, 2);
  grid_set_tuner(g, tuner);
  grid_set_min_value(g, 0, 0.0);
  grid_set_max_value(g, 0, T);
  for (int a = 1; a <= 2; a++) {
    grid_set_min_value(g, a, 0.0);
    grid_set_max_value(g, a, 1.0);
    grid_set_ticks(g, a, ticks);
    grid_set_focus(g, a, 0.5);
  }
  grid_set_all_iterators(g, GRID_ITERATOR_CORE);
  // Rescale reads the limits, tick counts and focus of the space axes, so all of these are set
  // before this call.
  grid_rescale(g);
  boundary_description *bd = nullptr;
  boundary_description_create(&bd);
  boundary_description_set_initial(bd, &exact);
  for (int a = 1; a <= 2; a++) {
    boundary_description_set_left(bd, a, &exact);
    boundary_description_set_right(bd, a, &exact);
  }
  pde *eq = nullptr;
  pde_create(&eq);
  for (int kind : {SOP_UXX, SOP_UYY}) {
    stencil_operator *op = nullptr;
    stencil_operator_create(&op, kind);
    pde_term *term = nullptr;
    pde_term_create(&term, kind == SOP_UXX ? PDE_TERM_UXX : PDE_TERM_UYY, &one, op);
    pde_add_term(eq, term);
  }
  pde_problem *p = nullptr;
  pde_problem_create(&p);
  // Has to be set before the solve, because the phase 2 tuner reads the solver's step count
  // through it.
  args->problem = p;
  p->start_step_limit = start_limit;
  pde_problem_set_desired_accuracy(p, accuracy);
  pde_problem_set_equation(p, eq);
  pde_problem_set_grid(p, g);
  pde_problem_set_boundary(p, bd);
  // A failed setup or solve leaves -1, which the callers catch by requiring a positive error.
  double worst = -1.0;
  if (pde_problem_setup(p) == 0 && pde_problem_solve(p) == 0) {
    worst = 0.0;
    grid_node n;
    for (grid_space_start(g); !grid_space_after(g); grid_space_forth(g)) {
      // The tick count is that of the restarted axis, so the last index stands for time T although
      // the explicit steps are no longer counted in it. The check of n.time after the loop
      // confirms this.
      grid_node_set(g, g->ticks[0] - 1, g->index[1], g->index[2], &n);
      double v = 0.0;
      problem_solver_get_solution_element(p->solver, n.equation, &v);
      worst = std::fmax(worst, std::fabs(v - HeatExact(&exact, &n)));
    }
    EXPECT_NEAR(n.time, T, 1e-12);
    double focus = 0.0;
    EXPECT_EQ(pde_problem_get_solution(p, &focus), 0);
    grid_node_set(g, g->ticks[0] - 1, g->focus_index[1], g->focus_index[2], &n);
    // The focus is itself one of the solved nodes, so its error cannot exceed the largest one
    // found above; the tiny extra term allows for rounding.
    EXPECT_NEAR(focus, HeatExact(&exact, &n), worst + 1e-15);
    // Copied out here because the solver is no longer available once the problem is destroyed.
    if (routine) *routine = p->solver->routine;
  }
  pde_problem_destroy(&p);  // grid, tuner, equation and boundary description with it
  return worst;
}

// The trapezoid sum of the jump integral at node (i, j), written out.
double JumpSum(const grid *g, int i, int j, double lambda, double alpha, double m,
               const Vector &U) {
  // Node i must lie strictly inside the axis, since log((1 - y) / y) is infinite at y = 0 and y =
  // 1.
  const double h = g->step[1], y = g->min[1] + i * h;
  double sum = 0.0;
  for (int k = 0; k < g->ticks[1]; k++) {
    const double yk = g->min[1] + k * h;
    if (k == 0 || k == g->ticks[1] - 1) continue;  // the ends 0 and 1
    const double w = (k == 0 || k == g->ticks[1] - 1) ? h / 2 : h;
    // With y = S / (S + S0) the two logarithms add up to ln(S' / S), the size of the jump from y
    // to yk; z is its distance from the mean m. For yk = y it is just -m.
    const double z = std::log(yk / (1 - yk)) + std::log((1 - y) / y) - m;
    // The factor before the normal density has two parts: 1 / (yk (1 - yk)) turns the integral
    // over the log-price into one over yk, and (1 - y) / (1 - yk) is the ratio of S' + S0 to S +
    // S0 by which the unknown is scaled.
    const double K = (1 - y) / ((1 - yk) * (1 - yk) * yk) * std::exp(-z * z / (2 * alpha * alpha)) /
                     (alpha * std::sqrt(2 * M_PI));
    const int e = k + 1 + (j - 1) * g->ticks[1];  // axis 1 plain, axis 2 core
    sum += lambda * w * K * U.Cmp[e];
  }
  return sum;
}

// The integral follows changes of the jump law and of the grid's axis
// between evaluations (its kernel is tabulated per axis and law), and a
// long axis (not tabulated) gives the same sums.
TEST(PdeEquation, JumpIntegralFollowsTheJumpLawAndTheGrid) {
  grid *g = nullptr;
  grid_create(&g);
  grid_set_space_dimensions(g, 2);
  grid_set_iterator(g, 1, GRID_ITERATOR_PLAIN);
  grid_set_iterator(g, 2, GRID_ITERATOR_CORE);
  grid_set_ticks(g, 2, 5);
  g->step[2] = 0.1;
  pde_integral_term *jt = nullptr;
  pde_integral_term_create(&jt);
  // The grid is attached once and then changed in place through the same pointer, so the term
  // cannot detect a new axis by comparing pointers.
  pde_integral_term_set_grid(jt, g);
  struct Case {
    int n1;
    double lambda, alpha, m;
  };
  // Neighbouring cases change alpha alone, then lambda and m, then the number of points. The last
  // case repeats the first after others have run, so a kernel left over from an earlier law or
  // axis would give a wrong sum.
  const Case cases[] = {{41, 0.7, 0.25, -0.1}, {41, 0.7, 0.4, -0.1},  {41, 0.3, 0.4, 0.2},
                        {21, 0.3, 0.4, 0.2},   {3001, 0.5, 0.3, 0.0}, {41, 0.7, 0.25, -0.1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.n1 << " points, alpha " << c.alpha << ", m " << c.m);
    grid_set_ticks(g, 1, c.n1);
    g->min[1] = 0.0;
    g->step[1] = 1.0 / (c.n1 - 1);
    pde_integral_term_set_lambda(jt, c.lambda);
    pde_integral_term_set_alpha(jt, c.alpha);
    pde_integral_term_set_m(jt, c.m);
    Vector U;
    const int N = c.n1 * 3;
    V_Constr(&U, "U", N, Persistent, 1);
    // The values differ from entry to entry, so reading a wrong row or column changes the sum.
    // They stay between 0.5 and 1.5, which keeps the terms positive and free of cancellation, as
    // the relative tolerance of 1e-12 needs.
    for (int e = 1; e <= N; e++) U.Cmp[e] = 1.0 + 0.5 * std::sin(0.37 * e);
    // Rows 1 and 3 are the first and last solved rows, with offsets 0 and 2 * n1 into U.
    for (int j : {1, 3})
      for (int i : {1, c.n1 / 3, c.n1 / 2, c.n1 - 2}) {
        grid_node n;
        grid_node_set(g, 1, i, j, &n);
        const double ref = JumpSum(g, i, j, c.lambda, c.alpha, c.m, U);
        EXPECT_NEAR(pde_integral_term_evaluate(jt, &n, &U), ref, 1e-12 * std::fabs(ref))
            << "node " << i << ", " << j;
      }
    V_Destr(&U);
  }
  pde_integral_term_destroy(&jt);
  grid_destroy(&g);
}

TEST(PdeProblem, HeatEquationExplicitStartThenCrankNicolsonIsSecondOrder) {
  // Space and time steps are halved together (16 to 32 intervals, 16 to 32 Crank-Nicolson steps),
  // so a second-order scheme divides the error by about 4 and log2 of the ratio is near 2.
  TuneArgs a17{1.0, 16}, a33{1.0, 32};
  const double e17 = HeatProblemError(17, 20, 0.1, &a17);
  const double e33 = HeatProblemError(33, 20, 0.1, &a33);
  // Rules out the failure value -1, for which the logarithm below would be meaningless.
  ASSERT_GT(e17, 0.0);
  ASSERT_GT(e33, 0.0);
  EXPECT_EQ(a33.steps_before_implicit, 20);
  EXPECT_LT(e33, 2e-4);
  const double order = std::log2(e17 / e33);
  EXPECT_GT(order, 1.8);
  EXPECT_LT(order, 2.3);
}

TEST(PdeProblem, StartStepLimitZeroMakesNoExplicitStep) {
  TuneArgs a{1.0, 32};
  const double e = HeatProblemError(33, 0, 0.1, &a);
  // The field starts at -1, so 0 also proves that the implicit tuner ran.
  EXPECT_EQ(a.steps_before_implicit, 0);
  EXPECT_GT(e, 0.0);
  EXPECT_LT(e, 2e-4);
}

TEST(PdeProblem, GmresReplacesBiCgstabOnlyAfterAMiss) {
  IterProcType routine = nullptr;
  TuneArgs a{1.0, 16};
  EXPECT_GT(HeatProblemError(17, 20, 0.1, &a, 1e-7, &routine), 0.0);
  EXPECT_EQ(routine, BiCGSTABIter);
  // An accuracy no iteration reaches (a residual of exactly 0): the first
  // miss switches to GMRES.
  TuneArgs b{1.0, 16};
  // Missing the accuracy does not count as a failure: the solve still succeeds, otherwise the
  // error returned here would be -1.
  EXPECT_GT(HeatProblemError(17, 20, 0.1, &b, 0.0, &routine), 0.0);
  EXPECT_EQ(routine, GMRESIter);
}

// Black-Scholes European put in time to maturity on an S grid, against the
// closed form.
struct BSArgs {
  double K, r, q, sigma;
};
// Coefficients of u_t = 0.5 sigma^2 S^2 u_SS + (r - q) S u_S - r u, where t is the time to
// maturity. The payoff is therefore the initial condition.
double BSUxx(cps_function *f, grid_node *n) {
  const BSArgs *a = static_cast<const BSArgs *>(f->argument);
  return 0.5 * a->sigma * a->sigma * n->space[1] * n->space[1];
}
double BSUx(cps_function *f, grid_node *n) {
  const BSArgs *a = static_cast<const BSArgs *>(f->argument);
  return (a->r - a->q) * n->space[1];
}
double BSU(cps_function *f, grid_node *) { return -static_cast<const BSArgs *>(f->argument)->r; }
double BSPayoff(cps_function *f, grid_node *n) {
  return std::fmax(static_cast<const BSArgs *>(f->argument)->K - n->space[1], 0.0);
}
// At S = 0 the put is certain to pay K, so it is worth the discounted strike: 100 e^(-0.05) =
// 95.12 at t = 1.
double BSLeft(cps_function *f, grid_node *n) {
  const BSArgs *a = static_cast<const BSArgs *>(f->argument);
  return a->K * std::exp(-a->r * n->time);
}

TEST(PdeProblem, BlackScholesPutMatchesTheClosedForm) {
  BSArgs bs{100.0, 0.05, 0.02, 0.2};
  const double S0 = 100.0, T = 1.0;
  cps_function fxx{&bs, {}, BSUxx}, fx{&bs, {}, BSUx}, fu{&bs, {}, BSU}, pay{&bs, {}, BSPayoff},
      left{&bs, {}, BSLeft}, right{&bs, {}, Zero};
  // The diffusion coefficient grows with S^2, so its bound is taken at the upper end S = 400: 0.5
  // * 0.04 * 160000 = 3200.
  TuneArgs args{0.5 * bs.sigma * bs.sigma * 400.0 * 400.0, 200};
  grid_tuner *tuner = nullptr;
  grid_tuner_create(&tuner);
  grid_tuner_set_argument(tuner, &args);
  grid_tuner_set_tuner(tuner, 1, ExplicitTuner);
  grid_tuner_set_tuner(tuner, 2, ImplicitTuner);
  grid_tuner_set_tuner(tuner, 3, Rescale);
  grid *g = nullptr;
  grid_create(&g);
  grid_set_space_dimensions(g, 1);
  grid_set_tuner(g, tuner);
  grid_set_max_value(g, 0, T);
  grid_set_max_value(g, 1, 400.0);
  // Price 0 to 400 in 400 intervals gives a step of 1, so the focus S0 = 100 and the strike both
  // fall on a node and the price needs no interpolation.
  grid_set_ticks(g, 1, 401);
  grid_set_iterator(g, 1, GRID_ITERATOR_CORE);
  grid_set_focus(g, 1, S0);
  grid_rescale(g);
  boundary_description *bd = nullptr;
  boundary_description_create(&bd);
  boundary_description_set_initial(bd, &pay);
  boundary_description_set_left(bd, 1, &left);
  boundary_description_set_right(bd, 1, &right);
  pde *eq = nullptr;
  pde_create(&eq);
  const struct {
    int op, kind;
    cps_function *f;
  } terms[] = {{SOP_UXX, PDE_TERM_UXX, &fxx}, {SOP_UX, PDE_TERM_UX, &fx}, {SOP_U, PDE_TERM_U, &fu}};
  for (const auto &t : terms) {
    stencil_operator *op = nullptr;
    ASSERT_EQ(stencil_operator_create(&op, t.op), 0);
    pde_term *term = nullptr;
    pde_term_create(&term, t.kind, t.f, op);
    ASSERT_EQ(pde_add_term(eq, term), 0);
  }
  pde_problem *p = nullptr;
  pde_problem_create(&p);
  p->start_step_limit = 20;
  pde_problem_set_desired_accuracy(p, 1e-9);
  pde_problem_set_equation(p, eq);
  pde_problem_set_grid(p, g);
  pde_problem_set_boundary(p, bd);
  ASSERT_EQ(pde_problem_setup(p), 0);
  // The solver is created by the solve and not by the setup, so its fields can be read only after
  // solving has begun.
  EXPECT_EQ(p->solver, nullptr);
  ASSERT_EQ(pde_problem_solve(p), 0);
  EXPECT_EQ(p->solver->correction_mode, PROBLEM_SOLVER_UNCORRECTED);
  double price = 0.0;
  ASSERT_EQ(pde_problem_get_solution(p, &price), 0);
  const double exact = kova_bs_put(S0, bs.K, T, bs.r, bs.q, bs.sigma);
  // 401 price points, 200 Crank-Nicolson steps: 2.4e-3 below (4e-4 relative).
  EXPECT_NEAR(price, exact, 4e-3) << "closed form " << exact;
  // The plot-file name is bounded: 36 characters are refused.
  EXPECT_EQ(pde_problem_set_plotfile(p, std::string(36, 'a').c_str()), 1);
  EXPECT_EQ(pde_problem_set_plotfile(p, std::string(35, 'a').c_str()), 0);
  pde_problem_destroy(&p);
}

// Without equation, grid and boundary description, each stage has to report 1 instead of working
// on missing parts.
TEST(PdeProblem, IncompleteProblemIsRefused) {
  pde_problem *p = nullptr;
  pde_problem_create(&p);
  EXPECT_EQ(pde_problem_setup(p), 1);
  EXPECT_EQ(pde_problem_solve(p), 1);
  double v = 0.0;
  EXPECT_EQ(pde_problem_get_solution(p, &v), 1);
  pde *eq = nullptr;
  pde_create(&eq);
  for (int i = 0; i < PDE_MAX_TERMS; i++) {
    pde_term *t = nullptr;
    pde_term_create(&t, PDE_TERM_U, nullptr, nullptr);
    EXPECT_EQ(pde_add_term(eq, t), 0);
  }
  pde_term *extra = nullptr;
  pde_term_create(&extra, PDE_TERM_U, nullptr, nullptr);
  // The equation holds PDE_MAX_TERMS terms. A refused term is not taken over, so the caller still
  // has to destroy it.
  EXPECT_EQ(pde_add_term(eq, extra), 1);
  pde_term_destroy(&extra);
  pde_problem_set_equation(p, eq);
  pde_problem_destroy(&p);
}

}  // namespace
