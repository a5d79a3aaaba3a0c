// CIR++ short rate and default intensity.
#include "common/math/credit/cirpp.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/common/math/credit/credit_test_util.h"

namespace {

// Between two dates the forward rate is constant, so a price inside an interval is interpolated in
// its logarithm.
const std::vector<double> kZcDates = {0, 1, 2, 5};
const std::vector<double> kZcPrices = {1, 0.95, 0.90, 0.77};
// Intensities are joined by straight lines: slope 0.01 up to 1 and 0.005 from there to 5.
const std::vector<double> kIntDates = {0, 1, 5};
const std::vector<double> kIntValues = {0.02, 0.03, 0.05};

const char kSRFeller[] = "*** Error: Parameters of CIR process do not satisfy initial conditions.";
const char kDIFeller[] =
    "*** Error: Parameters of CIR process do not satisfy initial condition: 2*_k*_theta >= "
    "SQR(_sigma).";
const char kStart[] = "*** Error: Starting point for CIR process must be strictly positive.";

// Trapezoid rule with n panels.
template <class F>
double trapezoid(F f, double a, double b, int n) {
  // The end points weigh one half and the inner points one; n must be at least 1.
  const double h = (b - a) / n;
  double s = 0.5 * (f(a) + f(b));
  for (int i = 1; i < n; ++i) s += f(a + i * h);
  return s * h;
}

}  // namespace

// The arguments are k, theta, sigma, x0, horizon, curve dates, curve values and time step.
TEST(CIRpp, FellerConditionAndStartingPoint) {
  // 2 k theta = sigma^2 = 0.04: accepted with equality.
  EXPECT_NO_THROW(CIRppSR(0.5, 0.04, 0.2, 0.03, 1.0, kZcDates, kZcPrices, 0.01));
  // In doubles 0.2 * 0.2 comes out just above 0.04, so the check needs some room for rounding to
  // accept this case.
  EXPECT_NO_THROW(CIRppDI(0.5, 0.04, 0.2, 0.03, 1.0, kIntDates, kIntValues, 0.01));
  // 0.21 squared is 0.0441, above 2 k theta = 0.04.
  EXPECT_EQ(
      logic_error_text([] { CIRppSR p(0.5, 0.04, 0.21, 0.03, 1.0, kZcDates, kZcPrices, 0.01); }),
      kSRFeller);
  EXPECT_EQ(
      logic_error_text([] { CIRppDI p(0.5, 0.04, 0.21, 0.03, 1.0, kIntDates, kIntValues, 0.01); }),
      kDIFeller);
  // Sigma is back at its accepted value, so only the zero starting point can be refused.
  EXPECT_EQ(
      logic_error_text([] { CIRppSR p(0.5, 0.04, 0.2, 0.0, 1.0, kZcDates, kZcPrices, 0.01); }),
      kStart);
  EXPECT_EQ(
      logic_error_text([] { CIRppDI p(0.5, 0.04, 0.2, 0.0, 1.0, kIntDates, kIntValues, 0.01); }),
      kStart);
}

TEST(CIRpp, GridSizesAndHorizon) {
  CIRppSR sr(0.5, 0.04, 0.1, 0.03, 1.0, kZcDates, kZcPrices, 0.3);
  // The number of steps is rounded up: 1 / 0.3 = 3.33 gives 4, so the last step ends past the
  // horizon.
  EXPECT_EQ(sr._N, 4);
  ASSERT_EQ(sr._arrayPhi.size(), 4u);
  // The table of integrals has its own step of 0.001, independent of the time step of 0.3.
  EXPECT_EQ(sr._nIntegral, 1000);
  EXPECT_EQ(sr._step, -1);
  EXPECT_DOUBLE_EQ(sr._xt, 0.03);
  // The shift table holds phi at 0.3, 0.6, 0.9 and 1.2 (past the horizon).
  EXPECT_DOUBLE_EQ(sr._arrayPhi[3], sr.Phi(0.3 + 0.3 + 0.3 + 0.3));
  // A lower horizon is allowed, a higher one would read past the table.
  sr.Set_T(0.5);
  EXPECT_EQ(sr._N, 2);
  EXPECT_NE(logic_error_text([&] { sr.Set_T(1.5); }), "");
  EXPECT_NE(logic_error_text([&] { sr.Set_T(-1.0); }), "");
  // NaN fails every ordered comparison, so a plain test for T < 0 would let it through.
  for (double T : {-1.0, std::nan("")})
    EXPECT_EQ(
        logic_error_text([&] { CIRppDI p(0.5, 0.04, 0.1, 0.03, T, kIntDates, kIntValues, 0.01); }),
        "Out of memory!");
  // A zero step would ask for infinitely many grid points.
  EXPECT_EQ(
      logic_error_text([] { CIRppDI p(0.5, 0.04, 0.1, 0.03, 1.0, kIntDates, kIntValues, 0.0); }),
      "Out of memory!");
}

