// Swing pricer against the fast Wiener-Hopf American put and in its limit
// cases; value at risk by FFT against a Gil-Pelaez inversion of the same
// characteristic function; the bracketing searches.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "common/error_msg.h"
#include "common/math/fourier/var_fft.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/levy_exponents.h"
#include "common/math/wiener_hopf/swing.h"
#include "kova/kova_vector.h"

namespace {

using cx = std::complex<double>;

// CGMY (C 1, G 5, M 10, Y 0.5), r 5%, T 0.5, as its methods pass it.
struct Cgmy {
  double C = 1, G = 5, M = 10, Y = 0.5, r = 0.05, q = 0.0, T = 0.5;
  double c() const { return C * std::tgamma(-Y); }
  double mu() const {
    return r - q -
           c() * (std::pow(M - 1, Y) - std::pow(M, Y) + std::pow(G + 1, Y) - std::pow(G, Y));
  }
  // Exponent of E exp(z X_1) without drift.
  double kappa(double z) const {
    return c() * (std::pow(M - z, Y) - std::pow(M, Y) + std::pow(G + z, Y) - std::pow(G, Y));
  }
  cx log_cf(double u, double tau, double drift) const {  // log E exp(i u X_tau)
    const cx iu(0, u);
    return tau * (iu * drift + c() * (std::pow(M - iu, Y) - std::pow(M, Y) + std::pow(G + iu, Y) -
                                      std::pow(G, Y)));
  }
};

struct Result {
  long status;
  double price, delta;
};

Result cgmy_swing(const Cgmy &m, int nr, long steps, double S0, double refraction, double h = 0.002,
                  double scale = 1.0) {
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::TemperedStable,
                                     .drift = m.mu(),
                                     .lambda_minus = -m.M,
                                     .lambda_plus = m.G,
                                     .nu_plus = m.Y,
                                     .nu_minus = m.Y,
                                     .c_plus = m.c(),
                                     .c_minus = m.c()},
                            .grid = {.steps = static_cast<int>(steps), .h = h, .scale = scale},
                            .payoff = WhPayoff::Put,
                            .killing = m.r,
                            .omega = 0.0,
                            .spot = S0,
                            .interest = m.r,
                            .dividend = m.q,
                            .maturity = m.T,
                            .strike = 100};
  Result res{0, -1, -1};
  res.status = swing(in, nr, refraction, &res.price, &res.delta);
  return res;
}

}  // namespace

TEST(Swing, OneRightIsTheFastWienerHopfAmericanPut) {
  const Cgmy m;
  const double omega = 2.0;  // the down side's damping (M > 2)
  const double killing = m.r - m.kappa(omega);
  for (double S0 : {90.0, 100.0, 110.0}) {
    const Result sw = cgmy_swing(m, 1, 200, S0, 0.1);
    double price = -1, delta = -1;
    const WienerHopfInputs in{.levy = {.exponent = WhExponent::TemperedStable,
                                       .drift = m.mu(),
                                       .lambda_minus = -m.M,
                                       .lambda_plus = m.G,
                                       .nu_plus = m.Y,
                                       .nu_minus = m.Y,
                                       .c_plus = m.c(),
                                       .c_minus = m.c()},
                              .grid = {.steps = 200, .h = 0.002, .scale = 1.0},
                              .payoff = WhPayoff::Put,
                              .killing = killing,
                              .omega = omega,
                              .spot = S0,
                              .interest = m.r,
                              .dividend = m.q,
                              .maturity = m.T,
                              .strike = 100};
    ASSERT_EQ(fastwienerhopfamerican(in, &price, &delta), 0);
    EXPECT_EQ(sw.status, 0);
    EXPECT_NEAR(sw.price, price, 2e-2) << S0;
    EXPECT_NEAR(sw.delta, delta, 2e-2) << S0;
  }
}

TEST(Swing, RightsAndRefraction) {
  const Cgmy m;
  const long steps = 100;
  const double dt = m.T / steps;
  const double one = cgmy_swing(m, 1, steps, 100, 0.1).price;
  const double two = cgmy_swing(m, 2, steps, 100, 0.1).price;
  EXPECT_GT(two, one);
  EXPECT_LT(two, 2 * one);
  // Without refraction both rights go at the same instant: twice one right.
  const double together = cgmy_swing(m, 2, steps, 100, 0.0).price;
  EXPECT_NEAR(together, 2 * one, 2e-2 * one);
  // A period shorter than a step is one step back: the same price. (To the
  // last bits only: the compiler may fold the model's constants, tgamma and
  // pow, at one call and leave them to the library at another.)
  EXPECT_NEAR(cgmy_swing(m, 2, steps, 100, 0.5 * dt).price, together, 1e-12 * together);
  EXPECT_NEAR(cgmy_swing(m, 2, steps, 100, dt).price, together, 1e-12 * together);
  // A period of the whole life or more leaves one usable right.
  EXPECT_NEAR(cgmy_swing(m, 3, steps, 100, 2 * m.T).price, one, 1e-12 * one);
  EXPECT_LT(cgmy_swing(m, 2, steps, 100, 0.9 * m.T).price, two);
}

