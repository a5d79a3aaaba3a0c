// Kou double-exponential jump-diffusion: the records and their place in the
// catalogue, the parameter rules, the consistency checks, the
// characteristic function, the European series against the Fourier method,
// parity and differences of prices, and the American approximation against
// its European limits, its exercise region and a finite-difference solution
// of the same problem.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/levy_pide/levy_measure.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "mod/KOU1D/KOU1D_LIM/kou1d_lim.h"
#include "mod/KOU1D/KOU1D_STD/kou1d_std.h"
#include "mod/KOU1D/kou1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

extern Model *models_e_j[];
extern Model *models_a[];
extern Pricing *pricings_e[];

namespace {

using cplx = std::complex<double>;

class Kou1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(KOU1D_model, {STD_family, LIM_family});
  }
  static double &model(const char *label) { return par_value<double>(KOU1D_model, label); }
  static NumFunc_1 &payoff(Option *o) { return *o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1; }
  static double &strike(Option *o) { return payoff(o).Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE; }
  // The amount a digit pays.
  static double &rebate(Option *o) { return payoff(o).Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE; }
  static double &maturity(Option *o) { return o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run(PricingMethod &met, Option *opt) {
    met.Init(&met, opt);
    met.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met.Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    const int status = met.Compute(opt->OptionParams, KOU1D_model.ModelParams, &met);
    return {status, met.Res[RES_PRICE].Vvalue.V_DOUBLE, met.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
  // Central difference of the price in the spot.
  static double slope(PricingMethod &met, Option *o, double h) {
    const double S = model("Spot");
    model("Spot") = S + h;
    const double up = run(met, o).price;
    model("Spot") = S - h;
    const double down = run(met, o).price;
    model("Spot") = S;
    return (up - down) / (2 * h);
  }
};

TEST_F(Kou1d, RegisteredWithItsMethods) {
  EXPECT_EQ(find_model(models_e_j, "KOU1D"), &KOU1D_model);
  EXPECT_EQ(find_model(models_a, "KOU1D"), &KOU1D_model);
  EXPECT_EQ(find_pricing(pricings_e, "KOU1D_STD"), &KOU1D_STD_pricing);
  EXPECT_EQ(find_pricing(pricings_e, "KOU1D_LIM"), &KOU1D_LIM_pricing);

  const char *names[] = {"AP_FastWH_Kou", "AP_FastWHDig_Kou", "FD_ImpExp", "AP_Carr_Kou",
                         "AP_Kou_Eu",     "AP_Kou_Am",        "MC_Kou",    "MC_Kou_Digital_LRM"};
  for (const char *name : names) EXPECT_NE(find_method(KOU1D_STD_methods, name), nullptr) << name;
  struct Offer {
    PricingMethod *met;
    Option *opt;
    bool offered;
  };
  const Offer offers[] = {
      {&KOU1D_STD_AP_CarrKou, &STD_CallEuro, true},   {&KOU1D_STD_AP_CarrKou, &STD_PutEuro, true},
      {&KOU1D_STD_AP_CarrKou, &STD_DigitEuro, false}, {&KOU1D_STD_AP_Kou_Eu, &STD_DigitEuro, true},
      {&KOU1D_STD_AP_Kou_Eu, &STD_CallAmer, false},   {&KOU1D_STD_AP_Kou_Am, &STD_PutAmer, true},
      {&KOU1D_STD_AP_Kou_Am, &STD_CallAmer, true},    {&KOU1D_STD_AP_Kou_Am, &STD_DigitAmer, false},
      {&KOU1D_STD_AP_Kou_Am, &STD_PutEuro, false}};
  for (const Offer &o : offers)
    EXPECT_EQ(o.met->ChkOpt(o.opt, &KOU1D_model) == 0, o.offered)
        << o.met->Name << " " << o.opt->Name;
}

TEST_F(Kou1d, ParameterRules) {
  struct Rule {
    const char *param;
    double value;
    bool refused;
  };
  const Rule rules[] = {{"LambdaPlus", 1.0, true},
                        {"LambdaPlus", 1.0001, false},
                        {"LambdaMinus", 0.0, true},
                        {"Intensity of Jump Lambda", 0.0, true},
                        {"Probability of Positive Jump", 0.0, false},
                        {"Probability of Positive Jump", 1.0, false},
                        {"Probability of Positive Jump", 1.01, true},
                        {"Spot", -1.0, true}};
  for (const Rule &r : rules) {
    SetUp();
    model(r.param) = r.value;
    testing::internal::CaptureStdout();
    const int failed = chk_model_gen(1, nullptr, &KOU1D_model);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed != 0, r.refused) << r.param << " = " << r.value;
  }
}

TEST_F(Kou1d, ConsistencyChecksCountEachFailure) {
  auto mix_lim = [](Option *o, int expected) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(KOU1D_LIM_ChkMix(o, &KOU1D_model), expected);
    return testing::internal::GetCapturedStdout();
  };
  auto limit = [](Option *o) -> double & {
    return o->OptionParams[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_LEVEL].Vvalue.V_DOUBLE;
  };
  limit(&LIM_PutDownOutEuro) = 100;  // at the spot: passes
  EXPECT_EQ(mix_lim(&LIM_PutDownOutEuro, 0), "");
  limit(&LIM_PutDownOutEuro) = 100.01;
  EXPECT_EQ(mix_lim(&LIM_PutDownOutEuro, 1), "Limit Down greater than spot!\n");
  model("Current Date") = LIM_PutDownOutEuro.OptionParams[LIM_MATURITY].Vvalue.V_DOUBLE;
  EXPECT_EQ(mix_lim(&LIM_PutDownOutEuro, 2),
            "Current date greater than maturity!\nLimit Down greater than spot!\n");
  testing::internal::CaptureStdout();
  model("Current Date") = maturity(&STD_PutEuro);
  EXPECT_EQ(KOU1D_STD_ChkMix(&STD_PutEuro, &KOU1D_model), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Current date greater than maturity!\n");
}

TEST(KouMeasure, CharacteristicFunctionIsTheMartingaleExponent) {
  const double lambda = 3, eta1 = 12, eta2 = 7, p = 0.35, sigma = 0.25;
  const Kou_measure m(lambda, eta1, eta2, p, sigma, 0.1);
  ASSERT_EQ(m.status, 0);
  // psi written out independently.
  const cplx i(0, 1);
  const double drift = -sigma * sigma / 2 - lambda * (p / (eta1 - 1) - (1 - p) / (eta2 + 1));
  auto psi = [&](cplx u) {
    return i * u * drift - sigma * sigma * u * u / 2.0 + lambda * p * (i * u) / (eta1 - i * u) -
           lambda * (1 - p) * (i * u) / (eta2 + i * u);
  };
  for (double t : {0.5, 2.0}) {
    const dcomplex one = m.cf(t, dcomplex{0, -1});
    EXPECT_NEAR(one.r, 1.0, 1e-14);
    EXPECT_NEAR(one.i, 0.0, 1e-14);
    for (cplx u : {cplx(0.7, 0), cplx(-3.1, 0.4), cplx(12.0, -1.5), cplx(0.2, 2.0)}) {
      const cplx want = std::exp(t * psi(u));
      const dcomplex got = m.cf(t, dcomplex{u.real(), u.imag()});
      EXPECT_NEAR(got.r, want.real(), 1e-13) << u;
      EXPECT_NEAR(got.i, want.imag(), 1e-13) << u;
    }
  }
}

struct KouCase {
  double K, T, sigma, D, lambda, eta1, eta2, p;
};

// The defaults first, then jumps mostly down, short and long maturities,
// strikes in and out of the money, a dividend.
const KouCase kCases[] = {
    {100, 1, 0.3, 0, 7, 50, 25, 0.6}, {90, 0.5, 0.2, 2, 3, 20, 10, 0.3},
    {110, 2, 0.15, 0, 1, 10, 5, 0.5}, {100, 0.1, 0.25, 1, 5, 30, 15, 0.0},
    {120, 1, 0.2, 0, 2, 8, 40, 1.0},
};

void set_case(const KouCase &c) {
  KOU1D_model.ModelParams[KOU1D_SIGMA].Vvalue.V_DOUBLE = c.sigma;
  KOU1D_model.ModelParams[KOU1D_DIVIDEND].Vvalue.V_DOUBLE = c.D;
  KOU1D_model.ModelParams[KOU1D_LAMBDA].Vvalue.V_DOUBLE = c.lambda;
  KOU1D_model.ModelParams[KOU1D_ETA1].Vvalue.V_DOUBLE = c.eta1;
  KOU1D_model.ModelParams[KOU1D_ETA2].Vvalue.V_DOUBLE = c.eta2;
  KOU1D_model.ModelParams[KOU1D_P].Vvalue.V_DOUBLE = c.p;
}

TEST_F(Kou1d, EuropeanSeriesAndFourierAgree) {
  for (const KouCase &c : kCases) {
    set_case(c);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      strike(o) = c.K;
      maturity(o) = c.T;
    }
    const Run call = run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro);
    const Run put = run(KOU1D_STD_AP_Kou_Eu, &STD_PutEuro);
    const Run fc = run(KOU1D_STD_AP_CarrKou, &STD_CallEuro);
    const Run fp = run(KOU1D_STD_AP_CarrKou, &STD_PutEuro);
    const std::string at = "K " + std::to_string(c.K) + " p " + std::to_string(c.p);
    EXPECT_EQ(call.status | put.status | fc.status | fp.status, 0) << at;
    // The series stops after 20 Poisson terms.
    EXPECT_NEAR(call.price, fc.price, 1e-3) << at;
    EXPECT_NEAR(put.price, fp.price, 1e-3) << at;
    EXPECT_NEAR(call.delta, fc.delta, 1e-4) << at;
    EXPECT_NEAR(put.delta, fp.delta, 1e-4) << at;
    const double r = rate(model("Annual Interest Rate")), d = rate(c.D), S = 100;
    const double gap = c.K * std::exp(-r * c.T) - S * std::exp(-d * c.T);
    for (auto [cl, pu] : {std::pair{call, put}, std::pair{fc, fp}}) {
      EXPECT_NEAR(pu.price - cl.price, gap, 1e-10) << at;
      EXPECT_NEAR(cl.delta - pu.delta, std::exp(-d * c.T), 1e-12) << at;
    }
  }
}

