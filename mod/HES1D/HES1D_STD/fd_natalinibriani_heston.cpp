// European calls and puts by finite differences on the tensor-grid stepper:
// the Heston equation for the undiscounted value in the time to maturity, on
// a uniform grid in spot and variance whose upper ends are stretched so that
// the current spot and variance are nodes. Twenty small explicit Euler steps,
// then steps with the first-order terms explicit and the diffusion and mixed
// terms by Crank-Nicolson.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/error_msg.h"
#include "common/math/highdim_solver/operators.h"
#include "common/math/highdim_solver/solver.h"
#include "common/math/highdim_solver/two_phase.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum Param { SPACE_STEP_S = 0, SPACE_STEP_V, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 201),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 51)});
static_assert(kParams.n == NPAR);

constexpr int kExplicitSteps = 20;
constexpr unsigned S_DIM = 0, V_DIM = 1;

// The equation's data for one call, read by the callbacks.
struct NBContext {
  Hes1dNbGrid g;
  double kappa, eta, sigma, rho, rq, K, T;
  bool call;
  // The boundary function at time s and spot x.
  double boundary(double s, double x) const {
    const double fwd = std::exp(-(T - s) * rq) * K;
    return std::max(call ? x - fwd : fwd - x, 0.0);
  }
};

// A node-value filler with its context.
struct NBVectorFiller {
  FDSolverVectorFiller base;
  const NBContext *ctx;
};

int ic_f_next_elem(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
                   double *value) {
  const NBContext &c = *reinterpret_cast<NBVectorFiller *>(filler)->ctx;
  const double x = c.g.x_min + node[S_DIM] * c.g.h_x;
  *value = c.boundary(c.T, x) * std::exp(c.rq * solver->t);
  return 0;
}

int b_f_next_elem(FDSolver *solver, FDSolverVectorFiller *filler, const unsigned *node,
                  double *value) {
  const NBContext &c = *reinterpret_cast<NBVectorFiller *>(filler)->ctx;
  const double x = c.g.x_min + node[S_DIM] * c.g.h_x;
  *value = c.boundary(c.T - solver->t, x) * std::exp(c.rq * solver->t);
  return 0;
}

void declare_second(FDOperatorJam *jam) {
  for (unsigned d : {S_DIM, V_DIM})
    for (unsigned s = 0; s < 2; s++) FDOperatorJamUseL1(jam, d, s);
  FDOperatorJamUseL2(jam, V_DIM, 0, S_DIM, 0);  // (a - 1, b - 1)
  FDOperatorJamUseL2(jam, V_DIM, 1, S_DIM, 1);  // (a + 1, b + 1)
}

int ex_eq_def_c(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  declare_second(jam);
  return 0;
}
int cn_eq_def_c(FDOperatorJam *jam, void *) { return ex_eq_def_c(jam, nullptr); }
int cn_eq_def_n(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  declare_second(jam);
  return 0;
}
int ex_eq_def_n(FDOperatorJam *jam, void *) {
  jam->has_centre = 1;
  return 0;
}

void first_order(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, const NBContext &c) {
  const double x = c.g.x_min + node[S_DIM] * c.g.h_x, v = c.g.v_min + node[V_DIM] * c.g.h_v;
  const double fs = c.rq * x * solver->dt / (2 * c.g.h_x);
  const double fv = c.kappa * (c.eta - v) * solver->dt / (2 * c.g.h_v);
  jam->L1v[FDOperatorJamL1Index(S_DIM, 1)] += fs;
  jam->L1v[FDOperatorJamL1Index(S_DIM, 0)] -= fs;
  jam->L1v[FDOperatorJamL1Index(V_DIM, 1)] += fv;
  jam->L1v[FDOperatorJamL1Index(V_DIM, 0)] -= fv;
}

