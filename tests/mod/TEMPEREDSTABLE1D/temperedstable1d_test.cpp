// Tempered stable: the records and their place in the catalogue, the menu
// of each option, and the prices of the methods against an independent
// Fourier inversion of the model's characteristic function and against
// each other.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Model *models_e_j[];
extern Pricing *pricings_e[];

namespace {

class Ts1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(TEMPEREDSTABLE1D_model, {STD_family});
    for (PricingMethod **m = TEMPEREDSTABLE1D_STD_methods; *m != nullptr; m++)
      (*m)->Init(*m, nullptr);
  }
  static double &model(const char *label) {
    return model_par<double>(TEMPEREDSTABLE1D_model, label);
  }
  static double &strike(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE;
  }
  static double &rebate(Option *o) {
    return o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_REBATE].Vvalue.V_DOUBLE;
  }
  static Option *option(const char *name) {
    for (Option **o = STD_family; *o != nullptr; o++)
      if (std::strcmp((*o)->Name, name) == 0) return *o;
    return nullptr;
  }
  static PricingMethod *method(const char *name) {
    for (PricingMethod **m = TEMPEREDSTABLE1D_STD_methods; *m != nullptr; m++)
      if (std::strcmp((*m)->Name, name) == 0) return *m;
    return nullptr;
  }
  struct Run {
    int status;
    double price, delta;
  };
  // Runs the method on the option with the parameters named set to the
  // values given (the others keep the values held), silencing the screen.
  static Run run(const char *met_name, const char *opt_name,
                 std::initializer_list<NamedValue> pars = {}) {
    PricingMethod *met = method(met_name);
    Option *opt = option(opt_name);
    EXPECT_NE(met, nullptr) << met_name;
    EXPECT_NE(opt, nullptr) << opt_name;
    if (met == nullptr || opt == nullptr) return {-1, 0, 0};
    set_pars(*met, pars);
    met->Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    met->Res[RES_DELTA].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = met->Compute(opt->OptionParams, TEMPEREDSTABLE1D_model.ModelParams, met);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << met->Name << ": " << err;
    if (status != 0)
      std::printf("%s on %s: status %d: %s\n", met_name, opt_name, status, (out + err).c_str());
    return {status, met->Res[RES_PRICE].Vvalue.V_DOUBLE, met->Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  static double rate(double percent) { return std::log(1.0 + percent / 100.0); }
};

// European put by the Lewis form of the Fourier inversion, written from the
// model's Laplace exponent with complex powers and integrated by Simpson's
// rule on a long range: an evaluation independent of the methods' kits.
double lewis_put(double S, double K, double r, double d, double T, double ap, double am, double lp,
                 double lm, double cp, double cm) {
  using cplx = std::complex<double>;
  const double gp = cp * std::tgamma(-ap), gm = cm * std::tgamma(-am);
  auto kappa = [&](cplx z) {
    return gp * (std::pow(lp - z, ap) - std::pow(lp, ap)) +
           gm * (std::pow(lm + z, am) - std::pow(lm, am));
  };
  const cplx k1 = kappa(1.0);
  // Characteristic function of the martingale jump part at u - i/2.
  auto phi = [&](double u) {
    const cplx z(0.5, u);  // i (u - i/2)
    return std::exp(T * (kappa(z) - z * k1));
  };
  const double k = std::log(S / K) + (r - d) * T;
  const int n = 100000;
  const double hi = 1000.0, h = hi / n;
  auto f = [&](double u) { return (std::exp(cplx(0.0, u * k)) * phi(u)).real() / (u * u + 0.25); };
  double sum = f(0.0) + f(hi);
  for (int i = 1; i < n; i++) sum += (i % 2 ? 4.0 : 2.0) * f(i * h);
  const double integral = sum * h / 3.0;
  const double call =
      S * std::exp(-d * T) - std::sqrt(S * K) * std::exp(-(r + d) * T / 2.0) * integral / M_PI;
  return call - S * std::exp(-d * T) + K * std::exp(-r * T);
}

TEST_F(Ts1d, ModelRecordAndCatalogue) {
  EXPECT_STREQ(TEMPEREDSTABLE1D_model.ID, "TEMPEREDSTABLE1D");
  EXPECT_STREQ(TEMPEREDSTABLE1D_model.Name, "TemperedStable1dim");
  struct Row {
    const char *name;
    int type;
    double value;
  };
  const Row rows[] = {{"Current Date", QUORVEL_DATETYPE, 0},
                      {"Spot", QUORVEL_NONNEGTYPE, 100},
                      {"Trend", QUORVEL_REALTYPE, 0},
                      {"Annual Dividend Rate", QUORVEL_REALTYPE, 0},
                      {"Annual Interest Rate", QUORVEL_REALTYPE, 10},
                      {"AlphaPlus", QUORVEL_ZEROTOTWOTYPE, 0.5},
                      {"AlphaMinus", QUORVEL_ZEROTOTWOTYPE, 0.5},
                      {"LambdaPlus", QUORVEL_ABOVEONETYPE, 6},
                      {"LambdaMinus", QUORVEL_POSITIVETYPE, 4},
                      {"CPlus", QUORVEL_NONNEGTYPE, 1},
                      {"Cminus", QUORVEL_NONNEGTYPE, 1}};
  // The record holds these entries, in this order, and no more.
  std::vector<std::string> names;
  for (const Row &r : rows) names.emplace_back(r.name);
  EXPECT_EQ(labels(entries(TEMPEREDSTABLE1D_model.ModelParams, TS1D_NVAR + 1)), names);
  for (const Row &r : rows) {
    EXPECT_EQ(model_of(TEMPEREDSTABLE1D_model, r.name).Vtype, r.type) << r.name;
    EXPECT_DOUBLE_EQ(model(r.name), r.value) << r.name;
  }
  // A second initialisation keeps edited values.
  model("LambdaPlus") = 3.0;
  TEMPEREDSTABLE1D_Init(&TEMPEREDSTABLE1D_model);
  EXPECT_EQ(model("LambdaPlus"), 3.0);

  // Type rules: LambdaPlus must exceed 1, LambdaMinus be positive, the
  // indices lie in (0, 2).
  VAR v = model_of(TEMPEREDSTABLE1D_model, "LambdaPlus");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  v.Vvalue.V_DOUBLE = 1.0;
  EXPECT_NE(ChkVar1(nullptr, &v, 1), 0);
  v.Vvalue.V_DOUBLE = 1.01;
  EXPECT_EQ(ChkVar1(nullptr, &v, 1), 0);
  VAR lm = model_of(TEMPEREDSTABLE1D_model, "LambdaMinus");
  lm.Vvalue.V_DOUBLE = 0.3;
  EXPECT_EQ(ChkVar1(nullptr, &lm, 1), 0);
  VAR a = model_of(TEMPEREDSTABLE1D_model, "AlphaPlus");
  a.Vvalue.V_DOUBLE = 2.0;
  EXPECT_NE(ChkVar1(nullptr, &a, 1), 0);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();

  EXPECT_EQ(find_model(models_e_j, "TEMPEREDSTABLE1D"), &TEMPEREDSTABLE1D_model);
  EXPECT_EQ(find_pricing(pricings_e, "TEMPEREDSTABLE1D_STD"), &TEMPEREDSTABLE1D_STD_pricing);
}

TEST_F(Ts1d, MenuPerOptionAndHelpDocument) {
  struct Row {
    const char *option;
    std::vector<std::string> methods;
  };
  const Row rows[] = {
      {"DigitAmer", {"AP_FastWHAmer_Digital"}},
      {"PutAmer", {"AP_FastWHAmer", "FD_ImpExp", "FD_KLZ"}},
      {"CallAmer", {"AP_FastWHAmer", "FD_ImpExp"}},
      {"PutEuro",
       {"AP_Carr_TS", "AP_IAC", "AP_ITKIN", "FD_ImpExp", "FD_KLZ_EPUT", "MC_TankovPoirot"}},
      {"CallEuro", {"AP_Carr_TS", "AP_IAC", "AP_ITKIN", "FD_ImpExp", "MC_TankovPoirot"}}};
  for (const Row &row : rows) {
    std::vector<std::string> got;
    for (PricingMethod **m = TEMPEREDSTABLE1D_STD_methods; *m != nullptr; m++)
      if ((*m)->ChkOpt(option(row.option), &TEMPEREDSTABLE1D_model) == 0) got.push_back((*m)->Name);
    EXPECT_EQ(got, row.methods) << row.option;
  }
  // The help document is named after "FD_ImpExp_ts", not the method name.
  ASSERT_NE(method("FD_ImpExp")->HelpDocName, nullptr);
  EXPECT_STREQ(method("FD_ImpExp")->HelpDocName, "FD_ImpExp_ts");
}

TEST_F(Ts1d, ExpiredOptionRefused) {
  Option *put = option("PutEuro");
  put->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  model("Current Date") = 1.0;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(TEMPEREDSTABLE1D_STD_ChkMix(put, &TEMPEREDSTABLE1D_model), 1);
  const std::string out =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Current date greater than maturity!"), std::string::npos);
  EXPECT_NE(run("AP_Carr_TS", "PutEuro").status, 0);
}

// Damping exponents of the fast Wiener-Hopf pricers.
TEST_F(Ts1d, DampingExponents) {
  Ts1dModelInputs m = ts1d_model_inputs(TEMPEREDSTABLE1D_model.ModelParams);
  struct Row {
    double lambda_plus, lambda_minus, down, up;
  };
  for (const Row &row :
       {Row{3.0, 4.0, 2.0, -1.0}, Row{1.5, 4.0, 1.25, -1.0}, Row{6.0, 0.5, 2.0, -0.25}}) {
    m.lambda_plus = row.lambda_plus;
    m.lambda_minus = row.lambda_minus;
    const Ts1dExponent e = ts1d_exponent(m);
    EXPECT_DOUBLE_EQ(e.damping_down(), row.down);
    EXPECT_DOUBLE_EQ(e.damping_up(), row.up);
    // The drift makes the discounted price a martingale: the full Laplace
    // exponent at 1 equals r - d.
    EXPECT_NEAR(e.drift(m.r, m.d) + e.psi(1.0), m.r - m.d, 1e-14);
  }
}

// European puts and calls against the independent Fourier inversion, at the
// defaults and at a skewed, heavier-tailed set with a dividend.
TEST_F(Ts1d, EuropeanAgainstFourierInversion) {
  struct Case {
    double ap, am, lp, lm, cp, cm, D, K;
  };
  const Case cases[] = {{0.5, 0.5, 6.0, 4.0, 1.0, 1.0, 0.0, 100.0},
                        {0.7, 0.3, 3.0, 1.5, 0.3, 0.8, 3.0, 120.0},
                        {1.3, 0.7, 3.0, 1.5, 0.3, 0.8, 3.0, 90.0}};
  for (const Case &c : cases) {
    model("AlphaPlus") = c.ap;
    model("AlphaMinus") = c.am;
    model("LambdaPlus") = c.lp;
    model("LambdaMinus") = c.lm;
    model("CPlus") = c.cp;
    model("Cminus") = c.cm;
    model("Annual Dividend Rate") = c.D;
    strike(option("PutEuro")) = c.K;
    strike(option("CallEuro")) = c.K;
    const double T = option("PutEuro")->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
    const double r = rate(10.0), d = rate(c.D), S = 100.0;
    const double ref = lewis_put(S, c.K, r, d, T, c.ap, c.am, c.lp, c.lm, c.cp, c.cm);
    SCOPED_TRACE(testing::Message() << "alpha+ " << c.ap << " reference put " << ref);
    const Run carr_put = run("AP_Carr_TS", "PutEuro");
    const Run carr_call = run("AP_Carr_TS", "CallEuro");
    ASSERT_EQ(carr_put.status, 0);
    ASSERT_EQ(carr_call.status, 0);
    EXPECT_NEAR(carr_put.price, ref, 1e-4);
    // Parity holds exactly between the two outputs.
    EXPECT_NEAR(carr_call.price - carr_put.price, S * std::exp(-d * T) - c.K * std::exp(-r * T),
                1e-10);
    EXPECT_NEAR(carr_call.delta - carr_put.delta, std::exp(-d * T), 1e-12);
    // The delta against a central difference of the reference in the spot.
    const double ds = 0.01;
    const double fd_delta = (lewis_put(S + ds, c.K, r, d, T, c.ap, c.am, c.lp, c.lm, c.cp, c.cm) -
                             lewis_put(S - ds, c.K, r, d, T, c.ap, c.am, c.lp, c.lm, c.cp, c.cm)) /
                            (2 * ds);
    EXPECT_NEAR(carr_put.delta, fd_delta, 1e-4);
    // The real-integral form, the dividend included; its integral exists
    // for indices below 1 only, others are refused.
    const Run iac_put = run("AP_IAC", "PutEuro");
    const Run iac_call = run("AP_IAC", "CallEuro");
    if (c.ap < 1.0 && c.am < 1.0) {
      ASSERT_EQ(iac_put.status, 0);
      ASSERT_EQ(iac_call.status, 0);
      EXPECT_NEAR(iac_put.price, ref, 1e-5);
      EXPECT_NEAR(iac_call.price - iac_put.price, S * std::exp(-d * T) - c.K * std::exp(-r * T),
                  1e-10);
    } else {
      EXPECT_EQ(iac_put.status, COMPUTATION_FAILED);
    }
    // The finite-difference solver at reduced sizes, both explicit parts:
    // first order in the step, the error halves with it until it is within
    // 0.05 % of the price, where terms of either sign balance (the third
    // case: 0.0066 at 0.02, 0.0062 at 0.01).
    for (int scheme : {1, 2}) {
      const Run fd1 = run(
          "FD_ImpExp", "PutEuro",
          {{"Space Discretization Step", 0.02}, {"TimeStepNumber", 25}, {"Explicit Part", scheme}});
      const Run fd2 = run(
          "FD_ImpExp", "PutEuro",
          {{"Space Discretization Step", 0.01}, {"TimeStepNumber", 50}, {"Explicit Part", scheme}});
      ASSERT_EQ(fd1.status, 0);
      ASSERT_EQ(fd2.status, 0);
      EXPECT_NEAR(fd2.price, ref, 0.15);
      EXPECT_LT(std::fabs(fd2.price - ref), std::fmax(0.7 * std::fabs(fd1.price - ref), 5e-4 * ref))
          << fd1.price;
    }
  }
}

// American puts and calls: fast Wiener-Hopf and finite differences agree,
// lie above the European price and above the exercise value.
// The operator method converges to the reference as the grid is refined,
// treats an odd point count as the next even one, and keeps parity exact.
TEST_F(Ts1d, OperatorMethodAgainstFourierInversion) {
  model("Annual Dividend Rate") = 2.0;
  const double T = option("PutEuro")->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
  const double r = rate(10.0), d = rate(2.0), K = strike(option("PutEuro"));
  const double ref = lewis_put(100.0, K, r, d, T, 0.5, 0.5, 6.0, 4.0, 1.0, 1.0);
  const Run coarse = run("AP_ITKIN", "PutEuro",
                         {{"Number of Time Steps", 20},
                          {"Number of Space Points", 250},
                          {"Space Scale parameter", 2}});
  const Run fine = run("AP_ITKIN", "PutEuro",
                       {{"Number of Time Steps", 40},
                        {"Number of Space Points", 500},
                        {"Space Scale parameter", 2}});
  ASSERT_EQ(coarse.status, 0);
  ASSERT_EQ(fine.status, 0);
  // The one-sided differences make the scheme first order in the grid step:
  // halving the step halves the error.
  const double e1 = coarse.price - ref, e2 = fine.price - ref;
  EXPECT_NEAR(e2 / e1, 0.5, 0.1) << "coarse " << coarse.price << " fine " << fine.price
                                 << " reference " << ref;
  EXPECT_LT(std::fabs(e2), 1.0);
  const Run odd = run("AP_ITKIN", "PutEuro",
                      {{"Number of Time Steps", 40},
                       {"Number of Space Points", 499},
                       {"Space Scale parameter", 2}});
  EXPECT_EQ(odd.price, fine.price);
  const Run call = run("AP_ITKIN", "CallEuro",
                       {{"Number of Time Steps", 40},
                        {"Number of Space Points", 500},
                        {"Space Scale parameter", 2}});
  EXPECT_NEAR(call.price - fine.price, 100.0 * std::exp(-d * T) - K * std::exp(-r * T), 1e-10);
  // Skewed jumps with a large compensating drift (mu = 2.4): the drift is
  // exact in time, so the step count hardly matters, and the spatial error
  // still halves with the step.
  model("Annual Dividend Rate") = 0.0;
  model("AlphaPlus") = 0.6;
  model("AlphaMinus") = 0.8;
  model("LambdaPlus") = 8.0;
  model("LambdaMinus") = 5.0;
  const double skew = lewis_put(100.0, K, r, 0.0, T, 0.6, 0.8, 8.0, 5.0, 1.0, 1.0);
  const Run s1 = run("AP_ITKIN", "PutEuro",
                     {{"Number of Time Steps", 10},
                      {"Number of Space Points", 800},
                      {"Space Scale parameter", 2}});
  const Run s2 = run("AP_ITKIN", "PutEuro",
                     {{"Number of Time Steps", 10},
                      {"Number of Space Points", 1600},
                      {"Space Scale parameter", 2}});
  const Run s2_steps = run("AP_ITKIN", "PutEuro",
                           {{"Number of Time Steps", 40},
                            {"Number of Space Points", 1600},
                            {"Space Scale parameter", 2}});
  ASSERT_EQ(s2.status, 0);
  EXPECT_NEAR((s2.price - skew) / (s1.price - skew), 0.5, 0.1)
      << s1.price << " " << s2.price << " reference " << skew;
  EXPECT_NEAR(s2_steps.price, s2.price, 2e-3 * skew);
  EXPECT_LT(std::fabs(s2.price - skew), 0.05 * skew);
  // An index of 1 or more is refused, not priced without its jumps.
  model("AlphaMinus") = 1.2;
  EXPECT_EQ(run("AP_ITKIN", "PutEuro",
                {{"Number of Time Steps", 20},
                 {"Number of Space Points", 100},
                 {"Space Scale parameter", 2}})
                .status,
            COMPUTATION_FAILED);
}

// The grid resolves the law or is refused with its range: the step at most
// 1/25 of the log-return's deviation (64 points priced the call 12% high),
// the range 2.5 deviations beyond the mean (a scale of 1 missed 6.6% of the
// one-year call). The lower ends price within 5% of the Fourier inversion at
// a quarter and at three years.
TEST_F(Ts1d, OperatorMethodGridResolvesTheLawOrIsRefused) {
  const double K = strike(option("PutEuro"));
  EXPECT_EQ(run("AP_ITKIN", "PutEuro", {{"Number of Space Points", 64}, {"Space Scale parameter", 2}})
                .status,
            COMPUTATION_FAILED);
  EXPECT_EQ(run("AP_ITKIN", "PutEuro", {{"Number of Space Points", 6400}, {"Space Scale parameter", 1}})
                .status,
            COMPUTATION_FAILED);
  for (double T : {0.25, 3.0}) {
    SCOPED_TRACE(T);
    option("PutEuro")->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    const double ref = lewis_put(100.0, K, rate(10.0), 0.0, T, 0.5, 0.5, 6.0, 4.0, 1.0, 1.0);
    // The least point count the check names at this maturity and scale 2.
    const double dev = std::sqrt(0.886226925452758 * (std::pow(6.0, -1.5) + std::pow(4.0, -1.5)) * T);
    const int least = static_cast<int>(std::ceil(4.0 * 25.0 / dev));
    EXPECT_EQ(run("AP_ITKIN", "PutEuro",
                  {{"Number of Space Points", least - 1}, {"Space Scale parameter", 2}})
                  .status,
              COMPUTATION_FAILED);
    const Run lo =
        run("AP_ITKIN", "PutEuro", {{"Number of Space Points", least}, {"Space Scale parameter", 2}});
    ASSERT_EQ(lo.status, 0);
    EXPECT_NEAR(lo.price / ref, 1.0, 0.05) << lo.price << " reference " << ref;
  }
}

// The fixed-point put schemes: the European one converges to the reference
// (a dividend included: the put is discounted at the interest rate), the
// American one lies above it and near the fast Wiener-Hopf price.
TEST_F(Ts1d, FixedPointPutSchemes) {
  struct Case {
    double D, K;
  };
  for (const Case &c : {Case{0.0, 100.0}, Case{5.0, 110.0}}) {
    SCOPED_TRACE(c.D);
    model("Annual Dividend Rate") = c.D;
    strike(option("PutEuro")) = c.K;
    strike(option("PutAmer")) = c.K;
    const double T = option("PutEuro")->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
    const double ref =
        lewis_put(100.0, c.K, rate(10.0), rate(c.D), T, 0.5, 0.5, 6.0, 4.0, 1.0, 1.0);
    const Run coarse = run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 0.04}, {"Accuracy ", 1e-3}});
    const Run fine = run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 0.02}, {"Accuracy ", 1e-3}});
    ASSERT_EQ(coarse.status, 0);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(fine.price, ref, 0.4) << "coarse " << coarse.price << " reference " << ref;
    EXPECT_LT(std::fabs(fine.price - ref), 0.7 * std::fabs(coarse.price - ref))
        << "coarse " << coarse.price << " fine " << fine.price << " reference " << ref;
    // The early-exercise premium of the scheme (its grid bias cancels in
    // the difference) against the fast Wiener-Hopf premium.
    const Run amer = run("FD_KLZ", "PutAmer", {{"SpaceStep", 0.02}, {"Accuracy: ", 1e-3}});
    const Run wh = run("AP_FastWHAmer", "PutAmer",
                       {{"Scale of logprice range", 2.0},
                        {"Space Discretization Step", 0.01},
                        {"TimeStepNumber", 200}});
    ASSERT_EQ(amer.status, 0);
    ASSERT_EQ(wh.status, 0);
    EXPECT_GT(amer.price, fine.price);
    EXPECT_NEAR(amer.price - fine.price, wh.price - ref, 0.1)
        << "FD_KLZ " << amer.price << " European " << fine.price << " WH " << wh.price;
  }
  // Indices of 1 or more and a spot off the grid are refused.
  model("Spot") = 1000.0;
  EXPECT_EQ(run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 0.02}, {"Accuracy ", 1e-3}}).status,
            COMPUTATION_FAILED);
  model("Spot") = 100.0;
  // A step whose march would take minutes is refused at once, not run.
  EXPECT_EQ(run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 2e-5}, {"Accuracy ", 1e-3}}).status,
            COMPUTATION_FAILED);
  model("AlphaPlus") = 1.5;
  EXPECT_EQ(run("FD_KLZ", "PutAmer", {{"SpaceStep", 0.02}, {"Accuracy: ", 1e-3}}).status,
            COMPUTATION_FAILED);
}

