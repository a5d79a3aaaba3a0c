// The time-dependent Heston expansion: constant rows reproduce the
// constant-parameter expansion (and the Fourier price to expansion
// accuracy), splitting every interval in two changes nothing, put-call
// parity, and the refusals of unusable parameter files and intervals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "common/payoff.h"
#include "common/var.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HES1D/hes1d.h"
#include "mod/TIMEHES1D/TIMEHES1D_STD/timehes1d_std.h"
#include "mod/TIMEHES1D/timehes1d.h"
#include "opt/STD/STD.h"
#include "tests/mod/method_run.h"

namespace {

class TimeHes1d : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    std::snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    for (Model *m : {&TIMEHES1D_model, &HES1D_model}) {
      m->init = 0;
      ASSERT_EQ(m->Init(m), 0);
    }
    for (Option *o : {&STD_CallEuro, &STD_PutEuro, &STD_DigitEuro}) {
      o->init = 0;
      o->Init(o, &TIMEHES1D_model);
    }
    for (PricingMethod *m :
         {&TIMEHES1D_STD_AP_BGM_TimeHeston, &HES1D_STD_AP_BGM_Heston, &HES1D_STD_CF_CallHeston}) {
      m->init = 0;
      m->Init(m, &STD_CallEuro);
    }
    default_file_ = TIMEHES1D_model.ModelParams[TIMEHES1D_PARAMETER_FILE].Vvalue.V_FILENAME;
    saved_ = default_file_;
  }
  void TearDown() override { free_quorvel_model(&TIMEHES1D_model); }

  static double &tparam(const char *label) { return model_par<double>(TIMEHES1D_model, label); }
  static double &hparam(const char *label) { return model_par<double>(HES1D_model, label); }
  static void set_option(double K, double T) {
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      o->OptionParams[STD_PAYOFF].Vvalue.V_NUMFUNC_1->Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
      o->OptionParams[STD_MATURITY].Vvalue.V_DOUBLE = T;
    }
  }
  void set_file(const std::string &path) {
    char *buf = TIMEHES1D_model.ModelParams[TIMEHES1D_PARAMETER_FILE].Vvalue.V_FILENAME;
    std::snprintf(buf, QUORVEL_MAX_PATH, "%s", path.c_str());
  }
  std::string write_file(const std::string &name, const std::vector<std::vector<double>> &rows) {
    const std::string path = testing::TempDir() + "timehes_" + name + ".dat";
    FILE *f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "# theta xi rho\n");
    for (const auto &row : rows) {
      for (double v : row) std::fprintf(f, "%.17g ", v);
      std::fprintf(f, "\n");
    }
    std::fclose(f);
    return path;
  }
  static int run(PricingMethod &met, Model &mod, Option &opt, double *price, double *delta) {
    const int st = met.Compute(opt.OptionParams, mod.ModelParams, &met);
    *price = met.Res[RES_PRICE].Vvalue.V_DOUBLE;
    *delta = met.Res[RES_DELTA].Vvalue.V_DOUBLE;
    return st;
  }
  // The same constant parameters in both models.
  void constant(double v0, double kappa, double theta, double xi, double rho, double interval,
                int rows) {
    set_file(write_file("constant", std::vector<std::vector<double>>(rows, {theta, xi, rho})));
    tparam("Current Variance") = hparam("Current Variance") = v0;
    tparam("Mean Reversion") = hparam("Mean Reversion") = kappa;
    tparam("Interval of constance") = interval;
    hparam("Long-Run Variance") = theta;
    hparam("Volatility of Variance") = xi;
    hparam("Rho") = rho;
    for (const char *label : {"Annual Interest Rate", "Annual Dividend Rate", "Spot"})
      hparam(label) = tparam(label);
  }

  char *default_file_ = nullptr;
  std::string saved_;
};

