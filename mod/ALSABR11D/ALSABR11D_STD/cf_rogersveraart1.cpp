// European calls and puts under the ALSABR11D model: the put is the
// conditional Black put integrated over the law of the factor at maturity,
// plus the discounted strike times the mass absorbed at 0; the call follows
// by put-call parity.
#include <cfloat>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/sqrt_factor_density.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_specfun.h"
#include "mod/ALSABR11D/ALSABR11D_STD/alsabr11d_std.h"
#include "mod/ALSABR11D/alsabr11d.h"
#include "opt/STD/STD.h"

namespace {

// What the integrands read.
struct Rv1Block {
  // x_hat ties the spot to the factor, x_hat^2 z0 = S0^gamma, so the put integrand needs no S0 of
  // its own.
  double z0, x_hat, gamma, eta, delta, c, T, mu, K;
  SqrtFactorLaw law;
};

// Maps z in (0, infinity) to u by z = (1 - u)/u, which turns dz into du/u^2: u = 0.2 stands for z
// = 4 with weight 25. Both ends give 0, so neither a division by zero nor an infinite z reaches
// the density.
double integrand_density_0_to_1(double u, void *params) {
  const auto *p = static_cast<const Rv1Block *>(params);
  if (u == 0.0) return 0.0;
  const double z = (1.0 - u) / u;
  if (z == 0.0 || z >= DBL_MAX) return 0.0;
  return sqrt_factor_density(p->law, z) / (u * u);
}

double integrand_put_0_to_1(double u, void *params) {
  const auto *p = static_cast<const Rv1Block *>(params);
  if (u == 0.0) return 0.0;
  double z = (1.0 - u) / u;
  if (z >= DBL_MAX) return 0.0;
  // At u = 1 z is 0, which would make the forward 0 and its logarithm infinite, so tiny values are
  // lifted just above DBL_EPSILON.
  if (z < DBL_EPSILON) z = 1.1 * DBL_EPSILON;
  const double m = p->eta * p->eta * p->T / p->gamma;
  const double s = 2.0 * p->eta * std::sqrt(p->T);
  // At z = z0 this gives back S0, since x_hat^2 z0 = S0^gamma.
  const double forward = std::pow(p->x_hat, 2.0 / p->gamma) * std::pow(z, 1.0 / p->gamma);
  const double strike = p->K * std::exp(-p->mu * p->T);
  const double d = (p->gamma / s) * (std::log(forward / strike) - m);
  // Given z, the log-spot has deviation s/gamma, and (s/gamma)^2/2 equals 2 m/gamma. Together with
  // the shift -m this gives the mean factor exp((2/gamma - 1) m).
  const double put = strike * normal_upper_tail(d) - std::exp((2.0 / p->gamma - 1.0) * m) *
                                                         forward *
                                                         normal_upper_tail(d + s / p->gamma);
  return sqrt_factor_density(p->law, z) * put / (u * u);
}

}  // namespace

int RogersVeraart1(NumFunc_1 *payoff, double *V, double S0, double z0, double gamma, double eta,
                   double T, double mu) {
  Rv1Block b{};
  b.z0 = z0;
  b.gamma = gamma;
  b.eta = eta;
  b.T = T;
  b.mu = mu;
  b.K = kStdPayoffStrike(payoff->Par);
  // Negative exactly when gamma is below 1: gamma = 0.5 gives 2 (-0.5)/0.5 = -2. The law below
  // needs delta and c, so both are set first.
  b.delta = 2.0 * (gamma - 1.0) / gamma;
  b.c = eta * eta * (2.0 - gamma) / gamma;
  b.x_hat = std::sqrt(std::pow(S0, gamma) / z0);
  b.law = sqrt_factor_law(z0, b.delta, b.c, T);
  // The density integrand goes along only for negative delta, where part of the factor's mass can
  // sit at 0.
  return sqrt_factor_euro_price(payoff->Compute == Call, S0, b.K, mu, T, integrand_put_0_to_1,
                                b.delta < 0.0 ? integrand_density_0_to_1 : nullptr, &b, V);
}

namespace {

int CALC_ALSABR11D_STD_CF_RogersVeraart1(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdMaturity(opt) - kAlsabr11dCurrentDate(mod);
  // Rates are annual percentages and become continuous ones: 10 gives log(1.1), about 0.0953.
  const double r = std::log(1.0 + kAlsabr11dInterest(mod) / 100.0);
  const double q = std::log(1.0 + kAlsabr11dDividend(mod) / 100.0);
  double value = 0.0;
  if (int err = RogersVeraart1(kStdPayoff(opt), &value, kAlsabr11dSpot(mod), kAlsabr11dZ0(mod),
                               kAlsabr11dGamma(mod), kAlsabr11dEta(mod), T, r - q))
    return err;
  // Reached only on success, so a failed quadrature leaves the Price result unwritten.
  kResPrice(met->Res) = std::exp(-q * T) * value;
  return 0;
}

}  // namespace

PricingMethod ALSABR11D_STD_CF_RogersVeraart1 = quorvel_method(
    "CF_RogersVeraart1", quorvel_no_params, CALC_ALSABR11D_STD_CF_RogersVeraart1,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