// On a skewed law (unequal indices, temperings and intensities, a large
// drift) the jump integral on hat functions and the drift difference must
// be of second order: the European put against the Fourier inversion at a
// coarse step, the error falling by about four when the step halves, and the
// American put against a refined independent value (the implicit-explicit
// PIDE scheme at steps 0.001 and 0.0005 extrapolated, 17.3179, which the
// fixed-point scheme's own refinement confirms to 1e-4).
TEST_F(Ts1d, FixedPointPutSchemesOnSkewedLaw) {
  model("AlphaPlus") = 0.3;
  model("AlphaMinus") = 0.7;
  model("LambdaPlus") = 9.0;
  model("LambdaMinus") = 3.0;
  model("CPlus") = 0.5;
  model("Cminus") = 1.5;
  const double ref = lewis_put(100.0, 100.0, rate(10.0), 0.0, 1.0, 0.3, 0.7, 9.0, 3.0, 0.5, 1.5);
  const Run coarse = run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 0.032}, {"Accuracy ", 1e-4}});
  const Run fine = run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 0.016}, {"Accuracy ", 1e-4}});
  ASSERT_EQ(coarse.status, 0);
  ASSERT_EQ(fine.status, 0);
  EXPECT_NEAR(fine.price, ref, 5e-4 * ref) << "coarse " << coarse.price;
  const double ratio = (fine.price - ref) / (coarse.price - ref);
  EXPECT_GT(ratio, 0.15) << coarse.price << " " << fine.price << " reference " << ref;
  EXPECT_LT(ratio, 0.4) << coarse.price << " " << fine.price << " reference " << ref;
  const Run amer = run("FD_KLZ", "PutAmer", {{"SpaceStep", 0.016}, {"Accuracy: ", 1e-4}});
  ASSERT_EQ(amer.status, 0);
  EXPECT_NEAR(amer.price, 17.3179, 1.5e-3 * 17.3179) << "European " << fine.price;
}

