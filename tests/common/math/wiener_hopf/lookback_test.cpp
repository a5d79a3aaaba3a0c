// Wiener-Hopf lookback pricers: the Gaver-Stehfest weights, the lognormal
// case of the Kou exponent against the continuous closed forms, the
// relations between the four payoffs, and the refused inputs.
#include "common/math/wiener_hopf/lookback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/error_msg.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Continuously monitored lookbacks of the lognormal model (b = r - q != 0).
struct Lognormal {
  double S, r, q, sigma, T;
  double b() const { return r - q; }
  double d1(double K) const {
    return (std::log(S / K) + (b() + 0.5 * sigma * sigma) * T) / (sigma * std::sqrt(T));
  }
  double c() const { return sigma * sigma / (2 * b()); }
  double pw(double K) const { return std::pow(S / K, -2 * b() / (sigma * sigma)); }
  double shift() const { return 2 * b() * std::sqrt(T) / sigma; }
  double share() const { return S * std::exp(-q * T); }
  double cash() const { return std::exp(-r * T); }

  // S_T - min(m, min S).
  double floating_call(double m) const {
    const double a1 = d1(m), a2 = a1 - sigma * std::sqrt(T);
    return share() * ncdf(a1) - m * cash() * ncdf(a2) +
           S * cash() * c() * (pw(m) * ncdf(-a1 + shift()) - std::exp(b() * T) * ncdf(-a1));
  }
  // max(M, max S) - S_T.
  double floating_put(double M) const {
    const double b1 = d1(M), b2 = b1 - sigma * std::sqrt(T);
    return M * cash() * ncdf(-b2) - share() * ncdf(-b1) +
           S * cash() * c() * (-pw(M) * ncdf(b1 - shift()) + std::exp(b() * T) * ncdf(b1));
  }
  // (max(M, max S) - K)^+.
  double fixed_call(double M, double K) const {
    const double X = std::fmax(M, K), e1 = d1(X), e2 = e1 - sigma * std::sqrt(T);
    return std::fmax(M - K, 0.0) * cash() + share() * ncdf(e1) - X * cash() * ncdf(e2) +
           S * cash() * c() * (-pw(X) * ncdf(e1 - shift()) + std::exp(b() * T) * ncdf(e1));
  }
  // (K - min(m, min S))^+.
  double fixed_put(double m, double K) const {
    const double X = std::fmin(m, K), f1 = d1(X), f2 = f1 - sigma * std::sqrt(T);
    return std::fmax(K - m, 0.0) * cash() - share() * ncdf(-f1) + X * cash() * ncdf(-f2) +
           S * cash() * c() * (pw(X) * ncdf(-f1 + shift()) - std::exp(b() * T) * ncdf(-f1));
  }
};

struct Result {
  int status;
  double price, delta;
};

// One pricing by the floating or the fixed strike pricer.
Result lookback(bool floating, const WienerHopfInputs &in, double Mx) {
  Result res{0, -1, -1};
  res.status = floating ? lookback_fls(in, Mx, &res.price, &res.delta)
                        : lookback_fxs(in, Mx, &res.price, &res.delta);
  return res;
}

WhPayoff payoff(int call) { return call ? WhPayoff::Call : WhPayoff::Put; }

// The arguments of the Kou lookback methods without jumps (decay rates 10).
Result kou_lookback(const Lognormal &m, bool floating, int call, double S0, double Mx, double K,
                    double h) {
  const double mu = m.r - m.q - 0.5 * m.sigma * m.sigma;
  return lookback(floating,
                  {.levy = {.exponent = WhExponent::Kou,
                            .drift = mu,
                            .lambda_minus = -10,
                            .lambda_plus = 10,
                            .nu_plus = m.sigma,
                            .nu_minus = m.sigma},
                   .grid = {.h = h, .scale = 2.0},
                   .payoff = payoff(call),
                   .killing = m.r,
                   .spot = S0,
                   .interest = m.r,
                   .dividend = m.q,
                   .maturity = m.T,
                   .strike = K},
                  Mx);
}

