#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/levy_pide/pide_pricer.h"
#include "kova/kova_bs.h"
#include "tests/common/math/levy_pide/pide_test_util.h"

namespace {

const double S0 = 100, K = 100, r = 0.05, q = 0.02, T = 0.5, sigma = 0.2;
constexpr PideProduct kCall = PideProduct::Call, kPut = PideProduct::Put,
                      kForward = PideProduct::Forward;

// The European product on the grid with M time steps and the file's
// market.
PideInputs inputs(PideProduct product, const PideGrid &g, int M) {
  return {.product = product,
          .r = r,
          .divid = q,
          .S0 = S0,
          .K = K,
          .Al = g.Al,
          .Ar = g.Ar,
          .N = g.N,
          .T = T,
          .M = M};
}

struct Result {
  double price, delta;
  int status;
  std::vector<double> w;
};

Result run(bool centered, bool american, const Levy_measure &m, PideProduct product, double dx,
           int M) {
  PideInputs in = inputs(product, pide_grid(m, dx, T, r), M);
  in.american = american;
  Result res{};
  auto f = centered ? price2c : price2;
  res.w = f(m, in, res.price, res.delta, &res.status);
  return res;
}

double bs(PideProduct product) {
  return product == kCall ? kova_bs_call(S0, K, T, r, q, sigma)
                          : kova_bs_put(S0, K, T, r, q, sigma);
}

}  // namespace

TEST(Price2Test, ZeroIntensityMatchesBlackScholesAndConverges) {
  for (PideProduct product : {kCall, kPut}) {
    double prev_err = 1e9;
    for (double dx : {0.02, 0.01, 0.005}) {
      Merton_measure m(-0.1, 0.15, 0.0, sigma, dx);
      const int M =
          static_cast<int>(std::lround(0.1 / dx / dx * T));  // dt ~ dx^2 keeps the time error small
      const Result a = run(false, false, m, product, dx, M);
      const Result c = run(true, false, m, product, dx, M);
      ASSERT_EQ(a.status, 0);
      // alpha = 0: both differences vanish, the schemes coincide.
      EXPECT_EQ(a.price, c.price);
      EXPECT_EQ(a.delta, c.delta);
      const double err = std::fabs(a.price - bs(product));
      EXPECT_LT(err, prev_err) << "product " << static_cast<int>(product) << " dx " << dx;
      prev_err = err;
      if (dx == 0.005) {
        EXPECT_NEAR(a.price, bs(product), 2e-3) << "product " << static_cast<int>(product);
        double cp, cd;
        kova_cf_call_bs(S0, K, T, r, q, sigma, &cp, &cd);
        const double bs_delta = product == kCall ? cd : cd - std::exp(-q * T);
        EXPECT_NEAR(a.delta, bs_delta, 2e-3);
      }
    }
  }
}

TEST(Price2Test, MertonJumpsMatchTheSeriesAndLewis) {
  // The one-sided jump drift difference is first order in dx, the central
  // one second order: halving dx halves, or quarters, the error.
  const double mu = -0.1, delta = 0.15, lambda = 0.5;
  for (PideProduct product : {kCall, kPut}) {
    const double ref = merton_series(product == kCall, S0, K, T, r, q, sigma, lambda, mu, delta);
    double err_dec[3], err_cen[3];
    int i = 0;
    for (double dx : {0.02, 0.01, 0.005}) {
      Merton_measure m(mu, delta, lambda, sigma, dx);
      const int M = static_cast<int>(std::lround(0.1 / dx / dx * T));
      const Result a = run(false, false, m, product, dx, M);
      const Result c = run(true, false, m, product, dx, M);
      ASSERT_EQ(a.status, 0);
      err_dec[i] = a.price - ref;
      err_cen[i] = c.price - ref;
      i++;
      if (dx == 0.005) {
        EXPECT_NEAR(lewis_price(m, product == kCall, S0, K, T, r, q), ref, 1e-7);
      }
    }
    for (int j = 0; j < 2; j++) {
      EXPECT_NEAR(err_dec[j] / err_dec[j + 1], 2.0, 0.6) << "product " << static_cast<int>(product);
      EXPECT_NEAR(err_cen[j] / err_cen[j + 1], 4.0, 0.8) << "product " << static_cast<int>(product);
    }
    EXPECT_LT(std::fabs(err_dec[2]), 2e-2);
    EXPECT_LT(std::fabs(err_cen[2]), 1.5e-3);
  }
}

