// Counterparty adjustments of calls and puts under Heston by stochastic-grid
// bundling. A European option's exposure at every date is its price today,
// so its CVA is (1 - R)(1 - exp(-lambda T)) times Heston's formula; with a
// single date the one log-Euler step is lognormal, giving Black-Scholes at
// sqrt(V0); without volatility of variance the American exposures are the
// values of Bermudan puts whose exercise starts at each date (binomial
// tree). Then the refusals and the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_normal.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D_DEFAULT/HES1D_DEFAULT_STDr/hes1d_default_stdr.h"
#include "opt/STDr/STDr.h"
#include "tests/catalogue_lookup.h"

namespace {

// The model's defaults: r = ln 1.1, no dividend, V0 = theta = 0.01,
// kappa = 2, sigma = 0.2, rho = 0.5; lambda = 0.03, R = 0.4.
struct Inputs {
  double S0 = 100.0, r = std::log(1.1), q = 0.0, V0 = 0.01, kappa = 2.0, theta = 0.01, sigma = 0.2,
         rho = 0.5, R = 0.4, lambda = 0.03, T = 1.0;
  int N = 10, generator = 0, H = 3, method = 2, B = 8;
  long M1 = 4000, M2 = 4000;
};

// The bundling inputs of s for the call or put of strike K.
HestonBundlingInputs bundling(const Inputs &s, bool call, double K) {
  return {.S0 = s.S0,
          .V0 = s.V0,
          .r = s.r,
          .q = s.q,
          .kappa = s.kappa,
          .theta = s.theta,
          .xi = s.sigma,
          .rho = s.rho,
          .T = s.T,
          .K = K,
          .call = call,
          .dates = s.N,
          .M1 = s.M1,
          .M2 = s.M2,
          .generator = s.generator,
          .order = s.H,
          .rule = s.method,
          .clusters = s.B};
}

int run(const Inputs &s, bool call, bool american, double K, HestonCvaResult *out) {
  return MCJainOosterlee_CVA(american, bundling(s, call, K), s.R, s.lambda, out);
}

double bs_price(bool call, double S, double K, double T, double r, double vol) {
  const double d1 = (std::log(S / K) + (r + 0.5 * vol * vol) * T) / (vol * std::sqrt(T));
  const double d2 = d1 - vol * std::sqrt(T);
  return call ? S * cdf_nor(d1) - K * std::exp(-r * T) * cdf_nor(d2)
              : K * std::exp(-r * T) * cdf_nor(-d2) - S * cdf_nor(-d1);
}

// Today's value of a put that can be exercised at the dates k, k + 1, .., N
// of the even grid over T (Cox-Ross-Rubinstein, n steps per period).
double forward_start_bermudan_put(double S, double K, double T, double r, double vol, int N, int k,
                                  int n) {
  const int steps = N * n;
  const double dt = T / steps, u = std::exp(vol * std::sqrt(dt)), d = 1.0 / u;
  const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
  std::vector<double> v(steps + 1);
  for (int i = 0; i <= steps; i++) v[i] = std::max(K - S * std::pow(u, 2 * i - steps), 0.0);
  for (int step = steps - 1; step >= 0; step--)
    for (int i = 0; i <= step; i++) {
      v[i] = disc * (p * v[i + 1] + (1 - p) * v[i]);
      if (step % n == 0 && step / n >= k) v[i] = std::max(v[i], K - S * std::pow(u, 2 * i - step));
    }
  return v[0];
}

TEST(Hes1dDefaultCva, EuropeanAdjustmentIsTheDefaultProbabilityTimesHestonsPrice) {
  Inputs s;
  s.sigma = 0.3;
  s.rho = -0.5;
  s.generator = 6;
  s.N = 10;
  s.M1 = s.M2 = 20000;
  const double factor = (1.0 - s.R) * (1.0 - std::exp(-s.lambda * s.T));
  struct Case {
    bool call;
    double K, se;  // se: standard error of the mean discounted payoff
  } cases[] = {{true, 100.0, 0.06}, {false, 100.0, 0.02}, {true, 110.0, 0.05}, {false, 90.0, 0.01}};
  for (const Case &c : cases) {
    HestonCvaResult out;
    ASSERT_EQ(run(s, c.call, false, c.K, &out), 0);
    double price = 0, delta = 0;
    (c.call ? CFCallHeston : CFPutHeston)({.S = s.S0,
                                           .K = c.K,
                                           .T = s.T,
                                           .r = s.r,
                                           .divid = s.q,
                                           .v = s.V0,
                                           .kappa = s.kappa,
                                           .theta = s.theta,
                                           .sigma = s.sigma,
                                           .rho = s.rho},
                                          &price, &delta);
    EXPECT_NEAR(out.cva_direct, factor * price, factor * (4 * c.se + 0.03)) << c.call << " " << c.K;
    // The second pass draws the same paths again and never exercises early.
    EXPECT_DOUBLE_EQ(out.cva_path, out.cva_direct);
    EXPECT_EQ(out.dva_direct, 0.0);
    EXPECT_EQ(out.dva_path, 0.0);
  }
}

// One date: no backward step, the exposure is the mean discounted payoff at
// maturity (the paths cross the period in short steps: Heston's price, not
// that of one lognormal step with variance V0), and early exercise changes
// nothing.
TEST(Hes1dDefaultCva, OneDateGivesTheDiscountedPayoffWeightedByTheDefaultProbability) {
  Inputs s;
  s.N = 1;
  s.V0 = 0.04;
  s.T = 2.0;
  s.lambda = 0.05;
  s.M1 = 20000;
  s.M2 = 5000;
  const double factor = (1.0 - s.R) * (1.0 - std::exp(-s.lambda * s.T));
  for (bool call : {true, false}) {
    HestonCvaResult euro, amer;
    ASSERT_EQ(run(s, call, false, 100.0, &euro), 0);
    ASSERT_EQ(run(s, call, true, 100.0, &amer), 0);
    double price = 0, delta = 0;
    (call ? CFCallHeston : CFPutHeston)({.S = s.S0,
                                         .K = 100.0,
                                         .T = s.T,
                                         .r = s.r,
                                         .divid = s.q,
                                         .v = s.V0,
                                         .kappa = s.kappa,
                                         .theta = s.theta,
                                         .sigma = s.sigma,
                                         .rho = s.rho},
                                        &price, &delta);
    const double ref = factor * price;
    // Standard error of the discounted payoff: about 0.13 (call), 0.05 (put).
    EXPECT_NEAR(euro.cva_direct, ref, factor * (call ? 0.5 : 0.2)) << call;
    EXPECT_NEAR(euro.cva_path, ref, factor * (call ? 1.0 : 0.4)) << call;
    EXPECT_EQ(amer.cva_direct, euro.cva_direct);
    EXPECT_EQ(amer.cva_path, euro.cva_path);
  }
}

// Without volatility of variance and with V0 = theta the model is
// Black-Scholes at sqrt(theta): the exposure of date k is the value of the
// put whose exercise starts at t_k.
TEST(Hes1dDefaultCva, AmericanPutMatchesBermudanTreeExposures) {
  Inputs s;
  s.sigma = 0.0;
  s.V0 = s.theta = 0.04;
  s.lambda = 0.2;
  s.N = 5;
  s.M1 = 6000;
  s.M2 = 20000;
  const double vol = 0.2;
  double ref = 0.0;
  for (int k = 1; k <= s.N; k++) {
    const double P =
        std::exp(-s.lambda * (k - 1) * s.T / s.N) - std::exp(-s.lambda * k * s.T / s.N);
    ref += P * forward_start_bermudan_put(s.S0, 100.0, s.T, s.r, vol, s.N, k, 100);
  }
  ref *= 1.0 - s.R;
  const double euro =
      (1.0 - s.R) * (1.0 - std::exp(-s.lambda * s.T)) * bs_price(false, s.S0, 100.0, s.T, s.r, vol);
  ASSERT_GT(ref - euro, 0.05);  // the early-exercise part is well above the noise
  for (int method : {1, 2}) {
    s.method = method;
    s.B = method == 1 ? 8 : 16;
    HestonCvaResult out;
    ASSERT_EQ(run(s, false, true, 100.0, &out), 0);
    EXPECT_EQ(out.bundles, s.B);
    // Standard error of the adjustment about 0.009 with 6000 paths, 0.005
    // with 20000; the path estimator follows a sub-optimal policy and lies
    // a little below.
    EXPECT_NEAR(out.cva_direct, ref, 0.02) << "method " << method;
    EXPECT_NEAR(out.cva_path, ref, 0.015) << "method " << method;
    EXPECT_NEAR(out.cva_direct, out.cva_path, 0.02) << "method " << method;
    EXPECT_EQ(out.dva_direct, 0.0);
    EXPECT_EQ(out.dva_path, 0.0);
  }
}

TEST(Hes1dDefaultCva, WithoutDefaultEveryAdjustmentIsZero) {
  Inputs s;
  s.lambda = 0.0;
  s.M1 = s.M2 = 500;
  for (bool call : {true, false})
    for (bool american : {false, true}) {
      HestonCvaResult out;
      out.cva_direct = out.cva_path = -1.0;
      ASSERT_EQ(run(s, call, american, 100.0, &out), 0);
      EXPECT_EQ(out.cva_direct, 0.0);
      EXPECT_EQ(out.cva_path, 0.0);
      EXPECT_EQ(out.dva_direct, 0.0);
      EXPECT_EQ(out.dva_path, 0.0);
    }
}

TEST(Hes1dDefaultCva, BundleCountsAndRefusals) {
  struct Case {
    const char *what;
    double rho;
    int N, H, method, B;
    double T;
    int status, bundles;
    const char *message;
  } cases[] = {
      {"bisection takes the power of 4 below 8", 0.5, 4, 3, 2, 8, 1.0, 0, 4, ""},
      {"k-means takes 8 as it is", 0.5, 4, 3, 1, 8, 1.0, 0, 8, ""},
      {"bisection with 3 bundles has depth 0", 0.5, 4, 3, 2, 3, 1.0, UNTREATED_CASE, 0,
       "at least 4"},
      {"no such clustering", 0.5, 4, 3, 3, 8, 1.0, UNTREATED_CASE, 0, "Unknown clustering"},
      {"approximation order 0", 0.5, 4, 0, 2, 8, 1.0, UNTREATED_CASE, 0, "at least 1"},
      {"no exercise date", 0.5, 0, 3, 2, 8, 1.0, UNTREATED_CASE, 0, "at least 1 exercise"},
      {"correlation above 1", 1.5, 4, 3, 2, 8, 1.0, UNTREATED_CASE, 0,
       "\nIt is not a correct correlation value\n"},
      {"correlation not a number", NAN, 4, 3, 2, 8, 1.0, UNTREATED_CASE, 0,
       "\nIt is not a correct correlation value\n"},
      {"correlation -1", -1.0, 4, 3, 2, 8, 1.0, UNTREATED_CASE, 0, "singular"},
      {"maturity passed", 0.5, 4, 3, 2, 8, 0.0, UNTREATED_CASE, 0, "maturity"},
      // Paths of more steps than a minute's simulation allows, refused
      // before any path is drawn.
      {"maturity of a million years", 0.5, 4, 3, 2, 8, 1e6, UNTREATED_CASE, 0,
       "it takes at most 223.6 years"},
      {"dates past a minute", 0.5, 100000, 3, 2, 8, 1.0, COMPUTATION_FAILED, 0,
       "\"Number of Exercise Dates\" is 100000; it takes from 1 to 22360"},
  };
  for (const Case &c : cases) {
    Inputs s;
    s.rho = c.rho;
    s.N = c.N;
    s.H = c.H;
    s.method = c.method;
    s.B = c.B;
    s.T = c.T;
    s.M1 = s.M2 = 300;
    HestonCvaResult out;
    out.cva_direct = -1.0;
    testing::internal::CaptureStdout();
    const int st = run(s, false, true, 100.0, &out);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << ": " << printed;
    if (c.status == 0) {
      EXPECT_EQ(out.bundles, c.bundles) << c.what;
      EXPECT_GT(out.cva_direct, 0.0) << c.what;
    } else {
      EXPECT_EQ(out.cva_direct, -1.0) << c.what;  // nothing written
    }
  }
}

// Through the record: the four call and put options are accepted and the
// four results land in their places.
TEST(Hes1dDefaultCva, MethodRecordPricesTheFourOptions) {
  PricingMethod &m = HES1D_DEFAULT_STDr_MC_JainOosterlee_HestonCVA;
  Model &mod = HES1D_DEFAULT_model;
  mod.Init(&mod);
  ASSERT_EQ(find_method(HES1D_DEFAULT_STDr_methods, "MC_JainOosterlee_HestonCVA"), &m);

  for (Option **o = STDr_family; *o != nullptr; o++) {
    const std::string name = (*o)->Name;
    const bool accepted = name.rfind("CVA_", 0) == 0;
    EXPECT_EQ(m.ChkOpt(*o, &mod), accepted ? 0 : 1) << name;
    if (!accepted) continue;
    (*o)->Init(*o, &mod);
    m.Init(&m, *o);
    set_pars(m, {{"Number Replication Calibration", 400}, {"Number Replication", 400}});
    const char *cva[] = {"CVA Direct Estimator", "CVA Path Estimator"};
    const char *dva[] = {"DVA Direct Estimator", "DVA Path Estimator"};
    for (const char *r : cva) res_value<double>(m, r) = -7.0;
    for (const char *r : dva) res_value<double>(m, r) = -7.0;
    ASSERT_EQ(m.Compute((*o)->OptionParams, mod.ModelParams, &m), 0) << name;
    for (const char *r : cva) EXPECT_GT(res_value<double>(m, r), 0.0) << name << " " << r;
    for (const char *r : dva) EXPECT_EQ(res_value<double>(m, r), 0.0) << name << " " << r;
    EXPECT_GT(res_value<double>(m, "Error Price"), 0.0) << name;
    EXPECT_GT(res_value<double>(m, "Error CVA Path Estimator"), 0.0) << name;
  }
}

// The reported errors of the batched adjustments against their scatter over
// independent generators: the American put, whose policy is regressed on the
// paths, on six generators; the spread of the six means and the mean
// reported error agree within what six draws allow. Too few calibration
// paths for the runs are refused.
TEST(Hes1dDefaultCvaBatches, ErrorMatchesTheScatterOverGenerators) {
  Inputs s;
  s.M1 = s.M2 = 3000;
  std::vector<double> direct, path;
  double err_direct = 0, err_path = 0;
  for (int g = 0; g < 6; g++) {
    HestonCvaResult mean;
    HestonCvaErrors error;
    Inputs at = s;
    at.generator = g;
    ASSERT_EQ(MCJainOosterlee_CVA_batches(true, bundling(at, false, 100.0), s.R, s.lambda, 10,
                                          &mean, &error),
              0);
    ASSERT_GT(error.cva_direct, 0.0);
    ASSERT_GT(error.cva_path, 0.0);
    direct.push_back(mean.cva_direct);
    path.push_back(mean.cva_path);
    err_direct += error.cva_direct / 6;
    err_path += error.cva_path / 6;
  }
  auto sd = [](const std::vector<double> &x) {
    double m = 0, m2 = 0;
    for (double v : x) m += v / x.size();
    for (double v : x) m2 += (v - m) * (v - m) / (x.size() - 1);
    return std::sqrt(m2);
  };
  EXPECT_GT(sd(direct), 0.35 * err_direct);
  EXPECT_LT(sd(direct), 2.2 * err_direct);
  EXPECT_GT(sd(path), 0.35 * err_path);
  EXPECT_LT(sd(path), 2.2 * err_path);

  HestonCvaResult mean;
  HestonCvaErrors error;
  for (long M1 : {1L, 7L, 79L}) {
    testing::internal::CaptureStdout();
    Inputs few = s;
    few.M1 = M1;
    EXPECT_EQ(MCJainOosterlee_CVA_batches(true, bundling(few, false, 100.0), s.R, s.lambda, 10,
                                          &mean, &error),
              COMPUTATION_FAILED);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Number Replication Calibration"),
              std::string::npos);
  }
}

}  // namespace
