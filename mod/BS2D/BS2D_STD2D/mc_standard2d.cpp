// European two-asset options by plain Monte Carlo on the terminal prices,
// with pathwise deltas for the payoffs whose derivative is known.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

// Prices a European two-asset option from simulated terminal prices, together with both deltas
// where the payoff's derivative is coded. Settings are checked and the generator started before
// the loop. Each path then turns two normal draws into growth factors, prices and a payoff, and
// adds one sample to each of three running sums. After the loop, form converts each sum into a
// discounted mean, a standard error and a confidence interval, and writes them through the slots
// of that estimator.
enum Mc2dParam { MC2D_ITERATIONS = 0, MC2D_GENERATOR = 1, MC2D_CONFIDENCE = 2 };
// Numbering starts at 3 because the price and the two deltas of bs2d_price_deltas come first in
// the joined list. The order must stay that of kResults, or a figure lands under another label.
enum Mc2dResult {
  MC2D_ERROR_PRICE = 3,
  MC2D_ERROR_DELTA1 = 4,
  MC2D_ERROR_DELTA2 = 5,
  MC2D_INF_PRICE = 6,
  MC2D_SUP_PRICE = 7,
  MC2D_INF_DELTA1 = 8,
  MC2D_SUP_DELTA1 = 9,
  MC2D_INF_DELTA2 = 10,
  MC2D_SUP_DELTA2 = 11,
  MC2D_RES_N = 12
};

// 100000 paths, a few hundredths of a second, keep the standard error of
// every default option below 1% of its price (the put on the basket: 1.7%
// with 10000).
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Iterations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
constexpr auto kMc2dIterations = quorvel_param<long>(kParams, MC2D_ITERATIONS, "N Iterations");
constexpr auto kMc2dGenerator = quorvel_param<int>(kParams, MC2D_GENERATOR, "RandomGenerator");
constexpr auto kMc2dConfidence =
    quorvel_param<double>(kParams, MC2D_CONFIDENCE, "Confidence Value");

constexpr QuorvelVarList kResults = quorvel_join(
    bs2d_price_deltas, quorvel_list({quorvel_result("Error Price"), quorvel_result("Error Delta1"),
                                     quorvel_result("Error Delta2"), quorvel_result("Inf Price"),
                                     quorvel_result("Sup Price"), quorvel_result("Inf Delta1"),
                                     quorvel_result("Sup Delta1"), quorvel_result("Inf Delta2"),
                                     quorvel_result("Sup Delta2")}));
static_assert(kResults.n == MC2D_RES_N);

// One estimator's four results: its value, standard error and interval.
struct EstimateSlots {
  QuorvelParam<double> value, error, inf, sup;
};
constexpr EstimateSlots kPriceSlots{
    kBs2dResPrice, quorvel_param<double>(kResults, MC2D_ERROR_PRICE, "Error Price"),
    quorvel_param<double>(kResults, MC2D_INF_PRICE, "Inf Price"),
    quorvel_param<double>(kResults, MC2D_SUP_PRICE, "Sup Price")};
constexpr EstimateSlots kDelta1Slots{
    kBs2dResDelta1, quorvel_param<double>(kResults, MC2D_ERROR_DELTA1, "Error Delta1"),
    quorvel_param<double>(kResults, MC2D_INF_DELTA1, "Inf Delta1"),
    quorvel_param<double>(kResults, MC2D_SUP_DELTA1, "Sup Delta1")};
constexpr EstimateSlots kDelta2Slots{
    kBs2dResDelta2, quorvel_param<double>(kResults, MC2D_ERROR_DELTA2, "Error Delta2"),
    quorvel_param<double>(kResults, MC2D_INF_DELTA2, "Inf Delta2"),
    quorvel_param<double>(kResults, MC2D_SUP_DELTA2, "Sup Delta2")};

// Payoffs whose pathwise derivative is coded below; under KIND_OTHER the derivative samples stay
// 0, so both deltas and their errors come out as 0.
enum PayoffKind { KIND_OTHER, KIND_CALLMAX, KIND_PUTMIN, KIND_BESTOF, KIND_EXCHANGE };

// Sum and sum of squares of one estimator's samples.
struct Sums {
  double s = 0, s2 = 0;
  void add(double x) {
    s += x;
    s2 += x * x;
  }
};

// Mean, standard error and interval of disc times the samples.
void form(const Sums &sm, double n, double disc, double z, VAR *res, const EstimateSlots &at) {
  const double mean = disc * sm.s / n;
  // Rounding can push the difference slightly below zero when the samples are nearly equal; the
  // floor keeps the square root real. With samples 0 and 2, disc 1 and n 2, the mean is 1, the
  // variance 4/2 - 1 = 1 and the error 1/sqrt(1) = 1. Dividing by n - 1 here makes up for the
  // variance having been divided by n.
  const double var = std::fmax(disc * disc * sm.s2 / n - mean * mean, 0.0);
  // One draw gives no estimate of the spread: the error is reported as 0.
  const double err = n > 1 ? std::sqrt(var) / std::sqrt(n - 1) : 0.0;
  at.value(res) = mean;
  at.error(res) = err;
  at.inf(res) = mean - z * err;
  at.sup(res) = mean + z * err;
}

}  // namespace

