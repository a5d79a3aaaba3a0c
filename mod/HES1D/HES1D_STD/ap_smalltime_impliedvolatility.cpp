// Small-maturity limit of the Black-Scholes implied volatility of a European
// call: |x| / sqrt(2 Lambda*(x)), Lambda* the Legendre transform of the
// limiting cumulant function Lambda(p) = V0 p / (sigma (J cot(sigma J p / 2) - rho))
// of the log-price. The transform's point p* solves Lambda'(p) = x by
// bisection; at the money the limit is sqrt(V0).
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

// The method has one result: the implied volatility.
enum Result { RES_IMPLIED_VOLATILITY = 0 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Implied Volatility for Small-Time")});
constexpr auto kResImpliedVol =
    quorvel_param<double>(kResults, RES_IMPLIED_VOLATILITY, "Implied Volatility for Small-Time");

constexpr double kTolerance = 1e-10;
// Bisection steps: halving a range of width pi/m this often reaches the
// spacing of doubles, where the width test can no longer be met.
constexpr int kMaxBisection = 200;

}  // namespace

int ApIVSmallHeston(const Hes1dInputs &in, double *ptvol) {
  const NumFunc_1 *p = in.payoff;
  const double S = in.S, V0 = in.V0, sigma = in.sigma, rho = in.rho;
  const double K = kStdPayoffStrike(p->Par);
  const double x = std::log(K / S);
  const double u = x == 0.0 ? 1e-5 : x;
  const double J = std::sqrt(1.0 - rho * rho), m = sigma * J / 2.0;
  double lo, hi;
  if (rho == 0.0) {
    lo = -M_PI / sigma;
    hi = M_PI / sigma;
  } else {
    const double a = std::atan(J / rho);
    if (rho < 0.0) {
      lo = a / m;
      hi = (a + M_PI) / m;
    } else {
      lo = (a - M_PI) / m;
      hi = a / m;
    }
  }
  double pstar = 0.0;
  if (hi - lo > kTolerance) {
    bool settled = false;
    for (int it = 0; it < kMaxBisection; it++) {
      pstar = 0.5 * (lo + hi);
      const double w = sigma * J * pstar / 2.0, sw = std::sin(w);
      const double D = J * std::cos(w) / sw - rho;
      const double g = V0 / (sigma * D) + 0.5 * pstar * V0 * (1.0 - rho * rho) / (D * D * sw * sw);
      if (u > g)
        lo = pstar;
      else
        hi = pstar;
      if (hi - lo <= kTolerance || std::fabs(g - u) <= kTolerance) {
        settled = true;
        break;
      }
    }
    if (!settled)
      Fprintf(0, "AP_SmallTime_ImpliedVolatility: warning: the bisection stopped after %d steps\n",
              kMaxBisection);
  }
  const double lambda =
      u * pstar - V0 * pstar / (sigma * (J / std::tan(sigma * J * pstar / 2.0) - rho));
  *ptvol = std::fabs(u) / std::sqrt(2.0 * lambda);
  if (!std::isfinite(*ptvol)) {
    Fprintf(0, "The small-time asymptotics have no finite value for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int CALC_HES1D_STD_AP_SmallTime_ImpliedVolatility(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  return ApIVSmallHeston(in, &kResImpliedVol(met->Res));
}

PricingMethod HES1D_STD_AP_SmallTime_ImpliedVolatility = quorvel_method(
    "AP_SmallTime_ImpliedVolatility", quorvel_no_params,
    CALC_HES1D_STD_AP_SmallTime_ImpliedVolatility,
    kResults,
    quorvel_chk_accepts<hes1d_std_call_euro_only>, CHK_ok, quorvel_method_init<quorvel_no_params>);
