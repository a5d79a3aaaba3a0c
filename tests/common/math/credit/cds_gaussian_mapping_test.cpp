// Gaussian-mapping CDS pricer.
#include "common/math/credit/cds_gaussian_mapping.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/math/credit/cds_nocorr.h"
#include "tests/common/math/credit/credit_reference.h"
#include "tests/common/math/credit/credit_test_util.h"

namespace {

std::vector<double> quarterly(int n) {
  std::vector<double> d(1, 0.0);
  for (int i = 1; i <= n; ++i) d.push_back(i * 0.25);
  return d;
}

// Trapezoid rule on [-L, L] with n panels of a Gaussian-weighted integrand.
template <class F>
double gauss_expectation(F f, int n = 400, double L = 9.0) {
  const double h = 2 * L / n;
  double s = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double z = -L + i * h;
    s += (i == 0 || i == n ? 0.5 : 1.0) * f(z) * std::exp(-0.5 * z * z);
  }
  return s * h / std::sqrt(2 * M_PI);
}

// The intensity factor (kI, thetaI, sigmaI, lambda0), the rate factor (kR,
// thetaR, sigmaR, r0) and their correlation.
CdsInputs factors(double kI, double thetaI, double sigmaI, double lambda0, double kR, double thetaR,
                  double sigmaR, double r0, double rho) {
  // T, n and R are not read by the Gaussian mapping.
  return CdsInputs{0, 0, 0, kR, thetaR, sigmaR, r0, kI, thetaI, sigmaI, lambda0, rho};
}

}  // namespace

TEST(CIR_Mapped_toVasicek, MappedVolatility) {
  CIR_Mapped_toVasicek m(0.5, 0.04, 0.1, 0.03, 5.0);
  EXPECT_NEAR(m.Compute_ZC_CIR(5.0), 0.835234, 5e-7);
  EXPECT_NEAR(m.mappedVol, 0.0185564, 5e-8);
  EXPECT_NEAR(m.Compute_VasicekMappedVolatility(1.0), 0.0176535, 5e-8);
  // The mapped Vasicek price equals the CIR one at the horizon.
  EXPECT_NEAR(m.Compute_ZC_Vasicek(5.0), m.Compute_ZC_CIR(5.0), 1e-13);
  EXPECT_NEAR(m.A_Vasicek(5.0), std::log(m.Compute_ZC_CIR(5.0)), 1e-13);
  // Below 1e-4 the CIR price is taken as 1.
  EXPECT_NEAR(m.Compute_VasicekMappedVolatility(0.00005), 8430.46, 0.1);
  EXPECT_NEAR(m.Compute_ZC_CIRn(2.0), m.A_CIR(2.0) * std::exp(-m.B_CIR(2.0) * 0.03), 1e-14);
  EXPECT_NEAR(m.Compute_ZC_CIR_d(2.0), m.Compute_ZC_CIR_d_num(2.0), 1e-7);
  EXPECT_NEAR(g(0.5, 2.0), (1 - std::exp(-1.0)) / 0.5, 1e-15);
  // No variance to match at t = 0 (M = 0): sigma sqrt(x0).
  EXPECT_NEAR(m.Compute_VasicekMappedVolatility(0.0), 0.0173205, 5e-8);
}

class GaussMapping : public ::testing::Test {
 protected:
  std::vector<double> zd, zp;
  void SetUp() override { flat_zero_curve(0.04, 6, zd, zp); }
};

