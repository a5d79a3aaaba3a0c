// Heston with a Vasicek interest rate and a Vasicek dividend rate: the
// Fourier-cosine call checked against the Heston closed form with frozen
// rates, against an exact Gaussian mixture of Heston prices when the rates
// are correlated with each other only, and against Black-Scholes with the
// exact forward variance when the variance is nearly frozen and the rates
// are correlated with the spot; the model record's vectors and the option
// check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "kova/kova_bs.h"
#include "kova/kova_vector.h"
#include "mod/HES1D/HES1D_STD/hes1d_std.h"
#include "mod/HESVASICEK2D/HESVASICEK2D_STD/hesvasicek2d_std.h"
#include "opt/STD/STD.h"
#include "tests/mod/vector_view.h"

namespace {

struct Params {
  double S0 = 100, T = 1;
  std::vector<double> initial{0.04, 0.04, 0.02}, speeds{2, 1, 0.5}, levels{0.05, 0.04, 0.03},
      sigmas{0.3, 0, 0}, rho{-0.5, 0, 0, 0, 0, 0};
};

struct Result {
  int status;
  double price;
};

// The call series at a variance of 0.04 over a year has converged to 1e-8
// at 512 terms.
Result price(Params p, double K, int N = 512) {
  NumFunc_1 f{};
  f.Compute = Call;
  f.Par[STD_PAYOFF_STRIKE].Vvalue.V_DOUBLE = K;
  KovaVect ini = vector_view(p.initial), sp = vector_view(p.speeds), lv = vector_view(p.levels),
           sg = vector_view(p.sigmas), rho = vector_view(p.rho);
  Result r{0, NAN};
  r.status = AP_FourierCosin_HesVas2d(&f, {&ini, &sp, &lv, &sg, &rho}, p.S0, p.T, N, &r.price);
  return r;
}

double heston_call(double S, double K, double T, double r, double q, const Params &p) {
  double c, d;
  EXPECT_EQ(CFCallHeston({.S = S,
                          .K = K,
                          .T = T,
                          .r = r,
                          .divid = q,
                          .v = p.initial[0],
                          .kappa = p.speeds[0],
                          .theta = p.levels[0],
                          .sigma = p.sigmas[0],
                          .rho = p.rho[0]},
                         &c, &d),
            0);
  return c;
}

double B(double l, double T) { return (1 - std::exp(-l * T)) / l; }

// Variance of ln(P_f(T, T)/P_d(T, T)) seen from 0 under Gaussian rates of
// speeds ld, lf, volatilities ed, ef and correlation rho: the integral of
// (ed B_d(s) - ef B_f(s))^2 with B(s) = (1 - exp(-l (T - s)))/l.
double rates_variance(double T, double ld, double ed, double lf, double ef, double rho) {
  const double dd = (T - 2 * B(ld, T) + B(2 * ld, T)) / (ld * ld);
  const double ff = (T - 2 * B(lf, T) + B(2 * lf, T)) / (lf * lf);
  const double df = (T - B(ld, T) - B(lf, T) + B(ld + lf, T)) / (ld * lf);
  return ed * ed * dd + ef * ef * ff - 2 * rho * ed * ef * df;
}

TEST(Hesvasicek2dCosine, FrozenRatesMatchHeston) {
  InitErrorMsg();
  Params p;
  p.sigmas = {0.3, 1e-9, 1e-9};
  p.rho = {-0.5, 0.3, -0.2, 0, 0, 0};
  for (double K : {80.0, 100.0, 120.0}) {
    SCOPED_TRACE(K);
    const Result r = price(p, K);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, heston_call(p.S0, K, p.T, 0.04, 0.02, p), 1e-5);
  }
  // The rates' long-run levels enter no price.
  Params moved = p;
  moved.levels = {0.05, 0.10, 0.0};
  EXPECT_EQ(price(moved, 100).price, price(p, 100).price);
}

// The range follows the log-moneyness of the forward, whatever the strike:
// at the method's default of 128 terms the call agrees with 4096 terms and,
// with frozen rates, with the Heston closed form, from deep in the money
// (the call is then nearly its forward value) to far out of it.
TEST(Hesvasicek2dCosine, DefaultTermsConvergedAtAnyStrike) {
  InitErrorMsg();
  Params frozen;
  frozen.sigmas = {0.3, 1e-9, 1e-9};
  Params live;
  live.initial = {0.2, 0.04, 0.03};
  live.levels = {0.2, 0.04, 0.03};
  live.sigmas = {0.3, 0.3, 0.3};
  live.rho = {-0.5, 0.2, -0.1, 0.1, 0.1, 0.3};
  for (double K : {1.0, 40.0, 100.0, 250.0, 600.0}) {
    SCOPED_TRACE(K);
    const Result r = price(frozen, K, 128);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, heston_call(frozen.S0, K, frozen.T, 0.04, 0.02, frozen), 1e-6);
    const Result coarse = price(live, K, 128), fine = price(live, K, 4096);
    ASSERT_EQ(coarse.status, 0);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(coarse.price, fine.price, 1e-6);
    // Above its intrinsic forward value and below the discounted spot.
    EXPECT_GE(coarse.price, 100 * std::exp(-0.03) - K * std::exp(-0.04) - 1e-9);
    EXPECT_LE(coarse.price, 100 * std::exp(-0.03));
  }
}

