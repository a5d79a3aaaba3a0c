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
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/highdim_solver/tensor_pricer.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_fd.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

enum Param { SPACE_STEP_S = 0, SPACE_STEP_V, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber S", QUORVEL_ATLEASTTWOTYPE, 401),
                  quorvel_int_var("SpaceStepNumber V", QUORVEL_ATLEASTTWOTYPE, 51)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepS = quorvel_param<int>(kParams, SPACE_STEP_S, "SpaceStepNumber S");
constexpr auto kSpaceStepV = quorvel_param<int>(kParams, SPACE_STEP_V, "SpaceStepNumber V");

constexpr int kExplicitSteps = 20;
constexpr unsigned S_DIM = 0, V_DIM = 1;
// Widths of the grids: the variance grid in standard deviations of the
// variance (hes1d_variance_grid_end), the spot grid in log-spot standard
// deviations at a high variance (that width 2 gives).
constexpr double kVarianceWidth = 10.0, kSpotWidth = 4.0, kSpotVarianceWidth = 2.0;
// Spot grid steps per S0 times the log-spot's standard deviation.
constexpr double kNbSpotStepsPerSd = 6.0;

// The equation's data for one call, read by the callbacks.
struct NBContext : Hes1dTensorModel {
  double K;
  bool call;
};

// The undiscounted value at time to maturity t: the payoff at t = 0, and on
// the boundary the Black value at the variance the point's expected path
// averages.
double value(const void *data, const double *y, double t) {
  const NBContext &c = *static_cast<const NBContext *>(static_cast<const Hes1dTensorModel *>(data));
  return hes1d_tensor_black_value(c, c.call, c.K, y[0], y[1], t);
}

}  // namespace

int hes1d_nb_grid(int NS, int NV, double S0, double K, double V0, double v_end, double lw,
                  Hes1dNbGrid *g) {
  if (NS < 2 || NV < 2 || !(S0 > 0.0) || !(K >= 0.0) || !(V0 >= 0.0) || !(v_end > V0) ||
      !(lw > 0.0))
    return 1;
  g->n_S = static_cast<unsigned>(NS % 2 == 0 ? NS + 1 : NS);
  g->n_V = static_cast<unsigned>(NV % 2 == 0 ? NV + 1 : NV);
  // Spot from min(S0, K) e^-lw to max(S0, K) e^lw, stretched so that S0 is
  // a node. Variance: v = 0 at node 1 and up to v_end, stretched so that V0
  // is a node; node 0 (v = -h_v) stands outside the stencil.
  const double s_end = std::max(S0, K) * std::exp(lw);
  g->x_min = std::min(S0, K) * std::exp(-lw);
  const double ns1 = g->n_S - 1.0, nv2 = g->n_V - 2.0;
  const double fs = std::floor(ns1 * (S0 - g->x_min) / (s_end - g->x_min));
  const double fv = std::floor(nv2 * V0 / v_end);
  // S0 and V0 are interior nodes, S0 with interior neighbours along S.
  if (!(fs >= 2 && fs <= ns1 - 2) || !((fv >= 1 || V0 == 0.0) && fv <= nv2 - 1)) return 1;
  g->i_S = static_cast<int>(fs);
  g->i_V = static_cast<int>(fv) + 1;
  g->x_max = g->x_min + ns1 * (S0 - g->x_min) / g->i_S;
  g->h_x = (g->x_max - g->x_min) / ns1;
  g->h_v = V0 > 0.0 ? V0 / fv : v_end / nv2;
  g->v_min = -g->h_v;
  g->v_max = nv2 * g->h_v;
  return 0;
}

int hes1d_nb_space_check(const char *method, const char *param, int NS, const Hes1dNbGrid &g,
                         double S0, double sd) {
  const double scale = S0 * sd;
  // Nodes: the intervals over the span, plus one.
  const long long least =
      quorvel_grid_min_intervals(g.x_max - g.x_min, scale, kNbSpotStepsPerSd, 2) + 1;
  return quorvel_grid_count_check(
      method, param, NS, least, std::max(least, 100000000LL), kNbSpotStepsPerSd,
      "S0 times the log-spot's standard deviation over the maturity", scale);
}