// Light jumps leave the drift to dominate the grid: the put schemes must
// neither smear the kink (the European put against the Fourier inversion)
// nor oscillate (the American put no less than its European price and its
// exercise value).
TEST_F(Ts1d, FixedPointPutSchemesUnderADominantDrift) {
  struct Case {
    double cp, cm, K;
  };
  for (const Case &c : {Case{0.01, 0.01, 100.0}, Case{0.01, 0.01, 115.0}, Case{0.001, 0.05, 100.0},
                        Case{0.001, 0.05, 115.0}}) {
    SCOPED_TRACE(testing::Message() << c.cp << " " << c.cm << " " << c.K);
    model("CPlus") = c.cp;
    model("Cminus") = c.cm;
    strike(option("PutEuro")) = c.K;
    strike(option("PutAmer")) = c.K;
    const double ref = lewis_put(100.0, c.K, rate(10.0), 0.0, 1.0, 0.5, 0.5, 6.0, 4.0, c.cp, c.cm);
    const Run euro = run("FD_KLZ_EPUT", "PutEuro", {{"SpaceStep", 0.016}, {"Accuracy ", 1e-4}});
    const Run amer = run("FD_KLZ", "PutAmer", {{"SpaceStep", 0.016}, {"Accuracy: ", 1e-4}});
    ASSERT_EQ(euro.status, 0);
    ASSERT_EQ(amer.status, 0);
    EXPECT_NEAR(euro.price, ref, 1e-3 + 1e-3 * ref);
    EXPECT_GE(amer.price, euro.price - 1e-9);
    EXPECT_GE(amer.price, c.K - 100.0 - 1e-9);
  }
}

