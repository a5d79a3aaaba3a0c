// Tempered stable lookback options by sampling the extremum: against the
// Wiener-Hopf lookback pricers of the same model, the observed extremum that
// dominates every draw, repeatability with a fixed seed, refused inputs.
#include "common/math/levy/tsl_lookback_sampling.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/lookback.h"
#include "kova/kova_rng.h"

namespace {

// CGMY with C = 1, G = 5, M = 10, Y = 0.5: l- = G, l+ = M, nu = Y, c = C.
struct Ts {
  double r = 0.05, d = 0.0, T = 0.5, G = 5, M = 10, Y = 0.5, C = 1, h = 0.001, scale = 2.0;
  double mu() const {
    const double c = C * std::tgamma(-Y);
    return r - d + c * (std::pow(G, Y) - std::pow(G + 1, Y)) +
           c * (std::pow(M, Y) - std::pow(M - 1, Y));
  }
};

struct Mc {
  int status;
  double price, error;
};

// The sampler's inputs for the model, the payoff and the draws.
TslLookbackInputs inputs(const Ts &m, int call, int generator, int samples, double S0, double K,
                         double extremum) {
  return {.payoff = call == 1 ? WhPayoff::Call : WhPayoff::Put,
          .generator = generator,
          .samples = samples,
          .spot = S0,
          .strike = K,
          .extremum = extremum,
          .maturity = m.T,
          .interest = m.r,
          .dividend = m.d,
          .lambda_minus = -m.M,
          .lambda_plus = m.G,
          .nu_plus = m.Y,
          .nu_minus = m.Y,
          .intensity_plus = m.C,
          .intensity_minus = m.C,
          .h = m.h,
          .scale = m.scale};
}

Mc fixed(const Ts &m, int call, int samples, double S0, double K, double extremum,
         int generator = KOVA_RNG_MERSENNE) {
  Mc res{-1, -1, -1};
  res.status = TSL_lookbackfixed_WHMC(inputs(m, call, generator, samples, S0, K, extremum),
                                      &res.price, &res.error);
  return res;
}

Mc floating(const Ts &m, int call, int samples, double S0, double extremum) {
  Mc res{-1, -1, -1};
  res.status = TSL_lookbackfloat_WHMC(
      inputs(m, call, KOVA_RNG_MERSENNE, samples, S0, 0.0, extremum), &res.price, &res.error);
  return res;
}

// The Wiener-Hopf lookback pricers on the same exponent (c = C Gamma(-Y)).
double reference(const Ts &m, bool is_floating, int call, double S0, double K, double extremum) {
  const double c = m.C * std::tgamma(-m.Y);
  double price = 0, delta = 0;
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::TemperedStable,
                                     .drift = m.mu(),
                                     .lambda_minus = -m.M,
                                     .lambda_plus = m.G,
                                     .nu_plus = m.Y,
                                     .nu_minus = m.Y,
                                     .c_plus = c,
                                     .c_minus = c},
                            .grid = {.h = m.h, .scale = m.scale},
                            .payoff = call ? WhPayoff::Call : WhPayoff::Put,
                            .killing = m.r,
                            .spot = S0,
                            .interest = m.r,
                            .dividend = m.d,
                            .maturity = m.T,
                            .strike = K};
  const int status = is_floating ? lookback_fls(in, extremum, &price, &delta)
                                 : lookback_fxs(in, extremum, &price, &delta);
  EXPECT_EQ(status, 0);
  return price;
}

}  // namespace

TEST(TslLookbackSampling, AgreesWithTheWienerHopfLookbackPricers) {
  // Both are first order in the spacing: on the maximum side the sampled
  // extremum sits half a step below its grid value while the lattice
  // pricer sits above the limit, a gap of about 0.13 on a price of 15 at
  // h = 0.001 (under 2 half-widths of 1e5 draws; it halves with h).
  Ts with_dividend;
  with_dividend.d = 0.02;
  with_dividend.T = 1.0;
  struct Case {
    Ts m;
    bool is_floating;
    int call;
    double S0, K, extremum;
  } cases[] = {
      {Ts{}, false, 1, 100, 100, 100},
      {Ts{}, false, 1, 100, 95, 105},
      {Ts{}, false, 0, 100, 100, 100},
      {Ts{}, false, 0, 100, 110, 95},
      {Ts{}, true, 1, 100, 0, 100},
      {Ts{}, true, 0, 100, 0, 110},
      {with_dividend, false, 1, 100, 110, 100},
      {with_dividend, true, 1, 100, 0, 90},
  };
  for (const Case &c : cases) {
    const Mc mc = c.is_floating ? floating(c.m, c.call, 100000, c.S0, c.extremum)
                                : fixed(c.m, c.call, 100000, c.S0, c.K, c.extremum);
    const double ref = reference(c.m, c.is_floating, c.call, c.S0, c.K, c.extremum);
    EXPECT_EQ(mc.status, 0);
    EXPECT_GT(mc.error, 0.0);
    EXPECT_LT(mc.error, 0.15);
    EXPECT_NEAR(mc.price, ref, 3 * mc.error)
        << c.is_floating << c.call << " K " << c.K << " extremum " << c.extremum;
  }
}

