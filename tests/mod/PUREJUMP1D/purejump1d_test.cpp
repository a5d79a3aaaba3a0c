// Pure-jump model: the records and their place in the catalogue, and the
// Asian Monte Carlo against the forward of the average, an independent
// simulation on a time grid, the two delta estimators against each other,
// and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "kova/kova_rand.h"
#include "mod/PUREJUMP1D/PUREJUMP1D_PAD/purejump1d_pad.h"
#include "mod/PUREJUMP1D/purejump1d.h"
#include "tests/catalogue_lookup.h"
#include "tests/mod/method_run.h"

extern Model *models_e_j[];
extern Pricing *pricings_e[];

namespace {

class PureJump : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    PUREJUMP1D_model.init = 0;
    PUREJUMP1D_Init(&PUREJUMP1D_model);
    opt().init = 0;
    opt().Init(&opt(), &PUREJUMP1D_model);
    met().init = 0;
    met().Init(&met(), &opt());
  }
  static Option &opt() { return PAD_AsianCallFixedEuro; }
  static PricingMethod &met() { return PUREJUMP1D_PAD_MC_FixedAsian_Privault; }
  static double &model(const char *label) { return model_par<double>(PUREJUMP1D_model, label); }
  static double &strike() {
    return opt()
        .OptionParams[PAD_PAYOFF]
        .Vvalue.V_NUMFUNC_2->Par[PAD_PAYOFF_STRIKE]
        .Vvalue.V_DOUBLE;
  }
  struct Run {
    int status;
    double price, delta, price_error, delta_error;
    std::string screen;
  };
  static Run run(long n, int delta_method) {
    par_value<long>(met(), "N iterations") = n;
    par_value<int>(met(), "Delta Method") = delta_method;
    mark_results(met());
    testing::internal::CaptureStdout();
    const int status = met().Compute(opt().OptionParams, PUREJUMP1D_model.ModelParams, &met());
    const std::string screen = testing::internal::GetCapturedStdout();
    return {status,
            res_value<double>(met(), "Price"),
            res_value<double>(met(), "Delta"),
            res_value<double>(met(), "Error Price"),
            res_value<double>(met(), "Error Delta"),
            screen};
  }
};

TEST_F(PureJump, RegisteredAmongTheJumpModels) {
  EXPECT_EQ(find_model(models_e_j, "PUREJUMP1D"), &PUREJUMP1D_model);
  EXPECT_EQ(find_pricing(pricings_e, "PUREJUMP1D_PAD"), &PUREJUMP1D_PAD_pricing);
  EXPECT_STREQ(PUREJUMP1D_model.Name, "PureJump1dim");
  EXPECT_EQ(find_method(PUREJUMP1D_PAD_methods, "MC_FixedAsian_Privault"), &met());

  EXPECT_EQ(met().ChkOpt(&PAD_AsianCallFixedEuro, &PUREJUMP1D_model), 0);
  EXPECT_NE(met().ChkOpt(&PAD_AsianPutFixedEuro, &PUREJUMP1D_model), 0);
}

TEST_F(PureJump, QuasiRandomGeneratorHidesTheErrorsAndBounds) {
  for (int gen = 0; gen <= 13; gen++) {
    par_value<int>(met(), "RandomGenerator") = gen;
    met().Init(&met(), &opt());
    const int want = kova_rand_or_quasi(gen) == 1 ? QUORVEL_HIDDEN : QUORVEL_ITERABLE;
    for (const char *r : kMcErrorResults)
      EXPECT_EQ(res_of(met(), r).Viterable, want) << r << " " << gen;
  }
}

