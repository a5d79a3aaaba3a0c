// Carr-Madan and Attari pricers against the Black-Scholes closed form, a
// Gil-Pelaez integral of the Heston characteristic function, the Merton
// series, parity, and each other.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>

#include "common/error_msg.h"
#include "common/math/fourier/attari.h"
#include "common/math/fourier/carr.h"
#include "kova/kova_bs.h"
#include "kova/kova_bs_impli.h"
#include "kova/kova_quadrature.h"
#include "kova/kova_text_io.h"

namespace {

dcomplex bs_cf(void *model, dcomplex u, double t) {
  return ln_phi_BS(u, t, *static_cast<double *>(model));
}

// Heston reference by Gil-Pelaez: P_j = 1/2 + (1/pi) int_0^inf
// Im(e^(-i v k) phi(v - i delta_j1)) / v dv, call = S0 e^(-dT) P_1 - K e^(-rT) P_2,
// integrated adaptively to 1e-12.
struct GilPelaez {
  Levy_diffusion *model;
  double T, k;
  double shift;  // 1 for P_1, 0 for P_2
};
double gil_pelaez_integrand(double v, void *p) {
  const GilPelaez *g = static_cast<const GilPelaez *>(p);
  const dcomplex l =
      Levy_diffusion_ln_characteristic_function(g->model, dcomplex{v, -g->shift}, g->T);
  return std::exp(l.r) * std::sin(l.i - v * g->k) / v;
}
void heston_reference(Levy_diffusion *d, double S0, double K, double T, double r, double q,
                      double *call, double *delta) {
  const double k = std::log(K / S0) - (r - q) * T;
  double P[2];
  for (int j = 0; j < 2; ++j) {
    GilPelaez g = {d, T, k, j == 0 ? 1.0 : 0.0};
    KovaFunc F = {gil_pelaez_integrand, &g};
    double res, err;
    int n;
    ASSERT_EQ(kova_integration_qag(&F, 0.0, INFINITY, 1e-13, 1e-12, 0, &res, &err, &n), 0);
    P[j] = 0.5 + res / M_PI;
  }
  *call = S0 * std::exp(-q * T) * P[0] - K * std::exp(-r * T) * P[1];
  *delta = std::exp(-q * T) * P[0];
}

class HestonPricers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::int64_t st;
    heston_ = Heston_diffusion_create(&st, 0.04, 2.0, -0.5, 0.3, 0.2);
    model_ = Levy_diffusion_create(heston_, Heston_diffusion_characteristic_exponent,
                                   Heston_diffusion_ln_characteristic_function);
  }
  void TearDown() override {
    std::free(model_);
    std::free(heston_);
  }
  Heston_diffusion *heston_ = nullptr;
  Levy_diffusion *model_ = nullptr;
};

TEST(CarrMadan, ControlVariateModelGivesTheClosedFormExactly) {
  double sigma = 0.1;
  for (double K : {70.0, 100.0, 135.0}) {
    double price, delta, bs, bs_delta;
    CarrMethod(&sigma, bs_cf, &price, &delta, K, 1, {100, 1.5, 0.04, 0.01, sigma});
    kova_cf_call_bs(100, K, 1.5, 0.04, 0.01, sigma, &bs, &bs_delta);
    EXPECT_EQ(price, bs);
    EXPECT_EQ(delta, bs_delta);
    CarrMethod(&sigma, bs_cf, &price, &delta, K, 2, {100, 1.5, 0.04, 0.01, sigma});
    EXPECT_EQ(price, bs - 100 * std::exp(-0.01 * 1.5) + K * std::exp(-0.04 * 1.5));
    EXPECT_EQ(delta, bs_delta - std::exp(-0.01 * 1.5));
  }
}

// Other volatilities exercise the Fourier sum itself; both pricers reproduce
// Black-Scholes.
TEST(FourierPricers, BlackScholesAtOtherVolatilities) {
  for (double sigma : {0.15, 0.3, 0.6}) {
    for (double K : {70.0, 100.0, 135.0}) {
      double bs, bs_delta, pc, dc, pa, da;
      kova_cf_call_bs(100, K, 1.5, 0.04, 0.01, sigma, &bs, &bs_delta);
      CarrMethod(&sigma, bs_cf, &pc, &dc, K, 1, {100, 1.5, 0.04, 0.01, 0.1});
      AttariMethod(&sigma, bs_cf, &pa, &da, K, 1, {100, 1.5, 0.04, 0.01});
      EXPECT_NEAR(pc, bs, 1e-7) << sigma << " " << K;
      EXPECT_NEAR(dc, bs_delta, 1e-8);
      EXPECT_NEAR(pa, bs, 1e-5) << sigma << " " << K;
      EXPECT_NEAR(da, bs_delta, 1e-6);
    }
  }
}