// The tilted stable simulation lies within three standard errors of the
// reference (fixed generator, reduced sample), for both sets of indices
// below and above 1, and the call follows from the put by exact parity.
TEST_F(Ts1d, MonteCarloAgainstFourierInversion) {
  struct Case {
    double ap, am, lp, lm, cp, cm;
  };
  // Light intensities keep the tilting weights' variance small, so that the
  // three-error band is narrow; the defaults give a wide one (1e6 draws:
  // standard error 0.95 on a price of 10.7).
  for (const Case &c : {Case{0.5, 0.5, 6.0, 4.0, 0.2, 0.2}, Case{1.4, 0.6, 3.0, 2.0, 0.2, 0.3}}) {
    model("AlphaPlus") = c.ap;
    model("AlphaMinus") = c.am;
    model("LambdaPlus") = c.lp;
    model("LambdaMinus") = c.lm;
    model("CPlus") = c.cp;
    model("Cminus") = c.cm;
    model("Annual Dividend Rate") = 2.0;
    const double T = option("PutEuro")->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
    const double r = rate(10.0), d = rate(2.0), K = strike(option("PutEuro"));
    const double ref = lewis_put(100.0, K, r, d, T, c.ap, c.am, c.lp, c.lm, c.cp, c.cm);
    PricingMethod *mc = method("MC_TankovPoirot");
    set_pars(*mc, {{"N iterations", 40000},
                   {"RandomGenerator (Quasi Random not allowed)", 0},
                   {"Confidence Value", 0.95}});
    const Run put = run("MC_TankovPoirot", "PutEuro");
    ASSERT_EQ(put.status, 0);
    const double se =
        (res_value<double>(mc, "Sup Price") - res_value<double>(mc, "Inf Price")) / (2 * 1.959964);
    EXPECT_GT(se, 0.0);
    EXPECT_LT(se, 0.05 * ref) << "put " << put.price << " reference " << ref;
    EXPECT_NEAR(put.price, ref, 3 * se) << "alpha+ " << c.ap;
    const Run call = run("MC_TankovPoirot", "CallEuro");
    ASSERT_EQ(call.status, 0);
    EXPECT_NEAR(call.price - put.price, 100.0 * std::exp(-d * T) - K * std::exp(-r * T), 1e-9);
    EXPECT_NEAR(call.delta - put.delta, std::exp(-d * T), 1e-12);
  }
  model("AlphaPlus") = 1.0;
  EXPECT_EQ(run("MC_TankovPoirot", "PutEuro").status, ALPHA_Y_EQUAL_TO_ONE);
  EXPECT_STREQ(error_msg[ALPHA_Y_EQUAL_TO_ONE], "ALPHA+,ALPHA-,Y SHOULD BE DIFFERENT FROM 1");
  model("AlphaPlus") = 0.5;
  par_value<long>(method("MC_TankovPoirot"), "N iterations") = 1;
  EXPECT_EQ(run("MC_TankovPoirot", "PutEuro").status, COMPUTATION_FAILED);
}

