// Importance-sampling, stratified, Robbins-Monro and exact Monte Carlo of
// fixed-strike Asian options against independent references: a control-
// variate Monte Carlo of the same discrete average with the exact geometric
// price, and the Laplace-transform price of the continuous average.
#include <cmath>
#include <random>
#include <vector>

#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_PAD/pad_ghs.h"
#include "tests/mod/bs1d_pad_sampling/pad_fixture.h"

namespace {

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

struct Estimate {
  double price, price_err, delta, delta_err, crude_sd;
};

// Price and delta of the average of S at t_k = k tau/n, k = 1..n, from s with
// S = 100, sigma 0.2, annual interest 10 %, no dividend: Monte Carlo of the
// arithmetic minus the geometric payoff (and pathwise deltas) plus the exact
// geometric values. crude_sd is the standard deviation of the plain
// discounted payoff.
Estimate discrete_reference(bool call, double K, int n, int paths) {
  const double r = std::log(1.1), sigma = 0.2, tau = 1, s0 = 100, dt = tau / n;
  const double s = sigma * std::sqrt(dt), nu = (r - sigma * sigma / 2) * dt, D = std::exp(-r * tau);
  const double mG = std::log(s0) + nu * (n + 1) / 2;
  const double vG = s * s * (n + 1) * (2.0 * n + 1) / (6.0 * n), sd = std::sqrt(vG);
  const double d1 = (mG - std::log(K) + vG) / sd, d2 = d1 - sd, F = std::exp(mG + vG / 2);
  const double geo = call ? F * ncdf(d1) - K * ncdf(d2) : K * ncdf(-d2) - F * ncdf(-d1);
  const double geo_delta = (call ? F * ncdf(d1) : -F * ncdf(-d1)) / s0;
  std::mt19937_64 rng(20240611);
  std::normal_distribution<double> normal;
  double x = 0, x2 = 0, y = 0, y2 = 0, c = 0, c2 = 0;
  for (int p = 0; p < paths; p++) {
    double S = s0, sum = 0, logsum = 0;
    for (int k = 0; k < n; k++) {
      S *= std::exp(s * normal(rng) + nu);
      sum += S;
      logsum += std::log(S);
    }
    const double A = sum / n, G = std::exp(logsum / n);
    const double pa = call ? std::fmax(A - K, 0) : std::fmax(K - A, 0);
    const double pg = call ? std::fmax(G - K, 0) : std::fmax(K - G, 0);
    const double da = pa > 0 ? (call ? A : -A) / s0 : 0, dg = pg > 0 ? (call ? G : -G) / s0 : 0;
    x += pa - pg;
    x2 += (pa - pg) * (pa - pg);
    y += da - dg;
    y2 += (da - dg) * (da - dg);
    c += pa;
    c2 += pa * pa;
  }
  const double N = paths;
  auto err = [N](double m1, double m2) { return std::sqrt((m2 / N - m1 * m1 / N / N) / (N - 1)); };
  return {D * (geo + x / N), D * err(x, x2), D * (geo_delta + y / N), D * err(y, y2),
          D * std::sqrt(c2 / N - c * c / N / N)};
}

// The price of the continuous average by the Laplace-transform method.
PadSampling::Run laplace(Option *o) {
  BS1D_PAD_AP_FixedAsian_Laplace.Init(&BS1D_PAD_AP_FixedAsian_Laplace, o);
  return PadSampling::run(BS1D_PAD_AP_FixedAsian_Laplace, o);
}

}  // namespace

