// Fixed-strike Asian option, continuous average, by Monte Carlo: the
// continuously averaged geometric option as control variate (Kemna-Vorst),
// paths drawn under an importance-sampling drift, a choice of time-integration
// scheme and of delta estimator.
#include <cmath>

#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "mod/BS1D/BS1D_PAD/pad_mc.h"

namespace {

// Simulates drifted paths and averages the gap between arithmetic and geometric payoffs, then adds
// the geometric closed form. One path object per iteration supplies both averages, the likelihood
// ratio and the delta sample, so the two payoffs stay strongly correlated. The chosen delta method
// decides what is accumulated in the loop and what must be corrected after it. The start check
// runs before any path is drawn.
enum KvParam {
  KV_STEPS = 0,
  KV_GENERATOR = 1,
  KV_ITERATIONS = 2,
  KV_SCHEME = 3,
  KV_CONFIDENCE = 4,
  KV_DELTA_METHOD = 5
};
enum KvDeltaMethod { KV_FINITE_DIFFERENCE = 1, KV_MALLIAVIN_FLLLT = 2, KV_MALLIAVIN_BENHAMOU = 3 };

// The null label ends the table, so new methods go before it.
QuorvelEnumMember delta_method_kv_members[] = {
    {"Finite Difference", KV_FINITE_DIFFERENCE, 0, {}},
    {"Malliavin FLLLT", KV_MALLIAVIN_FLLLT, 0, {}},
    {"Malliavin Benhamou", KV_MALLIAVIN_BENHAMOU, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum delta_method_kv = {sizeof(QuorvelEnumMember), delta_method_kv_members,
                               "delta_method_kv"};

// The order of the entries must match KvParam, whose values index this list.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 50),
     quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
     quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
     quorvel_enum_var("Integral Scheme", &QuorvelEnumIntegralScheme, PAD_BROWNIAN_BRIDGE),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
     quorvel_enum_var("Delta Method", &delta_method_kv, KV_MALLIAVIN_FLLLT)});
constexpr auto kKvSteps = quorvel_param<int>(kParams, KV_STEPS, "TimeStepNumber");
constexpr auto kKvGenerator = quorvel_param<int>(kParams, KV_GENERATOR, "RandomGenerator");
constexpr auto kKvIterations = quorvel_param<long>(kParams, KV_ITERATIONS, "N iterations");
constexpr auto kKvScheme = quorvel_param<int>(kParams, KV_SCHEME, "Integral Scheme");
constexpr auto kKvConfidence = quorvel_param<double>(kParams, KV_CONFIDENCE, "Confidence Value");
constexpr auto kKvDeltaMethod = quorvel_param<int>(kParams, KV_DELTA_METHOD, "Delta Method");

}  // namespace

