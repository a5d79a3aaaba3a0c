#include "common/math/libor_fourier/libor_affine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_cdf.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_rand.h"

namespace {

constexpr double kRate = 0.04;

KovaVect *factor_params(double x0, double p1, double p2, double p3) {
  const double v[4] = {x0, p1, p2, p3};
  return kova_vect_create_from_ptr(4, v);
}

// A flat curve and a structure from T0 to TN, freed at the end.
struct Affine {
  ZCMarketData zc;
  StructLiborAffine S;
  int status;
  Affine(bool cir, const double *p, double T0, double TN, double delta, double rate = kRate) {
    SetInitYieldCurve(0, &zc, rate);
    status = CreateStructLiborAffine(&S, &zc, factor_params(p[0], p[1], p[2], p[3]),
                                     cir ? phi_psi_cir1d : phi_psi_gou1d,
                                     cir ? MaxMgfArg_cir1d : MaxMgfArg_gou1d, T0, TN, delta);
  }
  ~Affine() { FreeStructLiborAffine(&S); }
};

const double kCir[4] = {0.5, 0.2, 0.5, 0.2};  // x0, lambda, theta, eta
const double kGou[4] = {0.5, 0.3, 4.0, 2.0};  // x0, lambda, alpha, beta

// The swap's coefficients seen at Ti for the CIR factor, by the closed
// formulas: P(Ti, T_k) / P(Ti, TN) = exp(Phi_k + Psi_k X_Ti).
struct CirSwap {
  std::vector<double> c, Phi, Psi;
  double Y = 0.0;
  CirSwap(const StructLiborAffine &S, const double *p, int i, int d, double delta, double K) {
    const double lambda = p[1], theta = p[2], eta = p[3];
    const double TN = S.dates->array[S.dates->size - 1], Ti = S.dates->array[i];
    const double tau = TN - Ti, B = (1.0 - std::exp(-lambda * tau)) / lambda;
    for (int k = 0; k <= d; k++) {
      const double u = S.u->array[i + k], s = 1.0 - 2.0 * eta * eta * B * u;
      c.push_back(k == 0 ? -1.0 : (k == d ? 1.0 + delta * K : delta * K));
      Phi.push_back(-(lambda * theta / (2.0 * eta * eta)) * std::log(s));
      Psi.push_back(std::exp(-lambda * tau) * u / s);
    }
    // The swap is worth 0 at X = Y and increases with X: bisection.
    double lo = -50.0, hi = 50.0;
    for (int it = 0; it < 200; it++) {
      const double mid = 0.5 * (lo + hi);
      (value(mid) < 0.0 ? lo : hi) = mid;
    }
    Y = 0.5 * (lo + hi);
  }
  double value(double x) const {
    double v = 0.0;
    for (size_t k = 0; k < c.size(); k++)
      v -= c[k] * std::exp(Phi[k] - Phi[0] + (Psi[k] - Psi[0]) * x);
    return v;
  }
};

// Payer swaption under the CIR factor by the noncentral chi-square law of
// X_Ti = c chi2(nu, omega): E[exp(p X) 1{X > Y}] is the moment generating
// function at p times the tail of the tilted law c / (1 - 2 c p) chi2(nu,
// omega / (1 - 2 c p)).
double cir_payer_chi2(const StructLiborAffine &S, const ZCMarketData &zc, const double *p, int i,
                      int d, double delta, double K, double notional) {
  const CirSwap sw(S, p, i, d, delta, K);
  const double x0 = p[0], lambda = p[1], theta = p[2], eta = p[3];
  const double Ti = S.dates->array[i], TN = S.dates->array[S.dates->size - 1];
  const double B = (1.0 - std::exp(-lambda * Ti)) / lambda, cc = eta * eta * B;
  const double nu = lambda * theta / (eta * eta), omega = x0 * std::exp(-lambda * Ti) / cc;
  double sum = 0.0;
  for (int k = 0; k <= d; k++) {
    const double q = 1.0 - 2.0 * cc * sw.Psi[k];
    const double mgf = std::pow(q, -0.5 * nu) * std::exp(omega * cc * sw.Psi[k] / q);
    const double tail = 1.0 - kova_cdfchi2n(sw.Y * q / cc, nu, omega / q);
    sum -= sw.c[k] * std::exp(sw.Phi[k]) * mgf * tail;
  }
  return BondPrice(&zc, TN) * notional * sum;
}

}  // namespace

