// Entry points of the credit kit.
#include "common/math/credit/cds_entry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "common/math/credit/cds_gaussian_mapping.h"
#include "common/math/credit/cds_plini.h"
#include "kova/kova_rand.h"
#include "tests/common/math/credit/credit_reference.h"
#include "tests/common/math/credit/credit_test_util.h"

namespace {

constexpr int kGen = 0;

// Called at the start of each mc() run, so that runs with equal arguments repeat the same draws.
void seed(unsigned long s) {
  ASSERT_EQ(kova_rand_init(kGen, 1, 0), 0);
  kova_rand_sseed(kGen, s);
}

// Flat curves, a 4% zero rate and a 2% intensity, that reach year 10 and so cover the maturities
// of at most 5 years priced on them.
struct Market {
  std::vector<double> zd, zp;
  std::vector<double> id = {0, 10}, iv = {0.02, 0.02};
  Market() { flat_zero_curve(0.04, 10, zd, zp); }
  CdsCurves curves() const { return {zd, zp, id, iv}; }
};

CdsMonteCarlo mc_run(int nSim, double barrier) {
  return {.precision = 0.01, .nSim = nSim, .barrier = barrier, .generator = kGen};
}

// MC spread and its standard error as the credit model reports it.
struct McRun {
  // The entry point's return code; the other fields are meaningful only when it is 0.
  int status;
  double spread, DL, PL, sDL, sPL, se;
};

McRun mc(const Market &m, double T, int n, double sigma, double rho, int nSim, double barrier,
         unsigned long s) {
  seed(s);
  McRun r{};
  CdsMcLegs legs;
  r.status = cds_spread_CIRPPMC_CV(cds_inputs(T, n, sigma, rho), m.curves(), mc_run(nSim, barrier),
                                   legs, r.spread);
  r.DL = legs.DL;
  r.PL = legs.PL;
  r.sDL = legs.sDL;
  r.sPL = legs.sPL;
  // sDL and sPL are deviations per path, hence the division by sqrt(nSim). Summing the relative
  // errors of both legs bounds the first-order error of DL / PL without knowing how the legs are
  // correlated.
  r.se = r.spread * (r.sDL / r.DL + r.sPL / r.PL) / std::sqrt(nSim);
  return r;
}

}  // namespace

TEST(CdsEntry, CalibrationBootstrapsTheQuotesOnQuarterlyDates) {
  const std::vector<double> mats = {3, 6, 9}, spreads = {0.01, 0.012, 0.015};
  std::vector<double> dates = {-1}, values = {-2};  // appended to, not cleared
  testing::internal::CaptureStdout();
  ASSERT_EQ(DefaultIntensityCalibration(0.4, 4, mats, spreads, 0.03, dates, values), 0);
  testing::internal::GetCapturedStdout();
  // The one value already present plus four knots: time 0 and the three quoted maturities.
  ASSERT_EQ(dates.size(), 5u);
  EXPECT_EQ(dates[0], -1);
  EXPECT_EQ(values[0], -2);
  EXPECT_EQ(dates[1], 0);
  EXPECT_EQ(dates[2], 3);
  EXPECT_EQ(dates[3], 6);
  EXPECT_EQ(dates[4], 9);
  // The knots reprice every quote with premiums every quarter.
  double knots[PIECEWISE_NUMBER + 1][2] = {};
  for (int i = 0; i < 4; ++i) {
    // The index i + 1 skips the entry that was in the vectors before the call.
    knots[i][0] = dates[i + 1];
    knots[i][1] = values[i + 1];
  }
  // Nine years of quarters, 9 * 4 = 36 periods, need 37 dates counting 0.
  std::vector<double> U(37);
  for (int k = 0; k <= 36; ++k) U[k] = k / 4.0;
  // Each quote is repriced over its own number of quarters, 12, 24 and 36, with a loss of 0.6 = 1
  // - 0.4 per unit notional.
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(cds_quote(0.6, mats[j], 0.03, U.data(), static_cast<int>(4 * mats[j]), knots),
                spreads[j], 2e-5)
        << j;
}

