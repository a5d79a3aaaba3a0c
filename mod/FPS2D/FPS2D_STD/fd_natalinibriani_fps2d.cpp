// European calls and puts under the FPS2D model by finite differences on the
// tensor-grid stepper: the equation for the undiscounted value in the time
// to maturity, in the variables (x = S, y, z), on a uniform grid that covers
// the factors and the spot's likely range, its ends stretched so that the
// current state is a node. Twenty small explicit Euler steps, then
// Crank-Nicolson steps of the whole equation.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/highdim_solver/tensor_pricer.h"
#include "common/memory_budget.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/FPS2D/FPS2D_STD/fps2d_std.h"
#include "mod/FPS2D/fps2d.h"
#include "opt/STD/STD.h"

namespace {

enum Param { SPACE_STEP_1 = 0, SPACE_STEP_2, SPACE_STEP_3, NPAR };
// The first two names end with a blank, the third does not.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber 1 ", QUORVEL_ATLEASTTWOTYPE, 161),
                  quorvel_int_var("SpaceStepNumber 2 ", QUORVEL_ATLEASTTWOTYPE, 41),
                  quorvel_int_var("SpaceStepNumber 3", QUORVEL_ATLEASTTWOTYPE, 7)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStep1 = quorvel_param<int>(kParams, SPACE_STEP_1, "SpaceStepNumber 1 ");
constexpr auto kSpaceStep2 = quorvel_param<int>(kParams, SPACE_STEP_2, "SpaceStepNumber 2 ");
constexpr auto kSpaceStep3 = quorvel_param<int>(kParams, SPACE_STEP_3, "SpaceStepNumber 3");

constexpr int kExplicitSteps = 20;
constexpr unsigned X_DIM = 0, Y_DIM = 1, Z_DIM = 2;
// Widths of the grids: each factor's in its standard deviations at T, the
// spot's in log-spot standard deviations; the time step after the explicit
// start (years).
constexpr double kFactorWidth = 4.0, kSpotWidth = 4.0, kCnStep = 0.05;
// Spot steps per S0 times the log-spot's standard deviation at the current
// factors over the maturity: the call's kink smooths over that scale, and
// a coarser spot axis leaves the price several percent low.
constexpr double kSpotStepsPerSd = 2.5;

// Gauss-Legendre nodes and weights on [-1, 1] (8 points).
constexpr double kGaussX[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                               -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                               0.7966664774136267,  0.9602898564975363};
constexpr double kGaussW[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                               0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                               0.2223810344533745, 0.1012285362903763};

// The equation's data for one call, read by the callbacks, and the average
// variances of the boundary values at the last time asked, by factor node
// (y fastest).
struct Context {
  Fps2dGrid g;
  Fps2dParams p;
  double K, rho_yz;
  bool call;
  mutable double t_avg = -1.0;
  mutable std::vector<double> avg;

