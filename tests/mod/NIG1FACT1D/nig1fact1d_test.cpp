// One-factor NIG energy model: the records and their place in the energy
// catalogue, and the Laplace-inversion call against an independent
// inversion along another line with another rule, Black-76 in the
// near-Gaussian limit, the parameters it must ignore, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/NIG1FACT1D/NIG1FACT1D_STD/nig1fact1d_std.h"
#include "mod/NIG1FACT1D/nig1fact1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

extern Model *models_g[];
extern Pricing *pricings_g[];
extern Model CGMY1D_model;
extern Pricing CGMY1D_STDg_pricing;

namespace {

using cplx = std::complex<double>;
PricingMethod &gor = NIG1FACT1D_STD_AP_GOR;

class Nig1fact1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    NIG1FACT1D_model.init = 0;
    NIG1FACT1D_Init(&NIG1FACT1D_model);
    STD_CallEuro.init = 0;
    STD_CallEuro.Init(&STD_CallEuro, &NIG1FACT1D_model);
    gor.init = 0;
    gor.Init(&gor, &STD_CallEuro);
  }
  static double &model(const char *label) { return model_par<double>(NIG1FACT1D_model, label); }
  static double &strike() {
    return STD_CallEuro.OptionParams[STD_PAYOFF]
        .Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  static double &maturity() { return STD_CallEuro.OptionParams[STD_MATURITY].Vvalue.V_DOUBLE; }
  struct Run {
    int status;
    double price, delta;
  };
  static Run run() {
    gor.Res[RES_PRICE].Vvalue.V_DOUBLE = -777;
    testing::internal::CaptureStdout();
    const int status = gor.Compute(STD_CallEuro.OptionParams, NIG1FACT1D_model.ModelParams, &gor);
    testing::internal::GetCapturedStdout();
    return {status, gor.Res[RES_PRICE].Vvalue.V_DOUBLE, gor.Res[RES_DELTA].Vvalue.V_DOUBLE};
  }
  // The same call (or, with hedge, the same hedge ratio) by the inversion
  // along Re z = 1.5 over the upper half
  // line (the integrand at -y is the conjugate), by Simpson panels until
  // the terms vanish.
  static double reference(double F0, double K, bool hedge = false) {
    const double a = model("alpha"), b = model("beta"), d = model("delta"), mu = model("mu");
    const double dt = maturity() / 10.0;
    auto L = [&](cplx z) {
      return std::exp(
          dt * (mu * z + d * (std::sqrt(a * a - b * b) - std::sqrt(a * a - (b + z) * (b + z)))));
    };
    const double m1 = L(1.0).real(), v = L(2.0).real() - m1 * m1, theta = (m1 - 1) / v;
    auto f = [&](double y) {
      const cplx z(1.5, y);
      const cplx g = L(z) - theta * (L(z + 1.0) - m1 * L(z));
      const cplx weight = hedge ? (L(z + 1.0) - m1 * L(z)) / v : cplx(F0);
      return (weight * std::pow(K / F0, 1.0 - z) * std::pow(g, 10) / (z * (z - 1.0))).real() / M_PI;
    };
    const double h = 0.01;
    double sum = 0.0;
    for (double lo = 0.0; lo < 5000.0; lo += 100 * h) {
      double s = f(lo) + f(lo + 100 * h), peak = 0.0;
      for (int j = 1; j < 100; j++) {
        const double val = f(lo + j * h);
        s += (j % 2 == 1 ? 4.0 : 2.0) * val;
        peak = std::fmax(peak, std::fabs(val));
      }
      sum += s * h / 3.0;
      if (peak < 1e-14) break;
    }
    return sum;
  }
};

