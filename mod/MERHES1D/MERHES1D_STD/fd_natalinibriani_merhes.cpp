// European calls and puts under Bates by finite differences for the
// normalised value w = V/(S + S0) in xi = S/(S + S0), which maps the spot
// axis [0, infinity) onto [0, 1) with the spot at xi = 1/2, and the variance
// y. In the time to maturity t,
//   w_t = 1/2 y xi^2 (1 - xi)^2 w_xixi + rho sigma y xi (1 - xi) w_xiy
//         + 1/2 sigma^2 y w_yy + (r - q - lambda k) xi (1 - xi) w_xi
//         + (kappa (theta - y) + rho sigma y xi) w_y
//         + ((r - q - lambda k) xi - r - lambda) w + lambda J[w],
// J the lognormal jump integral along xi. The grid-stencil-problem
// framework marches it: explicit Euler steps first, then Crank-Nicolson with
// the jump integral explicit. The call is solved; the put follows by parity.
//
// Every node is an unknown. At xi = 0 and xi = 1 the xi-derivative
// coefficients vanish. The variance edges carry their own equations rather
// than a Dirichlet value (an intrinsic-value condition there biases the price
// at V0 by several percent however fine the grid):
//  - at y = 0 the equation degenerates: no y-diffusion, no mixed term, and
//    the drift kappa theta points into the domain, so w_y is the forward
//    difference (w(y1) - w(y0))/dy;
//  - at the top of the axis w is taken linear in y (w_yy = 0): w_y is the
//    backward difference and the mixed term is left out.
// The framework applies the centred stencils and drops the neighbours that
// lie off the grid, so the edge differences are written through the
// coefficients: twice the w_y coefficient on the one inner neighbour, and the
// matching centre entry added to the w coefficient.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/highdim_solver/error_state.h"
#include "common/math/pde/pde_equation.h"
#include "common/math/pde/pde_problem.h"
#include "common/math/pde/pde_stencil.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_natalini_briani.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 351),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 25)});
static_assert(kParams.n == MERHES1D_NB_NPAR);
constexpr auto kMerhes1dNbSpaceStepS =
    quorvel_param<int>(kParams, MERHES1D_NB_SPACE_STEP_S, "SpaceStepNumber S");
constexpr auto kMerhes1dNbSpaceStepV =
    quorvel_param<int>(kParams, MERHES1D_NB_SPACE_STEP_V, "SpaceStepNumber V");

constexpr int kExplicitSteps = 20;
// Spot steps at the spot per S0 times the log-spot's standard deviation
// over the maturity (diffusion and jumps): the call's kink smooths over that
// scale, and a coarser axis leaves the price several percent low (35 points
// 9 % at the defaults). The step in S at xi = 1/2 is 4 S0 dxi.
constexpr double kSpotStepsPerSd = 2.5;
constexpr double kAccuracy = 1e-7;
// Work of a solve, in units of one term of the jump integral read from the
// framework's kernel table (about 5 ns): Crank-Nicolson steps times nodes
// times (eight for the stencils and the solve, plus the xi points of the
// jump integral, five times dearer on an axis too long for the table).
// Beyond kMaxWork (about four minutes) a solve is refused rather than left
// running (the time step is about min(dxi, dy), and dy shrinks with V0).
constexpr double kMaxWork = 5e10;
constexpr long long kTabulatedPoints = 2048;
// Most explicit time steps the explicit tuner lays out over the axis: only
// kExplicitSteps of them are taken.
constexpr double kMaxExplicitTicks = 1e9;

using merhes1d_nb::ProblemArgs;

const ProblemArgs &args_of(cps_function *f) {
  return *static_cast<const ProblemArgs *>(f->argument);
}

double jump_factor(const ProblemArgs &a) {
  return std::exp(a.muJ + 0.5 * a.sigmaJ * a.sigmaJ) - 1.0;
}

bool at_bottom(const grid_node *node) { return node->space_index[2] == 0; }
bool at_top(const grid_node *node) { return node->space_index[2] == node->g->ticks[2] - 1; }

// Width of the variance axis in standard deviations of the variance.
constexpr double kVarianceWidth = 10.0;

