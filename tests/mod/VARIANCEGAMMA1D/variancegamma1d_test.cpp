// Variance Gamma: the records and their place in the catalogue, the
// consistency checks of the standard, barrier and path-dependent pricings,
// the refusal of models without a finite mean price, and the prices of the
// methods against each other, against the Black-Scholes limit and against a
// Monte Carlo simulation of the gamma-time-changed Brownian motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_LIM/variancegamma1d_lim.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_PAD/variancegamma1d_pad.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STD/variancegamma1d_std.h"
#include "mod/VARIANCEGAMMA1D/VARIANCEGAMMA1D_STDa/variancegamma1d_stda.h"
#include "mod/VARIANCEGAMMA1D/variancegamma1d.h"
#include "opt/STDa/STDa.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Model *models_e_j[];
extern Model *models_a[];
extern Pricing *pricings_e[];
extern Pricing *pricings_a[];

namespace {

class Vg1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(VARIANCEGAMMA1D_model, {STD_family, LIM_family, PAD_family, STDa_family});
    for (PricingMethod **tbl : {VARIANCEGAMMA1D_STD_methods, VARIANCEGAMMA1D_LIM_methods})
      reset_methods(tbl, nullptr);
  }
  static double &model(const char *label) {
    return model_par<double>(VARIANCEGAMMA1D_model, label);
  }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &rebate(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  using Run = MethodRun;
  // Runs met on opt with the parameters named set to the values given (the
  // others at their defaults), silencing the screen.
  static Run run(PricingMethod &met, Option *opt, std::initializer_list<NamedValue> pars = {}) {
    set_pars(met, pars);
    const Run r = compute_silenced(met, opt, VARIANCEGAMMA1D_model);
    met.init = 0;
    met.Init(&met, opt);
    return r;
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  static double bs_call(double S, double K, double r, double d, double sigma, double T) {
    const double d1 = (std::log(S / K) + (r - d + sigma * sigma / 2) * T) / (sigma * std::sqrt(T));
    const double d2 = d1 - sigma * std::sqrt(T);
    auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
    return S * std::exp(-d * T) * N(d1) - K * std::exp(-r * T) * N(d2);
  }
};

// European put and call by conditioning on the gamma clock: given the
// clock G the log-return is normal, so the price is the Black-Scholes price
// of variance sigma^2 G and forward shifted by theta G, integrated against
// the gamma density of G (Simpson's rule).
double mixture_put(double S, double K, double r, double d, double sigma, double theta, double kappa,
                   double T) {
  const double omega = std::log(1 - theta * kappa - sigma * sigma * kappa / 2) / kappa;
  const double a = T / kappa, lg = std::lgamma(a);
  auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  auto f = [&](double G) {
    if (G <= 0) return 0.0;
    const double v = sigma * sigma * G;
    const double F = S * std::exp((r - d + omega) * T + theta * G + v / 2);
    const double d1 = (std::log(F / K) + v / 2) / std::sqrt(v), d2 = d1 - std::sqrt(v);
    return (K * N(-d2) - F * N(-d1)) *
           std::exp((a - 1) * std::log(G) - G / kappa - lg - a * std::log(kappa));
  };
  const int n = 20000;
  const double hi = kappa * a * 20 + 5 * kappa, h = hi / n;
  double sum = f(0) + f(hi);
  for (int i = 1; i < n; i++) sum += (i % 2 ? 4 : 2) * f(i * h);
  return std::exp(-r * T) * sum * h / 3;
}

TEST_F(Vg1d, RegisteredWithItsMethods) {
  EXPECT_EQ(find_model(models_e_j, "VARIANCEGAMMA1D"), &VARIANCEGAMMA1D_model);
  EXPECT_EQ(find_model(models_a, "VARIANCEGAMMA1D"), &VARIANCEGAMMA1D_model);
  EXPECT_STREQ(VARIANCEGAMMA1D_model.Name, "VarianceGamma1dim");
  EXPECT_EQ(find_pricing(pricings_e, "VARIANCEGAMMA1D_STD"), &VARIANCEGAMMA1D_STD_pricing);
  EXPECT_EQ(find_pricing(pricings_e, "VARIANCEGAMMA1D_LIM"), &VARIANCEGAMMA1D_LIM_pricing);
  EXPECT_EQ(find_pricing(pricings_e, "VARIANCEGAMMA1D_PAD"), &VARIANCEGAMMA1D_PAD_pricing);
  const std::vector<std::string> std_names = {
      "AP_FastWH_VG", "AP_FastWHDig_VG", "AP_BackwardFourierDig_VG", "AP_BackwardFourier_VG",
      "FD_ImpExp",    "AP_Carr_VG",      "AP_CosineFilter_VG",       "TR_MSS_VG"};
  for (const std::string &name : std_names)
    EXPECT_NE(find_method(VARIANCEGAMMA1D_STD_methods, name.c_str()), nullptr) << name;
  const char *lim_names[] = {"AP_FastWHBar_VG", "AP_BackwardFourierBar_VG", "FD_ImpExpDownOut",
                             "FD_ImpExpUpOut"};
  for (const char *name : lim_names)
    EXPECT_NE(find_method(VARIANCEGAMMA1D_LIM_methods, name), nullptr) << name;
  const char *pad_names[] = {"MC_VG_LookbackFixed", "MC_VG_LookbackFloating", "MC_VG_AsianFixed",
                             "MC_VG_AsianFloating"};
  for (const char *name : pad_names)
    EXPECT_NE(find_method(VARIANCEGAMMA1D_PAD_methods, name), nullptr) << name;
}

TEST_F(Vg1d, MethodsAreOfferedTheOptionsTheyPrice) {
  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool offered;
  };
  const Offer offers[] = {
      {&VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro, true},
      {&VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutAmer, false},
      {&VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_PutEuro, true},
      {&VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_DigitEuro, false},
      {&VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_CallAmer, true},
      {&VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_DigitAmer, false},
      {&VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutAmer, true},
      {&VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, &STD_PutEuro, false},
      {&VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, &STD_CallAmer, true},
      {&VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_PutAmer, true},
      {&VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_CallAmer, true},
      {&VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_PutEuro, false},
      {&VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_DigitAmer, false},
      {&VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg, &STD_DigitAmer, true},
      {&VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg, &STD_DigitEuro, false},
      // Barrier methods: by the flags.
      {&VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &LIM_CallUpOutEuro, true},
      {&VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &LIM_PutDownOutEuro, true},
      {&VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &LIM_CallDownInEuro, false},
      {&VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg, &LIM_PutDownOutAmer, false},
      {&VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg, &LIM_ParisianCallDownOutEuro, false},
      {&VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro, true},
      {&VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut, &LIM_CallUpOutEuro, false},
      {&VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro, true},
      {&VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, &LIM_PutDownOutEuro, false},
      {&VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, &LIM_CallUpInEuro, false},
  };
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &VARIANCEGAMMA1D_model) == 0, o.offered)
        << o.met->Name << " " << o.opt->Name;
}

