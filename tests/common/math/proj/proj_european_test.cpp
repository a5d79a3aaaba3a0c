// Frame-projection models and European pricer: cumulants against numerical
// derivatives of the characteristic function, prices against the
// Black-Scholes closed form and a Gil-Pelaez integral of independently
// written characteristic functions, put-call parity, strikes outside the grid
// and refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

#include "common/error_msg.h"
#include "common/math/proj/proj_pricers.h"
#include "kova/kova_bs.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_specfun.h"

namespace {

using cx = std::complex<double>;
constexpr cx I(0.0, 1.0);

constexpr double S0 = 100.0, R = 0.05, Q = 0.02, T = 1.0;
// Kou without jumps: the lognormal model of volatility 0.2.
constexpr ProjKou kNoJumps{.sigma = 0.2, .lambda = 0.0, .eta1 = 3.0, .eta2 = 2.0, .p = 0.5};
constexpr ProjGrid kGrid12{.n = 12, .L = 10};

// ---- Independent characteristic exponents (martingale-corrected here, not
// through the models' drift formulas): ln E[exp(i u X_1)] of the log-return.
enum Kind { KOU, NIG, CGMY };
struct Params {
  Kind kind;
  double a, b, c, d, e;  // Kou: sigma lambda p eta1 eta2; NIG: alpha beta delta; CGMY: C G M Y
};

cx raw_exponent(const Params &p, cx u) {
  switch (p.kind) {
    case KOU:
      return -0.5 * p.a * p.a * u * u +
             p.b * (p.c * p.d / (p.d - I * u) + (1.0 - p.c) * p.e / (p.e + I * u) - 1.0);
    case NIG: {
      const double g = std::sqrt(p.a * p.a - p.b * p.b);
      return -p.c * (std::sqrt(p.a * p.a - (p.b + I * u) * (p.b + I * u)) - g);
    }
    case CGMY:
      return p.a * std::tgamma(-p.d) *
             (std::pow(p.c - I * u, p.d) - std::pow(p.c, p.d) + std::pow(p.b + I * u, p.d) -
              std::pow(p.b, p.d));
  }
  return 0.0;
}

// ln E[exp(i u ln(S_T/S0))] with the drift that makes the forward exact.
cx ln_cf(const Params &p, cx u, double t) {
  const cx comp = raw_exponent(p, cx(0.0, -1.0));
  return t * (raw_exponent(p, u) + I * u * ((R - Q) - comp));
}

struct GP {
  const Params *p;
  double k;      // log strike relative to the spot
  double shift;  // 1 for the share measure, 0 for the money measure
};
double gp_integrand(double v, void *vp) {
  const GP *g = static_cast<const GP *>(vp);
  const cx l = ln_cf(*g->p, cx(v, -g->shift), T) - g->shift * (R - Q) * T;
  return std::exp(l.real()) * std::sin(l.imag() - v * g->k) / v;
}
// Call by the Gil-Pelaez inversion, integrated adaptively.
double gil_pelaez_call(const Params &p, double K) {
  const double k = std::log(K / S0);
  double P[2];
  for (int j = 0; j < 2; ++j) {
    GP g = {&p, k, j == 0 ? 1.0 : 0.0};
    KovaFunc F = {gp_integrand, &g};
    double res, err;
    int nev;
    kova_integration_qag(&F, 0.0, INFINITY, 1e-13, 1e-12, 0, &res, &err, &nev);
    P[j] = 0.5 + res / M_PI;
  }
  return S0 * std::exp(-Q * T) * P[0] - K * std::exp(-R * T) * P[1];
}

std::unique_ptr<Model_proj> build(const Params &p) {
  switch (p.kind) {
    case KOU: {
      auto m = std::make_unique<Kou_Model_proj>();
      m->r = R, m->q = Q;
      m->setParams(p.a, p.b, p.c, p.d, p.e, 0.0);
      return m;
    }
    case NIG: {
      auto m = std::make_unique<NIG_Model_proj>();
      m->r = R, m->q = Q;
      m->setParams(p.a, p.b, p.c, 0.0);
      return m;
    }
    case CGMY: {
      auto m = std::make_unique<CGMY_Model_proj>();
      m->r = R, m->q = Q;
      m->setParams(p.a, p.b, p.c, p.d, 0.0);
      return m;
    }
  }
  return nullptr;
}

const Params kModels[] = {
    {KOU, 0.15, 1.5, 0.35, 12.0, 6.0},
    {NIG, 12.0, -3.0, 0.25, 0.0, 0.0},
    {CGMY, 1.0, 8.0, 12.0, 0.6, 0.0},
    {CGMY, 0.05, 5.0, 6.0, 1.5, 0.0},
};

}  // namespace