TEST_F(HestonPricers, CarrAndAttariAgreeWithGilPelaez) {
  for (double r : {0.0, std::log(1.05)}) {
    for (double K : {80.0, 100.0, 120.0}) {
      double ref, ref_delta;
      heston_reference(model_, 100, K, 1.0, r, 0.0, &ref, &ref_delta);
      option_eqd *o = option_eqd_create(0, 1, 1, 100, K, 1.0, 0, 0);
      option_eqd_set_rate(o, r, 0.0);
      ASSERT_EQ(CarrMethod_Vanilla_option_LD(o, model_, 0.1), 0);
      const double pc = o->price, dc = o->delta;
      ASSERT_EQ(AttariMethod_Vanilla_option_LD(o, model_, 0.1), 0);
      EXPECT_NEAR(pc, ref, 1e-7) << "r " << r << " K " << K;
      EXPECT_NEAR(o->price, ref, 1e-7) << "r " << r << " K " << K;
      EXPECT_NEAR(pc, o->price, 1e-4);
      EXPECT_NEAR(dc, ref_delta, 1e-8);
      EXPECT_NEAR(o->delta, ref_delta, 1e-7);
      std::free(o);
    }
  }
}

TEST_F(HestonPricers, ParityAndTheOtherCarrVariants) {
  const double S0 = 100, T = 2.0, r = 0.03, q = 0.015;
  for (double K : {85.0, 100.0, 118.0}) {
    double c, dc, p, dp;
    AttariMethod(model_, Levy_diffusion_ln_characteristic_function_with_cast, &c, &dc, K, 1,
                 {S0, T, r, q});
    AttariMethod(model_, Levy_diffusion_ln_characteristic_function_with_cast, &p, &dp, K, 2,
                 {S0, T, r, q});
    EXPECT_NEAR(c - p, S0 * std::exp(-q * T) - K * std::exp(-r * T), 1e-12);
    EXPECT_NEAR(dc - dp, std::exp(-q * T), 1e-12);
    double cm, dcm, old, dold, u01, d01, u01p;
    CarrMethod(model_, Levy_diffusion_ln_characteristic_function_with_cast, &cm, &dcm, K, 1,
               {S0, T, r, q, 0.1});
    CarrMethod_old_verison(model_, Levy_diffusion_ln_characteristic_function_with_cast, &old, &dold,
                           K, 1, {S0, T, r, q, 0.1});
    AttariMethod_on01(model_, Levy_diffusion_ln_characteristic_function_with_cast, &u01, &d01, K, 1,
                      {S0, T, r, q});
    AttariMethod_on01_price(model_, Levy_diffusion_ln_characteristic_function_with_cast, &u01p, K,
                            1, {S0, T, r, q});
    EXPECT_NEAR(old, cm, 1e-6);
    EXPECT_NEAR(dold, dcm, 1e-6);
    EXPECT_NEAR(c, cm, 1e-4);
    EXPECT_NEAR(u01, cm, 1e-3);
    EXPECT_NEAR(d01, dcm, 1e-3);
    EXPECT_NEAR(u01p, cm, 1e-3);
    // The implied volatility of the Heston price prices it back.
    option_eqd *o = option_eqd_create(0, 1, 1, S0, K, T, 0, 0);
    option_eqd_set_rate(o, r, q);
    CarrMethod_Vanilla_option_LD(o, model_, 0.1);
    option_eqd_compute_implied_vol(o);
    EXPECT_NEAR(kova_bs_call(S0, K, T, r, q, o->implied_vol), o->price, 2e-3);
    std::free(o);
  }
}