TEST_F(Vg1d, ConsistencyChecksPrintAndCountEachFailure) {
  struct Case {
    const char *what;
    int (*check)(Option *, Model *);
    Option *opt;
    double now, level, spot;
    int expected;
    const char *text;
  };
  const double T = 1.0;
  const Case cases[] = {
      {"std before maturity", VARIANCEGAMMA1D_STD_ChkMix, &STD_PutEuro, 0.5, 0, 100, 0, ""},
      {"std at maturity", VARIANCEGAMMA1D_STD_ChkMix, &STD_PutEuro, T, 0, 100, 1,
       "Current date greater than maturity!\n"},
      {"down barrier at spot", VARIANCEGAMMA1D_LIM_ChkMix, &LIM_CallDownOutEuro, 0, 100, 100, 0,
       ""},
      {"down barrier above spot", VARIANCEGAMMA1D_LIM_ChkMix, &LIM_CallDownOutEuro, 0, 100.01, 100,
       1, "Limit Down greater than spot!\n"},
      {"up barrier at spot", VARIANCEGAMMA1D_LIM_ChkMix, &LIM_PutUpOutEuro, 0, 100, 100, 0, ""},
      {"up barrier below spot", VARIANCEGAMMA1D_LIM_ChkMix, &LIM_PutUpOutEuro, 0, 99.99, 100, 1,
       "Limit Up lower than spot!\n"},
      {"date and barrier", VARIANCEGAMMA1D_LIM_ChkMix, &LIM_PutUpOutEuro, T, 90, 100, 2,
       "Current date greater than maturity!\nLimit Up lower than spot!\n"},
      {"minimum at spot", VARIANCEGAMMA1D_PAD_ChkMix, &PAD_LookBackCallFloatingEuro, 0, 100, 100, 0,
       ""},
      {"minimum above spot", VARIANCEGAMMA1D_PAD_ChkMix, &PAD_LookBackCallFloatingEuro, 0, 101, 100,
       1, "Minimum greater than spot!\n"},
      {"maximum below spot", VARIANCEGAMMA1D_PAD_ChkMix, &PAD_LookBackPutFloatingEuro, 0, 99, 100,
       1, "Maximum lower than spot!\n"},
      {"maximum at spot", VARIANCEGAMMA1D_PAD_ChkMix, &PAD_LookBackPutFloatingEuro, 0, 100, 100, 0,
       ""},
      // An average is checked for its date only.
      {"average far from spot", VARIANCEGAMMA1D_PAD_ChkMix, &PAD_AsianCallFixedEuro, 0, 1e6, 100, 0,
       ""},
      {"average at maturity", VARIANCEGAMMA1D_PAD_ChkMix, &PAD_AsianCallFixedEuro, T, 1e6, 100, 1,
       "Current date greater than maturity!\n"},
  };
  for (const Case &c : cases) {
    SetUp();
    Option *o = c.opt;
    if (std::strcmp(o->ID, "STD") == 0) {
      maturity(o) = T;
    } else if (std::strcmp(o->ID, "LIM") == 0) {
      o->OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE = T;
      limit(o) = c.level;
    } else {
      o->OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = T;
      o->OptionParams[PAD_PATH_DEP].Vvalue.V_NUMFUNC_2->Par[PAD_PATH_DEP_VALUE].Vvalue.V_DOUBLE =
          c.level;
    }
    model("Current Date") = c.now;
    model("Spot") = c.spot;
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.check(o, &VARIANCEGAMMA1D_model), c.expected) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.what;
  }
}

