// Monte Carlo methods of BS1D_PAD: the Kemna-Vorst estimator against the
// Laplace-transform price of the continuous average (each scheme, each delta
// estimator, calls and puts, with and without the importance-sampling
// drift), the exact lookback simulation against the closed forms, the
// floating-strike estimator against parity and homogeneity, the Brownian
// bridge's step means, the error-result visibility and the refusals.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mod/BS1D/BS1D_PAD/pad_mc.h"
#include "tests/mod/bs1d_pad/pad_method_fixture.h"

namespace {

constexpr int kSobol = 11, kNiederreiter = 13, kMersenne = 6;

class PadMc : public PadMethod {
 protected:
  struct Ref {
    double price, delta;
  };
  static Ref laplace(Option *o) {
    defaults(BS1D_PAD_AP_FixedAsian_Laplace, o);
    const Run r = run(BS1D_PAD_AP_FixedAsian_Laplace, o);
    EXPECT_EQ(r.status, 0);
    return {r.price, r.delta};
  }
  static void set_asian(double K, double T) {
    for (Option *o : {&PAD_AsianCallFixedEuro, &PAD_AsianPutFixedEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }
  // Kemna-Vorst with the given scheme and delta method.
  static Run kv(Option *o, int scheme, int dm, long N = 20000, int steps = 50) {
    PricingMethod &m = BS1D_PAD_MC_FixedAsian_KemnaVorst;
    defaults(m, o);
    par_value<int>(m, "Integral Scheme") = scheme;
    par_value<int>(m, "Delta Method") = dm;
    par_value<long>(m, "N iterations") = N;
    par_value<int>(m, "TimeStepNumber") = steps;
    return run(m, o);
  }
};

TEST_F(PadMc, KemnaVorstAgreesWithTheLaplacePriceForEachSchemeAndDeltaMethod) {
  // S = K = 100, T = 1, sigma 0.2, annual interest 10: no sampling drift.
  const Ref ref = laplace(&PAD_AsianCallFixedEuro);
  PricingMethod &m = BS1D_PAD_MC_FixedAsian_KemnaVorst;
  for (int scheme : {PAD_TRAPEZOIDAL, PAD_BROWNIAN_BRIDGE})
    for (int dm = 1; dm <= 3; dm++) {
      SCOPED_TRACE("scheme " + std::to_string(scheme) + " delta method " + std::to_string(dm));
      const Run r = kv(&PAD_AsianCallFixedEuro, scheme, dm);
      ASSERT_EQ(r.status, 0);
      const double ep = res(m, "Error Price"), ed = res(m, "Error Delta");
      EXPECT_GT(ep, 0);
      EXPECT_LT(ep, 0.01);  // the control variate leaves a small error
      EXPECT_NEAR(r.price, ref.price, 3 * ep);
      EXPECT_NEAR(r.delta, ref.delta, 3 * ed + 2e-3);
      const double z = 1.959963984540054;
      EXPECT_NEAR(res(m, "Inf Price"), r.price - z * ep, 1e-12);
      EXPECT_NEAR(res(m, "Sup Delta"), r.delta + z * ed, 1e-12);
    }
}

TEST_F(PadMc, RiemannSumsConvergeToTheContinuousAverage) {
  // The left sum of a rising forward lies below the continuous average by
  // about S b tau / (2n) times the discounted exercise probability; doubling
  // n halves the gap.
  const Ref ref = laplace(&PAD_AsianCallFixedEuro);
  const Run coarse = kv(&PAD_AsianCallFixedEuro, PAD_RIEMANN, 1, 20000, 25);
  const double ep = res(BS1D_PAD_MC_FixedAsian_KemnaVorst, "Error Price");
  const Run fine = kv(&PAD_AsianCallFixedEuro, PAD_RIEMANN, 1, 20000, 100);
  const double gap_coarse = ref.price - coarse.price, gap_fine = ref.price - fine.price;
  EXPECT_GT(gap_coarse, 10 * ep);
  EXPECT_NEAR(gap_fine / gap_coarse, 0.25, 0.1);
}

TEST_F(PadMc, KemnaVorstPutsDriftAndMaturitiesAgreeWithLaplace) {
  struct Case {
    Option *o;
    double K, T;
  };
  // K = 130: a sampling drift of about 2.6; T = 2: no drift; T = 0.25, K =
  // 108: a drift of about 2.8 on a short maturity.
  const Case cases[] = {{&PAD_AsianCallFixedEuro, 130, 1},
                        {&PAD_AsianPutFixedEuro, 100, 2},
                        {&PAD_AsianCallFixedEuro, 100, 2},
                        {&PAD_AsianCallFixedEuro, 108, 0.25},
                        {&PAD_AsianPutFixedEuro, 90, 0.5}};
  PricingMethod &m = BS1D_PAD_MC_FixedAsian_KemnaVorst;
  for (const Case &c : cases) {
    set_asian(c.K, c.T);
    const Ref ref = laplace(c.o);
    for (int dm = 1; dm <= 3; dm++) {
      SCOPED_TRACE(std::string(c.o->Name) + " K " + std::to_string(c.K) + " T " +
                   std::to_string(c.T) + " delta method " + std::to_string(dm));
      const Run r = kv(c.o, PAD_BROWNIAN_BRIDGE, dm, 20000);
      ASSERT_EQ(r.status, 0);
      EXPECT_NEAR(r.price, ref.price, 3 * res(m, "Error Price") + 1e-3);
      EXPECT_NEAR(r.delta, ref.delta, 3 * res(m, "Error Delta") + 2e-3);
      if (c.o == &PAD_AsianPutFixedEuro) {
        EXPECT_LT(r.delta, 0);
      }
    }
  }
}

TEST_F(PadMc, KemnaVorstNeverChangesTheOptionsStrike) {
  Option *o = &PAD_AsianCallFixedEuro;
  PricingMethod &m = BS1D_PAD_MC_FixedAsian_KemnaVorst;
  model("Current Date") = 0.5;
  running(o) = 104;
  strike(o) = 100;
  // Computed (k_eff = 48), refused by the generator (a quasi-random
  // dimension of 100 above its limit), refused run parameters, the analytic
  // fallback (k_eff <= 0) and a window not started.
  defaults(m, o);
  Run r = run(m, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(strike(o), 100);
  defaults(m, o);
  par_value<int>(m, "RandomGenerator") = kNiederreiter;
  r = run(m, o);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.out.find("refuses"), std::string::npos);
  EXPECT_EQ(strike(o), 100);
  defaults(m, o);
  par_value<double>(m, "Confidence Value") = 95;
  r = run(m, o);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_EQ(strike(o), 100);
  defaults(m, o);
  running(o) = 250;
  r = run(m, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("FORMULE ANALYTIQUE"), std::string::npos);
  EXPECT_EQ(res(m, "Error Price"), -777);  // the fallback has no errors
  EXPECT_EQ(strike(o), 100);
  start(o) = 0.7;
  r = run(m, o);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(strike(o), 100);
}

TEST_F(PadMc, RefusedRunParameters) {
  Option *o = &PAD_AsianCallFixedEuro;
  struct Case {
    PricingMethod *m;
    const char *par;
    long value;
  };
  // One path; a bridge draw of 2 x 60000 normals, beyond the Gaussian cache.
  const Case cases[] = {{&BS1D_PAD_MC_FixedAsian_KemnaVorst, "N iterations", 1},
                        {&BS1D_PAD_MC_FixedAsian_KemnaVorst, "TimeStepNumber", 60000},
                        {&BS1D_PAD_MC_LookBackMax_Andersen, "N iterations", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.m->Name);
    Option *opt = c.m == &BS1D_PAD_MC_LookBackMax_Andersen ? &PAD_LookBackCallFixedEuro : o;
    defaults(*c.m, opt);
    set_pars(*c.m, {{c.par, c.value}});
    const Run r = run(*c.m, opt);
    EXPECT_EQ(r.status, COMPUTATION_FAILED);
    EXPECT_NE(r.out.find("untreated case"), std::string::npos);
    EXPECT_EQ(r.price, -777);
  }
}

TEST_F(PadMc, QuasiRandomGeneratorsHideTheErrorResults) {
  // The six error and bound results of each: every result but the price
  // and the delta (the lookbacks spell "ErrorPrice" and "ErrorDelta").
  auto errors = [](PricingMethod &m) {
    std::vector<VAR *> list;
    for (VAR &r : res_entries(m))
      if (std::string(r.Vname) != "Price" && std::string(r.Vname) != "Delta") list.push_back(&r);
    return list;
  };
  for (PricingMethod *m : {&BS1D_PAD_MC_FixedAsian_KemnaVorst, &BS1D_PAD_MC_FloatingAsian_Standard,
                           &BS1D_PAD_MC_LookBackMax_Andersen, &BS1D_PAD_MC_LookBackMin_Andersen}) {
    SCOPED_TRACE(m->Name);
    defaults(*m, &PAD_AsianCallFixedEuro);
    ASSERT_EQ(errors(*m).size(), 6u);
    for (VAR *r : errors(*m)) EXPECT_EQ(r->Viterable, QUORVEL_ITERABLE) << r->Vname;
    par_value<int>(m, "RandomGenerator") = kSobol;
    m->Init(m, &PAD_AsianCallFixedEuro);
    for (VAR *r : errors(*m)) EXPECT_EQ(r->Viterable, QUORVEL_HIDDEN) << r->Vname;
    EXPECT_EQ(res_of(m, "Price").Viterable, QUORVEL_ITERABLE);
    par_value<int>(m, "RandomGenerator") = kMersenne;
    m->Init(m, &PAD_AsianCallFixedEuro);
    EXPECT_EQ(res_of(m, "Sup Delta").Viterable, QUORVEL_ITERABLE);
  }
}

TEST_F(PadMc, BrownianBridgeStepMeansHaveTheExactVariance) {
  // With two steps the scheme's mean of W over [0, tau] must have the
  // variance tau/3 of the continuous mean (each step's mean given its ends
  // varies by dt/12), and W at the end the variance tau.
  const PadAsianScheme s{PAD_BROWNIAN_BRIDGE, 2, 100, 0, 0.2, 0.05, 1.5};
  std::mt19937_64 rng(7);
  std::normal_distribution<double> normal;
  const int M = 200000;
  double sw = 0, sw2 = 0, sn2 = 0, sc = 0;
  for (int i = 0; i < M; i++) {
    double g[4];
    for (double &x : g) x = normal(rng);
    const PadAsianPath p = bs1d_pad_asian_path_from(s, g);
    sw += p.Wbar;
    sw2 += p.Wbar * p.Wbar;
    sn2 += p.Wn * p.Wn;
    sc += p.Wbar * p.Wn;
  }
  const double var = sw2 / M - (sw / M) * (sw / M);
  EXPECT_NEAR(var / (s.tau / 3), 1, 0.012);     // 4 standard errors
  EXPECT_NEAR(sn2 / M / s.tau, 1, 0.012);       // Var W_tau = tau
  EXPECT_NEAR(sc / M / (s.tau / 2), 1, 0.015);  // Cov(mean W, W_tau) = tau/2
}

TEST_F(PadMc, LookbacksAgreeWithTheClosedForms) {
  struct Case {
    Option *o;
    PricingMethod *mc, *cf;
    double E;
  };
  // Running extremum at the spot and away from it.
  const Case cases[] = {
      {&PAD_LookBackCallFixedEuro, &BS1D_PAD_MC_LookBackMax_Andersen,
       &BS1D_PAD_CF_Fixed_CallLookBack, 100},
      {&PAD_LookBackCallFixedEuro, &BS1D_PAD_MC_LookBackMax_Andersen,
       &BS1D_PAD_CF_Fixed_CallLookBack, 110},
      {&PAD_LookBackPutFloatingEuro, &BS1D_PAD_MC_LookBackMax_Andersen,
       &BS1D_PAD_CF_Floating_PutLookBack, 100},
      {&PAD_LookBackPutFloatingEuro, &BS1D_PAD_MC_LookBackMax_Andersen,
       &BS1D_PAD_CF_Floating_PutLookBack, 112},
      {&PAD_LookBackPutFixedEuro, &BS1D_PAD_MC_LookBackMin_Andersen, &BS1D_PAD_CF_Fixed_PutLookBack,
       100},
      {&PAD_LookBackPutFixedEuro, &BS1D_PAD_MC_LookBackMin_Andersen, &BS1D_PAD_CF_Fixed_PutLookBack,
       92},
      {&PAD_LookBackCallFloatingEuro, &BS1D_PAD_MC_LookBackMin_Andersen,
       &BS1D_PAD_CF_Floating_CallLookBack, 100},
      {&PAD_LookBackCallFloatingEuro, &BS1D_PAD_MC_LookBackMin_Andersen,
       &BS1D_PAD_CF_Floating_CallLookBack, 88},
  };
  model("Annual Dividend Rate") = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.o->Name) + " extremum " + std::to_string(c.E));
    running(c.o) = c.E;
    const Run ref = run(*c.cf, c.o);
    defaults(*c.mc, c.o);
    par_value<long>(c.mc, "N iterations") = 40000;
    const Run r = run(*c.mc, c.o);
    ASSERT_EQ(r.status, 0);
    // Sixteen comparisons: 4 standard errors keep a false alarm rare.
    EXPECT_NEAR(r.price, ref.price, 4 * res(*c.mc, "ErrorPrice"));
    EXPECT_NEAR(r.delta, ref.delta, 4 * res(*c.mc, "ErrorDelta") + 1e-9);
  }
}