TEST(Price2Test, InfiniteActivityAndKouAgreeWithFourierPrices) {
  // Kou converges like Merton; for VG, NIG and tempered stable the small
  // jumps below eps (a multiple of a root of dx) are a diffusion, which
  // converges slowly: within 1 % at dx = 0.005.
  struct Model {
    const char *name;
    std::function<Levy_measure *(double)> make;
    double rel_tol;
  };
  // The characteristic function does not depend on the grid step.
  const Model models[] = {
      {"Kou", [](double dx) { return new Kou_measure(1.0, 10.0, 5.0, 0.4, sigma, dx); }, 3e-3},
      {"VG", [](double dx) { return new VG_measure(-0.14, 0.12, 0.2, dx); }, 1e-2},
      {"NIG", [](double dx) { return new NIG_measure(-0.1, 0.2, 0.2, dx); }, 1e-2},
      {"TS", [](double dx) { return new TS_measure(0.5, 1.5, 10.0, 7.0, 0.5, 0.3, dx); }, 1e-2},
  };
  for (const Model &md : models) {
    std::unique_ptr<Levy_measure> coarse(md.make(0.02)), fine(md.make(0.005));
    ASSERT_EQ(fine->status, 0) << md.name;
    for (PideProduct product : {kCall, kPut})
      for (bool centered : {false, true}) {
        const double ref = lewis_price(*fine, product == kCall, S0, K, T, r, q);
        EXPECT_NEAR(lewis_price(*coarse, product == kCall, S0, K, T, r, q), ref,
                    1e-6 * ref);  // same model
        const Result b = run(centered, false, *fine, product, 0.005, 400);
        ASSERT_EQ(b.status, 0);
        EXPECT_NEAR(b.price, ref, md.rel_tol * ref)
            << md.name << " product " << static_cast<int>(product) << " centered " << centered;
      }
  }
}

TEST(Price2Test, ForwardAndAmericanBounds) {
  const double dx = 0.01;
  Merton_measure m(-0.1, 0.15, 0.5, sigma, dx);
  // Forward: first-order error of the one-sided jump drift difference,
  // second order with the central one.
  const double fwd_ref = S0 * std::exp(-q * T) - K * std::exp(-r * T);
  const Result fwd = run(false, false, m, kForward, dx, 100);
  const Result fwdc = run(true, false, m, kForward, dx, 100);
  EXPECT_NEAR(fwd.price, fwd_ref, 1.5e-2);
  EXPECT_NEAR(fwdc.price, fwd_ref, 1e-3);
  EXPECT_NEAR(fwdc.delta, std::exp(-q * T), 1e-4);

  const Result eu = run(false, false, m, kPut, dx, 100);
  const Result am = run(false, true, m, kPut, dx, 100);
  EXPECT_GT(am.price, eu.price + 0.05);
  // The returned forward values never fall below exp(r T) times the payoff.
  const PideGrid g = pide_grid(m, dx, T, r);
  for (int i = 0; i < g.N; i++)
    EXPECT_GE(am.w[i], std::exp(r * T) *
                           init_cond(g.Al + i * (g.Ar - g.Al) / (g.N - 1), S0, K, kPut) *
                           (1 - 1e-14))
        << i;
  // Without dividends an American call is worth the European one.
  PideInputs call = inputs(kCall, pide_grid(m, dx, T, r), 100);
  call.divid = 0.0;
  double pe, de, pa, da;
  price2(m, call, pe, de);
  call.american = true;
  price2(m, call, pa, da);
  EXPECT_NEAR(pa, pe, 1e-9);
}

