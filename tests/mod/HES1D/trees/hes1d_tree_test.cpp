// The Heston trees and grids: the hybrid variance tree with its
// finite-difference and Monte Carlo log-price, against Heston's formula,
// put-call parity and the American exercise floor.
#include <cmath>
#include <cstring>
#include <vector>

#include "common/math/lattice/hybrid_variance_tree.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/HES1D/hes1d_harness.h"

namespace {

class Hes1dTree : public Hes1dHarness {
 protected:
  static void set_american(double K, double T) {
    for (Option *o : {&STD_CallAmer, &STD_PutAmer}) {
      strike(o) = K;
      maturity(o) = T;
    }
  }
  // Two parameter sets: the defaults (V0 = theta = 0.01, kappa 2, sigma 0.2,
  // rho 0.5, r = ln 1.1) and a skewed one with a higher variance.
  static constexpr Params kSkewed = {100, 0.03, 0.01, 0.04, 1.5, 0.05, 0.4, -0.7};
  double cf(Option *o) {
    return price(o == &STD_CallEuro ? HES1D_STD_CF_CallHeston : HES1D_STD_CF_PutHeston, o);
  }
};

// Every node whose drifted variance m lies inside the next slice moves to
// two nodes bracketing m with the probability that reproduces m; the others
// go to the lowest or highest node of the next slice with probability one.
TEST(Hes1dHybridTree, TransitionsReproduceTheDriftedMean) {
  const struct {
    double V0, kappa, theta, sigma, T;
    int n;
  } cases[] = {{0.01, 2.0, 0.01, 0.2, 1.0, 60},
               {0.04, 1.5, 0.05, 0.4, 2.0, 80},
               // Strong mean reversion to a low level: the drift of the upper
               // nodes passes several levels of the next slice, and low nodes
               // fall under it.
               {0.09, 20.0, 0.005, 0.3, 1.0, 40}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kappa);
    Hes1dHybridTree t;
    hes1d_hybrid_tree(c.n, c.T, c.V0, c.kappa, c.theta, c.sigma, &t);
    int inside = 0, multi = 0;
    for (int i = 0; i < c.n; i++)
      for (int k = 0; k <= i; k++) {
        const double v = t.var(i, k), m = v + c.kappa * (c.theta - v) * t.h;
        const int ku = t.k_up(i, k), kd = t.k_down(i, k);
        const double p = t.p_up(i, k);
        ASSERT_GE(kd, 0);
        ASSERT_LE(ku, i + 1);
        ASSERT_GE(p, 0.0);
        ASSERT_LE(p, 1.0);
        if (m < t.var(i + 1, 0)) {
          EXPECT_EQ(kd, 0);
          EXPECT_EQ(p, 0.0);
        } else if (m > t.var(i + 1, i + 1)) {
          EXPECT_EQ(ku, i + 1);
          EXPECT_EQ(p, 1.0);
        } else {
          inside++;
          if (ku - kd > 1) multi++;
          EXPECT_LE(t.var(i + 1, kd), m);
          EXPECT_GE(t.var(i + 1, ku), m);
          EXPECT_NEAR((1.0 - p) * t.var(i + 1, kd) + p * t.var(i + 1, ku), m, 1e-14);
        }
      }
    EXPECT_GT(inside, 0);
    if (c.kappa > 10) {
      EXPECT_GT(multi, 0);
    }
  }
}

// The finite-difference hybrid tree against Heston's formula, European
// calls and puts at the method's default sizes (100 / 300). The grid's
// half-width does not scale with the volatility: at the defaults (10 %
// volatility, r = 9.5 %) the out-of-the-money put, worth 0.57, is off by
// about 1.3 % at 300 space steps, and the error falls at second order in the
// space step. The third set (50 % volatility) puts the grid's ends about
// four standard deviations out, where the boundary values matter: each end
// holds the option's asymptotic value for the slice's time to maturity.
TEST_F(Hes1dTree, HybridFiniteDifferencesMatchTheClosedForm) {
  PricingMethod &m = HES1D_STD_FD_HYBRIDTREE_Heston;
  set_par(m, "N steps time", 100);
  set_par(m, "N steps space", 300);
  for (int set = 0; set < 3; set++) {
    if (set == 1) set_model(kSkewed);
    if (set == 2) set_model({100, 0.1, 0.0, 0.25, 1.0, 0.25, 0.5, -0.5});
    for (double K : {90.0, 100.0, 110.0}) {
      set_option(K, 1.0);
      for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
        SCOPED_TRACE(testing::Message() << "set " << set << " K " << K << " " << o->Name);
        const double ref = cf(o);
        const Run r = run(m, o);
        ASSERT_EQ(r.status, 0);
        const bool coarse = set == 0 && o == &STD_PutEuro;
        EXPECT_NEAR(r.price, ref, (coarse ? 0.02 : 0.01) * ref + 1e-3);
      }
    }
  }
  set_model({100, std::log(1.1), 0.0, 0.01, 2.0, 0.01, 0.2, 0.5});
  set_option(100, 1.0);
  const double ref = cf(&STD_PutEuro);
  const double e300 = std::fabs(price(m, &STD_PutEuro) - ref);
  set_par(m, "N steps space", 600);
  const double e600 = std::fabs(price(m, &STD_PutEuro) - ref);
  EXPECT_LT(e600, e300 / 3.0);
  EXPECT_LT(e600, 0.003 * ref);
}