void eq_second_apply(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, const NBContext &c,
                     double w) {
  const double x = c.g.x_min + node[S_DIM] * c.g.h_x, v = c.g.v_min + node[V_DIM] * c.g.h_v;
  const double dt = solver->dt;
  const double A = w * 0.5 * v * x * x / (c.g.h_x * c.g.h_x);
  const double B = w * 0.5 * v * c.sigma * c.sigma / (c.g.h_v * c.g.h_v);
  const double C = w * c.rho * c.sigma * x * v / (c.g.h_x * c.g.h_v);
  for (unsigned s = 0; s < 2; s++) {
    jam->L1v[FDOperatorJamL1Index(S_DIM, s)] += A * dt - 0.5 * C * dt;
    jam->L1v[FDOperatorJamL1Index(V_DIM, s)] += B * dt - 0.5 * C * dt;
  }
  jam->centre += -2 * A * dt - 2 * B * dt + C * dt;
  jam->L2v[FDOperatorJamL2Index(V_DIM, 0, S_DIM, 0)] += 0.5 * C * dt;
  jam->L2v[FDOperatorJamL2Index(V_DIM, 1, S_DIM, 1)] += 0.5 * C * dt;
}

int ex_eq_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const NBContext &c = *static_cast<const NBContext *>(data);
  jam->centre += 1.0;
  first_order(solver, jam, node, c);
  eq_second_apply(solver, jam, node, c, 1.0);
  return 0;
}
int cn_eq_apply_c(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const NBContext &c = *static_cast<const NBContext *>(data);
  jam->centre += 1.0;
  first_order(solver, jam, node, c);
  eq_second_apply(solver, jam, node, c, 0.5);
  return 0;
}
int cn_eq_apply_n(FDSolver *solver, FDOperatorJam *jam, const unsigned *node, void *data) {
  const NBContext &c = *static_cast<const NBContext *>(data);
  jam->centre += 1.0;
  eq_second_apply(solver, jam, node, c, -0.5);
  return 0;
}
int ex_eq_apply_n(FDSolver *, FDOperatorJam *jam, const unsigned *, void *) {
  jam->centre += 1.0;
  return 0;
}

int natalini_briani(const NBContext &c, double r, double *price, double *delta) {
  FDSolver solver{};
  solver.dims = 2;
  solver.size[S_DIM] = c.g.n_S;
  solver.size[V_DIM] = c.g.n_V;
  solver.symmetric = 0;
  const double xs = (c.g.x_max - c.g.x_min) / c.g.n_S, vs = (c.g.v_max - c.g.v_min) / c.g.n_V;
  const double dt1 = 0.1 * std::min(vs * vs / (0.5 * c.g.v_max * c.sigma * c.sigma),
                                    xs * xs / (0.5 * c.g.v_max * c.g.x_max * c.g.x_max));
  NBVectorFiller init{{nullptr, ic_f_next_elem, nullptr, nullptr}, &c};
  NBVectorFiller bound{{nullptr, b_f_next_elem, nullptr, nullptr}, &c};
  solver.boundary_filler = &bound.base;
  if (fd_two_phase_run(&solver, &init.base, dt1, kExplicitSteps, c.T,
                       {ex_eq_def_c, ex_eq_apply_c, ex_eq_def_n, ex_eq_apply_n},
                       {cn_eq_def_c, cn_eq_apply_c, cn_eq_def_n, cn_eq_apply_n},
                       const_cast<NBContext *>(&c)))
    return COMPUTATION_FAILED;
  const size_t k = static_cast<size_t>(c.g.i_V - 1) * (c.g.n_S - 2) + c.g.i_S;
  const double disc = std::exp(-r * solver.t);
  const double p = disc * V_GetCmp(solver.x, k);
  const double d = disc * (V_GetCmp(solver.x, k + 1) - V_GetCmp(solver.x, k - 1)) / (2 * c.g.h_x);
  FDSolverFree(&solver);
  *price = p;
  *delta = d;
  return quorvel_finite({p, d});
}

