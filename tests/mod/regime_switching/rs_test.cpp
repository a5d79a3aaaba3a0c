// Regime-switching Kou and tempered stable models: their place in the
// catalogue, the regime file's checks, the damping shared by the regimes,
// and prices against the models without switching (one regime, or several
// identical regimes, must give the non-switching price).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "common/catalogue.h"
#include "common/error_msg.h"
#include "common/math/wiener_hopf/regime_methods.h"
#include "mod/RSKOU1D/RSKOU1D_LIM/rskou1d_lim.h"
#include "mod/RSKOU1D/RSKOU1D_STD/rskou1d_std.h"
#include "mod/RSKOU1D/rskou1d.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_LIM/rstemperedstable1d_lim.h"
#include "mod/RSTEMPEREDSTABLE1D/RSTEMPEREDSTABLE1D_STD/rstemperedstable1d_std.h"
#include "mod/RSTEMPEREDSTABLE1D/rstemperedstable1d.h"
#include "mod/TEMPEREDSTABLE1D/TEMPEREDSTABLE1D_STD/temperedstable1d_std.h"
#include "mod/TEMPEREDSTABLE1D/temperedstable1d.h"
#include "mod/regime_switching/rs_methods.h"
#include "tests/catalogue_lookup.h"

// The registration test alone reads these tables. The pricing tests go round the catalogue: they
// write a regime file to the temporary directory, point an RsRequest at it and run it through
// price(), which also gathers what was printed.
extern Model *models_e_j[];
extern Pricing *pricings_e[];