// A model whose positive jumps decay no faster than e^x has no finite mean
// price: every method refuses it with an error index instead of ending the
// process or returning a number.
TEST_F(Vg1d, ModelWithoutFiniteMeanPriceIsRefusedByEveryMethod) {
  const struct { double sigma, theta, kappa; } models[] = {{0.12, 5.0, 0.5}, {1.5, 0.0, 1.0}};
  for (const auto &m : models) {
    SetUp();
    model("Sigma") = m.sigma;
    model("Theta") = m.theta;
    model("Kappa") = m.kappa;
    ASSERT_FALSE(1 - m.theta * m.kappa - m.sigma * m.sigma * m.kappa / 2 > 0);
    for (PricingMethod **tbl : {VARIANCEGAMMA1D_STD_methods, VARIANCEGAMMA1D_LIM_methods})
      for (PricingMethod **met = tbl; *met != nullptr; met++) {
        Option *opt = tbl == VARIANCEGAMMA1D_LIM_methods ? &LIM_CallUpOutEuro : &STD_PutEuro;
        if ((*met)->ChkOpt(opt, &VARIANCEGAMMA1D_model) != 0)
          opt = tbl == VARIANCEGAMMA1D_LIM_methods ? &LIM_CallDownOutEuro : &STD_DigitAmer;
        if ((*met)->ChkOpt(opt, &VARIANCEGAMMA1D_model) != 0) opt = &STD_PutAmer;
        ASSERT_EQ((*met)->ChkOpt(opt, &VARIANCEGAMMA1D_model), 0) << (*met)->Name;
        EXPECT_EQ(run(**met, opt).status, COMPUTATION_FAILED) << (*met)->Name;
      }
  }
}

// The Fourier methods against the gamma-clock mixture, and their parities.
TEST_F(Vg1d, FourierPricesMatchTheGammaClockMixture) {
  struct Case {
    double S, K, R, D, sigma, theta, kappa, T;
  };
  const Case cases[] = {{100, 100, 10, 0, 0.12, -0.33, 0.16, 1.0},
                        {100, 90, 5, 2, 0.25, 0.1, 0.3, 0.5},
                        {100, 120, 3, 0, 0.2, -0.15, 0.05, 2.0}};
  for (const Case &c : cases) {
    SetUp();
    model("Spot") = c.S;
    model("Annual Interest Rate") = c.R;
    model("Annual Dividend Rate") = c.D;
    model("Sigma") = c.sigma;
    model("Theta") = c.theta;
    model("Kappa") = c.kappa;
    for (Option *o : {&STD_PutEuro, &STD_CallEuro}) {
      strike(o) = c.K;
      maturity(o) = c.T;
    }
    const double r = rate(c.R), d = rate(c.D);
    const double put = mixture_put(c.S, c.K, r, d, c.sigma, c.theta, c.kappa, c.T);
    const double fwd = c.S * std::exp(-d * c.T) - c.K * std::exp(-r * c.T);
    const Run cp = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro);
    const Run cc = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro);
    ASSERT_EQ(cp.status, 0);
    EXPECT_NEAR(cp.price, put, 1e-4) << c.K;
    EXPECT_NEAR(cc.price, put + fwd, 1e-4) << c.K;
    EXPECT_NEAR(cp.price, cc.price - fwd, 1e-10);
    EXPECT_NEAR(cp.delta, cc.delta - std::exp(-d * c.T), 1e-12);
    const Run qp = run(VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_PutEuro);
    const Run qc = run(VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_CallEuro);
    ASSERT_EQ(qp.status, 0);
    EXPECT_NEAR(qp.price, put, 5e-4) << c.K;
    EXPECT_NEAR(qc.price - qp.price, fwd, 1e-12);
    EXPECT_EQ(qp.delta, -777);  // the cosine method has no delta
    // Carr's delta against a central difference of its price.
    const double S = c.S, e = 1e-3 * S;
    model("Spot") = S + e;
    const double up = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro).price;
    model("Spot") = S - e;
    const double down = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro).price;
    EXPECT_NEAR(cc.delta, (up - down) / (2 * e), 1e-5);
  }
}

// With theta = 0 and a nearly deterministic clock the model is Black-Scholes
// with volatility sigma; at sigma = 0.2 Carr's correction vanishes.
TEST_F(Vg1d, SmallKappaWithoutThetaIsBlackScholes) {
  model("Theta") = 0;
  model("Kappa") = 0.001;
  for (double sigma : {0.2, 0.3}) {
    model("Sigma") = sigma;
    const double r = rate(10);
    for (double K : {80.0, 100.0, 125.0}) {
      strike(&STD_CallEuro) = K;
      const Run c = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro);
      EXPECT_NEAR(c.price, bs_call(100, K, r, 0, sigma, 1), sigma == 0.2 ? 1e-3 : 3e-3)
          << sigma << " " << K;
    }
  }
}

