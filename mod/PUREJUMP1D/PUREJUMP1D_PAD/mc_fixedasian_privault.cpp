// Fixed-strike Asian call, continuous average, under the pure-jump model by
// Monte Carlo from jump to jump: the integral of the price over the
// remaining period is exact between jumps. The delta is a finite difference
// of the payoff or the Malliavin weight for Poisson functionals of
// Privault, both in the scaled spot.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/PUREJUMP1D/PUREJUMP1D_PAD/purejump1d_pad.h"
#include "mod/jump_path_methods/pad_option.h"

namespace {

enum Param { ITERATIONS = 0, RANDOM_GENERATOR = 1, CONFIDENCE = 2, DELTA_METHOD = 3, NPAR };

QuorvelEnumMember delta_method_privault_members[] = {
    {"Finite Difference", PJ_FINITE_DIFFERENCE, 0, {}},
    {"Malliavin Privault", PJ_MALLIAVIN_PRIVAULT, 0, {}},
    {nullptr, 0, 0, {}},
};
QuorvelEnum delta_method_privault = {sizeof(QuorvelEnumMember), delta_method_privault_members,
                                     "delta_method_privault"};

// 20000 paths put the standard error of the default call below 1% of its
// price (1.2% with 10000).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
                  quorvel_enum_var("Delta Method", &delta_method_privault, PJ_FINITE_DIFFERENCE)});
static_assert(kParams.n == NPAR);
constexpr auto kIterations = quorvel_param<long>(kParams, ITERATIONS, "N iterations");
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");
constexpr auto kDeltaMethod = quorvel_param<int>(kParams, DELTA_METHOD, "Delta Method");

// Relative spot bump of the finite-difference delta.
constexpr double kBump = 1e-5;
// Mean number of jumps of one path above which the simulation is refused:
// each path walks through every jump.
constexpr double kMaxMeanJumps = 1e6;

}  // namespace