// A coarse grid where accuracy does not matter.
Ts coarse() {
  Ts m;
  m.h = 0.004;
  return m;
}

TEST(TslLookbackSampling, ObservedExtremumBeyondEveryDrawFixesThePayoff) {
  const Ts m = coarse();
  const double discount = std::exp(-m.r * m.T);
  // The grid (512 offsets of 0.004 each way) keeps every draw within
  // [100 e^-2.05, 100 e^2.05].
  const Mc call = fixed(m, 1, 1000, 100, 100, 1e4);
  EXPECT_EQ(call.status, 0);
  EXPECT_NEAR(call.price, discount * (1e4 - 100), 1e-9);
  EXPECT_NEAR(call.error, 0.0, 1e-9);
  const Mc put = fixed(m, 0, 1000, 100, 100, 1.0);
  EXPECT_NEAR(put.price, discount * 99.0, 1e-9);
  EXPECT_NEAR(put.error, 0.0, 1e-9);
}

TEST(TslLookbackSampling, FixedSeedRepeats) {
  const Ts m = coarse();
  for (int generator : {KOVA_RNG_KNUTH, KOVA_RNG_MERSENNE, KOVA_RNG_TAUSWORTHE}) {
    const Mc a = fixed(m, 1, 2000, 100, 100, 100, generator);
    const Mc b = fixed(m, 1, 2000, 100, 100, 100, generator);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.price, b.price) << generator;
    EXPECT_EQ(a.error, b.error) << generator;
  }
  const Mc knuth = fixed(m, 1, 2000, 100, 100, 100, KOVA_RNG_KNUTH);
  const Mc mersenne = fixed(m, 1, 2000, 100, 100, 100, KOVA_RNG_MERSENNE);
  EXPECT_NE(knuth.price, mersenne.price);
  EXPECT_NEAR(knuth.price, mersenne.price, 3 * (knuth.error + mersenne.error));
}

TEST(TslLookbackSampling, RefusedInputs) {
  Ts bad_time, bad_step, bad_side, bad_order;
  bad_time.T = 0;
  bad_step.h = 0;
  bad_side.M = -10;   // lambda_minus = 10 on the wrong side
  bad_order.M = 0.5;  // upward decay rate below 1: S has no mean, no drift
  struct Case {
    Ts m;
    int generator, samples;
    int expected;
  } cases[] = {
      {Ts{}, KOVA_RNG_MERSENNE, 1, UNTREATED_CASE},
      {Ts{}, KOVA_RNG_HALTON, 100, UNTREATED_CASE},
      {Ts{}, KOVA_RNG_DCMT, 100, UNTREATED_CASE},
      {Ts{}, 99, 100, UNTREATED_CASE},
      {Ts{}, -1, 100, UNTREATED_CASE},
      {bad_time, KOVA_RNG_MERSENNE, 100, UNTREATED_CASE},
      {bad_step, KOVA_RNG_MERSENNE, 100, UNTREATED_CASE},
      {bad_side, KOVA_RNG_MERSENNE, 100, UNTREATED_CASE},
      {bad_order, KOVA_RNG_MERSENNE, 100, UNTREATED_CASE},
  };
  for (const Case &c : cases) {
    const Mc res = fixed(c.m, 1, c.samples, 100, 100, 100, c.generator);
    EXPECT_EQ(res.status, c.expected) << c.generator << " " << c.samples;
    EXPECT_EQ(res.price, 0.0);
    EXPECT_EQ(res.error, 0.0);
  }
  Ts huge;
  huge.h = 1e-9;
  EXPECT_EQ(floating(huge, 1, 100, 100, 100).status, MEMORY_ALLOCATION_FAILURE);
}