// The cumulants sizing the grid are those of the characteristic function,
// read from its derivatives at 0 by central differences: i c1 = psi'(0),
// -c2 = psi''(0), c4 = psi''''(0).
TEST(ProjModels, CumulantsMatchTheCharacteristicFunction) {
  for (const Params &p : kModels) {
    auto m = build(p);
    auto lpsi = [&](double xi) {
      dcomplex z;
      m->rn_chf(1.0, xi, &z);
      return std::log(cx(z.r, z.i));
    };
    dcomplex one;
    m->rn_chf(0.7, 0.0, &one);
    EXPECT_NEAR(one.r, 1.0, 1e-15);
    EXPECT_NEAR(one.i, 0.0, 1e-15);
    const double h = 1e-3;
    const cx d1 = (lpsi(h) - lpsi(-h)) / (2 * h);
    const cx d2 = (lpsi(h) - 2.0 * lpsi(0) + lpsi(-h)) / (h * h);
    EXPECT_NEAR(d1.imag(), m->c1, 1e-6) << p.kind;
    EXPECT_NEAR(-d2.real(), m->c2, 1e-5 * m->c2) << p.kind;
    const double h4 = 0.05;
    const cx d4 =
        (lpsi(2 * h4) - 4.0 * lpsi(h4) + 6.0 * lpsi(0) - 4.0 * lpsi(-h4) + lpsi(-2 * h4)) /
        std::pow(h4, 4);
    EXPECT_NEAR(d4.real(), m->c4, 2e-2 * m->c4) << p.kind;
    // The drift makes the forward exact: against the independent exponent.
    EXPECT_NEAR(ln_cf(p, 0.8, 1.0).imag(), lpsi(0.8).imag(), 1e-12) << p.kind;
    EXPECT_NEAR(ln_cf(p, 0.8, 1.0).real(), lpsi(0.8).real(), 1e-12) << p.kind;
  }
}

TEST(ProjModels, BlackScholesModelAndKouWithoutJumps) {
  BlackScholes_Model_proj bs;
  bs.r = R, bs.q = Q;
  bs.setParams(0.2, 0.0);
  EXPECT_NEAR(bs.get_truncation_alpha(10, 2.0), 10 * 0.2 * std::sqrt(2.0), 1e-14);
  Kou_Model_proj kou;
  kou.r = R, kou.q = Q;
  kou.setParams(0.2, 0.0, 0.4, 3.0, 2.0, 0.0);
  for (double xi : {0.0, 0.5, 3.0, 40.0}) {
    dcomplex a, b;
    bs.rn_chf(0.5, xi, &a);
    kou.rn_chf(0.5, xi, &b);
    EXPECT_NEAR(a.r, b.r, 1e-15);
    EXPECT_NEAR(a.i, b.i, 1e-15);
  }
  // The roots of sigma^2 b^2 / 2 + drift b - x = 0.
  double b1, b2;
  bs.bs_roots(0.3, &b1, &b2);
  for (double b : {b1, b2}) EXPECT_NEAR(0.02 * b * b + bs.drift * b - 0.3, 0.0, 1e-13);
  EXPECT_GT(b1, b2);
  dcomplex z;
  bs.cf_phim_BS(2.0, 3.0, &z);
  EXPECT_NEAR(z.r, 9.0 / 13.0, 1e-15);
  EXPECT_NEAR(z.i, 6.0 / 13.0, 1e-15);
}