TEST_F(PadSampling, OptimalDriftMethodsMatchAnIndependentReferenceOfTheirDiscreteAverage) {
  // 50 dates; every method draws about 4000 paths. (The adaptive
  // allocation leaves a few paths in the strata where the price rarely pays;
  // with many strata and few paths their delta spread is often not seen.)
  struct Case {
    PricingMethod *met;
    int strata;
    const char *iterations;  // the path-count parameter
    long param_iterations;   // its value
    double paths;            // paths drawn
  };
  const Case cases[] = {
      {&BS1D_PAD_MC_FixedAsian_Glassermann, 0, "N iterations", 4000, 4000},
      {&BS1D_PAD_MC_FixedAsian_Stratification, 20, "N iterations", 200, 4000},
      {&BS1D_PAD_MC_FixedAsian_StratificationAdaptive, 10, "Total Number of iterations", 6000,
       0.6 * 6000},
  };
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    const bool call = o == &PAD_AsianCallFixedEuro;
    const Estimate ref = discrete_reference(call, 100, 50, 20000);
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.met->Name) + (call ? " call" : " put"));
      PricingMethod &m = fresh(*c.met);
      par_value<int>(m, "TimeStepNumber") = 50;
      if (c.strata > 0) par_value<int>(m, "Number of Strata") = c.strata;
      par_value<long>(m, c.iterations) = c.param_iterations;
      const Run r = run(m, o);
      ASSERT_EQ(r.status, 0) << r.out;
      EXPECT_NEAR(r.price(), ref.price, 4 * std::hypot(r.err(), ref.price_err));
      EXPECT_NEAR(r.delta(), ref.delta, 4 * std::hypot(r.err_delta(), ref.delta_err));
      // The intervals are centred, at z = 1.96 for 0.95.
      EXPECT_NEAR((r.value("Sup Price") - r.price()) / r.err(), 1.959964, 1e-6);
      EXPECT_NEAR((r.price() - r.value("Inf Price")) / r.err(), 1.959964, 1e-6);
      EXPECT_NEAR((r.value("Sup Delta") - r.delta()) / r.err_delta(), 1.959964, 1e-6);
      // On either side the changed law beats plain sampling of the same
      // number of paths (a put drift pointing up, away from the payoff,
      // gave a put error some fifty times the call's).
      EXPECT_LT(r.err(), ref.crude_sd / std::sqrt(c.paths));
    }
  }
}

TEST_F(PadSampling, RobbinsMonroMatchesTheContinuousAverage) {
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    SCOPED_TRACE(o->Name);
    PricingMethod &m = fresh(BS1D_PAD_MC_FixedAsian_RobbinsMonro);
    par_value<long>(m, "N iterations") = 4000;
    const Run r = run(m, o), ref = laplace(o);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NEAR(r.price(), ref.price(), 4 * r.err());
    EXPECT_NEAR(r.delta(), ref.delta(), 4 * r.err_delta() + 2e-3);
    if (o == &PAD_AsianCallFixedEuro) {
      EXPECT_LT(r.err(), discrete_reference(true, 100, 50, 4000).crude_sd / std::sqrt(4000.0));
    }
  }
}