TEST(LiborAffine, FittedArgumentsReproduceTheCurveAndDecrease) {
  // A flat curve and a rising file curve, under both factors.
  const char *path = "libor_affine_curve.dat";
  std::FILE *f = std::fopen(path, "w");
  std::fputs("0.985 t=0.5\n0.968 t=1\n0.93 t=2\n0.885 t=3\n0.838 t=4\n0.79 t=5\n0.74 t=6\n", f);
  std::fclose(f);
  for (int file = 0; file < 2; file++) {
    for (int cir = 0; cir < 2; cir++) {
      SCOPED_TRACE(std::string(file ? "file curve, " : "flat curve, ") + (cir ? "CIR" : "GOU"));
      ZCMarketData zc;
      zc.filename = const_cast<char *>(path);
      ASSERT_EQ(SetInitYieldCurve(file, &zc, kRate), 0);
      const double *p = cir ? kCir : kGou;
      StructLiborAffine S;
      ASSERT_EQ(CreateStructLiborAffine(&S, &zc, factor_params(p[0], p[1], p[2], p[3]),
                                        cir ? phi_psi_cir1d : phi_psi_gou1d,
                                        cir ? MaxMgfArg_cir1d : MaxMgfArg_gou1d, 0.5, 5.9, 0.5),
                0);
      const int N = S.dates->size - 1;
      ASSERT_EQ(N, 10);  // trunc(5.4 / 0.5)
      EXPECT_DOUBLE_EQ(S.dates->array[N], 5.5);
      EXPECT_EQ(S.u->array[N], 0.0);
      for (int k = 0; k < N; k++) {
        EXPECT_GT(S.u->array[k], S.u->array[k + 1]) << k;
        const double target = BondPrice(&zc, S.dates->array[k]) / BondPrice(&zc, 5.5);
        EXPECT_NEAR(MomentGF_XTi_PTN(&S, Complex(S.u->array[k], 0.0), 5.5).r, target, 1e-9);
      }
      EXPECT_EQ(indiceTimeLiborAffine(&S, 2.5 + 5e-7), 4);
      EXPECT_EQ(indiceTimeLiborAffine(&S, 2.75), N + 1);
      // The fit is made at the last tenor date 5.5.
      for (int k = 0; k < N; k++)
        EXPECT_NEAR(MomentGF_XTi_PTk(&S, Complex(0, 0), 0.0, S.dates->array[k]).r, 1.0, 1e-12);
      FreeStructLiborAffine(&S);
    }
  }
  std::remove(path);
  // (0.3 - 0.1) / 0.1 rounds below 2: still two periods.
  Affine m(true, kCir, 0.1, 0.3, 0.1);
  ASSERT_EQ(m.status, 0);
  EXPECT_EQ(m.S.dates->size, 3);
}