TEST_F(GaussMapping, ValuesAtZeroAndErrors) {
  CDS_GaussianMapping_Old c(factors(0.5, 0.04, 0.1, 0.03, 0.3, 0.05, 0.1, 0.04, 0.3),
                            CdsCurves{zd, zp, {0, 6}, {0.02, 0.02}}, quarterly(8), 0.6);
  EXPECT_EQ(c.Compute_M2_Vasicek(0.0), 1.0);
  EXPECT_EQ(c.Compute_M1_Vasicek(0.0), 0.03);
  EXPECT_EQ(c.Delta(0.0), 0.0);
  EXPECT_EQ(c.Compute_M1_Vasicek_Corrected(0.0), 1.0);
  EXPECT_DOUBLE_EQ(c.horizon, 2.0);
  const std::string fsum =
      "*** Error: ** Error: in the routine CDS_GaussianMapping::f_Sum. Bad input data!";
  double prot = 0, prem = 0;
  EXPECT_EQ(logic_error_text([&] { c.Quote(2.0, 0, prot, prem); }), fsum);
  EXPECT_EQ(logic_error_text([&] { c.Quote(2.0, 9, prot, prem); }), fsum);
  EXPECT_EQ(logic_error_text([&] {
              CDS_GaussianMapping_Old d(factors(0.5, 0.04, 0.1, 0.03, 0.3, 0.05, 0.1, 0.04, 1.2),
                                        CdsCurves{zd, zp, {0, 6}, {0.02, 0.02}}, quarterly(8), 0.6);
            }),
            "*** Error: CDS_GaussianMapping_Old: Correlation must be in [-1, 1].");
  EXPECT_EQ(logic_error_text([&] {
              CDS_GaussianMapping_Old d(factors(0.5, 0.04, 0.3, 0.03, 0.3, 0.05, 0.1, 0.04, 0.5),
                                        CdsCurves{zd, zp, {0, 6}, {0.02, 0.02}}, quarterly(8), 0.6);
            }),
            "*** Error: Parameters of CIR process do not satisfy initial condition: 2*_k*_theta >= "
            "SQR(_sigma).");
}

TEST_F(GaussMapping, QuoteTwiceGivesTheSameResult) {
  CDS_GaussianMapping_Old c(factors(0.5, 0.04, 0.1, 0.03, 0.3, 0.05, 0.1, 0.04, -0.4),
                            CdsCurves{zd, zp, {0, 1, 6}, {0.02, 0.03, 0.04}}, quarterly(8), 0.6);
  double p1, q1, p2, q2;
  const double s1 = c.Quote(2.0, 8, p1, q1);
  const double s2 = c.Quote(2.0, 8, p2, q2);
  EXPECT_EQ(s1, s2);
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(q1, q2);
  EXPECT_DOUBLE_EQ(p1, 0.6 * c.protectionLeg);
  EXPECT_DOUBLE_EQ(q1, c.accrualLeg + c.premiumSum);
  EXPECT_GT(s1, 0.0);
  // The legs are the fixed-step integrals of f1 and f2 over the periods.
  double A = 0.0, P = 0.0;
  for (int i = 1; i <= 8; ++i) {
    A += c.integrator.compute(&CDS_GaussianMapping_Old::f1, c.paymentDates[i - 1],
                              c.paymentDates[i]);
    P += c.integrator.compute(&CDS_GaussianMapping_Old::f2, c.paymentDates[i - 1],
                              c.paymentDates[i]);
  }
  EXPECT_DOUBLE_EQ(c.accrualLeg, A);
  EXPECT_DOUBLE_EQ(c.protectionLeg, P);
  EXPECT_DOUBLE_EQ(c.premiumSum, c.f_Sum(1, 8));
}