TEST_F(PadSampling, AdaptiveStratificationDrawsTwoThirdsOfItsBudgetAndReportsTheirError) {
  const Bs1dPadInputs in =
      bs1d_pad_inputs(PAD_AsianCallFixedEuro.OptionParams, BS1D_model.ModelParams);
  const PadGhs g = pad_ghs_setup(in, Bs1dPadAsian{0, 100, 100}, 20);
  std::vector<double> mu;
  ASSERT_EQ(pad_ghs_drift(g, &mu), 0);
  ASSERT_EQ(kova_rand_init(0, 20, 1), 0);
  const long M = 3000;
  const int m = 10;
  const PadGhsAdaptive a = pad_ghs_adaptive(g, mu, 1, 0, m, M);
  // Each of the three stages draws its budget plus at most one path per
  // stratum: about M/10 + M/2 + 3m, not M.
  EXPECT_GT(a.paths, M / 10 + M / 2);
  EXPECT_LE(a.paths, M / 10 + M / 2 + 3 * m);
  long total = 0;
  for (const PadMcSums &s : a.strata) {
    EXPECT_GE(s.n, 3);
    total += s.n;
  }
  EXPECT_EQ(total, a.paths);

  // The reported error is that of the paths drawn: a spread of independent
  // runs (one per pseudo-random generator) agrees with it, where the
  // budget's sqrt(M) would understate it by a fifth.
  PricingMethod &met = fresh(BS1D_PAD_MC_FixedAsian_StratificationAdaptive);
  par_value<int>(met, "TimeStepNumber") = 20;
  par_value<int>(met, "Number of Strata") = m;
  par_value<long>(met, "Total Number of iterations") = M;
  std::vector<double> prices;
  double err = 0;
  for (int gen = 0; gen <= 6; gen++) {
    par_value<int>(met, "RandomGenerator") = gen;
    const Run r = run(met, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(r.status, 0) << r.out;
    prices.push_back(r.price());
    err += r.err() / 7;
  }
  double mean = 0, var = 0;
  for (double p : prices) mean += p / 7;
  for (double p : prices) var += (p - mean) * (p - mean) / 6;
  // Seven runs: the sample deviation lies within a factor 2.2 of the truth
  // with probability above 0.98.
  EXPECT_GT(std::sqrt(var), err / 2.2);
  EXPECT_LT(std::sqrt(var), err * 2.2);
}

TEST_F(PadSampling, ExactSimulationMatchesTheContinuousAverageAndItsParity) {
  struct Case {
    const char *what;
    double K, interest, dividend, t, A;
  };
  const Case cases[] = {
      {"at the money", 100, 10, 0, 0, 100},
      {"call deep in the money: the call is simulated", 80, 10, 0, 0, 100},
      {"no carry", 100, 5, 5, 0, 100},
      {"half the window gone", 100, 10, 0, 0.5, 95},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    model("Annual Interest Rate") = c.interest;
    model("Annual Dividend Rate") = c.dividend;
    model("Current Date") = c.t;
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      strike(o) = c.K;
      running(o) = c.A;
    }
    PricingMethod &m = fresh(BS1D_PAD_MC_FixedAsian_Exact);
    par_value<long>(m, "N iterations") = 20000;
    const Run call = run(m, &PAD_AsianCallFixedEuro), put = run(m, &PAD_AsianPutFixedEuro);
    ASSERT_EQ(call.status, 0) << call.out;
    ASSERT_EQ(put.status, 0) << put.out;
    const Run ref_call = laplace(&PAD_AsianCallFixedEuro),
              ref_put = laplace(&PAD_AsianPutFixedEuro);
    EXPECT_NEAR(call.price(), ref_call.price(), 4 * call.err());
    EXPECT_NEAR(put.price(), ref_put.price(), 4 * put.err());
    // The delta is taken with respect to the spot, the reference's with
    // respect to the effective spot (1 - g) S.
    const double g = c.t;
    EXPECT_NEAR(call.delta(), (1 - g) * ref_call.delta(), 4 * call.err_delta() + 1e-3);
    EXPECT_NEAR(put.delta(), (1 - g) * ref_put.delta(), 4 * put.err_delta() + 1e-3);
    // One simulation gives both sides: they differ by the forward of the
    // remaining average exactly.
    const double r = std::log(1 + c.interest / 100), q = std::log(1 + c.dividend / 100);
    const double tau = 1 - c.t, s = (1 - g) * 100, k = c.K - g * c.A, D = std::exp(-r * tau);
    const double F = r == q ? D : (std::exp(-q * tau) - D) / ((r - q) * tau);
    EXPECT_NEAR(call.price() - put.price(), s * F - k * D, 1e-9);
    EXPECT_NEAR(call.delta() - put.delta(), (1 - g) * F, 1e-9);
    EXPECT_DOUBLE_EQ(call.err(), put.err());
  }
}

TEST_F(PadSampling, ExactSimulationWeightsAverageOne) {
  // The weight is an unbiased estimator: over many samples its mean is 1
  // within its standard error, for several residual maturities.
  for (double tau : {0.25, 1.0, 3.0}) {
    SCOPED_TRACE(tau);
    ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
    double w = 0, w2 = 0;
    const int N = 20000;
    for (int i = 0; i < N; i++) {
      double Y = 0, W = 0;
      UnbiaisedEstimator(0, &Y, &W, std::log(1.1), 0.2, tau, 0, 1 / (2 * tau), 1 / (2 * tau));
      w += W;
      w2 += W * W;
    }
    const double mean = w / N, err = std::sqrt((w2 / N - mean * mean) / (N - 1));
    EXPECT_NEAR(mean, 1, 4 * err);
  }
}