// Simulation along the hybrid tree (50 steps, 50000 paths) against Heston's
// formula: within three standard errors (the interval is +- z standard
// errors, z = 1.96 at 0.95), and the interval is symmetric about the price.
TEST_F(Hes1dTree, HybridSimulationMatchesTheClosedForm) {
  for (int set = 0; set < 2; set++) {
    if (set == 1) set_model(kSkewed);
    set_option(100, 1.0);
    for (Option *o : {set == 0 ? &STD_CallEuro : &STD_PutEuro}) {
      SCOPED_TRACE(testing::Message() << "set " << set << " " << o->Name);
      PricingMethod &m = HES1D_STD_MC_HybridTree_Heston;
      set_par(m, "N Iterations", 50000);
      const Run r = run(m, o);
      ASSERT_EQ(r.status, 0);
      const double inf = res_value<double>(m, "Inf Price"), sup = res_value<double>(m, "Sup Price");
      EXPECT_NEAR(sup - r.price, r.price - inf, 1e-9);
      const double se = (sup - inf) / (2.0 * 1.959963984540054);
      EXPECT_GT(se, 0.0);
      EXPECT_NEAR(r.price, cf(o), 3.0 * se);
    }
  }
}

// The simulation must converge to the model's value as its steps grow: at
// 200 steps of the default generator the put of the defaults (0.5675) once
// came out 7.8% high, the tree's moves tied to earlier spot shocks by the
// rhythm of the draws.
TEST_F(Hes1dTree, HybridSimulationConvergesWithTheSteps) {
  set_model({100, std::log(1.1), 0.0, 0.01, 2.0, 0.01, 0.2, 0.5});
  set_option(100, 1.0);
  const double ref = cf(&STD_PutEuro);
  PricingMethod &m = HES1D_STD_MC_HybridTree_Heston;
  set_par(m, "N steps time", 200);
  set_par(m, "N Iterations", 60000);
  const Run r = run(m, &STD_PutEuro);
  ASSERT_EQ(r.status, 0);
  const double se = (res_value<double>(m, "Sup Price") - r.price) / 1.959963984540054;
  EXPECT_NEAR(r.price, ref, 3.0 * se);
}

// American options on the hybrid grid: at least the European value and the
// exercise value, converging as the steps grow, and an American call without
// dividends worth the European one.
TEST_F(Hes1dTree, HybridAmericanBoundsAndConvergence) {
  set_model(kSkewed);
  set_option(100, 1.0);
  set_american(100, 1.0);
  PricingMethod &m = HES1D_STD_FD_HYBRIDTREE_Heston;
  const double put_euro = cf(&STD_PutEuro);
  double prices[2];
  for (int i = 0; i < 2; i++) {
    set_par(m, "N steps time", 50 * (i + 1));
    set_par(m, "N steps space", 150 * (i + 1));
    prices[i] = price(m, &STD_PutAmer);
  }
  EXPECT_GT(prices[1], put_euro + 0.05);
  EXPECT_NEAR(prices[0], prices[1], 0.01 * prices[1]);
  Params no_div = kSkewed;
  no_div.q = 0.0;
  set_model(no_div);
  EXPECT_NEAR(price(m, &STD_CallAmer), cf(&STD_CallEuro), 0.01 * cf(&STD_CallEuro));
}

