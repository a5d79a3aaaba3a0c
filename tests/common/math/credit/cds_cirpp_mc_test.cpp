// Monte Carlo CDS pricer with CIR++ short rate and intensity.
#include "common/math/credit/cds_cirpp_mc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kova/kova_rand.h"
#include "tests/common/math/credit/credit_reference.h"
#include "tests/common/math/credit/credit_test_util.h"

namespace {

// The pricers and seed() must name the same generator, otherwise reseeding would not fix the
// simulated paths.
constexpr int kGen = 0;

// ASSERT_EQ needs a void function, and on failure it leaves only seed(), not the calling test.
void seed(unsigned long s) {
  ASSERT_EQ(kova_rand_init(kGen, 1, 0), 0);
  kova_rand_sseed(kGen, s);
}

std::unique_ptr<CDS_CIRpp_MC> pricer(double T, int perYear, double sigma, int nMC, double barrier) {
  std::vector<double> zd, zp;
  flat_zero_curve(0.04, 10, zd, zp);
  const std::vector<double> id{0, 10}, iv{0.02, 0.02};
  const CdsInputs cds = cds_inputs(T, perYear, sigma, 0.3);
  const CdsMonteCarlo mc{.precision = 0.01, .nSim = nMC, .barrier = barrier, .generator = kGen};
  return std::make_unique<CDS_CIRpp_MC>(cds, CdsCurves{zd, zp, id, iv}, mc);
}

}  // namespace

TEST(CdsCirppMC, PremiumDatesAreOnePeriodApart) {
  auto q = pricer(5.0, 4, 0.1, 10, 1.0);
  // 5 years at 4 premiums a year give 20 periods, and date 0 makes 21 entries. Multiples of 0.25
  // are exact in binary, so the dates can be compared with EXPECT_EQ.
  ASSERT_EQ(q->_paymentDates.size(), 21u);
  for (int k = 0; k <= 20; ++k) EXPECT_EQ(q->_paymentDates[k], k * 0.25);
  auto a = pricer(5.0, 1, 0.1, 10, 1.0);
  EXPECT_EQ(a->_paymentDates, (std::vector<double>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(a->_lgd, 0.6);
  EXPECT_EQ(a->_b, 0.0);
  EXPECT_EQ(a->_c, 0.0);
  // Half a year at one premium a year holds no whole period, and zero premiums a year define none.
  EXPECT_FALSE(logic_error_text([] { pricer(0.5, 1, 0.1, 10, 1.0); }).empty());
  EXPECT_FALSE(logic_error_text([] { pricer(5, 0, 0.1, 10, 1.0); }).empty());
}

TEST(CdsCirppMC, PathsWithoutDefaultPayEveryPremium) {
  // Barrier 0: no path defaults. With a nearly deterministic short rate the
  // annuity is the sum of the market discount factors at the premium dates.
  seed(1);
  auto q = pricer(5.0, 1, 0.001, 50, 0.0);
  double A, P, F;
  ASSERT_TRUE(q->MonteCarlo(A, P, F, 50));
  EXPECT_EQ(A, 0.0);
  EXPECT_EQ(P, 0.0);
  double annuity = 0.0;
  for (int k = 1; k <= 5; ++k) annuity += std::exp(-0.04 * k);
  // The sum is about 4.442, so the tolerance is about 9e-4.
  EXPECT_NEAR(F, annuity, 2e-4 * annuity);
  // Default times: every accrued premium is shorter than one period and
  // discounted.
  auto d = pricer(5.0, 1, 0.1, 50, 1e6);
  bool defaulted = false;
  int hits = 0;
  for (int i = 0; i < 400; ++i) {
    double a = 0, p = 0, f = 0;
    if (d->Generate_Yi(a, p, f, defaulted)) {
      ++hits;
      ASSERT_TRUE(defaulted);
      ASSERT_GT(p, 0.0);
      ASSERT_LT(p, 1.0);
      ASSERT_LE(a, p);
      // A default before the fifth date leaves at most four annual premiums collected.
      ASSERT_LE(f, 4.0);
    } else {
      ASSERT_EQ(a, 0.0);
      ASSERT_EQ(p, 0.0);
      ASSERT_FALSE(defaulted);
    }
  }
  // Keeps the loop from passing on the no-default branch alone. At a 2% intensity about 1 -
  // exp(-0.1) = 9.5% of the paths default within five years, some 38 of 400.
  EXPECT_GT(hits, 10);
}

TEST(CdsCirppMC, EstimatorsOverTheSamePathsAgree) {
  auto q = pricer(3.0, 4, 0.1, 400, 1.0);
  seed(4);
  testing::internal::CaptureStdout();
  const double s1 = q->CdsRate();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("DL: ", 0), 0u);
  // Restarting the stream before each estimator gives it the same draws, so the results may differ
  // by rounding but not by sampling error.
  seed(4);
  double DL, PL, sDL, sPL;
  const double s2 = q->CdsRate(DL, PL, sDL, sPL);
  EXPECT_NEAR(s1, s2, 1e-14);
  // _b = _c = 0: the control-variate run is the plain estimate.
  seed(4);
  double DL3, PL3, sDL3, sPL3;
  const double s3 = q->CdsRate_ControlVariate(DL3, PL3, sDL3, sPL3);
  EXPECT_NEAR(s3, s2, 1e-14);
  EXPECT_NEAR(DL3, DL, 1e-15);
  EXPECT_NEAR(sDL3, sDL, 1e-12);
  // Too few paths for a standard deviation.
  EXPECT_FALSE(logic_error_text([&] { q->MonteCarlo(DL, PL, sDL, sPL, 1); }).empty());
  EXPECT_FALSE(logic_error_text([&] { q->MonteCarlo(DL, PL, sDL, 0); }).empty());
}

TEST(CdsCirppMC, ControlVariateLowersTheStandardDeviations) {
  seed(8);
  auto q = pricer(5.0, 4, 0.1, 3000, 1.0);
  double DL, PL, sDL, sPL;
  const double plain = q->CdsRate(DL, PL, sDL, sPL);
  double A, P, F;
  // The pilot means A, P and F feed the estimation of _b and _c, which must precede the
  // control-variate run: with both still 0 that run would only repeat the plain estimate.
  q->MonteCarlo(A, P, F, 1000);
  q->Estimate_b_and_c(A, P, F, 300);
  EXPECT_GT(q->_b, 0.0);
  EXPECT_LT(q->_c, 0.0);
  double DLc, PLc, sDLc, sPLc;
  const double cv = q->CdsRate_ControlVariate(DLc, PLc, sDLc, sPLc);
  EXPECT_LT(sDLc, 0.5 * sDL);
  EXPECT_LT(sPLc, sPL);
  // Adding the relative errors of the two legs bounds the first-order error of their ratio,
  // whatever their correlation. 3000 is the path count given to pricer().
  const double se = plain * (sDL / DL + sPL / PL) / std::sqrt(3000.0);
  EXPECT_NEAR(cv, plain, 3 * se);
  // The defaultable zero-coupon bond by simulation and from the curves.
  EXPECT_NEAR(q->DefaultableZC_Mkt(2.0), std::exp(-0.06 * 2.0), 1e-9);
}