// The terminal series loses digits when eta1 sigma sqrt(T) is large (15 at
// the defaults, where its values move by about 1e-4 between neighbouring
// spots): differences of prices are taken away from the defaults.
TEST_F(Kou1d, EuropeanDeltasAreTheSlopesOfThePrices) {
  for (const KouCase &c : kCases) {
    if (&c == &kCases[0]) continue;
    set_case(c);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_DigitEuro}) {
      strike(o) = c.K;
      maturity(o) = c.T;
      EXPECT_NEAR(run(KOU1D_STD_AP_Kou_Eu, o).delta, slope(KOU1D_STD_AP_Kou_Eu, o, 1e-3), 1e-6)
          << o->Name << " K " << c.K;
    }
  }
}

TEST_F(Kou1d, DigitalScalesWithItsAmount) {
  Option *o = &STD_DigitEuro;
  rebate(o) = 1;
  const Run one = run(KOU1D_STD_AP_Kou_Eu, o);
  ASSERT_EQ(one.status, 0);
  // Between 0 and the discounted amount; a call spread narrowing onto the
  // strike approaches it.
  EXPECT_GT(one.price, 0);
  EXPECT_LT(one.price, std::exp(-rate(model("Annual Interest Rate"))));
  for (double A : {0.5, 7.0, 250.0}) {
    rebate(o) = A;
    const Run a = run(KOU1D_STD_AP_Kou_Eu, o);
    EXPECT_NEAR(a.price, A * one.price, 1e-13 * A);
    EXPECT_NEAR(a.delta, A * one.delta, 1e-13 * A);
  }
  // Away from the defaults (see above), the digital is the slope of the
  // call in the strike.
  set_case(kCases[1]);
  rebate(o) = 1;
  const double digital = run(KOU1D_STD_AP_Kou_Eu, o).price;
  const double K = strike(o), h = 1e-3;
  strike(&STD_CallEuro) = K - h;
  const double lo = run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro).price;
  strike(&STD_CallEuro) = K + h;
  const double hi = run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro).price;
  EXPECT_NEAR((lo - hi) / (2 * h), digital, 1e-6);
}

