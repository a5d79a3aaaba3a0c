// European call on a coupon stream under the affine three-factor model by
// finite differences on the tensor-grid stepper: the pricing equation of the
// factors in the time to the option maturity (from the current date), on a uniform grid of each
// factor centred on its current value. Twenty small explicit Euler steps,
// then steps with the drift explicit and the diffusion, correlation and
// discount terms by Crank-Nicolson.
#include <algorithm>
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/highdim_solver/operators.h"
#include "common/math/highdim_solver/solver.h"
#include "common/math/highdim_solver/two_phase.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/AFFINE3D/AFFINE3D_STDi/affine3d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

namespace {

enum Param { SPACE_STEP_1 = 0, SPACE_STEP_2, SPACE_STEP_3, NPAR };
// The first name ends with a blank, the others do not.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber 1 ", QUORVEL_ATLEASTTWOTYPE, 21),
                  quorvel_int_var("SpaceStepNumber 2", QUORVEL_ATLEASTTWOTYPE, 21),
                  quorvel_int_var("SpaceStepNumber 3", QUORVEL_ATLEASTTWOTYPE, 21)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStep1 = quorvel_param<int>(kParams, SPACE_STEP_1, "SpaceStepNumber 1 ");
constexpr auto kSpaceStep2 = quorvel_param<int>(kParams, SPACE_STEP_2, "SpaceStepNumber 2");
constexpr auto kSpaceStep3 = quorvel_param<int>(kParams, SPACE_STEP_3, "SpaceStepNumber 3");

constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, RES_PRICE, "Price");

constexpr int kExplicitSteps = 20;
// Half-width of each factor's grid in units of the factor's current value.
constexpr double kWidth = 8.0;
// The explicit steps' share of the explicit stability bound.
constexpr double kExplicitShare = 1e-4;
// The most the log of a bond may change between neighbouring nodes of a
// factor's grid: beyond it the central differences cannot follow the
// exponential bond values the grid's ends hold.
constexpr double kMaxLogBondStep = 0.5;
// The most time steps times grid nodes of a run (under a minute).
constexpr double kMaxNodeSteps = 5e7;
// The (lower, lower) and (upper, upper) diagonal neighbours of each pair.
constexpr unsigned kPairs[3][2] = {{1, 0}, {2, 0}, {2, 1}};

const MAffine3D &ctx(void *data) { return *static_cast<const MAffine3D *>(data); }

double h_of(const MAffine3D &m, int d) { return (m.hi[d] - m.lo[d]) / (m.N[d] - 1); }

void factors(const MAffine3D &m, const unsigned *node, double *x) {
  for (int d = 0; d < 3; d++) x[d] = m.lo[d] + node[d] * h_of(m, d);
}

struct VectorFiller {
  FDSolverVectorFiller base;
  const MAffine3D *m;
};

int ic_f_next_elem(FDSolver *, FDSolverVectorFiller *filler, const unsigned *node, double *out) {
  const MAffine3D &m = *reinterpret_cast<VectorFiller *>(filler)->m;
  double x[3];
  factors(m, node, x);
  *out = affine3d_stream(m, x, m.Tm);
  return 0;
}

int b_f_next_elem(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
                  double *out) {
  const MAffine3D &m = *reinterpret_cast<VectorFiller *>(filler)->m;
  double x[3];
  factors(m, node, x);
  *out = affine3d_stream(m, x, m.Tm - solver->t);
  return 0;
}

void eq_second_def(FDOperatorJam *jam) {
  for (unsigned d = 0; d < 3; d++)
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL1(jam, d, s);
  for (const auto &pair : kPairs)
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL2(jam, pair[0], s, pair[1], s);
}

int cn_eq_def(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  eq_second_def(jam);
  return 0;
}
int ex_eq_def_n(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  return 0;
}

// The central difference of -k_d x_d dV/dx_d.
void eq_first_apply(FDSolver *solver, FDOperatorJam *jam, const unsigned *node,
                    const MAffine3D &m) {
  double x[3];
  factors(m, node, x);
  for (unsigned d = 0; d < 3; d++) {
    const double a = m.k[d] * x[d] * solver->dt / (2 * h_of(m, d));
    jam->L1v[FDOperatorJamL1Index(d, 0)] += a;
    jam->L1v[FDOperatorJamL1Index(d, 1)] -= a;
  }
}

// Diffusion, correlation (the seven-point mixed derivative) and discount,
// with weight w.
void eq_second_apply(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, const MAffine3D &m,
                     double w) {
  const double dt = solver->dt;
  double x[3];
  factors(m, node, x);
  jam->centre -= w * dt * (x[0] + x[1] + x[2] + m.phi);
  double h[3];
  for (int d = 0; d < 3; d++) {
    h[d] = h_of(m, d);
    const double a = w * dt * m.sigma[d] * m.sigma[d] / (2 * h[d] * h[d]);
    for (unsigned s = 0; s < 2; s++) jam->L1v[FDOperatorJamL1Index(d, s)] += a;
    jam->centre -= 2 * a;
  }
  const double rho[3] = {m.rho12, m.rho13, m.rho23};
  for (int p = 0; p < 3; p++) {
    const unsigned e = kPairs[p][0], d = kPairs[p][1];
    const double c = w * dt * rho[p] * m.sigma[d] * m.sigma[e] / (2 * h[d] * h[e]);
    for (unsigned s = 0; s < 2; s++) {
      jam->L2v[FDOperatorJamL2Index(e, s, d, s)] += c;
      jam->L1v[FDOperatorJamL1Index(d, s)] -= c;
      jam->L1v[FDOperatorJamL1Index(e, s)] -= c;
    }
    jam->centre += 2 * c;
  }
}

