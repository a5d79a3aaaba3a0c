// The minimum withdrawal benefit under Hull-White rates: the contract's terms
// and grids, the cash of a withdrawal, the fee search and its bound, the fee
// against the constant-rate method when the rate hardly moves, the record
// and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_gmwb.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"
#include "mod/BSHW1D/bshw1d.h"
#include "opt/STDa/STDa.h"
#include "tests/catalogue_lookup.h"

namespace {

TEST(Bshw1dGmwb, TermsAtTheOptionDefaults) {
  const HybridGmwbTerms t = hybrid_gmwb_terms(10, 10, 10, 100);
  EXPECT_EQ(t.G, 10);
  EXPECT_EQ(t.K, 10);
  ASSERT_EQ(t.levels.size(), 11u);
  for (int c = 0; c <= 10; c++) EXPECT_DOUBLE_EQ(t.levels[c], 10.0 * c);
  // Two dates a year over 4 years: the yearly amount is paid in halves.
  const HybridGmwbTerms h = hybrid_gmwb_terms(10, 8, 4, 100);
  EXPECT_DOUBLE_EQ(h.G, 5);
  EXPECT_EQ(h.K, 20);
}

TEST(Bshw1dGmwb, AccountGridRunsFromZeroToFiveTimesTheHorizon) {
  struct Case {
    double S0, T;
    int Nw;
  };
  for (const Case &k : {Case{100, 10, 150}, Case{100, 10, 40}, Case{250, 3, 97}}) {
    const std::vector<double> W = hybrid_gmwb_account_grid(k.S0, k.T, k.Nw);
    ASSERT_EQ(W.size(), static_cast<std::size_t>(k.Nw) + 1);
    EXPECT_EQ(W.front(), 0.0);
    EXPECT_EQ(W.back(), 5 * k.T * k.S0);
    double step = 0;
    for (int j = 1; j <= k.Nw; j++) {
      ASSERT_GT(W[j], W[j - 1]) << j;
      // Uniform inside [0.8 S0, 1.2 S0].
      if (W[j - 1] >= 0.8 * k.S0 && W[j] <= 1.2 * k.S0) {
        if (step == 0) step = W[j] - W[j - 1];
        EXPECT_NEAR(W[j] - W[j - 1], step, 1e-9 * k.S0) << j;
      }
    }
  }
}

TEST(Bshw1dGmwb, RateGridHoldsTheInitialRate) {
  for (double r0 : {0.04, 0.013}) {
    for (int Nr : {2, 3, 10, 11, 40}) {
      // A rate spread within the ten-fold span leaves the grid as it is.
      const std::vector<double> R = hybrid_gmwb_rate_grid(r0, Nr, 0.5 * r0);
      ASSERT_EQ(R.size(), static_cast<std::size_t>(Nr) + 1);
      int hits = 0;
      for (int i = 0; i <= Nr; i++) {
        hits += R[i] == r0;
        if (i > 0) {
          EXPECT_GT(R[i], R[i - 1]) << r0 << " " << Nr << " " << i;
        }
      }
      EXPECT_EQ(hits, 1) << r0 << " " << Nr;
      EXPECT_NEAR(R.front(), -10 * r0, 1e-12);
      EXPECT_NEAR(R.back(), 10 * r0, 1e-12);
      // A wider spread widens it to five standard deviations (1.1 and 0.9
      // times them below and above r0), r0 still a grid point.
      const std::vector<double> wide = hybrid_gmwb_rate_grid(r0, Nr, 0.2);
      EXPECT_NEAR(wide.front(), r0 - 1.1, 1e-12);
      EXPECT_NEAR(wide.back(), r0 + 0.9, 1e-12);
      EXPECT_EQ(std::count(wide.begin(), wide.end(), r0), 1);
    }
  }
}

TEST(Bshw1dGmwb, ExcessOverOnePeriodIsCharged) {
  const double G = 10;
  for (double kappa : {0.0, 0.05, 0.08}) {
    EXPECT_EQ(hybrid_gmwb_cash(0, G, kappa), 0);
    EXPECT_EQ(hybrid_gmwb_cash(1, G, kappa), G);  // exactly G carries no charge
    EXPECT_DOUBLE_EQ(hybrid_gmwb_cash(2, G, kappa), 2 * G - G * kappa);
    EXPECT_DOUBLE_EQ(hybrid_gmwb_cash(3, G, kappa), 3 * G - 2 * G * kappa);
  }
}

TEST(Bshw1dGmwb, SecantFindsTheFeeOrStopsWithinItsBound) {
  double fee = -1;
  // A value falling in the fee, as a contract's does.
  auto value = [](double f) { return 120 * std::exp(-8 * f); };
  ASSERT_EQ(hybrid_gmwb_secant(value, 100, 0, 0.02, 1e-8, 100, &fee), 0);
  EXPECT_NEAR(fee, std::log(1.2) / 8, 1e-9);
  // No fee gives the premium: the search stops after its bound and says so.
  int calls = 0;
  auto never = [&](double f) {
    calls++;
    return 112 + std::exp(-f * f);
  };
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // A flat value gives no secant step at all.
  EXPECT_EQ(hybrid_gmwb_secant([](double) { return 90.0; }, 100, 0, 0.02, 1e-8, 100, &fee),
            COMPUTATION_FAILED);
  EXPECT_EQ(hybrid_gmwb_secant(never, 100, 0, 0.02, 1e-8, 100, &fee), COMPUTATION_FAILED);
  const std::string said =
      testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  EXPECT_LE(calls, 102);
  EXPECT_NE(said.find("did not converge"), std::string::npos) << said;
}

class Bshw1dGmwbFee : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    BSHW1D_model.init = 0;
    ASSERT_EQ(BSHW1D_Init(&BSHW1D_model), 0);
    STDa_GMWB.init = 0;
    STDa_GMWB.Init(&STDa_GMWB, &BSHW1D_model);
    // Constant charges: both methods read the charge of a date at slightly
    // different times, which matters only where the charge changes.
    KovaVect *sc = opt()[STDA_SURRENDER_CHARGES].Vvalue.V_VECT;
    for (int k = 0; k < sc->size; k++) sc->array[k] = 0.05;
    opt()[STDA_ALPHA_M].Vvalue.V_DOUBLE = 0;
  }
  void TearDown() override {
    free_quorvel_model(&BSHW1D_model);
    free_quorvel_model(&BS1D_model);
  }
  static VAR *opt() { return STDa_GMWB.OptionParams; }
  static VAR *hw() { return BSHW1D_model.ModelParams; }
  static int hybrid(int m, int Nw, int Nr, double *fee) {
    PricingMethod &met = BSHW1D_STDa_FD_GMWB_BSHW;
    met.init = 0;
    met.Init(&met, &STDa_GMWB);
    par_value<int>(met, "Timestep_for_year") = m;
    par_value<int>(met, "SpaceStepNumber W") = Nw;
    par_value<int>(met, "SpaceStepNumber r") = Nr;
    const int st = met.Compute(opt(), hw(), &met);
    *fee = res_value<double>(met, "Fair fee");
    return st;
  }
};