// Constant rows give the constant-parameter expansion, price and delta,
// whether or not the maturity is a multiple of the interval and whatever
// the interval; the initial variance away from the long-run one.
TEST_F(TimeHes1d, ConstantRowsReproduceTheConstantParameterExpansion) {
  struct Case {
    double K, T, v0, kappa, theta, xi, rho, interval, div;
  };
  const Case cases[] = {{100, 1.0, 0.04, 3, 0.04, 0.3, -0.7, 0.25, 0},
                        {90, 1.0, 0.09, 3, 0.04, 0.5, -0.5, 0.25, 2},
                        {115, 1.1, 0.02, 1.5, 0.06, 0.4, 0.3, 0.25, 0},
                        {100, 2.0, 0.05, 0.5, 0.03, 0.2, -0.9, 0.1, 1},
                        {80, 0.3, 0.04, 2, 0.05, 0.3, -0.2, 0.5, 0}};
  for (const Case &c : cases) {
    set_option(c.K, c.T);
    constant(c.v0, c.kappa, c.theta, c.xi, c.rho, c.interval, 40);
    tparam("Annual Dividend Rate") = hparam("Annual Dividend Rate") = c.div;
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      double p, d, hp, hd;
      ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, *o, &p, &d), 0);
      ASSERT_EQ(run(HES1D_STD_AP_BGM_Heston, HES1D_model, *o, &hp, &hd), 0);
      EXPECT_NEAR(p, hp, 1e-9) << o->Name << " K=" << c.K << " T=" << c.T;
      EXPECT_NEAR(d, hd, 1e-9) << o->Name << " K=" << c.K << " T=" << c.T;
    }
  }
}

// And the Fourier price of the Heston call to the expansion's accuracy:
// without correlation the gap is of fourth order in the volatility of
// variance, with correlation of second order (halving the volatility of
// variance divides it by about 16, resp. 4: measured 16.0 and 4.0).
TEST_F(TimeHes1d, ConstantRowsConvergeToTheFourierPrice) {
  for (double rho : {0.0, -0.6}) {
    for (double K : {90.0, 100.0, 110.0}) {
      set_option(K, 1.0);
      double err[2];
      for (int i = 0; i < 2; i++) {
        constant(0.04, 3.0, 0.05, i == 0 ? 0.1 : 0.05, rho, 0.25, 8);
        double p, d, fp, fd;
        ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d), 0);
        ASSERT_EQ(run(HES1D_STD_CF_CallHeston, HES1D_model, STD_CallEuro, &fp, &fd), 0);
        err[i] = std::fabs(p - fp);
        EXPECT_NEAR(d, fd, 0.002) << "K=" << K << " rho=" << rho;
      }
      EXPECT_LT(err[1], rho == 0.0 ? 1e-5 : 5e-3) << "K=" << K << " rho=" << rho;
      EXPECT_GT(err[0] / err[1], rho == 0.0 ? 12.0 : 3.5) << "K=" << K << " rho=" << rho;
    }
  }
}

// A high dividend rate puts the call far out of the money: the expansion's
// correction stays within the Black-Scholes price of that side while it
// holds (checked against the Fourier price on constant rows), and beyond it
// the method refuses (the shipped file with a dividend rate of 50 priced the
// call at -0.0227).
TEST_F(TimeHes1d, FarOutOfTheMoneyCallAgainstFourierOrRefused) {
  set_option(100.0, 1.0);
  for (double div : {10.0, 20.0}) {
    SCOPED_TRACE(div);
    constant(0.04, 3.0, 0.05, 0.3, -0.6, 0.25, 8);
    tparam("Annual Dividend Rate") = hparam("Annual Dividend Rate") = div;
    double p, d, fp, fd;
    ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d), 0);
    ASSERT_EQ(run(HES1D_STD_CF_CallHeston, HES1D_model, STD_CallEuro, &fp, &fd), 0);
    EXPECT_NEAR(p, fp, 0.01 * fp + 0.005);
    EXPECT_GE(p, 0.0);
  }
  set_file(saved_);
  tparam("Annual Dividend Rate") = 50.0;
  for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
    double p = -7, d = -7;
    TIMEHES1D_STD_AP_BGM_TimeHeston.Res[RES_PRICE].Vvalue.V_DOUBLE = -7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, *o, &p, &d),
              COMPUTATION_FAILED);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("does not hold for these inputs"),
              std::string::npos);
    EXPECT_EQ(p, -7);
  }
}