// The Vellekoop-Nieuwenhuis grids at 20 / 20 / 200 with smoothing against
// Heston's formula.
TEST_F(Hes1dTree, VellekoopNieuwenhuisMatchesTheClosedForm) {
  for (int set = 0; set < 2; set++) {
    if (set == 1) set_model(kSkewed);
    for (double K : {90.0, 100.0, 110.0}) {
      set_option(K, 1.0);
      for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
        SCOPED_TRACE(testing::Message() << "set " << set << " K " << K << " " << o->Name);
        const double ref = cf(o);
        const Run r = run(HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston, o);
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(r.price, ref, 0.01 * ref + 0.01);
      }
    }
  }
}

// Terminal values, node by node: with smoothing a call and a put at one
// strike differ by the one-step forward S e^(-q dt) - K e^(-r dt), without
// it by S - K; American values never fall under the payoff.
TEST(Hes1dVellekoopTerminal, ParityAndExerciseFloorAtEveryNode) {
  InitErrorMsg();
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) o->Init(o, &HES1D_model);
  NumFunc_1 *call = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  NumFunc_1 *put = STD_PutEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double K = 100.0, dt = 0.05, r = 0.04, q = 0.02;
  call->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  put->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  for (double S : {40.0, 95.0, 100.0, 104.0, 250.0})
    for (double V : {-0.01, 0.0, 0.01, 0.3}) {
      SCOPED_TRACE(testing::Message() << "S " << S << " V " << V);
      const double c = hes1d_vn_terminal(call, 0, 1, S, V, dt, r, q);
      const double p = hes1d_vn_terminal(put, 0, 1, S, V, dt, r, q);
      EXPECT_NEAR(c - p, S * std::exp(-q * dt) - K * std::exp(-r * dt), 1e-10);
      EXPECT_GE(p, 0.0);
      EXPECT_DOUBLE_EQ(hes1d_vn_terminal(call, 0, 0, S, V, dt, r, q) -
                           hes1d_vn_terminal(put, 0, 0, S, V, dt, r, q),
                       S - K);
      for (NumFunc_1 *f : {call, put})
        EXPECT_GE(hes1d_vn_terminal(f, 1, 1, S, V, dt, r, q), f->Compute(f->Par, S));
    }
}

// American put on the Vellekoop-Nieuwenhuis grids against the hybrid
// finite-difference grid (two independent schemes), with a dividend so that
// the comparison of value and payoff at each date matters.
TEST_F(Hes1dTree, AmericanPutAgreesBetweenTheTwoGrids) {
  set_model(kSkewed);
  set_american(100, 1.0);
  set_option(100, 1.0);
  const double vn = price(HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston, &STD_PutAmer);
  const double fd = price(HES1D_STD_FD_HYBRIDTREE_Heston, &STD_PutAmer);
  EXPECT_NEAR(vn, fd, 0.01 * fd);
  EXPECT_GT(vn, cf(&STD_PutEuro));
}

// Refusals: a zero volatility of variance, and sizes the schemes cannot run.
// The hybrid scheme's counts follow the law: at the defaults (sd 0.099 of
// the log-price over the grid of length 3.7) 150 space steps left the put
// 5.6% low and are refused, as are 15 time steps (the variance's step
// deviation above half its mean); at a variance of 0.04, or a volatility of
// variance of 0.1, the same counts price within 5% of Heston's formula.
// Counts beyond a minute's work are refused too.
TEST_F(Hes1dTree, HybridCountsFollowTheLaw) {
  PricingMethod &m = HES1D_STD_FD_HYBRIDTREE_Heston;
  set_option(100, 1.0);
  const struct {
    const char *param;
    int value;
    double V, sigma;
    bool refused;
  } cases[] = {
      {"N steps space", 150, 0.01, 0.2, true},       {"N steps space", 150, 0.04, 0.2, false},
      {"N steps time", 15, 0.01, 0.2, true},         {"N steps time", 15, 0.01, 0.1, false},
      {"N steps time", 2147483647, 0.01, 0.2, true}, {"N steps space", 2147483647, 0.01, 0.2, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.param) + " " + std::to_string(c.value) + " " + std::to_string(c.V));
    set_model({100, std::log(1.1), 0.0, c.V, 2.0, c.V, c.sigma, 0.5});
    set_par(m, "N steps time", 100);
    set_par(m, "N steps space", 300);
    set_par(m, c.param, c.value);
    const Run r = run(m, &STD_PutEuro);
    if (c.refused) {
      EXPECT_EQ(r.status, COMPUTATION_FAILED);
    } else {
      ASSERT_EQ(r.status, 0);
      const double ref = cf(&STD_PutEuro);
      EXPECT_NEAR(r.price, ref, 0.05 * ref);
    }
  }
}

