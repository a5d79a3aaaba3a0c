// European calls and puts by Monte Carlo: the two one-sided parts of the
// log-price are drawn as totally skewed stable variables, and each draw is
// weighted by the density of the tempered law with respect to the stable
// law (an exponential tilt). The put is simulated; the call follows by
// parity.
#include <cmath>

#include "common/defaults_once.h"
#include "common/error_msg.h"
#include "common/math/levy/levy_simulators.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"

namespace {

// Prices a European put by weighted simulation, with its delta and a confidence interval for each,
// and turns them into call values by parity when needed. The enumerators index the parameter and
// result lists, and the accessors built from them read met->Par and write met->Res. The compute
// function checks its inputs, starts the generator, derives the constants of the two stable
// variables from the model, then accumulates first and second moments in one loop. The errors come
// from the put's moments, so they are taken before the parity shift.
enum Param { ITERATIONS = 0, GENERATOR = 1, CONFIDENCE = 2, NPAR };
// The tilt's weights leave a standard error of 0.36 at 10 million draws (1.8%
// of the default call, 3.3% of the put): 36 million hold the call's within 1%
// in about 7 seconds.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 36000000),
     quorvel_enum_var("RandomGenerator (Quasi Random not allowed)", &QuorvelEnumMCRNGs, 0),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
// NPAR follows the last index, so it equals the number of entries, here 3; an entry added without
// its enumerator stops the build.
static_assert(kParams.n == NPAR);
constexpr auto kIterations = quorvel_param<long>(kParams, ITERATIONS, "N iterations");
constexpr auto kGenerator =
    quorvel_param<int>(kParams, GENERATOR, "RandomGenerator (Quasi Random not allowed)");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");

enum Result { PRICE = 0, DELTA = 1, INF_PRICE = 2, SUP_PRICE = 3, INF_DELTA = 4, SUP_DELTA = 5 };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Delta"), quorvel_result("Inf Price"),
     quorvel_result("Sup Price"), quorvel_result("Inf Delta"), quorvel_result("Sup Delta")});
constexpr auto kResultPrice = quorvel_param<double>(kResults, PRICE, "Price");
constexpr auto kResultDelta = quorvel_param<double>(kResults, DELTA, "Delta");
constexpr auto kResultInfPrice = quorvel_param<double>(kResults, INF_PRICE, "Inf Price");
constexpr auto kResultSupPrice = quorvel_param<double>(kResults, SUP_PRICE, "Sup Price");
constexpr auto kResultInfDelta = quorvel_param<double>(kResults, INF_DELTA, "Inf Delta");
constexpr auto kResultSupDelta = quorvel_param<double>(kResults, SUP_DELTA, "Sup Delta");

// Gamma(-alpha) as Gamma(2 - alpha)/(alpha (alpha - 1)).
double gamma_minus(double alpha) { return kova_tgamma(2.0 - alpha) / (alpha * (alpha - 1.0)); }

}  // namespace