TEST(Price2Test, DownAndOutBelowVanillaAndConvergingToIt) {
  // Black-Scholes dynamics (no jumps): the continuous down-and-out call
  // C(S) - (B/S)^(2 nu/sigma^2) C(B^2/S), nu = r - q - sigma^2/2, for B < K.
  const double h0 = 0.005;
  const double vanilla = kova_bs_call(S0, K, T, r, q, sigma);
  double prev = 0.0;
  for (double B : {95.0, 90.0, 80.0, 60.0}) {
    const double l = std::log(B / S0);
    const double h = std::fabs(l) / std::ceil(std::fabs(l) / std::fmin(h0, std::fabs(l) / 2));
    Merton_measure m(0.0, 0.1, 0.0, sigma, h);
    const double U = r * T + std::log(2.0) + 3.0 * std::sqrt(m.var_rate * T);
    const int n = static_cast<int>(std::ceil((U - l) / h));
    double p, d;
    int st;
    PideInputs in = inputs(kCall, {l + h, l + n * h, n}, 1000);
    in.barrier = PideBarrier::DownOut;
    price2(m, in, p, d, &st);
    ASSERT_EQ(st, 0);
    const double nu = r - q - 0.5 * sigma * sigma;
    const double ref = vanilla - std::pow(B / S0, 2 * nu / (sigma * sigma)) *
                                     kova_bs_call(B * B / S0, K, T, r, q, sigma);
    EXPECT_NEAR(p, ref, 5e-3 + 2e-3 * ref) << "B " << B;
    EXPECT_LE(p, vanilla + 1e-3);
    EXPECT_GE(p, prev - 1e-9);  // a lower barrier knocks out less
    prev = p;
  }
  EXPECT_NEAR(prev, vanilla, 3e-3);
  // Zero rebate: nothing beyond a down barrier, at any time.
  for (double x : {-0.01, -0.5, -3.0})
    for (double tau : {0.0, 0.3})
      EXPECT_EQ(bound_cond(x, S0, K, 0.0, tau, r - q, kPut, PideBarrier::DownOut), 0.0);
  EXPECT_DOUBLE_EQ(bound_cond(0.2, S0, K, 3.0, 0.5, 0.04, kCall, PideBarrier::UpOut),
                   3.0 * std::exp(0.02));
  EXPECT_DOUBLE_EQ(bound_cond(0.2, S0, K, 3.0, 0.5, 0.04, kCall, PideBarrier::DownOut),
                   init_cond(0.22, S0, K, kCall));
}