// The tree's spot axis at the last level widens with the time steps; its
// step is held against the log-spot's standard deviation: below the range
// the tree refuses (7 steps left the call 10 % high, 15 steps of a 40-step
// tree 10 % too), and the least count prices within 5 % of a fine axis.
TEST_F(Hes1dTree, SpotStepsFollowTheLawOrAreRefused) {
  PricingMethod &vn = HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston;
  const struct {
    double T;
    int nt;
  } cases[] = {{0.25, 40}, {1.0, 20}, {3.0, 40}};
  for (const auto &[T, nt] : cases) {
    SCOPED_TRACE(testing::Message() << T << " " << nt);
    set_option(100, T);
    vn.init = 0;
    vn.Init(&vn, &STD_CallEuro);
    set_par(vn, "N steps t", nt);
    set_par(vn, "N steps S", 400);
    const Run fine = run(vn, &STD_CallEuro);
    ASSERT_EQ(fine.status, 0);
    int nS = 2;
    testing::internal::CaptureStdout();
    for (;; nS++) {
      set_par(vn, "N steps S", nS);
      if (nS >= 400 || run(vn, &STD_CallEuro).status == 0) break;
    }
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("\"N steps S\" is 2; it takes from"), std::string::npos) << said;
    EXPECT_GT(nS, 7);
    EXPECT_NEAR(run(vn, &STD_CallEuro).price / fine.price, 1.0, 0.05) << nS << " spot steps";
  }
}

TEST_F(Hes1dTree, RefusesWhatTheSchemesCannotRun) {
  set_option(100, 1.0);
  PricingMethod &fd = HES1D_STD_FD_HYBRIDTREE_Heston;
  PricingMethod &mc = HES1D_STD_MC_HybridTree_Heston;
  PricingMethod &vn = HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston;
  model_value("Volatility of Variance") = 0.0;
  for (PricingMethod *m : {&fd, &mc, &vn}) {
    const Run r = run(*m, &STD_PutEuro);
    EXPECT_NE(r.status, 0) << m->Name;
    EXPECT_EQ(r.price, -777) << m->Name;
  }
  model_value("Volatility of Variance") = 0.2;
  const struct {
    PricingMethod *m;
    const char *par;
    int value;
  } cases[] = {{&fd, "N steps time", 0}, {&fd, "N steps space", 2}, {&mc, "N steps time", 0},
               {&vn, "N steps t", 1},    {&vn, "N steps V", 1},     {&vn, "N steps S", 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.m->Name << " " << c.par);
    c.m->init = 0;
    c.m->Init(c.m, &STD_PutEuro);
    set_par(*c.m, c.par, c.value);
    EXPECT_EQ(run(*c.m, &STD_PutEuro).status, STEP_NUMBER_TOO_SMALL);
  }
  // Without smoothing one time step is enough: level 1 is the payoff.
  vn.init = 0;
  vn.Init(&vn, &STD_PutEuro);
  set_par(vn, "N steps t", 1);
  set_par(vn, "Smoothing with BS Formula", 0);
  EXPECT_EQ(run(vn, &STD_PutEuro).status, 0);
}

// The optimal quantizer at 50 points against Heston's formula, and call
// minus put from one quantizer equal to the discounted mean of x_l - K.
TEST_F(Hes1dTree, QuantizationMatchesTheClosedForm) {
  PricingMethod &m = HES1D_STD_TR_QUANTIZATION_CFG;
  for (int set = 0; set < 2; set++) {
    if (set == 1) set_model(kSkewed);
    for (double K : {set == 0 ? 95.0 : 105.0}) {
      set_option(K, 1.0);
      SCOPED_TRACE(testing::Message() << "set " << set << " K " << K);
      const double call = price(m, &STD_CallEuro), put = price(m, &STD_PutEuro);
      EXPECT_NEAR(call, cf(&STD_CallEuro), 0.005 * cf(&STD_CallEuro));
      EXPECT_NEAR(put, cf(&STD_PutEuro), 0.005 * cf(&STD_PutEuro));
    }
  }
}