int HES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int hes1d_nb_grid(int NS, int NV, double S0, double V0, Hes1dNbGrid *g) {
  if (NS < 2 || NV < 2) return 1;
  g->n_S = static_cast<unsigned>(NS % 2 == 0 ? NS + 1 : NS);
  g->n_V = static_cast<unsigned>(NV % 2 == 0 ? NV + 1 : NV);
  g->x_min = 1.0;
  g->v_min = 1e-6;
  const double ns1 = g->n_S - 1.0, nv1 = g->n_V - 1.0;
  const double fs = std::floor(ns1 * (S0 - 1) / 799);
  const double v0_max = 8 * V0 + 1e-6;
  const double fv = std::floor(nv1 * (V0 - g->v_min) / (v0_max - g->v_min));
  // S0 and V0 are interior nodes with interior neighbours along S.
  if (!(fs >= 2 && fs <= ns1 - 2) || !(fv >= 1 && fv <= nv1 - 1)) return 1;
  g->i_S = static_cast<int>(fs);
  g->i_V = static_cast<int>(fv);
  g->x_max = 1 + ns1 * (S0 - 1) / g->i_S;
  g->v_max = g->v_min + nv1 * (V0 - g->v_min) / g->i_V;
  g->h_x = (g->x_max - g->x_min) / ns1;
  g->h_v = (g->v_max - g->v_min) / nv1;
  return 0;
}

int FDNataliniBrianiHeston(int is_call, double K, int NS, int NV, double S0, double V0, double T,
                           double r, double q, double kappa, double theta, double sigma, double rho,
                           double *price, double *delta) {
  for (double x : {K, S0, V0, T, r, q, kappa, theta, sigma, rho})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_NataliniBriani_Heston: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (!(T > 0.0) || !(sigma != 0.0) || !(K >= 0.0 && K < 800.0) || !(S0 < 800.0)) {
    Fprintf(0, "FD_NataliniBriani_Heston: spot and strike must lie below 800, maturity positive\n");
    return COMPUTATION_FAILED;
  }
  NBContext c{};
  if (hes1d_nb_grid(NS, NV, S0, V0, &c.g)) {
    Fprintf(0,
            "FD_NataliniBriani_Heston: the spot (and its neighbours) and the current variance "
            "must be interior nodes of the grid [1, 800] x [1e-6, 8 V0]\n");
    return COMPUTATION_FAILED;
  }
  // The stepper's four co-matrices (up to nine entries a row), its vectors
  // and the solver's work vectors: within 512 bytes a node.
  if (quorvel_check_budget(quorvel_bytes(static_cast<long long>(c.g.n_S) * c.g.n_V, 512)))
    return MEMORY_ALLOCATION_FAILURE;
  c.kappa = kappa;
  c.eta = theta;
  c.sigma = sigma;
  c.rho = rho;
  c.rq = r - q;
  c.K = K;
  c.T = T;
  c.call = is_call != 0;
  return quorvel_guard([&] { return natalini_briani(c, r, price, delta); });
}

int CALC_HES1D_STD_FD_NataliniBriani_Heston1(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  double price = 0.0, delta = 0.0;
  const int err =
      FDNataliniBrianiHeston(in.is_call(), in.K(), met->Par[SPACE_STEP_S].Vvalue.V_INT,
                             met->Par[SPACE_STEP_V].Vvalue.V_INT, in.S, in.V0, in.T, in.r, in.q,
                             in.kappa, in.theta, in.sigma, in.rho, &price, &delta);
  if (err) return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  met->Res[RES_DELTA].Vvalue.V_DOUBLE = delta;
  return 0;
}

int CHK_OPT_HES1D_STD_FD_NataliniBriani_Heston1(Option *opt, Model *) {
  return hes1d_std_european_call_put(opt);
}

PricingMethod HES1D_STD_FD_NataliniBriani_Heston1 = quorvel_method(
    "FD_NataliniBriani_Heston", kParams, CALC_HES1D_STD_FD_NataliniBriani_Heston1,
    quorvel_price_delta, CHK_OPT_HES1D_STD_FD_NataliniBriani_Heston1, CHK_ok, HES1D_STD_Init);
