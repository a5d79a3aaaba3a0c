// Large-maturity Black-Scholes implied volatility of a European call, with
// its first correction in 1/T.
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"

namespace {

// The method has one result: the implied volatility.
enum Result { RES_IMPLIED_VOLATILITY = 0 };
constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Asymptotics for Implied Volatility")});
// The index and label must match the entry in kResults, which is also the list registered with the
// method below.
constexpr auto kResImpliedVol =
    quorvel_param<double>(kResults, RES_IMPLIED_VOLATILITY, "Asymptotics for Implied Volatility");

}  // namespace

int ApIVAsymptoticsHeston(const Hes1dInputs &in, double *ptvol) {
  const NumFunc_1 *p = in.payoff;
  const double S = in.S, T = in.T, r = in.r, divid = in.q, V0 = in.V0, kappa = in.kappa;
  const double theta = in.theta, sigma = in.sigma, rho = in.rho;
  const double K = kStdPayoffStrike(p->Par);
  // x is the log of strike over forward per year of maturity. An exact 0 is moved to 0.001: with S
  // = K = 100, r = divid and T = 10, that amounts to a strike of about 101.
  double x = (std::log(K / S) - (r - divid) * T) / T;
  if (x == 0.0) x = 0.001;
  const double kt = kappa * theta, s2 = sigma * sigma;
  // ps is the point where the slope of V, taken as a function of ps, equals x, which makes lambda
  // below the Legendre transform of V at x. The divisor 1 - rho^2 requires |rho| < 1.
  const double ps = (std::sqrt((4.0 * kappa * kappa + s2 - 4.0 * kappa * rho * sigma) /
                               (kt * kt + 2.0 * x * kt * rho * sigma + x * x * s2)) *
                         (kt * rho + x * sigma) +
                     sigma - 2.0 * kappa * rho) /
                    (2.0 * sigma * (1.0 - rho * rho));
  const double h = kappa - rho * sigma * ps;
  const double dd = std::sqrt((ps - ps * ps) * s2 + h * h);
  const double V = (h - dd) * kt / s2;
  const double lambda = x * ps - V;
  // For kappa > rho sigma the two ends are the slopes of V at ps = 0 and ps = 1, so the plus sign
  // applies while ps lies strictly between them.
  const double eps = (-theta / 2.0 < x && x < kt / (2.0 * (kappa - rho * sigma))) ? 1.0 : -1.0;
  // w is a variance. For x = 0.01 and lambda = 0.01125 the plus sign gives 0.025 + 0.015 = 0.04, a
  // volatility of 20%, where the minus sign would give 0.01.
  const double w = 2.0 * (2.0 * lambda - x) + eps * 4.0 * std::sqrt(lambda * lambda - x * lambda);
  const double A = (x != w * w / 2.0 && x != -w * w / 2.0)
                       ? w * w * w / (x * x - w * w * w * w / 4.0)
                       : -1.0 / w;
  // The derivative of dd in ps is -gg / dd, so the square root in U0 is that of the second
  // derivative of V. V0 enters through U0 alone and leaves w unaffected.
  const double gg = (ps - 0.5) * s2 + rho * sigma * h;
  const double U0 = std::exp((2.0 * kt / s2) * std::log(2.0 * dd / (h + dd))) *
                    std::exp(V0 * V / kt) /
                    ((ps - 1.0) * ps *
                     std::sqrt((gg * gg / (dd * dd * dd) + s2 * (1.0 - rho * rho) / dd) * kt / s2));
  // The logarithm needs U0 and A of equal sign; otherwise c stays 0 and the result is sqrt(|w|).
  double c = 0.0;
  if (U0 * A >= 0.0) c = 2.0 * std::log(U0 / A) / ((x / (w * w)) * (x / (w * w)) - 0.25);
  *ptvol = std::sqrt(std::fabs(w + c / T));
  // Inputs such as |rho| = 1, which divide by 0 in ps, end up here as an error.
  if (!std::isfinite(*ptvol)) {
    Fprintf(0, "The large-time asymptotics have no finite value for these inputs\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

int CALC_HES1D_STD_AP_Asymptotics_ImpliedVolatility(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dInputs in = hes1d_inputs(Opt, Mod);
  if (int err = hes1d_std_zero_vol_of_variance(in.sigma)) return err;
  return ApIVAsymptoticsHeston(in, &kResImpliedVol(met->Res));
}

// Only the strike is read from the payoff, never its type, so the restriction to calls rests on
// this acceptance check.
PricingMethod HES1D_STD_AP_Asymptotics_ImpliedVolatility = quorvel_method(
    "AP_Asymptotics_ImpliedVolatility", quorvel_no_params,
    CALC_HES1D_STD_AP_Asymptotics_ImpliedVolatility,
    kResults,
    quorvel_chk_accepts<hes1d_std_call_euro_only>, CHK_ok, quorvel_method_init<quorvel_no_params>);