// A rate that hardly moves gives the fee of the constant-rate method (the
// same contract at the rate r0). Measured: 0.02402 against 0.02361 at the
// defaults of both, 1.7 % apart; the withdrawals here are whole periods,
// there any amount.
TEST_F(Bshw1dGmwbFee, TinyRateVolatilityGivesTheConstantRateFee) {
  const double r0 = 0.04;
  hw()[BSHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE = 1e-6;
  BS1D_model.ModelParams[BS1D_INTEREST].Vvalue.V_DOUBLE = 100 * std::expm1(r0);
  PricingMethod &bs = BS1D_STDa_FD_GMWB_BS;
  bs.init = 0;
  bs.Init(&bs, &STDa_GMWB);
  ASSERT_EQ(bs.Compute(opt(), BS1D_model.ModelParams, &bs), 0);
  const double ref = res_value<double>(bs, "Fair fee");
  ASSERT_GT(ref, 0.01);
  double fee = 0;
  ASSERT_EQ(hybrid(10, 150, 10, &fee), 0);
  EXPECT_NEAR(fee, ref, 0.05 * ref);
}

// A curve file holding the flat curve's prices gives the flat curve's fee,
// with moving rates and correlation. The forward's slope is taken from the
// prices interpolated linearly between the file's points, which gives
// f' = f^2 rather than 0 and lifts the rate's drift by f^2 = 0.0016; a
// strong mean reversion (10) makes that lift small (f^2 / a in the mean
// rate).
TEST_F(Bshw1dGmwbFee, CurveFileOfTheFlatCurveGivesItsFee) {
  const std::string path = testing::TempDir() + "bshw1d_gmwb_flat.dat";
  FILE *f = std::fopen(path.c_str(), "w");
  for (int k = 1; k <= 60; k++) std::fprintf(f, "%.15f t=%g\n", std::exp(-0.04 * k / 4.0), k / 4.0);
  std::fclose(f);
  hw()[BSHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE = 0.01;
  hw()[BSHW1D_RHO].Vvalue.V_DOUBLE = -0.4;
  hw()[BSHW1D_SPEED].Vvalue.V_DOUBLE = 10;
  double flat = 0, file = 0;
  ASSERT_EQ(hybrid(10, 60, 10, &flat), 0);
  hw()[BSHW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = BSHW1D_FILE_CURVE;
  std::snprintf(BSHW1D_GetCurve(hw()), QUORVEL_PATH_SIZE, "%s", path.c_str());
  ASSERT_EQ(hybrid(10, 60, 10, &file), 0);
  EXPECT_NEAR(file, flat, 3e-3 * flat);  // measured: 0.2 % apart
  std::remove(path.c_str());
}

// At the model's rate volatility (0.3, a standard deviation of 0.21 for the
// rate at maturity) the rate grid spans five of those standard deviations
// (ten times the initial rate either side, 0.4, cut the distribution off
// and gave a fee of 55%). There the contract stays above the premium
// whatever the fee: as the fee takes the account, the value tends to that
// of the withdrawal and surrender choices timed on the rate, about 100.5 for
// 100 (at a fee of 5: 100.72 with 40 rate steps, 100.58 with 80 and 160; 20
// rate steps do not resolve it and give 92.2). The method says so rather
// than returning a meaningless fee. At the rate volatility 0.1 the value
// falls below the premium (91.7 for a fee of 0.5) and the fee exists.
TEST_F(Bshw1dGmwbFee, NoFairFeeAtTheModelsRateVolatility) {
  // The option's own charges and account charge.
  STDa_GMWB.init = 0;
  STDa_GMWB.Init(&STDa_GMWB, &BSHW1D_model);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  double fee = -1;
  EXPECT_EQ(hybrid(10, 40, 40, &fee), COMPUTATION_FAILED);
  const std::string said =
      testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("no fee makes it fair"), std::string::npos) << said;
  EXPECT_NE(said.find("\"Interest Rate Volatility\" of 0.3"), std::string::npos) << said;
  hw()[BSHW1D_RATE_VOLATILITY].Vvalue.V_DOUBLE = 0.1;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(hybrid(10, 40, 40, &fee), 0);
  EXPECT_GT(fee, 0.005);
  EXPECT_LT(fee, 0.1);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

TEST_F(Bshw1dGmwbFee, RecordAndRefusals) {
  PricingMethod &met = BSHW1D_STDa_FD_GMWB_BSHW;
  EXPECT_EQ(find_method("BSHW1D_STDa", "FD_GMWB_BSHW"), &met);

  met.init = 0;
  met.Init(&met, &STDa_GMWB);
  EXPECT_STREQ(met.Name, "FD_GMWB_BSHW");
  EXPECT_EQ(par_value<int>(met, "Timestep_for_year"), 10);
  EXPECT_EQ(par_value<int>(met, "SpaceStepNumber W"), 150);
  EXPECT_EQ(par_value<int>(met, "SpaceStepNumber r"), 40);
  EXPECT_STREQ(met.HelpDocName, "fd_gmwb_bshw");
  for (Option **o = STDa_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &BSHW1D_model) == 0, std::string((*o)->Name) == "GMWB") << (*o)->Name;

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  double fee = 0;
  // Fewer dates than years leave the amount of a period undefined; no
  // withdrawal amount, no horizon.
  opt()[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 5;
  EXPECT_EQ(hybrid(10, 20, 4, &fee), COMPUTATION_FAILED);
  opt()[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 10;
  for (const char *par : {"MaximumWithdrawalRate", "Maturity"}) {
    double &value = par_value<double>(STDa_GMWB, par);
    const double saved = value;
    value = 0;
    EXPECT_EQ(hybrid(10, 20, 4, &fee), COMPUTATION_FAILED) << par;
    value = saved;
  }
  // More dates than time steps.
  opt()[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 40;
  EXPECT_EQ(hybrid(2, 20, 4, &fee), COMPUTATION_FAILED);
  opt()[STDA_NUMBER_OF_MONITORING_DATES].Vvalue.V_INT = 10;
  // Short surrender vectors.
  KovaVect *st = opt()[STDA_SURRENDER_TIMES].Vvalue.V_VECT;
  const int size = st->size;
  st->size = 5;
  EXPECT_EQ(hybrid(10, 20, 4, &fee), COMPUTATION_FAILED);
  st->size = size;
  // A rate grid around a zero rate collapses.
  lookup_quorvel_enum_par(&hw()[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FLAT_CURVE)->Vvalue.V_DOUBLE =
      0;
  EXPECT_EQ(hybrid(10, 20, 4, &fee), COMPUTATION_FAILED);
  lookup_quorvel_enum_par(&hw()[BSHW1D_INITIAL_YIELD_CURVE], BSHW1D_FLAT_CURVE)->Vvalue.V_DOUBLE =
      0.04;
  // A curve file that cannot be opened.
  hw()[BSHW1D_INITIAL_YIELD_CURVE].Vvalue.V_INT = BSHW1D_FILE_CURVE;
  std::snprintf(BSHW1D_GetCurve(hw()), QUORVEL_PATH_SIZE, "%s", "no/such/curve.dat");
  EXPECT_EQ(hybrid(10, 20, 4, &fee), UNABLE_TO_OPEN_FILE);
  // A price that is not positive has no forward rate.
  const std::string path = testing::TempDir() + "bshw1d_gmwb_zero.dat";
  FILE *f = std::fopen(path.c_str(), "w");
  std::fprintf(f, "1 t=0\n0.9 t=5\n0 t=12\n");
  std::fclose(f);
  std::snprintf(BSHW1D_GetCurve(hw()), QUORVEL_PATH_SIZE, "%s", path.c_str());
  EXPECT_EQ(hybrid(10, 20, 4, &fee), COMPUTATION_FAILED);
  std::remove(path.c_str());
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

}  // namespace
