// European calls and puts under the FPS2D model by finite differences on the
// tensor-grid stepper: the equation for the undiscounted value in the time
// to maturity, in the variables (x = S, y, z), on a uniform grid whose ends
// are stretched so that the current state is a node. Twenty small explicit
// Euler steps, then steps with the first-order terms explicit and the
// diffusion and mixed terms by Crank-Nicolson.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/highdim_solver/operators.h"
#include "common/math/highdim_solver/solver.h"
#include "common/math/highdim_solver/two_phase.h"
#include "common/memory_budget.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"
#include "mod/FPS2D/fps2d.h"
#include "opt/STD/STD.h"

namespace {

enum Param { SPACE_STEP_1 = 0, SPACE_STEP_2, SPACE_STEP_3, NPAR };
// The first two names end with a blank, the third does not.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber 1 ", QUORVEL_ATLEASTTWOTYPE, 31),
                  quorvel_int_var("SpaceStepNumber 2 ", QUORVEL_ATLEASTTWOTYPE, 31),
                  quorvel_int_var("SpaceStepNumber 3", QUORVEL_ATLEASTTWOTYPE, 31)});
static_assert(kParams.n == NPAR);

constexpr int kExplicitSteps = 20;
constexpr unsigned X_DIM = 0, Y_DIM = 1, Z_DIM = 2;
// Upper end of the factor grids.
constexpr double kFactorMax = -1e-6;

// The equation's data for one call, read by the callbacks.
struct Context {
  Fps2dGrid g;
  Fps2dParams p;
  double rq, K;
  bool call;
  double boundary(double s, double x) const {
    const double fwd = std::exp(-(p.T - s) * rq) * K;
    return std::max(call ? x - fwd : fwd - x, 0.0);
  }
  double x(const unsigned *node) const { return g.x_min + node[X_DIM] * g.h_x; }
  double y(const unsigned *node) const { return g.y_min + node[Y_DIM] * g.h_y; }
  double z(const unsigned *node) const { return g.z_min + node[Z_DIM] * g.h_z; }
};

struct VectorFiller {
  FDSolverVectorFiller base;
  const Context *ctx;
};

int ic_f_next_elem(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
                   double *value) {
  const Context &c = *reinterpret_cast<VectorFiller *>(filler)->ctx;
  *value = c.boundary(c.p.T, c.x(node)) * std::exp(c.rq * solver->t);
  return 0;
}

int b_f_next_elem(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
                  double *value) {
  const Context &c = *reinterpret_cast<VectorFiller *>(filler)->ctx;
  *value = c.boundary(c.p.T - solver->t, c.x(node)) * std::exp(c.rq * solver->t);
  return 0;
}

// The (lower, lower) and (upper, upper) corners of the three pairs.
constexpr unsigned kPairs[3][2] = {{Y_DIM, X_DIM}, {Z_DIM, X_DIM}, {Z_DIM, Y_DIM}};

void declare_second(FDOperatorJam *jam) {
  for (unsigned d : {X_DIM, Y_DIM, Z_DIM})
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL1(jam, d, s);
  for (const auto &pair : kPairs)
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL2(jam, pair[0], s, pair[1], s);
}

int eq_def_second(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  declare_second(jam);
  return 0;
}
int ex_eq_def_n(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  return 0;
}

void eq_first_apply(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, const Context &c) {
  const double dt = solver->dt;
  const double f[3] = {c.rq * c.x(node) * dt / (2 * c.g.h_x),
                       c.p.kappa_f * (c.p.m_f - c.y(node)) * dt / (2 * c.g.h_y),
                       c.p.kappa_s * (c.p.m_s - c.z(node)) * dt / (2 * c.g.h_z)};
  for (unsigned d : {X_DIM, Y_DIM, Z_DIM}) {
    jam->L1v[FDOperatorJamL1Index(d, 1)] += f[d];
    jam->L1v[FDOperatorJamL1Index(d, 0)] -= f[d];
  }
}

void eq_second_apply(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, const Context &c,
                     double w) {
  const Fps2dParams &p = c.p;
  const double dt = solver->dt;
  const double sigma = std::exp(c.y(node) + c.z(node)) * c.x(node);
  const double hx = c.g.h_x, hy = c.g.h_y, hz = c.g.h_z;
  const double diff[3] = {w * 0.5 * sigma * sigma / (hx * hx),
                          w * p.kappa_f * p.sigma_Y * p.sigma_Y / (hy * hy),
                          w * p.kappa_s * p.sigma_Z * p.sigma_Z / (hz * hz)};
  for (unsigned d : {X_DIM, Y_DIM, Z_DIM}) {
    for (unsigned s = 0; s < 2; s++) jam->L1v[FDOperatorJamL1Index(d, s)] += diff[d] * dt;
    jam->centre -= 2 * diff[d] * dt;
  }
  const double rho_yz = p.rho1 * p.rho2 + p.rho12 * std::sqrt(1.0 - p.rho1 * p.rho1);
  const double mixed[3] = {
      w * p.rho1 * p.sigma_Y * std::sqrt(2 * p.kappa_f) * sigma / (hx * hy),
      w * p.rho2 * p.sigma_Z * std::sqrt(2 * p.kappa_s) * sigma / (hx * hz),
      w * rho_yz * 2 * p.sigma_Y * p.sigma_Z * std::sqrt(p.kappa_f * p.kappa_s) / (hy * hz)};
  for (int k = 0; k < 3; k++) {
    const double m = mixed[k] * dt;
    for (unsigned s = 0; s < 2; s++) {
      jam->L2v[FDOperatorJamL2Index(kPairs[k][0], s, kPairs[k][1], s)] += 0.5 * m;
      jam->L1v[FDOperatorJamL1Index(kPairs[k][0], s)] -= 0.5 * m;
      jam->L1v[FDOperatorJamL1Index(kPairs[k][1], s)] -= 0.5 * m;
    }
    jam->centre += m;
  }
}

