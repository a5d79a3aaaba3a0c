// Piecewise-linear hazard function, its files, the bisection and the
// bootstrap of intensities from CDS quotes.
#include "common/math/credit/cds_plini.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/error_msg.h"
#include "tests/common/math/credit/credit_reference.h"
#include "tests/common/math/credit/credit_test_util.h"

namespace {

// Each row is a time and the intensity there. The line rises from 0.01 to 0.03 over the first
// year, then falls to 0.02 at 3, so the area up to 1 is 0.02 and the whole area is 0.07.
const double kKnots3[3][2] = {{0, 0.01}, {1, 0.03}, {3, 0.02}};

// The unused arguments only fit the signature the bisection expects. No sequence of halvings of
// [0, 1] lands exactly on 0.3, so this root can only be approached.
double minus03(double x, double, double, double, int, const double *) { return x - 0.3; }
// The second midpoint of [0, 1] is 0.25, so this root is hit exactly.
double minus025(double x, double, double, double, int, const double *) { return x - 0.25; }
double minus03b(double x, const CdsKnotSearch &) { return x - 0.3; }
// With a constant integrand the integral is the signed length of the interval.
double one(double, const double[][2], double) { return 1.0; }

// The calibration's bisection limits.
const BisectionLimits kLimits{.tolF = 1e-7, .tolX = 1e-4, .maxIter = 50};

// Returns n + 1 dates with 0 in front, so index i is the i-th payment and callers pass n, not the
// size. Dividing each index, instead of adding up periods, gives whole years exactly: 20 / 4 is 5.
std::vector<double> schedule(int n, double perYear) {
  std::vector<double> d(1, 0.0);
  for (int i = 1; i <= n; ++i) d.push_back(i / perYear);
  return d;
}

}  // namespace

TEST(HazardFunction, IntensityIntegralAndDefaultProbability) {
  const double lam[][2] = {{0, 0.01}, {0.5, 0.02}, {1, 0.03}, {2, 0.025}, {3, 0.02}, {4, 0}};
  // Trapezoid areas under the knots: (0.01 + 0.02) / 2 * 0.5 = 0.0075 up to 0.5, and 0.02 + (0.03
  // + 0.025) / 2 = 0.0475 up to 2. Past the last knot the intensity is 0, so the integral stays at
  // 0.07.
  const double Lam[][2] = {{0, 0}, {0.5, 0.0075}, {1, 0.02}, {2, 0.0475}, {3, 0.07}, {4, 0.07}};
  for (auto &p : lam) EXPECT_NEAR(pLin_Intensity(p[0], kKnots3, 3), p[1], 1e-15) << p[0];
  for (auto &p : Lam) EXPECT_NEAR(pLin_Integral(p[0], kKnots3, 3), p[1], 1e-15) << p[0];
  // 1 - exp(-0.0475), from the integral up to 2 above.
  EXPECT_NEAR(DefaultProb(2, kKnots3, 3), 0.0463895, 5e-8);
  EXPECT_EQ(pLin_Intensity(-1, kKnots3, 3), 0.0);
  // One knot spans no segment, so the intensity is 0.
  EXPECT_EQ(pLin_Intensity(0.5, kKnots3, 1), 0.0);
  // The unused (0, 0) rows after the knots end the function.
  const double six[6][2] = {{0, 0.02}, {1, 0.02}, {2, 0.04}, {0, 0}, {0, 0}, {0, 0}};
  EXPECT_EQ(pLin_Intensity(2.5, six, 6), 0.0);
  EXPECT_NEAR(pLin_Integral(5.0, six, 6), 0.02 + 0.03, 1e-15);
}

TEST(HazardFunction, LineHelpers) {
  // The -7 marks show whether segment wrote its outputs. Two points at the same abscissa define no
  // slope: it returns 1 and leaves both untouched.
  double s = -7, c = -7;
  EXPECT_EQ(segment(1, 2, 1, 5, &s, &c), 1);
  EXPECT_EQ(s, -7);
  EXPECT_EQ(c, -7);
  EXPECT_EQ(segment(0, 1, 2, 5, &s, &c), 0);
  // Through (0, 1) and (2, 5): slope (5 - 1) / 2 = 2, intercept 1.
  EXPECT_DOUBLE_EQ(s, 2);
  EXPECT_DOUBLE_EQ(c, 1);
  EXPECT_DOUBLE_EQ(piecewise_linear(3, 1, 2), 7);
  EXPECT_DOUBLE_EQ(zcb_ciy(0.05, 1, 3), std::exp(-0.1));
  EXPECT_NEAR(numericalIntegration_CompositeSimpson(one, 0, kKnots3, 0, 2), 2, 1e-15);
  EXPECT_NEAR(numericalIntegration_CompositeSimpson(one, 0, kKnots3, 2, 0), -2, 1e-15);
  EXPECT_EQ(numericalIntegration_CompositeSimpson(one, 0, kKnots3, 1, 1), 0);
  const double T[] = {0, 0.25, 0.5, 0.75};
  EXPECT_EQ(getT_index(0.5, T, 3), 2);
  // A time that is not in the schedule gives index 0.
  EXPECT_EQ(getT_index(0.6, T, 3), 0);
  EXPECT_EQ(logic_error_text([&] { f_Sum(0.03, kKnots3, T, 2, 1); }),
            "** Error: in the routine f_Sum. Bad input data!");
}