// Finite differences: the small jumps are a diffusion below a cut of order
// sqrt(h), so the price converges to the Fourier price as the step shrinks.
TEST_F(Vg1d, FiniteDifferencesConvergeToTheFourierPrice) {
  const double ref = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro).price;
  double last = 1e9;
  for (double h : {0.004, 0.002}) {
    const Run r = run(VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_PutEuro,
                      {{"Space Discretization Step", h}, {"TimeStepNumber", 200}});
    ASSERT_EQ(r.status, 0) << h;
    const double err = std::fabs(r.price - ref);
    EXPECT_LT(err, last) << h;
    last = err;
  }
  EXPECT_LT(last, 0.035);
  // The centred jump drift prices the same option.
  const Run c =
      run(VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_PutEuro,
          {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 100}, {"Explicit Part", 2}});
  EXPECT_NEAR(c.price, ref, 0.04);
}

// The tree's two schemes converge towards the Fourier price as the steps
// grow; with one step there is no delta layer and "Delta" is left as it was.
TEST_F(Vg1d, TreeConvergesAndLeavesDeltaWithOneStep) {
  const double ref = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro).price;
  for (int scheme : {1, 2}) {
    double last = 1e9;
    for (int n : {10, 20, 40}) {
      const Run r = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutEuro,
                        {{"TimeStepNumber", n}, {"Type of tree", scheme}});
      ASSERT_EQ(r.status, 0);
      const double err = std::fabs(r.price - ref);
      EXPECT_LT(err, last) << scheme << " " << n;
      last = err;
    }
    EXPECT_LT(last, scheme == 1 ? 0.05 : 0.3) << scheme;
  }
  // (One step resolves the law only over a long maturity with a small
  // Brownian part; see below.)
  model("Sigma") = 0.05;
  STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 30.0;
  const Run one = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_CallEuro,
                      {{"TimeStepNumber", 1}, {"Type of tree", 1}});
  EXPECT_EQ(one.status, 0);
  EXPECT_GT(one.price, 0);
  EXPECT_EQ(one.delta, -777);
}

// The improved scheme's steps whose lattice step exceeds two thirds of the
// law's deviation over the maturity are refused with the fewest that pass
// (2 steps left the call 16% high, and 3 steps 17% off at maturity 0.25);
// those price within 5% of the Fourier price at three maturities.
TEST_F(Vg1d, TreeStepsTooFewForTheLawAreRefusedWithTheFewestThatPass) {
  for (double T : {1.0, 0.25, 3.0}) {
    SCOPED_TRACE(T);
    STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    const double ref = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro).price;
    std::string screen;
    int least = 2;
    {
      PricingMethod &met = VARIANCEGAMMA1D_STD_TR_MSS_VG;
      met.init = 0;
      met.Init(&met, &STD_CallEuro);
      par_value<int>(met, "TimeStepNumber") = 2;
      const MethodRun r = compute_silenced(met, &STD_CallEuro, VARIANCEGAMMA1D_model, &screen);
      met.init = 0;
      met.Init(&met, &STD_CallEuro);
      const size_t at = screen.find("it takes ");
      if (r.status != 0) {
        ASSERT_NE(at, std::string::npos) << screen;
        least = std::atoi(screen.c_str() + at + 9);
        ASSERT_GT(least, 2) << screen;
        EXPECT_NE(run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_CallEuro,
                      {{"TimeStepNumber", least - 1}, {"Type of tree", 1}})
                      .status,
                  0);
      }
    }
    const Run low = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_CallEuro,
                        {{"TimeStepNumber", least}, {"Type of tree", 1}});
    ASSERT_EQ(low.status, 0) << least;
    EXPECT_NEAR(low.price, ref, 0.05 * ref) << least;
  }
  // At one year it is refused at 2 steps.
  STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  EXPECT_NE(run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_CallEuro,
                {{"TimeStepNumber", 2}, {"Type of tree", 1}})
                .status,
            0);
}

// On a strongly skewed law (theta -0.5) the tree's one-step law, rounded to
// the lattice cells, carried a mean and compensator that did not shrink with
// the steps: the put stayed 3% above its value at 100 and 200 steps. With
// the step's mean and variance matched and the drift taken from the
// lattice law itself, the European put and call meet the gamma-clock
// mixture price already at a few dozen steps.
TEST_F(Vg1d, TreeOnASkewedLawMeetsTheMixturePrice) {
  model("Sigma") = 0.25;
  model("Theta") = -0.5;
  model("Kappa") = 0.4;
  const double r = rate(10), T = 1, K = 100;
  const double put = mixture_put(100, K, r, 0, 0.25, -0.5, 0.4, T);
  const double call = put + 100 - K * std::exp(-r * T);
  for (int n : {20, 40}) {
    const Run p = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutEuro,
                      {{"TimeStepNumber", n}, {"Type of tree", 1}});
    ASSERT_EQ(p.status, 0) << n;
    EXPECT_NEAR(p.price, put, 0.03) << n;
    const Run c = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_CallEuro,
                      {{"TimeStepNumber", n}, {"Type of tree", 1}});
    ASSERT_EQ(c.status, 0) << n;
    EXPECT_NEAR(c.price, call, 0.03) << n;
  }
}

