// Fixed-strike Asian option, continuous average: Crank-Nicolson scheme for
// the equation of Rogers and Shi on a grid that moves with the averaging
// (one time step moves the reduced variable by one node), the call solved on
// the grid and the put by parity.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"
#include "mod/BS1D/BS1D_PAD/pad_fd_asian.h"

namespace {

enum Rs2Param { RS2_TIME_STEPS = 0 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 500)});
constexpr auto kRs2TimeSteps = quorvel_param<int>(kParams, RS2_TIME_STEPS, "TimeStepNumber");

constexpr char kHelp[] = "FD_FixedAsian_RodgerShi2";

// Nodes of the reduced variable (step 1/n) per standard deviation
// sigma sqrt(T) of the log price: 6 price within 1% at volatility 0.2 over
// a year and within 3% at volatilities 0.1 to 0.4 and maturities 0.25 to 3
// (4 leave the put 5% to 14% off).
constexpr double kPerScale = 6;
// The n steps of 1.5 n nodes within about a minute.
constexpr double kMaxNodeSteps = 1e9;
// Log-spreads of the reduced variable between the grid's start and its end.
constexpr double kRangeSpreads = 2;

// Cubic Lagrange interpolant through the four nodes first .. first + 3 of f
// (step h, node j at j h): its value and slope at x.
void lagrange4(const std::vector<double> &f, int first, double h, double x, double *value,
               double *slope) {
  double v = 0, d = 0;
  for (int a = 0; a < 4; a++) {
    const double xa = (first + a) * h;
    double num = 1, den = 1, dnum = 0;
    for (int b = 0; b < 4; b++) {
      if (b == a) continue;
      const double xb = (first + b) * h;
      // Product rule on the factors (x - xb).
      dnum = dnum * (x - xb) + num;
      num *= x - xb;
      den *= xa - xb;
    }
    v += f[first + a] * num / den;
    d += f[first + a] * dnum / den;
  }
  *value = v;
  *slope = d;
}

// Nodes of the grid beyond the first n: half of n, or more, so that the
// grid's end 1 + half/n lies kRangeSpreads log-spreads sigma sqrt(T) of the
// reduced variable (which moves as 1/S) above its start xi0. The end is a
// reflecting edge: at spreads past 0.5 an end at 1.5 lifted the call 1% at
// 0.6, 4% at 0.8 and 8% to 12% at 1.4 to 1.6.
int range_beyond(int n, double xi0, double spread) {
  const double end = xi0 * std::exp(kRangeSpreads * spread);
  const double beyond = std::ceil(n * (end - 1.0));
  if (!(beyond > n / 2)) return n / 2;
  return beyond > kMaxNodeSteps ? static_cast<int>(kMaxNodeSteps) : static_cast<int>(beyond);
}

int rogers_shi2(const Bs1dPadInputs &in, const Bs1dPadAsian &eff, int n, double *price,
                double *delta) {
  const double h = 1.0 / n, xi0 = eff.k_eff / eff.s_eff;
  const double spread = in.sigma * std::sqrt(in.tau);
  const int half = range_beyond(n, xi0, spread), top = n + half;
  if (static_cast<double>(n) * (static_cast<double>(n) + half) > kMaxNodeSteps) {
    Fprintf(0,
            "FD_FixedAsian_RodgerShi2: a spread sigma sqrt(T) of %g takes the grid to %.3g nodes; "
            "%d steps over them would take over a minute\n",
            spread, static_cast<double>(n) + half, n);
    return COMPUTATION_FAILED;
  }
  if (!(xi0 <= top * h)) {
    Fprintf(0, "Strike beyond the grid of the method (k_eff / s_eff > %g), untreated case\n",
            top * h);
    return COMPUTATION_FAILED;
  }
  quorvel_reserve(quorvel_bytes(12LL * (top + 1), sizeof(double)));
  const size_t size = static_cast<size_t>(top) + 1;
  std::vector<double> Al(size), Ad(size), Au(size), Bl(size), Bd(size), Bu(size), f(size),
      rhs(size), x(size), wl(size), wu(size), spare(size);
  const double tau = in.tau, sigma = in.sigma, dt = tau / n;
  double mu = in.r - in.q;
  if (std::fabs(mu) < 1e-10) mu = 0;
  for (int j = 0; j <= top; j++) f[j] = std::fmax(1 - j * h, 0);
  for (int k = n; k >= 1; k--) {
    const int i0 = k - 1;
    const double s = tau - i0 * dt;
    const double em = mu == 0 ? 1 : std::exp(-mu * s);
    const double G = mu == 0 ? s / tau : -std::expm1(-mu * s) / (mu * tau);
    Construit_Matrices_CN(i0, Al.data(), Ad.data(), Au.data(), Bl.data(), Bd.data(), Bu.data(), mu,
                          sigma, dt, n, half);
    for (int j = k; j < top; j++) rhs[j] = Bl[j] * f[j - 1] + Bd[j] * f[j] + Bu[j] * f[j + 1];
    rhs[top] = Bd[top] * f[top] + Bl[top] * f[top - 1];
    rhs[k] -= Al[k] * G;
    inv_Crout(rhs.data(), Al.data(), Ad.data(), Au.data(), k, top - k + 1, wl.data(), wu.data(),
              x.data());
    for (int j = 0; j < k; j++) f[j] = G - (j - i0) * h * em;
    for (int j = k; j <= top; j++) f[j] = x[j];
  }
  // The cubic through the nodes around xi0, kept on the grid.
  int first = static_cast<int>(std::floor(xi0 / h)) - 1;
  if (first < 0) first = 0;
  if (first > top - 3) first = top - 3;
  double P = 0, dP = 0;
  lagrange4(f, first, h, xi0, &P, &dP);
  const double dq = std::exp(-in.q * tau);
  double p = dq * eff.s_eff * P, d = dq * (P - xi0 * dP);
  if (!in.fixed_call()) {
    const double growth = mu == 0 ? 1 : std::expm1(mu * tau) / (mu * tau);
    p -= (eff.s_eff * growth - eff.k_eff) * std::exp(-in.r * tau);
    d -= mu == 0 ? dq : dq * (-std::expm1(-mu * tau)) / (mu * tau);
  }
  *price = p;
  *delta = d;
  return 0;
}

}  // namespace

int CALC_BS1D_PAD_FD_FixedAsian_RodgerShi2(void *Opt, void *Mod, PricingMethod *met) {
  // The grid prices the put itself: no parity.
  auto call = [met](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
    const int n = kRs2TimeSteps(met->Par);
    const double scale = in.sigma * std::sqrt(in.tau);
    if (int e = quorvel_grid_count_check(kHelp, "TimeStepNumber", n,
                                         quorvel_grid_min_intervals(1.0, scale, kPerScale, 2),
                                         static_cast<long long>(std::sqrt(kMaxNodeSteps / 1.5)),
                                         kPerScale, "the law's sigma sqrt(T)", scale))
      return e;
    return quorvel_guard([&] { return rogers_shi2(in, eff, n, p, d); });
  };
  return bs1d_pad_fixed_asian_run(Opt, Mod, met, call, false);
}

PricingMethod BS1D_PAD_FD_FixedAsian_RodgerShi2 =
    quorvel_method("FD_FixedAsian_RodgerShi2", kParams, CALC_BS1D_PAD_FD_FixedAsian_RodgerShi2,
                   quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init_help<kParams, kHelp>);
