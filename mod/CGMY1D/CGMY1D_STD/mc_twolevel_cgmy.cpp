// European calls under CGMY by a two-level Monte Carlo estimator on
// processes without their small jumps: a coarse estimator that drops the
// jumps below h = eps^(Y/2), and a correction, driven by the same large
// jumps, that adds the jumps between eps and h. Each one-sided jump sum is a
// Poisson number of stable-like candidates above the threshold, kept with
// probability exp(-rate y) (the tempering). The sample sizes balance the two
// levels' costs and variances.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "kova/kova_specfun.h"
#include "mod/CGMY1D/CGMY1D_STD/cgmy1d_std.h"

namespace {

// Prices a European call as the sum of two sample means: a coarse price, and the average
// difference between a fine and a coarse payoff. There is no iteration count among the parameters,
// because eps fixes both the jump thresholds and the two sample sizes. The CALC wrapper unpacks
// the records and calls cgmy_mc_two_level, which checks its input, derives the sizes, refuses runs
// that are too small or too long, and only then seeds the generator and samples. Both levels draw
// from that one generator, so reordering any draw changes the results.
enum Param { RANDOM_GENERATOR = 0, CONFIDENCE = 1, EPSILON = 2, NPAR };
// Entries follow the order of Param; the static_assert compares only the count, not the order.
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
     quorvel_real_var("Eps (jumps smaller than eps are truncated)", QUORVEL_REALTYPE, 0.001)});
static_assert(kParams.n == NPAR);
constexpr auto kRandomGenerator = quorvel_param<int>(kParams, RANDOM_GENERATOR, "RandomGenerator");
constexpr auto kConfidence = quorvel_param<double>(kParams, CONFIDENCE, "Confidence Value");
constexpr auto kEpsilon =
    quorvel_param<double>(kParams, EPSILON, "Eps (jumps smaller than eps are truncated)");

enum Result { TL_PRICE = 0, TL_INF_PRICE = 1, TL_SUP_PRICE = 2, TL_NRES };
constexpr QuorvelVarList kResults = quorvel_list(
    {quorvel_result("Price"), quorvel_result("Inf Price"), quorvel_result("Sup Price")});
constexpr auto kResultTlPrice = quorvel_param<double>(kResults, TL_PRICE, "Price");
constexpr auto kResultTlInfPrice = quorvel_param<double>(kResults, TL_INF_PRICE, "Inf Price");
constexpr auto kResultTlSupPrice = quorvel_param<double>(kResults, TL_SUP_PRICE, "Sup Price");
static_assert(kResults.n == TL_NRES);

// Largest amount of work (samples times expected jump candidates) a call
// may take before it is refused instead of running for hours.
constexpr double kMaxCandidates = 2e10;

constexpr char kHelp[] = "mc_twolevel_cgmy";

// Sum of n candidate jumps of one sign between eps and h (eps_mY = eps^-Y,
// h_mY = h^-Y), each kept with probability exp(-rate y).
double band_sum(long n, double eps_mY, double h_mY, double Y, double rate, int gen) {
  double sum = 0.0;
  for (long i = 0; i < n; i++) {
    const double u1 = kova_rand_uni(gen), u2 = kova_rand_uni(gen);
    // Inverts the distribution function of a density proportional to y^(-1-Y) on the band: u1 = 0
    // gives y = eps and u1 = 1 gives y = h.
    const double y = std::pow(eps_mY - u1 * (eps_mY - h_mY), -1.0 / Y);
    if (std::exp(-rate * y) >= u2) sum += y;
  }
  return sum;
}

}  // namespace

// Derives the coarse threshold and both sample counts from eps. For 0 < Y < 2 and eps below 1, h
// lies between eps and 1. In N2 the bracket equals h^(2-Y) - eps^(2-Y), which is proportional to
// the variance of the untempered jumps in the band. With Y = 1.5, C T = 1 and eps = 0.0001, h is
// 0.001, N1 about 625 and N2 about 216. The counts stay doubles so that the caller can test their
// size before converting them.
CgmyTwoLevelSizes cgmy_two_level_sizes(double C, double Y, double T, double eps) {
  CgmyTwoLevelSizes s;
  s.h = std::pow(eps, Y / 2.0);
  const double a = (2.0 - Y) / (2.0 * C * T);
  s.N1 = std::floor(a * a * std::pow(eps, -2.0 * (2.0 - Y)));
  s.N2 = std::floor(2.0 * (2.0 - Y) / (T * C) *
                    (std::pow(eps, Y * (2.0 - Y) / 2.0) - std::pow(eps, 2.0 - Y)) *
                    std::pow(eps, -(4.0 - 2.0 * Y)));
  return s;
}