TEST(CdsEntry, CalibrationErrorsAreReturnedWithTheirMessage) {
  std::vector<double> dates, values;
  testing::internal::CaptureStdout();
  EXPECT_EQ(DefaultIntensityCalibration(0.4, 4, {3, 6, 9}, {0.01, 0.02}, 0.03, dates, values),
            COMPUTATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "*** Error: DefaultIntensityCalibration: spreadMat and spreadRates arrays have not the "
            "same dimension.\\n\n");
  // Six quotes, no payment per year, a maturity between two payment dates.
  testing::internal::CaptureStdout();
  EXPECT_EQ(DefaultIntensityCalibration(0.4, 4, {1, 2, 3, 4, 5, 6}, {.01, .01, .01, .01, .01, .01},
                                        0.03, dates, values),
            COMPUTATION_FAILED);
  EXPECT_EQ(DefaultIntensityCalibration(0.4, 0, {1}, {0.01}, 0.03, dates, values),
            COMPUTATION_FAILED);
  // 1.1 years are 4.4 quarters, so the maturity misses the payment grid. The check asks only for a
  // nonzero status, not for a particular code.
  EXPECT_NE(DefaultIntensityCalibration(0.4, 4, {1.1}, {0.01}, 0.03, dates, values), 0);
  testing::internal::GetCapturedStdout();
  // The same two vectors went through each failing call above, so finding them empty shows that no
  // call left a partial curve behind.
  EXPECT_TRUE(dates.empty());
  EXPECT_TRUE(values.empty());
}

TEST(CdsEntry, GaussianMappingSpreadOnItsPremiumDates) {
  Market m;
  double prot, prem, s;
  ASSERT_EQ(cds_spread_GaussMap(cds_inputs(5.0, 4, 0.1, 0.3), m.curves(), prot, prem, s), 0);
  // T = 5, four payments a year: c = 20 and 21 dates after 0, 0.25 .. 5.25.
  std::vector<double> dates(1, 0.0);
  // The list runs one quarter past the maturity, while the Quote call below uses only the first 20
  // periods, which end at 20 * 0.25 = 5.
  for (int k = 1; k <= 21; ++k) dates.push_back(k * 0.25);
  CDS_GaussianMapping_Old p(cds_inputs(5.0, 4, 0.1, 0.3), CdsCurves{m.zd, m.zp, m.id, m.iv}, dates,
                            0.6);
  double prot2, prem2;
  // This call also fills prot2 and prem2, so it has to come before the two leg comparisons.
  EXPECT_DOUBLE_EQ(s, p.Quote(5.0, 20, prot2, prem2));
  EXPECT_DOUBLE_EQ(prot, prot2);
  EXPECT_DOUBLE_EQ(prem, prem2);
  EXPECT_DOUBLE_EQ(s, prot / prem);
  // Nearly deterministic factors on flat curves: the closed form, as does
  // the deterministic entry point.
  const FlatLegs L = flat_cds_legs(0.04, 0.02, 20, 4.0);
  ASSERT_EQ(cds_spread_GaussMap(cds_inputs(5.0, 4, 0.01, 0.0), m.curves(), prot, prem, s), 0);
  // The spread is close to 0.02 * 0.6 = 0.012, so 5e-6 is about 0.05 basis points.
  EXPECT_NEAR(s, L.spread(0.6), 5e-6);
  ASSERT_EQ(cds_spread_CIRPPMC_MKT(cds_inputs(5.0, 4, 0.01, 0.0), m.curves(), prot, prem, s), 0);
  EXPECT_NEAR(s, L.spread(0.6), 1e-6);
  // The protection leg already contains the loss of 0.6, while the premium leg is accrual plus
  // premiums per unit of spread; that is why their ratio is the spread.
  EXPECT_NEAR(prot, 0.6 * L.P, 5e-5 * prot);
  EXPECT_NEAR(prem, L.A + L.F, 5e-5 * prem);
}