TEST_F(PadSampling, AsianMonteCarloGuardsAndRefusals) {
  PricingMethod *const methods[] = {
      &BS1D_PAD_MC_FixedAsian_Glassermann, &BS1D_PAD_MC_FixedAsian_Stratification,
      &BS1D_PAD_MC_FixedAsian_StratificationAdaptive, &BS1D_PAD_MC_FixedAsian_RobbinsMonro,
      &BS1D_PAD_MC_FixedAsian_Exact};
  for (PricingMethod *met : methods) {
    SCOPED_TRACE(met->Name);
    SetUp();
    // Averaging window not started.
    start(&PAD_AsianCallFixedEuro) = 0.5;
    Run r = run(fresh(*met), &PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("T_0 < t_0, untreated case"), std::string::npos);
    EXPECT_EQ(r.price(), -777);
    start(&PAD_AsianCallFixedEuro) = 0;

    // Started window whose effective strike is not positive: the analytic
    // values, errors untouched, the option's strike unchanged.
    model("Current Date") = 0.5;
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) running(o) = 250;
    r = run(fresh(*met), &PAD_AsianCallFixedEuro);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("FORMULE ANALYTIQUE"), std::string::npos);
    const double rr = std::log(1.1), F = std::expm1(rr * 0.5) / (rr * 0.5), D = std::exp(-rr * 0.5);
    EXPECT_NEAR(r.price(), (50 * F + 25) * D, 1e-12);
    EXPECT_NEAR(r.delta(), 0.5 * F * D, 1e-12);
    EXPECT_EQ(r.err(), -777);
    EXPECT_EQ(strike(&PAD_AsianCallFixedEuro), 100);
    r = run(fresh(*met), &PAD_AsianPutFixedEuro);
    EXPECT_EQ(r.price(), 0);
    EXPECT_EQ(r.delta(), 0);
    SetUp();

    // A confidence of 95 (per cent typed for a fraction) is refused, not a
    // process exit or infinite bounds.
    PricingMethod &m = fresh(*met);
    par_value<double>(m, "Confidence Value") = 95;
    r = run(m, &PAD_AsianCallFixedEuro);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.price(), -777);
  }
  // More steps than one Gaussian draw can hold.
  PricingMethod &g = fresh(BS1D_PAD_MC_FixedAsian_Glassermann);
  par_value<int>(g, "TimeStepNumber") = 100001;
  EXPECT_NE(run(g, &PAD_AsianCallFixedEuro).status, 0);
  // The stratified samplers draw a uniform besides each Gaussian vector: a
  // quasi-random generator is refused; its error results are hidden.
  for (PricingMethod *met :
       {&BS1D_PAD_MC_FixedAsian_Stratification, &BS1D_PAD_MC_FixedAsian_StratificationAdaptive}) {
    PricingMethod &m = fresh(*met);
    par_value<int>(m, "RandomGenerator") = 11;
    m.Init(&m, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(res_of(m, "Error Price").Viterable, QUORVEL_HIDDEN);
    const Run r = run(m, &PAD_AsianCallFixedEuro);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.price(), -777);
  }
  // The optimal drift pushes the path towards the payoff: down for the put,
  // up for the call, the level y being the optimal path's payoff.
  for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
    const PadGhs gs = pad_ghs_setup(bs1d_pad_inputs(o->OptionParams, BS1D_model.ModelParams),
                                    Bs1dPadAsian{0, 100, 100}, 50);
    std::vector<double> mu;
    ASSERT_EQ(pad_ghs_drift(gs, &mu), 0) << o->Name;
    for (double v : mu) EXPECT_EQ(v < 0, o == &PAD_AsianPutFixedEuro) << o->Name;
  }
  // The put's drift function has no value at 0.
  const PadGhs g0 =
      pad_ghs_setup(bs1d_pad_inputs(PAD_AsianPutFixedEuro.OptionParams, BS1D_model.ModelParams),
                    Bs1dPadAsian{0, 100, 100}, 10);
  EXPECT_TRUE(std::isnan(ghsput(0, g0)));
}