int CALC_PUREJUMP1D_PAD_MC_FixedAsian_Privault(void *Opt, void *Mod, PricingMethod *met) {
  const JumpPadOption o = jump_pad_option(Opt);
  const PureJump1dModelInputs m = purejump1d_model_inputs(Mod);
  // The adjusted strike K' is held here; the option's record is never
  // written, so its "Strike" is the user's on every return.
  JumpPadSeason season{};
  if (const int err = jump_pad_season(o, m.t0, m.S, &season)) return err;
  const long n = kIterations(met->Par);
  const int gen = kRandomGenerator(met->Par);
  const double conf = kConfidence(met->Par);
  const int method = kDeltaMethod(met->Par);
  const double tau = o.maturity - m.t0;
  // A path walks through its jumps, a few transcendental functions each (a
  // mean number of jumps too large to be a count is refused below).
  if (m.nu * tau <= kMaxMeanJumps)
    if (int err = quorvel_mc_paths_check("MC_FixedAsian_Privault", "N iterations", n,
                                         4.0 * (std::fmax(m.nu * tau, 0.0) + 1.0), 2))
      return err;
  if (n < 2 || !(conf > 0 && conf < 1) || !(m.nu > 0) || !(m.sigma >= 0) || !(m.S > 0)) {
    Fprintf(0,
            "MC_FixedAsian_Privault needs at least 2 iterations, a confidence value in (0, 1), a "
            "positive spot and Nu and a volatility not below 0\n");
    return UNTREATED_CASE;
  }
  if (!(m.nu * tau <= kMaxMeanJumps)) {
    Fprintf(0, "MC_FixedAsian_Privault: Nu times the time to maturity is above %g jumps a path\n",
            kMaxMeanJumps);
    return UNTREATED_CASE;
  }
  const double z = kova_inv_cdfnor(1.0 - (1.0 - conf) / 2.0);
  if (const int err = kova_rand_init(gen, 1, n)) return err;

  const double Sw = season.S, K = season.K;
  const double u = m.sigma / std::sqrt(m.nu);
  const double jump = 1.0 + m.beta * u;
  // The drift that makes the discounted price a martingale for every beta.
  const double g = m.r - m.nu * m.beta * u;
  // (e^(g b) - e^(g a))/g, its limit b - a at g = 0.
  const auto grow = [g](double a, double b) {
    return std::fabs(g) < 1e-12 ? b - a : (std::exp(g * b) - std::exp(g * a)) / g;
  };
  const auto payoff = [K](double avg) { return std::fmax(avg - K, 0.0); };

  double sp = 0, sp2 = 0, sd = 0, sd2 = 0;
  for (long path = 0; path < n; path++) {
    if (!(tau > 0)) continue;
    double t_prev = 0, pi = 1, I = 0;
    double s1 = 0, s2 = 0, s3 = 0;
    long jumps = 0;
    for (;;) {
      double U = kova_rand_uni(gen);
      while (U == 0) U = kova_rand_uni(gen);
      const double t = t_prev - std::log(U) / m.nu;
      if (!(t < tau)) break;
      jumps++;
      I += grow(t_prev, t) * pi;
      const double sk = std::sin(M_PI * t / tau), ck = std::cos(M_PI * t / tau);
      const double ak = m.beta * u * sk * std::exp(g * t) * pi;
      s1 += ck * M_PI / tau;
      s2 -= (g * sk + ck * M_PI / tau) * ak;
      s3 += ak;
      pi *= jump;
      t_prev = t;
    }
    if (jumps == 0) continue;
    I += grow(t_prev, tau) * pi;
    const double avg = Sw * I / tau;
    const double P = payoff(avg);
    double D = 0;
    if (method == PJ_MALLIAVIN_PRIVAULT) {
      if (P > 0) D = (avg - K) * (s1 * I / (s3 * Sw) - (1 - s2 * I / (s3 * s3)) / Sw);
    } else {
      D = (payoff((1 + kBump) * avg) - payoff((1 - kBump) * avg)) / (2 * kBump * Sw);
    }
    sp += P;
    sp2 += P * P;
    sd += D;
    sd2 += D * D;
  }
  const double disc = std::exp(-m.r * tau);
  const double price = disc * sp / n;
  const double price_error = std::sqrt(std::fmax(disc * disc * sp2 / n - price * price, 0.0)) /
                             std::sqrt(static_cast<double>(n - 1));
  const double delta_w = disc * sd / n;
  const double delta_w_error =
      std::sqrt(std::fmax(disc * disc * sd2 / n - delta_w * delta_w, 0.0)) /
      std::sqrt(static_cast<double>(n - 1));
  // The estimators differentiate in the scaled spot S_w = (1 - w) S; the
  // delta reported is the one in S.
  const double delta = (1 - season.w) * delta_w, delta_error = (1 - season.w) * delta_w_error;
  VAR *res = met->Res;
  kResPrice(res) = price;
  kResDelta(res) = delta;
  kResErrorPrice(res) = price_error;
  kResErrorDelta(res) = delta_error;
  kResInfPrice(res) = price - z * price_error;
  kResSupPrice(res) = price + z * price_error;
  kResInfDelta(res) = delta - z * delta_error;
  kResSupDelta(res) = delta + z * delta_error;
  return quorvel_finite({price, delta, price_error, delta_error});
}

static constexpr QuorvelAccepts PUREJUMP1D_PAD_MC_FixedAsian_Privault_accepts =
    quorvel_accepts({"AsianCallFixedEuro"});

PricingMethod PUREJUMP1D_PAD_MC_FixedAsian_Privault = quorvel_method(
    "MC_FixedAsian_Privault", kParams, CALC_PUREJUMP1D_PAD_MC_FixedAsian_Privault,
    quorvel_mc_results, quorvel_chk_accepts<PUREJUMP1D_PAD_MC_FixedAsian_Privault_accepts>, CHK_mc,
    quorvel_method_init_mc<kParams, RANDOM_GENERATOR>);
