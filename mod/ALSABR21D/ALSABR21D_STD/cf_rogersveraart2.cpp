// European calls and puts under the ALSABR21D model: the put is the
// conditional Black put, with the forward set by the scale function at the
// factor's terminal value, integrated over the factor's law; the call
// follows by put-call parity.
#include <cfloat>
#include <cmath>

#include "common/error_msg.h"
#include "common/math/functions/sqrt_factor_density.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_hyperg.h"
#include "kova/kova_specfun.h"
#include "mod/ALSABR21D/ALSABR21D_STD/alsabr21d_std.h"
#include "mod/ALSABR21D/alsabr21d.h"
#include "opt/STD/STD.h"

namespace {

// What the integrand reads.
struct Rv2Block {
  double z0, a1, a2, c1, c2, T, A0, mu, K, eta, mu2;
  SqrtFactorLaw law;
};

// Smallest factor value handed to the scale function, and its stand-in.
constexpr double kTinyZ = 1e-100;
// Lies above kTinyZ, and serves both the start z0 and the integration variable, so h is floored
// alike in A0 and in the integrand.
constexpr double kTinyZStandIn = 2e-100;

// With b above 1, U grows without bound as x falls to 0, hence the floor the callers put on z. The
// model's defaults (mu2 = -0.00005, a1 = 3, a2 = 0.5, z = 0.05) give alpha = 0.0001, b = 1.5 and x
// = 0.0125.
double scale_function(const Rv2Block &p, double z) {
  const double alpha = -p.mu2 / p.a2, b = p.a1 / 2.0, x = p.a2 * z / 2.0;
  return p.c1 * kova_sf_hyperg_1F1(alpha, b, x) + p.c2 * kova_sf_hyperg_U(alpha, b, x);
}

// Integrates over z = (1 - u)/u, with 1/u^2 from the change of variable; u = 0 stands for infinite
// z and contributes nothing.
double integrand_put_0_to_1(double u, void *params) {
  const auto *p = static_cast<const Rv2Block *>(params);
  if (u == 0.0) return 0.0;
  double z = (1.0 - u) / u;
  if (z >= DBL_MAX) return -0.0;
  if (z < kTinyZ) z = kTinyZStandIn;
  const double h = scale_function(*p, z);
  // An infinite h would multiply a zero normal tail and give NaN. The put is worthless at such a
  // forward, so the point counts as zero.
  if (!std::isfinite(h)) return -0.0;
  const double forward = p->A0 * std::exp(p->mu2 * p->T) * h;
  const double strike = p->K * std::exp(-p->mu * p->T);
  const double s = p->eta * std::sqrt(p->T);
  // The carry mu sits in the strike, not in the forward, so log(forward / K) + mu T is log(forward
  // / strike). d1 - s is then the usual d2.
  const double d1 = (std::log(forward / p->K) + p->mu * p->T + s * s / 2.0) / s;
  const double put = strike * normal_upper_tail(d1 - s) - forward * normal_upper_tail(d1);
  return sqrt_factor_density(p->law, z) * put / (u * u);
}

}  // namespace

int RogersVeraart2(NumFunc_1 *payoff, double *V, const RogersVeraart2Inputs &in, double T,
                   double mu) {
  const double S0 = in.S0, z0 = in.z0, mu2 = in.mu2, eta = in.eta, a1 = in.a1, a2 = in.a2,
               c1 = in.c1, c2 = in.c2;
  Rv2Block b{};
  b.z0 = z0;
  b.a1 = a1;
  b.a2 = a2;
  b.c1 = c1;
  b.c2 = c2;
  b.T = T;
  b.mu = mu;
  b.K = kStdPayoffStrike(payoff->Par);
  b.eta = eta;
  b.mu2 = mu2;
  // Scales h so that A0 h(z0) = S0. scale_function reads mu2, a1, a2, c1 and c2 from the block, so
  // they must be filled in before this line.
  b.A0 = S0 / scale_function(b, z0 < kTinyZ ? kTinyZStandIn : z0);
  b.law = sqrt_factor_law(z0, a1, a2, T);
  // No density integrand is passed: with dimension a1 above 2, as the model's parameter list asks,
  // the factor does not reach 0 and no absorbed mass has to be added.
  return sqrt_factor_euro_price(payoff->Compute == Call, S0, b.K, mu, T, integrand_put_0_to_1,
                                nullptr, &b, V);
}

namespace {

int CALC_ALSABR21D_STD_CF_RogersVeraart2(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const double T = kStdMaturity(opt) - kAlsabr21dCurrentDate(mod);
  const double r = std::log(1.0 + kAlsabr21dInterest(mod) / 100.0);
  const double q = std::log(1.0 + kAlsabr21dDividend(mod) / 100.0);
  double value = 0.0;
  const RogersVeraart2Inputs in{kAlsabr21dSpot(mod), kAlsabr21dZ0(mod), kAlsabr21dMu(mod),
                                kAlsabr21dEta(mod),  kAlsabr21dA1(mod), kAlsabr21dA2(mod),
                                kAlsabr21dC1(mod),   kAlsabr21dC2(mod)};
  if (int err = RogersVeraart2(kStdPayoff(opt), &value, in, T, r - q)) return err;
  // The strike already carries exp(-(r - q) T), so this factor completes its discounting to exp(-r
  // T). An error returns earlier and leaves the result unwritten.
  kResPrice(met->Res) = std::exp(-q * T) * value;
  return 0;
}

}  // namespace

PricingMethod ALSABR21D_STD_CF_RogersVeraart2 = quorvel_method(
    "CF_RogersVeraart2", quorvel_no_params, CALC_ALSABR21D_STD_CF_RogersVeraart2,
    quorvel_list({quorvel_result("Price")}), quorvel_chk_accepts<quorvel_call_put_euro>, CHK_ok,
    quorvel_method_init<quorvel_no_params>);