TEST(Price2Test, StabilityAdjustmentWritesItsMessagesOnce) {
  const double dx = 0.01;
  Kou_measure m(20.0, 10.0, 5.0, 0.4, sigma, dx);
  const double dtmax = dx / (m.jump_intensity * dx + std::fabs(m.jump_drift));
  const PideGrid g = pide_grid(m, dx, T, r);
  const int Mneed = static_cast<int>(std::ceil(T / dtmax));
  ASSERT_GT(Mneed, 25);
  double p1, d1, p2, d2;
  testing::internal::CaptureStderr();
  price2(m, inputs(kCall, g, 3), p1, d1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Stability Condition is not satisfied!\nTime Discretization Step is changed\n");
  // M grew in steps of ten from 3: the first of 3, 13, 23, ... that is stable.
  int Mexp = 3;
  while (T / Mexp > dtmax) Mexp += 10;
  testing::internal::CaptureStderr();
  price2(m, inputs(kCall, g, Mexp), p2, d2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(p1, p2);
  EXPECT_EQ(d1, d2);
}

TEST(Price2Test, BadInputIsRefusedWithItsMessage) {
  Merton_measure m(0, 0.1, 0.5, sigma, 0.01);
  Merton_measure bad(0, 0.1, 0.5, sigma, (testing::internal::CaptureStderr(), -1.0));
  testing::internal::GetCapturedStderr();
  struct Case {
    const Levy_measure *m;
    PideProduct product;
    PideBarrier kind;
    double Al, Ar;
    int N, M;
    const char *text;
  };
  // Values outside the enumerations, as an unchecked conversion would give.
  const PideProduct other_product = static_cast<PideProduct>(4);
  const PideBarrier other_kind = static_cast<PideBarrier>(5), none = PideBarrier::None;
  const Case cases[] = {
      {&m, kCall, none, 0.1, 1.0, 100, 10, "Error: Error: (Al > 0)  or  (Ar < 0)!\n"},
      {&m, kCall, none, -1.0, -0.1, 100, 10, "Error: Error: (Al > 0)  or  (Ar < 0)!\n"},
      {&m, kCall, none, 0.0, 0.0, 100, 10, "Error: Error: dx = 0!\n"},
      {&m, other_product, none, -1.0, 1.0, 100, 10, "Error: Invalid product number\n"},
      {&m, kCall, other_kind, -1.0, 1.0, 100, 10, "Error: Invalid option type number\n"},
      {&m, kCall, none, -1.0, 1.0, 2, 10, "Error: at least 3 space nodes"},
      {&m, kCall, none, -1.0, 1.0, 100, 0, "Error: at least one time step"},
      {&bad, kCall, none, -1.0, 1.0, 100, 10, "Error: the Levy measure was refused"},
  };
  for (const Case &c : cases) {
    double p = 0, d = 0;
    int st = 0;
    testing::internal::CaptureStderr();
    PideInputs in = inputs(c.product, {c.Al, c.Ar, c.N}, c.M);
    in.barrier = c.kind;
    const std::vector<double> w = price2(*c.m, in, p, d, &st);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(c.text, 0), 0u) << err;
    EXPECT_EQ(st, 1) << c.text;
    EXPECT_TRUE(w.empty());
    EXPECT_TRUE(std::isnan(p) && std::isnan(d));
  }
}

TEST(Price2Test, SpotAtTheGridEdgeStillInterpolates) {
  // Al = 0: the three nodes are taken at the grid's start.
  Merton_measure m(0, 0.1, 0.0, sigma, 0.01);
  double p, d;
  int st;
  price2(m, inputs(kForward, {0.0, 2.0, 201}, 50), p, d, &st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::isfinite(p));
}

// A call far in the money is the forward less the strike's value; the
// scheme carries the forward with a first-order error (relative 1e-4 here),
// which once the spot is some thousand times the strike exceeds the
// strike's value: a spot of 1e12 priced the call above the spot. The call
// is priced below the spot up to the largest spot the refusal states, and
// refused beyond it.
TEST(Price2Test, CallsFarInTheMoneyStayBelowTheSpotOrAreRefused) {
  const double dx = 0.01;
  VG_measure m(-0.14, 0.2, 0.2, dx);
  const PideGrid g = pide_grid(m, dx, T, r);
  auto call = [&](double spot, double *p, std::string *err) {
    double d;
    int st = 0;
    testing::internal::CaptureStderr();
    PideInputs in = inputs(kCall, g, 200);
    in.S0 = spot;
    price2(m, in, *p, d, &st);
    *err = testing::internal::GetCapturedStderr();
    return st;
  };
  double p;
  std::string err;
  ASSERT_EQ(call(1e12, &p, &err), COMPUTATION_FAILED);
  const std::string key = "the call is resolved for spots up to ";
  const size_t at = err.find(key);
  ASSERT_NE(at, std::string::npos) << err;
  const double most = std::stod(err.substr(at + key.size()));
  ASSERT_GT(most, 100 * K);
  for (double spot : {100.0, 1e3, 0.9 * most}) {
    ASSERT_EQ(call(spot, &p, &err), 0) << spot << err;
    EXPECT_LT(p, spot * std::exp(-q * T)) << spot;
    EXPECT_GT(p, spot * std::exp(-q * T) - K * std::exp(-r * T) - 0.1 * K) << spot;
  }
  EXPECT_EQ(call(1.1 * most, &p, &err), COMPUTATION_FAILED);
  EXPECT_NE(err.find(key), std::string::npos) << err;
}

// Time steps beyond about a minute of work are refused before any
// allocation, with the range of this grid.
TEST(Price2Test, TimeStepsBeyondAMinuteAreRefused) {
  const double dx = 0.01;
  Merton_measure m(-0.1, 0.15, 0.5, sigma, dx);
  const PideGrid g = pide_grid(m, dx, T, r);
  double p, d;
  int st = 0;
  testing::internal::CaptureStderr();
  price2(m, inputs(kPut, g, 2000000000), p, d, &st);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(st, COMPUTATION_FAILED);
  EXPECT_NE(err.find("time steps on a grid of"), std::string::npos) << err;
  EXPECT_NE(err.find("this grid takes from 1 to"), std::string::npos) << err;
}