TEST_F(Kou1d, AmericanWithoutCarryIsEuropean) {
  // A put with no interest and a call with no dividend are never exercised
  // early.
  model("Annual Interest Rate") = 0;
  model("Annual Dividend Rate") = 3;
  const Run am_put = run(KOU1D_STD_AP_Kou_Am, &STD_PutAmer);
  const Run eu_put = run(KOU1D_STD_AP_Kou_Eu, &STD_PutEuro);
  ASSERT_EQ(am_put.status, 0);
  EXPECT_EQ(am_put.price, eu_put.price);
  EXPECT_NEAR(am_put.delta, eu_put.delta, 1e-14);
  model("Annual Interest Rate") = 5;
  model("Annual Dividend Rate") = 0;
  for (const KouCase &c : kCases) {
    // Jumps on both sides: the approximation needs downward jumps in the
    // model the call is priced in.
    if (c.p == 0 || c.p == 1) continue;
    set_case(c);
    model("Annual Dividend Rate") = 0;
    for (Option *o : {&STD_CallAmer, &STD_CallEuro}) {
      strike(o) = c.K;
      maturity(o) = c.T;
    }
    const Run am_call = run(KOU1D_STD_AP_Kou_Am, &STD_CallAmer);
    const Run eu_call = run(KOU1D_STD_AP_Kou_Eu, &STD_CallEuro);
    ASSERT_EQ(am_call.status, 0) << c.K;
    EXPECT_NEAR(am_call.price, eu_call.price, 1e-4) << c.K << " p " << c.p;
    EXPECT_NEAR(am_call.delta, eu_call.delta, 1e-4) << c.K << " p " << c.p;
  }
}