namespace {

// One regime per row, eight numbers for tempered stable and seven for Kou. A regime file holds the
// number of regimes, the rows, then the square transition matrix; each row ends in a newline so
// that the tests can simply join the pieces.
const char *kTsRegime = "10.0 0.0 0.5 0.5 6.0 4.0 1.0 1.0\n";
const char *kKouRegime = "5.0 0.0 0.3 50.0 25.0 7.0 0.6\n";

// The temporary stream is destroyed at the end of its statement, so the file is flushed and closed
// before the path is returned. A name used twice overwrites the earlier file.
std::string write_file(const std::string &name, const std::string &text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

struct Out {
  int status;
  double price, delta;
  std::string screen;
};

// Captures both output streams around the pricer, because the reason for a refusal is printed
// rather than returned. Out starts zeroed, so price and delta are defined even if the pricer
// returns without setting them.
Out price(RsRequest req) {
  Out o{};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  o.status = rs_levy_price(req, &o.price, &o.delta);
  o.screen = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  return o;
}

// A down-and-out call with spot and strike at 100 and the barrier at 90, which the tests alter as
// needed. The starting state is left at the request's own default.
RsRequest barrier_request(WhExponent model, const std::string &path) {
  RsRequest r;
  r.model = model;
  r.product = RsProduct::KnockOut;
  // Keeps a pointer into the caller's string, which must outlive the request.
  r.path = path.c_str();
  r.S0 = 100;
  r.T = 1;
  r.scale = 2;
  r.h = 0.002;
  r.steps = 10;
  r.call = true;
  r.up = false;
  r.K = 100;
  r.L = 90;
  r.rebate = 0;
  return r;
}

TEST(RegimeSwitching, ModelsAndPricingsAreRegistered) {
  EXPECT_EQ(find_model(models_e_j, "RSKOU1D"), &RSKOU1D_model);
  EXPECT_EQ(find_model(models_e_j, "RSTEMPEREDSTABLE1D"), &RSTEMPEREDSTABLE1D_model);
  EXPECT_STREQ(RSKOU1D_model.Name, "RSKou1dim");
  EXPECT_STREQ(RSTEMPEREDSTABLE1D_model.Name, "RSTemperedstable1dim");
  for (Pricing *p : {&RSKOU1D_STD_pricing, &RSKOU1D_LIM_pricing, &RSTEMPEREDSTABLE1D_STD_pricing,
                     &RSTEMPEREDSTABLE1D_LIM_pricing})
    EXPECT_EQ(find_pricing(pricings_e, p->ID), p) << p->ID;
  const std::pair<PricingMethod **, const char *> offered[] = {
      {RSKOU1D_STD_methods, "AP_FastWH_RSKOU"},
      {RSKOU1D_STD_methods, "AP_FastWHDig_RSKOU"},
      {RSKOU1D_LIM_methods, "AP_FastWHBar_RSKOU"},
      {RSTEMPEREDSTABLE1D_STD_methods, "AP_FastWH_RSTS"},
      {RSTEMPEREDSTABLE1D_STD_methods, "AP_FastWHDig_RSTS"},
      {RSTEMPEREDSTABLE1D_LIM_methods, "AP_FastWHBar_RSTS"}};
  for (const auto &[table, name] : offered) EXPECT_NE(find_method(table, name), nullptr) << name;
  RSKOU1D_model.init = 0;
  ASSERT_EQ(RSKOU1D_Init(&RSKOU1D_model), 0);
  const std::string file = RSKOU1D_model.ModelParams[RS_TRANSITIONS].Vvalue.V_FILENAME;
  EXPECT_NE(file.find("KOU_Transition_probabilities.dat"), std::string::npos) << file;
}

TEST(RegimeSwitching, RegimeFileIsCheckedBeforePricing) {
  InitErrorMsg();
  const std::string two = std::string("2\n") + kTsRegime + kTsRegime;
  // For two states left with probabilities p and q, the matrix has a generator when 1 - p - q is
  // positive: 1 - 0.999 - 0.0005 = 0.0005 is accepted, 1 - 0.999 - 0.2 = -0.199 is refused. The
  // first accepted row reads 0.5 0.999, more than one in total, so the diagonal entry does not
  // count in the sum check. In bad_index the third number of the row, 0.5 in kTsRegime, is 1.
  struct Case {
    const char *name;
    std::string text;
    int status;
    const char *message;
  } cases[] = {
      {"sum_one", two + "0 1\n0.5 0\n", UNABLE_TO_OPEN_FILE, "Incorrect transition probabilities!"},
      {"negative", two + "0 -0.1\n0.5 0\n", UNABLE_TO_OPEN_FILE,
       "Incorrect transition probabilities!"},
      {"short", two + "0 0.1\n", UNABLE_TO_OPEN_FILE, "An error occured while reading file!"},
      {"accepted", two + "0.5 0.999\n0.0005 0\n", 0, ""},
      {"no_generator", two + "0 0.999\n0.2 0\n", UNABLE_TO_OPEN_FILE,
       "Transition probabilities have no generator!"},
      {"bad_index", std::string("1\n10 0 1.0 0.5 6 4 1 1\n0\n"), UNTREATED_CASE,
       "Bad value 1 for alpha+ of regime 1"},
  };
  for (const Case &c : cases) {
    const std::string path = write_file(std::string("rs_") + c.name + ".dat", c.text);
    const Out o = price(barrier_request(WhExponent::TemperedStable, path));
    EXPECT_EQ(o.status, c.status) << c.name << ": " << o.screen;
    EXPECT_NE(o.screen.find(c.message), std::string::npos) << c.name << ": " << o.screen;
    if (c.status == 0) {
      EXPECT_TRUE(std::isfinite(o.price) && o.price > 0) << c.name;
    }
  }
  // The temporary path lives until the end of this full expression, so the pointer in the request
  // is still valid while price runs.
  const Out missing = price(barrier_request(WhExponent::Kou, testing::TempDir() + "no_such.dat"));
  EXPECT_EQ(missing.status, UNABLE_TO_OPEN_FILE);
  EXPECT_NE(missing.screen.find("Cannot open file"), std::string::npos) << missing.screen;
  EXPECT_NE(missing.screen.find("An error occured while reading file!"), std::string::npos);
}

TEST(RegimeSwitching, StateOutsideTheRegimesIsRefused) {
  const std::string path =
      write_file("rs_two.dat", std::string("2\n") + kKouRegime + kKouRegime + "0 0.1\n0.1 0\n");
  // States count from 1, so with two regimes 0 and 3 are the nearest values outside the range.
  for (long state : {0L, 3L}) {
    RsRequest r = barrier_request(WhExponent::Kou, path);
    r.state = state;
    EXPECT_EQ(price(r).status, UNTREATED_CASE) << state;
  }
}

TEST(RegimeSwitching, OneDampingForAllRegimes) {
  // The smallest limit over the regimes decides, here from a different regime on each side. The
  // expected values are midpoints: (1 + 1.5) / 2 = 1.25, and (-0.5 + 0) / 2 = -0.25. With a single
  // regime they are (1 + 3) / 2 = 2 and -2 / 2 = -1.
  const double up[] = {3.0, 1.5}, down[] = {0.5, 2.0};
  EXPECT_DOUBLE_EQ(rs_damping(false, up, down, 2), 1.25);
  EXPECT_DOUBLE_EQ(rs_damping(true, up, down, 2), -0.25);
  const double far_up[] = {3.0}, far_down[] = {2.0};
  EXPECT_DOUBLE_EQ(rs_damping(false, far_up, far_down, 1), 2.0);
  EXPECT_DOUBLE_EQ(rs_damping(true, far_up, far_down, 1), -1.0);
}

// Switching between identical regimes changes nothing: both starting states
// give the one-regime price, up to the tolerance at which the pricer stops
// its sweeps over the coupled regimes (1e-7 of the strike in every step).
TEST(RegimeSwitching, IdenticalRegimesGiveTheOneRegimePrice) {
  for (WhExponent model : {WhExponent::Kou, WhExponent::TemperedStable}) {
    const char *row = model == WhExponent::Kou ? kKouRegime : kTsRegime;
    const std::string one = write_file("rs_one.dat", std::string("1\n") + row + "0\n");
    const std::string two =
        write_file("rs_same.dat", std::string("2\n") + row + row + "0 0.3\n0.4 0\n");
    for (RsProduct product : {RsProduct::KnockOut, RsProduct::American, RsProduct::Digital}) {
      RsRequest r = barrier_request(model, one);
      r.h = 0.005;
      r.product = product;
      r.K = product == RsProduct::Digital ? 110 : 100;
      r.rebate = product == RsProduct::Digital ? 1 : 0;
      r.call = product != RsProduct::American;
      const Out a = price(r);
      ASSERT_EQ(a.status, 0) << a.screen;
      r.path = two.c_str();
      for (long state : {1L, 2L}) {
        r.state = state;
        const Out b = price(r);
        ASSERT_EQ(b.status, 0) << b.screen;
        // The bound is absolute for small prices and relative for large ones: 2e-5 near zero, 2e-4
        // at a price of 9.
        EXPECT_NEAR(b.price, a.price, 2e-5 * (1 + a.price))
            << static_cast<int>(model) << " " << static_cast<int>(product) << " " << state;
      }
    }
  }
}

// One tempered stable regime against the model without switching: the
// American put by its finite-difference method, an independent scheme.
TEST(RegimeSwitching, OneTemperedStableRegimeMatchesTheNonSwitchingModel) {
  InitErrorMsg();
  TEMPEREDSTABLE1D_model.init = 0;
  // None of these defaults is passed on to the request below: the model's and the put's default
  // values must describe the same problem as kTsRegime and barrier_request, or the two prices
  // cannot be compared.
  TEMPEREDSTABLE1D_Init(&TEMPEREDSTABLE1D_model);
  STD_PutAmer.init = 0;
  STD_PutAmer.Init(&STD_PutAmer, &TEMPEREDSTABLE1D_model);
  PricingMethod &fd = TEMPEREDSTABLE1D_STD_FD_ImpExp;
  fd.init = 0;
  fd.Init(&fd, nullptr);
  par_value<double>(fd, "Space Discretization Step") = 0.005;
  par_value<int>(fd, "TimeStepNumber") = 100;
  // The centred difference of the jump compensator: at this coarse step the
  // one-sided one adds a numerical diffusion worth +0.5 %.
  par_value<int>(fd, "Explicit Part") = 2;
  testing::internal::CaptureStdout();
  ASSERT_EQ(fd.Compute(STD_PutAmer.OptionParams, TEMPEREDSTABLE1D_model.ModelParams, &fd), 0);
  testing::internal::GetCapturedStdout();
  const double reference = res_value<double>(fd, "Price");
  const std::string one = write_file("rs_ts_one.dat", std::string("1\n") + kTsRegime + "0\n");
  RsRequest r = barrier_request(WhExponent::TemperedStable, one);
  r.product = RsProduct::American;
  r.call = false;
  r.h = 0.005;
  r.steps = 50;
  const Out o = price(r);
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NEAR(o.price, reference, 0.01 * reference);
}

}  // namespace