// Cutting every interval in two (each row twice, half the length) leaves
// the piecewise-constant model and so the price unchanged.
TEST_F(TimeHes1d, SplittingTheIntervalsChangesNothing) {
  std::vector<std::vector<double>> rows, halves;
  for (int i = 0; i < 8; i++) {
    rows.push_back({0.03 + 0.005 * i, 0.6 - 0.05 * i, -0.8 + 0.1 * i});
    halves.push_back(rows.back());
    halves.push_back(rows.back());
  }
  const std::string coarse = write_file("coarse", rows), fine = write_file("fine", halves);
  tparam("Current Variance") = 0.06;
  for (double T : {1.0, 1.3, 2.0}) {
    set_option(105.0, T);
    for (Option *o : {&STD_CallEuro, &STD_PutEuro}) {
      double p1, d1, p2, d2;
      set_file(coarse);
      tparam("Interval of constance") = 0.25;
      ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, *o, &p1, &d1), 0);
      set_file(fine);
      tparam("Interval of constance") = 0.125;
      ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, *o, &p2, &d2), 0);
      EXPECT_NEAR(p1, p2, 1e-10) << o->Name << " T=" << T;
      EXPECT_NEAR(d1, d2, 1e-10) << o->Name << " T=" << T;
    }
  }
}

TEST_F(TimeHes1d, ParityWithTheShippedFile) {
  ASSERT_EQ(TIMEHES1D_STD_ChkMix(&STD_CallEuro, &TIMEHES1D_model), 0);
  for (double T : {0.5, 1.0, 2.75}) {
    set_option(95.0, T);
    double c, dc, p, dp;
    ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &c, &dc), 0);
    ASSERT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_PutEuro, &p, &dp), 0);
    const double r = std::log(1.05);
    EXPECT_NEAR(c, p + 100.0 - 95.0 * std::exp(-r * T), 1e-10);
    EXPECT_NEAR(dc, dp + 1.0, 1e-12);
    EXPECT_GT(p, 0.0);
  }
  EXPECT_EQ(TIMEHES1D_STD_AP_BGM_TimeHeston.ChkOpt(&STD_PutEuro, &TIMEHES1D_model), 0);
  EXPECT_NE(TIMEHES1D_STD_AP_BGM_TimeHeston.ChkOpt(&STD_DigitEuro, &TIMEHES1D_model), 0);
}

TEST_F(TimeHes1d, UnusableFilesAndIntervalsAreRefused) {
  set_option(100.0, 1.0);
  double p, d;
  testing::internal::CaptureStdout();
  set_file(testing::TempDir() + "no_such_timehes_file.dat");
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d),
            UNABLE_TO_OPEN_FILE);
  // Three rows for four intervals; two columns.
  set_file(write_file("short", {{0.04, 0.3, -0.5}, {0.04, 0.3, -0.5}, {0.04, 0.3, -0.5}}));
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d),
            COMPUTATION_FAILED);
  set_file(write_file("narrow", std::vector<std::vector<double>>(8, {0.04, 0.3})));
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d),
            COMPUTATION_FAILED);
  set_file(saved_);
  tparam("Interval of constance") = 0.0;
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d),
            COMPUTATION_FAILED);
  tparam("Interval of constance") = 1e-9;  // a billion intervals
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d),
            COMPUTATION_FAILED);
  tparam("Interval of constance") = 0.25;
  tparam("Mean Reversion") = 0.0;
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d),
            COMPUTATION_FAILED);
  EXPECT_NE(testing::internal::GetCapturedStdout(), "");
  // A maturity shorter than one interval uses the first row over [0, T].
  tparam("Mean Reversion") = 3.0;
  set_option(100.0, 0.1);
  EXPECT_EQ(run(TIMEHES1D_STD_AP_BGM_TimeHeston, TIMEHES1D_model, STD_CallEuro, &p, &d), 0);
  EXPECT_GT(p, 0.0);
}

}  // namespace