// The variance axis of n2 points: V0 at index j2, step V0/j2. The axis ends
// near 8 V0 (j2 = max(1, floor(n2/8)), 10 V0 for 21 points) or, where the
// variance goes further (a long-run variance above V0, a large volatility
// of variance), at the end of hes1d_variance_grid_end.
int variance_focus_index(const ProblemArgs &a, int n2) {
  const int j2 = std::max(1, n2 / 8);
  const double end = hes1d_variance_grid_end(a.V0, a.kappa, a.theta, a.sigma, a.T, kVarianceWidth);
  if (a.V0 * (n2 - 1) / j2 >= end) return j2;
  return std::max(1, static_cast<int>(std::floor((n2 - 1) * a.V0 / end)));
}

// The w_y coefficient away from the edges.
double drift_y(const ProblemArgs &a, const grid_node *node) {
  const double xi = node->space[1], y = node->space[2];
  return a.kappa * (a.theta - y) + a.rho * a.sigma * y * xi;
}

}  // namespace

namespace merhes1d_nb {

int focus_rescaler_proc(grid_tuner *tuner, grid *g) {
  const ProblemArgs &a = *static_cast<const ProblemArgs *>(tuner->argument);
  const int n1 = g->ticks[1] % 2 == 0 ? g->ticks[1] + 1 : g->ticks[1];
  const int n2 = g->ticks[2] % 2 == 0 ? g->ticks[2] + 1 : g->ticks[2];
  g->ticks[1] = n1;
  g->ticks[2] = n2;
  g->min[1] = 0.0;
  g->max[1] = 1.0;
  g->step[1] = 1.0 / (n1 - 1);
  g->focus[1] = 0.5;
  g->focus_index[1] = n1 / 2;
  const int j2 = variance_focus_index(a, n2);
  g->min[2] = 0.0;
  g->step[2] = a.V0 / j2;
  g->max[2] = a.V0 * (n2 - 1) / j2;
  g->focus[2] = a.V0;
  g->focus_index[2] = j2;
  return 0;
}

int explicit_tuner_proc(grid_tuner *tuner, grid *g) {
  const ProblemArgs &a = *static_cast<const ProblemArgs *>(tuner->argument);
  const double dx = g->step[1], dy = g->step[2];
  const double delta = 0.1 * std::min(64.0 * dx * dx, dy * dy / (a.sigma * a.sigma / 4.0));
  const double span = g->max[0] - g->min[0];
  // At least one step (a maturity shorter than the explicit step), and a
  // count that fits the tick counter.
  const double m = std::clamp(std::floor(span / delta), 1.0, kMaxExplicitTicks);
  g->ticks[0] = static_cast<int>(m) + 1;
  g->step[0] = span / m;
  return 0;
}

int implicit_tuner_proc(grid_tuner *tuner, grid *g) {
  const ProblemArgs &a = *static_cast<const ProblemArgs *>(tuner->argument);
  const double R = std::min(g->current[0] - g->step[0], a.T);
  g->current[0] = R;
  g->min[0] = R;
  const double h = std::min(g->step[1], g->step[2]);
  const double rest = a.T - R;
  if (!(rest > 0.0)) {
    // The explicit steps reached the maturity: nothing left to march.
    g->ticks[0] = 1;
    g->step[0] = 0.0;
    return 0;
  }
  const int ticks = std::max(2, static_cast<int>(std::floor(rest / h)) + 1);
  g->ticks[0] = ticks;
  g->step[0] = rest / (ticks - 1);
  return 0;
}

double func_uxx(cps_function *, grid_node *node) {
  const double xi = node->space[1], y = node->space[2];
  return 0.5 * y * xi * xi * (1.0 - xi) * (1.0 - xi);
}

double func_uxy(cps_function *f, grid_node *node) {
  if (at_top(node)) return 0.0;
  const ProblemArgs &a = args_of(f);
  const double xi = node->space[1], y = node->space[2];
  return a.rho * a.sigma * y * xi * (1.0 - xi);
}

double func_uyy(cps_function *f, grid_node *node) {
  if (at_top(node)) return 0.0;
  const ProblemArgs &a = args_of(f);
  return 0.5 * a.sigma * a.sigma * node->space[2];
}

double func_ux(cps_function *f, grid_node *node) {
  const ProblemArgs &a = args_of(f);
  const double xi = node->space[1];
  return (a.r - a.q - a.lambda * jump_factor(a)) * xi * (1.0 - xi);
}

double func_uy(cps_function *f, grid_node *node) {
  const double b = drift_y(args_of(f), node);
  // On an edge the centred stencil keeps only its inner neighbour, with half
  // the weight of a one-sided difference.
  return at_bottom(node) || at_top(node) ? 2.0 * b : b;
}

double func_u(cps_function *f, grid_node *node) {
  const ProblemArgs &a = args_of(f);
  const double xi = node->space[1];
  double c = (a.r - a.q - a.lambda * jump_factor(a)) * xi - a.r - a.lambda;
  // The centre entry of the one-sided w_y difference on the edges.
  const double dy = node->g->step[2];
  if (at_bottom(node)) c -= drift_y(a, node) / dy;
  if (at_top(node)) c += drift_y(a, node) / dy;
  return c;
}

double func_call_payoff(cps_function *f, grid_node *node) {
  const ProblemArgs &a = args_of(f);
  const double xi = node->space[1];
  return std::max(((a.K + a.S0) * xi - a.K) / a.S0, 0.0);
}

double func_call_boundary(cps_function *f, grid_node *node) {
  const ProblemArgs &a = args_of(f);
  const double xi = node->space[1];
  const double D = a.K * std::exp(-a.r * node->time);
  return std::max(((a.S0 + D) * xi - D) / a.S0, 0.0);
}

double cps_func_zero(cps_function *, grid_node *) { return 0.0; }

}  // namespace merhes1d_nb