// I + dt (D + E).
int ex_eq_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  jam->centre += 1.0;
  eq_first_apply(solver, jam, node, ctx(data));
  eq_second_apply(solver, jam, node, ctx(data), 1.0);
  return 0;
}
// I.
int ex_eq_apply_n(FDSolver *, FDOperatorJam *jam, const unsigned *, void *) {
  jam->centre += 1.0;
  return 0;
}
// I + dt D + (dt/2) E.
int cn_eq_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  jam->centre += 1.0;
  eq_first_apply(solver, jam, node, ctx(data));
  eq_second_apply(solver, jam, node, ctx(data), 0.5);
  return 0;
}
// I - (dt/2) E.
int cn_eq_apply_n(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  jam->centre += 1.0;
  eq_second_apply(solver, jam, node, ctx(data), -0.5);
  return 0;
}

// The grid of each factor: N_d odd points over x0 +- 8 |x0|, the current
// value on the middle point.
int build_grid(MAffine3D *m, const int *steps) {
  for (int d = 0; d < 3; d++) {
    if (steps[d] < 2) {
      Fprintf(
          0,
          "FD_NataliniBriani_Affine3D_Swaption: the space steps of factor %d are %d, at least 2\n",
          d + 1, steps[d]);
      return 1;
    }
    const unsigned N = static_cast<unsigned>(steps[d] % 2 == 0 ? steps[d] + 1 : steps[d]);
    const double x = m->x0[d], w = kWidth * std::fabs(x), h = 2 * w / (N - 1);
    m->N[d] = N;
    m->i0[d] = static_cast<int>((N - 1) / 2);
    const double s = (m->i0[d] - w / h) * h;
    m->lo[d] = x - w - s;
    m->hi[d] = x + w - s;
  }
  return 0;
}

// Refuses what the grid, the bond and the time step cannot take; prints
// why. Returns 0 or COMPUTATION_FAILED.
int check_model(const MAffine3D &m) {
  const char *why = nullptr;
  for (int d = 0; d < 3 && why == nullptr; d++) {
    if (!(m.x0[d] != 0.0) || !std::isfinite(m.x0[d]))
      why = "the current factors must be nonzero (each grid spans 8 times its factor's value)";
    else if (!(m.k[d] > 0.0))
      why = "the speeds of mean reversion must be positive";
  }
  if (why == nullptr && !(m.sigma[0] > 0.0 || m.sigma[1] > 0.0 || m.sigma[2] > 0.0))
    why = "at least one volatility must be positive";
  const double det = 1 + 2 * m.rho12 * m.rho13 * m.rho23 - m.rho12 * m.rho12 - m.rho13 * m.rho13 -
                     m.rho23 * m.rho23;
  if (why == nullptr && !(det >= -1e-12)) why = "the correlations must form a correlation matrix";
  if (why == nullptr) return 0;
  Fprintf(2, "FD_NataliniBriani_Affine3D_Swaption: %s\n", why);
  return COMPUTATION_FAILED;
}

// Refuses a grid too coarse for the bonds it holds: the bond of the last
// coupon date (the longest the payoff and the boundary value) has log-slope
// B_d(s) = (1 - exp(-k_d s)) / k_d in factor d, so one grid step changes its
// log by B_d h_d. The grid spans 8 times the current factor, so a large
// current factor makes that step a large change (the short rate over the
// grid runs far into negative values, where the bond is worth many times its
// face), and the scheme returns a number of no meaning. Returns 0 or
// COMPUTATION_FAILED after a message naming the factor, the value and the
// fewest space steps that resolve it.
int check_grid_resolves(const MAffine3D &m) {
  const double s = m.Tm + m.n * m.delta;
  for (int d = 0; d < 3; d++) {
    const double B = -std::expm1(-m.k[d] * s) / m.k[d];
    const double step = B * h_of(m, d);
    if (step <= kMaxLogBondStep) continue;
    const double need = std::ceil(2 * kWidth * std::fabs(m.x0[d]) * B / kMaxLogBondStep) + 1;
    Fprintf(2,
            "FD_NataliniBriani_Affine3D_Swaption: with Current X%d = %g the grid of factor %d "
            "(8 times the current value on each side) moves the log of the bond of the contract "
            "maturity by %g a space step, more than the %g the finite differences resolve: "
            "SpaceStepNumber %d at least %g, or a current factor closer to 0\n",
            d + 1, m.x0[d], d + 1, step, kMaxLogBondStep, d + 1, need);
    return COMPUTATION_FAILED;
  }
  return 0;
}

}  // namespace

