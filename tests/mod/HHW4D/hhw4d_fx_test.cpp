// The four-factor Heston-Hull-White FX call: against the Heston call on the
// forward when the rates are frozen, against Black-Scholes with the exact
// forward variance when the variance is nearly frozen and the rates are
// correlated with the rate of exchange, the moneyness convention, and the
// model record's vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HHW4D/HHW4D_STDx/hhw4d_stdx.h"
#include "tests/mod/vector_view.h"

namespace {

struct Params {
  double theta = 0.1;
  std::vector<double> rates{0.02, 0.05}, initial{1.35, 0.1}, speeds{0.5, 0.3, 0.6},
      sigmas{0.3, 0.007, 0.012}, rho{-0.4, -0.15, -0.15, 0.3, 0.3, 0.25};
};

struct Result {
  int status;
  double price;
};

Result fx_call(Params p, double delta, double T) {
  KovaVect rates = vector_view(p.rates), ini = vector_view(p.initial), sp = vector_view(p.speeds),
           sg = vector_view(p.sigmas), rho = vector_view(p.rho);
  VAR model[HHW4D_NVAR + 1] = {};
  model[HHW4D_MEAN_REVERSION].Vvalue.V_DOUBLE = p.theta;
  model[HHW4D_RATES].Vvalue.V_VECT = &rates;
  model[HHW4D_INITIAL].Vvalue.V_VECT = &ini;
  model[HHW4D_SPEEDS].Vvalue.V_VECT = &sp;
  model[HHW4D_SIGMAS].Vvalue.V_VECT = &sg;
  model[HHW4D_CORRELATIONS].Vvalue.V_VECT = &rho;
  Result r{0, NAN};
  r.status = hhw4d_fx_call(model, delta, T, &r.price);
  return r;
}

double B(double l, double T) { return (1 - std::exp(-l * T)) / l; }

// With frozen rates (eta_d = eta_f -> 0) the call is Heston's on the
// forward, whatever the rates' correlations with the variance; delta = 0 is
// the at-the-money-forward strike.
TEST(Hhw4dFx, FrozenRatesAreHestonOnTheForward) {
  InitErrorMsg();
  Params p;
  p.sigmas = {0.3, 1e-9, 1e-9};
  p.rho = {-0.4, 0, 0, 0.3, 0.3, 0.25};
  // The range follows the log-moneyness, so a rate of exchange far from 1
  // (150, as for a yen rate) is priced as well as one near it.
  for (double xi0 : {1.35, 150.0}) {
    p.initial[0] = xi0;
    for (double T : {0.5, 2.0}) {
      for (double delta : {-2.0, 0.0, 1.5}) {
        SCOPED_TRACE(xi0 * 1000 + T * 100 + delta);
        const double F0 = xi0 * std::exp((0.02 - 0.05) * T);
        const double K = F0 * std::exp(0.1 * delta * std::sqrt(T));
        double heston, d;
        ASSERT_EQ(CFCallHeston({.S = xi0,
                                .K = K,
                                .T = T,
                                .r = 0.02,
                                .divid = 0.05,
                                .v = 0.1,
                                .kappa = 0.5,
                                .theta = 0.1,
                                .sigma = 0.3,
                                .rho = -0.4},
                               &heston, &d),
                  0);
        const Result r = fx_call(p, delta, T);
        ASSERT_EQ(r.status, 0);
        EXPECT_NEAR(r.price, heston, 1e-7 * xi0);
      }
    }
  }
}

// A nearly frozen variance (V0 = theta, small gamma): the proxy of
// E[sqrt(V)] is exact and the call is Black-Scholes on the forward with the
// variance theta T + the rates' variance + 2 sqrt(theta) (rho13 eta_d
// int B_d - rho14 eta_f int B_f).
TEST(Hhw4dFx, CorrelatedRatesWithFrozenVarianceAreBlackScholes) {
  InitErrorMsg();
  Params p;
  p.initial = {1.2, 0.04};
  p.theta = 0.04;
  p.sigmas = {0.005, 0.02, 0.03};
  const double T = 3, ld = p.speeds[1], lf = p.speeds[2], ed = 0.02, ef = 0.03;
  const double dd = (T - 2 * B(ld, T) + B(2 * ld, T)) / (ld * ld);
  const double ff = (T - 2 * B(lf, T) + B(2 * lf, T)) / (lf * lf);
  const double df = (T - B(ld, T) - B(lf, T) + B(ld + lf, T)) / (ld * lf);
  const struct {
    double rho13, rho14, rho34;
  } cases[] = {{0.6, 0, 0}, {0, -0.6, 0}, {-0.3, 0.4, 0.5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rho13 * 100 + c.rho14 * 10 + c.rho34);
    p.rho = {0, c.rho13, c.rho14, 0, 0, c.rho34};
    const double total =
        0.04 * T + ed * ed * dd + ef * ef * ff - 2 * c.rho34 * ed * ef * df +
        2 * 0.2 * (c.rho13 * ed * (T - B(ld, T)) / ld - c.rho14 * ef * (T - B(lf, T)) / lf);
    const double Pd = std::exp(-0.02 * T), F0 = 1.2 * std::exp((0.02 - 0.05) * T);
    const double K = F0 * std::exp(0.1 * 0.5 * std::sqrt(T));
    const Result r = fx_call(p, 0.5, T);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, Pd * kova_bs_call(F0, K, 1.0, 0.0, 0.0, std::sqrt(total)), 2e-4);
  }
}