TEST_F(Nig1fact1d, RecordsAndTheirPlaceInTheCatalogue) {
  EXPECT_STREQ(NIG1FACT1D_model.ID, "NIG1FACT1D");
  EXPECT_STREQ(NIG1FACT1D_model.Name, "nig1fact1d");
  ASSERT_EQ(NIG1FACT1D_model.nvar, 9);
  const char *names[] = {"Current Date",
                         "Initial Forward Price",
                         "Annual Interest Rate",
                         "alpha",
                         "beta",
                         "delta",
                         "mu",
                         "Sigma",
                         "lambda"};
  const double defaults[] = {0, 100, 5, 15.81, -1.581, 15.57, 1.56, 0.5747, 3};
  EXPECT_EQ(labels(model_entries(NIG1FACT1D_model)),
            std::vector<std::string>(std::begin(names), std::end(names)));
  for (int i = 0; i < 9; i++) EXPECT_EQ(model(names[i]), defaults[i]) << names[i];
  model("alpha") = 20;
  NIG1FACT1D_Init(&NIG1FACT1D_model);
  EXPECT_EQ(model("alpha"), 20);

  EXPECT_EQ(find_model(models_g, "NIG1FACT1D"), &NIG1FACT1D_model);
  EXPECT_EQ(find_pricing(pricings_g, "NIG1FACT1D_STD"), &NIG1FACT1D_STD_pricing);
  EXPECT_EQ(find_method(NIG1FACT1D_STD_methods, "AP_GOR"), &gor);
  EXPECT_EQ(gor.ChkOpt(&STD_CallEuro, &NIG1FACT1D_model), 0);
  EXPECT_NE(gor.ChkOpt(&STD_PutEuro, &NIG1FACT1D_model), 0);
  EXPECT_NE(gor.ChkOpt(&STD_CallAmer, &NIG1FACT1D_model), 0);
  EXPECT_EQ(NIG1FACT1D_STD_pricing.ChkMix(&STD_PutAmer, &NIG1FACT1D_model), 0);
}

// Against the inversion along another line with another rule, for strikes
// on both sides. The delta is the quadratic hedge ratio of the signed
// measure, weighted by (L(z + 1) - m1 L(z))/v, not the derivative in F0.
// Rate, Sigma and lambda change nothing.
TEST_F(Nig1fact1d, MatchesAnIndependentInversion) {
  for (double K : {80.0, 100.0, 125.0}) {
    SCOPED_TRACE(K);
    strike() = K;
    const Run base = run();
    ASSERT_EQ(base.status, 0);
    const double F0 = model("Initial Forward Price");
    EXPECT_NEAR(base.price, reference(F0, K), 1e-6);
    EXPECT_NEAR(base.delta, reference(F0, K, true), 1e-7);
    model("Annual Interest Rate") = 12.0;
    model("Sigma") = 2.0;
    model("lambda") = 0.1;
    const Run other = run();
    EXPECT_EQ(other.price, base.price);
    EXPECT_EQ(other.delta, base.delta);
    SetUp();
  }
}

// Near-Gaussian increments (alpha large, beta = 0, delta/alpha = s^2 per
// unit time) with the drift that makes e^X of mean 1 (theta = 0): at
// K = F0 the call is undiscounted Black-76 with variance s^2 T,
// F0 (2 N(s sqrt(T)/2) - 1).
TEST_F(Nig1fact1d, NearGaussianAtTheMoneyIsBlack76) {
  const double s = 0.3, alpha = 400.0;
  model("alpha") = alpha;
  model("beta") = 0.0;
  model("delta") = s * s * alpha;
  model("mu") = -s * s * alpha * (alpha - std::sqrt(alpha * alpha - 1.0));
  const double T = maturity(), F0 = model("Initial Forward Price");
  strike() = F0;
  const Run call = run();
  ASSERT_EQ(call.status, 0);
  const double sd = s * std::sqrt(T);
  const double black = F0 * std::erf(sd / 2.0 / std::sqrt(2.0));
  EXPECT_NEAR(call.price, black, 1e-3 * black);
}

TEST_F(Nig1fact1d, RefusesWhatItCannotPrice) {
  struct Case {
    const char *what;
    const char *param;
    double value;
  };
  const Case cases[] = {{"alpha - beta <= 3: no moment at Re z = 3", "beta", 13.0},
                        {"alpha <= |beta|", "beta", -20.0},
                        {"zero forward", "Initial Forward Price", 0.0}};
  for (const Case &c : cases) {
    SetUp();
    model(c.param) = c.value;
    EXPECT_EQ(run().status, COMPUTATION_FAILED) << c.what;
  }
}

}  // namespace
