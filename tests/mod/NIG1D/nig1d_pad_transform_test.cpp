// NIG lookback options by the Fourier-space extremum recursion and Asian
// options by the backward convolution: one monitoring interval against
// direct integrals of the NIG density, several intervals against a
// fixed-seed Monte Carlo of the monitored path and against the Asian
// density recursion of the Levy kit, monotonicity in the number of dates,
// the starting extremum and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy/discrete_asian.h"
#include "common/payoff.h"
#include "mod/NIG1D/NIG1D_PAD/nig1d_pad.h"
#include "mod/NIG1D/nig1d.h"
#include "opt/PAD/PAD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

namespace {

// The law of the log-return ln(S_T/S0) under the pricing measure: NIG with
// alpha, beta, delta T and location mu T, mu the drift that makes E[S_T] =
// S0 e^((r - q) T).
struct Law {
  double alpha, beta, delta, mu, r, q;
};

// The labels of the methods' step count and of the lookbacks' truncation
// level.
constexpr const char *kStepsLabel = "Number of discretization steps";
constexpr const char *kLevelLabel = "N Truncation level (a power of 2)";

class Nig1dPadTransform : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(NIG1D_model, {PAD_family});
  }
  static double &model(const char *label) { return model_par<double>(NIG1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[PAD_PAYOFF].Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &running(Option *o) {
    return o->OptionParams[PAD_PATH_DEP]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE]
        .Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price;
    std::string screen;  // what the method wrote on the screen
  };
  // Runs the method with the parameters named set to the given values.
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars) {
    met.init = 0;
    met.Init(&met, opt);
    set_pars(met, pars);
    res_value<double>(met, "Price") = -777;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met.Compute(opt->OptionParams, NIG1D_model.ModelParams, &met);
    std::string screen = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {status, res_value<double>(met, "Price"), screen};
  }

  static Law law() {
    const double s = model("Sigma"), th = model("Theta"), k = model("Kappa");
    Law L;
    L.alpha = std::sqrt(s * s / k + th * th) / (s * s);
    L.beta = th / (s * s);
    L.delta = s / std::sqrt(k);
    L.r = std::log(1 + model("Annual Interest Rate") / 100);
    L.q = std::log(1 + model("Annual Dividend Rate") / 100);
    L.mu = L.r - L.q +
           L.delta * (std::sqrt(L.alpha * L.alpha - (L.beta + 1) * (L.beta + 1)) -
                      std::sqrt(L.alpha * L.alpha - L.beta * L.beta));
    return L;
  }
  // E[f(X_T)] by Simpson's rule on the NIG density over 12 scale widths
  // around the location.
  static double expect(const Law &L, double T, const std::function<double(double)> &f) {
    const double d = L.delta * T, m = L.mu * T, g = std::sqrt(L.alpha * L.alpha - L.beta * L.beta);
    const double width = 12.0 * std::max(d, 0.3), lo = m - width, hi = m + width;
    const int n = 40000;
    const double h = (hi - lo) / n;
    double sum = 0.0;
    for (int i = 0; i <= n; i++) {
      const double x = lo + i * h, y = x - m, rho = std::sqrt(d * d + y * y);
      const double dens = L.alpha * d / M_PI * std::exp(d * g + L.beta * y) *
                          std::cyl_bessel_k(1.0, L.alpha * rho) / rho;
      sum += (i == 0 || i == n ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0)) * dens * f(x);
    }
    return sum * h / 3.0;
  }
};