// American puts: backward Fourier, finite differences and the tree agree,
// and lie above the European put; without dividends the American call is
// the European call.
TEST_F(Vg1d, AmericanPricesAgreeAndDominateTheEuropean) {
  const double euro = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro).price;
  const double call = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro).price;
  const Run bf = run(VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, &STD_PutAmer,
                     {{"Scale of logprice range", 2},
                      {"Space Discretization Step", 0.01},
                      {"TimeStepNumber", 200}});
  const Run fd = run(VARIANCEGAMMA1D_STD_FD_ImpExp, &STD_PutAmer,
                     {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 100}});
  const Run tr = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutAmer,
                     {{"TimeStepNumber", 40}, {"Type of tree", 1}});
  for (const Run &r : {bf, fd, tr}) {
    ASSERT_EQ(r.status, 0);
    EXPECT_GT(r.price, euro + 1.0);
    EXPECT_LT(r.delta, 0);
  }
  EXPECT_NEAR(bf.price, fd.price, 0.04);
  EXPECT_NEAR(bf.price, tr.price, 0.04);
  const Run bfc = run(VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, &STD_CallAmer,
                      {{"Scale of logprice range", 2},
                       {"Space Discretization Step", 0.01},
                       {"TimeStepNumber", 200}});
  EXPECT_NEAR(bfc.price, call, 0.02);
}

// Fast Wiener-Hopf American options against the backward Fourier method
// (exercise imposed on the grid after each full step, no factorisation) on a
// fine grid, with a delta that is the slope of the price, for a drift of the log-price that is
// positive (the defaults), negative (a high dividend) and inside the band (-0.1, 0.1) where part of
// it moves the grid. The put lies above the European put and converges as the grid and the time
// step shrink; without dividends the call is the European call.
TEST_F(Vg1d, FastWienerHopfAmericanAgreesWithBackwardFourier) {
  struct Case {
    double R, D, sigma, theta, kappa, K;
  };
  const Case cases[] = {
      {10, 0, 0.12, -0.33, 0.16, 100}, {3, 12, 0.2, -0.1, 0.2, 95}, {5, 4, 0.2, 0.1, 0.25, 105}};
  for (const Case &c : cases) {
    SetUp();
    model("Annual Interest Rate") = c.R;
    model("Annual Dividend Rate") = c.D;
    model("Sigma") = c.sigma;
    model("Theta") = c.theta;
    model("Kappa") = c.kappa;
    for (Option *o : {&STD_PutAmer, &STD_CallAmer, &STD_PutEuro, &STD_CallEuro}) strike(o) = c.K;
    const Run euro = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro);
    for (Option *o : {&STD_PutAmer, &STD_CallAmer}) {
      const Run bf = run(VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, o,
                         {{"Scale of logprice range", 2},
                          {"Space Discretization Step", 0.005},
                          {"TimeStepNumber", 600}});
      const Run coarse = run(VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, o,
                             {{"Scale of logprice range", 2},
                              {"Space Discretization Step", 0.01},
                              {"TimeStepNumber", 300}});
      const Run fine = run(VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, o,
                           {{"Scale of logprice range", 2},
                            {"Space Discretization Step", 0.005},
                            {"TimeStepNumber", 600}});
      ASSERT_EQ(fine.status, 0);
      ASSERT_EQ(coarse.status, 0);
      EXPECT_NEAR(fine.price, bf.price, 5e-3) << o->Name << " " << c.R << " " << c.D;
      EXPECT_NEAR(coarse.price, fine.price, 1e-2) << o->Name << " " << c.R << " " << c.D;
      // The delta against a central difference of the price.
      model("Spot") = 101;
      const double up = run(VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, o,
                            {{"Scale of logprice range", 2},
                             {"Space Discretization Step", 0.01},
                             {"TimeStepNumber", 300}})
                            .price;
      model("Spot") = 99;
      const double down = run(VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, o,
                              {{"Scale of logprice range", 2},
                               {"Space Discretization Step", 0.01},
                               {"TimeStepNumber", 300}})
                              .price;
      model("Spot") = 100;
      EXPECT_NEAR(coarse.delta, (up - down) / 2, 3e-3) << o->Name << " " << c.R << " " << c.D;
      EXPECT_NEAR(coarse.delta, fine.delta, 5e-3) << o->Name << " " << c.R << " " << c.D;
      if (o == &STD_PutAmer) {
        EXPECT_GT(fine.price, euro.price);
      }
      if (o == &STD_CallAmer && c.D == 0) {
        const Run euro_call = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro);
        EXPECT_NEAR(fine.price, euro_call.price, 2e-3);
        EXPECT_NEAR(fine.delta, euro_call.delta, 2e-3);
      }
    }
  }
}

// At the defaults the fast Wiener-Hopf American put agrees with the
// backward Fourier method and the tree at their own defaults.
TEST_F(Vg1d, FastWienerHopfAmericanPutAtTheDefaults) {
  const Run wh = run(VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_PutAmer);
  const Run bf = run(VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg, &STD_PutAmer);
  const Run tr = run(VARIANCEGAMMA1D_STD_TR_MSS_VG, &STD_PutAmer);
  const Run euro = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_PutEuro);
  ASSERT_EQ(wh.status, 0);
  EXPECT_NEAR(wh.price, bf.price, 5e-3);
  // The tree exercises at its 100 steps only (a Bermudan put), a little
  // below the American value.
  EXPECT_NEAR(wh.price, tr.price, 0.02);
  EXPECT_LT(tr.price, wh.price);
  EXPECT_GT(wh.price, euro.price);
}