TEST_F(HestonPricers, StrikeGridAndStrikeList) {
  const double S0 = 100, T = 1.0, r = 0.03, q = 0.01;
  KovaVect *G = kova_vect_new(), *P = kova_vect_new();
  ASSERT_EQ(CarrMethod_VectStrike(G, P, model_, Levy_diffusion_ln_characteristic_function_with_cast,
                                  4.0 * M_PI, 1, {S0, T, r, q, 0.1}),
            0);
  ASSERT_EQ(G->size, 8192);
  EXPECT_NEAR(G->array[4096], S0 * std::exp((r - q) * T), 1e-10);
  for (int m : {3500, 4096, 4700}) {
    double pc, dc;
    CarrMethod(model_, Levy_diffusion_ln_characteristic_function_with_cast, &pc, &dc, G->array[m],
               1, {S0, T, r, q, 0.1});
    EXPECT_NEAR(P->array[m], pc, 1e-5) << "grid strike " << G->array[m];
  }
  KovaVect *K = kova_vect_create_from_list(4, 80.0, 95.0, 100.0, 130.0);
  KovaVect *out = kova_vect_create_from_zero(4);
  ASSERT_EQ(CarrMethod_onStrikeList(K, out, model_, 2, {S0, T, r, q, 0.1}), 0);
  for (int j = 0; j < 4; ++j) {
    double pp, dp;
    CarrMethod(model_, Levy_diffusion_ln_characteristic_function_with_cast, &pp, &dp, K->array[j],
               2, {S0, T, r, q, 0.1});
    EXPECT_NEAR(out->array[j], pp, 1e-5) << "strike " << K->array[j];
  }
  // A list that is not increasing leaves the grid: refused with the message.
  KovaVect *bad = kova_vect_create_from_list(2, 120.0, 90.0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CarrMethod_onStrikeList(bad, out, model_, 1, {S0, T, r, q, 0.1}), COMPUTATION_FAILED);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find(
          " Carr method domain size is too small for interpolation after FFT ! in function carr"),
      std::string::npos);
  for (KovaVect **v : {&G, &P, &K, &out, &bad}) kova_vect_free(v);
}

// The Heston and Bates diffusions' Attari prices come from the vectorised
// evaluation of the characteristic function at all the rule's nodes at
// once; the generic pricer evaluates it node by node. Both agree to
// rounding, also where the tail check hands over to the adaptive
// integration (a short maturity) and with a large volatility of variance
// over a long maturity.
TEST(FourierPricers, AttariBatchMatchesTheNodeByNodeEvaluation) {
  struct Case {
    const char *label;
    double T, K, sigma, lambda;
  };
  const Case cases[] = {
      {"Heston", 1.0, 100, 0.3, 0.0},       {"Heston short", 0.002, 101, 0.3, 0.0},
      {"Heston long", 10.0, 120, 1.2, 0.0}, {"Bates", 1.0, 90, 0.3, 0.5},
      {"Bates short", 0.002, 99, 0.3, 0.5},
  };
  for (const Case &c : cases) {
    std::int64_t st = 0;
    void *params = nullptr;
    Levy_diffusion *d = nullptr;
    if (c.lambda == 0.0) {
      params = Heston_diffusion_create(&st, 0.04, 2.0, -0.5, c.sigma, 0.2);
      d = Levy_diffusion_create(params, Heston_diffusion_characteristic_exponent,
                                Heston_diffusion_ln_characteristic_function);
    } else {
      params = Bates_diffusion_create(&st, 0.04, 2.0, -0.5, c.sigma, 0.2, -0.1, 0.15, c.lambda);
      d = Levy_diffusion_create(params, Bates_diffusion_characteristic_exponent,
                                Bates_diffusion_ln_characteristic_function);
    }
    ASSERT_NE(d, nullptr) << c.label;
    for (int payoff : {1, 2}) {
      option_eqd *o = option_eqd_create(0, payoff, 1, 100, c.K, c.T, 0, 0);
      option_eqd_set_rate(o, 0.03, 0.01);
      ASSERT_EQ(AttariMethod_Vanilla_option_LD(o, d, 0.1), 0) << c.label;
      double price = NAN, delta = NAN;
      ASSERT_EQ(AttariMethod(d, Levy_diffusion_ln_characteristic_function_with_cast, &price, &delta,
                             c.K, payoff, {100, c.T, 0.03, 0.01}),
                0)
          << c.label;
      EXPECT_NEAR(o->price, price, 1e-11 * (1.0 + price)) << c.label << " payoff " << payoff;
      EXPECT_NEAR(o->delta, delta, 1e-11) << c.label << " payoff " << payoff;
      std::free(o);
    }
    std::free(d);
    std::free(params);
  }
}