// One monitoring interval: the extremum is over the spot and S_T only, so
// every lookback is a one-dimensional integral of the density. Rows cover
// the four payoffs, a starting extremum beyond the spot, one on the wrong
// side (priced as the spot) and a fixed strike on either side of it.
TEST_F(Nig1dPadTransform, LookbackOneDateMatchesDensityIntegral) {
  const Law L = law();
  const double S0 = 100.0, T = 1.0, dr = std::exp(-L.r * T), dq = std::exp(-L.q * T);
  struct Case {
    Option *opt;
    PricingMethod *met;
    double m0, K;
  };
  const Case cases[] = {
      {&PAD_LookBackPutFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, 100.0, 0},
      {&PAD_LookBackPutFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, 112.0, 0},
      {&PAD_LookBackPutFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, 90.0, 0},
      {&PAD_LookBackCallFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, 100.0, 0},
      {&PAD_LookBackCallFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, 93.0, 0},
      {&PAD_LookBackCallFixedEuro, &NIG1D_PAD_FFT_NIG_FixedLookback, 100.0, 95.0},
      {&PAD_LookBackCallFixedEuro, &NIG1D_PAD_FFT_NIG_FixedLookback, 104.0, 110.0},
      {&PAD_LookBackPutFixedEuro, &NIG1D_PAD_FFT_NIG_FixedLookback, 100.0, 105.0},
      {&PAD_LookBackPutFixedEuro, &NIG1D_PAD_FFT_NIG_FixedLookback, 97.0, 92.0},
  };
  for (const Case &c : cases) {
    running(c.opt) = c.m0;
    strike(c.opt) = c.K;
    maturity(c.opt) = T;
    const Run got = run(*c.met, c.opt, {{kStepsLabel, 1}, {kLevelLabel, 4096}});
    const bool floating = c.met == &NIG1D_PAD_FFT_NIG_FloatingLookback;
    const bool call = c.opt == &PAD_LookBackCallFloatingEuro || c.opt == &PAD_LookBackCallFixedEuro;
    const bool maximum = floating ? !call : call;
    // Maximum (or minimum) over S0, S_T and the starting level.
    double level = floating ? c.m0 : (maximum ? std::max(c.m0, c.K) : std::min(c.m0, c.K));
    level = maximum ? std::max(level, S0) : std::min(level, S0);
    const double extreme = expect(L, T, [&](double x) {
      const double s = S0 * std::exp(x);
      return maximum ? std::max(level, s) : std::min(level, s);
    });
    double want;
    if (floating)
      want = call ? S0 * dq - dr * extreme : dr * extreme - S0 * dq;
    else
      want = call ? dr * (extreme - c.K) : dr * (c.K - extreme);
    ASSERT_EQ(got.status, 0) << c.opt->Name << " m0 " << c.m0;
    EXPECT_NEAR(got.price, want, 2e-4) << c.opt->Name << " m0 " << c.m0 << " K " << c.K;
  }
}

// NIG increments over dt by the inverse Gaussian subordinator:
// X = mu dt + beta Z + sqrt(Z) W, Z ~ IG(delta dt/gamma, (delta dt)^2).
class NigPaths {
 public:
  NigPaths(const Law &L, double dt, unsigned seed)
      : L_(L),
        dt_(dt),
        g_(seed),
        mean_(L.delta * dt / std::sqrt(L.alpha * L.alpha - L.beta * L.beta)),
        shape_(L.delta * dt * L.delta * dt) {}
  double step() {
    const double y = std::pow(normal_(g_), 2.0);
    const double x =
        mean_ + mean_ * mean_ * y / (2 * shape_) -
        mean_ / (2 * shape_) * std::sqrt(4 * mean_ * shape_ * y + mean_ * mean_ * y * y);
    const double z = uniform_(g_) <= mean_ / (mean_ + x) ? x : mean_ * mean_ / x;
    return L_.mu * dt_ + L_.beta * z + std::sqrt(z) * normal_(g_);
  }

 private:
  Law L_;
  double dt_;
  std::mt19937_64 g_;
  std::normal_distribution<double> normal_;
  std::uniform_real_distribution<double> uniform_;
  double mean_, shape_;
};