TEST(HazardFunction, Files) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string h = dir.file("h.txt");
  EXPECT_EQ(WriteHazardFunction(kKnots3, 3, 0, 3, 3, h), 0);
  // The second column is the integral of the intensity, not the intensity itself. Three steps over
  // [0, 3] write the left ends 0, 1 and 2; the end point 3 is left out.
  EXPECT_EQ(read_file(h), "0 0\n1 0.02\n2 0.0475\n");
  const std::string p = dir.file("p.txt");
  EXPECT_EQ(WriteDefaultProb(kKnots3, 3, 0, 3, 3, p), 0);
  EXPECT_EQ(read_file(p), "0 0\n1 0.0198013\n2 0.0463895\n");
  const std::string v = dir.file("v.txt");
  EXPECT_EQ(Write2DVectorIF(kKnots3, 3, v), 0);
  double back[3][2] = {};
  EXPECT_EQ(Read2DVectorFF(back, 3, v), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back[i][0], kKnots3[i][0]);
    EXPECT_EQ(back[i][1], kKnots3[i][1]);
  }
  // The file holds three rows, so asking for a fourth must fail instead of leaving the last row
  // unfilled without notice.
  double more[4][2] = {};
  testing::internal::CaptureStdout();
  EXPECT_EQ(Read2DVectorFF(more, 4, v), COMPUTATION_FAILED);
  EXPECT_EQ(Read2DVectorFF(more, 1, dir.file("none.txt")), UNABLE_TO_OPEN_FILE);
  EXPECT_EQ(Write2DVectorIF(kKnots3, 3, dir.file("no/such/dir.txt")), UNABLE_TO_OPEN_FILE);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("I Error !\n"), std::string::npos);
  EXPECT_NE(out.find("O Error !\n"), std::string::npos);
}

TEST(Bisection, ReturnCodesIterationsAndRoots) {
  // The counter goes in as the iteration limit and comes out as the iterations used, so it must be
  // reset before each call.
  int it = 50;
  double root = -1;
  EXPECT_EQ(bisectionPtrF6D(minus03, 0, 0, 0, 0, nullptr, {0, 1, 1e-7, 1e-4, &it, &root}), 2);
  EXPECT_EQ(it, 16);
  // This is 19661 / 65536, the 16th midpoint. The function there is about 3e-6, still above tolF =
  // 1e-7, so code 2 reports the tolerance on x.
  EXPECT_EQ(root, 0.3000030517578125);
  it = 5;
  EXPECT_EQ(bisectionPtrF6D(minus03, 0, 0, 0, 0, nullptr, {0, 1, 1e-7, 1e-4, &it, &root}), 0);
  EXPECT_EQ(it, 5);
  // The midpoints are 0.5, 0.25, 0.375, 0.3125 and 0.28125. When the limit runs out the code is 0
  // and the last midpoint is still returned.
  EXPECT_EQ(root, 0.28125);
  it = 50;
  EXPECT_EQ(bisectionPtrF6D(minus025, 0, 0, 0, 0, nullptr, {0, 1, 1e-7, 1e-4, &it, &root}), 1);
  EXPECT_EQ(it, 2);
  EXPECT_EQ(root, 0.25);
  it = 50;
  EXPECT_EQ(bisectionPtrF10bD(minus03b, {}, {0, 1, 1e-7, 1e-4, &it, &root}), 2);
  EXPECT_EQ(it, 16);
  EXPECT_EQ(root, 0.3000030517578125);

  it = 50;
  // The function changes sign between 1 and 0, so it is the reversed interval that is refused.
  EXPECT_EQ(logic_error_text([&] {
              bisectionPtrF6D(minus03, 0, 0, 0, 0, nullptr, {1, 0, 1e-7, 1e-4, &it, &root});
            }),
            "** Error: Fatal call of Bisection Method Routine.");
  EXPECT_EQ(logic_error_text([&] {
              bisectionPtrF10bD(minus03b, {}, {0, 1, -1, 1e-4, &it, &root});
            }),
            "** Error: Fatal call of Bisection Method Routine. Exit!");
  // Ends of the same sign: the initial-conditions error comes first.
  EXPECT_EQ(logic_error_text([&] {
              bisectionPtrF6D(minus03, 0, 0, 0, 0, nullptr, {1, 0.5, -1, 1e-4, &it, &root});
            }),
            "** Error: Initial conditions for Bisection Method are not satified.");
}