TEST_F(HestonPricers, NonVanillaProductIsRefused) {
  option_eqd *o = option_eqd_create_forwardstart(0, 1, 7, 100, 1.0, 2.0, 1.0, 0, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CarrMethod_Vanilla_option_LD(o, model_, 0.1), OPTION_IRRELEVANT_TO_THIS_METHOD);
  EXPECT_EQ(AttariMethod_Vanilla_option_LD(o, model_, 0.1), OPTION_IRRELEVANT_TO_THIS_METHOD);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" Carr method works only for european option ! in function carr \n"),
            std::string::npos);
  EXPECT_NE(err.find(" Attari method works only for european option ! in function attari \n"),
            std::string::npos);
  EXPECT_EQ(o->price, 0.0);
  InitErrorMsg();
  EXPECT_NE(error_msg[OPTION_IRRELEVANT_TO_THIS_METHOD], nullptr);
  std::free(o);
}

// Merton jump diffusion as a Levy process (its own rate 0, so the log
// characteristic function is the forward-normalised one) against the
// Poisson-weighted series of Black-Scholes prices.
double merton_series(double S0, double K, double T, double r, double q, double sigma, double mu,
                     double dj, double lambda) {
  const double kbar = std::exp(mu + 0.5 * dj * dj) - 1.0;
  const double lp = lambda * (1.0 + kbar);
  double sum = 0.0, w = std::exp(-lp * T);
  for (int n = 0; n < 80; ++n) {
    if (n > 0) w *= lp * T / n;
    const double sn = std::sqrt(sigma * sigma + n * dj * dj / T);
    const double rn = r - lambda * kbar + n * std::log(1.0 + kbar) / T;
    sum += w * kova_bs_call(S0, K, T, rn, q, sn);
  }
  return sum;
}

TEST(FourierPricers, MertonProcessMatchesTheSeries) {
  const double sigma = 0.2, mu = -0.1, dj = 0.25, lambda = 0.6, r = 0.04, q = 0.01, T = 1.2;
  const double values[5] = {sigma * sigma, 0.0, mu, dj, lambda};
  Levy_process *p = Levy_process_create_from_vect(2, values);
  for (double K : {75.0, 100.0, 125.0}) {
    const double ref = merton_series(100, K, T, r, q, sigma, mu, dj, lambda);
    option_eqd *o = option_eqd_create(0, 1, 1, 100, K, T, 0, 0);
    option_eqd_set_rate(o, r, q);
    ASSERT_EQ(CarrMethod_Vanilla_option(o, p, 0.1), 0);
    EXPECT_NEAR(o->price, ref, 1e-6) << "K " << K;
    ASSERT_EQ(AttariMethod_Vanilla_option(o, p, 0.1), 0);
    EXPECT_NEAR(o->price, ref, 1e-4) << "K " << K;
    std::free(o);
  }
  Levy_process_free(&p);
}

// Pure-jump kinds: the two pricers integrate along different contours (the
// damped line u - 1.75 i and the real axis) and agree.
TEST(FourierPricers, PureJumpKindsAgreeBetweenPricers) {
  const double cgmy[4] = {0.6, 0.8, 6.0, 9.0};
  const double vg[3] = {0.2, -0.1, 0.25};
  const double nig[3] = {15.0, -3.0, 0.3};
  const double dps_like_ts[6] = {0.5, 0.7, 6.0, 4.0, 0.8, 1.1};
  const struct {
    int type;
    const double *v;
  } cases[] = {{3, cgmy}, {5, vg}, {6, nig}, {4, dps_like_ts}};
  for (const auto &c : cases) {
    Levy_process *p = Levy_process_create_from_vect(c.type, c.v);
    for (double K : {90.0, 100.0, 110.0}) {
      double pc, dc, pa, da;
      CarrMethod(p, Levy_process_ln_characteristic_function_with_cast, &pc, &dc, K, 1,
                 {100, 1.0, 0.03, 0.0, 0.1});
      AttariMethod(p, Levy_process_ln_characteristic_function_with_cast, &pa, &da, K, 1,
                   {100, 1.0, 0.03, 0.0});
      EXPECT_NEAR(pc, pa, 2e-3) << "kind " << c.type << " K " << K;
      EXPECT_NEAR(dc, da, 2e-3) << "kind " << c.type << " K " << K;
    }
    Levy_process_free(&p);
  }
}

}  // namespace

namespace {

// A Black-Scholes model of volatility sigma priced against the control of
// volatility 0.1: the difference of the two characteristic functions is
// what the Fourier sum integrates.
struct ShortCase {
  double sigma, T, K;
};

// A compound Poisson law without diffusion (normal log-jumps of mean -0.1
// and deviation 0.2, 50 a year): its characteristic function tends to
// e^(-50 T) times a phase and never decays.
dcomplex jumps_only_cf(void *, dcomplex u, double t) {
  const double lambda = 50, m = -0.1, s = 0.2;
  const std::complex<double> z(u.r, u.i), i(0, 1);
  const std::complex<double> l = lambda * t * (std::exp(i * z * m - 0.5 * s * s * z * z) - 1.0) -
                                 i * z * lambda * t * (std::exp(m + 0.5 * s * s) - 1.0);
  return dcomplex{l.real(), l.imag()};
}

}  // namespace