int ex_eq_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const Context &c = *static_cast<const Context *>(data);
  jam->centre += 1.0;
  eq_first_apply(solver, jam, node, c);
  eq_second_apply(solver, jam, node, c, 1.0);
  return 0;
}
int cn_eq_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const Context &c = *static_cast<const Context *>(data);
  jam->centre += 1.0;
  eq_first_apply(solver, jam, node, c);
  eq_second_apply(solver, jam, node, c, 0.5);
  return 0;
}
int cn_eq_apply_n(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const Context &c = *static_cast<const Context *>(data);
  jam->centre += 1.0;
  eq_second_apply(solver, jam, node, c, -0.5);
  return 0;
}
int ex_eq_apply_n(FDSolver *, FDOperatorJam *jam, const unsigned *, void *) {
  jam->centre += 1.0;
  return 0;
}

int solve(const Context &c, double *price, double *delta) {
  const Fps2dGrid &g = c.g;
  const Fps2dParams &p = c.p;
  FDSolver solver{};
  solver.dims = 3;
  solver.size[X_DIM] = g.n_x;
  solver.size[Y_DIM] = g.n_y;
  solver.size[Z_DIM] = g.n_z;
  solver.symmetric = 0;
  // The largest volatility factor on the grid: e^(y + z) with y = z = -1e-6.
  const double f_max = std::exp(2 * kFactorMax);
  const double dt1 = 0.01 * std::min({g.h_x * g.h_x / (0.5 * std::pow(f_max * g.x_max, 2)),
                                      g.h_y * g.h_y / (p.kappa_f * p.sigma_Y * p.sigma_Y),
                                      g.h_z * g.h_z / (p.kappa_s * p.sigma_Z * p.sigma_Z)});
  VectorFiller init{{nullptr, ic_f_next_elem, nullptr, nullptr}, &c};
  VectorFiller bound{{nullptr, b_f_next_elem, nullptr, nullptr}, &c};
  solver.boundary_filler = &bound.base;
  if (fd_two_phase_run(&solver, &init.base, dt1, kExplicitSteps, p.T,
                       {eq_def_second, ex_eq_apply_c, ex_eq_def_n, ex_eq_apply_n},
                       {eq_def_second, cn_eq_apply_c, eq_def_second, cn_eq_apply_n},
                       const_cast<Context *>(&c)))
    return COMPUTATION_FAILED;
  // Node (i_S, i_Y, i_Z) among the interior nodes, x fastest, then y, then z
  // (the solver's vectors count from 1).
  const size_t k = static_cast<size_t>(g.n_x - 2) *
                       (static_cast<size_t>(g.n_y - 2) * (g.i_Z - 1) + (g.i_Y - 1)) +
                   g.i_S;
  const double disc = std::exp(-p.r * solver.t);
  const double pr = disc * V_GetCmp(solver.x, k);
  const double d = disc * (V_GetCmp(solver.x, k + 1) - V_GetCmp(solver.x, k - 1)) / (2 * g.h_x);
  FDSolverFree(&solver);
  *price = pr;
  *delta = d;
  return quorvel_finite({pr, d});
}

// The node index of a factor's current value on [end - stretched, end]
// and the stretched lower end; 0 when the value is not interior.
int factor_axis(unsigned n, double v0, double *lower, int *index) {
  const double n1 = n - 1.0;
  const double lower0 = 3 * v0 + kFactorMax;
  const double i = std::ceil((v0 - lower0) * n1 / (kFactorMax - lower0));
  if (!(v0 < kFactorMax) || !(i >= 1 && i <= n1 - 1)) return 1;
  *index = static_cast<int>(i);
  *lower = kFactorMax - (kFactorMax - v0) * n1 / (n1 - i);
  return 0;
}