TEST(CIRpp, IntegralTableLookup) {
  CIRppDI p(0.5, 0.04, 0.1, 0.03, 0.0105, kIntDates, kIntValues, 0.001);
  // Here the count is rounded down: 0.0105 / 0.001 = 10.5 gives 10. Entry i belongs to the time
  // 0.001 (i + 1).
  ASSERT_EQ(p._nIntegral, 10);
  EXPECT_EQ(p.GetIntegral_ofPhi(0.0005), 0.0);
  EXPECT_EQ(p.GetIntegral_ofPhi(0.001), p._arrayIntegralsPhi[0]);
  // A time between two entries takes the later one, here that of 0.002.
  EXPECT_EQ(p.GetIntegral_ofPhi(0.0015), p._arrayIntegralsPhi[1]);
  // Times past the table are held at its last entry.
  EXPECT_EQ(p.GetIntegral_ofPhi(0.5), p._arrayIntegralsPhi[9]);
  // The closed form would give about 1 - 0.03 * 0.00005 = 1 - 1.5e-6; so short a time counts as
  // zero and returns exactly 1.
  EXPECT_EQ(p.Compute_ZC_CIR(0.00005), 1.0);
  // The horizon is shorter than one table step, so there are no entries and the lookup must not
  // index the table.
  CIRppDI tiny(0.5, 0.04, 0.1, 0.03, 0.0005, kIntDates, kIntValues, 0.001);
  EXPECT_EQ(tiny.GetIntegral_ofPhi(0.1), 0.0);
}

TEST(CIRppSR, MarketCurve) {
  CIRppSR p(0.5, 0.04, 0.1, 0.03, 2.0, std::vector<double>{0, 1, 2}, {1, 0.95, 0.90}, 0.01);
  // ln(1 / 0.95) over the first year; the next one is ln(0.95 / 0.90).
  EXPECT_NEAR(p._fwdPoints[0].rate, 0.0512933, 5e-8);
  EXPECT_NEAR(p._fwdPoints[1].rate, 0.0540672, 5e-8);
  EXPECT_NEAR(p.f0_t(0.5), 0.0512933, 5e-8);
  // A curve date belongs to the interval that ends there, so 1.0 still has the first rate.
  EXPECT_NEAR(p.f0_t(1.0), 0.0512933, 5e-8);
  EXPECT_NEAR(p.f0_t(1.5), 0.0540672, 5e-8);
  EXPECT_NEAR(p.MarketZC(1.0), 0.95, 1e-12);
  // Halfway between the dates the price is the geometric mean, sqrt(0.95 * 0.90).
  EXPECT_NEAR(p.MarketZC(1.5), 0.924662, 5e-7);
  // Only ratios of prices enter the forward rates, so a first price other than 1 is divided out:
  // the first rate is ln(0.99 / 0.95).
  CIRppSR q(0.5, 0.04, 0.1, 0.03, 2.0, std::vector<double>{0, 1, 2}, {0.99, 0.95, 0.90}, 0.01);
  EXPECT_NEAR(q._fwdPoints[0].rate, 0.0412430, 5e-8);
  EXPECT_NEAR(q.MarketZC(2.0), 0.90 / 0.99, 1e-12);
}