TEST(LiborAffine, FactorLawsAndTheirBounds) {
  KovaVect *gou = factor_params(0.5, 0.3, 4.0, 2.0);
  for (double t : {0.0, 0.1, 1.0, 30.0}) EXPECT_EQ(MaxMgfArg_gou1d(gou, t), 4.0);
  KovaVect *cir0 = factor_params(0.5, 0.0, 0.5, 0.3);
  for (double t : {0.25, 1.0, 7.0})
    EXPECT_DOUBLE_EQ(MaxMgfArg_cir1d(cir0, t), 1.0 / (2 * 0.09 * t));
  // The CIR coefficients against the textbook forms at a complex argument,
  // and their eta -> 0 limit (phi = lambda theta B z, psi = exp(-lambda t) z).
  KovaVect *cir = factor_params(0.5, 0.2, 0.5, 0.3);
  const double t = 2.0, B = (1 - std::exp(-0.4)) / 0.2;
  const dcomplex z = Complex(0.7, -3.0);
  dcomplex phi, psi;
  phi_psi_cir1d(cir, &phi, &psi, t, z);
  const dcomplex s = RCsub(1.0, RCmul(2 * 0.09 * B, z));
  const dcomplex phi_ref = RCmul(-0.2 * 0.5 / (2 * 0.09), Clog(s));
  const dcomplex psi_ref = Cdiv(RCmul(std::exp(-0.4), z), s);
  EXPECT_NEAR(phi.r, phi_ref.r, 1e-14);
  EXPECT_NEAR(phi.i, phi_ref.i, 1e-14);
  EXPECT_NEAR(psi.r, psi_ref.r, 1e-14);
  EXPECT_NEAR(psi.i, psi_ref.i, 1e-14);
  cir->array[3] = 1e-9;
  phi_psi_cir1d(cir, &phi, &psi, t, z);
  EXPECT_NEAR(phi.r, 0.1 * B * 0.7, 1e-12);
  EXPECT_NEAR(phi.i, -0.1 * B * 3.0, 1e-12);
  EXPECT_NEAR(psi.r, std::exp(-0.4) * 0.7, 1e-12);
  kova_vect_free(&gou);
  kova_vect_free(&cir0);
  kova_vect_free(&cir);
}

TEST(LiborAffine, CirSwaptionsMatchTheNoncentralChiSquareLaw) {
  // Swaptions priced by the Fourier integral against the closed form of the
  // factor's law; one-period swaptions use the closed-form boundary.
  Affine m(true, kCir, 1.0, 6.0, 0.5);
  ASSERT_EQ(m.status, 0);
  const double notional = 100.0;
  struct Case {
    double Ti, Tm, K;
  } cases[] = {{1.0, 6.0, 0.03},  {1.0, 6.0, 0.0408}, {1.0, 6.0, 0.05},   {2.0, 4.0, 0.041},
               {3.0, 3.5, 0.035}, {3.0, 3.5, 0.045},  {5.5, 6.0, 0.0408}, {1.0, 1.5, 0.02}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "Ti " << c.Ti << " Tm " << c.Tm << " K " << c.K);
    const int i = indiceTimeLiborAffine(&m.S, c.Ti), d = indiceTimeLiborAffine(&m.S, c.Tm) - i;
    int st = -1;
    const double payer = cf_swaption_fourier_libaff(&m.S, 0, c.Ti, c.Tm, 0.5, c.K, notional, &st);
    ASSERT_EQ(st, 0);
    const double ref = cir_payer_chi2(m.S, m.zc, kCir, i, d, 0.5, c.K, notional);
    EXPECT_NEAR(payer, ref, 1e-8 * notional);
    // Receiver minus payer is minus the payer swap's value.
    const double receiver =
        cf_swaption_fourier_libaff(&m.S, 1, c.Ti, c.Tm, 0.5, c.K, notional, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(receiver - payer, -SwapValue(&m.zc, c.Ti, c.Tm, 0.5, c.K, notional), 1e-10);
    EXPECT_GT(receiver, 0.0);
  }
}

