// Backward Fourier Variance Gamma pricers: the grid size, the transform
// step, the immediate cases, and prices against independent references
// (European prices by Fourier integration for far barriers and for the
// American call without dividend, the fast Wiener-Hopf American put).
#include "common/math/wiener_hopf/backward_fourier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <complex>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wh_backward.h"
#include "common/math/wiener_hopf/wiener_hopf.h"
#include "kova/kova_vector.h"

namespace {

using cx = std::complex<double>;
const cx I(0.0, 1.0);

// Variance Gamma model and market, with what its backward Fourier methods
// pass: A, B, lambda1,2 = B -/+ A, psi(z) the exponent of E exp(z X_1) of the
// Variance Gamma part, mu, the damping alpha and c2.
struct Vg {
  double sigma, theta, kappa, r, q, T;
  double A() const {
    return std::sqrt(theta * theta + 2 * sigma * sigma / kappa) / (sigma * sigma);
  }
  double B() const { return theta / (sigma * sigma); }
  cx psi(cx z) const {
    const double a = A(), b = B();
    return -(1 / kappa) * std::log((a * a - (b + z) * (b + z)) / (a * a - b * b));
  }
  double mu() const { return r - q - psi(1.0).real(); }
  double alpha(bool up_or_call) const {
    const double a = A(), b = B();
    if (up_or_call) return b + a > 1 ? -1.0 : -(b + a) / 2;
    return b - a < -2 ? 2.0 : (1 - (b - a)) / 2;
  }
  double c2(double al) const { return r - psi(al).real() - al * mu(); }
};

const Vg kVg{0.2, -0.1, 0.2, 0.05, 0.0, 1.0};

struct Result {
  long status;
  double price, delta;
};

// The pricers' inputs for the model damped by e^(-al x) (payoff 1 call, 2
// first-touch digital, else put).
WienerHopfInputs vg_inputs(const Vg &m, double al, int payoff, long M, double S0, double h,
                           double K, double scale) {
  return {.levy = {.exponent = WhExponent::VarianceGamma,
                   .drift = m.mu(),
                   .lambda_minus = m.B() - m.A(),
                   .lambda_plus = m.B() + m.A(),
                   .c_plus = 1 / m.kappa,
                   .c_minus = 1 / m.kappa},
          .grid = {.steps = static_cast<int>(M), .h = h, .scale = scale},
          .payoff = payoff == 1   ? WhPayoff::Call
                    : payoff == 2 ? WhPayoff::TouchDigital
                                  : WhPayoff::Put,
          .killing = m.c2(al),
          .omega = al,
          .spot = S0,
          .interest = m.r,
          .dividend = m.q,
          .maturity = m.T,
          .strike = K};
}

Result barrier_at(const Vg &m, double al, int up, int payoff, long M, double S0, double h, double K,
                  double L, double R, double scale) {
  WienerHopfInputs in = vg_inputs(m, al, payoff, M, S0, h, K, scale);
  in.side = up ? WhBarrierSide::Up : WhBarrierSide::Down;
  in.barrier = L;
  in.rebate = R;
  Result res{0, -1, -1};
  res.status = bi_barr(in, &res.price, &res.delta);
  return res;
}

Result barrier(const Vg &m, int up, int payoff, long M, double S0, double h, double K, double L,
               double R, double scale) {
  return barrier_at(m, m.alpha(up != 0), up, payoff, M, S0, h, K, L, R, scale);
}

Result american(const Vg &m, int call, long M, double S0, double h, double K, double scale) {
  Result res{0, -1, -1};
  res.status = bi_american(vg_inputs(m, m.alpha(call != 0), call, M, S0, h, K, scale), &res.price,
                           &res.delta);
  return res;
}

// European call by the Lewis integral along Im u = -1/2, and its delta.
void european_call(const Vg &m, double S0, double K, double *price, double *delta) {
  const double mu = m.mu();
  auto cf = [&](cx u) { return std::exp(m.T * (I * mu * u + m.psi(I * u))); };
  const double ell = std::log(S0 / K), du = 0.002;
  double sum = 0.0, dsum = 0.0;
  for (int k = 0; k <= 200000; ++k) {
    const double u = k * du, w = k == 0 ? 0.5 : 1.0;
    const cx g = std::exp(I * u * ell) * cf(cx(u, -0.5)) / (u * u + 0.25);
    sum += w * g.real();
    dsum += w * (I * cx(u, -0.5) * g).real();
  }
  const double disc = std::exp(-m.r * m.T), share = std::exp(-m.q * m.T);
  *price = S0 * share - disc * std::sqrt(S0 * K) / M_PI * sum * du;
  *delta = share - disc * std::sqrt(K / S0) / M_PI * dsum * du;
}

template <class F>
std::string stdout_of(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// The one line a pricer writes for a spot its grid does not reach.
bool off_grid_line(const std::string &out) {
  return out.rfind("Spot ", 0) == 0 &&
         out.find(" lies outside the log-price grid, which reaches from ") != std::string::npos &&
         out.ends_with(": raise the scale of the log-price range\n") &&
         out.find('\n') == out.size() - 1;
}

}  // namespace

TEST(WienerHopfGrid, HalfSizeIsThePowerOfTwoReachingTheRange) {
  EXPECT_EQ(wh_half_size(2 * std::log(2.0), 0.001), 2048);
  EXPECT_EQ(wh_half_size(2 * std::log(2.0), 0.01), 256);
  EXPECT_EQ(wh_half_size(2 * std::log(4.0), 0.0001), 32768);
  EXPECT_EQ(wh_half_size(0.1, 0.01), 64);
  EXPECT_EQ(wh_half_size(2.0, 0.0), 0);
  EXPECT_EQ(wh_half_size(2.0, NAN), 0);
  EXPECT_EQ(wh_half_size(1e9, 1e-3), 0);  // beyond 2^28 points
}

TEST(Expectation, UnitMultiplierRestoresTheArrayAndAPhaseShiftsIt) {
  const long n = 64, N = 2 * n;
  KovaVect *v = kova_vect_create_from_zero(N + 2), *c = kova_vect_create_from_zero(N + 2);
  std::vector<double> a(N);
  for (long j = 0; j < N; ++j) a[j] = std::sin(0.3 * j) + 0.01 * j * j;
  auto load = [&] {
    for (long j = 0; j < N; ++j) v->array[j] = a[j];
    fft_real(v, N, -1);
  };
  // Multiplier 1.
  c->array[0] = c->array[1] = 1.0;
  for (long k = 1; k < n; ++k) c->array[2 * k] = 1.0;
  load();
  EXPECT_EQ(expectation(n, v, c), 1);
  for (long j = 0; j < N; ++j) EXPECT_NEAR(v->array[j], a[j], 1e-12);
  // exp(i xi h) at xi_k = -k pi/(n h): the translation g -> g(x + h).
  c->array[1] = -1.0;
  for (long k = 1; k < n; ++k) {
    c->array[2 * k] = std::cos(M_PI * k / n);
    c->array[2 * k + 1] = -std::sin(M_PI * k / n);
  }
  load();
  expectation(n, v, c);
  for (long j = 0; j < N; ++j) EXPECT_NEAR(v->array[j], a[(j + 1) % N], 1e-11);
  // Vectors too short or missing are refused and left alone.
  EXPECT_EQ(expectation(2 * N, v, c), 0);
  EXPECT_EQ(expectation(n, nullptr, c), 0);
  kova_vect_free(&v);
  kova_vect_free(&c);
}

TEST(BackwardFourierBarrier, ImmediateCases) {
  struct Case {
    int up;
    double S0, price, delta;
    bool message;
  } cases[] = {
      {0, 90.0, 5.0, 0.0, false},              // down, at the barrier: rebate
      {0, 80.0, 5.0, 0.0, false},              // down, beyond it
      {0, 0.8 * 90.0 * 4.0, 0.0, 0.0, true},   // down, 0.8 L 2^scale exactly
      {1, 110.0, 5.0, 0.0, false},             // up, at the barrier
      {1, 1.2 * 110.0 / 4.0, 0.0, 0.0, true},  // up, 1.2 L 2^-scale
  };
  for (const Case &c : cases) {
    Result res{};
    const double L = c.up ? 110.0 : 90.0;
    const std::string out =
        stdout_of([&] { res = barrier(kVg, c.up, 1, 50, c.S0, 0.01, 100, L, 5.0, 2.0); });
    EXPECT_EQ(res.status, c.message ? COMPUTATION_FAILED : 0);
    EXPECT_EQ(res.price, c.price) << c.up << " " << c.S0;
    EXPECT_EQ(res.delta, c.delta);
    if (c.message)
      EXPECT_TRUE(off_grid_line(out)) << out;
    else
      EXPECT_EQ(out, "");
  }
}

// A spot off the grid on either side of the strike is refused, in or out of
// the money alike (the grid's edge values are no price).
TEST(BackwardFourierAmerican, SpotOffTheGridIsRefused) {
  struct Case {
    int call;
    double S0;
  } cases[] = {{1, 320.0}, {1, 30.0}, {0, 330.0}, {0, 30.0}};
  for (const Case &c : cases) {
    Result res{};
    const std::string out =
        stdout_of([&] { res = american(kVg, c.call, 50, c.S0, 0.01, 100, 2.0); });
    EXPECT_EQ(res.status, COMPUTATION_FAILED);
    EXPECT_EQ(res.price, 0.0);
    EXPECT_EQ(res.delta, 0.0);
    EXPECT_TRUE(off_grid_line(out)) << out;
  }
}

TEST(BackwardFourier, InputsTheGridCannotBeBuiltFromAreRefused) {
  EXPECT_EQ(barrier(kVg, 0, 1, 0, 100, 0.01, 100, 90, 0, 2).status, STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(barrier(kVg, 0, 1, 10, 100, 0.0, 100, 90, 0, 2).status, UNTREATED_CASE);
  EXPECT_EQ(american(kVg, 0, -3, 100, 0.01, 100, 2).status, STEP_NUMBER_TOO_SMALL);
  Vg expired = kVg;
  expired.T = 0.0;
  EXPECT_EQ(american(expired, 0, 10, 100, 0.01, 100, 2).status, UNTREATED_CASE);
  // A damping outside the strip of the exponent (a1 >= 0).
  double price = -1, delta = -1;
  const WienerHopfInputs outside{.levy = {.exponent = WhExponent::VarianceGamma,
                                          .lambda_minus = -5,
                                          .lambda_plus = 5,
                                          .c_minus = 5},
                                 .grid = {.steps = 10, .h = 0.01, .scale = 2},
                                 .payoff = WhPayoff::Put,
                                 .omega = 100.0,
                                 .spot = 100,
                                 .interest = 0.05,
                                 .maturity = 1,
                                 .strike = 100};
  EXPECT_EQ(bi_american(outside, &price, &delta), UNTREATED_CASE);
  EXPECT_EQ(price, 0.0);
  EXPECT_EQ(delta, 0.0);
}

// A step coarser than a quarter of the law's standard deviation over the
// maturity does not resolve it (a step of 1 priced an American call at
// 2e23): refused, with the largest step; a step just below it prices the
// call close to a fine grid.
TEST(BackwardFourier, StepsCoarserThanTheLawAreRefused) {
  const double a = kVg.A(), b = kVg.B();
  const double variance = (1 / kVg.kappa) * (1 / ((b - a) * (b - a)) + 1 / ((b + a) * (b + a)));
  const double most = std::sqrt(variance * kVg.T) / 4;
  EXPECT_NEAR(variance, kVg.sigma * kVg.sigma + kVg.theta * kVg.theta * kVg.kappa, 1e-12);
  for (double h : {1.0, 1.5 * most}) {
    const std::string out = stdout_of([&] {
      EXPECT_EQ(american(kVg, 1, 50, 100, h, 100, 2).status, COMPUTATION_FAILED) << h;
      EXPECT_EQ(barrier(kVg, 0, 1, 50, 100, h, 100, 90, 0, 2).status, COMPUTATION_FAILED) << h;
    });
    EXPECT_NE(out.find("it takes values above 0 and up to"), std::string::npos) << out;
  }
  // A range so wide that the damped American values span more than e^28:
  // refused (a scale of 20 priced a call at 4e4); the barrier's dead side
  // keeps it.
  EXPECT_EQ(american(kVg, 1, 50, 100, 0.005, 100, 20).status, COMPUTATION_FAILED);
  EXPECT_EQ(barrier(kVg, 0, 1, 50, 100, 0.005, 100, 90, 0, 20).status, 0);
  const Result fine = american(kVg, 1, 50, 100, 0.002, 100, 2);
  const Result edge = american(kVg, 1, 50, 100, 0.98 * most, 100, 2);
  ASSERT_EQ(fine.status, 0);
  ASSERT_EQ(edge.status, 0);
  EXPECT_NEAR(edge.price, fine.price, 0.05 * fine.price);
}

TEST(BackwardFourierBarrier, OneTouchWithoutRebateIsWorthNothing) {
  for (double S0 : {60.0, 95.0, 119.0}) {
    const Result res = barrier(kVg, 1, 2, 50, S0, 0.01, 120, 120, 0.0, 2.0);
    EXPECT_EQ(res.status, 0);
    EXPECT_NEAR(res.price, 0.0, 1e-12) << S0;
    EXPECT_NEAR(res.delta, 0.0, 1e-12);
  }
}

// The barrier is observed at the steps only: steps that leave more than 5%
// of the price to observing it between them are refused with the fewest,
// doubled from those given, that pass; the steps taken price within 5% of a
// run on 64 times as many, for a barrier near the spot at two maturities.
TEST(BackwardFourierBarrier, StepsThatMissTheBarrierAreRefusedWithTheFewestThatPass) {
  for (double T : {1.0, 0.25}) {
    SCOPED_TRACE(T);
    Vg m = kVg;
    m.T = T;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Result two = barrier(m, 0, 1, 2, 100, 0.005, 100, 92, 0, 2);
    const std::string said =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // At one year 2 steps are refused; at a quarter they may pass.
    if (T == 1.0) EXPECT_EQ(two.status, COMPUTATION_FAILED);
    long least = 2;
    if (two.status != 0) {
      const size_t at = said.find("it takes from ");
      ASSERT_NE(at, std::string::npos) << said;
      least = std::atol(said.c_str() + at + 14);
      ASSERT_GT(least, 2) << said;
    }
    const Result low = barrier(m, 0, 1, least, 100, 0.005, 100, 92, 0, 2);
    const Result fine = barrier(m, 0, 1, 64 * least, 100, 0.005, 100, 92, 0, 2);
    ASSERT_EQ(low.status, 0);
    ASSERT_EQ(fine.status, 0);
    EXPECT_NEAR(low.price, fine.price, 0.05 * fine.price) << least;
  }
}

TEST(BackwardFourierBarrier, FarBarriersGiveTheEuropeanPrices) {
  double call, call_delta;
  european_call(kVg, 100, 100, &call, &call_delta);
  const double put = call - 100 * std::exp(-kVg.q * kVg.T) + 100 * std::exp(-kVg.r * kVg.T);
  const Result down_call = barrier(kVg, 0, 1, 200, 100, 0.002, 100, 30, 0, 3);
  const Result up_put = barrier(kVg, 1, 0, 200, 100, 0.002, 100, 330, 0, 3);
  EXPECT_EQ(down_call.status, 0);
  EXPECT_NEAR(down_call.price, call, 2e-3);
  EXPECT_NEAR(down_call.delta, call_delta, 2e-3);
  EXPECT_NEAR(up_put.price, put, 2e-3);
  // With the methods' damping -1 the put's row is large at the bottom of the
  // grid and its wrap onto the dead side leaves grid-scale ripples in the
  // values; a damping nearer the edge of the strip gives the delta too.
  const Result damped = barrier_at(kVg, -3.0, 1, 0, 200, 100, 0.002, 100, 330, 0, 3);
  EXPECT_NEAR(damped.price, put, 2e-3);
  EXPECT_NEAR(damped.delta, call_delta - 1, 2e-3);
}

TEST(BackwardFourierAmerican, CallWithoutDividendIsTheEuropeanCall) {
  double call, call_delta;
  european_call(kVg, 105, 100, &call, &call_delta);
  const Result res = american(kVg, 1, 100, 105, 0.002, 100, 2);
  EXPECT_EQ(res.status, 0);
  EXPECT_NEAR(res.price, call, 2e-3);
  EXPECT_NEAR(res.delta, call_delta, 2e-3);
}

// Cox-Ross-Rubinstein American put.
double binomial_put(double S, double K, double r, double q, double sigma, double T, int n) {
  const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), d = 1 / u;
  const double p = (std::exp((r - q) * dt) - d) / (u - d), disc = std::exp(-r * dt);
  std::vector<double> v(n + 1);
  for (int i = 0; i <= n; ++i) v[i] = std::fmax(K - S * std::pow(u, 2 * i - n), 0.0);
  for (int t = n - 1; t >= 0; --t)
    for (int i = 0; i <= t; ++i)
      v[i] = std::fmax(disc * (p * v[i + 1] + (1 - p) * v[i]), K - S * std::pow(u, 2 * i - t));
  return v[0];
}

// Exercise at 500 dates; with kappa 0.002 and theta 0 the Variance Gamma
// law is nearly the lognormal one of volatility sigma (CRR tree: 6.6605 at
// the money). With one date the price is the European put less the
// first-order error of the exercise value's drift over the whole life.
TEST(BackwardFourierAmerican, NearlyLognormalPutAgainstABinomialTree) {
  const Vg m{0.2, 0.0, 0.002, 0.05, 0.02, 1.0};
  for (double S0 : {90.0, 100.0, 110.0}) {
    const Result bf = american(m, 0, 500, S0, 0.002, 100, 2);
    EXPECT_EQ(bf.status, 0);
    EXPECT_NEAR(bf.price, binomial_put(S0, 100, m.r, m.q, m.sigma, m.T, 2000), 1e-2) << S0;
  }
  const Vg vg{0.2, -0.1, 0.2, 0.05, 0.02, 1.0};
  double call, call_delta;
  european_call(vg, 100, 100, &call, &call_delta);
  const double put = call - 100 * std::exp(-vg.q) + 100 * std::exp(-vg.r);
  const double drift_error =
      100 * (std::exp(-vg.q) - 1 + vg.q) - 100 * (std::exp(-vg.r) - 1 + vg.r);
  EXPECT_NEAR(american(vg, 0, 1, 100, 0.002, 100, 2).price, put + drift_error, 1e-4);
}