int FPS2D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int fps2d_grid(int N1, int N2, int N3, double S0, double Y0, double Z0, Fps2dGrid *g) {
  if (N1 < 2 || N2 < 2 || N3 < 2) return 1;
  auto odd = [](int n) { return static_cast<unsigned>(n % 2 == 0 ? n + 1 : n); };
  g->n_x = odd(N1);
  g->n_y = odd(N2);
  g->n_z = odd(N3);
  g->x_min = 1.0;
  const double nx1 = g->n_x - 1.0;
  const double is = std::floor(nx1 * (S0 - 1) / 199);
  // S0 and its two neighbours along x are interior nodes.
  if (!(is >= 2 && is <= nx1 - 2)) return 1;
  g->i_S = static_cast<int>(is);
  g->x_max = 1 + nx1 * (S0 - 1) / g->i_S;
  g->y_max = g->z_max = kFactorMax;
  if (factor_axis(g->n_y, Y0, &g->y_min, &g->i_Y) || factor_axis(g->n_z, Z0, &g->z_min, &g->i_Z))
    return 1;
  g->h_x = (g->x_max - g->x_min) / nx1;
  g->h_y = (g->y_max - g->y_min) / (g->n_y - 1.0);
  g->h_z = (g->z_max - g->z_min) / (g->n_z - 1.0);
  return 0;
}

int FDNataliniBrianiFPS2D(int is_call, double K, int N1, int N2, int N3, const Fps2dParams &p,
                          double *price, double *delta) {
  for (double x : {K, p.S0, p.r, p.q, p.T, p.Y0, p.Z0, p.sigma_Y, p.sigma_Z, p.kappa_s, p.kappa_f,
                   p.m_s, p.m_f, p.rho1, p.rho2, p.rho12})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_NataliniBriani_FPS2d: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (!(p.T > 0.0) || !(p.sigma_Y > 0.0) || !(p.sigma_Z > 0.0) || !(p.kappa_f > 0.0) ||
      !(p.kappa_s > 0.0) || !(std::fabs(p.rho1) <= 1.0)) {
    Fprintf(0,
            "FD_NataliniBriani_FPS2d: the maturity, both \"Sigma\" and both \"Speed of Mean "
            "Reversion\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  Context c{};
  if (fps2d_grid(N1, N2, N3, p.S0, p.Y0, p.Z0, &c.g)) {
    Fprintf(0,
            "FD_NataliniBriani_FPS2d: the spot (and its neighbours) and the current Y and Z must "
            "be interior nodes of the grid [1, 200] x [3 Y0, -1e-6] x [3 Z0, -1e-6] (Y0 and Z0 "
            "below -1e-6)\n");
    return COMPUTATION_FAILED;
  }
  // The stepper's four co-matrices (up to nineteen entries a row), its
  // vectors and the solver's work vectors: within 1024 bytes a node.
  if (quorvel_check_budget(
          quorvel_bytes(static_cast<long long>(c.g.n_x) * c.g.n_y * c.g.n_z, 1024)))
    return MEMORY_ALLOCATION_FAILURE;
  c.p = p;
  c.rq = p.r - p.q;
  c.K = K;
  c.call = is_call != 0;
  return quorvel_guard([&] { return solve(c, price, delta); });
}

int CALC_FPS2D_STD_FD_NataliniBrianiFPS2D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  auto v = [mod](int i) { return mod[i].Vvalue.V_DOUBLE; };
  const Fps2dParams p{v(FPS2D_SPOT),
                      std::log(1.0 + v(FPS2D_INTEREST) / 100.0),
                      std::log(1.0 + v(FPS2D_DIVIDEND) / 100.0),
                      opt[STD_MATURITY].Vvalue.V_DOUBLE - v(FPS2D_CURRENT_DATE),
                      v(FPS2D_CURRENT_Y),
                      v(FPS2D_CURRENT_Z),
                      v(FPS2D_SIGMA_Y),
                      v(FPS2D_SIGMA_Z),
                      v(FPS2D_KAPPA_SLOW),
                      v(FPS2D_KAPPA_FAST),
                      v(FPS2D_MEAN_SLOW),
                      v(FPS2D_MEAN_FAST),
                      v(FPS2D_RHO1),
                      v(FPS2D_RHO2),
                      v(FPS2D_RHO12)};
  NumFunc_1 *payoff = opt[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  double price = 0.0, delta = 0.0;
  const int err = FDNataliniBrianiFPS2D(
      payoff->Compute == Call, payoff->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE,
      met->Par[SPACE_STEP_1].Vvalue.V_INT, met->Par[SPACE_STEP_2].Vvalue.V_INT,
      met->Par[SPACE_STEP_3].Vvalue.V_INT, p, &price, &delta);
  if (err) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return 0;
}

int CHK_OPT_FPS2D_STD_FD_NataliniBrianiFPS2D(Option *opt, Model *) {
  return (std::strcmp(opt->Name, "CallEuro") == 0 || std::strcmp(opt->Name, "PutEuro") == 0) ? 0
                                                                                             : 1;
}

PricingMethod FPS2D_STD_FD_NataliniBrianiFPS2D = quorvel_method(
    "FD_NataliniBriani_FPS2d", kParams, CALC_FPS2D_STD_FD_NataliniBrianiFPS2D, quorvel_price_delta,
    CHK_OPT_FPS2D_STD_FD_NataliniBrianiFPS2D, CHK_ok, FPS2D_STD_Init);