// With strike 0 the payoff is the average itself: its discounted mean is
// S (1 - e^(-r T))/(r T) when the discounted price is a martingale, for
// every beta.
TEST_F(PureJump, ZeroStrikeGivesTheForwardOfTheAverage) {
  strike() = 0;
  const double r = std::log(1.1);
  for (const double beta : {1.0, 2.0}) {
    SCOPED_TRACE(beta);
    model("Beta") = beta;
    model("Nu") = 20;
    model("Volatility") = 0.3;
    const Run x = run(20000, PJ_FINITE_DIFFERENCE);
    ASSERT_EQ(x.status, 0);
    // Paths without a jump count as zero: P(N = 0) = e^(-nu T).
    const double want = 100 * (1 - std::exp(-r)) / r * (1 - std::exp(-20.0));
    EXPECT_NEAR(x.price, want, 3 * x.price_error) << x.price_error;
  }
}

// An independent simulation on 400 steps: Poisson counts per step, the
// average by the trapezoid rule.
double grid_asian(double S, double K, double r, double sigma, double beta, double nu, double T) {
  std::mt19937_64 rng(7);
  const int steps = 400;
  const double dt = T / steps, u = sigma / std::sqrt(nu), g = r - nu * beta * u;
  std::poisson_distribution<int> jumps(nu * dt);
  const long n = 20000;
  double sum = 0;
  for (long p = 0; p < n; p++) {
    double s = S, avg = S / 2;
    for (int k = 0; k < steps; k++) {
      s *= std::exp(g * dt) * std::pow(1 + beta * u, jumps(rng));
      avg += (k == steps - 1 ? s / 2 : s);
    }
    sum += std::fmax(avg / steps - K, 0.0);
  }
  return std::exp(-r * T) * sum / n;
}

TEST_F(PureJump, AsianCallAgainstASimulationOnATimeGridAndDeltasAgree) {
  model("Nu") = 50;
  const Run fd = run(20000, PJ_FINITE_DIFFERENCE);
  const Run mall = run(20000, PJ_MALLIAVIN_PRIVAULT);
  ASSERT_EQ(fd.status, 0);
  ASSERT_EQ(mall.status, 0);
  const double ref = grid_asian(100, 100, std::log(1.1), 0.2, 1.0, 50, 1.0);
  EXPECT_NEAR(fd.price, ref, 3 * fd.price_error + 0.005 * ref) << fd.price_error;
  EXPECT_EQ(fd.price, mall.price);
  EXPECT_NEAR(fd.delta, mall.delta, 3 * std::hypot(fd.delta_error, mall.delta_error));
  // The strike is the user's after the run.
  EXPECT_EQ(strike(), 100);
}

TEST_F(PureJump, SeasonedAverageAndRefusals) {
  // Averaging started before today: the spot is scaled, the strike adjusted
  // for the run and put back.
  model("Current Date") = 0.5;
  path_par(&opt(), "StartingDate") = 0.0;
  path_value(&opt()) = 100;
  opt().OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = 1.0;
  const Run seasoned = run(5000, PJ_FINITE_DIFFERENCE);
  ASSERT_EQ(seasoned.status, 0);
  EXPECT_GT(seasoned.price, 0);
  EXPECT_EQ(strike(), 100);
  // Averaging starting after today.
  path_par(&opt(), "StartingDate") = 0.7;
  const Run late = run(100, PJ_FINITE_DIFFERENCE);
  EXPECT_EQ(late.status, COMPUTATION_FAILED);
  EXPECT_NE(late.screen.find("T_0 < t_0, untreated case\n\n\n"), std::string::npos);
  EXPECT_EQ(late.price, -777);
  EXPECT_EQ(strike(), 100);
  // A jump count no path can walk through is refused, not left to hang.
  SetUp();
  model("Nu") = 1e12;
  EXPECT_EQ(run(100, PJ_FINITE_DIFFERENCE).status, UNTREATED_CASE);
  // A long maturity draws more jumps than any fixed buffer would hold.
  model("Nu") = 500;
  opt().OptionParams[PAD_MATURITY].Vvalue.V_DOUBLE = 5.0;
  const Run long_run = run(200, PJ_MALLIAVIN_PRIVAULT);
  EXPECT_EQ(long_run.status, 0);
  EXPECT_TRUE(std::isfinite(long_run.price));
}

}  // namespace