int cgmy_mc_two_level(const Cgmy1dInputs &in, int generator, double confidence, double eps,
                      double *price, double *inf_price, double *sup_price) {
  const Cgmy1dModelInputs &m = in.m;
  const double C = m.C, G = m.G, M = m.M, Y = m.Y, K = in.K(), T = in.T;
  // The drift of the truncated process has no form for Y = 1.
  if (Y == 1.0) return ALPHA_Y_EQUAL_TO_ONE;
  // The sample counts are not known yet, so a fixed 2 is passed here and the derived counts are
  // tested further down.
  if (const int refused = cgmy_mc_check(in, 2, confidence); refused != 0) return refused;
  if (!(eps > 0.0 && eps < 1.0)) {
    Fprintf(0, "MC_TwoLevel needs a truncation level eps strictly between 0 and 1\n");
    return COMPUTATION_FAILED;
  }
  const CgmyTwoLevelSizes sz = cgmy_two_level_sizes(C, Y, T, eps);
  const double h = sz.h;
  // Expected untempered jumps per unit time on one side, above h and between eps and h: the
  // integrals of C y^(-1-Y). Both sides share them, since G and M enter only through the
  // acceptance test.
  const double lambda_h = C * std::pow(h, -Y) / Y;
  const double lambda_band = C * (std::pow(eps, -Y) - std::pow(h, -Y)) / Y;
  // A large eps can leave a level empty: Y = 1.5, C T = 1 and eps = 0.5 give N1 = floor(0.125) =
  // 0. Written as a negated test, it also refuses NaN.
  if (!(sz.N1 >= 2.0 && sz.N2 >= 2.0)) {
    Fprintf(0, "MC_TwoLevel: eps gives a level without samples (N1 = %.0f, N2 = %.0f)\n", sz.N1,
            sz.N2);
    return COMPUTATION_FAILED;
  }
  // Each sample costs one unit plus its expected candidates on both sides; the second level also
  // pays for the band. The total is at least N1 + N2, so passing the limit bounds both counts
  // before the casts to long.
  const double work =
      sz.N1 * (1.0 + 2.0 * lambda_h * T) + sz.N2 * (1.0 + 2.0 * (lambda_h + lambda_band) * T);
  if (!(work <= kMaxCandidates)) {
    Fprintf(0, "MC_TwoLevel: eps is too small (%.3g samples and jumps to draw)\n", work);
    return COMPUTATION_FAILED;
  }
  const long N1 = static_cast<long>(sz.N1), N2 = static_cast<long>(sz.N2);
  if (const int init = kova_rand_init(generator, 1, 10000000)) return init;
  return quorvel_guard([&] {
    const double gY = kova_sf_gamma(-Y);
    const double MY = std::pow(M, Y), GY = std::pow(G, Y);
    double d_fine, d_coarse;
    // Above Y = 1 the sum of small jumps diverges as the threshold shrinks, so the drift has to
    // offset the mean of the jumps that are kept. The function d subtracts that mean, up jumps
    // less down jumps, for threshold a, which gives each level its own drift.
    if (Y > 1.0) {
      const double B = MY * (std::pow(1.0 - 1.0 / M, Y) - 1.0 + Y / M) +
                       GY * (std::pow(1.0 + 1.0 / G, Y) - 1.0 - Y / G);
      auto d = [&](double a) {
        return m.r - m.q - C * gY * B -
               C * (std::pow(M, Y - 1.0) * kova_sf_gamma_inc(1.0 - Y, M * a) -
                    std::pow(G, Y - 1.0) * kova_sf_gamma_inc(1.0 - Y, G * a));
      };
      d_fine = d(eps);
      d_coarse = d(h);
    } else {
      // Below Y = 1 the jumps have a finite sum, so the linear terms Y / M and Y / G drop out and
      // one drift, independent of the threshold, serves both levels.
      const double B =
          MY * (std::pow(1.0 - 1.0 / M, Y) - 1.0) + GY * (std::pow(1.0 + 1.0 / G, Y) - 1.0);
      d_fine = d_coarse = m.r - m.q - C * gY * B;
    }
    const double eps_mY = std::pow(eps, -Y), h_mY = std::pow(h, -Y);
    const double df = std::exp(-m.r * T);
    auto large = [&]() {
      // Both counts first, then the candidates: positive, then negative.
      const long np = kova_rand_poisson1(lambda_h * T, 1.0, generator);
      const long nn = kova_rand_poisson1(lambda_h * T, 1.0, generator);
      double up = 0.0, down = 0.0;
      for (long i = 0; i < np; i++) {
        const double u1 = kova_rand_uni(generator), u2 = kova_rand_uni(generator);
        // Inverts the tail (h / y)^Y, so every candidate is at least h: with Y = 0.5, u1 = 0.25
        // gives y = 16 h.
        const double y = h * std::pow(u1, -1.0 / Y);
        if (std::exp(-M * y) >= u2) up += y;
      }
      for (long i = 0; i < nn; i++) {
        const double u1 = kova_rand_uni(generator), u2 = kova_rand_uni(generator);
        const double y = h * std::pow(u1, -1.0 / Y);
        if (std::exp(-G * y) >= u2) down += y;
      }
      return up - down;
    };
    double m1 = 0.0, s1 = 0.0;
    for (long i = 0; i < N1; i++) {
      const double X = large();
      const double v = df * std::fmax(m.S * std::exp(X + d_coarse * T) - K, 0.0);
      m1 += v / sz.N1;
      s1 += v * v;
    }
    // m1 is already a mean while s1 is a raw sum, hence the division here. Rounding can push the
    // difference slightly below zero, which fmax stops before the square root.
    const double var1 = std::fmax(s1 / sz.N1 - m1 * m1, 0.0);
    double m2 = 0.0, s2 = 0.0;
    for (long i = 0; i < N2; i++) {
      // The same Xh enters both payoffs, so their difference stays small and needs fewer samples
      // than two independent runs would. These draws are new, not reused from the first loop,
      // which is why the two variances simply add up later. The coarse payoff must keep the
      // threshold and drift of the first level: its mean then cancels against m1 and leaves the
      // fine price.
      const double Xh = large();
      const long np = kova_rand_poisson1(lambda_band * T, 1.0, generator);
      const long nn = kova_rand_poisson1(lambda_band * T, 1.0, generator);
      const double up = band_sum(np, eps_mY, h_mY, Y, M, generator);
      const double down = band_sum(nn, eps_mY, h_mY, Y, G, generator);
      const double Xe = Xh + up - down;
      const double v = df * (std::fmax(m.S * std::exp(Xe + d_fine * T) - K, 0.0) -
                             std::fmax(m.S * std::exp(Xh + d_coarse * T) - K, 0.0));
      m2 += v / sz.N2;
      s2 += v * v;
    }
    const double var2 = std::fmax(s2 / sz.N2 - m2 * m2, 0.0);
    // Two-sided normal quantile: a confidence of 0.95 asks for the point 0.975, about 1.96.
    const double z = kova_inv_cdfnor(1.0 - (1.0 - confidence) / 2.0);
    // Each level's variance over its own sample count.
    const double half = z * std::sqrt(var1 / sz.N1 + var2 / sz.N2);
    *price = m1 + m2;
    *inf_price = *price - half;
    *sup_price = *price + half;
    return quorvel_finite({*price, half});
  });
}