TEST_F(Ts1d, AmericanMethodsAgree) {
  struct Case {
    const char *amer, *euro;
    double K;
  };
  for (const Case &c : {Case{"PutAmer", "PutEuro", 100.0}, Case{"PutAmer", "PutEuro", 120.0},
                        Case{"CallAmer", "CallEuro", 95.0}}) {
    SCOPED_TRACE(c.amer);
    strike(option(c.amer)) = c.K;
    strike(option(c.euro)) = c.K;
    model("Annual Dividend Rate") = 5.0;
    const Run euro = run("AP_Carr_TS", c.euro);
    const Run wh = run("AP_FastWHAmer", c.amer,
                       {{"Scale of logprice range", 2.0},
                        {"Space Discretization Step", 0.01},
                        {"TimeStepNumber", 200}});
    const Run fd =
        run("FD_ImpExp", c.amer,
            {{"Space Discretization Step", 0.005}, {"TimeStepNumber", 100}, {"Explicit Part", 2}});
    ASSERT_EQ(euro.status, 0);
    ASSERT_EQ(wh.status, 0);
    ASSERT_EQ(fd.status, 0);
    // Both at reduced sizes, the finite differences with the centred
    // difference of the jump compensator: the one-sided one adds a
    // numerical diffusion of |compensator| step/2, which the finite
    // variation jumps' large compensator makes 8e-2 at this step.
    EXPECT_NEAR(wh.price, fd.price, 8e-2) << "WH " << wh.price << " FD " << fd.price;
    EXPECT_GE(wh.price, euro.price - 1e-3);
    EXPECT_GE(fd.price, euro.price - 1e-3);
    const double exercise = std::strcmp(c.amer, "PutAmer") == 0 ? c.K - 100.0 : 100.0 - c.K;
    EXPECT_GE(wh.price, exercise - 1e-9);
    EXPECT_NEAR(wh.delta, fd.delta, 2e-2);
  }
}