TEST(Hhw4dFx, RefusesShortVectorsAndZeroSpeeds) {
  InitErrorMsg();
  Params short_rho, zero_speed;
  short_rho.rho.resize(5);
  zero_speed.speeds[1] = 0;
  EXPECT_EQ(fx_call(short_rho, 0, 1).status, UNTREATED_CASE);
  EXPECT_EQ(fx_call(zero_speed, 0, 1).status, UNTREATED_CASE);
}

TEST(Hhw4dRecord, DefaultVectorsAreCreatedAgainWhenMissing) {
  InitErrorMsg();
  Model *m = &HHW4D_model;
  ASSERT_EQ(m->Init(m), 0);
  EXPECT_TRUE(hhw4d_vectors_complete(m->ModelParams));
  VAR &rho = m->ModelParams[HHW4D_CORRELATIONS];
  EXPECT_EQ(rho.Vvalue.V_VECT->array[HHW4D_RHO34], 0.25);
  kova_vect_free(&rho.Vvalue.V_VECT);
  ASSERT_EQ(m->Init(m), 0);
  ASSERT_NE(rho.Vvalue.V_VECT, nullptr);
  EXPECT_EQ(rho.Vvalue.V_VECT->size, HHW4D_NRHO);
  EXPECT_EQ(rho.Vvalue.V_VECT->array[0], 0.02);
  Option call{}, other{};
  call.Name = "CallFX";
  other.Name = "PutFX";
  EXPECT_EQ(HHW4D_STDx_AP_HHW4D.ChkOpt(&call, m), 0);
  EXPECT_EQ(HHW4D_STDx_AP_HHW4D.ChkOpt(&other, m), 1);
  free_quorvel_model(m);
}

}  // namespace

// The call's cosine coefficient on [a, b] is 2/(b - a) times the integral of
// K (e^y - 1)+ cos(omega (y - a)) over [a, b] (Simpson's rule here).
TEST(Hhw4dFx, CosineCallCoefficientIsTheIntegralOfThePayoff) {
  const double a = -3, b = 2, K = 1.7;
  for (int k : {0, 1, 5, 40}) {
    const double omega = k * M_PI / (b - a);
    const int n = 20000;
    const double h = b / n;
    double sum = 0;
    for (int i = 0; i <= n; i++) {
      const double y = i * h, w = i == 0 || i == n ? 1 : i % 2 == 1 ? 4 : 2;
      sum += w * K * std::expm1(y) * std::cos(omega * (y - a));
    }
    EXPECT_NEAR(cosine_Vk(K, a, b, omega), 2.0 / (b - a) * sum * h / 3, 1e-9) << k;
  }
}
