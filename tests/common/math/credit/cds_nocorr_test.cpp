// CDS pricer with deterministic, independent intensity and rates, and the
// fixed-step integrator.
#include "common/math/credit/cds_nocorr.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/common/math/credit/credit_reference.h"
#include "tests/common/math/credit/credit_test_util.h"

namespace {

struct Fn {
  double one(double) const { return 1.0; }
  double lin(double t) const { return 2.0 * t; }
};

}  // namespace

// The right-end rule over whole steps plus the part of the interval they
// leave over.
TEST(NumInt, RectangleSumsWithTheRemainder) {
  Fn f;
  NumInt<Fn> I(&f, 0.001);
  EXPECT_NEAR(I.compute(&Fn::one, 0.0, 0.0105), 0.0105, 1e-15);
  EXPECT_NEAR(I.compute(&Fn::one, 0.0, 3.0), 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(I.compute(&Fn::one, 1.0, 0.0), -I.compute(&Fn::one, 0.0, 1.0));
  EXPECT_EQ(I.compute(&Fn::one, 1.0, 1.0), 0.0);
  // Right-end rule on 2t: (b^2 - a^2) + step (b - a).
  EXPECT_NEAR(I.compute(&Fn::lin, 0.0, 2.0), 4.0 + 0.002, 1e-9);
  EXPECT_TRUE(std::isnan(I.compute(&Fn::one, 0.0, INFINITY)));
}

TEST(CDS_NoCorr, IntensityCurve) {
  CDS_NoCorr_MarketData c({0, 1}, {0.01, 0.03}, {0, 1, 2}, {1, 0.95, 0.9}, 2.0, 4, 0.4);
  EXPECT_DOUBLE_EQ(c.ComputeIntensity(0.0), 0.01);
  EXPECT_NEAR(c.ComputeIntensity(0.5), 0.02, 1e-15);
  EXPECT_DOUBLE_EQ(c.ComputeIntensity(1.0), 0.03);
  EXPECT_EQ(c.ComputeIntensity(2.0), 0.0);
  EXPECT_NEAR(c.IntegralPLin(1.0), 0.02, 1e-15);
  EXPECT_NEAR(c.IntegralPLin(2.0), 0.02, 1e-15);
  EXPECT_EQ(c.IntegralPLin(0.0), 0.0);
  EXPECT_DOUBLE_EQ(c.lgd, 0.6);
}

// A period of a year over the number of payments a year.
TEST(CDS_NoCorr, PaymentSchedule) {
  CDS_NoCorr_MarketData c({0, 10}, {0.01, 0.01}, {0, 10}, {1, 0.6}, 5.0, 4, 0.4);
  ASSERT_EQ(c.nPayments, 20);
  ASSERT_EQ(c.paymentDates.size(), 21u);
  EXPECT_EQ(c.paymentDates[0], 0.0);
  EXPECT_DOUBLE_EQ(c.paymentDates[20], 5.0);
  CDS_NoCorr_MarketData m({0, 10}, {0.01, 0.01}, {0, 10}, {1, 0.6}, 5.0, 12, 0.4);
  EXPECT_EQ(m.nPayments, 60);
  EXPECT_NEAR(m.paymentDates[60], 5.0, 1e-12);
  EXPECT_NE(logic_error_text([] {
              CDS_NoCorr_MarketData b({0, 10}, {0.01, 0.01}, {0, 10}, {1, 0.6}, 5.0, 0, 0.4);
            }),
            "");
}

// Flat rate and flat intensity: the legs against their closed forms, and
// the credit triangle spread ~ lambda (1 - R).
TEST(CDS_NoCorr, FlatCurvesAgainstClosedFormsAndTheCreditTriangle) {
  const double r = 0.04, R = 0.4;
  std::vector<double> zd, zp;
  flat_zero_curve(r, 10, zd, zp);
  for (double lambda : {0.005, 0.02, 0.1}) {
    for (double perYear : {1.0, 4.0, 12.0}) {
      CDS_NoCorr_MarketData c({0, 10}, {lambda, lambda}, zd, zp, 5.0, perYear, R);
      double A, P, F;
      const double s = c.CdsRate(c.paymentDates.back(), c.nPayments, A, P, F);
      const FlatLegs L = flat_cds_legs(r, lambda, c.nPayments, perYear);
      EXPECT_NEAR(P, L.P, 1e-4 * L.P) << lambda << " " << perYear;
      // The right-end rule is first order on the accrual, which starts at 0
      // on each period: a relative error of about step / period.
      EXPECT_NEAR(A, L.A, 1.5e-3 * perYear * L.A) << lambda << " " << perYear;
      EXPECT_NEAR(F, L.F, 1e-10) << lambda << " " << perYear;
      // The rule's error on the protection leg is about step (r + lambda) / 2.
      EXPECT_NEAR(s, L.spread(1 - R), 1e-3 * (r + lambda) * s) << lambda << " " << perYear;
      // The triangle holds for quarterly and monthly premiums (annual ones
      // are about 2 % above it).
      if (perYear >= 4) {
        EXPECT_NEAR(s, lambda * (1 - R), 0.02 * lambda * (1 - R)) << lambda << " " << perYear;
      }
    }
  }
}

TEST(CDS_NoCorr, LegOutputsAndValue) {
  std::vector<double> zd, zp;
  flat_zero_curve(0.03, 10, zd, zp);
  CDS_NoCorr_MarketData c({0, 2, 6}, {0.01, 0.03, 0.02}, zd, zp, 5.0, 4, 0.4);
  double premium = 0, protection = 0, A = 0, P = 0, F = 0;
  const double s = c.CdsRate(5.0, 20, premium, protection);
  EXPECT_DOUBLE_EQ(c.CdsRate(5.0, 20), s);
  EXPECT_DOUBLE_EQ(c.CdsRate(5.0, 20, A, P, F), s);
  EXPECT_DOUBLE_EQ(premium, A + F);
  EXPECT_DOUBLE_EQ(protection, 0.6 * P);
  EXPECT_NEAR(c.CDS(5.0, 20, s), 0.0, 1e-15);
  EXPECT_DOUBLE_EQ(c.accrualLeg, A);
  EXPECT_DOUBLE_EQ(c.protectionLeg, P);
  EXPECT_DOUBLE_EQ(c.premiumSum, F);
  EXPECT_NEAR(c.CDS(5.0, 20, 2 * s), s * (A + F), 1e-15);
  // Intensity points that all lie after the maturity: nothing to protect.
  CDS_NoCorr_MarketData late({6, 8}, {0.01, 0.02}, zd, zp, 5.0, 4, 0.4);
  EXPECT_EQ(late.CdsRate(5.0, 20), 0.0);
}

TEST(CDS_NoCorr, PremiumSumBounds) {
  CDS_NoCorr_MarketData c({0, 10}, {0.01, 0.01}, {0, 10}, {1, 0.6}, 1.0, 4, 0.4);
  const std::string text =
      "*** Error: ** Error: in the routine CDS_NoCorr_MarketData::f_Sum. Exit.";
  EXPECT_EQ(logic_error_text([&] { c.f_Sum(2, 1); }), text);
  EXPECT_EQ(logic_error_text([&] { c.f_Sum(1, 5); }), text);  // past the 4 payment dates
  EXPECT_EQ(logic_error_text([&] { c.CdsRate(1.0, 0); }), text);
  // A maturity past the last payment date stops at the last period.
  EXPECT_DOUBLE_EQ(c.CdsRate(3.0, 4), c.CdsRate(1.0, 4));
}

TEST(CDS_NoCorr, FilesAndReaders) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string out = dir.file("points.txt");
  CDS_NoCorr_MarketData::Write({DateRate(1, 0.02), DateRate(2, 0.03)}, out);
  EXPECT_EQ(read_file(out), "1 0.02\n2 0.03");
  const std::string zc = dir.write("zc.txt", "0 1\n1 0.95\n2 0.9\n");
  CDS_NoCorr_MarketData c(0.6, {0, 1, 2}, out, zc);
  EXPECT_EQ(c.intensityPoints.size(), 2u);
  EXPECT_EQ(c.zcCurvePoints.size(), 3u);
  EXPECT_NEAR(c.shortRate.ComputeZC(1.5), 0.924662, 5e-7);
  EXPECT_EQ(logic_error_text([&] {
              CDS_NoCorr_MarketData d(0.6, {0, 1}, dir.file("no.txt"), zc);
            }),
            "*** Error: I Error: no file named " + dir.file("no.txt"));
  std::vector<DateRate> pts;
  EXPECT_EQ(logic_error_text([&] {
              CDS_NoCorr_MarketData::ReadData(pts, {0, 1}, {0.1});
            }),
            "*** Error: CIRppSR: zcMat and zcRates arrays have not the same dimension.\\n");
  EXPECT_EQ(logic_error_text([&] {
              CDS_NoCorr_MarketData::ReadData(pts, {1, 0.5}, {0.1, 0.2});
            }),
            "*** Error: CDS_NoCorr_MarketData: input curve is corrupted!\\n");
  EXPECT_EQ(logic_error_text([&] { CDS_NoCorr_MarketData::ReadData(pts, {1}, {0.0}); }),
            "DateRate Constructor: Incorrect input data!");
}