int CALC_BS1D_PAD_MC_FixedAsian_KemnaVorst(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dPadInputs in = bs1d_pad_inputs(Opt, Mod);
  Bs1dPadAsian eff{};
  const int guard = bs1d_pad_fixed_asian_guards(in, BS1D_PAD_MONTE_CARLO, &kResPrice(met->Res),
                                                &kResDelta(met->Res), &eff);
  if (guard != BS1D_PAD_COMPUTE) return guard;
  const long n = kKvSteps(met->Par);
  const int gen = kKvGenerator(met->Par);
  const long N = kKvIterations(met->Par);
  const int scheme = kKvScheme(met->Par);
  const double confidence = kKvConfidence(met->Par);
  const int method = kKvDeltaMethod(met->Par);
  // A nonzero status leaves before any sampling, with no estimate written here.
  const int status = bs1d_pad_asian_mc_start(N, confidence, scheme, n, gen);
  if (status != 0) return status;

  // The payoff is evaluated on the effective strike held here: the option's
  // own record is never written.
  const bool call = in.fixed_call();
  const double s = eff.s_eff, k = eff.k_eff, g = eff.g;
  const auto payoff = [call, k](double a) {
    return call ? std::fmax(a - k, 0) : std::fmax(k - a, 0);
  };
  const double tau = in.tau, sigma = in.sigma, b = in.b, var = sigma * sigma;
  const double D = std::exp(-in.r * tau);

  // The continuously averaged geometric option.
  const double v = sigma * std::sqrt(tau / 3);
  // The log of the geometric average has standard deviation v, which gives a Black-Scholes form.
  // PG already contains the discount factor D, but deltaG does not and receives it after the loop.
  const double d1 = (std::log(s / k) + (b + var / 6) * tau / 2) / v, d2 = d1 - v;
  const double e = std::exp((b - var / 6) * tau / 2);
  const double PG = call ? D * (s * e * cdf_nor(d1) - k * cdf_nor(d2))
                         : D * (k * cdf_nor(-d2) - s * e * cdf_nor(-d1));
  const double deltaG = call ? (1 - g) * e * cdf_nor(d1) : -(1 - g) * e * cdf_nor(-d1);

  // Shifts the paths so that the mean log of the geometric average over s is k / s - 1, close to
  // log(k / s). With s = 100, k = 110, tau = 1, sigma = 0.2 and b = 0.05, theta is (0.2 - 0.03) /
  // 0.2 = 0.85. The floor at 0 means paths are never pushed down; at k = s here the raw value is
  // negative and the sampling stays unshifted.
  const double theta = std::fmax(0.0, (2 * (k / s - 1) / tau - (b - var / 2)) / sigma);
  const PadAsianScheme sch{scheme, n, s, theta, sigma, b, tau};
  PadMcSums sums;
  for (long i = 0; i < N; i++) {
    const PadAsianPath p = bs1d_pad_asian_path(sch, gen);
    // theta tau / 2 is the time average of the added drift theta t. G must come from the same path
    // as the arithmetic average, or the control would add noise instead of removing it.
    const double G = s * std::exp(sigma * (theta * tau / 2 + p.Wbar) + (b - var / 2) * tau / 2);
    // Likelihood ratio that undoes the drift. It multiplies every price and delta sample, and
    // equals 1 when theta is 0.
    const double L = std::exp(-theta * p.Wn - theta * theta * tau / 2);
    const double fA = payoff(p.A), fG = payoff(G);
    // The Brownian motion of the pricing measure at maturity.
    const double W = p.Wn + theta * tau;
    // Stays 0 if the method is none of the three values.
    double Y = 0;
    if (method == KV_FINITE_DIFFERENCE) {
      // Differentiates both payoffs along the path, each average being proportional to s. The
      // geometric slope is subtracted here, so deltaG has to be restored after the loop.
      Y = (1 - g) * L * ((fA > 0 ? p.A / s : 0) - (fG > 0 ? G / s : 0));
    } else if (method == KV_MALLIAVIN_FLLLT) {
      // The weight replaces the derivative of the payoff, so paths that pay nothing contribute
      // nothing. It is written for the pricing measure, hence the terminal price built from the
      // drift-corrected W.
      const double ST = s * std::exp(sigma * W + (b - var / 2) * tau);
      Y = (1 - g) * L * fA * (2 * (ST - s) / (p.A * s * var * tau) + (1 - 2 * b / var) / s);
    } else if (method == KV_MALLIAVIN_BENHAMOU) {
      // Also a weight on the undifferentiated payoff. No geometric term is subtracted in either
      // Malliavin case, so neither gets deltaG back.
      Y = (1 - g) * L * fA * ((p.A / p.T1) * (p.T2 / p.T1 + W / sigma) - 1) / s;
    }
    // For a call with k = 100, averages of 104 and 103.5 give 4 - 3.5 = 0.5 times L, far less
    // variable than the full payoff.
    sums.add((fA - fG) * L, Y);
  }
  const PadMcEstimate X = bs1d_pad_mc_estimate(sums.x, sums.x2, N, D);
  const PadMcEstimate Yd = bs1d_pad_mc_estimate(sums.y, sums.y2, N, D);
  double delta = Yd.mean;
  // The finite-difference samples are those of the call's slope; the
  // Malliavin weights multiply the option's own payoff.
  if (method == KV_FINITE_DIFFERENCE) {
    // The flip comes before the addition because deltaG already carries the sign of the option.
    if (!call) delta = -delta;
    delta += D * deltaG;
  }
  // PG is exact, so the price error is that of the sampled difference alone.
  bs1d_pad_mc_results(met, PG + X.mean, X.error, delta, Yd.error, confidence);
  return 0;
}

PricingMethod BS1D_PAD_MC_FixedAsian_KemnaVorst =
    quorvel_method("MC_FixedAsian_KemnaVorst", kParams, CALC_BS1D_PAD_MC_FixedAsian_KemnaVorst,
                   quorvel_mc_results, quorvel_chk_accepts<bs1d_pad_fixed_asian_option>, CHK_ok,
                   quorvel_method_init_mc<kParams, KV_GENERATOR>);