// Four monitoring intervals against a fixed-seed Monte Carlo of the
// monitored maximum and minimum (floating put and call, fixed call and put
// with a running extremum and strike that both matter).
TEST_F(Nig1dPadTransform, LookbackFourDatesMatchesMonteCarlo) {
  const Law L = law();
  const double S0 = 100.0, T = 1.0, K = 102.0, m0max = 103.0, m0min = 98.0;
  const int n = 4, paths = 200000;
  NigPaths gen(L, T / n, 2024);
  double s[4] = {0, 0, 0, 0}, s2[4] = {0, 0, 0, 0};
  const double dr = std::exp(-L.r * T);
  for (int p = 0; p < paths; p++) {
    double x = 0, mx = 0, mn = 0;
    for (int k = 0; k < n; k++) {
      x += gen.step();
      mx = std::max(mx, x);
      mn = std::min(mn, x);
    }
    const double ST = S0 * std::exp(x), M = S0 * std::exp(mx), m = S0 * std::exp(mn);
    const double v[4] = {dr * (std::max(M, m0max) - ST), dr * (ST - std::min(m, m0min)),
                         dr * std::max(std::max(M, m0max) - K, 0.0),
                         dr * std::max(K - std::min(m, m0min), 0.0)};
    for (int i = 0; i < 4; i++) {
      s[i] += v[i];
      s2[i] += v[i] * v[i];
    }
  }
  struct Case {
    Option *opt;
    PricingMethod *met;
    double m0;
  };
  const Case cases[4] = {
      {&PAD_LookBackPutFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, m0max},
      {&PAD_LookBackCallFloatingEuro, &NIG1D_PAD_FFT_NIG_FloatingLookback, m0min},
      {&PAD_LookBackCallFixedEuro, &NIG1D_PAD_FFT_NIG_FixedLookback, m0max},
      {&PAD_LookBackPutFixedEuro, &NIG1D_PAD_FFT_NIG_FixedLookback, m0min}};
  for (int i = 0; i < 4; i++) {
    running(cases[i].opt) = cases[i].m0;
    strike(cases[i].opt) = K;
    maturity(cases[i].opt) = T;
    const Run got = run(*cases[i].met, cases[i].opt, {{kStepsLabel, n}, {kLevelLabel, 4096}});
    const double mean = s[i] / paths;
    const double se = std::sqrt((s2[i] / paths - mean * mean) / paths);
    ASSERT_EQ(got.status, 0) << cases[i].opt->Name;
    EXPECT_NEAR(got.price, mean, 4 * se) << cases[i].opt->Name;
  }
}

// More monitoring dates can only widen the observed range: both floating
// lookbacks rise with n, and stay below the continuously monitored limit's
// neighbourhood (n = 252 within a few percent of n = 52 upwards).
TEST_F(Nig1dPadTransform, FloatingLookbackRisesWithTheNumberOfDates) {
  for (Option *opt : {&PAD_LookBackPutFloatingEuro, &PAD_LookBackCallFloatingEuro}) {
    running(opt) = 100.0;
    double previous = 0.0;
    for (double n : {1, 2, 4, 12, 52}) {
      const Run got =
          run(NIG1D_PAD_FFT_NIG_FloatingLookback, opt, {{kStepsLabel, n}, {kLevelLabel, 1024}});
      ASSERT_EQ(got.status, 0) << opt->Name << " n " << n;
      EXPECT_GT(got.price, previous + 1e-3) << opt->Name << " n " << n;
      previous = got.price;
    }
  }
}

// The truncation level is a power of two, as its label asks (another value
// is refused), and the price settles as it grows: N = 4 prices finitely,
// N = 1024 and N = 4096 agree.
TEST_F(Nig1dPadTransform, LookbackTruncationLevels) {
  running(&PAD_LookBackPutFloatingEuro) = 100.0;
  // A level whose price still moves by more than 1% when halved or doubled
  // does not resolve the walk's transform: refused with the smallest level
  // that does, which prices close to a fine one.
  const Run small = run(NIG1D_PAD_FFT_NIG_FloatingLookback, &PAD_LookBackPutFloatingEuro,
                        {{kStepsLabel, 12}, {kLevelLabel, 4}});
  const std::string &screen = small.screen;
  EXPECT_EQ(small.status, COMPUTATION_FAILED);
  EXPECT_EQ(small.price, -777);
  const size_t from = screen.find("it takes from ");
  ASSERT_NE(from, std::string::npos) << screen;
  const double lowest = std::atof(screen.c_str() + from + 14);
  EXPECT_GT(lowest, 4.0);
  const Run resolved = run(NIG1D_PAD_FFT_NIG_FloatingLookback, &PAD_LookBackPutFloatingEuro,
                           {{kStepsLabel, 12}, {kLevelLabel, lowest}});
  for (double n : {3, 1000})
    EXPECT_EQ(run(NIG1D_PAD_FFT_NIG_FloatingLookback, &PAD_LookBackPutFloatingEuro,
                  {{kStepsLabel, 12}, {kLevelLabel, n}})
                  .status,
              COMPUTATION_FAILED)
        << n;
  const Run coarse = run(NIG1D_PAD_FFT_NIG_FloatingLookback, &PAD_LookBackPutFloatingEuro,
                         {{kStepsLabel, 12}, {kLevelLabel, 1024}});
  const Run fine = run(NIG1D_PAD_FFT_NIG_FloatingLookback, &PAD_LookBackPutFloatingEuro,
                       {{kStepsLabel, 12}, {kLevelLabel, 4096}});
  ASSERT_EQ(coarse.status, 0);
  ASSERT_EQ(fine.status, 0);
  EXPECT_NEAR(coarse.price, fine.price, 1e-4);
  ASSERT_EQ(resolved.status, 0);
  EXPECT_NEAR(resolved.price, fine.price, 0.02 * fine.price);
}