// CGMY through the tempered stable exponent (C 1, G 5, M 10, Y 0.5).
Result cgmy_lookback(bool floating, int call, double S0, double Mx, double K) {
  const double C = 1, G = 5, Mm = 10, Y = 0.5, r = 0.05, q = 0.0, T = 0.5;
  const double c = C * std::tgamma(-Y);
  const double mu =
      r - q - c * (std::pow(Mm - 1, Y) - std::pow(Mm, Y) + std::pow(G + 1, Y) - std::pow(G, Y));
  return lookback(floating,
                  {.levy = {.exponent = WhExponent::TemperedStable,
                            .drift = mu,
                            .lambda_minus = -Mm,
                            .lambda_plus = G,
                            .nu_plus = Y,
                            .nu_minus = Y,
                            .c_plus = c,
                            .c_minus = c},
                   .grid = {.h = 0.002, .scale = 2.0},
                   .payoff = payoff(call),
                   .killing = r,
                   .spot = S0,
                   .interest = r,
                   .dividend = q,
                   .maturity = T,
                   .strike = K},
                  Mx);
}

// CGMY with a slowly decaying downward tail (G = 0.0765): the infimum has
// weight far below the spot, the supremum only near it.
Result heavy_tail_lookback(int call, double h, double scale) {
  const double C = 0.0244, G = 0.0765, Mm = 7.5515, Y = 1.2945, r = std::log(1.1), T = 1;
  const double c = C * std::tgamma(-Y);
  const double mu =
      r - c * (std::pow(Mm - 1, Y) - std::pow(Mm, Y) + std::pow(G + 1, Y) - std::pow(G, Y));
  return lookback(true,
                  {.levy = {.exponent = WhExponent::TemperedStable,
                            .drift = mu,
                            .lambda_minus = -Mm,
                            .lambda_plus = G,
                            .nu_plus = Y,
                            .nu_minus = Y,
                            .c_plus = c,
                            .c_minus = c},
                   .grid = {.h = h, .scale = scale},
                   .payoff = payoff(call),
                   .killing = r,
                   .spot = 100,
                   .interest = r,
                   .maturity = T},
                  100);
}

}  // namespace

TEST(Lookback, StehfestWeightsInvertTheFirstPowers) {
  double inverse_s = 0, inverse_s2 = 0;
  for (int j = 1; j <= 14; ++j) {
    inverse_s += lookback_stehfest_weights[j] / j;
    inverse_s2 += lookback_stehfest_weights[j] / (j * j);
  }
  EXPECT_NEAR(inverse_s, 1.0, 1e-6);             // 1/s -> 1
  EXPECT_NEAR(inverse_s2, std::log(2.0), 1e-6);  // 1/s^2 -> t at t = ln 2 scale
}

TEST(Lookback, LognormalCaseMatchesTheContinuousClosedForms) {
  const Lognormal m{100, std::log(1.1), 0.0, 0.2, 1.0};
  EXPECT_NEAR(m.floating_call(100), 19.4103, 1e-4);
  struct Case {
    bool floating;
    int call;
    double S0, Mx, K, reference;
  } cases[] = {
      {true, 1, 100, 100, 0, m.floating_call(100)},
      {true, 1, 110, 95, 0, Lognormal{110, m.r, m.q, m.sigma, m.T}.floating_call(95)},
      {true, 0, 100, 100, 0, m.floating_put(100)},
      {true, 0, 95, 105, 0, Lognormal{95, m.r, m.q, m.sigma, m.T}.floating_put(105)},
      {false, 1, 100, 100, 110, m.fixed_call(100, 110)},
      {false, 1, 100, 105, 95, m.fixed_call(105, 95)},
      {false, 0, 100, 100, 90, m.fixed_put(100, 90)},
      {false, 0, 100, 95, 105, m.fixed_put(95, 105)},
  };
  for (const Case &c : cases) {
    const Result res = kou_lookback(m, c.floating, c.call, c.S0, c.Mx, c.K, 0.001);
    EXPECT_EQ(res.status, 0);
    EXPECT_NEAR(res.price, c.reference, 5e-4)
        << c.floating << c.call << " " << c.S0 << " " << c.Mx << " " << c.K;
  }
  // With a dividend.
  const Lognormal d{100, 0.05, 0.03, 0.3, 0.5};
  EXPECT_NEAR(kou_lookback(d, true, 1, 100, 90, 0, 0.001).price, d.floating_call(90), 1e-3);
  EXPECT_NEAR(kou_lookback(d, false, 0, 100, 100, 100, 0.001).price, d.fixed_put(100, 100), 1e-3);
}