// Jumps of infinite variation (orders 1.2 and 0.5, then 1.5 on both sides),
// whose compensating drift reaches 3.7 a year in the first case. Without
// interest or dividend the American put is never exercised early: at the
// method's default sizes it is the European put of the Fourier inversion. With
// interest and dividend the put and the call agree with the finite
// differences, which are themselves up to 5e-2 off the European reference
// at this step; the fast Wiener-Hopf put of the first case is 5e-2 above
// its value at eight times the steps (8.03) at the default 600 steps.
// Skewed jumps: their compensator is a drift of 2.4 a year, which the fast
// Wiener-Hopf grid moves with. American put 12.655 from the finite
// differences at spacings 0.001 to 0.00025 (12.669, 12.663, 12.659,
// extrapolated); the American call without dividend is the European call.
TEST_F(Ts1d, AmericanWithSkewedJumps) {
  model("AlphaPlus") = 0.6;
  model("AlphaMinus") = 0.8;
  model("LambdaPlus") = 8.0;
  model("LambdaMinus") = 5.0;
  const Run put = run("AP_FastWHAmer", "PutAmer",
                      {{"Scale of logprice range", 3.0},
                       {"Space Discretization Step", 0.004},
                       {"TimeStepNumber", 3000}});
  const Run call = run("AP_FastWHAmer", "CallAmer",
                       {{"Scale of logprice range", 3.0},
                        {"Space Discretization Step", 0.004},
                        {"TimeStepNumber", 3000}});
  const Run euro_put = run("AP_Carr_TS", "PutEuro");
  const Run fd =
      run("FD_ImpExp", "PutAmer",
          {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 200}, {"Explicit Part", 1}});
  ASSERT_EQ(put.status, 0);
  ASSERT_EQ(call.status, 0);
  ASSERT_EQ(fd.status, 0);
  const double r = rate(10.0), T = 1.0, K = 100.0;
  const double euro_call = euro_put.price + 100.0 - K * std::exp(-r * T);
  // First order in the time step: 1.2 % high at 3000 steps, 0.3 % at the
  // default 12000.
  EXPECT_NEAR(put.price, 12.655, 0.02 * 12.655);
  EXPECT_NEAR(call.price, euro_call, 0.005 * euro_call);
  // The values do not ring from node to node: the delta is the finite
  // differences' one.
  EXPECT_NEAR(put.delta, fd.delta, 0.05);
}