TEST_F(Kou1d, AmericanNeedsDownwardJumpsInThePutsModel) {
  // The put needs downward jumps; the call is the put of a model whose
  // downward jumps are the upward jumps of this one.
  struct Case {
    double p;
    Option *opt;
    int status;
  };
  const Case cases[] = {{1.0, &STD_PutAmer, UNTREATED_CASE},
                        {0.0, &STD_CallAmer, UNTREATED_CASE},
                        {0.0, &STD_PutAmer, 0},
                        {1.0, &STD_CallAmer, 0}};
  model("Annual Dividend Rate") = 2;
  for (const Case &c : cases) {
    model("Probability of Positive Jump") = c.p;
    testing::internal::CaptureStdout();
    const Run res = run(KOU1D_STD_AP_Kou_Am, c.opt);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(res.status, c.status) << c.opt->Name << " p " << c.p;
    if (c.status != 0)
      EXPECT_EQ(out, "No downward jumps in the put's model, untreated case\n");
    else
      EXPECT_GT(res.price, 0);
  }
}

TEST_F(Kou1d, AmericanPutInTheExerciseRegion) {
  model("Annual Dividend Rate") = 2;
  const double d = rate(2);
  for (double S : {40.0, 60.0}) {
    model("Spot") = S;
    const Run put = run(KOU1D_STD_AP_Kou_Am, &STD_PutAmer);
    ASSERT_EQ(put.status, 0);
    EXPECT_DOUBLE_EQ(put.price, 100 - S * std::exp(-d));
    EXPECT_DOUBLE_EQ(put.delta, -std::exp(-d));
  }
}

TEST_F(Kou1d, AmericanAgainstFiniteDifferences) {
  // The same puts solved by an implicit-explicit scheme on a log-price grid
  // (401 nodes, 100 steps), with and without early exercise: the European
  // pair measures the scheme's own error.
  set_case(kCases[1]);
  model("Annual Dividend Rate") = 0;
  const double r = rate(model("Annual Interest Rate")), T = 0.5;
  const Kou_measure m(3, 20, 10, 0.3, 0.2, 0.01);
  for (double K : {90.0, 100.0, 110.0}) {
    for (Option *o : {&STD_PutAmer, &STD_PutEuro}) {
      strike(o) = K;
      maturity(o) = T;
    }
    double fd_am = 0, fd_eu = 0, fd_am_delta = 0, fd_eu_delta = 0;
    int st = 0;
    testing::internal::CaptureStdout();
    PideInputs put{.american = true,
                   .product = PideProduct::Put,
                   .r = r,
                   .S0 = 100,
                   .K = K,
                   .Al = -2,
                   .Ar = 2,
                   .N = 401,
                   .T = T,
                   .M = 100};
    price2(m, put, fd_am, fd_am_delta, &st);
    put.american = false;
    price2(m, put, fd_eu, fd_eu_delta, &st);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(st, 0);
    const Run am = run(KOU1D_STD_AP_Kou_Am, &STD_PutAmer);
    const Run eu = run(KOU1D_STD_AP_Kou_Eu, &STD_PutEuro);
    ASSERT_EQ(am.status, 0) << K;
    EXPECT_GT(am.price, eu.price);
    EXPECT_GE(am.price, K - 100);
    // The scheme is first order: its European price is 0.04 to 0.06 above
    // the series (the finer grids converge onto it), and its American price
    // corrected by that error is the reference. The approximation itself is
    // off by 1 to 2 % here (at K = 100, 6.916 against 6.851 extrapolated from
    // grids of up to 3201 nodes).
    EXPECT_NEAR(eu.price, fd_eu, 0.07) << K;
    EXPECT_NEAR(am.price, fd_am - (fd_eu - eu.price), 0.08) << K;
    EXPECT_NEAR(am.delta, fd_am_delta, 0.01) << K;
    // Its delta is the slope of its price.
    EXPECT_NEAR(am.delta, slope(KOU1D_STD_AP_Kou_Am, &STD_PutAmer, 1e-3), 1e-5) << K;
  }
}

}  // namespace