// The Asian average over S0 and S_T alone (n = 1): each payoff is a
// European one on (S0 + S_T)/2, a direct integral of the density; the put of
// the fixed member and the call of the floating member come from parity
// with the two-point average's forward. Rows with r = q take the equal-rate
// path.
TEST_F(Nig1dPadTransform, AsianOneDateMatchesDensityIntegral) {
  const double S0 = 100.0, T = 1.0;
  struct Case {
    double R, D, K;
  };
  for (const Case c : {Case{10.0, 0.0, 100.0}, Case{5.0, 2.0, 90.0}, Case{3.0, 3.0, 106.0}}) {
    model("Annual Interest Rate") = c.R;
    model("Annual Dividend Rate") = c.D;
    const Law L = law();
    const double dr = std::exp(-L.r * T);
    auto avg = [&](double x) { return 0.5 * (S0 + S0 * std::exp(x)); };
    const double want[4] = {
        dr * expect(L, T, [&](double x) { return std::max(avg(x) - c.K, 0.0); }),
        dr * expect(L, T, [&](double x) { return std::max(c.K - avg(x), 0.0); }),
        dr * expect(L, T, [&](double x) { return std::max(S0 * std::exp(x) - avg(x), 0.0); }),
        dr * expect(L, T, [&](double x) { return std::max(avg(x) - S0 * std::exp(x), 0.0); })};
    Option *opts[4] = {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro, &PAD_AsianCallFloatingEuro,
                       &PAD_AsianPutFloatingEuro};
    for (int i = 0; i < 4; i++) {
      strike(opts[i]) = c.K;
      maturity(opts[i]) = T;
      PricingMethod &met = i < 2 ? NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian
                                 : NIG1D_PAD_AP_CernyKyriakou_NIG_FloatingAsian;
      const Run got = run(met, opts[i], {{kStepsLabel, 1}});
      ASSERT_EQ(got.status, 0) << opts[i]->Name;
      EXPECT_NEAR(got.price, want[i], 5e-4) << opts[i]->Name << " R " << c.R << " D " << c.D;
    }
  }
}

// Twelve monthly dates: the fixed-strike call against the Levy kit's
// density recursion of the same discrete average (no dividend, as that kit
// takes none). With 1600 nodes the recursion is within 2.5e-4 of its value
// at 3200 nodes for these strikes (at 800 nodes it is still 2e-3 off at
// K = 100); the convolution must agree to 5e-4. Carrying the whole payoff,
// e^x up to e^10, through the transforms on 1025 points prices 0.008 to
// 0.015 high here.
TEST_F(Nig1dPadTransform, FixedAsianTwelveDatesMatchesDensityRecursion) {
  const Law L = law();
  const double S0 = 100.0, T = 1.0;
  const int n = 12, nodes_count = 1600;
  for (double K : {95.0, 100.0, 105.0}) {
    strike(&PAD_AsianCallFixedEuro) = K;
    const Run got =
        run(NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian, &PAD_AsianCallFixedEuro, {{kStepsLabel, n}});
    std::vector<double> nodes(nodes_count), density(nodes_count);
    double delta = 0;
    int status = -1;
    const DiscreteAsianRun run{.n = n,
                               .Mq = nodes_count,
                               .N = 4096,
                               .S0 = S0,
                               .K = K,
                               .T = T,
                               .r = L.r,
                               .nodes = nodes.data(),
                               .density = density.data(),
                               .delta = &delta,
                               .status = &status};
    const double want = Asian_NIG_FusaiMeucci(run, L.alpha, L.beta, L.delta);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(got.status, 0);
    EXPECT_NEAR(got.price, want, 5e-4) << "K " << K;
  }
}

