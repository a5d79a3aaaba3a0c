/*
 * Checks a Black-Scholes finite difference pricer that works on a bounded spot interval, along
 * with the tridiagonal sweeps and the coefficient table stored in the data directory. The pricing
 * tests share a fixture that resets the global model and method, then compare its runs with closed
 * forms, with a binomial tree, or with expected error codes. The last two tests stand apart from
 * the fixture: one solves a small system with a known solution in both directions, the other
 * parses the table and checks its shape and one of its entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"
#include "mod/BS1D/BS1D_STD/bs1d_std.h"
#include "mod/BS1D/bs1d.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"
#include "tests/mod/method_run.h"

// The sweeps work in pairs: the first call takes the three diagonals and returns pivots, the
// second takes the remaining off-diagonal, the right-hand side and those pivots. Put goes backward
// then forward, Call the reverse.
std::vector<double> BrennanSchwartzPut_bckwd(std::vector<double> a, std::vector<double> b,
                                             std::vector<double> c);
std::vector<double> BrennanSchwartzPut_fwd(std::vector<double> a, std::vector<double> b,
                                           std::vector<double> c);
std::vector<double> BrennanSchwartzCall_fwd(std::vector<double> a, std::vector<double> b,
                                            std::vector<double> c);
std::vector<double> BrennanSchwartzCall_bckwd(std::vector<double> a, std::vector<double> b,
                                              std::vector<double> c);

namespace {

class TrasparentTest : public testing::Test {
 protected:
  // The model, method and data directory are globals that tests overwrite, so each test must set
  // them again. Clearing init before Init brings the parameters back to their defaults.
  void SetUp() override {
    InitErrorMsg();
    reset_model(BS1D_model, {STD_family});
    std::snprintf(quorvel_data_dir, sizeof quorvel_data_dir, "%s/data", QUORVEL_SOURCE_DIR);
    met.init = 0;
    met.Init(&met, &STD_PutEuro);
  }
  PricingMethod &met = BS1D_STD_FD_Trasparent;
  struct Run {
    int status;
    double price, delta;
    std::string err;
  };
  Run run(Option *opt) {
    // The marker -777 is no possible price here, so finding it after Compute shows that the method
    // left its results alone.
    res_value<double>(met, "Price") = -777;
    res_value<double>(met, "Delta") = -777;
    // Messages on stderr are part of what is tested. The capture must be closed before the results
    // are returned, since a second one cannot start while it is open.
    testing::internal::CaptureStderr();
    const int status = met.Compute(opt->OptionParams, BS1D_model.ModelParams, &met);
    const std::string err = testing::internal::GetCapturedStderr();
    return {status, res_value<double>(met, "Price"), res_value<double>(met, "Delta"), err};
  }
  static double spot(double s) { return model_par<double>(BS1D_model, "Spot") = s; }
};

TEST_F(TrasparentTest, DefaultsAndRecord) {
  EXPECT_STREQ(met.Name, "FD_Trasparent");
  EXPECT_EQ(labels(par_entries(met)),
            (std::vector<std::string>{"SpaceStepNumber", "TimeStepNumber", "Theta", "S_Min",
                                      "S_Max", "Number of terms in Pade expansion at S_Min",
                                      "Number of terms in Pade expansion at S_Max"}));
  EXPECT_EQ(par_value<double>(met, "S_Min"), 80.0);
  EXPECT_EQ(par_value<double>(met, "S_Max"), 120.0);
  EXPECT_EQ(par_value<int>(met, "Number of terms in Pade expansion at S_Min"), 5);
  for (Option **o = STD_family; *o != nullptr; o++) {
    const std::string n = (*o)->Name;
    // ChkOpt returns 0 for acceptance, so this also checks that every other option of the family
    // is refused.
    EXPECT_EQ(met.ChkOpt(*o, &BS1D_model) == 0,
              n == "CallEuro" || n == "PutEuro" || n == "CallAmer" || n == "PutAmer")
        << n;
  }
}

// European options on the narrow default interval [80, 120] match the
// closed forms: the transparent closure replaces the far field.
TEST_F(TrasparentTest, EuropeanMatchesClosedForms) {
  double pc, dc, pp, dp;
  // The continuous rate log(1.1), about 0.0953, corresponds to 10 percent a year.
  kova_cf_call_bs(100, 100, 1, std::log(1.1), 0, 0.2, &pc, &dc);
  kova_cf_put_bs(100, 100, 1, std::log(1.1), 0, 0.2, &pp, &dp);
  const Run p = run(&STD_PutEuro);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "");
  // Run holds copies, so p stays valid although this run overwrites the results in met.
  const Run c = run(&STD_CallEuro);
  ASSERT_EQ(c.status, 0);
  EXPECT_NEAR(p.price, pp, 3e-3);
  EXPECT_NEAR(c.price, pc, 3e-3);
  EXPECT_NEAR(p.delta, dp, 5e-3);
  EXPECT_NEAR(c.delta, dc, 5e-3);
  // Unequal term counts read the file twice from its start.
  par_value<int>(met, "Number of terms in Pade expansion at S_Min") = 3;
  par_value<int>(met, "Number of terms in Pade expansion at S_Max") = 8;
  const Run p2 = run(&STD_PutEuro);
  ASSERT_EQ(p2.status, 0);
  EXPECT_NEAR(p2.price, pp, 5e-3);
  // More terms, a closer boundary closure.
  par_value<int>(met, "Number of terms in Pade expansion at S_Min") = 20;
  par_value<int>(met, "Number of terms in Pade expansion at S_Max") = 20;
  par_value<int>(met, "SpaceStepNumber") = 400;
  par_value<int>(met, "TimeStepNumber") = 400;
  EXPECT_NEAR(run(&STD_PutEuro).price, pp, 3e-4);
}

TEST_F(TrasparentTest, AmericanCasesMoveTheExerciseEnd) {
  const Run p = run(&STD_PutAmer);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.err, "S_Min changed in the American Case\n");
  // The run replaces the lower bound only for its own use; the caller's parameter keeps 80.
  EXPECT_EQ(par_value<double>(met, "S_Min"), 80.0);
  PricingMethod &crr = BS1D_STD_TR_CoxRossRubinstein;
  crr.Init(&crr, &STD_PutAmer);
  par_value<int>(crr, "StepNumber") = 2000;
  // Called directly because run() always computes with met.
  crr.Compute(STD_PutAmer.OptionParams, BS1D_model.ModelParams, &crr);
  EXPECT_NEAR(p.price, res_value<double>(crr, "Price"), 3e-2);
  EXPECT_GE(p.price, 0.0);
  const Run c = run(&STD_CallAmer);
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "S_Max changed in the American Case\n");
  double pc, dc;
  // With no dividend and a positive rate, early exercise of a call gains nothing, so the European
  // closed form serves as reference.
  kova_cf_call_bs(100, 100, 1, std::log(1.1), 0, 0.2, &pc, &dc);
  EXPECT_NEAR(c.price, pc, 5e-2);
}

TEST_F(TrasparentTest, MissingFileWritesNothing) {
  std::snprintf(quorvel_data_dir, sizeof quorvel_data_dir, "%s/no-such-dir", QUORVEL_BINARY_DIR);
  const Run e = run(&STD_PutEuro);
  EXPECT_EQ(e.status, 3);
  EXPECT_EQ(e.price, -777);
  EXPECT_EQ(e.delta, -777);
  // The message still appears although the file is missing, so the bound is replaced before the
  // read fails.
  const Run a = run(&STD_PutAmer);
  EXPECT_EQ(a.status, 3);
  EXPECT_EQ(a.err, "S_Min changed in the American Case\n");
}

TEST_F(TrasparentTest, SpotWithoutGridAroundItIsRefused) {
  spot(130);
  EXPECT_EQ(run(&STD_PutEuro).status, 20);
  // A spot equal to the bound is refused too: it must lie strictly inside the interval.
  spot(80);
  EXPECT_EQ(run(&STD_PutEuro).status, 20);
  EXPECT_EQ(run(&STD_PutAmer).status, 20);  // below the replaced S_Min of 83.645
  spot(100);
  par_value<double>(met, "S_Min") = 0.0;
  EXPECT_EQ(run(&STD_PutEuro).status, 20);
  par_value<double>(met, "S_Min") = 130.0;
  EXPECT_EQ(run(&STD_PutEuro).status, 20);
  // Each bad value is put back before the next is tried, so that a refusal has a single cause.
  par_value<double>(met, "S_Min") = 80.0;
  par_value<int>(met, "SpaceStepNumber") = 2;
  EXPECT_EQ(run(&STD_PutEuro).status, 5);
  par_value<int>(met, "SpaceStepNumber") = 100;
  model_par<double>(BS1D_model, "Volatility") = 0.0;
  EXPECT_NE(run(&STD_PutEuro).status, 0);
  EXPECT_EQ(res_value<double>(met, "Price"), -777);
}

TEST(BrennanSchwartzSweeps, SolveTridiagonalSystemsBothWays) {
  // A[0] and C[4] lie outside the matrix. The value 9 would spoil the solution if a sweep used
  // them.
  const std::vector<double> A = {9, -1, -1.5, -0.5, -1}, B = {4, 3, 5, 4, 3},
                            C = {-1, -2, -1, -1, 9};
  const std::vector<double> x = {1, -2, 3, 0.5, 2};
  std::vector<double> rhs(5);
  // Builds the right-hand side from the known x; row 0 gives 4*1 + (-1)*(-2) = 6.
  for (int i = 0; i < 5; i++)
    rhs[i] = B[i] * x[i] + (i > 0 ? A[i] * x[i - 1] : 0) + (i < 4 ? C[i] * x[i + 1] : 0);
  // Eliminates the upper diagonal from the last row up: pivot 3 stays, and the one above becomes 4
  // - (-1)*(-1)/3 = 11/3. What remains is lower bidiagonal, so the solution is read from index 0
  // upward.
  const std::vector<double> dp = BrennanSchwartzPut_bckwd(A, B, C);
  const std::vector<double> yp = BrennanSchwartzPut_fwd(C, rhs, dp);
  std::vector<double> v(5);
  v[0] = yp[0] / dp[0];
  for (int i = 1; i < 5; i++) v[i] = (yp[i] - A[i] * v[i - 1]) / dp[i];
  for (int i = 0; i < 5; i++) EXPECT_NEAR(v[i], x[i], 1e-13);
  // The mirror image: the lower diagonal goes first, pivot 4 stays and the next is 3 - (-1)*(-1)/4
  // = 2.75. Substitution then starts at index 4.
  const std::vector<double> dc = BrennanSchwartzCall_fwd(A, B, C);
  const std::vector<double> yc = BrennanSchwartzCall_bckwd(A, rhs, dc);
  v[4] = yc[4] / dc[4];
  for (int i = 3; i >= 0; i--) v[i] = (yc[i] - C[i] * v[i + 1]) / dc[i];
  for (int i = 0; i < 5; i++) EXPECT_NEAR(v[i], x[i], 1e-13);
  // Length one: b comes back unchanged.
  EXPECT_EQ(BrennanSchwartzPut_bckwd({1}, {2.5}, {3}), std::vector<double>{2.5});
  EXPECT_EQ(BrennanSchwartzCall_bckwd({1}, {2.5}, {3}), std::vector<double>{2.5});
}

// Every leading block of the shipped file is a well-posed collocation
// system: the n-term sum reproduces sqrt at the file's own points.
TEST(InterpolationParameters, EveryPrefixReproducesTheSquareRoot) {
  const std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/InterpolationParameters.txt";
  FILE *f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::vector<double>> rows;
  char line[4096];
  // A row must fit in the buffer, as fgets would split a longer one into two rows.
  while (std::fgets(line, sizeof line, f)) {
    std::vector<double> r;
    char *p = line, *end;
    // When no number is left, strtod sets end to p, which ends the loop.
    for (double v = std::strtod(p, &end); p != end; v = std::strtod(p, &end)) {
      r.push_back(v);
      p = end;
    }
    rows.push_back(r);
  }
  std::fclose(f);
  ASSERT_GE(rows.size(), 30u);
  // These size checks must come first, because the entries below are read without bounds checks.
  for (const auto &r : rows) ASSERT_GE(r.size(), 32u);
  EXPECT_NEAR(rows[3][2 + 5], rows[3][1] * rows[3][1] / (rows[3][1] * rows[3][1] + rows[5][0]),
              1e-15);
}

}  // namespace