int CALC_TEMPEREDSTABLE1D_STD_MC_TankovPoirot(void *Opt, void *Mod, PricingMethod *met) {
  const Ts1dInputs in = ts1d_inputs(Opt, Mod);
  if (const int err = ts1d_check_option(in)) return err;
  const Ts1dModelInputs &m = in.m;
  // Has to precede the constants below: gamma_minus divides by alpha - 1 and the shifts by 1 -
  // alpha.
  if (m.alpha_plus == 1.0 || m.alpha_minus == 1.0) return ALPHA_Y_EQUAL_TO_ONE;
  if (const int err = ts1d_check_exponent(m)) return err;
  const long n = kIterations(met->Par);
  const double p = kConfidence(met->Par);
  if (n < 2) {
    Fprintf(2, "MC_TankovPoirot: N iterations must be at least 2\n");
    return COMPUTATION_FAILED;
  }
  // Written as a negation so that a NaN is refused too.
  if (!(p > 0.0 && p < 1.0)) {
    Fprintf(2, "MC_TankovPoirot: Confidence Value must lie strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  const int gen = kGenerator(met->Par);
  // The range test comes first, so kova_rand_or_quasi is asked only about indices 0 to 13.
  if (gen < 0 || gen > 13 || kova_rand_or_quasi(gen) != 0) {
    Fprintf(2, "MC_TankovPoirot: quasi-random generators are not allowed\n");
    return COMPUTATION_FAILED;
  }
  // Two-sided quantile: p = 0.95 leaves 0.025 in each tail, so the argument is 0.975 and z about
  // 1.96.
  const double z = kova_inv_cdfnor(1.0 - (1.0 - p) / 2.0);
  if (kova_rand_init(gen, 1, n) != 0) {
    Fprintf(2, "MC_TankovPoirot: the random generator cannot be initialised\n");
    return COMPUTATION_FAILED;
  }
  const double T = in.T, r = m.r, q = m.d, S0 = m.S, K = in.K();
  const double ap = m.alpha_plus, am = m.alpha_minus, lp = m.lambda_plus, lm = m.lambda_minus;
  const double cp = m.c_plus, cm = m.c_minus;
  const double gp = gamma_minus(ap), gm = gamma_minus(am);
  // Minus the compensated exponents at 1: the martingale corrections.
  const double mp = -cp * gp * std::pow(lp, ap) * (std::pow(1.0 - 1.0 / lp, ap) - 1.0 + ap / lp);
  const double mm = -cm * gm * std::pow(lm, am) * (std::pow(1.0 + 1.0 / lm, am) - 1.0 - am / lm);
  // Scales and shifts of the stable pair.
  const double sp = std::pow(-T * cp * gp * std::cos(M_PI * ap / 2.0), 1.0 / ap);
  const double sm = std::pow(-T * cm * gm * std::cos(M_PI * am / 2.0), 1.0 / am);
  // Besides the martingale correction, the shift takes off T times c lambda^(alpha - 1) Gamma(1 -
  // alpha), the last factor written as Gamma(2 - alpha)/(1 - alpha). The negative side has the
  // opposite sign.
  const double shift_p =
      T * mp - T * cp * std::pow(lp, ap - 1.0) * kova_tgamma(2.0 - ap) / (1.0 - ap);
  const double shift_m =
      T * mm + T * cm * std::pow(lm, am - 1.0) * kova_tgamma(2.0 - am) / (1.0 - am);
  // Log-Laplace transform of the stable pair at (-lambda+, lambda-).
  const double A = T * (-cp * std::pow(lp, ap) * kova_tgamma(2.0 - ap) / ap -
                        cm * std::pow(lm, am) * kova_tgamma(2.0 - am) / am + lm * mm - lp * mp);
  StableRnd pos(static_cast<float>(ap), static_cast<float>(sp), 1.0f, static_cast<float>(shift_p),
                gen);
  StableRnd neg(static_cast<float>(am), static_cast<float>(sm), -1.0f, static_cast<float>(shift_m),
                gen);
  const double disc_K = K * std::exp(-r * T), qT = q * T;
  double price = 0.0, delta = 0.0, price2 = 0.0, delta2 = 0.0;
  const double inv_n = 1.0 / static_cast<double>(n);
  for (long i = 0; i < n; i++) {
    const double xp = pos.next();
    const double xm = neg.next();
    // Subtracting A gives the weight mean 1 under the stable law; A must therefore use the same
    // shifts and scales as the draws.
    const double w = std::exp(lm * xm - lp * xp - A);
    // Discounted asset over S0, already weighted; its mean is exp(-qT), which is what parity
    // relies on.
    const double fwd = std::exp(xp + xm - qT) * w;
    const double P = disc_K * w - S0 * fwd;
    // The weight is positive, so the sign of P alone decides exercise. Other draws add zero but
    // still count in n.
    if (P > 0.0) {
      price += P * inv_n;
      delta -= fwd * inv_n;
      price2 += P * P * inv_n;
      delta2 += fwd * fwd * inv_n;
    }
  }
  const double nm1 = static_cast<double>(n - 1);
  // Dividing the n-denominator variance by n - 1 gives the squared standard error of the mean;
  // fmax absorbs a slightly negative difference from rounding.
  const double err_price = std::sqrt(std::fmax(0.0, price2 - price * price) / nm1);
  const double err_delta = std::sqrt(std::fmax(0.0, delta2 - delta * delta) / nm1);
  // Parity adds constants, so the call keeps the put's standard errors.
  if (in.payoff->Compute != Put) {
    price += S0 * std::exp(-qT) - disc_K;
    delta += std::exp(-qT);
  }
  kResultPrice(met->Res) = price;
  kResultDelta(met->Res) = delta;
  kResultInfPrice(met->Res) = price - z * err_price;
  kResultSupPrice(met->Res) = price + z * err_price;
  kResultInfDelta(met->Res) = delta - z * err_delta;
  kResultSupDelta(met->Res) = delta + z * err_delta;
  return quorvel_finite({price, delta, price - z * err_price, price + z * err_price,
                         delta - z * err_delta, delta + z * err_delta});
}

PricingMethod TEMPEREDSTABLE1D_STD_MC_TankovPoirot = quorvel_method(
    "MC_TankovPoirot", kParams, CALC_TEMPEREDSTABLE1D_STD_MC_TankovPoirot, kResults,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, jump_method_init_once<kParams>);