int FDNataliniBrianiHeston(const Hes1dModelInputs &m, const Hes1dFdOption &o, double *price,
                           double *delta) {
  const double S0 = m.S, V0 = m.V0, r = m.r, q = m.q, kappa = m.kappa, theta = m.theta,
               sigma = m.sigma, rho = m.rho, K = o.K, T = o.T;
  const int is_call = o.is_call, NS = o.NS, NV = o.NV;
  for (double x : {K, S0, V0, T, r, q, kappa, theta, sigma, rho})
    if (!std::isfinite(x)) {
      Fprintf(0, "FD_NataliniBriani_Heston: a parameter is not finite\n");
      return COMPUTATION_FAILED;
    }
  if (!(T > 0.0) || !(sigma != 0.0) || !(S0 > 0.0) || !(K >= 0.0) || !(V0 >= 0.0) ||
      !(kappa * theta >= 0.0) || !(std::max(V0, theta) > 0.0) || !(std::fabs(rho) <= 1.0)) {
    Fprintf(0,
            "FD_NataliniBriani_Heston: spot and maturity must be positive, strike, current "
            "variance and Mean Reversion x Long-Run Variance not negative, the current or the "
            "long-run variance positive, |Rho| at most 1\n");
    return COMPUTATION_FAILED;
  }
  Hes1dNbGrid g{};
  const double v_end = hes1d_variance_grid_end(V0, kappa, theta, sigma, T, kVarianceWidth);
  const double lw =
      kSpotWidth *
      std::sqrt(hes1d_variance_grid_end(V0, kappa, theta, sigma, T, kSpotVarianceWidth) * T);
  if (hes1d_nb_grid(NS, NV, S0, K, V0, v_end, lw, &g)) {
    Fprintf(0,
            "FD_NataliniBriani_Heston: the spot (and its neighbours) and the current variance "
            "must be interior nodes of the grid: raise the step numbers\n");
    return COMPUTATION_FAILED;
  }
  if (const int err = hes1d_nb_space_check(
          "FD_NataliniBriani_Heston", "SpaceStepNumber S", NS, g, S0,
          std::sqrt(std::fabs(hes1d_cosine_c2(T, V0, kappa, theta, sigma, rho)))))
    return err;
  // The stepper's four co-matrices (up to nine entries a row), its vectors
  // and the solver's work vectors: within 512 bytes a node.
  if (quorvel_check_budget(quorvel_bytes(static_cast<long long>(g.n_S) * g.n_V, 512)))
    return MEMORY_ALLOCATION_FAILURE;
  NBContext c{};
  c.kappa = kappa;
  c.theta = theta;
  c.sigma = sigma;
  c.rho = rho;
  c.r = r;
  c.q = q;
  c.K = K;
  c.call = is_call != 0;
  FDTensorEquation eq{};
  eq.dims = 2;
  eq.axis[S_DIM] = {g.n_S, g.x_min, g.h_x, g.i_S, false};
  eq.axis[V_DIM] = {g.n_V, g.v_min, g.h_v, g.i_V, true};
  eq.coefficients = hes1d_tensor_coefficients;
  eq.value = value;
  eq.data = static_cast<const Hes1dTensorModel *>(&c);
  // The explicit start: a tenth of the stability limit of the larger
  // diffusion (spacings over the point counts).
  const double xs = (g.x_max - g.x_min) / g.n_S, vs = g.v_max / g.n_V;
  const double dt1 = 0.1 * std::min(vs * vs / (0.5 * g.v_max * sigma * sigma),
                                    xs * xs / (0.5 * g.v_max * g.x_max * g.x_max));
  return quorvel_guard([&]() -> int {
    double u = NAN, slope = NAN, t_end = NAN;
    if (fd_tensor_price(eq, dt1, kExplicitSteps, 0.0, T, &u, &slope, &t_end)) {
      Fprintf(0, "FD_NataliniBriani_Heston: the finite-difference march failed\n");
      return COMPUTATION_FAILED;
    }
    const double disc = std::exp(-r * t_end);
    *price = disc * u;
    *delta = disc * slope;
    return quorvel_finite({*price, *delta});
  });
}

int CALC_HES1D_STD_FD_NataliniBriani_Heston1(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  double price = 0.0, delta = 0.0;
  const int err = FDNataliniBrianiHeston(hes1d_fd_model(in),
                                         {.is_call = in.is_call(),
                                          .K = in.K(),
                                          .T = in.T,
                                          .NS = kSpaceStepS(met->Par),
                                          .NV = kSpaceStepV(met->Par)},
                                         &price, &delta);
  if (err) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod HES1D_STD_FD_NataliniBriani_Heston1 =
    quorvel_method("FD_NataliniBriani_Heston", kParams, CALC_HES1D_STD_FD_NataliniBriani_Heston1,
                   quorvel_price_delta, quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
                   quorvel_method_init<kParams>);

void hes1d_tensor_coefficients(const void *data, const double *y, double *drift,
                               double (*cov)[FD_TENSOR_MAX_DIMS]) {
  const Hes1dTensorModel &m = *static_cast<const Hes1dTensorModel *>(data);
  const double x = y[0], v = y[1];
  drift[0] = (m.r - m.q) * x;
  drift[1] = m.kappa * (m.theta - v);
  cov[0][0] = v * x * x;
  cov[1][1] = m.sigma * m.sigma * v;
  cov[0][1] = cov[1][0] = m.rho * m.sigma * x * v;
}

double hes1d_tensor_black_value(const Hes1dTensorModel &m, bool call, double K, double x, double v,
                                double t) {
  const double fwd = std::exp((m.r - m.q) * t) * x;
  const double kt = m.kappa * t;
  const double share = std::fabs(kt) > 1e-8 ? -std::expm1(-kt) / kt : 1.0 - kt / 2;
  return fd_tensor_black_value(call, fwd, K, (m.theta + (v - m.theta) * share) * t);
}