// "DigitAmer" pays its rebate at once when the strike is at or below the
// spot; above it both digital methods agree and the price lies below the
// rebate.
TEST_F(Vg1d, AmericanDigitals) {
  for (double K : {100.0, 90.0}) {
    strike(&STD_DigitAmer) = K;
    for (PricingMethod *m : {&VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg,
                             &VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg}) {
      const Run r = run(*m, &STD_DigitAmer);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.price, rebate(&STD_DigitAmer)) << m->Name << " " << K;
      EXPECT_EQ(r.delta, 0) << m->Name << " " << K;
    }
  }
  strike(&STD_DigitAmer) = 110;
  const Run wh = run(VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg, &STD_DigitAmer,
                     {{"Scale of logprice range", 2},
                      {"Space Discretization Step", 0.01},
                      {"TimeStepNumber", 200}});
  const Run bf = run(VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg, &STD_DigitAmer,
                     {{"Scale of logprice range", 2},
                      {"Space Discretization Step", 0.01},
                      {"TimeStepNumber", 200}});
  EXPECT_GT(wh.price, 0);
  EXPECT_LT(wh.price, 10);
  EXPECT_GT(wh.delta, 0);
  EXPECT_NEAR(wh.price, bf.price, 0.15);
}

// Barrier options: a barrier out of reach gives the European price, and the
// three methods of a down-and-out call agree.
TEST_F(Vg1d, BarrierPrices) {
  const double euro = run(VARIANCEGAMMA1D_STD_AP_CarrVG, &STD_CallEuro).price;
  ::rebate(&LIM_CallDownOutEuro) = 0;
  limit(&LIM_CallDownOutEuro) = 20;
  for (PricingMethod *m :
       {&VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg}) {
    const Run r = run(*m, &LIM_CallDownOutEuro,
                      {{"Scale of logprice range", 3},
                       {"Space Discretization Step", 0.005},
                       {"TimeStepNumber", 50}});
    EXPECT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, euro, 0.03) << m->Name;
  }
  limit(&LIM_CallDownOutEuro) = 90;
  const Run wh = run(VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &LIM_CallDownOutEuro,
                     {{"Scale of logprice range", 2},
                      {"Space Discretization Step", 0.002},
                      {"TimeStepNumber", 100}});
  const Run bf = run(VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg, &LIM_CallDownOutEuro,
                     {{"Scale of logprice range", 2},
                      {"Space Discretization Step", 0.002},
                      {"TimeStepNumber", 100}});
  const Run fd = run(VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut, &LIM_CallDownOutEuro,
                     {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 100}});
  for (const Run &r : {wh, bf, fd}) {
    ASSERT_EQ(r.status, 0);
    EXPECT_LT(r.price, euro);
    EXPECT_GT(r.price, euro - 2.0);
  }
  EXPECT_NEAR(wh.price, bf.price, 0.08);
  EXPECT_NEAR(wh.price, fd.price, 0.06);
  // The up side: a put knocked out above.
  ::rebate(&LIM_PutUpOutEuro) = 0;
  limit(&LIM_PutUpOutEuro) = 115;
  const Run whu = run(VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &LIM_PutUpOutEuro,
                      {{"Scale of logprice range", 2},
                       {"Space Discretization Step", 0.002},
                       {"TimeStepNumber", 100}});
  const Run fdu = run(VARIANCEGAMMA1D_LIM_FD_ImpExpUpOut, &LIM_PutUpOutEuro,
                      {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 100}});
  ASSERT_EQ(fdu.status, 0);
  EXPECT_NEAR(whu.price, fdu.price, 0.06);
  // A spot on the barrier: knocked out, worth the rebate.
  ::rebate(&LIM_CallDownOutEuro) = 7;
  limit(&LIM_CallDownOutEuro) = 100;
  for (PricingMethod *m :
       {&VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg,
        &VARIANCEGAMMA1D_LIM_FD_ImpExpDownOut}) {
    const Run r = run(*m, &LIM_CallDownOutEuro);
    EXPECT_EQ(r.status, 0) << m->Name;
    EXPECT_EQ(r.price, 7) << m->Name;
    EXPECT_EQ(r.delta, 0) << m->Name;
  }
}