// A tilt theta evaluates the untilted function at xi - i theta.
TEST(ProjModels, CgmyTiltShiftsTheFrequency) {
  const Params p = {CGMY, 1.0, 8.0, 12.0, 0.6, 0.0};
  CGMY_Model_proj m;
  m.r = R, m.q = Q;
  m.setParams(1.0, 8.0, 12.0, 0.6, 1.5);
  dcomplex z;
  m.rn_chf(1.0, 2.0, &z);
  const cx ref = std::exp(ln_cf(p, cx(2.0, -1.5), 1.0));
  EXPECT_NEAR(z.r, ref.real(), 1e-12);
  EXPECT_NEAR(z.i, ref.imag(), 1e-12);
}

TEST(ProjEuropean, KouWithoutJumpsIsBlackScholes) {
  for (double K : {70.0, 95.0, 100.0, 130.0}) {
    double put, call;
    ASSERT_EQ(Dozoru_PROJ_kou_european(
                  kNoJumps,
                  ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = K, .T = T, .r = R, .q = Q},
                  kGrid12, &put),
              0);
    ASSERT_EQ(Dozoru_PROJ_kou_european(
                  kNoJumps,
                  ProjOption{.payoff = ProjPayoff::Call, .S0 = S0, .K = K, .T = T, .r = R, .q = Q},
                  kGrid12, &call),
              0);
    EXPECT_NEAR(put, kova_bs_put(S0, K, T, R, Q, 0.2), 1e-8) << K;
    EXPECT_NEAR(call, kova_bs_call(S0, K, T, R, Q, 0.2), 1e-8) << K;
  }
}

// Kou, NIG and CGMY against the Gil-Pelaez integral, and call - put equal to
// the forward difference to rounding.
TEST(ProjEuropean, LevyModelsMatchFourierInversionAndParity) {
  for (const Params &p : kModels) {
    auto m = build(p);
    for (double K : {80.0, 100.0, 125.0}) {
      double put, call;
      ASSERT_EQ(price_european_model(
                    m.get(), ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = K, .T = T},
                    kGrid12, &put),
                0);
      ASSERT_EQ(price_european_model(
                    m.get(), ProjOption{.payoff = ProjPayoff::Call, .S0 = S0, .K = K, .T = T},
                    kGrid12, &call),
                0);
      const double fwd = S0 * std::exp(-Q * T) - K * std::exp(-R * T);
      EXPECT_NEAR(call - put, fwd, 1e-12 * S0) << p.kind << " K " << K;
      EXPECT_NEAR(call, gil_pelaez_call(p, K), 2e-6) << p.kind << " K " << K;
    }
  }
}

// The entry points convert their parameters as the pricer expects: NIG from
// (sigma, theta, nu), CGMY through both CGMY entry points.
TEST(ProjEuropean, EntryPointsConvertParameters) {
  const double sigma = 0.2, theta = -0.1, nu = 0.3;
  const double beta = theta / (sigma * sigma);
  const Params nig = {NIG,  std::sqrt(1.0 / (nu * sigma * sigma) + beta * beta),
                      beta, sigma / std::sqrt(nu),
                      0.0,  0.0};
  double call, put, put2;
  ASSERT_EQ(
      Dozoru_PROJ_NIG_european(
          ProjNig{.sigma = sigma, .theta = theta, .nu = nu},
          ProjOption{.payoff = ProjPayoff::Call, .S0 = S0, .K = 105.0, .T = T, .r = R, .q = Q},
          kGrid12, &call),
      0);
  EXPECT_NEAR(call, gil_pelaez_call(nig, 105.0), 2e-6);
  ASSERT_EQ(Dozoru_PROJ_CGMY_european(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 0.6},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 95.0, .T = T, .r = R, .q = Q},
                kGrid12, &put),
            0);
  ASSERT_EQ(price_european_cgmy(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 0.6},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 95.0, .T = T, .r = R, .q = Q},
                kGrid12, &put2),
            0);
  EXPECT_EQ(put, put2);
  const Params cgmy = {CGMY, 1.0, 8.0, 12.0, 0.6, 0.0};
  EXPECT_NEAR(put, gil_pelaez_call(cgmy, 95.0) - S0 * std::exp(-Q * T) + 95.0 * std::exp(-R * T),
              2e-6);
}