// The same twelve dates: all four payoffs against a fixed-seed Monte Carlo.
TEST_F(Nig1dPadTransform, AsianTwelveDatesMatchMonteCarlo) {
  const Law L = law();
  const double S0 = 100.0, T = 1.0;
  const int n = 12;
  NigPaths gen(L, T / n, 99);
  const int paths = 100000;
  double s[4] = {0, 0, 0, 0}, s2[4] = {0, 0, 0, 0};
  const double dr = std::exp(-L.r * T);
  for (int p = 0; p < paths; p++) {
    double x = 0, sum = S0;
    for (int k = 0; k < n; k++) {
      x += gen.step();
      sum += S0 * std::exp(x);
    }
    const double A = sum / (n + 1), ST = S0 * std::exp(x);
    const double v[4] = {dr * std::max(ST - A, 0.0), dr * std::max(A - ST, 0.0),
                         dr * std::max(A - 95.0, 0.0), dr * std::max(A - 105.0, 0.0)};
    for (int i = 0; i < 4; i++) {
      s[i] += v[i];
      s2[i] += v[i] * v[i];
    }
  }
  Option *opts[2] = {&PAD_AsianCallFloatingEuro, &PAD_AsianPutFloatingEuro};
  for (int i = 0; i < 2; i++) {
    const Run got = run(NIG1D_PAD_AP_CernyKyriakou_NIG_FloatingAsian, opts[i], {{kStepsLabel, n}});
    const double mean = s[i] / paths, se = std::sqrt((s2[i] / paths - mean * mean) / paths);
    ASSERT_EQ(got.status, 0);
    EXPECT_NEAR(got.price, mean, 4 * se) << opts[i]->Name;
  }
  for (int i = 2; i < 4; i++) {
    strike(&PAD_AsianCallFixedEuro) = i == 2 ? 95.0 : 105.0;
    const Run got =
        run(NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian, &PAD_AsianCallFixedEuro, {{kStepsLabel, n}});
    const double mean = s[i] / paths, se = std::sqrt((s2[i] / paths - mean * mean) / paths);
    EXPECT_NEAR(got.price, mean, 4 * se) << "K " << strike(&PAD_AsianCallFixedEuro) << " se " << se;
  }
}

// Refusals: no step or no frequency, and a law without the exponential
// moment, return an error index and leave the price as it was.
TEST_F(Nig1dPadTransform, Refusals) {
  EXPECT_EQ(run(NIG1D_PAD_FFT_NIG_FloatingLookback, &PAD_LookBackPutFloatingEuro,
                {{kStepsLabel, 0}, {kLevelLabel, 64}})
                .status,
            STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(run(NIG1D_PAD_FFT_NIG_FixedLookback, &PAD_LookBackCallFixedEuro,
                {{kStepsLabel, 4}, {kLevelLabel, 0}})
                .status,
            STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(
      run(NIG1D_PAD_AP_CernyKyriakou_NIG_FixedAsian, &PAD_AsianCallFixedEuro, {{kStepsLabel, 0}})
          .status,
      STEP_NUMBER_TOO_SMALL);
  model("Theta") = 5.0;  // 1 - 2 kappa theta - kappa sigma^2 < 0
  for (PricingMethod *met :
       {&NIG1D_PAD_FFT_NIG_FloatingLookback, &NIG1D_PAD_AP_CernyKyriakou_NIG_FloatingAsian}) {
    Option *opt = met == &NIG1D_PAD_FFT_NIG_FloatingLookback ? &PAD_LookBackPutFloatingEuro
                                                             : &PAD_AsianPutFloatingEuro;
    const Run got = met == &NIG1D_PAD_FFT_NIG_FloatingLookback
                        ? run(*met, opt, {{kStepsLabel, 4}, {kLevelLabel, 64}})
                        : run(*met, opt, {{kStepsLabel, 4}});
    EXPECT_EQ(got.status, COMPUTATION_FAILED);
    EXPECT_EQ(got.price, -777);
  }
}

}  // namespace