int CALC_Affine3D_STDi_FD_NataliniBrianiAFFINE3D(void *Opt, void *Mod, PricingMethod *met) {
  const StdiInputs in = stdi_inputs(Opt);
  MAffine3D m{};
  affine3d_model_inputs(Mod, &m);
  if (int err = check_model(m)) return err;
  // The model is time-homogeneous: the price at the current date t0 is the
  // price at 0 with every date moved by -t0.
  const double t0 = kAffine3dCurrentDate(Mod);
  m.Tm = in.T - t0;
  m.delta = in.delta;
  m.c = kStdiCoupons(Opt);
  m.K = in.K;
  if (!(m.Tm > 0.0) || !(in.S > in.T)) {
    Fprintf(2,
            "FD_NataliniBriani_Affine3D_Swaption: the dates must satisfy current date < option "
            "maturity < contract maturity\n");
    return COMPUTATION_FAILED;
  }
  int count = 0;
  if (int err = rate_period_count(in.S - in.T, m.delta, &count)) return err;
  m.n = count;
  const int steps[3] = {kSpaceStep1(met->Par), kSpaceStep2(met->Par), kSpaceStep3(met->Par)};
  if (build_grid(&m, steps)) return COMPUTATION_FAILED;  // reason printed by the callee
  if (int err = check_grid_resolves(m)) return err;
  // The stepper's four co-matrices (up to nineteen entries a row), its
  // vectors and the solver's work vectors: within 1024 bytes a node.
  if (int err = quorvel_check_budget(
          quorvel_size_bytes(quorvel_size_product({m.N[0], m.N[1], m.N[2]}), 1024)))
    return err;
  // A share of the explicit stability bound min 2 h_d^2 / sigma_d^2.
  double bound = INFINITY;
  for (int d = 0; d < 3; d++)
    if (m.sigma[d] > 0.0) bound = std::min(bound, 2 * std::pow(h_of(m, d) / m.sigma[d], 2));
  const double dt_e = kExplicitShare * bound;
  // The Crank-Nicolson steps of length sqrt(dt_e) after the explicit ones:
  // high volatilities shrink dt_e, and the run's time with it.
  const double nodes = static_cast<double>(m.N[0]) * m.N[1] * m.N[2];
  const double cn_steps = std::ceil(std::max(m.Tm - kExplicitSteps * dt_e, 0.0) / std::sqrt(dt_e));
  if (!(cn_steps * nodes <= kMaxNodeSteps)) {
    Fprintf(2,
            "FD_NataliniBriani_Affine3D_Swaption: the volatilities need %g time steps of %g years "
            "on the %g grid nodes, more than the %g node steps the method runs (lower "
            "volatilities, or fewer space steps)\n",
            cn_steps, std::sqrt(dt_e), nodes, kMaxNodeSteps);
    return COMPUTATION_FAILED;
  }

  double price = 0.0;
  if (int err = quorvel_guard([&]() -> int {
        FDSolver solver{};
        solver.dims = 3;
        for (int d = 0; d < 3; d++) solver.size[d] = m.N[d];
        solver.symmetric = 0;
        VectorFiller init{{nullptr, ic_f_next_elem, nullptr, nullptr}, &m};
        VectorFiller bound_f{{nullptr, b_f_next_elem, nullptr, nullptr}, &m};
        solver.boundary_filler = &bound_f.base;
        if (fd_two_phase_run(&solver, &init.base, dt_e, kExplicitSteps, 0.0, m.Tm,
                             {cn_eq_def, ex_eq_apply_c, ex_eq_def_n, ex_eq_apply_n},
                             {cn_eq_def, cn_eq_apply_c, cn_eq_def, cn_eq_apply_n}, &m)) {
          Fprintf(0, "FD_NataliniBriani_Affine3D_Swaption: the finite-difference solver failed\n");
          return COMPUTATION_FAILED;
        }
        // The current factors among the interior nodes, dimension 0 fastest
        // (the solver's vectors count from 1).
        const size_t k =
            m.i0[0] + static_cast<size_t>(m.N[0] - 2) *
                          ((m.i0[1] - 1) + static_cast<size_t>(m.N[1] - 2) * (m.i0[2] - 1));
        price = V_GetCmp(solver.x, k);
        FDSolverFree(&solver);
        return quorvel_finite({price});
      }))
    return err;
  kResultPrice(met->Res) = price;
  return 0;
}

static constexpr QuorvelAccepts Affine3D_STDi_FD_NataliniBrianiAFFINE3D_accepts =
    quorvel_accepts({"CouponBearingCallEuro"});

PricingMethod Affine3D_STDi_FD_NataliniBrianiAFFINE3D = quorvel_method(
    "FD_NataliniBriani_Affine3D_Swaption", kParams, CALC_Affine3D_STDi_FD_NataliniBrianiAFFINE3D,
    kResults, quorvel_chk_accepts<Affine3D_STDi_FD_NataliniBrianiAFFINE3D_accepts>, CHK_ok,
    quorvel_method_init<kParams>);