TEST(Lookback, DeltaIsTheSlopeOfThePriceInsideTheRange) {
  const Lognormal m{100, 0.05, 0.0, 0.25, 1.0};
  const double S = 105, dS = 0.5;
  const Result mid = kou_lookback(m, false, 1, S, 120, 110, 0.001);
  const double up = kou_lookback(m, false, 1, S + dS, 120, 110, 0.001).price;
  const double down = kou_lookback(m, false, 1, S - dS, 120, 110, 0.001).price;
  EXPECT_NEAR(mid.delta, (up - down) / (2 * dS), 5e-3);
}

TEST(Lookback, FloatingAndFixedPayoffsAreRelated) {
  // max(M, max S) - S_T = (max(M, max S) - M)^+ + M - S_T, and
  // S_T - min(m, min S) = (m - min(m, min S))^+ + S_T - m.
  const double r = 0.05, T = 0.5;
  const Result put = cgmy_lookback(true, 0, 100, 110, 0);
  const Result fixed_call = cgmy_lookback(false, 1, 100, 110, 110);
  EXPECT_EQ(put.status, 0);
  EXPECT_GT(put.price, 110 * std::exp(-r * T) - 100);
  EXPECT_NEAR(put.price, fixed_call.price + 110 * std::exp(-r * T) - 100, 1e-9);
  const Result call = cgmy_lookback(true, 1, 100, 90, 0);
  const Result fixed_put = cgmy_lookback(false, 0, 100, 90, 90);
  EXPECT_NEAR(call.price, fixed_put.price + 100 - 90 * std::exp(-r * T), 1e-9);
  // A strike below the running maximum adds its discounted distance.
  const Result deep = cgmy_lookback(false, 1, 100, 110, 100);
  EXPECT_NEAR(deep.price, fixed_call.price + 10 * std::exp(-r * T), 1e-6);
}

TEST(Lookback, RefusedInputs) {
  double price = -1, delta = -1;
  const WienerHopfInputs kou{.levy = {.exponent = WhExponent::Kou,
                                      .drift = 0.05,
                                      .lambda_minus = -10,
                                      .lambda_plus = 10,
                                      .nu_plus = 0.2,
                                      .nu_minus = 0.2},
                             .grid = {.h = 0.001, .scale = 2},
                             .payoff = WhPayoff::Call,
                             .killing = 0.05,
                             .spot = 100,
                             .interest = 0.05,
                             .maturity = 1,
                             .strike = 100};
  // An exponent the lookback pricers do not step.
  WienerHopfInputs in = kou;
  in.levy.exponent = WhExponent::NormalInverseGaussian;
  in.levy.nu_plus = in.levy.nu_minus = in.levy.c_plus = in.levy.c_minus = 1;
  EXPECT_EQ(lookback_fls(in, 100, &price, &delta), UNTREATED_CASE);
  EXPECT_EQ(price, 0.0);
  // No time to maturity.
  in = kou;
  in.maturity = 0.0;
  EXPECT_EQ(lookback_fxs(in, 100, &price, &delta), UNTREATED_CASE);
  // A spot whose stencil leaves the grid: ln(S0/Mx) = 3 beyond the 2.56 of the grid.
  in = kou;
  in.spot = 2000;
  in.grid.h = 0.01;
  testing::internal::CaptureStdout();
  EXPECT_EQ(lookback_fls(in, 100, &price, &delta), COMPUTATION_FAILED);
  EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with(
      "Spot 2000 lies outside the log-price grid, which reaches from "));
  EXPECT_EQ(price, 0.0);
  EXPECT_EQ(delta, 0.0);
}