TEST(Swing, SpotOffTheGridAndRefusedInputs) {
  const Cgmy m;
  for (int nr : {1, 3}) {
    testing::internal::CaptureStdout();
    const Result low = cgmy_swing(m, nr, 10, 50, 0.1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("Spot 50 lies outside the log-price grid")) << out;
    EXPECT_EQ(low.status, COMPUTATION_FAILED);
    EXPECT_EQ(low.price, 0.0);
    EXPECT_EQ(low.delta, 0.0);
  }
  EXPECT_EQ(cgmy_swing(m, 0, 10, 100, 0.1).status, STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(cgmy_swing(m, 1, 0, 100, 0.1).status, STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(cgmy_swing(m, 1, 10, 100, 0.1, 0.0).status, UNTREATED_CASE);
  double price = -1, delta = -1;
  const WienerHopfInputs unknown{.levy = {.exponent = static_cast<WhExponent>(6),
                                          .lambda_minus = -10,
                                          .lambda_plus = 5,
                                          .nu_plus = 0.5,
                                          .nu_minus = 0.5,
                                          .c_plus = 1,
                                          .c_minus = 1},
                                 .grid = {.steps = 10, .h = 0.01, .scale = 1},
                                 .payoff = WhPayoff::Put,
                                 .killing = 0.05,
                                 .spot = 100,
                                 .maturity = 1,
                                 .strike = 100};
  EXPECT_EQ(swing(unknown, 1, 0.1, &price, &delta), UNTREATED_CASE);
  EXPECT_EQ(price, 0.0);
}

// Sizes that leave over 5% of the price to the grid are refused with one
// that passes, and that one prices within 5% of a run at finer sizes: the
// heavy-tailed law of the CGMY model's defaults (the lower tail decays like
// e^(-0.0765 |x|)) over a year, and a light-tailed one over half a year;
// one right (the rule is the same for more).
TEST(Swing, SizesThatDoNotResolveAreRefusedWithOneThatDoes) {
  Cgmy heavy;
  heavy.C = 0.0244, heavy.G = 0.0765, heavy.M = 7.5515, heavy.Y = 1.2945;
  heavy.r = std::log(1.1), heavy.T = 1.0;
  const Cgmy light;
  struct Case {
    const char *what;
    const Cgmy &m;
    long steps;
    double h, scale;
    const char *param;  // the size refused, or nullptr when accepted
    long steps_fine;
    double h_fine, scale_fine;
  };
  const Case cases[] = {
      // One doubling of the range moves the heavy law's price by 7%.
      {"narrow range", heavy, 50, 0.004, 1.0, "\"Scale parameter\" is 1; it takes more than ", 50,
       0.004, 7.0},
      {"wide enough range", heavy, 50, 0.004, 3.0, nullptr, 50, 0.004, 7.0},
      {"coarse step", light, 50, 0.1, 1.0,
       "\"Space Discretization Step\" is 0.1; it takes at most ", 50, 0.0025, 1.0},
      {"too wide a grid", light, 50, 0.5, 1.0,
       "\"Space Discretization Step\" is 0.5; it takes at most 0.1562", 50, 0.002, 1.0},
      {"few dates", heavy, 4, 0.004, 7.0, "\"TimeStepNumber\" is 4; it takes from ", 200, 0.004,
       7.0},
      {"few dates, light law", light, 2, 0.004, 1.0, "\"TimeStepNumber\" is 2; it takes from ", 200,
       0.004, 1.0},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStdout();
    const Result r = cgmy_swing(c.m, 1, c.steps, 100, 0.1, c.h, c.scale);
    const std::string out = testing::internal::GetCapturedStdout();
    const Result fine = cgmy_swing(c.m, 1, c.steps_fine, 100, 0.1, c.h_fine, c.scale_fine);
    ASSERT_EQ(fine.status, 0) << c.what;
    if (c.param == nullptr) {
      EXPECT_EQ(r.status, 0) << c.what << out;
      EXPECT_NEAR(r.price, fine.price, 0.05 * fine.price) << c.what;
      continue;
    }
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << c.what;
    EXPECT_EQ(r.price, 0.0) << c.what;
    const std::size_t at = out.find(c.param);
    ASSERT_NE(at, std::string::npos) << c.what << ": " << out;
    SCOPED_TRACE(out);
    // The size named passes and prices within 5% of the finer run.
    if (std::string(c.what) == "too wide a grid") continue;
    const double named = std::stod(out.substr(at + std::string(c.param).size()));
    const bool count = std::string(c.param).find("TimeStepNumber") != std::string::npos;
    const bool step = std::string(c.param).find("Step\" is") != std::string::npos;
    const Result least = cgmy_swing(c.m, 1, count ? static_cast<long>(named) : c.steps, 100, 0.1,
                                    step ? named : c.h, count || step ? c.scale : named + 1e-9);
    ASSERT_EQ(least.status, 0) << c.what << " at " << named;
    EXPECT_NEAR(least.price, fine.price, 0.05 * fine.price) << c.what << " at " << named;
  }
}

TEST(Froot, BracketsInIncreasingAndDecreasingVectors) {
  KovaVect *v = kova_vect_create_from_zero(4);
  KovaVect *w = kova_vect_create_from_zero(4);
  for (int i = 0; i < 4; ++i) {
    v->array[i] = i + 1;
    w->array[i] = 4 - i;
  }
  struct Case {
    double y;
    long lo, hi;
  } up[] = {{2.5, 1, 2}, {1, 0, 0}, {9, 3, 4}, {2, 0, 1}, {0.5, 0, 0}},
    down[] = {{2.5, 1, 2}, {4, 0, 0}, {0, 3, 4}, {3, 0, 1}};
  long lo = -1, hi = -1;
  for (const Case &c : up) {
    EXPECT_EQ(froot(4, v, &lo, &hi, c.y), 1);
    EXPECT_EQ(lo, c.lo) << c.y;
    EXPECT_EQ(hi, c.hi) << c.y;
  }
  for (const Case &c : down) {
    EXPECT_EQ(frootm(4, w, &lo, &hi, c.y), 1);
    EXPECT_EQ(lo, c.lo) << c.y;
    EXPECT_EQ(hi, c.hi) << c.y;
  }
  EXPECT_EQ(froot(5, v, &lo, &hi, 2.0), 0);  // longer than the vector
  EXPECT_EQ(froot(0, v, &lo, &hi, 2.0), 0);
  kova_vect_free(&v);
  kova_vect_free(&w);
}

namespace {

// A tempered stable log-return over one year (lambda -10 and 5, orders 0.5,
// weights c), spot 100, level 90, spacing 0.001, scale 2.
WienerHopfInputs var_inputs(double c) {
  return {.levy = {.lambda_minus = -10,
                   .lambda_plus = 5,
                   .nu_plus = 0.5,
                   .nu_minus = 0.5,
                   .c_plus = c,
                   .c_minus = c},
          .grid = {.h = 0.001, .scale = 2},
          .spot = 100,
          .maturity = 1.0,
          .strike = 90};
}

}  // namespace

TEST(VarFft, SurePriceGivesTheSpotForBothFigures) {
  double var = -1, cte = -1;
  EXPECT_EQ(var_fft(var_inputs(0.0), 0.05, &var, &cte), 0);
  EXPECT_NEAR(var, 10.0, 1e-9);
  EXPECT_NEAR(cte, 10.0, 1e-9);
}

// A light-tailed law on a centred window, and the CGMY model's own defaults,
// whose lower tail decays slowly (G 0.0765): a window centred on 0 leaves
// part of that tail outside, which wraps around to the top of the window
// and shifts the quantile and swamps the tail expectation there.
TEST(VarFft, QuantileAndTailMeanMatchAGilPelaezInversion) {
  struct Case {
    const char *what;
    Cgmy m;
    double tau, drift, h, scale, alpha, cte_tol;
  };
  Cgmy heavy;
  heavy.C = 0.0244;
  heavy.G = 0.0765;
  heavy.M = 7.5515;
  heavy.Y = 1.2945;
  const Case cases[] = {
      {"light tails", Cgmy{}, 0.1, 0.05, 0.001, 2, 0.05, 1e-2},
      {"slow lower tail", heavy, 1.0, 0.0, 0.001, 12, 0.95, 0.05},
  };
  const double S0 = 100, K = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Cgmy &m = c.m;
    const double tau = c.tau, drift = c.drift;
    // P(X <= x) and E[e^X; X > x]/E[e^X] by Gil-Pelaez under the measure and
    // under the share measure.
    auto tail_cdf = [&](double x, bool share) {
      const double norm =
          share ? std::exp(m.log_cf(0, tau, drift).real() + tau * (m.kappa(1.0) + drift)) : 1.0;
      double sum = 0;
      const double du = 0.02;
      for (int k = 1; k <= 50000; ++k) {
        const double u = (k - 0.5) * du;
        cx phi;
        if (share) {
          const cx iu(0, u);
          const cx z = iu + 1.0;
          phi =
              std::exp(tau * (z * drift + m.c() * (std::pow(m.M - z, m.Y) - std::pow(m.M, m.Y) +
                                                   std::pow(m.G + z, m.Y) - std::pow(m.G, m.Y)))) /
              norm;
        } else {
          phi = std::exp(m.log_cf(u, tau, drift));
        }
        sum += (std::exp(cx(0, -u * x)) * phi).imag() / u;
      }
      return 0.5 - sum * du / M_PI;
    };
    double lo = -2, hi = 2;
    for (int i = 0; i < 40; ++i) {
      const double mid = 0.5 * (lo + hi);
      (tail_cdf(mid, false) < c.alpha ? lo : hi) = mid;
    }
    const double x_alpha = 0.5 * (lo + hi);
    const double mean_share = std::exp(tau * (m.kappa(1.0) + drift));
    const double cte_ref = S0 * mean_share * (1 - tail_cdf(x_alpha, true)) / (1 - c.alpha) - K;

    double var = -1, cte = -1;
    const WienerHopfInputs in{.levy = {.drift = drift,
                                       .lambda_minus = -m.M,
                                       .lambda_plus = m.G,
                                       .nu_plus = m.Y,
                                       .nu_minus = m.Y,
                                       .c_plus = m.c(),
                                       .c_minus = m.c()},
                              .grid = {.h = c.h, .scale = c.scale},
                              .spot = S0,
                              .maturity = tau,
                              .strike = K};
    EXPECT_EQ(var_fft(in, c.alpha, &var, &cte), 0);
    EXPECT_NEAR(var, S0 * std::exp(x_alpha) - K, S0 * 2 * c.h);
    EXPECT_NEAR(cte, cte_ref, c.cte_tol);
    EXPECT_LT(var, cte);
  }
}

TEST(VarFft, RefusedLevels) {
  double var = -1, cte = -1;
  for (double alpha : {0.0, 1.0, -0.5, std::nan("")}) {
    EXPECT_EQ(var_fft(var_inputs(1.0), alpha, &var, &cte), UNTREATED_CASE);
    EXPECT_EQ(var, 0.0);
    EXPECT_EQ(cte, 0.0);
  }
}

// The grid bounds come from the law's standard deviation over the horizon:
// the closed form C Gamma(2 - Y) (M^(Y-2) + G^(Y-2)) tau of CGMY; the
// method's defaults (step 1e-4, scale 12) pass, and at the bounds the value
// at risk stays within 5% of a fine grid's at two horizons and weights.
TEST(VarFft, GridBoundsResolveTheLawAtTwoHorizons) {
  struct Case {
    double C, tau;
  };
  const double G = 0.0765, M = 7.5515, Y = 1.2945;
  for (const Case &c : {Case{0.0244, 1.0}, Case{0.0244, 0.25}, Case{0.1, 3.0}}) {
    SCOPED_TRACE(c.tau);
    const double cg = c.C * std::tgamma(-Y);
    WienerHopfInputs in{.levy = wh_cgmy_exponent(0.0, G, M, Y, cg),
                        .grid = {.h = 5e-5, .scale = 12},
                        .spot = 100,
                        .maturity = c.tau,
                        .strike = 100};
    const double sd =
        std::sqrt(c.C * std::tgamma(2 - Y) * (std::pow(M, Y - 2) + std::pow(G, Y - 2)) * c.tau);
    EXPECT_NEAR(var_fft_log_return_sd(in), sd, 1e-12 * sd);
    if (c.C == 0.0244 && c.tau == 1.0) {
      EXPECT_GE(var_fft_largest_step(in), 1e-4);
      EXPECT_LE(var_fft_smallest_scale(in), 12.0);
    }
    double fine = 0, cte = 0;
    ASSERT_EQ(var_fft(in, 0.95, &fine, &cte), 0);
    WienerHopfInputs coarse = in;
    coarse.grid.h = var_fft_largest_step(in);
    double var = 0;
    ASSERT_EQ(var_fft(coarse, 0.95, &var, &cte), 0);
    EXPECT_NEAR(var, fine, 0.05 * std::fabs(fine));
    WienerHopfInputs narrow = in;
    narrow.grid.h = 1e-4;
    narrow.grid.scale = var_fft_smallest_scale(in);
    ASSERT_EQ(var_fft(narrow, 0.95, &var, &cte), 0);
    EXPECT_NEAR(var, fine, 0.05 * std::fabs(fine));
  }
}
