// Heston volatility products: the method table and the option and mixing
// checks; the variance-swap methods against the closed form, each other and
// the exact moments of the sampled returns;
// the volatility swap and the realised-variance options against a
// simulation of the integrated variance; the timer call against its
// Black-Scholes value without rates; the stratified variance swap against
// the closed form, its standard error against the scatter over generators.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "mod/HES1D/HES1D_VOL/hes1d_vol.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Pricing *pricings_e[];

namespace {

// The results of the variance and volatility swaps.
constexpr const char *kFairStrike = "Fair strike for variance swap";
constexpr const char *kSwapPrice = "Price in 10000 variance points";
constexpr const char *kVolFairStrike = "Fair strike in annual volatility points";

class Hes1dVol : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(HES1D_model, {VOL_family});
    reset_methods(HES1D_VOL_methods, &VOL_VarianceSwap);
  }
  static double &model(const char *label) { return par_value<double>(HES1D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[VOL_PAYOFF].Vvalue.V_NUMFUNC_1->Par[VOL_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[VOL_MATURITY].Vvalue.V_DOUBLE; }
  static double &budget(Option *o) { return o->OptionParams[VOL_VARIANCE_BUDGET].Vvalue.V_DOUBLE; }
  struct Params {
    double r, q, V0, kappa, theta, sigma, rho;  // continuous rates
  };
  static void set_model(const Params &p) {
    model("Annual Interest Rate") = 100 * std::expm1(p.r);
    model("Annual Dividend Rate") = 100 * std::expm1(p.q);
    model("Current Variance") = p.V0;
    model("Mean Reversion") = p.kappa;
    model("Long-Run Variance") = p.theta;
    model("Volatility of Variance") = p.sigma;
    model("Rho") = p.rho;
  }
  // The results of a run by their labels.
  struct Run {
    int status;
    std::map<std::string, double> res;
    std::string out;
    double get(const char *label) const {
      const auto it = res.find(label);
      if (it == res.end()) throw std::out_of_range(std::string("no result ") + label);
      return it->second;
    }
  };
  static Run run(PricingMethod &met, Option *o) {
    mark_results(met);
    testing::internal::CaptureStdout();
    Run r{met.Compute(o->OptionParams, HES1D_model.ModelParams, &met), {}, ""};
    r.out = testing::internal::GetCapturedStdout();
    for (VAR &v : res_entries(met)) r.res[v.Vname] = v.Vvalue.V_DOUBLE;
    return r;
  }
  // A result of a run that must succeed.
  static double value(PricingMethod &met, Option *o, const char *label) {
    const Run r = run(met, o);
    EXPECT_EQ(r.status, 0) << met.Name << ": " << r.out;
    return r.get(label);
  }
  static double cf_fair() {
    return value(HES1D_VOL_CF_HES_VARIANCESWAP, &VOL_VarianceSwap, kFairStrike);
  }
};

// Integrated variance over [0, T] along n paths of the variance (Euler
// steps with full truncation, trapezoidal integral), from a fixed seed.
std::vector<double> integrated_variance(double V0, double kappa, double theta, double sigma,
                                        double T, int steps, int n) {
  std::mt19937_64 gen(12345);
  std::normal_distribution<double> z;
  const double dt = T / steps, sdt = std::sqrt(dt);
  std::vector<double> I(n);
  for (int p = 0; p < n; p++) {
    double V = V0, sum = 0;
    for (int s = 0; s < steps; s++) {
      const double Vp = std::fmax(V, 0.0);
      const double next = V + kappa * (theta - Vp) * dt + sigma * std::sqrt(Vp) * sdt * z(gen);
      sum += (Vp + std::fmax(next, 0.0)) / 2 * dt;
      V = next;
    }
    I[p] = sum;
  }
  return I;
}

struct Stats {
  double mean, se;
};
// Exact fair variance, in variance points, of a swap on N sampled returns
// over [0, T]: the mean of the sum of squared returns divided by T. Log
// returns: the moments of order two of (X, V) over one period solve a
// linear system (the generator maps polynomials of degree two into
// themselves), started from the variance's moments at the period's start.
// Simple returns: E[(e^X - 1)^2] = E[e^(2X)] - 2 e^(mu d) + 1, with
// E[e^(2X) | V] = e^(a + b V) from its Riccati equations and the
// square-root process's moment-generating function at the period's start.
// Both integrate their equations by fine Runge-Kutta steps.
struct Hes {
  double r, q, V0, kappa, theta, sigma, rho;
};
template <size_t n, class D>
void rk4(std::array<double, n> &y, double h, int steps, D deriv) {
  for (int s = 0; s < steps; s++) {
    std::array<double, n> k1, k2, k3, k4, t;
    deriv(y, k1);
    for (size_t i = 0; i < n; i++) t[i] = y[i] + h / 2 * k1[i];
    deriv(t, k2);
    for (size_t i = 0; i < n; i++) t[i] = y[i] + h / 2 * k2[i];
    deriv(t, k3);
    for (size_t i = 0; i < n; i++) t[i] = y[i] + h * k3[i];
    deriv(t, k4);
    for (size_t i = 0; i < n; i++) y[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
}
double sampled_fair_variance(const Hes &p, double T, int N, bool log_returns) {
  const double d = T / N, mu = p.r - p.q, k = p.kappa, th = p.theta, s = p.sigma;
  const int sub = 400;
  double sum = 0;
  if (log_returns) {
    for (int i = 0; i < N; i++) {
      const double e = std::exp(-k * i * d);
      const double m1 = th + (p.V0 - th) * e;
      const double var = p.V0 * s * s * e * (1 - e) / k + th * s * s * (1 - e) * (1 - e) / (2 * k);
      // (E V, E X, E V^2, E XV, E X^2)
      std::array<double, 5> y = {m1, 0, var + m1 * m1, 0, 0};
      rk4(y, d / sub, sub, [&](const std::array<double, 5> &m, std::array<double, 5> &dm) {
        dm[0] = k * th - k * m[0];
        dm[1] = mu - m[0] / 2;
        dm[2] = (2 * k * th + s * s) * m[0] - 2 * k * m[2];
        dm[3] = (mu + p.rho * s) * m[0] - m[2] / 2 + k * th * m[1] - k * m[3];
        dm[4] = 2 * mu * m[1] - m[3] + m[0];
      });
      sum += y[4];
    }
  } else {
    std::array<double, 2> ab = {0, 0};
    rk4(ab, d / sub, sub, [&](const std::array<double, 2> &y, std::array<double, 2> &dy) {
      dy[0] = 2 * mu + k * th * y[1];
      dy[1] = 1 + (2 * p.rho * s - k) * y[1] + s * s / 2 * y[1] * y[1];
    });
    for (int i = 0; i < N; i++) {
      const double e = std::exp(-k * i * d), c = s * s * (1 - e) / (4 * k);
      const double mgf = std::pow(1 - 2 * ab[1] * c, -2 * k * th / (s * s)) *
                         std::exp(ab[1] * p.V0 * e / (1 - 2 * ab[1] * c));
      sum += std::exp(ab[0]) * mgf - 2 * std::exp(mu * d) + 1;
    }
  }
  return sum / T * 1e4;
}

template <class F>
Stats stats(const std::vector<double> &I, F f) {
  double s = 0, s2 = 0;
  for (double x : I) {
    const double y = f(x);
    s += y;
    s2 += y * y;
  }
  const double n = static_cast<double>(I.size()), m = s / n;
  return {m, std::sqrt((s2 / n - m * m) / n)};
}

TEST_F(Hes1dVol, PricingIsListedWithItsMethods) {
  const char *names[] = {"AP_HES_VS_ZHOU",         "AP_HES_REALVAR",
                         "CF_HES_VARIANCESWAP",    "AP_HES_CHIARELLAVARIANCESWAP",
                         "AP_HES_VARIANCESWAP",    "AP_HES_VOLATILITYSWAP",
                         "AP_HES_VOLATILITYSWAP2", "MC_Timer",
                         "MC_HES_VARIANCESWAP"};
  for (const char *name : names) EXPECT_NE(find_method(HES1D_VOL_methods, name), nullptr) << name;
  EXPECT_NE(find_pricing(pricings_e, "HES1D_VOL"), nullptr);
}

TEST_F(Hes1dVol, EachMethodAcceptsOnlyItsOptions) {
  struct Case {
    PricingMethod *met;
    std::vector<std::string> accepted;
  };
  const std::vector<std::string> swap = {"VarianceSwap"};
  const Case cases[] = {
      {&HES1D_VOL_AP_HES_VS_ZHOU, swap},
      {&HES1D_VOL_AP_HES_REALVAR, {"CallRealVarEuro", "PutRealVarEuro"}},
      {&HES1D_VOL_CF_HES_VARIANCESWAP, swap},
      {&HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP, swap},
      {&HES1D_VOL_AP_HES_VARIANCESWAP, swap},
      {&HES1D_VOL_AP_HES_VOLATILITYSWAP, {"VolatilitySwap"}},
      {&HES1D_VOL_AP_HES_VOLATILITYSWAP2, {"VolatilitySwap"}},
      {&HES1D_VOL_MC_Timer, {"Timer"}},
      {&HES1D_VOL_MC_HES_VARIANCESWAP, swap},
  };
  for (const Case &c : cases)
    for (Option **o = VOL_family; *o != nullptr; o++) {
      bool accepted = false;
      for (const std::string &name : c.accepted) accepted = accepted || name == (*o)->Name;
      EXPECT_EQ(c.met->ChkOpt(*o, &HES1D_model) == 0, accepted)
          << c.met->Name << " on " << (*o)->Name;
    }
}

TEST_F(Hes1dVol, MixingCheckRefusesADatedOptionAtOrAfterMaturityButNotTheTimer) {
  model("Current Date") = 2;
  for (Option *o : {&VOL_VarianceSwap, &VOL_VolatilitySwap, &VOL_CallRealVarEuro,
                    &VOL_PutRealVarEuro, &VOL_Timer}) {
    const bool dated = o != &VOL_Timer;
    for (double T : {1.0, 2.0, 3.0}) {
      maturity(o) = T;
      testing::internal::CaptureStdout();
      const int status = HES1D_VOL_ChkMix(o, &HES1D_model);
      const std::string out = testing::internal::GetCapturedStdout();
      const bool refused = dated && T <= 2;
      EXPECT_EQ(status, refused ? 1 : 0) << o->Name << " maturity " << T;
      EXPECT_EQ(out, refused ? "Current date greater than maturity!\n" : "") << o->Name;
    }
  }
}

TEST_F(Hes1dVol, ClosedFormFairStrikeIsTheMeanOfTheAverageVariance) {
  // With V0 = theta the expected average variance is theta for any kappa
  // and maturity.
  for (double kappa : {0.5, 2.0, 7.0})
    for (double T : {0.25, 1.0, 5.0}) {
      set_model({0.05, 0, 0.01, kappa, 0.01, 0.2, -0.5});
      maturity(&VOL_VarianceSwap) = T;
      EXPECT_NEAR(cf_fair(), 100.0, 1e-9) << kappa << " " << T;
    }
  // Otherwise the time average of theta + (V0 - theta) e^(-kappa t), here
  // by the midpoint rule; the price is discounted.
  set_model({0.05, 0, 0.09, 1.5, 0.04, 0.3, -0.5});
  maturity(&VOL_VarianceSwap) = 2;
  strike(&VOL_VarianceSwap) = 15;
  double avg = 0;
  const int n = 20000;
  for (int i = 0; i < n; i++) avg += 0.04 + 0.05 * std::exp(-1.5 * 2 * (i + 0.5) / n);
  avg /= n;
  const Run r = run(HES1D_VOL_CF_HES_VARIANCESWAP, &VOL_VarianceSwap);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.get(kFairStrike), avg * 1e4, 1e-4);
  EXPECT_NEAR(r.get(kSwapPrice), (avg * 1e4 - 225) * std::exp(-0.05 * 2), 1e-4);
}

TEST_F(Hes1dVol, DiscreteVarianceSwapsApproachTheClosedForm) {
  // Without rates the 252 daily simple returns and the finely sampled log
  // returns differ from the continuous swap by terms of the sampling step.
  set_model({0, 0, 0.06, 3, 0.04, 0.4, -0.7});
  maturity(&VOL_VarianceSwap) = 1;
  strike(&VOL_VarianceSwap) = 20;
  const double cf = cf_fair();
  const Run zhou = run(HES1D_VOL_AP_HES_VS_ZHOU, &VOL_VarianceSwap);
  ASSERT_EQ(zhou.status, 0);
  EXPECT_NEAR(zhou.get(kFairStrike), cf, 0.002 * cf);
  EXPECT_DOUBLE_EQ(zhou.get(kSwapPrice), zhou.get(kFairStrike) - 400);

  // The sampled swap converges to the continuous one as the number of
  // samplings grows.
  PricingMethod &ch = HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP;
  const double cf_price = value(HES1D_VOL_CF_HES_VARIANCESWAP, &VOL_VarianceSwap, kSwapPrice);
  double last = 1e300;
  for (int N : {4, 40, 400}) {
    par_value<int>(ch, "Numbero of Sampling Steps") = N;
    const double gap = std::fabs(value(ch, &VOL_VarianceSwap, kSwapPrice) - cf_price);
    EXPECT_LT(gap, last) << N;
    last = gap;
  }
  EXPECT_LT(last, 0.01 * cf);
}

TEST_F(Hes1dVol, CosineExpansionAtItsDefaultsPricesTheContinuousSwap) {
  // The option is the continuously sampled swap, worth 0 at the defaults
  // (fair variance 100 points at the volatility strike 10); ten samplings
  // would leave the squared drift of 0.1-year log returns, 7 points.
  EXPECT_NEAR(value(HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP, &VOL_VarianceSwap, kSwapPrice),
              value(HES1D_VOL_CF_HES_VARIANCESWAP, &VOL_VarianceSwap, kSwapPrice), 0.01);
}

TEST_F(Hes1dVol, DiscreteSwapsCarryTheDriftOfTheLogReturns) {
  // With a rate the realised variance of N log returns exceeds the average
  // variance by about (mu - theta/2)^2 T/N; that of the simple returns of
  // the 252-sampling swap by about (mu^2 + 2 mu theta) T/252.
  const double r = 0.2;
  set_model({r, 0, 0.04, 2, 0.04, 0.1, 0});
  maturity(&VOL_VarianceSwap) = 1;
  strike(&VOL_VarianceSwap) = 0;
  const double cf = cf_fair();
  PricingMethod &ch = HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP;
  par_value<int>(ch, "Numbero of Sampling Steps") = 12;
  const double sampled = value(ch, &VOL_VarianceSwap, kSwapPrice) * std::exp(r);
  // The cosine expansion's truncation leaves a few points.
  const double drift = (r - 0.02) * (r - 0.02) / 12 * 1e4;
  EXPECT_NEAR(sampled - cf, drift, 0.3 * drift);
  const Run zhou = run(HES1D_VOL_AP_HES_VS_ZHOU, &VOL_VarianceSwap);
  ASSERT_EQ(zhou.status, 0);
  EXPECT_NEAR(zhou.get(kFairStrike) - cf, (r * r + 2 * r * 0.04) / 252 * 1e4, 0.1);
  // Paid at maturity, the swap's value is discounted.
  EXPECT_NEAR(zhou.get(kSwapPrice), zhou.get(kFairStrike) * std::exp(-r), 1e-9);
}

TEST_F(Hes1dVol, OptionStripReplicatesTheVarianceSwap) {
  // The strip's fair variance is the closed form's wherever the options
  // are priced: a low volatility (where strikes 5% of the spot apart miss it
  // by 4%), a volatility of variance far beyond the Feller bound (fat
  // tails), a dividend (the strip pivots on the forward, not on the spot) and
  // a long maturity.
  struct Case {
    Params p;
    double T, K;
  };
  const Case cases[] = {
      {{std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5}, 1, 10},
      {{0.03, 0, 0.09, 2, 0.09, 0.3, -0.7}, 1, 30},
      {{0.05, 0, 0.04, 1, 0.04, 1.0, -0.7}, 1, 20},
      {{0.02, 0.05, 0.09, 1.5, 0.04, 0.4, -0.5}, 3, 25},
  };
  for (const Case &c : cases) {
    set_model(c.p);
    maturity(&VOL_VarianceSwap) = c.T;
    strike(&VOL_VarianceSwap) = c.K;
    const double cf = cf_fair();
    const Run strip = run(HES1D_VOL_AP_HES_VARIANCESWAP, &VOL_VarianceSwap);
    ASSERT_EQ(strip.status, 0) << strip.out;
    EXPECT_NEAR(strip.get(kFairStrike), cf, 1e-4 * cf) << c.p.sigma << " " << c.T;
    const double D = std::exp(-c.p.r * c.T);
    EXPECT_NEAR(strip.get(kSwapPrice), (strip.get(kFairStrike) - c.K * c.K) * D, 1e-9 * cf);
  }
}

TEST_F(Hes1dVol, SampledSwapsAgainstTheExactMomentsOfTheirReturns) {
  // The 252 simple returns of Zhou's formula are priced exactly; the
  // cosine expansion is first order in the sampling step, its error falls
  // like the square of the step. Cases: the model's defaults; a variance
  // far from its long-run level with 2 kappa theta/sigma^2 below 1 (the
  // transform's logarithm leaves its principal branch); a volatility of
  // variance far beyond the Feller bound; a long maturity.
  struct Case {
    Params p;
    double T;
    int N;
    double tol;  // relative, on the fair variance of the cosine expansion
  };
  const Case cases[] = {
      {{std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5}, 1, 10, 1e-3},
      {{0.03, 0.01, 0.09, 3, 0.04, 0.5, -0.5}, 1, 12, 2e-3},
      {{0.05, 0, 0.04, 1, 0.04, 1.0, -0.7}, 1, 12, 1e-2},
      {{0.02, 0, 0.04, 0.5, 0.06, 0.3, -0.3}, 5, 20, 3e-3},
  };
  PricingMethod &ch = HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP;
  strike(&VOL_VarianceSwap) = 0;
  for (const Case &c : cases) {
    set_model(c.p);
    maturity(&VOL_VarianceSwap) = c.T;
    const Hes h{c.p.r, c.p.q, c.p.V0, c.p.kappa, c.p.theta, c.p.sigma, c.p.rho};
    const Run zhou = run(HES1D_VOL_AP_HES_VS_ZHOU, &VOL_VarianceSwap);
    ASSERT_EQ(zhou.status, 0) << zhou.out;
    const double simple = sampled_fair_variance(h, c.T, 252, false);
    EXPECT_NEAR(zhou.get(kFairStrike), simple, 1e-8 * simple) << c.p.sigma;
    par_value<int>(ch, "Numbero of Sampling Steps") = c.N;
    const double sampled = value(ch, &VOL_VarianceSwap, kSwapPrice) * std::exp(c.p.r * c.T);
    const double exact = sampled_fair_variance(h, c.T, c.N, true);
    EXPECT_NEAR(sampled, exact, c.tol * exact) << c.p.sigma << " " << c.N;
  }
}

TEST_F(Hes1dVol, UndefinedFormulasAreRefused) {
  struct Case {
    const char *what;
    PricingMethod *met;
    Params p;
    double spot;
    int steps;
  };
  const Case cases[] = {
      // (kappa - 2 rho sigma)^2 < 2 sigma^2: the exponents are complex.
      {"Zhou", &HES1D_VOL_AP_HES_VS_ZHOU, {0.05, 0, 0.04, 0.5, 0.04, 1.0, 0.3}, 100, 10},
      {"no sampling",
       &HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP,
       {0.05, 0, 0.04, 2, 0.04, 0.3, 0},
       100,
       0},
      {"no spot", &HES1D_VOL_AP_HES_VARIANCESWAP, {0.05, 0, 0.04, 2, 0.04, 0.3, 0}, 0, 10},
  };
  for (const Case &c : cases) {
    set_model(c.p);
    model("Spot") = c.spot;
    par_value<int>(HES1D_VOL_AP_HESCHIARELLA_VARIANCESWAP, "Numbero of Sampling Steps") = c.steps;
    const Run r = run(*c.met, &VOL_VarianceSwap);
    EXPECT_EQ(r.status, UNTREATED_CASE) << c.what;
    EXPECT_FALSE(r.out.empty()) << c.what;
  }
}

TEST_F(Hes1dVol, VolatilitySwapAgainstSimulatedIntegratedVariance) {
  const Params p = {0.04, 0, 0.05, 1.5, 0.03, 0.5, -0.5};
  set_model(p);
  const double T = 1.5;
  maturity(&VOL_VolatilitySwap) = T;
  strike(&VOL_VolatilitySwap) = 18;
  const std::vector<double> I = integrated_variance(p.V0, p.kappa, p.theta, p.sigma, T, 200, 20000);
  const Stats vol = stats(I, [&](double x) { return 100 * std::sqrt(x / T); });
  const Run lap = run(HES1D_VOL_AP_HES_VOLATILITYSWAP, &VOL_VolatilitySwap);
  ASSERT_EQ(lap.status, 0);
  // Four standard errors and the Euler bias (about 0.05 points).
  EXPECT_NEAR(lap.get(kVolFairStrike), vol.mean, 4 * vol.se + 0.05);
  EXPECT_NEAR(lap.get("Price"), (lap.get(kVolFairStrike) - 18) * std::exp(-p.r * T), 1e-9);

  // The expansion lies below the square root of the fair variance (Jensen)
  // and meets the exact value as the volatility of variance vanishes, the
  // gap being of fourth order in it.
  for (double sigma : {0.5, 0.2, 0.1, 0.05}) {
    model("Volatility of Variance") = sigma;
    const double exact =
        value(HES1D_VOL_AP_HES_VOLATILITYSWAP, &VOL_VolatilitySwap, kVolFairStrike);
    const double expansion =
        value(HES1D_VOL_AP_HES_VOLATILITYSWAP2, &VOL_VolatilitySwap, kVolFairStrike);
    const double root = 100 * std::sqrt(hes1d_vol_mean_variance(p.V0, p.kappa, p.theta, T));
    EXPECT_LE(expansion, root);
    EXPECT_LE(exact, root + 1e-9);
    EXPECT_LE(expansion, exact) << sigma;
    if (sigma < 0.3) {
      EXPECT_LT(exact - expansion, 12 * std::pow(sigma, 4)) << sigma;
    }
  }
}

TEST_F(Hes1dVol, RealisedVarianceOptionsAgainstSimulationAndParity) {
  const Params p = {0.05, 0.02, 0.04, 2, 0.05, 0.4, -0.6};
  set_model(p);
  const double T = 1, K = 22;
  for (Option *o : {&VOL_CallRealVarEuro, &VOL_PutRealVarEuro}) {
    maturity(o) = T;
    strike(o) = K;
  }
  // The method keeps its parameters across initialisations: set them.
  PricingMethod &rv = HES1D_VOL_AP_HES_REALVAR;
  par_value<double>(rv, "Shifting parameter for Laplace transform:") = 10;
  par_value<double>(rv, "Step of discretization for Laplace transform: ") = 0.5;
  par_value<int>(rv, "The log of Nb of points for Laplace transform") = 12;
  // Back from volatility points to the option value.
  const auto price = [&](Option *o) {
    const double q = value(rv, o, "Price, in annual volatility points");
    return q * q / 1e4 * T;
  };
  const double call = price(&VOL_CallRealVarEuro), put = price(&VOL_PutRealVarEuro);
  const double K0 = K * K * T / 1e4, D = std::exp(-p.r * T);
  const double EI = (1 - std::exp(-p.kappa * T)) * (p.V0 - p.theta) / p.kappa + p.theta * T;
  EXPECT_NEAR(call - put, (EI - K0) * D, 1e-12);

  const std::vector<double> I = integrated_variance(p.V0, p.kappa, p.theta, p.sigma, T, 200, 20000);
  const Stats mc_put = stats(I, [&](double x) { return D * std::fmax(K0 - x, 0.0); });
  EXPECT_NEAR(put, mc_put.mean, 4 * mc_put.se + 2e-5);

  // Neither the spot, nor the dividend, nor the correlation enter.
  model("Spot") = 37;
  model("Annual Dividend Rate") = 9;
  model("Rho") = 0.8;
  EXPECT_DOUBLE_EQ(price(&VOL_PutRealVarEuro), put);

  // A put far below the expected variance has no positive value.
  strike(&VOL_PutRealVarEuro) = 5;
  const Run far = run(rv, &VOL_PutRealVarEuro);
  EXPECT_EQ(far.status, UNTREATED_CASE);
  EXPECT_NE(far.out.find("not positive"), std::string::npos);
  // Fewer than two grid points are refused.
  strike(&VOL_PutRealVarEuro) = K;
  par_value<int>(rv, "The log of Nb of points for Laplace transform") = 0;
  EXPECT_EQ(run(rv, &VOL_PutRealVarEuro).status, UNTREATED_CASE);
}

// Without rates the spot at the exhaustion time is the spot of a
// Brownian motion run for the time B: the timer call is the Black-Scholes
// call on the total variance B whatever the variance's dynamics. Checked
// also where 2 kappa theta = sigma^2 (the Heston defaults), where the
// variance keeps coming close to zero.
TEST_F(Hes1dVol, TimerCallWithoutRatesIsTheBlackScholesCallOnTheBudget) {
  PricingMethod &timer = HES1D_VOL_MC_Timer;
  timer.Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 4000;
  timer.Par[HES1D_VOL_MC_STEPS].Vvalue.V_LONG = 50;
  const double B = 0.04, K = 105;
  budget(&VOL_Timer) = B;
  strike(&VOL_Timer) = K;
  const double bs = kova_bs_call(100, K, 1, 0, 0, std::sqrt(B));
  // Without correlation every path has the same value.
  set_model({0, 0, 0.04, 2, 0.04, 0.3, 0});
  Run r = run(timer, &VOL_Timer);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.get("Price"), bs, 1e-9);
  EXPECT_NEAR(r.get("Sup Price") - r.get("Inf Price"), 0, 1e-6);
  // With correlation the conditional values scatter around it.
  for (const Params &p :
       {Params{0, 0, 0.04, 2, 0.04, 0.3, -0.7}, Params{0, 0, 0.01, 2, 0.01, 0.2, 0.5}}) {
    set_model(p);
    r = run(timer, &VOL_Timer);
    ASSERT_EQ(r.status, 0);
    const double half = (r.get("Sup Price") - r.get("Inf Price")) / 2;
    EXPECT_GT(half, 0);
    EXPECT_NEAR(r.get("Price"), (r.get("Inf Price") + r.get("Sup Price")) / 2, 1e-12);
    EXPECT_NEAR(r.get("Price"), bs, 4 * half / 1.96 + 0.02) << p.V0;
  }

  // The clock starts at the current date whatever the option's maturity.
  set_model({0.05, 0.01, 0.04, 2, 0.04, 0.3, -0.7});
  const double base = value(timer, &VOL_Timer, "Price");
  maturity(&VOL_Timer) = 7;
  model("Current Date") = 3;
  EXPECT_DOUBLE_EQ(value(timer, &VOL_Timer, "Price"), base);
}

// At the model's and the option's defaults (rate log 1.1, budget 0.0265,
// strike 100) a direct simulation of spot and variance in calendar time
// (quadratic-exponential variance steps of 0.001 years, 10^6 paths, the spot
// read where the integrated variance reaches the budget) gives
// 25.078 +- 0.014. The rate discounts at the random exhaustion time, so the
// time is what this checks.
TEST_F(Hes1dVol, TimerCallAtTheDefaultsAgainstADirectSimulation) {
  PricingMethod &timer = HES1D_VOL_MC_Timer;
  timer.Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 6000;
  set_model({std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5});
  budget(&VOL_Timer) = 0.0265;
  strike(&VOL_Timer) = 100;
  const Run r = run(timer, &VOL_Timer);
  ASSERT_EQ(r.status, 0);
  const double se = (r.get("Sup Price") - r.get("Inf Price")) / (2 * 1.96);
  EXPECT_NEAR(r.get("Price"), 25.078, 3 * se + 0.005 * 25.078);
}

TEST_F(Hes1dVol, StratifiedVarianceSwapAgainstTheClosedForm) {
  PricingMethod &mc = HES1D_VOL_MC_HES_VARIANCESWAP;
  // The simulation prices the swap sampled at its M = 20 steps, against the
  // exact fair variance of that sampling; its Euler steps leave a bias of
  // about half a per cent. The mean over three generators (45000 paths)
  // keeps the test off the noise; a path of the wrong law (a variance noise
  // of the wrong size) moves it by several per cent.
  strike(&VOL_VarianceSwap) = 0;
  struct Case {
    Params p;
    double T;
  };
  mc.Par[HES1D_VOL_MC_STEPS].Vvalue.V_LONG = 20;
  const Case cases[] = {
      {{0, 0, 0.06, 2, 0.04, 0.4, -0.5}, 1.0},
      {{0, 0, 0.06, 2, 0.04, 0.4, -0.5}, 2.0},  // annualised for any maturity
      {{std::log(1.1), 0, 0.01, 2, 0.01, 0.2, 0.5}, 1.0},
  };
  for (const Case &c : cases) {
    set_model(c.p);
    maturity(&VOL_VarianceSwap) = c.T;
    const Hes h{c.p.r, c.p.q, c.p.V0, c.p.kappa, c.p.theta, c.p.sigma, c.p.rho};
    const double exact = sampled_fair_variance(h, c.T, 20, true);
    double mean = 0;
    for (int generator : {1, 2, 6}) {
      mc.Par[HES1D_VOL_MC_GENERATOR].Vvalue.V_INT = generator;
      const double fair = value(mc, &VOL_VarianceSwap, kSwapPrice) * std::exp(c.p.r * c.T);
      EXPECT_NEAR(fair, exact, 0.02 * exact) << c.T << " generator " << generator;
      mean += fair / 3;
    }
    EXPECT_NEAR(mean, exact, 0.01 * exact) << c.T;
  }
  // Fewer paths than cells: every cell still holds one, and the price is
  // the swap's, not zero.
  set_model(cases[0].p);
  maturity(&VOL_VarianceSwap) = 1;
  mc.Par[HES1D_VOL_MC_GENERATOR].Vvalue.V_INT = 0;
  mc.Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 1;
  const Hes h{0, 0, 0.06, 2, 0.04, 0.4, -0.5};
  const double exact = sampled_fair_variance(h, 1, 20, true);
  EXPECT_NEAR(value(mc, &VOL_VarianceSwap, kSwapPrice), exact, 0.05 * exact);
}

TEST_F(Hes1dVol, StratifiedVarianceSwapConvergesAsTheStepsGrow) {
  // The squared length of the spot noise is chi-square with as many
  // degrees of freedom as steps: its mass moves out to M +- sqrt(2M), and
  // the strata must follow it. At every step count the price is the swap
  // sampled on those steps (the sampling bias falls like 1/M), and at 1000
  // steps it is the continuous swap's.
  PricingMethod &mc = HES1D_VOL_MC_HES_VARIANCESWAP;
  const Params p{std::log(1.1), 0, 0.04, 2, 0.04, 0.3, -0.5};
  set_model(p);
  maturity(&VOL_VarianceSwap) = 1;
  strike(&VOL_VarianceSwap) = 0;
  const double cf = cf_fair();
  const Hes h{p.r, p.q, p.V0, p.kappa, p.theta, p.sigma, p.rho};
  mc.Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 3000;
  double fair = 0;
  for (int M : {10, 100, 400, 1000}) {
    mc.Par[HES1D_VOL_MC_STEPS].Vvalue.V_LONG = M;
    fair = value(mc, &VOL_VarianceSwap, kSwapPrice) * std::exp(p.r);
    const double sampled = sampled_fair_variance(h, 1, M, true);
    EXPECT_NEAR(fair, sampled, 0.015 * cf) << M;
  }
  EXPECT_NEAR(fair, cf, 0.015 * cf);
}

TEST_F(Hes1dVol, StratifiedVarianceSwapErrorMatchesTheScatterOverGenerators) {
  // The reported standard error against the scatter of the prices that the
  // seven pseudo-random generators give at the same sizes: an error taken
  // over all paths instead of within the cells would be several times the
  // scatter, one that forgets the cells' count far below it.
  PricingMethod &mc = HES1D_VOL_MC_HES_VARIANCESWAP;
  set_model({0, 0, 0.06, 2, 0.04, 0.4, -0.5});
  maturity(&VOL_VarianceSwap) = 1;
  strike(&VOL_VarianceSwap) = 0;
  mc.Par[HES1D_VOL_MC_STEPS].Vvalue.V_LONG = 20;
  mc.Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 6000;
  std::vector<double> prices;
  double mean_error = 0;
  for (int generator = 0; generator <= 6; generator++) {
    mc.Par[HES1D_VOL_MC_GENERATOR].Vvalue.V_INT = generator;
    const Run r = run(mc, &VOL_VarianceSwap);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_GT(r.get("Error Price"), 0.002 * r.get(kSwapPrice)) << generator;
    EXPECT_LT(r.get("Error Price"), 0.01 * r.get(kSwapPrice)) << generator;
    prices.push_back(r.get(kSwapPrice));
    mean_error += r.get("Error Price") / 7;
  }
  double mean = 0, scatter = 0;
  for (double p : prices) mean += p / 7;
  for (double p : prices) scatter += (p - mean) * (p - mean) / 6;
  scatter = std::sqrt(scatter);
  EXPECT_GT(scatter, 0.5 * mean_error);
  EXPECT_LT(scatter, 1.6 * mean_error);

  // One path per cell leaves no spread within the cells: the error is then
  // the plain mean's, still positive, not 0.
  mc.Par[HES1D_VOL_MC_GENERATOR].Vvalue.V_INT = 0;
  mc.Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 41 * 31;
  const Run one = run(mc, &VOL_VarianceSwap);
  ASSERT_EQ(one.status, 0) << one.out;
  EXPECT_GT(one.get("Error Price"), mean_error);
  EXPECT_TRUE(std::isfinite(one.get("Error Price")));
}

TEST_F(Hes1dVol, MonteCarloMethodsRefuseQuasiRandomGenerators) {
  // Generator 8 is the first quasi-random sequence of the table.
  for (PricingMethod *met : {&HES1D_VOL_MC_Timer, &HES1D_VOL_MC_HES_VARIANCESWAP}) {
    met->Par[HES1D_VOL_MC_ITERATIONS].Vvalue.V_LONG = 100;
    met->Par[HES1D_VOL_MC_GENERATOR].Vvalue.V_INT = 8;
    Option *o = met == &HES1D_VOL_MC_Timer ? &VOL_Timer : &VOL_VarianceSwap;
    const Run r = run(*met, o);
    EXPECT_EQ(r.status, UNTREATED_CASE) << met->Name;
    EXPECT_NE(r.out.find("pseudo-random"), std::string::npos) << met->Name;
  }
}

}  // namespace