TEST(CIRppSR, CurveErrors) {
  auto make = [](std::vector<double> d, std::vector<double> v) {
    return logic_error_text([&] { CIRppSR p(0.5, 0.04, 0.1, 0.03, 1.0, d, v, 0.01); });
  };
  // One point spans no interval, so there is no forward rate to derive.
  EXPECT_EQ(make({0}, {1}), "Insufficient data!");
  EXPECT_EQ(make({0, 1}, {1, 1.01}), "DateRate Constructor: Incorrect input data!");
  // The expected text ends in a backslash and the letter n, not in a line break.
  EXPECT_EQ(make({0, 1, 2}, {1, 0.9}),
            "*** Error: CIRppSR: zcMat and zcRates arrays have not the same dimension.\\n");
  // The order test comes before the point check of the same point.
  EXPECT_EQ(make({0, 1, 1}, {1, 0.9, -1}),
            "*** Error: CIRppSR: Market zero-coupon curve is corrupted!\\n");

  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string missing = dir.file("none.txt");
  EXPECT_EQ(logic_error_text([&] { CIRppSR p(0.5, 0.04, 0.1, 0.03, 1.0, missing, 0.01); }),
            "CIRppSR::ReadData(string fileName): I Error! ");
  const std::string empty = dir.write("empty.txt", "\n");
  EXPECT_EQ(logic_error_text([&] { CIRppSR p(0.5, 0.04, 0.1, 0.03, 1.0, empty, 0.01); }),
            "CIRppSR::ReadData(string fileName): No data in input file! ");
  // The same disorder read from a file gives a different message from the one for vectors.
  const std::string unsorted = dir.write("u.txt", "0 1\n1 0.95\n0.5 0.9\n");
  EXPECT_EQ(logic_error_text([&] { CIRppSR p(0.5, 0.04, 0.1, 0.03, 1.0, unsorted, 0.01); }),
            "*** Error: Market zero-coupon curve is corrupted!");
  const std::string good = dir.write("zc.txt", "0 1\n1 0.95\n2 0.9\n");
  CIRppSR p(0.5, 0.04, 0.1, 0.03, 2.0, good, 0.01);
  EXPECT_EQ(p._fileName, good);
  // Reading a curve writes no copy of it into the working directory.
  EXPECT_FALSE(std::filesystem::exists("zc3mat.txt"));
  EXPECT_FALSE(std::filesystem::exists("zc3rat.txt"));
  EXPECT_NEAR(p.MarketZC(1.5), 0.924662, 5e-7);
}

TEST(CIRppDI, MarketIntensity) {
  CIRppDI p(0.5, 0.04, 0.1, 0.03, 5.0, kIntDates, kIntValues, 0.01);
  EXPECT_NEAR(p.PLinShortRate(0.5), 0.025, 1e-15);
  EXPECT_DOUBLE_EQ(p.PLinShortRate(1.0), 0.03);
  // 0.025 for the first year plus (0.03 + 0.035) / 2 = 0.0325 for the second.
  EXPECT_NEAR(p.IntegralPLin(2.0), 0.0575, 1e-15);
  EXPECT_NEAR(p.IntegralPLin(5.0), 0.185, 1e-15);
  // Beyond the curve the intensity stays at its last value (and before it at
  // its first), and the integral follows it.
  EXPECT_DOUBLE_EQ(p.PLinShortRate(6.0), 0.05);
  // 0.185 up to the last date, then one more year at 0.05.
  EXPECT_NEAR(p.IntegralPLin(6.0), 0.235, 1e-15);
  CIRppDI late(0.5, 0.04, 0.1, 0.03, 5.0, std::vector<double>{1, 2}, {0.02, 0.04}, 0.01);
  EXPECT_DOUBLE_EQ(late.PLinShortRate(-0.1), 0.02);
  // The first value 0.02 also covers [0, 1], before the curve starts; the line from 0.02 to 0.04
  // adds 0.03.
  EXPECT_NEAR(late.IntegralPLin(2.0), 0.02 + 0.03, 1e-15);
  // A single point is enough here, unlike for zero-coupon prices, because it is a level and not a
  // ratio of two: 3 * 0.02 = 0.06.
  CIRppDI single(0.5, 0.04, 0.1, 0.03, 1.0, std::vector<double>{1}, {0.02}, 0.01);
  EXPECT_DOUBLE_EQ(single.PLinShortRate(3.0), 0.02);
  EXPECT_NEAR(single.IntegralPLin(3.0), 0.06, 1e-15);
}

TEST(CIRppDI, CurveErrors) {
  auto make = [](std::vector<double> d, std::vector<double> v) {
    return logic_error_text([&] { CIRppDI p(0.5, 0.04, 0.1, 0.03, 1.0, d, v, 0.01); });
  };
  EXPECT_EQ(make({0, 1}, {0.01}),
            "*** Error: CIRppDI: spreadMat and spreadRates arrays have not the same dimension.\\n");
  EXPECT_EQ(make({0, 1, 1}, {0.01, 0.02, 0.03}),
            "*** Error: CIRppDI: Market cerdit curve curve is corrupted!\\n");
  // An intensity of exactly 0 is refused; points must be positive.
  EXPECT_EQ(make({0, 1}, {0.01, 0.0}), "DateRate Constructor: Incorrect input data!");
  EXPECT_EQ(make({}, {}), "Insufficient data!");
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(
      logic_error_text([&] { CIRppDI p(0.5, 0.04, 0.1, 0.03, 1.0, dir.file("x.txt"), 0.01); }),
      "*** Error: I Error: no file named " + dir.file("x.txt"));
  const std::string good = dir.write("int.txt", "0 0.02\n1 0.03\n5 0.05\n");
  CIRppDI p(0.5, 0.04, 0.1, 0.03, 5.0, good, 0.01);
  EXPECT_NEAR(p.IntegralPLin(2.0), 0.0575, 1e-15);
  const std::string dump = dir.file("dump.txt");
  p.Write(dump);
  EXPECT_EQ(
      read_file(dump),
      "CIRppDI process {x_t, t>=0}. The parameters of x:\n k = 0.5\n theta = 0.04\n sigma = 0.1\n"
      " x_0 = 0.03\n T = 5\n precision = 0.01\n N = 500\n");
}