namespace {

using namespace merhes1d_nb;

// The records of one solve. The problem owns the grid (with its tuner), the
// equation (with its terms and integral term) and the boundary description
// once they are attached to it; the coefficient records are locals.
struct Solve {
  pde_problem *problem = nullptr;
  grid *g = nullptr;
  grid_tuner *tuner = nullptr;
  pde *eq = nullptr;
  boundary_description *bd = nullptr;
  ~Solve() {
    if (problem) {
      pde_problem_destroy(&problem);  // the grid, tuner, equation and description with it
      return;
    }
    if (g) {
      grid_destroy(&g);  // the tuner with it
    } else {
      grid_tuner_destroy(&tuner);
    }
    pde_destroy(&eq);
    boundary_description_destroy(&bd);
  }
};

// The call's normalised value and delta estimate at the spot, or an error
// index.
int solve_call(ProblemArgs &args, double *w_star, double *w_delta) {
  Solve s;
  cps_function uxx{nullptr, {}, func_uxx}, uxy{&args, {}, func_uxy}, uyy{&args, {}, func_uyy},
      ux{&args, {}, func_ux}, uy{&args, {}, func_uy}, u{&args, {}, func_u},
      payoff{&args, {}, func_call_payoff}, boundary{&args, {}, func_call_boundary};

  if (grid_tuner_create(&s.tuner)) return MEMORY_ALLOCATION_FAILURE;
  grid_tuner_set_argument(s.tuner, &args);
  grid_tuner_set_tuner(s.tuner, 1, explicit_tuner_proc);
  grid_tuner_set_tuner(s.tuner, 2, implicit_tuner_proc);
  grid_tuner_set_tuner(s.tuner, 3, focus_rescaler_proc);

  if (grid_create(&s.g)) return MEMORY_ALLOCATION_FAILURE;
  grid_set_space_dimensions(s.g, 2);
  grid_set_tuner(s.g, s.tuner);
  grid_set_min_value(s.g, 0, 0.0);
  grid_set_max_value(s.g, 0, args.T);
  grid_set_ticks(s.g, 1, args.Nx);
  grid_set_ticks(s.g, 2, args.Ny);
  grid_set_iterator(s.g, 1, GRID_ITERATOR_PLAIN);
  // The variance edges are solved too (their equations are in the
  // coefficients).
  grid_set_iterator(s.g, 2, GRID_ITERATOR_PLAIN);
  grid_set_focus(s.g, 1, args.S0);
  grid_set_focus(s.g, 2, args.V0);
  grid_rescale(s.g);

  if (boundary_description_create(&s.bd)) return MEMORY_ALLOCATION_FAILURE;
  boundary_description_set_initial(s.bd, &payoff);
  for (int axis = 1; axis <= 2; axis++) {
    boundary_description_set_left(s.bd, axis, &boundary);
    boundary_description_set_right(s.bd, axis, &boundary);
  }

  if (pde_create(&s.eq)) return MEMORY_ALLOCATION_FAILURE;
  struct TermSpec {
    int op, kind;
    cps_function *coefficient;
  };
  const TermSpec terms[] = {{SOP_UXX, PDE_TERM_UXX, &uxx}, {SOP_UXY, PDE_TERM_UXY, &uxy},
                            {SOP_UYY, PDE_TERM_UYY, &uyy}, {SOP_UX, PDE_TERM_UX, &ux},
                            {SOP_UY, PDE_TERM_UY, &uy},    {SOP_U, PDE_TERM_U, &u}};
  for (const TermSpec &t : terms) {
    stencil_operator *op = nullptr;
    if (stencil_operator_create(&op, t.op)) {
      stencil_operator_destroy(&op);
      return MEMORY_ALLOCATION_FAILURE;
    }
    pde_term *term = nullptr;
    if (pde_term_create(&term, t.kind, t.coefficient, op)) {
      stencil_operator_destroy(&op);
      return MEMORY_ALLOCATION_FAILURE;
    }
    pde_add_term(s.eq, term);
  }
  if (args.lambda != 0.0) {
    pde_integral_term *jump = nullptr;
    if (pde_integral_term_create(&jump)) return MEMORY_ALLOCATION_FAILURE;
    pde_integral_term_set_lambda(jump, args.lambda);
    pde_integral_term_set_alpha(jump, args.sigmaJ);
    pde_integral_term_set_m(jump, args.muJ);
    pde_integral_term_set_grid(jump, s.g);
    pde_set_integral_term(s.eq, jump);
  }

  if (pde_problem_create(&s.problem)) return MEMORY_ALLOCATION_FAILURE;
  s.problem->start_step_limit = kExplicitSteps;
  pde_problem_set_desired_accuracy(s.problem, kAccuracy);
  pde_problem_set_equation(s.problem, s.eq);
  pde_problem_set_grid(s.problem, s.g);
  pde_problem_set_boundary(s.problem, s.bd);
  if (pde_problem_setup(s.problem) || pde_problem_solve(s.problem) ||
      pde_problem_get_solution(s.problem, w_star) || pde_problem_get_delta_x(s.problem, w_delta)) {
    if (LASResult() == LASMemAllocErr) return MEMORY_ALLOCATION_FAILURE;
    Fprintf(0, "FD_NataliniBriani_MERHES: the finite-difference solve failed\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

int FDMertonHeston(const Merhes1dInputs &bates, int Nx, int Ny, double *price, double *delta) {
  NumFunc_1 *payoff = bates.payoff;
  const double T = bates.T, S0 = bates.m.S, r = bates.m.r, q = bates.m.q, V0 = bates.m.V0,
               kappa = bates.m.kappa, theta = bates.m.theta, sigma = bates.m.sigma,
               rho = bates.m.rho, lambda = bates.m.lambda, muJ = bates.m.m, vJ = bates.m.v;
  const double K = kStdPayoffStrike(payoff->Par);
  for (double x : {K, S0, T, r, q, V0, kappa, theta, sigma, rho, lambda, muJ, vJ})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_NataliniBriani_MERHES: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (Nx < 2 || Ny < 2) {
    Fprintf(0, "\"SpaceStepNumber S\" and \"SpaceStepNumber V\" must be at least 2\n");
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(S0 > 0.0) || !(V0 > 0.0) || !(T > 0.0) || !(K >= 0.0)) {
    Fprintf(0,
            "FD_NataliniBriani_MERHES: the spot, the current variance and the time to maturity "
            "must be positive, the strike not negative\n");
    return COMPUTATION_FAILED;
  }
  if (sigma == 0.0) {
    Fprintf(0, "BLACK-SCHOLES MODEL\n\n\n");
    return COMPUTATION_FAILED;
  }
  if (lambda != 0.0 && !(vJ > 0.0)) {
    Fprintf(0, "FD_NataliniBriani_MERHES: with jumps, \"Variance of Jumps\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  // Grid sizes as the focus rescaler makes them, before anything is built.
  const long long n1 = Nx % 2 == 0 ? Nx + 1LL : Nx, n2 = Ny % 2 == 0 ? Ny + 1LL : Ny;
  const long long unknowns = n1 * n2;
  // Two nine-entry matrices, the solver's vectors (GMRES keeps up to a
  // hundred) and the framework's per-node records: within 2 KiB a node; with
  // jumps, the kernel table of n1^2 doubles.
  const bool jumps = lambda != 0.0;
  if (n1 > INT_MAX / 2 || n2 > INT_MAX / 2 || unknowns > INT_MAX / 2 ||
      quorvel_check_budget(quorvel_size_sum(
          quorvel_bytes(unknowns, 2048),
          quorvel_bytes(jumps && n1 <= kTabulatedPoints ? n1 * n1 : 0, sizeof(double)))))
    return MEMORY_ALLOCATION_FAILURE;
  ProblemArgs args{};
  args.T = T;
  args.theta = theta;
  args.sigma = sigma;
  args.kappa = kappa;
  args.rho = rho;
  args.q = q;
  args.r = r;
  args.K = K;
  args.S0 = S0;
  args.V0 = V0;
  args.sigmaJ = std::sqrt(vJ);
  args.lambda = lambda;
  args.muJ = muJ;
  args.Nx = Nx;
  args.Ny = Ny;
  const int j2 = variance_focus_index(args, static_cast<int>(n2));
  const double h = std::min(1.0 / (n1 - 1), V0 / j2);
  const double per_node =
      8.0 + (jumps ? (n1 <= kTabulatedPoints ? 1.0 : 5.0) * static_cast<double>(n1) : 0.0);
  if (T / h * static_cast<double>(unknowns) * per_node > kMaxWork) {
    Fprintf(0,
            "FD_NataliniBriani_MERHES: %.3g time steps of %lld nodes are too many (the time step "
            "is the smaller space step, V0/%d in the variance): lower the step numbers\n",
            T / h, unknowns, j2);
    return COMPUTATION_FAILED;
  }
  // The spot axis against the law: the step 4 S0 / (Nx - 1) at the spot
  // within S0 sd / kSpotStepsPerSd.
  const double c2 = (kappa != 0.0 ? hes1d_cosine_c2(T, V0, kappa, theta, sigma, rho)
                                  : (V0 + 0.25 * sigma * sigma * T) * T) +
                    lambda * T * (muJ * muJ + vJ);
  const double sd = std::sqrt(std::max(c2, 0.0));
  const long long least = quorvel_grid_min_intervals(4.0, sd, kSpotStepsPerSd, 2) + 1;
  if (const int err = quorvel_grid_count_check(
          "FD_NataliniBriani_MERHES", "SpaceStepNumber S", Nx, least,
          std::max(least, static_cast<long long>(INT_MAX)), kSpotStepsPerSd,
          "the log-spot's standard deviation over the maturity (times 4, the spot's scale in "
          "xi)",
          sd))
    return err;
  double w_star = 0.0, w_delta = 0.0;
  if (const int err = quorvel_guard([&] { return solve_call(args, &w_star, &w_delta); }))
    return err;
  // S + S0 = 2 S0 at the spot; the delta estimate is w + w_xi/2 = dV/dS.
  double p = 2.0 * S0 * w_star, d = w_delta;
  if (payoff->Compute != Call) {
    p += K * std::exp(-r * T) - S0 * std::exp(-q * T);
    d -= std::exp(-q * T);
  }
  if (const int err = quorvel_finite({p, d})) return err;
  *price = p;
  *delta = d;
  return 0;
}

int CALC_MERHES1D_STD_FD_NataliniBriani_MERHES(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  const Merhes1dModelInputs &m = in.m;
  if (m.sigma == 0.0) {
    Fprintf(0, "BLACK-SCHOLES MODEL\n\n\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = merhes1d_check_inputs(m)) return err;
  return FDMertonHeston(in, kMerhes1dNbSpaceStepS(met->Par),
                        kMerhes1dNbSpaceStepV(met->Par),
                        &kResPrice(met->Res), &kResDelta(met->Res));
}

PricingMethod MERHES1D_STD_FD_NataliniBriani_MERHES =
    quorvel_method("FD_NataliniBriani_MERHES", kParams, CALC_MERHES1D_STD_FD_NataliniBriani_MERHES,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init<kParams>);
