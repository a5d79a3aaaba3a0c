// Two-asset Merton model: its records and catalogue places, and the
// Fourier-cosine basket method against a two-dimensional Monte Carlo of the
// European basket, against itself with no early exercise worth taking, and
// against a binomial tree when the two assets are one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "mod/MER2D/MER2D_STD2D/mer2d_std2d.h"
#include "mod/MER2D/mer2d.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

extern Model *models_e_j[];
extern Model *models_a[];
extern Pricing *pricings_e[];

namespace {

// The labels of the Fourier-cosine method's terms and dates.
constexpr const char *kTerms = "Number of integration steps";
constexpr const char *kDates = "Number of early-exercise date";

class Mer2d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    reset_model(MER2D_model, {STD2D_family});
  }
  static double &model(const char *label) { return model_par<double>(MER2D_model, label); }
  static double &strike(Option *o) {
    return o->OptionParams[STD2D_PAYOFF]
        .Vvalue.V_NUMFUNC_2->Par[STD2D_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  static double &maturity(Option *o) { return o->OptionParams[STD2D_MATURITY].Vvalue.V_DOUBLE; }
  // Status and price of the method with N terms and M dates.
  static std::pair<int, double> cos_price(Option *opt, int N, int M) {
    PricingMethod &met = MER2D_STD2D_AP_FourierCosine_Merton2d;
    met.init = 0;
    met.Init(&met, opt);
    par_value<int>(met, kTerms) = N;
    par_value<int>(met, kDates) = M;
    res_value<double>(met, "Price") = -777;
    const int status = met.Compute(opt->OptionParams, MER2D_model.ModelParams, &met);
    return {status, res_value<double>(met, "Price")};
  }
};

// The European basket call and put under the model by plain Monte Carlo,
// written here from the model's definition (mean and standard error).
struct McResult {
  double call, call_se, put, put_se;
};
McResult basket_mc(long paths, double S1, double S2, double s1, double s2, double rho, double R,
                   double lam, double mu1, double d1, double mu2, double d2, double rhoJ, double T,
                   double K) {
  std::mt19937_64 rng(20261217);
  std::normal_distribution<double> n01;
  std::poisson_distribution<int> pois(lam * T);
  const double r = std::log(1 + R / 100);
  const double dr1 = r - lam * (std::exp(mu1 + d1 * d1 / 2) - 1) - s1 * s1 / 2;
  const double dr2 = r - lam * (std::exp(mu2 + d2 * d2 / 2) - 1) - s2 * s2 / 2;
  const double c = std::sqrt(1 - rho * rho), cJ = std::sqrt(1 - rhoJ * rhoJ);
  double sc = 0, sc2 = 0, sp = 0, sp2 = 0;
  for (long k = 0; k < paths; k++) {
    const double z1 = n01(rng), z2 = rho * z1 + c * n01(rng);
    double j1 = 0, j2 = 0;
    for (int n = pois(rng); n > 0; n--) {
      const double e1 = n01(rng), e2 = rhoJ * e1 + cJ * n01(rng);
      j1 += mu1 + d1 * e1;
      j2 += mu2 + d2 * e2;
    }
    const double A = S1 * std::exp(dr1 * T + s1 * std::sqrt(T) * z1 + j1);
    const double B = S2 * std::exp(dr2 * T + s2 * std::sqrt(T) * z2 + j2);
    const double basket = (A + B) / 2;
    const double call = std::max(basket - K, 0.0), put = std::max(K - basket, 0.0);
    sc += call;
    sc2 += call * call;
    sp += put;
    sp2 += put * put;
  }
  const double disc = std::exp(-r * T), n = static_cast<double>(paths);
  auto se = [&](double s, double s2) {
    return disc * std::sqrt((s2 / n - s * s / n / n) / (n - 1));
  };
  return {disc * sc / n, se(sc, sc2), disc * sp / n, se(sp, sp2)};
}

// A Bermudan put on one asset, exercisable at k T/M for k = 1..M-1 and at
// T, by a binomial tree of steps_per_date steps between dates.
double bermudan_put_tree(double S, double K, double r, double sigma, double T, int M,
                         int steps_per_date) {
  const int n = M * steps_per_date;
  const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp(r * dt) - d) / (u - d), disc = std::exp(-r * dt);
  std::vector<double> v(n + 1);
  for (int i = 0; i <= n; i++) v[i] = std::max(K - S * std::pow(u, 2 * i - n), 0.0);
  for (int step = n - 1; step >= 0; step--) {
    for (int i = 0; i <= step; i++) {
      v[i] = disc * (p * v[i + 1] + (1 - p) * v[i]);
      if (step > 0 && step % steps_per_date == 0)
        v[i] = std::max(v[i], K - S * std::pow(u, 2 * i - step));
    }
  }
  return v[0];
}

