// Withdrawal guarantees under Black-Scholes with Hull-White rates: the
// anniversary events on a node's grid, the lifetime benefit's fee against
// the constant-rate method when the rate hardly moves, the record and its
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/paths.h"
#include "mod/BS1D/BS1D_STDa/bs1d_stda.h"
#include "common/math/withdrawal/withdrawal_benefits.h"
#include "mod/BS1D/bs1d.h"
#include "mod/BSHW1D/BSHW1D_STDa/bshw1d_stda.h"
#include "mod/BSHW1D/bshw1d.h"
#include "opt/STDa/STDa.h"
#include "tests/catalogue_lookup.h"
#include "tests/catalogue_reset.h"

extern Pricing *pricings_a[];

namespace {

std::string mortality_path() {
  return std::string(QUORVEL_SOURCE_DIR) + "/data/mortalityDAV2004R.dat";
}

GlwbTables default_tables(double T) {
  std::vector<double> q;
  EXPECT_EQ(stda_read_mortality(mortality_path().c_str(), GLWB_TABLE_YEARS + 1, &q), 0);
  static const double SC[] = {0.05, 0.04, 0.03, 0.02, 0.01, 0.0}, ST[] = {1, 2, 3, 4, 5};
  return glwb_tables(q, T, SC, ST, 0.05, 0.05);
}

// The account values of one lattice node's column: exp(x_l + rho sigma y).
std::vector<double> node_column(double S0, double L, int N, double shift) {
  std::vector<double> W;
  for (int l = 0; l <= N; l++) W.push_back(std::exp(std::log(S0) - L + l * 2 * L / N + shift));
  return W;
}

// With gamma = 1 and no ratchet, an anniversary pays g S0 weighted by the
// survival to its year and lowers the account by g S0 (not below 0). On a
// value linear in the account the interpolation is exact, except that
// targets at or below the first interior point read that point.
TEST(Bshw1dStdaGlwb, AnniversaryPaysTheGuaranteeAndLowersTheAccount) {
  const GlwbTables tab = default_tables(20);
  const double S0 = 100, g = 0.05;
  for (double shift : {0.0, -0.3, 0.25})
    for (int Y : {1, 7, 19}) {
      const std::vector<double> W = node_column(S0, 2.4, 80, shift);
      std::vector<double> V;
      for (double w : W) V.push_back(0.7 * w + 3);
      glwb_anniversary(W, &V, S0, Y, false, 1.0, tab);
      for (int l = 1; l < 80; l++) {
        const double target = std::max(std::max(W[l] - g * S0, 0.0), W[1]);
        EXPECT_NEAR(V[l], 0.7 * target + 3 + tab.Rt[Y] * g * S0, 1e-9 * W[l]) << l;
      }
    }
}

// The ratchet leaves the points at or below S0 as they are: with and
// without it, those points end equal for every withdrawal behaviour.
TEST(Bshw1dStdaGlwb, RatchetLeavesPointsAtOrBelowThePremium) {
  const GlwbTables tab = default_tables(20);
  const double S0 = 100;
  const std::vector<double> W = node_column(S0, 2.0, 60, 0.1);
  std::vector<double> V0;
  for (double w : W) V0.push_back(20 * std::sqrt(w) - 0.1 * w);
  for (double gamma : {0.0, 0.5, 1.0, 1.5}) {
    std::vector<double> on = V0, off = V0;
    glwb_anniversary(W, &on, S0, 4, true, gamma, tab);
    glwb_anniversary(W, &off, S0, 4, false, gamma, tab);
    bool above = false;
    for (int l = 1; l < 60; l++) {
      if (W[l] <= S0)
        EXPECT_DOUBLE_EQ(on[l], off[l]) << gamma << " " << l;
      else
        above = above || on[l] != off[l];
    }
    EXPECT_TRUE(above) << gamma;  // the step-up does act above S0
  }
}

class Bshw1dStdaFee : public testing::Test {
 protected:
  void SetUp() override {
    InitErrorMsg();
    snprintf(quorvel_data_dir, QUORVEL_MAX_PATH, "%s/data", QUORVEL_SOURCE_DIR);
    BS1D_model.init = 0;
    BS1D_Init(&BS1D_model);
    ASSERT_EQ(reset_model(BSHW1D_model, {STDa_family}), 0);
    opt()[STDA_MATURITY].Vvalue.V_DOUBLE = 20;
    std::snprintf(opt()[STDA_MORTALITY_DATA].Vvalue.V_FILENAME, QUORVEL_PATH_SIZE, "%s",
                  mortality_path().c_str());
  }
  void TearDown() override { free_quorvel_model(&BSHW1D_model); }
  static VAR *opt() { return STDa_GLWB.OptionParams; }
  // The hybrid fee on the flat curve r0 with the rate volatility sigma_r.
  static int hybrid(double r0, double sigma_r, double rho, double *fee, int N = 200,
                    const char *curve = nullptr) {
    const Bs1dModelInputs m = bs1d_model_inputs(BS1D_model.ModelParams);
    StdaGlwbTerms terms = stda_glwb_terms(opt());
    const std::string mortality = mortality_path();
    terms.mortality_path = mortality.c_str();
    return Fd_HybridTree_GLWB_BsHw(terms,
                                   model(curve != nullptr ? BSHW1D_FILE_CURVE : BSHW1D_FLAT_CURVE,
                                         curve, m.S, m.sigma, r0, sigma_r, rho),
                                   20, 10, N, 0.5, fee);
  }
  // The model record of the hybrid methods: no dividend, rate speed 1.
  static Bshw1dModelInputs model(int curve_key, const char *curve_path, double S0, double sigma,
                                 double r0, double sigma_r, double rho) {
    return {.t0 = 0.0,
            .S0 = S0,
            .q_percent = 0.0,
            .sigma = sigma,
            .curve_key = curve_key,
            .r0 = r0,
            .curve_path = curve_path,
            .a = 1.0,
            .sigma_r = sigma_r,
            .rho = rho};
  }
  static double constant_rate_fee() {
    PricingMethod &met = BS1D_STDa_FD_GLWB_BS;
    met.init = 0;
    met.Init(&met, &STDa_GLWB);
    par_value<int>(met, "Timestep_for_year") = 10;
    par_value<int>(met, "SpaceStepNumber") = 640;
    EXPECT_EQ(met.Compute(opt(), BS1D_model.ModelParams, &met), 0);
    return res_value<double>(met, "Fair fee");
  }
};

// A rate that hardly moves gives the fee of the constant-rate method (its
// account grid at 640 steps, about the least its size rule takes). The two grids are truncated
// differently at low account values (the hybrid grid is narrower), which keeps a gap of about 1.7 %
// here; it shrinks as both grids are refined (0.95 % at twice, 0.6 % at four
// times the sizes).
TEST_F(Bshw1dStdaFee, TinyRateVolatilityGivesTheConstantRateFee) {
  const double r = bs1d_model_inputs(BS1D_model.ModelParams).r;
  const double ref = constant_rate_fee();
  ASSERT_GT(std::fabs(ref), 1e-3);
  double fee = 0;
  ASSERT_EQ(hybrid(r, 1e-6, 0.0, &fee), 0);
  EXPECT_NEAR(fee, ref, 0.02 * std::fabs(ref));
}

// A curve file that holds the flat curve's prices gives the flat curve's
// fee, with moving rates and correlation.
TEST_F(Bshw1dStdaFee, CurveFileOfTheFlatCurveGivesItsFee) {
  const std::string path = testing::TempDir() + "bshw1d_stda_flat.dat";
  FILE *f = std::fopen(path.c_str(), "w");
  for (int k = 1; k <= 100; k++)
    std::fprintf(f, "%.15f t=%g\n", std::exp(-0.04 * k / 4.0), k / 4.0);
  std::fclose(f);
  double flat = 0, file = 0;
  ASSERT_EQ(hybrid(0.04, 0.02, -0.4, &flat, 60), 0);
  ASSERT_EQ(hybrid(0.04, 0.02, -0.4, &file, 60, path.c_str()), 0);
  EXPECT_NEAR(file, flat, 1e-4 * std::fabs(flat));
  std::remove(path.c_str());
}

// The account grid takes 1.5 cells per yearly standard deviation sigma
// over its span 2 (|r - sigma^2/2| T + 3.39 sigma sqrt(T)): 36 over 10
// years at sigma 0.2 and at 0.4 (the span grows with sigma). One fewer is
// refused; the least prices the fee within 5% of a grid four times finer.
TEST_F(Bshw1dStdaFee, AccountGridFollowsTheYearlyDeviation) {
  struct Case {
    double sigma;
    int lowest;
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (const Case &c : {Case{0.2, 36}, Case{0.4, 36}}) {
    SCOPED_TRACE(c.sigma);
    const std::string mortality = mortality_path();
    const StdaGlwbTerms terms{.ratchet = 0,
                              .surrender_charges = opt()[STDA_SURRENDER_CHARGES].Vvalue.V_VECT,
                              .surrender_times = opt()[STDA_SURRENDER_TIMES].Vvalue.V_VECT,
                              .alpha_m = 0,
                              .gamma = 1,
                              .bonus = 0.05,
                              .withdrawal_rate = 0.05,
                              .mortality_path = mortality.c_str()};
    const Bshw1dModelInputs md = model(BSHW1D_FLAT_CURVE, nullptr, 100, c.sigma, 0.04, 0.01, 0);
    auto fee_at = [&](int N, double *fee) {
      return Fd_HybridTree_GLWB_BsHw(terms, md, 10, 10, N, 0.5, fee);
    };
    double low = 0, fine = 0, below = 0;
    EXPECT_EQ(fee_at(c.lowest - 1, &below), COMPUTATION_FAILED);
    ASSERT_EQ(fee_at(c.lowest, &low), 0);
    ASSERT_EQ(fee_at(4 * c.lowest, &fine), 0);
    EXPECT_NEAR(low, fine, 0.05 * std::fabs(fine));
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

// The short rate's tree takes at least 2a steps a year and 80 times the
// rate's variance sigma_r^2 (1 - e^(-2aT)) / 2a: at rate volatility 0.3, 4
// steps at mean reversion 1 and 6 at 3 (where 2 steps priced the fee 61%
// high). One fewer is refused; the least prices the ten-year fee within 5%
// of 24 steps a year.
TEST_F(Bshw1dStdaFee, RateTreeStepsFollowTheRateLaw) {
  struct Case {
    double a;
    int least;
  };
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const StdaGlwbTerms base = stda_glwb_terms(opt());
  const std::string mortality = mortality_path();
  StdaGlwbTerms terms = base;
  terms.mortality_path = mortality.c_str();
  for (const Case &c : {Case{1.0, 4}, Case{3.0, 6}}) {
    SCOPED_TRACE(c.a);
    Bshw1dModelInputs md = model(BSHW1D_FLAT_CURVE, nullptr, 100, 0.2, 0.04, 0.3, 0);
    md.a = c.a;
    double below = 0, low = 0, fine = 0;
    EXPECT_EQ(Fd_HybridTree_GLWB_BsHw(terms, md, 10, c.least - 1, 60, 0.5, &below),
              COMPUTATION_FAILED);
    ASSERT_EQ(Fd_HybridTree_GLWB_BsHw(terms, md, 10, c.least, 60, 0.5, &low), 0);
    ASSERT_EQ(Fd_HybridTree_GLWB_BsHw(terms, md, 10, 24, 60, 0.5, &fine), 0);
    EXPECT_NEAR(low, fine, 0.05 * std::fabs(fine));
  }
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

TEST_F(Bshw1dStdaFee, RecordAndRefusals) {
  ASSERT_EQ(find_pricing(pricings_a, "BSHW1D_STDa"), &BSHW1D_STDa_pricing);
  PricingMethod &met = catalogue_method("BSHW1D_STDa", "FD_HybridTree_GLWB_BSHW");

  met.init = 0;
  met.Init(&met, &STDa_GLWB);
  EXPECT_EQ(par_value<int>(met, "Timestep_for_year"), 10);
  EXPECT_EQ(par_value<int>(met, "SpaceStepNumber"), 200);
  EXPECT_EQ(par_value<double>(met, "Theta"), 0.5);
  EXPECT_STREQ(met.HelpDocName, "fd_hybridtree_glwb_bshw");
  for (Option **o = STDa_family; *o != nullptr; o++)
    EXPECT_EQ(met.ChkOpt(*o, &BSHW1D_model) == 0, std::string((*o)->Name) == "GLWB") << (*o)->Name;
  // Short surrender vectors, a missing mortality table, no time step.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  double fee = 0;
  KovaVect *sc = opt()[STDA_SURRENDER_CHARGES].Vvalue.V_VECT;
  const int size = sc->size;
  sc->size = 5;
  EXPECT_EQ(hybrid(0.04, 0.01, 0, &fee, 20), COMPUTATION_FAILED);
  sc->size = size;
  const StdaGlwbTerms missing{.ratchet = 0,
                              .surrender_charges = sc,
                              .surrender_times = opt()[STDA_SURRENDER_TIMES].Vvalue.V_VECT,
                              .alpha_m = 0,
                              .gamma = 1,
                              .bonus = 0.05,
                              .withdrawal_rate = 0.05,
                              .mortality_path = "no/such/table.dat"};
  const Bshw1dModelInputs flat = model(0, nullptr, 100, 0.2, 0.04, 0.01, 0);
  EXPECT_EQ(Fd_HybridTree_GLWB_BsHw(missing, flat, 20, 10, 60, 0.5, &fee), UNABLE_TO_OPEN_FILE);
  StdaGlwbTerms short_maturity = missing;
  const std::string mortality = mortality_path();
  short_maturity.mortality_path = mortality.c_str();
  EXPECT_EQ(Fd_HybridTree_GLWB_BsHw(short_maturity, flat, 0.05, 10, 20, 0.5, &fee),
            COMPUTATION_FAILED);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
}

}  // namespace