TEST(Hes1dQuantizer, CallMinusPutIsTheDiscountedMeanOfTheGrid) {
  InitErrorMsg();
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) o->Init(o, &HES1D_model);
  NumFunc_1 *call = STD_CallEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  NumFunc_1 *put = STD_PutEuro.OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1;
  const double r = 0.05, T = 0.15, K = 101.0;  // short maturity: the wide range
  call->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  put->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  for (int N : {2, 20}) {
    SCOPED_TRACE(N);
    std::vector<double> x, p;
    double c = 0, pp = 0;
    const Hes1dInputs on_call{100, r, 0.01, 0.04, 1.5, 0.04, 0.3, -0.5, T, call, 0};
    Hes1dInputs on_put = on_call;
    on_put.payoff = put;
    ASSERT_EQ(TrQuantizationHeston(on_call, N, &c, &x, &p), 0);
    ASSERT_EQ(TrQuantizationHeston(on_put, N, &pp), 0);
    ASSERT_EQ(x.size(), static_cast<size_t>(N));
    double mean = 0.0, total = 0.0;
    for (int l = 0; l < N; l++) {
      mean += p[l] * (x[l] - K);
      total += p[l];
      if (l > 0) {
        EXPECT_GT(x[l], x[l - 1]);
      }
    }
    EXPECT_NEAR(c - pp, std::exp(-r * T) * mean, 1e-10);
    EXPECT_NEAR(total, 1.0, 1e-3);
  }
}

// The volatility grid of the Wiener-Hopf chain: ratio (48 c^2)^(1/(n-1)),
// sqrt(V0) on state m - 1.
TEST(Hes1dVolChain, GridRatioAndStateOfTheCurrentVolatility) {
  const struct {
    int n;
    double c;
    int m;
  } cases[] = {{10, 1.0, 5}, {20, 1.0, 11}, {10, 2.0, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.n);
    const Hes1dVolChain g = hes1d_vol_chain_grid(0.04, c.n, c.c);
    EXPECT_NEAR(g.ratio, std::pow(48.0 * c.c * c.c, 1.0 / (c.n - 1)), 1e-12);
    EXPECT_EQ(g.m, c.m);
    EXPECT_NEAR(g.s[c.m - 1], 0.2, 1e-12);
  }
  EXPECT_NEAR(hes1d_vol_chain_grid(0.04, 10, 1.0).ratio, 1.5375, 1e-4);
}

// The Wiener-Hopf chain's American put and call against the hybrid
// finite-difference grid (200 / 600) on a skewed market (rho -0.7, a
// dividend, so that the call is exercised early too), at sizes smaller than
// the defaults (16 states, 150 steps, the volatility range of scale 1).
// Both are offered. On ten states, where the chain's moves taken explicitly
// in time once grew without bound, the implicit step keeps the call within
// 2% of the grid.
TEST_F(Hes1dTree, FastWienerHopfAmericanAgreesWithTheHybridGrid) {
  set_model(kSkewed);
  set_american(100, 1.0);
  PricingMethod &fd = HES1D_STD_FD_HYBRIDTREE_Heston;
  set_par(fd, "N steps time", 200);
  set_par(fd, "N steps space", 600);
  PricingMethod &wh = HES1D_STD_AP_fastwhamer_hes;
  set_par(wh, "Number of the states", 16);
  set_par(wh, "TimeStepNumber", 150);
  set_par(wh, "Scale of volatility range", 1.0);
  for (Option *o : {&STD_PutAmer, &STD_CallAmer}) {
    SCOPED_TRACE(o->Name);
    EXPECT_EQ(wh.ChkOpt(o, &HES1D_model), 0);
    const double ref = price(fd, o);
    EXPECT_NEAR(price(wh, o), ref, 0.01 * ref);
  }
  set_par(wh, "Number of the states", 10);
  const double ref = price(fd, &STD_CallAmer);
  EXPECT_NEAR(price(wh, &STD_CallAmer), ref, 0.02 * ref);
}

// Without dividends the American call is the European one: the Wiener-Hopf
// chain meets Heston's formula within 0.15% at the defaults and on the skewed
// market at 32 and 64 states. Its moves read off the previous time level
// left the defaults' call at 9.65, 9.37 and 8.42 at 30, 60 and 120 states.
TEST_F(Hes1dTree, FastWienerHopfAmericanCallMeetsTheEuropeanAsStatesAreAdded) {
  PricingMethod &wh = HES1D_STD_AP_fastwhamer_hes;
  set_par(wh, "Space Discretization Step", 0.01);
  set_par(wh, "TimeStepNumber", 20);
  set_american(100, 1.0);
  set_option(100, 1.0);
  for (int set = 0; set < 2; ++set) {
    SCOPED_TRACE(set);
    if (set == 1) set_model({100, 0.05, 0.0, 0.04, 2.0, 0.04, 0.3, -0.5});
    const double euro = cf(&STD_CallEuro);
    for (int states : {32, 64}) {
      SCOPED_TRACE(states);
      set_par(wh, "Number of the states", states);
      EXPECT_NEAR(price(wh, &STD_CallAmer), euro, 1.5e-3 * euro);
    }
  }
}