TEST_F(Mer2d, RecordsAndCataloguePlaces) {
  EXPECT_EQ(MER2D_model.ModelParams[MER2D_CURRENT_DATE].Vtype, QUORVEL_DATETYPE);
  EXPECT_STREQ(MER2D_model.Name, "Merton2dim");
  EXPECT_STREQ(MER2D_model.HelpDocName, "MER2D");
  EXPECT_STREQ(MER2D_model.ModelParams[MER2D_BROWNIAN_CORRELATION].Vname, "Browwnian Correlation");
  EXPECT_STREQ(MER2D_model.ModelParams[MER2D_JUMP_CORRELATION].Vname, "Poisson Correlation ");
  EXPECT_EQ(find_model(models_e_j, "MER2D"), &MER2D_model);
  EXPECT_EQ(find_model(models_a, "MER2D"), &MER2D_model);
  EXPECT_EQ(find_pricing(pricings_e, "MER2D_STD2D"), &MER2D_STD2D_pricing);
  EXPECT_EQ(find_method(MER2D_STD2D_methods, "AP_FourierCosine_Merton2d"),
            &MER2D_STD2D_AP_FourierCosine_Merton2d);
  PricingMethod &met = MER2D_STD2D_AP_FourierCosine_Merton2d;
  met.init = 0;
  met.Init(&met, &STD2D_CallBasketAmer_2d);
  EXPECT_EQ(par_value<int>(met, kTerms), 40);
  EXPECT_EQ(par_value<int>(met, kDates), 10);
  for (Option **o = STD2D_family; *o != nullptr; o++) {
    const bool basket_amer = std::strcmp((*o)->Name, "CallBasketAmer_2d") == 0 ||
                             std::strcmp((*o)->Name, "PutBasketAmer_2d") == 0;
    EXPECT_EQ(met.ChkOpt(*o, &MER2D_model) == 0, basket_amer) << (*o)->Name;
  }
  EXPECT_EQ(MER2D_STD2D_ChkMix(&STD2D_CallBasketAmer_2d, &MER2D_model), 0);
  testing::internal::CaptureStdout();
  model("Current Date") = maturity(&STD2D_CallBasketAmer_2d);
  EXPECT_EQ(MER2D_STD2D_ChkMix(&STD2D_CallBasketAmer_2d, &MER2D_model), 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Current date greater than maturity!"),
            std::string::npos);
}

// One exercise date: the European basket, within 3 standard errors of a
// Monte Carlo of 10^6 paths, for the defaults and for spots far apart,
// uncorrelated jumps and a larger jump rate.
TEST_F(Mer2d, OneDateIsTheEuropeanBasket) {
  struct Case {
    double S1, S2, lam, rhoJ, K;
  };
  const Case cases[] = {{90, 90, 0.6, -0.2, 100}, {60, 130, 2.0, 0.0, 90}};
  for (const Case &c : cases) {
    SetUp();
    model("Spot 1") = c.S1;
    model("Spot 2") = c.S2;
    model("Lambda") = c.lam;
    model("Poisson Correlation ") = c.rhoJ;
    strike(&STD2D_CallBasketAmer_2d) = c.K;
    strike(&STD2D_PutBasketAmer_2d) = c.K;
    const double T = maturity(&STD2D_CallBasketAmer_2d);
    ASSERT_EQ(T, maturity(&STD2D_PutBasketAmer_2d));
    const McResult mc =
        basket_mc(1000000, c.S1, c.S2, model("Volatility 1"), model("Volatility 2"),
                  model("Browwnian Correlation"), model("Annual Interest Rate"), c.lam,
                  model("Mean of Jumps 1"), model("Variance of Jumps 1"), model("Mean of Jumps 2"),
                  model("Variance of Jumps 2"), c.rhoJ, T, c.K);
    const auto call = cos_price(&STD2D_CallBasketAmer_2d, 40, 1);
    const auto put = cos_price(&STD2D_PutBasketAmer_2d, 40, 1);
    ASSERT_EQ(call.first, 0);
    ASSERT_EQ(put.first, 0);
    SCOPED_TRACE("spots " + std::to_string(c.S1) + " " + std::to_string(c.S2));
    EXPECT_NEAR(call.second, mc.call, 3 * mc.call_se);
    EXPECT_NEAR(put.second, mc.put, 3 * mc.put_se);
  }
}

// Early exercise: the put is worth at least the European put, and more as
// dates are added; the call on assets without dividends is never exercised
// early, so the roll-back must give back the European call.
TEST_F(Mer2d, EarlyExerciseOrdersThePrices) {
  const auto put1 = cos_price(&STD2D_PutBasketAmer_2d, 40, 1);
  const auto put3 = cos_price(&STD2D_PutBasketAmer_2d, 40, 3);
  const auto put6 = cos_price(&STD2D_PutBasketAmer_2d, 40, 6);
  ASSERT_EQ(put1.first, 0);
  ASSERT_EQ(put3.first, 0);
  ASSERT_EQ(put6.first, 0);
  EXPECT_GT(put3.second, put1.second + 0.05);
  EXPECT_GE(put6.second, put3.second - 1e-3);
  // (The one-date domain is sized for the whole life, so it takes more
  // terms than a domain sized for one of several periods.)
  const auto call1 = cos_price(&STD2D_CallBasketAmer_2d, 48, 1);
  const auto call3 = cos_price(&STD2D_CallBasketAmer_2d, 48, 3);
  ASSERT_EQ(call3.first, 0);
  EXPECT_NEAR(call3.second, call1.second, 1e-3 * call1.second);
}