TEST(LiborAffine, TighterIntegrationMovesThePriceByLessThanOneMillionth) {
  // The swaption's integral recomputed here from the factor's moment
  // generating function with tolerances 1000 times tighter.
  Affine m(true, kCir, 1.0, 6.0, 0.5);
  ASSERT_EQ(m.status, 0);
  const double Ti = 2.0, delta = 0.5, K = 0.04;
  const int i = 2, d = 8;
  const double price = cf_swaption_fourier_libaff(&m.S, 0, Ti, 6.0, delta, K, 1.0);
  const CirSwap sw(m.S, kCir, i, d, delta, K);
  const double umax = MaxMgfArg_cir1d(m.S.params, Ti);
  const double w = std::fmin(std::fmax(sw.Psi[0] / umax, 1e-7), 0.5);
  struct Ctx {
    const StructLiborAffine *S;
    const CirSwap *sw;
    double R, Ti;
  } ctx = {&m.S, &sw, w * umax + (1 - w) * sw.Psi[0], Ti};
  KovaFunc g = {[](double v, void *p) {
                  const Ctx &c = *static_cast<Ctx *>(p);
                  const dcomplex mgf = MomentGF_XTi_PTN(c.S, Complex(c.R, -v), c.Ti);
                  dcomplex s = Complex(0, 0);
                  for (size_t k = 0; k < c.sw->c.size(); k++) {
                    const double a = c.sw->Psi[k] - c.R;
                    s = Cadd(
                        s, RCdiv(c.sw->c[k] * std::exp(c.sw->Phi[k] + a * c.sw->Y), Complex(a, v)));
                  }
                  return Cmul(Cmul(mgf, CIexp(v * c.sw->Y)), s).r;
                },
                &ctx};
  double I, err;
  int neval;
  kova_integration_qag(&g, 0.0, INFINITY, 1e-11, 1e-11, 5000, &I, &err, &neval);
  const double tight = BondPrice(&m.zc, 6.0) * I / M_PI;
  EXPECT_NEAR(price, tight, 1e-6 * price);
  EXPECT_NEAR(price, tight, 1e-6);
}

TEST(LiborAffine, TinyCirVolatilityGivesTheDeterministicCurveIntrinsicValue) {
  // With a nearly deterministic factor the bonds at Ti are the curve's
  // forwards and the swaption is worth its intrinsic value max(A, 0).
  for (double eta : {1e-2, 1e-3}) {
    const double p[4] = {0.5, 0.2, 0.5, eta};
    Affine m(true, p, 1.0, 6.0, 0.5);
    ASSERT_EQ(m.status, 0);
    for (double K : {0.03, 0.05}) {
      SCOPED_TRACE(testing::Message() << "eta " << eta << " K " << K);
      const double A = SwapValue(&m.zc, 1.0, 6.0, 0.5, K, 1.0);
      int st = -1;
      const double payer = cf_swaption_fourier_libaff(&m.S, 0, 1.0, 6.0, 0.5, K, 1.0, &st);
      ASSERT_EQ(st, 0);
      const double receiver = cf_swaption_fourier_libaff(&m.S, 1, 1.0, 6.0, 0.5, K, 1.0, &st);
      EXPECT_NEAR(payer, std::fmax(A, 0.0), 1e-6);
      EXPECT_NEAR(receiver, std::fmax(-A, 0.0), 1e-6);
    }
  }
}

TEST(LiborAffine, GammaOuSwaptionsMatchAnExactSimulationOfTheFactor) {
  // X_Ti = x0 exp(-lambda Ti) + jumps J exp(-lambda (Ti - s)) arriving at
  // rate lambda beta, J exponential of mean 1 / alpha.
  Affine m(false, kGou, 1.0, 4.0, 0.5);
  ASSERT_EQ(m.status, 0);
  const double x0 = kGou[0], lambda = kGou[1], alpha = kGou[2], beta = kGou[3];
  kova_rand_init(6, 1, 0);
  kova_rand_sseed(6, 20240611UL);
  const long n = 200000;
  std::vector<double> X(n);
  for (long p = 0; p < n; p++) {
    const double Ti = 1.0;
    double x = x0 * std::exp(-lambda * Ti), s = 0.0;
    for (int cap = 0; cap < 1000; cap++) {
      s += -std::log(kova_rand_uni(6)) / (lambda * beta);
      if (s > Ti) break;
      x += -std::log(kova_rand_uni(6)) / alpha * std::exp(-lambda * (Ti - s));
    }
    X[p] = x;
  }
  for (double K : {0.03, 0.0408, 0.05}) {
    SCOPED_TRACE(testing::Message() << "K " << K);
    int st = -1;
    const double payer = cf_swaption_fourier_libaff(&m.S, 0, 1.0, 4.0, 0.5, K, 1.0, &st);
    ASSERT_EQ(st, 0);
    // Phi_k, Psi_k of the Gamma OU factor at TN - Ti = 3.
    const double tau = 3.0, e = std::exp(-lambda * tau);
    double sum = 0.0, sum2 = 0.0;
    for (long p = 0; p < n; p++) {
      double v = 0.0;
      for (int k = 0; k <= 6; k++) {
        const double u = m.S.u->array[k];
        const double c = k == 0 ? -1.0 : (k == 6 ? 1.0 + 0.5 * K : 0.5 * K);
        v -= c * std::exp(beta * std::log((alpha - e * u) / (alpha - u)) + e * u * X[p]);
      }
      v = std::fmax(v, 0.0);
      sum += v;
      sum2 += v * v;
    }
    const double mean = sum / n, se = std::sqrt((sum2 / n - mean * mean) / n);
    const double mc = BondPrice(&m.zc, 4.0) * mean, mc_se = BondPrice(&m.zc, 4.0) * se;
    EXPECT_NEAR(payer, mc, 4.0 * mc_se + 1e-6);
    EXPECT_LT(mc_se, 0.02 * mc);
  }
}