// The Gaussian moments against their definitions: Var and Cov of the
// integrated Vasicek factors by quadrature of their kernels, and
// E[x_I exp(-Y)] by quadrature over the Gaussian pair.
TEST_F(GaussMapping, GaussianMomentsAgainstQuadrature) {
  const double kI = 0.5, kR = 0.3, rho = -0.6, t = 1.7;
  CDS_GaussianMapping_Old c(factors(kI, 0.04, 0.15, 0.03, kR, 0.05, 0.1, 0.04, rho),
                            CdsCurves{zd, zp, {0, 6}, {0.02, 0.02}}, quarterly(8), 0.6);
  const double sI = c.intensityMapping.Compute_VasicekMappedVolatility(t);
  const double sR = c.rateMapping.Compute_VasicekMappedVolatility(t);
  // Var Y = int_0^t (sI bI(u))^2 + (sR bR(u))^2 + 2 rho sI sR bI bR du, b(u) = (1 - e^(-k (t - u)))
  // / k.
  const int n = 20000;
  double V = 0.0, C = 0.0, vI = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double u = t * i / n, w = (i == 0 || i == n ? 0.5 : 1.0) * t / n;
    const double bI = (1 - std::exp(-kI * (t - u))) / kI, bR = (1 - std::exp(-kR * (t - u))) / kR;
    const double eI = std::exp(-kI * (t - u));
    V += w * (sI * sI * bI * bI + sR * sR * bR * bR + 2 * rho * sI * sR * bI * bR);
    C += w * (sI * eI * (sI * bI + rho * sR * bR));
    vI += w * sI * sI * eI * eI;
  }
  EXPECT_NEAR(c.variance_A(t), V, 1e-9 * V);
  EXPECT_NEAR(c.variance_B(t), vI, 1e-9 * vI);
  EXPECT_NEAR(c.rho_bar(t) * std::sqrt(V * vI), C, 1e-8 * std::fabs(C));
  const double A = c.mean_A(t), mI = c.mean_B(t);
  // X = mI + sqrt(vI) z1, Y = A + C / sqrt(vI) z1 + sqrt(V - C^2 / vI) z2.
  const double a = C / std::sqrt(vI), b = std::sqrt(V - C * C / vI);
  const double M1 = gauss_expectation(
      [&](double z1) {
        return gauss_expectation(
            [&](double z2) { return (mI + std::sqrt(vI) * z1) * std::exp(-(A + a * z1 + b * z2)); },
            100);
      },
      100);
  const double M2 = gauss_expectation([&](double z) { return std::exp(-(A + std::sqrt(V) * z)); });
  EXPECT_NEAR(c.Compute_M2_Vasicek(t), M2, 1e-10);
  EXPECT_NEAR(c.Compute_M1_Vasicek(t), M1, 1e-10);
  EXPECT_NEAR(c.Compute_M1_Vasicek_Deg(t),
              std::exp(0.5 * c.variance_Ad(t) - c.mean_Ad(t)) *
                  (mI - c.rho_bard(t) * std::sqrt(c.variance_Ad(t) * vI)),
              1e-12);
  EXPECT_NEAR(c.Delta(t), c.Delta_num(t), 1e-7);
}

// With independent factors the mapped Vasicek prices equal the CIR ones at
// each date, so E[exp(-Y)] is the product of the two CIR prices.
TEST_F(GaussMapping, IndependentMomentIsTheProductOfTheCirPrices) {
  CDS_GaussianMapping_Old c(factors(0.5, 0.04, 0.15, 0.03, 0.3, 0.05, 0.1, 0.04, 0.0),
                            CdsCurves{zd, zp, {0, 6}, {0.02, 0.02}}, quarterly(8), 0.6);
  for (double t : {0.3, 1.0, 2.0})
    EXPECT_NEAR(c.Compute_M2_Vasicek(t),
                c.intensityMapping.Compute_ZC_CIR(t) * c.rateMapping.Compute_ZC_CIR(t), 1e-13)
        << t;
}