// Strikes beyond either end of the grid: the truncated density has no mass
// there, so the put is 0 (strike below) or its forward value (strike above);
// moving the grid up to a far strike would fold the density onto the top of
// the grid and give the put thousands off.
TEST(ProjEuropean, StrikesOutsideTheGrid) {
  for (double K : {1e3, 1e4, 1e6, 5.0, 1e-3}) {
    double put, call;
    ASSERT_EQ(Dozoru_PROJ_kou_european(
                  kNoJumps,
                  ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = K, .T = T, .r = R, .q = Q},
                  kGrid12, &put),
              0);
    ASSERT_EQ(Dozoru_PROJ_kou_european(
                  kNoJumps,
                  ProjOption{.payoff = ProjPayoff::Call, .S0 = S0, .K = K, .T = T, .r = R, .q = Q},
                  kGrid12, &call),
              0);
    EXPECT_NEAR(put, kova_bs_put(S0, K, T, R, Q, 0.2), 1e-8 * std::max(1.0, K)) << K;
    EXPECT_NEAR(call, kova_bs_call(S0, K, T, R, Q, 0.2), 1e-8 * std::max(1.0, K)) << K;
  }
}

TEST(ProjEuropean, RefusesInputsOutsideTheDomain) {
  testing::internal::CaptureStderr();
  double v = -1.0;
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                ProjKou{.sigma = 0.2, .lambda = 1.0, .eta1 = 0.8, .eta2 = 2.0, .p = 0.5},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);  // eta1 <= 1: no finite forward
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                ProjKou{.sigma = 0.2, .lambda = 1.0, .eta1 = 3.0, .eta2 = 2.0, .p = 1.5},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);  // p > 1
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                kNoJumps,
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 2, .L = 10}, &v),
            STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                kNoJumps,
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 40, .L = 10}, &v),
            STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                kNoJumps,
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 0}, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                kNoJumps,
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = 0.0, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_kou_european(
                ProjKou{.sigma = NAN, .lambda = 0.0, .eta1 = 3.0, .eta2 = 2.0, .p = 0.5},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_CGMY_european(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 1.0},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            ALPHA_Y_EQUAL_TO_ONE);
  EXPECT_EQ(Dozoru_PROJ_CGMY_european(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 0.9, .Y = 0.5},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);  // M <= 1: no finite forward
  EXPECT_EQ(Dozoru_PROJ_CGMY_european(
                ProjCgmy{.C = 1.0, .G = 8.0, .M = 12.0, .Y = 2.0},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_NIG_european(
                ProjNig{.sigma = 0.2, .theta = 2.0, .nu = 0.3},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);  // alpha <= |beta + 1|
  EXPECT_EQ(Dozoru_PROJ_NIG_european(
                ProjNig{.sigma = 0.2, .theta = 0.1, .nu = -0.3},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);
  EXPECT_EQ(Dozoru_PROJ_NIG_european(
                ProjNig{.sigma = 0.2, .theta = 0.1, .nu = 0.3},
                ProjOption{.payoff = ProjPayoff::Put, .S0 = -S0, .K = 100, .T = T, .r = R, .q = Q},
                ProjGrid{.n = 10, .L = 10}, &v),
            COMPUTATION_FAILED);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("in function Dozoru_PROJ_kou_european"), std::string::npos);
  EXPECT_EQ(v, -1.0);
}