TEST(CdsEntry, KitErrorsBecomeErrorIndices) {
  Market m;
  double a, b, s;
  CdsMcLegs legs;
  testing::internal::CaptureStdout();
  // Less than one premium period: no premium leg.
  EXPECT_EQ(cds_spread_GaussMap(cds_inputs(0.1, 4, 0.1, 0.0), m.curves(), a, b, s),
            COMPUTATION_FAILED);
  EXPECT_EQ(cds_spread_CIRPPMC_MKT(cds_inputs(0.1, 4, 0.1, 0.0), m.curves(), a, b, s),
            COMPUTATION_FAILED);
  // Curves of unequal lengths.
  EXPECT_EQ(cds_spread_GaussMap(cds_inputs(5, 4, 0.1, 0.0), {m.zd, {1, 0.9}, m.id, m.iv}, a, b, s),
            COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  // A fresh capture, so that the exact comparison below sees the correlation message and nothing
  // from the earlier failures.
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      cds_spread_CIRPPMC_CV(cds_inputs(5, 4, 0.1, -1.5), m.curves(), mc_run(100, 1.0), legs, s),
      COMPUTATION_FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Correlation must be in [-1, 1].\n\n");
  testing::internal::CaptureStdout();
  // A single path gives no standard deviation.
  EXPECT_EQ(cds_spread_CIRPPMC_CV(cds_inputs(5, 4, 0.1, 0.0), m.curves(), mc_run(1, 1.0), legs, s),
            COMPUTATION_FAILED);
  // Half a year at one premium a year contains no complete period.
  EXPECT_EQ(
      cds_spread_CIRPPMC_CV(cds_inputs(0.5, 1, 0.1, 0.0), m.curves(), mc_run(100, 1.0), legs, s),
      COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}

TEST(CdsEntry, MonteCarloAgreesWithGaussianMapping) {
  Market m;
  double prot, prem, gm;
  // Zero correlation, nearly deterministic factors, annual premiums.
  ASSERT_EQ(cds_spread_GaussMap(cds_inputs(5.0, 1, 0.01, 0.0), m.curves(), prot, prem, gm), 0);
  // The fixed seed makes the outcome of the three-standard-error check repeatable.
  const McRun r = mc(m, 5.0, 1, 0.01, 0.0, 4000, 1.0, 5);
  ASSERT_EQ(r.status, 0);
  EXPECT_NEAR(r.spread, gm, 3 * r.se) << r.se;
  EXPECT_NEAR(r.spread, r.DL / r.PL, 1e-15);
  // Correlated factors with 10% volatilities: the correlation moves the
  // Monte Carlo spread as it moves the Gaussian-mapping one.
  double lo = 0, hi = 0;
  for (double rho : {-0.9, 0.9}) {
    ASSERT_EQ(cds_spread_GaussMap(cds_inputs(5.0, 4, 0.1, rho), m.curves(), prot, prem, gm), 0);
    // Both correlations use seed 9, so lo and hi come from the same random numbers and their order
    // depends less on sampling noise.
    const McRun q = mc(m, 5.0, 4, 0.1, rho, 4000, 1.0, 9);
    EXPECT_NEAR(q.spread, gm, 3 * q.se) << rho;
    (rho < 0 ? lo : hi) = q.spread;
  }
  // When rate and intensity rise together, defaults tend to fall where discounting is heavier,
  // which lowers the protection leg and with it the spread.
  EXPECT_GT(lo, hi);
}

TEST(CdsEntry, BarrierOneStandsForFourIntensityVolatilities) {
  Market m;
  // A barrier of exactly 1 is replaced by four times the volatility, here 4 * 0.1 = 0.4, the value
  // given to the second run. All three runs share seed 21, so the first two can be compared for
  // exact equality.
  const McRun a = mc(m, 3.0, 4, 0.1, 0.0, 300, 1.0, 21);
  const McRun b = mc(m, 3.0, 4, 0.1, 0.0, 300, 0.4, 21);
  // 0.99 is near 1 but is used as an ordinary barrier, so its spread must differ from the one at
  // 0.4.
  const McRun c = mc(m, 3.0, 4, 0.1, 0.0, 300, 0.99, 21);
  EXPECT_EQ(a.spread, b.spread);
  EXPECT_EQ(a.sPL, b.sPL);
  EXPECT_NE(a.spread, c.spread);
}

TEST(CdsEntry, Printouts) {
  const double pairs[2][2] = {{1, 2}, {3, 4.5}};
  testing::internal::CaptureStdout();
  Write2DVector(pairs, 2);
  // Zero rows print nothing, so the captured text holds just the two rows of the first call.
  Write2DVector(pairs, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 2\n3 4.5\n");
  // Entry 0 is the start date, not a payment: three entries describe two payment dates, and the
  // printout lists only 1 and 2.
  const double dates[] = {0, 1, 2};
  testing::internal::CaptureStdout();
  EXPECT_EQ(write_plicData(0.03, 0.6, 2, dates, 2, pairs), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  // Searching for fragments leaves the rest of the printout free to change without breaking the
  // test.
  EXPECT_NE(out.find("cannot exceed: 5.\n"), std::string::npos);
  EXPECT_NE(out.find("constant r = 0.03\n\n"), std::string::npos);
  EXPECT_NE(out.find("We have 2 CDS quotes (i.e. R_f's), which are as follows:\n"
                     "Maturity T = 1, R_f = 2\nMaturity T = 3, R_f = 4.5\n"),
            std::string::npos);
  EXPECT_NE(out.find("R_f is paid at times:  1 2 (2 payment dates)\n"), std::string::npos);
}