// Credit triangle at sigmaI -> 0 and rho = 0 (flat curves), and agreement
// with the deterministic pricer on the same dates when both volatilities
// vanish.
TEST_F(GaussMapping, CreditTriangleAndDeterministicLimit) {
  const double r = 0.04, lambda = 0.02, R = 0.4;
  const std::vector<double> dates = quarterly(8);
  const FlatLegs L = flat_cds_legs(r, lambda, 8, 4.0);
  for (double sigmaI : {1e-3, 0.0}) {
    for (double sigmaR : {0.1, 1e-3}) {
      CDS_GaussianMapping_Old c(factors(0.5, 0.04, sigmaI, 0.03, 0.3, 0.05, sigmaR, 0.04, 0.0),
                                CdsCurves{zd, zp, {0, 6}, {lambda, lambda}}, dates, 1 - R);
      double prot, prem;
      const double s = c.Quote(2.0, 8, prot, prem);
      EXPECT_NEAR(s, lambda * (1 - R), 0.02 * lambda * (1 - R)) << sigmaI << " " << sigmaR;
      EXPECT_NEAR(s, L.spread(1 - R), 2e-3 * s) << sigmaI << " " << sigmaR;
    }
  }
  CDS_NoCorr_MarketData det({0, 6}, {lambda, lambda}, zd, zp, 2.0, 4, R);
  CDS_GaussianMapping_Old g0(factors(0.5, 0.04, 0.0, 0.03, 0.3, 0.05, 0.0, 0.04, 0.0),
                             CdsCurves{zd, zp, {0, 6}, {lambda, lambda}}, dates, 1 - R);
  double p1, q1, p2, q2;
  const double sd = det.CdsRate(2.0, 8, q1, p1);
  const double sg = g0.Quote(2.0, 8, p2, q2);
  EXPECT_NEAR(sg, sd, 1e-5 * sd);
  EXPECT_NEAR(p2, p1, 1e-5 * p1);
  EXPECT_NEAR(q2, q1, 1e-5 * q1);
}

TEST_F(GaussMapping, FileConstructorMatchesArrays) {
  ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string fi = dir.write("int.txt", "0 0.02\n1 0.03\n6 0.04\n");
  std::string zc;
  for (std::size_t i = 0; i < zd.size(); ++i) {
    char line[64];
    snprintf(line, sizeof line, "%.17g %.17g\n", zd[i], zp[i]);
    zc += line;
  }
  const std::string fz = dir.write("zc.txt", zc);
  CDS_GaussianMapping_Old a(factors(0.5, 0.04, 0.1, 0.03, 0.3, 0.05, 0.1, 0.04, 0.5),
                            CdsCurves{zd, zp, {0, 1, 6}, {0.02, 0.03, 0.04}}, quarterly(4), 0.6);
  CDS_GaussianMapping_Old f(factors(0.5, 0.04, 0.1, 0.03, 0.3, 0.05, 0.1, 0.04, 0.5), fi, fz,
                            quarterly(4), 0.6);
  double p, q;
  EXPECT_DOUBLE_EQ(a.Quote(1.0, 4, p, q), f.Quote(1.0, 4, p, q));
}

// With independent factors the CIR++ processes discount and survive exactly
// as their market curves, so the spread is the deterministic one whatever the
// volatilities; the mapping's only error there is the rate price at the
// horizon's volatility inside the correction.
TEST_F(GaussMapping, IndependentFactorsGiveTheDeterministicSpread) {
  const std::vector<double> id = {0, 1, 6}, iv = {0.02, 0.03, 0.04};
  CDS_NoCorr_MarketData det(id, iv, zd, zp, 2.0, 4, 0.4);
  double q0, p0;
  const double sd = det.CdsRate(2.0, 8, q0, p0);
  for (double sigma : {0.05, 0.1}) {
    CDS_GaussianMapping_Old c(factors(0.15, 0.05, sigma, 0.05, 0.15, 0.05, sigma, 0.05, 0.0),
                              CdsCurves{zd, zp, id, iv}, quarterly(8), 0.6);
    double p, q;
    const double s = c.Quote(2.0, 8, p, q);
    EXPECT_NEAR(s, sd, 1e-4 * sd) << sigma;
    EXPECT_NEAR(p, p0, 1e-4 * p0) << sigma;
    EXPECT_NEAR(q, q0, 1e-5 * q0) << sigma;
  }
}