TEST_F(Ts1d, AmericanWithJumpsOfInfiniteVariation) {
  struct Case {
    double ap, am, lp, lm, cp, cm;
  };
  for (const Case &c :
       {Case{1.2, 0.5, 20.0, 8.0, 0.3, 0.9}, Case{1.5, 1.5, 20.0, 8.0, 0.05, 0.1}}) {
    SCOPED_TRACE(c.ap);
    model("AlphaPlus") = c.ap;
    model("AlphaMinus") = c.am;
    model("LambdaPlus") = c.lp;
    model("LambdaMinus") = c.lm;
    model("CPlus") = c.cp;
    model("Cminus") = c.cm;
    const double T = option("PutAmer")->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE;
    model("Annual Interest Rate") = 0.0;
    model("Annual Dividend Rate") = 0.0;
    for (double K : {90.0, 110.0}) {
      strike(option("PutAmer")) = K;
      const Run wh = run("AP_FastWHAmer", "PutAmer",
                         {{"Scale of logprice range", 2.0},
                          {"Space Discretization Step", 0.01},
                          {"TimeStepNumber", 600}});
      ASSERT_EQ(wh.status, 0);
      EXPECT_NEAR(wh.price, lewis_put(100.0, K, 0.0, 0.0, T, c.ap, c.am, c.lp, c.lm, c.cp, c.cm),
                  5e-3)
          << "K " << K;
    }
    model("Annual Interest Rate") = 10.0;
    model("Annual Dividend Rate") = 5.0;
    strike(option("PutAmer")) = 100.0;
    strike(option("CallAmer")) = 100.0;
    for (const char *amer : {"PutAmer", "CallAmer"}) {
      const Run wh = run("AP_FastWHAmer", amer,
                         {{"Scale of logprice range", 2.0},
                          {"Space Discretization Step", 0.01},
                          {"TimeStepNumber", 600}});
      // Centred difference of the jump compensator (see above): the
      // one-sided one is 0.09 high on the call at this step.
      const Run fd = run(
          "FD_ImpExp", amer,
          {{"Space Discretization Step", 0.002}, {"TimeStepNumber", 400}, {"Explicit Part", 2}});
      ASSERT_EQ(wh.status, 0);
      ASSERT_EQ(fd.status, 0);
      EXPECT_NEAR(wh.price, fd.price, 6e-2) << amer << " WH " << wh.price << " FD " << fd.price;
      EXPECT_NEAR(wh.delta, fd.delta, 1e-2) << amer;
    }
  }
}