  // E[e^(2 (Y_s + Z_s))] from (y, z).
  double second_moment(double y, double z, double s) const {
    const double ef = std::exp(-p.kappa_f * s), es = std::exp(-p.kappa_s * s);
    const double mean = p.m_f + (y - p.m_f) * ef + p.m_s + (z - p.m_s) * es;
    const double kfs = p.kappa_f + p.kappa_s;
    const double var = -p.sigma_Y * p.sigma_Y * std::expm1(-2 * p.kappa_f * s) -
                       p.sigma_Z * p.sigma_Z * std::expm1(-2 * p.kappa_s * s) -
                       4 * rho_yz * p.sigma_Y * p.sigma_Z * std::sqrt(p.kappa_f * p.kappa_s) *
                           std::expm1(-kfs * s) / kfs;
    return std::exp(2 * mean + 2 * var);
  }
  // The variance the expected path from (y, z) averages over t: the mean of
  // the second moment on [0, t], by Gauss-Legendre on [0, a] and [a, t],
  // a being a few relaxation times of the faster factor.
  double average_variance(double y, double z, double t) const {
    const double a = std::min(t, 5 / std::max(p.kappa_f, p.kappa_s));
    double sum = 0.0;
    for (const auto &[lo, hi] : {std::pair{0.0, a}, std::pair{a, t}}) {
      if (hi <= lo) continue;
      const double half = (hi - lo) / 2, mid = (hi + lo) / 2;
      for (int k = 0; k < 8; k++)
        sum += half * kGaussW[k] * second_moment(y, z, mid + half * kGaussX[k]);
    }
    return sum / t;
  }
};

void coefficients(const void *data, const double *u, double *drift,
                  double (*cov)[FD_TENSOR_MAX_DIMS]) {
  const Context &c = *static_cast<const Context *>(data);
  const Fps2dParams &p = c.p;
  const double x = u[X_DIM], y = u[Y_DIM], z = u[Z_DIM];
  const double vol = std::exp(y + z) * x;  // of the spot's increments
  const double by = p.sigma_Y * std::sqrt(2 * p.kappa_f), bz = p.sigma_Z * std::sqrt(2 * p.kappa_s);
  drift[X_DIM] = (p.r - p.q) * x;
  drift[Y_DIM] = p.kappa_f * (p.m_f - y);
  drift[Z_DIM] = p.kappa_s * (p.m_s - z);
  cov[X_DIM][X_DIM] = vol * vol;
  cov[Y_DIM][Y_DIM] = by * by;
  cov[Z_DIM][Z_DIM] = bz * bz;
  cov[X_DIM][Y_DIM] = cov[Y_DIM][X_DIM] = p.rho1 * by * vol;
  cov[X_DIM][Z_DIM] = cov[Z_DIM][X_DIM] = p.rho2 * bz * vol;
  cov[Y_DIM][Z_DIM] = cov[Z_DIM][Y_DIM] = c.rho_yz * by * bz;
}

// The undiscounted value at time to maturity t: the payoff at t = 0, and on
// the boundary the Black value at the variance the expected path of the
// factors averages over t.
double value(const void *data, const double *u, double t) {
  const Context &c = *static_cast<const Context *>(data);
  const Fps2dGrid &g = c.g;
  const double fwd = std::exp((c.p.r - c.p.q) * t) * u[X_DIM];
  if (t <= 0.0) return std::max(c.call ? fwd - c.K : c.K - fwd, 0.0);
  if (t != c.t_avg) {
    c.avg.resize(static_cast<size_t>(g.n_y) * g.n_z);
    for (unsigned k = 0; k < g.n_z; k++)
      for (unsigned j = 0; j < g.n_y; j++)
        c.avg[static_cast<size_t>(k) * g.n_y + j] =
            c.average_variance(g.y_min + j * g.h_y, g.z_min + k * g.h_z, t);
    c.t_avg = t;
  }
  const long j = std::lround((u[Y_DIM] - g.y_min) / g.h_y),
             k = std::lround((u[Z_DIM] - g.z_min) / g.h_z);
  return fd_tensor_black_value(c.call, fwd, c.K, c.avg[static_cast<size_t>(k) * g.n_y + j] * t);
}

// A factor axis of n points over [lo, hi], stretched so that the current
// value x0 (inside) is its node index; 1 when x0 is not interior.
int factor_axis(unsigned n, double x0, double lo, double hi, double *lower, double *h, int *index) {
  const double n1 = n - 1.0;
  const double i = std::floor(n1 * (x0 - lo) / (hi - lo));
  if (!(i >= 1 && i <= n1 - 1)) return 1;
  *index = static_cast<int>(i);
  *lower = lo;
  *h = (x0 - lo) / i;
  return 0;
}

}  // namespace

