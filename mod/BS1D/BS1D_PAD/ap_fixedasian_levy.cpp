// Fixed-strike Asian option, continuous average: Levy's approximation of
// the average by the lognormal variable with its first two moments.
#include <cmath>

#include "common/math/functions/special_functions.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/bs1d_pad.h"

int Levy_FixedAsian(NumFunc_2 *, double *price, double *delta, double s_eff, double k_eff,
                    double tau, double r, double q, double sigma) {
  const double beta = (r - q) * tau, v = sigma * std::sqrt(tau);
  const double m1 = Moments(1, beta, v, 1), m2 = Moments(2, beta, v, 1);
  const double mu = 2 * std::log(m1) - std::log(m2) / 2;
  // The absolute value keeps the width real where rounding makes the
  // (non-negative) log-variance of the average slightly negative.
  const double s = std::sqrt(std::fabs(std::log(m2) - 2 * std::log(m1)));
  const double d1 = (std::log(s_eff / k_eff) + mu + s * s) / s, d2 = d1 - s;
  const double E = std::exp(mu + s * s / 2 - beta);
  *price = std::exp(-q * tau) * s_eff * E * cdf_nor(d1) - k_eff * std::exp(-r * tau) * cdf_nor(d2);
  *delta = std::exp(-q * tau) * E * cdf_nor(d1);
  return 0;
}

int CALC_BS1D_PAD_AP_FixedAsian_Levy(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_pad_fixed_asian_run(
      Opt, Mod, met, [](const Bs1dPadInputs &in, const Bs1dPadAsian &eff, double *p, double *d) {
        return Levy_FixedAsian(in.payoff, p, d, eff.s_eff, eff.k_eff, in.tau, in.r, in.q, in.sigma);
      });
}

PricingMethod BS1D_PAD_AP_FixedAsian_Levy =
    quorvel_method("AP_FixedAsian_Levy", quorvel_no_params, CALC_BS1D_PAD_AP_FixedAsian_Levy,
                   quorvel_price_delta, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init<quorvel_no_params>);