// The CIR price is exp(-integral of the forward rate) and its derivative is
// the exact one; sigma = 0 gives the deterministic factor.
TEST(CIRpp, ZeroCouponClosedFormAgainstForwardRate) {
  // At 0.2 the Feller condition holds with equality. The usual closed form has sigma squared in a
  // denominator, so the tiny value and 0 test that limit.
  for (double sigma : {0.2, 0.1, 1e-3, 0.0}) {
    for (double t : {0.5, 2.0, 7.0}) {
      const double k = 0.5, theta = 0.04, x0 = 0.03;
      const double integral = trapezoid(
          [&](double u) { return cirpp_forward_rate(k, theta, sigma, x0, u); }, 0.0, t, 4000);
      double d = 0.0;
      const double P = cirpp_zero_coupon(k, theta, sigma, x0, t, &d);
      EXPECT_NEAR(P, std::exp(-integral), 1e-9) << sigma << " " << t;
      // Differentiating P = exp(-integral of f) gives P' = -P f.
      EXPECT_NEAR(d, -P * cirpp_forward_rate(k, theta, sigma, x0, t), 1e-10) << sigma << " " << t;
    }
  }
}

// The shift makes the CIR++ process reproduce its market curve: the table
// of shift integrals and the Simpson integral agree, and exp(-int phi) P_CIR
// is the market discount factor or survival probability.
TEST(CIRpp, ShiftReproducesTheMarketCurve) {
  // The times checked below lie inside the curve pieces as well as on their dates, and reach the
  // horizon of 5.
  CIRppSR sr(0.3, 0.05, 0.1, 0.04, 5.0, kZcDates, kZcPrices, 0.01);
  CIRppDI di(0.4, 0.03, 0.08, 0.02, 5.0, kIntDates, kIntValues, 0.01);
  for (double t : {0.25, 1.0, 1.7, 3.0, 5.0}) {
    // The shift is the market forward rate minus that of the CIR factor, so in the product the CIR
    // parts cancel and the market price is left.
    EXPECT_NEAR(std::exp(-sr.NumericalIntegration_ofPhi_SS(t)) * sr.Compute_ZC_CIR(t),
                sr.MarketZC(t), 1e-9)
        << t;
    EXPECT_NEAR(std::exp(-di.NumericalIntegration_ofPhi_SS(t)) * di.Compute_ZC_CIR(t),
                std::exp(-di.IntegralPLin(t)), 1e-8)
        << t;
    // The table uses the right-end rectangle rule of step 0.001.
    EXPECT_NEAR(sr.Compute_ZC_NI(t), sr.MarketZC(t), 1e-4) << t;
    EXPECT_NEAR(di.Compute_ZC_NI(t), std::exp(-di.IntegralPLin(t)), 1e-4) << t;
  }
  EXPECT_EQ(sr.NumericalIntegration_S(&CIRppSR::Phi, 1.0, 1.0), 0.0);
  // Swapping the limits must change only the sign.
  EXPECT_DOUBLE_EQ(sr.NumericalIntegration_S(&CIRppSR::Phi, 2.0, 1.0),
                   -sr.NumericalIntegration_S(&CIRppSR::Phi, 1.0, 2.0));
}

TEST(CIRpp, SetPrecisionRebuildsTheShiftTable) {
  CIRppSR p(0.5, 0.04, 0.1, 0.03, 1.0, kZcDates, kZcPrices, 0.1);
  // Kept to show that a new time step leaves the table of shift integrals at its size.
  const int nI = p._nIntegral;
  p.SetPrecision(0.25);
  EXPECT_EQ(p._N, 4);
  ASSERT_EQ(p._arrayPhi.size(), 4u);
  // Entry i is the shift at the end of step i, so entry 1 is at 2 * 0.25 = 0.5. Values left from
  // the old step of 0.1 would belong to 0.2.
  EXPECT_DOUBLE_EQ(p._arrayPhi[1], p.Phi(0.5));
  EXPECT_EQ(p._nIntegral, nI);
  EXPECT_NO_THROW(p.VerifyParameters());
}