int fps2d_grid(int N1, int N2, int N3, const Fps2dParams &p, double K, Fps2dGrid *g) {
  if (N1 < 2 || N2 < 2 || N3 < 2) return 1;
  auto odd = [](int n) { return static_cast<unsigned>(n % 2 == 0 ? n + 1 : n); };
  g->n_x = odd(N1);
  g->n_y = odd(N2);
  g->n_z = odd(N3);
  // Each factor from its start and its mean, kFactorWidth standard
  // deviations at T to either side.
  const double sd_y = p.sigma_Y * std::sqrt(-std::expm1(-2 * p.kappa_f * p.T));
  const double sd_z = p.sigma_Z * std::sqrt(-std::expm1(-2 * p.kappa_s * p.T));
  if (factor_axis(g->n_y, p.Y0, std::min(p.Y0, p.m_f) - kFactorWidth * sd_y,
                  std::max(p.Y0, p.m_f) + kFactorWidth * sd_y, &g->y_min, &g->h_y, &g->i_Y) ||
      factor_axis(g->n_z, p.Z0, std::min(p.Z0, p.m_s) - kFactorWidth * sd_z,
                  std::max(p.Z0, p.m_s) + kFactorWidth * sd_z, &g->z_min, &g->h_z, &g->i_Z))
    return 1;
  g->y_max = g->y_min + (g->n_y - 1.0) * g->h_y;
  g->z_max = g->z_min + (g->n_z - 1.0) * g->h_z;
  // Spot: kSpotWidth log-spot standard deviations at the variance the path
  // from two factor deviations above start and mean averages over T.
  Context c{};
  c.p = p;
  c.rho_yz = p.rho1 * p.rho2 + p.rho12 * std::sqrt(1.0 - p.rho1 * p.rho1);
  const double v_hi =
      c.average_variance(std::max(p.Y0, p.m_f) + 2 * sd_y, std::max(p.Z0, p.m_s) + 2 * sd_z, p.T);
  const double lw = kSpotWidth * std::sqrt(v_hi * p.T);
  g->x_min = std::min(p.S0, K) * std::exp(-lw);
  const double s_end = std::max(p.S0, K) * std::exp(lw);
  const double nx1 = g->n_x - 1.0;
  const double is = std::floor(nx1 * (p.S0 - g->x_min) / (s_end - g->x_min));
  // S0 and its two neighbours along x are interior nodes.
  if (!(lw > 0.0) || !(is >= 2 && is <= nx1 - 2)) return 1;
  g->i_S = static_cast<int>(is);
  g->h_x = (p.S0 - g->x_min) / g->i_S;
  g->x_max = g->x_min + nx1 * g->h_x;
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
  if (!(p.T > 0.0) || !(p.S0 > 0.0) || !(K >= 0.0) || !(p.sigma_Y > 0.0) || !(p.sigma_Z > 0.0) ||
      !(p.kappa_f > 0.0) || !(p.kappa_s > 0.0) || !(std::fabs(p.rho1) <= 1.0) ||
      !(std::fabs(p.rho2) <= 1.0) || !(std::fabs(p.rho12) <= 1.0)) {
    Fprintf(0,
            "FD_NataliniBriani_FPS2d: the maturity, the spot, both \"Sigma\" and both \"Speed "
            "of Mean Reversion\" must be positive, the strike not negative, each \"Rho\" in "
            "[-1, 1]\n");
    return COMPUTATION_FAILED;
  }
  Context c{};
  if (fps2d_grid(N1, N2, N3, p, K, &c.g)) {
    Fprintf(0,
            "FD_NataliniBriani_FPS2d: the spot (and its neighbours) and the current Y and Z must "
            "be interior nodes of the grid: raise the step numbers\n");
    return COMPUTATION_FAILED;
  }
  // The stepper's four co-matrices (up to nineteen entries a row), its
  // vectors and the solver's work vectors: within 1024 bytes a node.
  if (quorvel_check_budget(
          quorvel_bytes(static_cast<long long>(c.g.n_x) * c.g.n_y * c.g.n_z, 1024)))
    return MEMORY_ALLOCATION_FAILURE;
  c.p = p;
  c.K = K;
  c.call = is_call != 0;
  c.rho_yz = p.rho1 * p.rho2 + p.rho12 * std::sqrt(1.0 - p.rho1 * p.rho1);
  // The spot axis against the law: its span is fixed by the factors' range,
  // its step must resolve the spot's spread at the current factors.
  const double sd = std::sqrt(c.average_variance(p.Y0, p.Z0, p.T) * p.T);
  const long long least =
      quorvel_grid_min_intervals(c.g.x_max - c.g.x_min, p.S0 * sd, kSpotStepsPerSd, 2) + 1;
  if (const int err = quorvel_grid_count_check(
          "FD_NataliniBriani_FPS2d", "SpaceStepNumber 1 ", N1, least,
          std::max(least, 100000000LL), kSpotStepsPerSd,
          "S0 times the log-spot's standard deviation over the maturity", p.S0 * sd))
    return err;
  const Fps2dGrid &g = c.g;
  FDTensorEquation eq{};
  eq.dims = 3;
  eq.axis[X_DIM] = {g.n_x, g.x_min, g.h_x, g.i_S, false};
  eq.axis[Y_DIM] = {g.n_y, g.y_min, g.h_y, g.i_Y, false};
  eq.axis[Z_DIM] = {g.n_z, g.z_min, g.h_z, g.i_Z, false};
  eq.coefficients = coefficients;
  eq.value = value;
  eq.data = &c;
  // The fast factor's drift is large at the ends of its axis: explicit
  // first-order terms would need far smaller steps to stay stable.
  eq.implicit_drift = true;
  // The explicit start: a hundredth of the stability limit of the largest
  // diffusion on the grid.
  const double f_max = std::exp(g.y_max + g.z_max);
  const double dt1 = 0.01 * std::min({g.h_x * g.h_x / (0.5 * std::pow(f_max * g.x_max, 2)),
                                      g.h_y * g.h_y / (p.kappa_f * p.sigma_Y * p.sigma_Y),
                                      g.h_z * g.h_z / (p.kappa_s * p.sigma_Z * p.sigma_Z)});
  return quorvel_guard([&]() -> int {
    double u = NAN, slope = NAN, t_end = NAN;
    if (fd_tensor_price(eq, dt1, kExplicitSteps, kCnStep, p.T, &u, &slope, &t_end)) {
      Fprintf(0, "FD_NataliniBriani_FPS2d: the time stepping on the %u x %u x %u grid failed\n",
              g.n_x, g.n_y, g.n_z);
      return COMPUTATION_FAILED;
    }
    const double disc = std::exp(-p.r * t_end);
    *price = disc * u;
    *delta = disc * slope;
    return quorvel_finite({*price, *delta});
  });
}