// Flat hazard: the legs against their closed forms (the accrual counted from
// the last premium date) and the credit triangle.
TEST(CdsPlini, FlatHazardAgainstClosedForms) {
  const double r = 0.03, lambda = 0.02, lgd = 0.6;
  const std::vector<double> T = schedule(20, 4);
  const double flat[6][2] = {{0, lambda}, {5, lambda}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
  const FlatLegs L = flat_cds_legs(r, lambda, 20, 4);
  EXPECT_NEAR(cds_quote(lgd, 5, r, T.data(), 20, flat), L.spread(lgd), 1e-9);
  // The value is premium minus protection, as seen by the side that receives the premium.
  EXPECT_NEAR(cds_pricing(lgd, 5, 0.01, r, T.data(), 20, flat), 0.01 * (L.A + L.F) - lgd * L.P,
              1e-9);
  EXPECT_NEAR(cds_quote(lgd, 5, r, T.data(), 20, flat), lambda * lgd, 0.02 * lambda * lgd);
  // A maturity past the last knot: the intensity is 0 there.
  EXPECT_NEAR(cds_quote(lgd, 8, r, T.data(), 20, flat), L.spread(lgd), 1e-9);
}

TEST(CdsPlini, OneQuote) {
  const std::vector<double> T = schedule(20, 4);
  const double quotes[1][2] = {{5, 0.012}};
  // Left uninitialised on purpose of the checks below: the calibration has to fill all six rows,
  // with a knot at 0, one per quote, and zeros after them.
  double knots[6][2];
  ASSERT_EQ(cds_plini_cali(0.03, 0.6, 20, T.data(), 1, quotes, knots, kLimits), 0);
  EXPECT_EQ(knots[0][0], 0);
  EXPECT_EQ(knots[1][0], 5);
  EXPECT_EQ(knots[0][1], knots[1][1]);
  // Credit triangle: a flat spread s gives an intensity near s / lgd.
  EXPECT_NEAR(knots[1][1], 0.02, 0.02 * 0.02);
  for (int k = 2; k < 6; ++k) {
    EXPECT_EQ(knots[k][0], 0);
    EXPECT_EQ(knots[k][1], 0);
  }
}

// The calibrated hazard prices every quoted CDS back at its quote.
TEST(CdsPlini, CalibrationReproducesTheQuotes) {
  const double r = 0.03, lgd = 0.6;
  for (double perYear : {4.0, 1.0}) {
    const int nT = static_cast<int>(7 * perYear);
    const std::vector<double> T = schedule(nT, perYear);
    const double quotes[5][2] = {{1, 0.008}, {2, 0.010}, {3, 0.013}, {5, 0.015}, {7, 0.014}};
    double knots[6][2];
    ASSERT_EQ(cds_plini_cali(r, lgd, nT, T.data(), 5, quotes, knots, kLimits), 0);
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(knots[j + 1][0], quotes[j][0]);
      // The number of premiums up to this maturity: with quarterly payments the 3-year quote has
      // 12.
      const int n = getT_index(quotes[j][0], T.data(), nT);
      EXPECT_NEAR(cds_quote(lgd, quotes[j][0], r, T.data(), n, knots), quotes[j][1],
                  2e-4 * quotes[j][1])
          << perYear << " " << j;
    }
  }
}

TEST(CdsPlini, CalibrationFailures) {
  const std::vector<double> T = schedule(20, 4);
  double knots[6][2];
  // Six quotes would need seven knots with the one at 0, but the table has six rows.
  const double six[6][2] = {{1, 0.01}, {2, 0.01}, {3, 0.01}, {4, 0.01}, {4.5, 0.01}, {5, 0.01}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(cds_plini_cali(0.03, 0.6, 20, T.data(), 6, six, knots, kLimits), COMPUTATION_FAILED);
  EXPECT_EQ(cds_plini_cali(0.03, 0.6, 20, T.data(), 0, six, knots, kLimits), COMPUTATION_FAILED);
  const double q[2][2] = {{1, 0.01}, {2, 0.012}};
  EXPECT_EQ(cds_plini_cali(0.03, 0.6, 20, T.data(), 2, q, knots,
                           {.tolF = 1e-7, .tolX = 1e-4, .maxIter = 3}),
            COMPUTATION_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Bisection Method failed! (3 iters)\n"), std::string::npos);
  // A maturity that is not a payment date, and a spread beyond any intensity in [0, 1].
  const double off[1][2] = {{1.1, 0.01}};
  EXPECT_EQ(
      logic_error_text([&] { cds_plini_cali(0.03, 0.6, 20, T.data(), 1, off, knots, kLimits); }),
      "** Error: in the routine f_Sum. Bad input data!");
  // A spread of 5 with a loss of 0.6 needs an intensity near 5 / 0.6 = 8.3, so the pricing error
  // has the same sign at both ends of [0, 1].
  const double high[1][2] = {{1, 5.0}};
  EXPECT_EQ(
      logic_error_text([&] { cds_plini_cali(0.03, 0.6, 20, T.data(), 1, high, knots, kLimits); }),
      "** Error: Initial conditions for Bisection Method are not satified.");
}