TEST(LiborAffine, EmptySwapsExpiredOptionsAndRefusals) {
  Affine m(true, kCir, 0.0, 3.0, 0.5);
  ASSERT_EQ(m.status, 0);
  int st = -1;
  EXPECT_EQ(cf_swaption_fourier_libaff(&m.S, 0, 1.0, 1.0, 0.5, 0.04, 1.0, &st), 0.0);
  EXPECT_EQ(st, 0);
  // Exercised at once: the intrinsic value.
  const double A = SwapValue(&m.zc, 0.0, 3.0, 0.5, 0.03, 1.0);
  EXPECT_NEAR(cf_swaption_fourier_libaff(&m.S, 0, 0.0, 3.0, 0.5, 0.03, 1.0, &st), A, 1e-15);
  EXPECT_NEAR(cf_swaption_fourier_libaff(&m.S, 1, 0.0, 3.0, 0.5, 0.03, 1.0, &st), 0.0, 1e-15);

  testing::internal::CaptureStdout();
  EXPECT_TRUE(std::isnan(cf_swaption_fourier_libaff(&m.S, 0, 1.25, 3.0, 0.5, 0.04, 1.0, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  EXPECT_TRUE(std::isnan(cf_swaption_fourier_libaff(&m.S, 0, 2.0, 1.0, 0.5, 0.04, 1.0, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  // An argument between the bounds at TN and at TN - Ti takes Psi_0 beyond
  // the bound at Ti: no Fourier representation.
  const double keep = m.S.u->array[2];
  m.S.u->array[2] = 0.5 * (MaxMgfArg_cir1d(m.S.params, 3.0) + MaxMgfArg_cir1d(m.S.params, 2.0));
  EXPECT_TRUE(std::isnan(cf_swaption_fourier_libaff(&m.S, 0, 1.0, 3.0, 0.5, 0.04, 1.0, &st)));
  EXPECT_EQ(st, COMPUTATION_FAILED);
  m.S.u->array[2] = keep;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Warning: Fourier method can't be used in this case!\n"), std::string::npos);

  // Structures that cannot be built: a CIR factor without volatility,
  // negative forward rates, a period that is not positive.
  testing::internal::CaptureStdout();
  const double flat[4] = {0.5, 0.2, 0.5, 0.0};
  EXPECT_EQ(Affine(true, flat, 1.0, 3.0, 0.5).status, COMPUTATION_FAILED);
  EXPECT_EQ(Affine(true, kCir, 1.0, 3.0, 0.5, -0.01).status, COMPUTATION_FAILED);
  EXPECT_EQ(Affine(false, kGou, 1.0, 3.0, 0.0).status, COMPUTATION_FAILED);
  EXPECT_EQ(Affine(false, kGou, 3.0, 1.0, 0.5).status, COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
}