TEST(Lookback, HeavyDownwardTailIsPricedOnBothSides) {
  // Continuous-monitoring values of the floating put and call, 8.59 and
  // 16.68: the discretely monitored Fourier recursion of the same model at
  // 1000 and 4000 dates (8.5457, 8.5708; 16.6468, 16.6650), extrapolated in
  // the number of dates.
  const Result put = heavy_tail_lookback(0, 0.001, 8.0);
  const Result call = heavy_tail_lookback(1, 0.001, 8.0);
  ASSERT_EQ(put.status, 0);
  ASSERT_EQ(call.status, 0);
  EXPECT_NEAR(put.price, 8.59, 0.01 * 8.59);
  EXPECT_NEAR(call.price, 16.68, 0.01 * 16.68);
  // The supremum side needs no wide grid: the downward tail does not fold
  // onto it.
  EXPECT_NEAR(heavy_tail_lookback(0, 0.001, 2.0).price, put.price, 2e-3 * put.price);
}

// A step or a range that moves the price by over 5% against its refinement
// is refused with one that passes, and that one prices within 5% of the
// value: the heavy-tailed floating call against a fine run, and the
// lognormal case against its closed form.
TEST(Lookback, SizesThatDoNotResolveAreRefusedWithOneThatDoes) {
  const Result fine = heavy_tail_lookback(1, 0.001, 12.0);
  ASSERT_EQ(fine.status, 0);
  const Lognormal m{100, std::log(1.1), 0.0, 0.2, 1.0};
  struct Case {
    const char *what;
    bool heavy;
    double h, scale;
    const char *refusal;  // the start of the refusal, or nullptr when accepted
  } cases[] = {
      {"coarse step", true, 1.0, 12.0, "\"Space Discretization Step\" is 1; it takes at most "},
      {"narrow range", true, 0.002, 1.0, "\"Scale of logprice range\" is 1; it takes at least "},
      {"wide enough range", true, 0.002, 3.0, nullptr},
      {"coarse step, lognormal", false, 0.5, 2.0,
       "\"Space Discretization Step\" is 0.5; it takes at most "},
  };
  for (const Case &c : cases) {
    const double value = c.heavy ? fine.price : m.floating_call(100);
    auto price = [&](double h, double scale) {
      if (c.heavy) return heavy_tail_lookback(1, h, scale);
      WienerHopfInputs in{.levy = {.exponent = WhExponent::Kou,
                                   .drift = m.r - 0.5 * m.sigma * m.sigma,
                                   .lambda_minus = -10,
                                   .lambda_plus = 10,
                                   .nu_plus = m.sigma,
                                   .nu_minus = m.sigma},
                          .grid = {.h = h, .scale = scale},
                          .payoff = WhPayoff::Call,
                          .killing = m.r,
                          .spot = 100,
                          .interest = m.r,
                          .maturity = m.T,
                          .strike = 0};
      return lookback(true, in, 100);
    };
    testing::internal::CaptureStdout();
    const Result r = price(c.h, c.scale);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.refusal == nullptr) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << out;
      EXPECT_NEAR(r.price, value, 0.05 * value) << c.what;
      continue;
    }
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.what;
    EXPECT_EQ(r.price, 0.0) << c.what;
    const std::size_t at = out.find(c.refusal);
    ASSERT_NE(at, std::string::npos) << c.what << ": " << out;
    const double named = std::stod(out.substr(at + std::string(c.refusal).size()));
    const bool step = std::string(c.refusal).find("Step") != std::string::npos;
    const Result least = step ? price(named, c.scale) : price(c.h, named);
    ASSERT_EQ(least.status, 0) << c.what << " at " << named;
    EXPECT_NEAR(least.price, value, 0.05 * value) << c.what << " at " << named;
  }
}
