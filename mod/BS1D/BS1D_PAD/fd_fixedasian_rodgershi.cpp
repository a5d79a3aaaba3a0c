// Fixed-strike Asian option, continuous average: Crank-Nicolson scheme for
// the one-dimensional equation of Rogers and Shi in the reduced variable
// xi = k_eff / s_eff, on the grid [0, 6].
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/pad_fd_asian.h"

namespace {

enum RsParam { RS_SPACE_STEPS = 0, RS_TIME_STEPS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000)});
constexpr auto kRsSpaceSteps = quorvel_param<int>(kParams, RS_SPACE_STEPS, "SpaceStepNumber");
constexpr auto kRsTimeSteps = quorvel_param<int>(kParams, RS_TIME_STEPS, "TimeStepNumber");

// Upper end of the grid in the reduced variable.
constexpr double kTop = 6;

// The reduced variable spreads as sigma sqrt(T): the space step resolves it
// with kSpacePerScale nodes, and the Crank-Nicolson steps, which oscillate
// after the kinked payoff when they are long, take kTimePerScale steps per
// scale's inverse: both at their lowest, the price lies within 4% of the
// converged one at volatilities 0.1 to 0.4 and maturities 0.25 to 3 (240
// space and 40 time steps at the defaults, 2.7% low).
constexpr double kSpacePerScale = 8;
constexpr double kTimePerScale = 8;
// The largest spread sigma sqrt(T) of the log-price the grid resolves: past
// it the law's mass beyond the grid's end takes more than 0.1% off the call
// whatever the steps (0.2% at a spread of 2, 0.56% at volatility 0.5 over 20
// years, 3.3% at 1 over 10), against the Laplace inversion.
constexpr double kMaxSpread = 1.8;

int rogers_shi(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, int n, int m, double *price,
               double *delta) {
  const double h = kTop / n, xi0 = eff.k_eff / eff.s_eff;
  if (!(xi0 <= kTop)) {
    Fprintf(0, "Strike beyond the grid of the method (k_eff / s_eff > %g), untreated case\n", kTop);
    return COMPUTATION_FAILED;
  }
  quorvel_reserve(quorvel_bytes(8LL * (n + 1), sizeof(double)));
  const size_t size = static_cast<size_t>(n) + 1;
  std::vector<double> lower(size), diag(size), upper(size), f(size), rhs(size), x(size), wl(size),
      wu(size);
  const double tau = in.tau, sigma = in.sigma, mu = in.r - in.q, dt = tau / m;
  const double a = sigma * sigma / (2 * h * h), c1 = -(mu + sigma * sigma) / (2 * h),
               c0 = -1 / (2 * tau * h);
  for (int j = 1; j < n; j++) {
    const double xm = (j - 0.5) * h, xp = (j + 0.5) * h;
    lower[j] = (a * xm * xm - c1 * xm - c0) / 2;
    upper[j] = (a * xp * xp + c1 * xp + c0) / 2;
    diag[j] = ((xm - xp) * c1 - (xm * xm + xp * xp) * a) / 2 - 1 / dt;
  }
  const bool call = in.fixed_call();
  for (int j = 0; j <= n; j++) f[j] = call ? 0 : j * h;
  for (int step = 1; step <= m; step++) {
    const double s = step * dt;
    // Value of the average already earned: (1 - exp(-mu s)) / (mu tau), s /
    // tau without carry.
    const double earned = mu == 0 ? s / tau : -std::expm1(-mu * s) / (mu * tau);
    const double B = call ? earned : kTop * std::exp(-mu * s) - earned;
    for (int j = 1; j < n; j++)
      rhs[j] = -f[j] / dt - (upper[j] * f[j + 1] + (diag[j] + 1 / dt) * f[j] + lower[j] * f[j - 1]);
    if (call)
      rhs[1] -= lower[1] * B;
    else
      rhs[n - 1] -= upper[n - 1] * B;
    inv_Crout(rhs.data(), lower.data(), diag.data(), upper.data(), 1, n - 1, wl.data(), wu.data(),
              x.data());
    for (int j = 1; j < n; j++) f[j] = x[j];
    f[call ? 0 : n] = B;
  }
  // Linear interpolation at xi0 of the values and of the central slopes of
  // the two nodes around it, the stencils kept on the grid. (The value and
  // slope of the node below xi0 alone would move the delta by the curvature
  // times the distance to the node, 1e-2 at the default grid.)
  int i = static_cast<int>(std::floor(xi0 / h));
  if (i > n - 1) i = n - 1;
  const double w = (xi0 - i * h) / h;
  const double value = f[i] + w * (f[i + 1] - f[i]);
  const auto slope = [&](int j) {
    j = j < 1 ? 1 : j > n - 1 ? n - 1 : j;
    return (f[j + 1] - f[j - 1]) / (2 * h);
  };
  const double dvalue = slope(i) + w * (slope(i + 1) - slope(i));
  const double dq = std::exp(-in.q * tau);
  *price = dq * eff.s_eff * value;
  *delta = dq * (value - xi0 * dvalue);
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_FD_FixedAsian_RodgerShi(void *Opt, void *Mod, PricingMethod *met) {
  // The grid prices the put itself: no parity.
  auto call = [met](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
    if (const int e = bs1d_pad_spread_check("FD_FixedAsian_RodgerShi", "the grid", kMaxSpread, in))
      return e;
    const int n = kRsSpaceSteps(met->Par), m = kRsTimeSteps(met->Par);
    const double scale = in.sigma * std::sqrt(in.tau);
    if (const int e =
            quorvel_grid_count_check("FD_FixedAsian_RodgerShi", "SpaceStepNumber", n,
                                     quorvel_grid_min_intervals(kTop, scale, kSpacePerScale, 2),
                                     quorvel_count_within(QUORVEL_GRID_MAX_WORK, std::max(m, 1)),
                                     kSpacePerScale, "the law's sigma sqrt(T)", scale))
      return e;
    const long long lo_m = quorvel_grid_min_intervals(1.0, scale, kTimePerScale, 2);
    char why[200];
    std::snprintf(why, sizeof why,
                  "(%g / (sigma sqrt(T)) steps keep the Crank-Nicolson steps from oscillating "
                  "after the kinked payoff; more would take over a minute)",
                  kTimePerScale);
    if (const int e =
            quorvel_count_range_check("FD_FixedAsian_RodgerShi", "TimeStepNumber", m, lo_m,
                                      quorvel_count_within(QUORVEL_GRID_MAX_WORK, n + 1.0), why))
      return e;
    return quorvel_guard([&] { return rogers_shi(in, eff, n, m, p, d); });
  };
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, call, false);
}

PricingMethod BS1D_PAD_FD_FixedAsian_RodgerShi = quorvel_method(
    "FD_FixedAsian_RodgerShi", kParams, CALC_BS1D_PAD_FD_FixedAsian_RodgerShi, quorvel_price_delta,
    quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok, quorvel_method_init<kParams>);