TEST_F(PadMc, LookbackOnAMaximumFarAboveEveryPath) {
  Option *o = &PAD_LookBackCallFixedEuro;
  running(o) = 1e6;
  defaults(BS1D_PAD_MC_LookBackMax_Andersen, o);
  const Run r = run(BS1D_PAD_MC_LookBackMax_Andersen, o);
  ASSERT_EQ(r.status, 0);
  const double D = std::exp(-std::log(1.1));
  EXPECT_NEAR(r.price, D * (1e6 - 100), 1e-4);
  EXPECT_EQ(r.delta, 0);
  // Every sample is the same: only rounding is left in the error.
  EXPECT_NEAR(res(BS1D_PAD_MC_LookBackMax_Andersen, "ErrorPrice"), 0, 1e-3);
}

TEST_F(PadMc, QuasiRandomLookbacksOnTheMaximumLeaveTheirErrorsUntouched) {
  struct Case {
    Option *o;
    PricingMethod *m;
    bool errors;
  };
  const Case cases[] = {{&PAD_LookBackCallFixedEuro, &BS1D_PAD_MC_LookBackMax_Andersen, false},
                        {&PAD_LookBackPutFixedEuro, &BS1D_PAD_MC_LookBackMin_Andersen, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.m->Name);
    const Run ref = run(c.o == &PAD_LookBackCallFixedEuro ? BS1D_PAD_CF_Fixed_CallLookBack
                                                          : BS1D_PAD_CF_Fixed_PutLookBack,
                        c.o);
    defaults(*c.m, c.o);
    par_value<int>(c.m, "RandomGenerator") = kSobol;
    par_value<long>(c.m, "N iterations") = 8192;
    const Run r = run(*c.m, c.o);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, ref.price, 0.01 * ref.price);
    EXPECT_EQ(res(*c.m, "ErrorPrice") == -777, !c.errors);
    EXPECT_EQ(res(*c.m, "Sup Delta") == -777, !c.errors);
  }
}