// At short maturities neither characteristic function has decayed by the
// last frequency of the 2048-node grid (volatility 0.4 at T 0.001: e^-7.9
// there), which priced the option far off (a call at 101 several times its
// value); the grid grows until the sum is complete.
TEST(CarrMadan, ShortMaturitiesMeetTheClosedForm) {
  for (const ShortCase c :
       {ShortCase{0.4, 0.01, 95}, ShortCase{0.4, 0.001, 101}, ShortCase{0.2, 0.001, 100},
        ShortCase{0.2, 1e-4, 101}, ShortCase{0.4, 1e-4, 99}}) {
    double sigma = c.sigma, bs, bs_delta, price, delta;
    kova_cf_call_bs(100, c.K, c.T, 0.04, 0.01, sigma, &bs, &bs_delta);
    ASSERT_EQ(CarrMethod(&sigma, bs_cf, &price, &delta, c.K, 1, {100, c.T, 0.04, 0.01, 0.1}), 0);
    EXPECT_NEAR(price, bs, 1e-6) << c.sigma << " " << c.T << " " << c.K;
    EXPECT_NEAR(delta, bs_delta, 1e-5) << c.sigma << " " << c.T << " " << c.K;
  }
}

TEST_F(HestonPricers, CarrAtShortMaturities) {
  for (double T : {0.01, 0.001}) {
    for (double K : {95.0, 101.0}) {
      double ref, ref_delta;
      heston_reference(model_, 100, K, T, 0.03, 0.0, &ref, &ref_delta);
      option_eqd *o = option_eqd_create(0, 1, 1, 100, K, T, 0.0, 0.0);
      ASSERT_NE(o, nullptr);
      option_eqd_set_rate(o, 0.03, 0.0);
      ASSERT_EQ(CarrMethod_Vanilla_option_LD(o, model_, 0.1), 0);
      EXPECT_NEAR(o->price, ref, 1e-6) << T << " " << K;
      EXPECT_NEAR(o->delta, ref_delta, 1e-5) << T << " " << K;
      std::free(o);
    }
  }
}

// A law whose characteristic function never decays has no complete sum on
// any grid: the pricer says so instead of returning a price.
TEST(CarrMadan, RefusesALawWhoseTransformDoesNotDecay) {
  double price = -777, delta = -777;
  testing::internal::CaptureStderr();
  EXPECT_NE(
      CarrMethod(nullptr, jumps_only_cf, &price, &delta, 101, 1, {100, 0.001, 0.04, 0.0, 0.1}), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not decay"), std::string::npos);
  EXPECT_EQ(price, -777);
  // At a year the jumps have smoothed the law enough (e^-50 left): priced.
  EXPECT_EQ(CarrMethod(nullptr, jumps_only_cf, &price, &delta, 101, 1, {100, 1.0, 0.04, 0.0, 0.1}),
            0);
  EXPECT_TRUE(std::isfinite(price) && price > 0);
}

// A spot far above the strike: priced on the grid's range (against the
// closed form of the control model's neighbour), refused beyond it rather
// than priced from a wrapped transform.
TEST(CarrMadan, DeepInTheMoneyPricedWithinTheGridsRangeAndRefusedBeyond) {
  double sigma = 0.3;
  for (double S0 : {1e4, 1e6}) {
    double price, delta, bs, bs_delta;
    ASSERT_EQ(CarrMethod(&sigma, bs_cf, &price, &delta, 1.0, 1, {S0, 1.0, 0.04, 0.01, 0.1}), 0);
    kova_cf_call_bs(S0, 1.0, 1.0, 0.04, 0.01, sigma, &bs, &bs_delta);
    EXPECT_NEAR(price, bs, 1e-9 * S0) << S0;
  }
  for (double S0 : {1e8, 1e12}) {
    double price = -777, delta = -777;
    testing::internal::CaptureStderr();
    EXPECT_EQ(CarrMethod(&sigma, bs_cf, &price, &delta, 1.0, 1, {S0, 1.0, 0.04, 0.01, 0.1}),
              COMPUTATION_FAILED);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("it must be at least -16"),
              std::string::npos);
    EXPECT_EQ(price, -777);
  }
}