// The chain's sizes follow the law of the log-price: too few states are
// raised to neighbours 25% apart (25 at the volatility range of scale 2, so
// 3 states price as 25), and a space step, a log-price range or a
// volatility range that does not resolve the law is refused, where the same
// value prices at a wider law (a higher variance or a longer maturity).
TEST_F(Hes1dTree, FastWienerHopfSizesFollowTheLaw) {
  PricingMethod &wh = HES1D_STD_AP_fastwhamer_hes;
  set_american(100, 1.0);
  set_par(wh, "TimeStepNumber", 20);
  set_par(wh, "Space Discretization Step", 0.01);
  set_par(wh, "Scale of volatility range", 2.0);
  set_par(wh, "Scale of logprice range", 2.0);
  set_par(wh, "Number of the states", 3);
  const double few = price(wh, &STD_PutAmer);
  set_par(wh, "Number of the states", 25);
  EXPECT_EQ(price(wh, &STD_PutAmer), few);
  // Against the Vellekoop-Nieuwenhuis grid's American put at the defaults.
  EXPECT_NEAR(few, 1.4775, 0.02 * 1.4775);
  struct Case {
    const char *param;
    double value;
    double T;  // maturity of the put
    bool refused;
  } cases[] = {
      {"Space Discretization Step", 0.05, 1, true},   // sd 0.099: at most 0.025
      {"Space Discretization Step", 0.5, 1, true},    // once priced 0
      {"Space Discretization Step", 0.04, 3, false},  // sd 0.17: at most 0.043
      {"Scale of logprice range", 0.2, 1, true},      // half-width 0.22 under 5 sd
      {"Scale of logprice range", 20, 1, true},       // damping e^(2 x) over 22
      {"Scale of logprice range", 1, 3, false},      {"Scale of volatility range", 0.2, 1, true},
      {"Scale of volatility range", 0.02, 1, true},  // a grid that falls
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.param) + " " + std::to_string(c.value));
    set_par(wh, "TimeStepNumber", 20);
    set_par(wh, "Number of the states", 25);
    set_par(wh, "Space Discretization Step", 0.01);
    set_par(wh, "Scale of volatility range", 2.0);
    set_par(wh, "Scale of logprice range", 2.0);
    set_american(100, c.T);
    set_par(wh, c.param, c.value);
    const Run r = run(wh, &STD_PutAmer);
    EXPECT_EQ(r.status, c.refused ? COMPUTATION_FAILED : 0);
    if (!c.refused) EXPECT_GT(r.price, 1.0);
  }
}

// The Bermudan put at 20 dates lies between the European put and the
// American put (the Vellekoop-Nieuwenhuis grid at its defaults), and takes
// most of the early-exercise premium. The current variance, 0.001, lies far
// below the variance range where the density at maturity exceeds 1e-7
// (about 0.005 and up: 32 degrees of freedom), so the range must be extended
// to hold it for a price to be read at all. No menu offers the method.
TEST_F(Hes1dTree, CosineBermudanLiesBetweenEuropeanAndAmerican) {
  set_model({100, 0.03, 0.0, 0.001, 2.0, 0.04, 0.1, -0.5});
  set_option(100, 1.0);
  set_american(100, 1.0);
  PricingMethod &m = HES1D_STD_AP_CosineBermudan;
  const double euro = cf(&STD_PutEuro);
  const double amer = price(HES1D_STD_TR_VELLEKOOPNIEUWENHUIS_Heston, &STD_PutAmer);
  const double berm = price(m, &STD_PutEuro);
  EXPECT_GT(berm, euro + 0.5 * (amer - euro));
  // Within the two schemes' accuracy (the grid's, about 0.1 %, at this low
  // variance) of the American value.
  EXPECT_LT(berm, amer * 1.002);
  for (Option **o = STD_family; *o != nullptr; o++) EXPECT_NE(m.ChkOpt(*o, &HES1D_model), 0);
}

}  // namespace