// The Fourier grids reach 2^scale around their centre; a spot beyond is
// refused rather than priced by the stand-in value (0 for a down-and-out
// call far above its barrier, S - K for a deep American call), and a wider
// scale prices it.
TEST_F(Vg1d, SpotBeyondTheFourierGridIsRefused) {
  ::rebate(&LIM_CallDownOutEuro) = 0;
  limit(&LIM_CallDownOutEuro) = 90;
  model("Spot") = 300;
  for (PricingMethod *m :
       {&VARIANCEGAMMA1D_LIM_AP_fastwhdownout_vg, &VARIANCEGAMMA1D_LIM_AP_backwardfourierbar_vg}) {
    EXPECT_EQ(run(*m, &LIM_CallDownOutEuro,
                  {{"Scale of logprice range", 2},
                   {"Space Discretization Step", 0.01},
                   {"TimeStepNumber", 20}})
                  .status,
              COMPUTATION_FAILED)
        << m->Name;
    const Run wide = run(*m, &LIM_CallDownOutEuro,
                         {{"Scale of logprice range", 3},
                          {"Space Discretization Step", 0.01},
                          {"TimeStepNumber", 20}});
    EXPECT_EQ(wide.status, 0) << m->Name;
    EXPECT_GT(wide.price, 200) << m->Name;
  }
  model("Spot") = 400;
  for (PricingMethod *m :
       {&VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &VARIANCEGAMMA1D_STD_AP_backwardfourieramer_vg})
    for (Option *o : {&STD_CallAmer, &STD_PutAmer})
      EXPECT_EQ(run(*m, o,
                    {{"Scale of logprice range", 2},
                     {"Space Discretization Step", 0.01},
                     {"TimeStepNumber", 20}})
                    .status,
                COMPUTATION_FAILED)
          << m->Name << " " << o->Name;
  model("Spot") = 20;
  EXPECT_EQ(run(VARIANCEGAMMA1D_STD_AP_fastwhamer_vg, &STD_PutAmer,
                {{"Scale of logprice range", 2},
                 {"Space Discretization Step", 0.01},
                 {"TimeStepNumber", 20}})
                .status,
            COMPUTATION_FAILED);
  model("Spot") = 20;
  for (PricingMethod *m :
       {&VARIANCEGAMMA1D_STD_AP_fastwhamerdig_vg, &VARIANCEGAMMA1D_STD_AP_backwardfourierdig_vg})
    EXPECT_EQ(run(*m, &STD_DigitAmer,
                  {{"Scale of logprice range", 2},
                   {"Space Discretization Step", 0.01},
                   {"TimeStepNumber", 20}})
                  .status,
              COMPUTATION_FAILED)
        << m->Name;
}

// The finite-difference step puts the barrier on the grid with at least two
// steps to the spot.
TEST(Vg1dLimStep, BarrierOnTheGridTwoStepsAway) {
  const struct {
    double ell, h, step;
  } cases[] = {{-0.0015, 0.001, 0.00075},
               {0.0015, 0.001, 0.00075},
               {-0.1, 0.001, 0.001},
               {-0.1053605, 0.001, 0.1053605 / 106},
               {0.05, 0.03, 0.025}};
  for (const auto &c : cases) {
    const double s = vg1d_lim_fd_step(c.ell, c.h);
    EXPECT_NEAR(s, c.step, 1e-15) << c.ell;
    const double nb = std::fabs(c.ell) / s;
    EXPECT_NEAR(nb, std::round(nb), 1e-9) << c.ell;
    EXPECT_GE(std::round(nb), 2) << c.ell;
  }
}