// Today is an exercise date: the put is worth at least its payoff at the
// spots, at the defaults (where the continuation over the first period sat
// below it: 9.806 for a payoff of 10) and deeper in the money.
TEST_F(Mer2d, ThePutIsWorthItsPayoffToday) {
  for (double K : {strike(&STD2D_PutBasketAmer_2d), 140.0}) {
    strike(&STD2D_PutBasketAmer_2d) = K;
    const double payoff = K - 0.5 * (model("Spot 1") + model("Spot 2"));
    ASSERT_GT(payoff, 0.0);
    const auto put = cos_price(&STD2D_PutBasketAmer_2d, 40, 10);
    ASSERT_EQ(put.first, 0);
    EXPECT_GE(put.second, payoff - 1e-9) << "strike " << K;
  }
}

// Two identical, fully correlated assets without jumps are one asset: the
// Bermudan basket put is the one-asset Bermudan put of a binomial tree.
TEST_F(Mer2d, OneAssetBermudanPutAgainstATree) {
  model("Lambda") = 0;
  model("Volatility 1") = 0.2;
  model("Volatility 2") = 0.2;
  model("Browwnian Correlation") = 1.0;
  model("Spot 1") = 100;
  model("Spot 2") = 100;
  strike(&STD2D_PutBasketAmer_2d) = 110;
  const double T = maturity(&STD2D_PutBasketAmer_2d);
  const double r = std::log(1.05);
  // With four dates the exercise boundary of each slice is found at the
  // slice's middle and between scan points: within 2e-3 of the tree (taken
  // at the slice's edge and on a scan point it sat 5e-3 low).
  for (int M : {4}) {
    const auto cos = cos_price(&STD2D_PutBasketAmer_2d, 64, M);
    ASSERT_EQ(cos.first, 0);
    const double tree = bermudan_put_tree(100, 110, r, 0.2, T, M, 2000 / M);
    EXPECT_NEAR(cos.second, tree, 2e-3) << "dates " << M;
  }
}

TEST_F(Mer2d, OneDateIsAValueTheParameterTakes) {
  // The European case is set through the parameter's own rule.
  PricingMethod &met = MER2D_STD2D_AP_FourierCosine_Merton2d;
  EXPECT_EQ(par_of(met, kDates).Vtype, QUORVEL_POSINTTYPE);
}

TEST_F(Mer2d, InputsTheMethodCannotServeAreRefused) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(cos_price(&STD2D_PutBasketAmer_2d, 2001, 1).first, UNTREATED_CASE);
  EXPECT_EQ(cos_price(&STD2D_PutBasketAmer_2d, 16, 0).first, UNTREATED_CASE);
  model("Spot 1") = 0;
  EXPECT_EQ(cos_price(&STD2D_PutBasketAmer_2d, 16, 1).first, UNTREATED_CASE);
  model("Spot 1") = 90;
  model("Lambda") = -1;
  EXPECT_EQ(cos_price(&STD2D_PutBasketAmer_2d, 16, 1).first, UNTREATED_CASE);
  // No variance at all: nothing to truncate.
  model("Lambda") = 0;
  model("Volatility 1") = 0;
  model("Volatility 2") = 0;
  EXPECT_EQ(cos_price(&STD2D_PutBasketAmer_2d, 16, 1).first, UNTREATED_CASE);
  testing::internal::GetCapturedStdout();
}

// Terms too few to resolve one exercise period's law are refused with the
// range (at 2 terms the call came out 41 against 2.75, at 3 and 4 terms 0);
// the range's lower end prices within 5% of three times the terms, at the
// defaults and at volatilities of 0.4.
TEST_F(Mer2d, TermsBelowThePeriodsLawAreRefusedWithTheirRange) {
  for (double vol : {0.0, 0.4}) {
    SetUp();
    if (vol > 0) model("Volatility 1") = model("Volatility 2") = vol;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const auto two = cos_price(&STD2D_CallBasketAmer_2d, 2, 2);
    const std::string said =
        testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
    EXPECT_EQ(two.first, COMPUTATION_FAILED) << vol;
    const size_t at = said.find("it takes from ");
    ASSERT_NE(at, std::string::npos) << said;
    const int least = std::atoi(said.c_str() + at + 14);
    ASSERT_GT(least, 2) << said;
    EXPECT_EQ(cos_price(&STD2D_CallBasketAmer_2d, least - 1, 2).first, COMPUTATION_FAILED);
    const auto low = cos_price(&STD2D_CallBasketAmer_2d, least, 2);
    const auto fine = cos_price(&STD2D_CallBasketAmer_2d, 3 * least, 2);
    ASSERT_EQ(low.first, 0);
    ASSERT_EQ(fine.first, 0);
    EXPECT_NEAR(low.second, fine.second, 0.05 * fine.second) << vol;
  }
}

}  // namespace
