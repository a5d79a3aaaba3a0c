// Fixed-strike Asian call on the continuous average under Heston by moment
// matching: the time integral of the spot over the remaining life gets the
// lognormal law with its exact first two Heston moments, and the call is
// priced with the Black-Scholes formula on that law.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad.h"

namespace {

// Left-point steps of the double integral of the second moment.
constexpr int kSteps = 10000;

// sinh(x)/x, 1 at 0.
double sinhc(double x) { return std::fabs(x) < 1e-8 ? 1.0 : std::sinh(x) / x; }

// The logarithm of g(u) = E[S_u^2]/(S_0^2 e^(2 mu u)), written so that
// neither the large factors exp(kappa theta kt u/sigma^2) and
// (cosh + kt/gamma sinh)^(-2 kappa theta/sigma^2) of a small volatility of
// variance overflow nor gamma = 0 divides by zero. NaN once the moment has
// exploded (the base of the power not positive).
struct SecondMoment {
  double kappa_theta, kt, gamma, sigma2, V0;
  double log_g(double u) const {
    if (u == 0) return 0;
    const double x = gamma * u / 2;
    const double sinh_over_gamma = u / 2 * sinhc(x);
    const double base = std::cosh(x) + kt * sinh_over_gamma;
    if (!(base > 0)) return NAN;
    return kappa_theta * kt * u / sigma2 + 2 * V0 * sinh_over_gamma / base -
           2 * kappa_theta / sigma2 * std::log(base);
  }
};

}  // namespace

int CALC_HES1D_PAD_AP_FJM_ASIAN_HESTON(void *Opt, void *Mod, PricingMethod *met) {
  const Hes1dPadInputs in = hes1d_pad_inputs(Opt, Mod);
  Hes1dPadSeason season;
  if (const int err = hes1d_pad_season(in, &season)) return err;
  const double tau = in.T, mu = in.r - in.q;
  const double kt = in.kappa - 2 * in.rho * in.sigma;
  const double gamma2 = kt * kt - 2 * in.sigma * in.sigma;
  if (!(in.sigma != 0) || !(gamma2 >= 0)) {
    Fprintf(0,
            "The moment matching needs a non-zero \"Volatility of Variance\" and "
            "(Mean Reversion - 2 Rho Volatility of Variance)^2 >= 2 Volatility of Variance^2\n");
    return UNTREATED_CASE;
  }
  const SecondMoment g{in.kappa * in.theta, kt, std::sqrt(gamma2), in.sigma * in.sigma, in.V0};
  // Moments of J = integral of the scaled spot over the remaining life.
  const double S = season.S;
  const double m1 = mu == 0 ? S * tau : S * std::expm1(mu * tau) / mu;
  const double du = tau / kSteps;
  double C = 0, sum = 0;
  for (int j = 0; j < kSteps; j++) {
    const double u = tau * j / kSteps;
    const double e = du * std::exp(mu * u);
    C += std::exp(g.log_g(u)) * e;
    sum += e * C;
  }
  const double m2 = 2 * S * S * sum;
  const double sigma_A = std::sqrt((std::log(m2) - 2 * std::log(m1)) / tau);
  const double D = std::exp(-in.r * tau);
  const double forward = D * m1 / tau;
  double price = 0, delta = 0;
  if (season.K <= 0) {
    // Exercised for sure: the discounted mean of the average minus the
    // strike; the call's delta in its spot argument is 1.
    price = forward - D * season.K;
    delta = 1;
  } else {
    kova_cf_call_bs(forward, season.K, tau, in.r, 0, sigma_A, &price, &delta);
  }
  if (quorvel_finite({price, delta}) != 0) {
    Fprintf(0, "The second moment of the average is not finite for these inputs\n");
    return UNTREATED_CASE;
  }
  kResPrice(met->Res) = price;
  kResDelta(met->Res) = delta;
  return 0;
}

static constexpr QuorvelAccepts HES1D_PAD_AP_FJM_ASIAN_HESTON_accepts =
    quorvel_accepts({"AsianCallFixedEuro"});

PricingMethod HES1D_PAD_AP_FJM_ASIAN_HESTON =
    quorvel_method("AP_FJM_ASIAN_HESTON", quorvel_no_params, CALC_HES1D_PAD_AP_FJM_ASIAN_HESTON,
                   quorvel_price_delta, quorvel_chk_accepts<HES1D_PAD_AP_FJM_ASIAN_HESTON_accepts>,
                   CHK_mc, quorvel_method_init<quorvel_no_params>);