int CALC_BS2D_STD2D_MC_Standard2D(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  const Bs2dModelInputs &m = in.m;
  const long N = kMc2dIterations(met->Par);
  const int gen = kMc2dGenerator(met->Par);
  const double c = kMc2dConfidence(met->Par);
  if (const int err = quorvel_mc_sample_check(met->Name, N, c)) return err;
  // Two-sided normal quantile: a confidence of 0.95 leaves 0.025 in each tail, so the argument is
  // 0.975 and z is about 1.96.
  const double z = kova_inv_cdfnor(1 - (1 - c) / 2);
  const double T = in.T;
  // The spot is left out of F1 and F2, so that A1 and A2 in the loop are both the growth of the
  // price and its derivative with respect to the spot.
  const double F1 = std::exp(T * (m.r - m.q1 - m.sigma1 * m.sigma1 / 2));
  const double F2 = std::exp(T * (m.r - m.q2 - m.sigma2 * m.sigma2 / 2));
  const double sqT = std::sqrt(T);
  const double v1 = m.sigma1 * sqT, v21 = m.sigma2 * m.rho * sqT;
  // With rho = 0.6 the second asset takes 0.6 of its volatility from G1 and 0.8 from G2, which
  // keeps its total variance. The floor covers a rho that rounding has carried just past 1 in
  // size.
  const double v22 = m.sigma2 * std::sqrt(std::fmax(1 - m.rho * m.rho, 0.0)) * sqT;

  const auto pay = in.payoff->Compute;
  // The payoff is recognised by its function pointer, once before the loop. Strikes and ratio are
  // read only for the kinds that use them.
  const int kind = pay == CallMax    ? KIND_CALLMAX
                   : pay == PutMin   ? KIND_PUTMIN
                   : pay == BestOf   ? KIND_BESTOF
                   : pay == Exchange ? KIND_EXCHANGE
                                     : KIND_OTHER;
  const VAR *ppar = in.payoff->Par;
  const double K1 = kind == KIND_BESTOF ? kStd2dPayoffStrike(ppar) : 0.0;
  const double K2 = kind == KIND_BESTOF ? kStd2dPayoffStrike2(ppar) : 0.0;
  const double ratio = kind == KIND_EXCHANGE ? kStd2dPayoffRatio(ppar) : 0.0;

  const int status = kova_rand_init(gen, 2, N);
  if (status != 0) return status;
  Sums p, d1, d2;
  for (long i = 0; i < N; i++) {
    const double G1 = kova_rand_gauss(2, 0, 0, gen);
    const double G2 = kova_rand_gauss(2, 1, 1, gen);
    const double A1 = F1 * std::exp(v1 * G1);
    const double A2 = F2 * std::exp(v21 * G1 + v22 * G2);
    const double X1 = m.S1 * A1, X2 = m.S2 * A2;
    const double f = in.f(X1, X2);
    double g1 = 0, g2 = 0;
    // A path that pays nothing has a zero derivative, but is still added below since the means run
    // over all N paths.
    if (f > 0) {
      switch (kind) {
        case KIND_CALLMAX:
          // Only the larger price moves the payoff. With S1 = 100, X1 = 120 and X2 = 90, A1 is
          // 1.2: raising S1 by 1 raises X1, and so the payoff, by 1.2.
          if (X2 <= X1)
            g1 = A1;
          else
            g2 = A2;
          break;
        case KIND_PUTMIN:
          if (X2 >= X1)
            g1 = -A1;
          else
            g2 = -A2;
          break;
        case KIND_BESTOF:
          // The comparison is net of each strike: with X1 = 110, K1 = 100, X2 = 95 and K2 = 80,
          // the second asset leads by 15 to 10 and takes the derivative.
          if (X1 - K1 >= X2 - K2)
            g1 = A1;
          else
            g2 = A2;
          break;
        case KIND_EXCHANGE:
          g1 = A1;
          g2 = -ratio * A2;
          break;
        default:
          break;
      }
    }
    p.add(f);
    d1.add(g1);
    d2.add(g2);
  }
  // The samples are summed undiscounted; form applies this factor once to the mean and squared to
  // the second moment.
  const double disc = std::exp(-m.r * T), n = static_cast<double>(N);
  VAR *res = met->Res;
  form(p, n, disc, z, res, kPriceSlots);
  form(d1, n, disc, z, res, kDelta1Slots);
  form(d2, n, disc, z, res, kDelta2Slots);
  return 0;
}

PricingMethod BS2D_STD2D_MC_Standard2D =
    quorvel_method("MC_Standard2D", kParams, CALC_BS2D_STD2D_MC_Standard2D, kResults,
                   quorvel_chk_accepts<bs2d_european_only>, CHK_ok,
                   quorvel_method_init_mc<kParams, MC2D_GENERATOR, MC2D_ERROR_PRICE, MC2D_RES_N>);