// Rates correlated with each other only: the forward's log is the Heston
// log-return plus an independent Gaussian of the rates' variance, so the
// call is P_d times a Gaussian mixture of zero-rate Heston calls.
TEST(Hesvasicek2dCosine, CorrelatedRatesAreGaussianMixtureOfHeston) {
  InitErrorMsg();
  Params p;
  p.T = 2;
  p.sigmas = {0.3, 0.05, 0.04};
  p.rho = {-0.5, 0, 0, 0, 0, 0.5};
  const double r0 = p.initial[1], q0 = p.initial[2];
  const double s2 = rates_variance(p.T, p.speeds[1], 0.05, p.speeds[2], 0.04, 0.5);
  const double s = std::sqrt(s2), Pd = std::exp(-r0 * p.T);
  const double F0 = p.S0 * std::exp((r0 - q0) * p.T);
  for (double K : {85.0, 100.0, 120.0}) {
    SCOPED_TRACE(K);
    const int n = 56;
    const double h = 14.0 / n;
    double mixture = 0;
    for (int j = 0; j <= n; j++) {
      const double z = -7 + j * h, w = (j == 0 || j == n) ? 1 : (j % 2 ? 4 : 2);
      mixture += w * std::exp(-0.5 * z * z) *
                 heston_call(F0 * std::exp(s * z - 0.5 * s2), K, p.T, 0, 0, p);
    }
    mixture *= Pd * h / 3 / std::sqrt(2 * M_PI);
    const Result r = price(p, K);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, mixture, 1e-5);
  }
}

// A nearly frozen variance (V0 = theta, small gamma): E[sqrt(V)] is
// sqrt(theta), where the proxy is exact, and the price is Black-Scholes on
// the forward with the variance theta T + rates' variance + 2 sqrt(theta)
// (rho_Sr eta_r int B_r - rho_Sq eta_q int B_q).
TEST(Hesvasicek2dCosine, SpotRateCorrelationsWithFrozenVarianceAreBlackScholes) {
  InitErrorMsg();
  Params p;
  p.T = 1.5;
  p.initial = {0.04, 0.03, 0.01};
  p.levels = {0.04, 0, 0};
  p.sigmas = {0.01, 0.03, 0.02};
  const double ld = p.speeds[1], lf = p.speeds[2], T = p.T;
  const double intBd = (T - B(ld, T)) / ld, intBf = (T - B(lf, T)) / lf;
  const struct {
    double rho_Sr, rho_Sq, rho_rq;
  } cases[] = {{0.6, 0, 0}, {0, -0.6, 0}, {-0.5, 0.4, 0.3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rho_Sr * 100 + c.rho_Sq * 10 + c.rho_rq);
    p.rho = {0, c.rho_Sr, c.rho_Sq, 0, 0, c.rho_rq};
    const double total = 0.04 * T + rates_variance(T, ld, 0.03, lf, 0.02, c.rho_rq) +
                         2 * 0.2 * (c.rho_Sr * 0.03 * intBd - c.rho_Sq * 0.02 * intBf);
    const double Pd = std::exp(-0.03 * T), F0 = p.S0 * std::exp(0.02 * T);
    const double bs = Pd * kova_bs_call(F0, 100, 1.0, 0.0, 0.0, std::sqrt(total));
    const Result r = price(p, 100);
    ASSERT_EQ(r.status, 0);
    EXPECT_NEAR(r.price, bs, 2e-3);
  }
}

TEST(Hesvasicek2dCosine, RefusesShortVectorsAndZeroSpeeds) {
  InitErrorMsg();
  Params short_rho, zero_speed, zero_gamma;
  short_rho.rho.resize(5);
  zero_speed.speeds[2] = 0;
  zero_gamma.sigmas[0] = 0;
  EXPECT_EQ(price(short_rho, 100).status, UNTREATED_CASE);
  EXPECT_EQ(price(zero_speed, 100).status, UNTREATED_CASE);
  EXPECT_EQ(price(zero_gamma, 100).status, UNTREATED_CASE);
  EXPECT_EQ(price(Params{}, 100, 1).status, UNTREATED_CASE);
}

TEST(Hesvasicek2dRecord, DefaultVectorsAndCallOnly) {
  InitErrorMsg();
  Model *m = &HESVASICEK2D_model;
  ASSERT_EQ(m->Init(m), 0);
  const KovaVect *rho = m->ModelParams[HESVASICEK2D_CORRELATIONS].Vvalue.V_VECT;
  ASSERT_NE(rho, nullptr);
  EXPECT_EQ(rho->size, HESVASICEK2D_NRHO);
  // A vector that went missing is created again with its fill value.
  VAR &sigmas = m->ModelParams[HESVASICEK2D_SIGMAS];
  kova_vect_free(&sigmas.Vvalue.V_VECT);
  ASSERT_EQ(m->Init(m), 0);
  ASSERT_NE(sigmas.Vvalue.V_VECT, nullptr);
  EXPECT_EQ(sigmas.Vvalue.V_VECT->size, 3);
  EXPECT_EQ(sigmas.Vvalue.V_VECT->array[1], 0.03);
  PricingMethod *met = &HESVASICEK2D_STD_AP_FOURIERCOSINE_HESVAS2D;
  Option call{}, put{};
  call.Name = "CallEuro";
  put.Name = "PutEuro";
  EXPECT_EQ(met->ChkOpt(&call, m), 0);
  EXPECT_EQ(met->ChkOpt(&put, m), 1);
  free_quorvel_model(m);
}

}  // namespace