int CALC_FPS2D_STD_FD_NataliniBrianiFPS2D(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const Fps2dParams p{kFps2dSpot(mod),
                      std::log(1.0 + kFps2dInterest(mod) / 100.0),
                      std::log(1.0 + kFps2dDividend(mod) / 100.0),
                      kStdMaturity(opt) - kFps2dCurrentDate(mod),
                      kFps2dCurrentY(mod),
                      kFps2dCurrentZ(mod),
                      kFps2dSigmaY(mod),
                      kFps2dSigmaZ(mod),
                      kFps2dKappaSlow(mod),
                      kFps2dKappaFast(mod),
                      kFps2dMeanSlow(mod),
                      kFps2dMeanFast(mod),
                      kFps2dRho1(mod),
                      kFps2dRho2(mod),
                      kFps2dRho12(mod)};
  NumFunc_1 *payoff = kStdPayoff(opt);
  double price = 0.0, delta = 0.0;
  const int err = FDNataliniBrianiFPS2D(payoff->Compute == Call, kStdPayoffStrike(payoff->Par),
                                        kSpaceStep1(met->Par), kSpaceStep2(met->Par),
                                        kSpaceStep3(met->Par), p, &price, &delta);
  if (err) return err;
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

PricingMethod FPS2D_STD_FD_NataliniBrianiFPS2D = quorvel_method(
    "FD_NataliniBriani_FPS2d", kParams, CALC_FPS2D_STD_FD_NataliniBrianiFPS2D, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok, quorvel_method_init<kParams>);