TEST_F(PadMc, FloatingAsianParityAndHomogeneity) {
  // Call minus put is D E[S_T - full average] = S exp(-q tau) - D (g A +
  // (1 - g) S F) when the terminal spot is the spot at maturity; a window not
  // started yet (g = 0) makes the price homogeneous in S: delta = price / S.
  struct Case {
    double t, A;
    int scheme;
  };
  const Case cases[] = {{0, 100, PAD_TRAPEZOIDAL}, {0.3, 95, PAD_BROWNIAN_BRIDGE}};
  PricingMethod &m = BS1D_PAD_MC_FloatingAsian_Standard;
  for (const Case &c : cases) {
    SCOPED_TRACE("t " + std::to_string(c.t));
    model("Current Date") = c.t;
    double price[2], delta[2], err[2];
    Option *opts[2] = {&PAD_AsianCallFloatingEuro, &PAD_AsianPutFloatingEuro};
    for (int k = 0; k < 2; k++) {
      running(opts[k]) = c.A;
      defaults(m, opts[k]);
      par_value<int>(m, "TimeStepNumber") = 20;
      par_value<int>(m, "Integral Scheme:") = c.scheme;
      const Run r = run(m, opts[k]);
      ASSERT_EQ(r.status, 0);
      price[k] = r.price;
      delta[k] = r.delta;
      err[k] = res(m, "Error Price");
      if (c.t == 0) {
        EXPECT_NEAR(r.delta, r.price / 100, 1e-12);
      }
    }
    const double r = std::log(1.1), tau = 1 - c.t, g = c.t, D = std::exp(-r * tau);
    const double F = std::expm1(r * tau) / (r * tau);
    EXPECT_NEAR(price[0] - price[1], 100 - D * (g * c.A + (1 - g) * 100 * F),
                3 * (err[0] + err[1]));
    EXPECT_GT(delta[0], 0);
  }
}

}  // namespace