// The gap risk of a rebalanced portfolio: a one-period put, discounted and
// summed over the periods reached without a fall below the fraction a.
struct GapCase {
  double K, alpha, T;
  int n;
};
struct GapRun {
  int status;
  double price, delta;
};
GapRun run_gap(const GapCase &c) {
  Option &gap = STDa_Gap;
  gap.OptionParams[STDA_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STDA_PAYOFF_STRIKE].Vvalue.V_DOUBLE = c.K;
  gap.OptionParams[STDA_ALPHA].Vvalue.V_DOUBLE = c.alpha;
  gap.OptionParams[STDA_MATURITY].Vvalue.V_DOUBLE = c.T;
  gap.OptionParams[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = c.n;
  PricingMethod &met = VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA;
  met.Init(&met, &gap);
  met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
  met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
  testing::internal::CaptureStdout();
  const int status = met.Compute(gap.OptionParams, VARIANCEGAMMA1D_model.ModelParams, &met);
  testing::internal::GetCapturedStdout();
  return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
}

TEST_F(Vg1d, GapRegisteredAmongTheInsurancePricings) {
  EXPECT_EQ(find_pricing(pricings_a, "VARIANCEGAMMA1D_STDa"), &VARIANCEGAMMA1D_STDa_pricing);
  EXPECT_EQ(find_method(VARIANCEGAMMA1D_STDa_methods, "AP_GAP_VARIANCEGAMMA"),
            &VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA);
  EXPECT_EQ(VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA.ChkOpt(&STDa_Gap, &VARIANCEGAMMA1D_model), 0);
  EXPECT_NE(VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA.ChkOpt(&STDa_GMMB, &VARIANCEGAMMA1D_model),
            0);
}

TEST_F(Vg1d, GapRefusesAStrikeAboveTheSpotAndAcceptsItAtTheSpot) {
  const GapRun above = run_gap({100.01, 0.9, 1.0, 12});
  EXPECT_EQ(above.status, GAP_SHOULD_BE_NEGATIVE);
  EXPECT_EQ(above.price, -777);
  EXPECT_STREQ(error_msg[GAP_SHOULD_BE_NEGATIVE], " GAP SHOULD BE NEGATIVE");
  const GapRun at = run_gap({100.0, 0.9, 1.0, 12});
  ASSERT_EQ(at.status, 0);
  EXPECT_TRUE(at.price > 0 && std::isfinite(at.price) && at.delta < 0) << at.price;
  // The defaults (daily monitoring) are priced as well.
  STDa_Gap.init = 0;
  STDa_Gap.Init(&STDa_Gap, &VARIANCEGAMMA1D_model);
  PricingMethod &met = VARIANCEGAMMA1D_STDa_AP_GAP_VARIANCEGAMMA;
  ASSERT_EQ(met.Compute(STDa_Gap.OptionParams, VARIANCEGAMMA1D_model.ModelParams, &met), 0);
  EXPECT_TRUE(std::isfinite(met.Res[RES_PRICE].Vvalue.V_DOUBLE));
  // A model without a finite mean price is refused.
  model("Theta") = 7.0;
  EXPECT_EQ(run_gap({95.0, 0.9, 1.0, 12}).status, COMPUTATION_FAILED);
}

TEST_F(Vg1d, GapAgainstTheGammaClockPut) {
  const double S = model("Spot"), r = rate(model("Annual Interest Rate")),
               d = rate(model("Annual Dividend Rate"));
  const double sigma = model("Sigma"), theta = model("Theta"), kappa = model("Kappa");
  // One period: the factor is 1 and the price the discounted one-period put.
  {
    const double K = 95.0, T = 1.0;
    const GapRun g = run_gap({K, 0.8, T, 1});
    ASSERT_EQ(g.status, 0);
    EXPECT_NEAR(g.price, std::exp(-r * T) * mixture_put(S, K, r, d, sigma, theta, kappa, T), 1e-4);
  }
  // A threshold no period reaches: the factor is the annuity of the periods.
  {
    const double K = 97.0, T = 1.0;
    const int n = 4;
    const double D = T / n;
    const GapRun g = run_gap({K, 1e-12, T, n});
    ASSERT_EQ(g.status, 0);
    double annuity = 0;
    for (int i = 0; i < n; i++) annuity += std::exp(-r * i * D);
    const double put = mixture_put(S, K, r, d, sigma, theta, kappa, D);
    EXPECT_NEAR(g.price, std::exp(-r * D) * put * annuity, 1e-4);
  }
  // Monthly periods: the probability of a fall from the gamma clock, with
  // G = kappa s^(1/a) so that the clock's density becomes e^(-s^(1/a))/Gamma(a + 1).
  for (const double alpha : {0.97, 0.9}) {
    SCOPED_TRACE(alpha);
    const double K = 95.0, T = 1.0;
    const int n = 12;
    const double D = T / n, a = D / kappa, l = std::log(alpha);
    const double omega = std::log(1 - theta * kappa - sigma * sigma * kappa / 2) / kappa;
    const double y_max = a + 60 * std::sqrt(a) + 60, s_max = std::pow(y_max, a);
    const int m = 200000;
    auto f = [&](double s) {
      if (s <= 0) return 0.0;
      const double G = kappa * std::pow(s, 1 / a);
      const double z = (l - omega * D - theta * G) / (sigma * std::sqrt(G));
      return 0.5 * std::erfc(-z / std::sqrt(2.0)) * std::exp(-G / kappa);
    };
    double sum = f(0) + f(s_max);
    for (int i = 1; i < m; i++) sum += (i % 2 ? 4 : 2) * f(i * s_max / m);
    const double p = sum * s_max / m / 3 / std::exp(std::lgamma(a + 1));
    const double put = mixture_put(S, K, r, d, sigma, theta, kappa, D);
    const double q = (1 - p) * std::exp(-r * D);
    const double ref =
        std::exp(-r * D) * put * (1 - std::pow(1 - p, n) * std::exp(-r * T)) / (1 - q);
    const GapRun g = run_gap({K, alpha, T, n});
    ASSERT_EQ(g.status, 0);
    EXPECT_NEAR(g.price, ref, 1e-3 * ref) << p;
  }
  // A likelier fall stops the protection sooner: the price decreases.
  const double low = run_gap({95.0, 0.99, 1.0, 12}).price;
  const double high = run_gap({95.0, 0.5, 1.0, 12}).price;
  EXPECT_LT(low, high);
}

}  // namespace

// The cosine series refuses fewer terms than reach the characteristic
// function's decay, and the fewest it takes price within 5% of a long
// series, at the defaults and at a wider law over a short maturity and a
// narrow one over a long maturity.
TEST_F(Vg1d, CosineSeriesTakesTheTermsThatResolveTheLaw) {
  struct Case {
    double sigma, T;
  };
  for (const Case c : {Case{0.12, 1.0}, Case{0.4, 0.25}, Case{0.05, 3.0}}) {
    model("Sigma") = c.sigma;
    maturity(&STD_CallEuro) = c.T;
    const Run fine =
        run(VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_CallEuro, {{"Number of Fourier coefficient", 1024}});
    ASSERT_EQ(fine.status, 0) << c.sigma;
    int fewest = 2;
    Run r{};
    for (; fewest <= 128; ++fewest) {
      r = run(VARIANCEGAMMA1D_STD_AP_COSINEFILTER_vg, &STD_CallEuro,
              {{"Number of Fourier coefficient", static_cast<double>(fewest)}});
      if (r.status == 0) break;
      ASSERT_EQ(r.status, COMPUTATION_FAILED) << fewest;
    }
    ASSERT_LE(fewest, 128) << c.sigma;  // the default is accepted
    EXPECT_GT(fewest, 5) << c.sigma;
    EXPECT_NEAR(r.price, fine.price, 0.05 * fine.price) << c.sigma << " " << c.T << " " << fewest;
  }
}