// The American digital pays its rebate at the first touch of the strike
// from below: worth the rebate at or above the strike, less below, rising
// with the spot.
TEST_F(Ts1d, AmericanDigital) {
  rebate(option("DigitAmer")) = 1.0;
  strike(option("DigitAmer")) = 110.0;
  double previous = 0.0;
  for (double S : {90.0, 100.0, 105.0}) {
    model("Spot") = S;
    const Run dig = run("AP_FastWHAmer_Digital", "DigitAmer",
                        {{"Scale of logprice range", 2.0},
                         {"Space Discretization Step", 0.005},
                         {"TimeStepNumber", 50}});
    ASSERT_EQ(dig.status, 0);
    EXPECT_GT(dig.price, previous);
    EXPECT_LT(dig.price, 1.0);
    EXPECT_GT(dig.delta, 0.0);
    previous = dig.price;
  }
  model("Spot") = 110.0;
  const Run at = run("AP_FastWHAmer_Digital", "DigitAmer",
                     {{"Scale of logprice range", 2.0},
                      {"Space Discretization Step", 0.005},
                      {"TimeStepNumber", 50}});
  ASSERT_EQ(at.status, 0);
  EXPECT_NEAR(at.price, 1.0, 1e-12);
}

// Inputs the methods cannot use are refused with an error index.
TEST_F(Ts1d, UnusableInputsRefused) {
  model("AlphaPlus") = 1.0;
  EXPECT_EQ(run("AP_FastWHAmer", "PutAmer",
                {{"Scale of logprice range", 2.0},
                 {"Space Discretization Step", 0.01},
                 {"TimeStepNumber", 20}})
                .status,
            COMPUTATION_FAILED);
  EXPECT_EQ(run("AP_FastWHAmer_Digital", "DigitAmer",
                {{"Scale of logprice range", 2.0},
                 {"Space Discretization Step", 0.01},
                 {"TimeStepNumber", 20}})
                .status,
            COMPUTATION_FAILED);
  model("AlphaPlus") = 0.5;
  EXPECT_EQ(run("FD_ImpExp", "PutEuro",
                {{"Space Discretization Step", 0.0}, {"TimeStepNumber", 50}, {"Explicit Part", 1}})
                .status,
            COMPUTATION_FAILED);
  EXPECT_EQ(
      run("FD_ImpExp", "PutEuro",
          {{"Space Discretization Step", -0.01}, {"TimeStepNumber", 50}, {"Explicit Part", 1}})
          .status,
      COMPUTATION_FAILED);
  // A spot beyond the fast Wiener-Hopf grid on the worthless side.
  model("Spot") = 1000.0;
  EXPECT_EQ(run("AP_FastWHAmer", "PutAmer",
                {{"Scale of logprice range", 1.0},
                 {"Space Discretization Step", 0.01},
                 {"TimeStepNumber", 20}})
                .status,
            COMPUTATION_FAILED);
}

}  // namespace