int CALC_CGMY1D_STD_MC_TwoLevel_CGMY(void *Opt, void *Mod, PricingMethod *met) {
  double price = 0, inf = 0, sup = 0;
  const int status =
      cgmy_mc_two_level(cgmy1d_inputs(Opt, Mod), kRandomGenerator(met->Par), kConfidence(met->Par),
                        kEpsilon(met->Par), &price, &inf, &sup);
  // On failure the result record is left unwritten by this function.
  if (status != 0) return status;
  kResultTlPrice(met->Res) = price;
  kResultTlInfPrice(met->Res) = inf;
  kResultTlSupPrice(met->Res) = sup;
  return 0;
}

// Only the call is accepted because the payoff max(S - K, 0) is written into both sampling loops
// and the option's own payoff type is not consulted there.
static constexpr QuorvelAccepts CGMY1D_STD_MC_TwoLevel_CGMY_accepts = quorvel_accepts({"CallEuro"});

PricingMethod CGMY1D_STD_MC_TwoLevel_CGMY =
    quorvel_method("MC_TwoLevel", kParams, CALC_CGMY1D_STD_MC_TwoLevel_CGMY, kResults,
                   quorvel_chk_accepts<CGMY1D_STD_MC_TwoLevel_CGMY_accepts>, CHK_mc,
                   quorvel_method_init_help<kParams, kHelp>);
