// Regime-switching Wiener-Hopf pricers: one regime against the
// single-regime pricers, identical regimes against one regime, and two
// different Kou regimes against European prices from the regime-switching
// characteristic function (a far barrier; an American call without
// dividends), plus the immediate cases, the sweep count and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/regime_switching.h"
#include "common/math/wiener_hopf/wh_chain.h"
#include "kova/kova_matrix.h"

namespace {

using cx = std::complex<double>;
const cx I(0.0, 1.0);

// One Kou regime: continuous rates r, d; volatility; jump intensity lambda,
// probability p of an upward jump, decay rates of the up and down jumps.
struct KouRegime {
  double r, d, sigma, lambda, p, eta_up, eta_down;
  double cp() const { return p * lambda; }
  double cm() const { return (1 - p) * lambda; }
  // Characteristic exponent without drift: E exp(i xi X_t) = exp(t(i mu xi - psi)).
  cx psi(cx xi) const {
    return 0.5 * sigma * sigma * xi * xi + cp() * (1.0 - eta_up / (eta_up - I * xi)) +
           cm() * (1.0 - eta_down / (eta_down + I * xi));
  }
  double mu() const { return r - d + psi(-I).real(); }
  double killing(double omega) const { return r + psi(-I * omega).real() - mu() * omega; }
};

// Damping exponents as the methods choose them (call side, put side).
double call_side_omega(const std::vector<KouRegime> &regimes) {
  double omega = -1.0;
  for (const KouRegime &k : regimes)
    omega = std::max(omega, k.eta_down > 1 ? -1.0 : -k.eta_down / 2);
  return omega;
}
double put_side_omega(const std::vector<KouRegime> &regimes) {
  double omega = 2.0;
  for (const KouRegime &k : regimes)
    omega = std::min(omega, k.eta_up > 2 ? 2.0 : (1 + k.eta_up) / 2);
  return omega;
}

struct VectDeleter {
  void operator()(KovaVect *v) const { kova_vect_free(&v); }
};
using Vect = std::unique_ptr<KovaVect, VectDeleter>;
struct MatDeleter {
  void operator()(KovaMat *m) const { kova_mat_free(&m); }
};

Vect vect(const std::vector<double> &x) {
  return Vect(kova_vect_create_from_ptr(static_cast<int>(x.size()), x.data()));
}

// The inputs of the pricers for a set of Kou regimes, built as the methods
// build them.
struct RsInputs {
  long n;
  Vect drift, killing, lm, lp, nup, num, cp, cm, r, d, K, R, price, delta;
  std::unique_ptr<KovaMat, MatDeleter> G;
  RsInputs(const std::vector<KouRegime> &regs, double omega, const std::vector<double> &Q,
           double strike, double rebate)
      : n(static_cast<long>(regs.size())) {
    std::vector<double> v[12];
    for (const KouRegime &k : regs) {
      const double x[12] = {k.mu(), k.killing(omega), -k.eta_up, k.eta_down, k.sigma, k.sigma,
                            k.cp(), k.cm(),           k.r,       k.d,        strike,  rebate};
      for (int c = 0; c < 12; ++c) v[c].push_back(x[c]);
    }
    drift = vect(v[0]);
    killing = vect(v[1]);
    lm = vect(v[2]);
    lp = vect(v[3]);
    nup = vect(v[4]);
    num = vect(v[5]);
    cp = vect(v[6]);
    cm = vect(v[7]);
    r = vect(v[8]);
    d = vect(v[9]);
    K = vect(v[10]);
    R = vect(v[11]);
    price = Vect(kova_vect_create_from_scalar(static_cast<int>(n + 1), -1.0));
    delta = Vect(kova_vect_create_from_scalar(static_cast<int>(n + 1), -1.0));
    G.reset(kova_mat_create_from_ptr(static_cast<int>(n), static_cast<int>(n), Q.data()));
  }
  // The Kou regimes as both pricers read them.
  WhRegimeInputs inputs(double omega, double spot, double T, double h, double scale,
                        long steps) const {
    return {.exponent = WhExponent::Kou,
            .regimes = n,
            .drift = drift.get(),
            .killing = killing.get(),
            .lambda_minus = lm.get(),
            .lambda_plus = lp.get(),
            .nu_plus = nup.get(),
            .nu_minus = num.get(),
            .c_plus = cp.get(),
            .c_minus = cm.get(),
            .interest = r.get(),
            .dividend = d.get(),
            .strike = K.get(),
            .rebate = R.get(),
            .generator = G.get(),
            .steps = steps,
            .omega = omega,
            .spot = spot,
            .maturity = T,
            .h = h,
            .scale = scale,
            .tolerance = 1e-7};
  }
};

WhPayoff payoff_of(int payoff) {
  return payoff == 1 ? WhPayoff::Call : payoff == 2 ? WhPayoff::TouchDigital : WhPayoff::Put;
}

struct Priced {
  int status;
  std::vector<double> price, delta;
  WhChainLog log;
  std::string out;
};

Priced barrier_rs(const std::vector<KouRegime> &regs, const std::vector<double> &Q, int up,
                  int payoff, double spot, double L, double K, double R, long steps, double h,
                  double scale, double T = 1.0) {
  const double omega = up ? call_side_omega(regs) : put_side_omega(regs);
  RsInputs in(regs, omega, Q, K, R);
  Priced run;
  testing::internal::CaptureStdout();
  WhRegimeInputs inputs = in.inputs(omega, spot, T, h, scale, steps);
  inputs.payoff = payoff_of(payoff);
  inputs.side = up ? WhBarrierSide::Up : WhBarrierSide::Down;
  inputs.barrier = L;
  run.status = wh_rs_barrier(inputs, in.price.get(), in.delta.get(), &run.log);
  run.out = testing::internal::GetCapturedStdout();
  run.price.assign(in.price->array, in.price->array + in.n);
  run.delta.assign(in.delta->array, in.delta->array + in.n);
  return run;
}

Priced american_rs(const std::vector<KouRegime> &regs, const std::vector<double> &Q, int call,
                   double spot, const std::vector<double> &strikes, long steps, double h,
                   double scale, double T = 1.0) {
  const double omega = call ? call_side_omega(regs) : put_side_omega(regs);
  RsInputs in(regs, omega, Q, 0.0, 0.0);
  for (std::size_t j = 0; j < strikes.size(); ++j) in.K->array[j] = strikes[j];
  Priced run;
  testing::internal::CaptureStdout();
  WhRegimeInputs inputs = in.inputs(omega, spot, T, h, scale, steps);
  inputs.payoff = call ? WhPayoff::Call : WhPayoff::Put;
  run.status = wh_rs_american(inputs, in.price.get(), in.delta.get(), &run.log);
  run.out = testing::internal::GetCapturedStdout();
  run.price.assign(in.price->array, in.price->array + in.n);
  run.delta.assign(in.delta->array, in.delta->array + in.n);
  return run;
}

// Single-regime pricers on the same Kou inputs (nu_plus carries the factor
// order 2 there).
double barrier_single(const KouRegime &k, int up, int payoff, double spot, double L, double K,
                      double R, int steps, double h, double scale) {
  const double omega = up ? call_side_omega({k}) : put_side_omega({k});
  double price = -1, delta = -1;
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::Kou,
                                     .drift = k.mu(),
                                     .lambda_minus = -k.eta_up,
                                     .lambda_plus = k.eta_down,
                                     .nu_plus = 2.0,
                                     .nu_minus = k.sigma,
                                     .c_plus = k.cp(),
                                     .c_minus = k.cm()},
                            .grid = {.steps = steps, .h = h, .scale = scale},
                            .payoff = payoff_of(payoff),
                            .side = up ? WhBarrierSide::Up : WhBarrierSide::Down,
                            .killing = k.killing(omega),
                            .omega = omega,
                            .spot = spot,
                            .interest = k.r,
                            .dividend = k.d,
                            .maturity = 1.0,
                            .strike = K,
                            .barrier = L,
                            .rebate = R};
  fastwienerhopf(in, &price, &delta);
  return price;
}

double american_single(const KouRegime &k, int call, double spot, double K, int steps, double h,
                       double scale) {
  const double omega = call ? call_side_omega({k}) : put_side_omega({k});
  double price = -1, delta = -1;
  const WienerHopfInputs in{.levy = {.exponent = WhExponent::Kou,
                                     .drift = k.mu(),
                                     .lambda_minus = -k.eta_up,
                                     .lambda_plus = k.eta_down,
                                     .nu_plus = 2.0,
                                     .nu_minus = k.sigma,
                                     .c_plus = k.cp(),
                                     .c_minus = k.cm()},
                            .grid = {.steps = steps, .h = h, .scale = scale},
                            .payoff = call ? WhPayoff::Call : WhPayoff::Put,
                            .killing = k.killing(omega),
                            .omega = omega,
                            .spot = spot,
                            .interest = k.r,
                            .dividend = k.d,
                            .maturity = 1.0,
                            .strike = K};
  fastwienerhopfamerican(in, &price, &delta);
  return price;
}

// 2 x 2 complex matrix exponential: exp(A) = e^(t/2) (cosh(s) I + sinh(s)/s (A - t/2 I)),
// t the trace, s^2 = ((a - d)/2)^2 + b c.
void expm2(const cx A[4], cx E[4]) {
  const cx half = 0.5 * (A[0] + A[3]);
  const cx s = std::sqrt(0.25 * (A[0] - A[3]) * (A[0] - A[3]) + A[1] * A[2]);
  // e^half cosh(s) and e^half sinh(s)/s from e^(half + s) and e^(half - s),
  // which stay finite where cosh alone overflows.
  const cx ep = std::exp(half + s), em = std::exp(half - s);
  const cx ch = 0.5 * (ep + em);
  const cx sh = std::abs(s) < 1e-8 ? std::exp(half) : 0.5 * (ep - em) / s;
  E[0] = ch + sh * (A[0] - half);
  E[1] = sh * A[1];
  E[2] = sh * A[2];
  E[3] = ch + sh * (A[3] - half);
}

// European call of two regimes, by the Lewis integral of
// Phi_j(u) = E_j[exp(-int r + i u X_T)] = [exp(T(Q + diag(i u mu_j - psi_j(u) - r_j))) 1]_j.
std::vector<double> european_call_rs(const std::vector<KouRegime> &regs,
                                     const std::vector<double> &Q, double S, double K, double T) {
  auto Phi = [&](cx u) {
    cx A[4], E[4];
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) A[2 * j + k] = T * Q[2 * j + k];
    for (int j = 0; j < 2; ++j) A[3 * j] += T * (I * u * regs[j].mu() - regs[j].psi(u) - regs[j].r);
    expm2(A, E);
    return std::vector<cx>{E[0] + E[1], E[2] + E[3]};
  };
  const double ell = std::log(S / K), du = 0.002;
  std::vector<double> sum(2, 0.0);
  for (int k = 0; k <= 100000; ++k) {
    const double u = k * du;
    const std::vector<cx> p = Phi(cx(u, -0.5));
    for (int j = 0; j < 2; ++j)
      sum[j] += (k == 0 ? 0.5 : 1.0) * (std::exp(I * u * ell) * p[j]).real() / (u * u + 0.25);
  }
  const std::vector<cx> share = Phi(-I);
  std::vector<double> call(2);
  for (int j = 0; j < 2; ++j) call[j] = S * share[j].real() - std::sqrt(S * K) / M_PI * sum[j] * du;
  return call;
}

const KouRegime kCalm{std::log(1.05), 0.0, 0.15, 0.5, 0.4, 12.0, 8.0};
const KouRegime kWild{std::log(1.08), 0.0, 0.3, 2.0, 0.3, 10.0, 5.0};
const KouRegime kLognormal{std::log(1.1), 0.0, 0.2, 0.0, 0.5, 10.0, 10.0};
const std::vector<double> kZero1{0.0};
const std::vector<double> kSwitch{-0.5, 0.5, 1.2, -1.2};

TEST(RegimeSwitchingBarrier, OneRegimeAgreesWithTheSingleRegimePricer) {
  struct Case {
    const char *name;
    KouRegime k;
    int up, payoff;
    double L, R;
  };
  const Case cases[] = {
      {"down-out call", kLognormal, 0, 1, 90.0, 0.0},
      {"down-out call, jumps, rebate", kWild, 0, 1, 85.0, 3.0},
      {"up-out put, jumps", kCalm, 1, 0, 115.0, 0.0},
      {"first-touch digital", kWild, 1, 2, 110.0, 10.0},
  };
  for (const Case &c : cases) {
    const Priced rs =
        barrier_rs({c.k}, kZero1, c.up, c.payoff, 100.0, c.L, 100.0, c.R, 100, 0.005, 2);
    ASSERT_EQ(rs.status, 0) << c.name;
    // The single-regime pricer at a fine time step, and the difference of
    // two of its step counts as the size of its own time error.
    const double fine = barrier_single(c.k, c.up, c.payoff, 100.0, c.L, 100.0, c.R, 2400, 0.005, 2);
    const double coarse =
        barrier_single(c.k, c.up, c.payoff, 100.0, c.L, 100.0, c.R, 1200, 0.005, 2);
    EXPECT_NEAR(rs.price[0], fine, 2e-3 + 2 * std::fabs(fine - coarse)) << c.name;
    // With no other regime every step settles in two sweeps, the second
    // changing nothing.
    EXPECT_EQ(rs.log.min_sweeps, 2) << c.name;
    EXPECT_EQ(rs.log.max_sweeps, 2) << c.name;
    EXPECT_EQ(rs.log.level_steps[0], 101);
    EXPECT_EQ(rs.log.level_steps[2], 301);
  }
}

TEST(RegimeSwitchingBarrier, IdenticalRegimesPriceAsOne) {
  const Priced one = barrier_rs({kWild}, kZero1, 0, 1, 100.0, 85.0, 100.0, 2.0, 50, 0.01, 2);
  const Priced two =
      barrier_rs({kWild, kWild}, kSwitch, 0, 1, 100.0, 85.0, 100.0, 2.0, 50, 0.01, 2);
  ASSERT_EQ(two.status, 0);
  for (int j = 0; j < 2; ++j) {
    // Up to the sweeps' tolerance (1e-7 of the strike per step).
    EXPECT_NEAR(two.price[j], one.price[0], 1e-4);
    EXPECT_NEAR(two.delta[j], one.delta[0], 1e-4);
  }
  EXPECT_GT(two.log.max_sweeps, 2);
}

TEST(RegimeSwitchingBarrier, FarBarrierGivesTheRegimeSwitchingEuropeanCall) {
  const std::vector<KouRegime> regs{kCalm, kWild};
  const std::vector<double> euro = european_call_rs(regs, kSwitch, 100.0, 100.0, 1.0);
  // The grid reaches far enough above the spot (30 2^4.5, about 680) for the
  // call's damped values to be cut off without effect.
  const Priced rs = barrier_rs(regs, kSwitch, 0, 1, 100.0, 30.0, 100.0, 0.0, 50, 0.01, 4.5);
  ASSERT_EQ(rs.status, 0);
  EXPECT_GT(std::fabs(euro[0] - euro[1]), 1.0);  // the regimes matter
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(rs.price[j], euro[j], 2e-3) << j;
}

TEST(RegimeSwitchingBarrier, ImmediateCasesAndRefusals) {
  const std::vector<KouRegime> regs{kCalm, kWild};
  // At or beyond the barrier: the rebate, delta 0, no message.
  Priced r = barrier_rs(regs, kSwitch, 1, 1, 120.0, 120.0, 100.0, 4.0, 10, 0.01, 2);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.price, (std::vector<double>{4.0, 4.0}));
  EXPECT_EQ(r.delta, (std::vector<double>{0.0, 0.0}));
  EXPECT_EQ(r.out, "");
  // A spot farther than a factor e^3 from the barrier (where the range of
  // the scale alone reported 0 as a price) is refused with a message.
  for (double spot : {1e15, 80.0 * 21}) {
    r = barrier_rs(regs, kSwitch, 0, 1, spot, 80.0, 100.0, 4.0, 10, 0.01, 2);
    EXPECT_EQ(r.status, COMPUTATION_FAILED);
    EXPECT_EQ(r.price, (std::vector<double>{0.0, 0.0}));
    EXPECT_NE(r.out.find("too far from the spot"), std::string::npos) << r.out;
  }
  // A spot 16 times the barrier is priced: the down-and-out put there is
  // worth little, and never below 0.
  r = barrier_rs(regs, kSwitch, 0, 0, 80.0 * 16, 80.0, 100.0, 0.0, 10, 0.01, 2);
  ASSERT_EQ(r.status, 0) << r.out;
  for (double p : r.price) EXPECT_NEAR(p, 0.0, 1e-3);
  // Digital with zero rebate, and a deep knock-out put: never negative.
  r = barrier_rs(regs, kSwitch, 1, 2, 100.0, 110.0, 100.0, 0.0, 10, 0.01, 2);
  EXPECT_EQ(r.status, 0);
  for (double p : r.price) EXPECT_NEAR(p, 0.0, 1e-12);
  r = barrier_rs(regs, kSwitch, 0, 0, 100.0, 99.0, 60.0, 0.0, 10, 0.01, 2);
  for (double p : r.price) EXPECT_GE(p, 0.0);
  // A spacing that is not positive, a scale that is not a number.
  r = barrier_rs(regs, kSwitch, 0, 1, 100.0, 90.0, 100.0, 0.0, 10, 0.0, 2);
  EXPECT_EQ(r.status, UNTREATED_CASE);
  EXPECT_EQ(r.price, (std::vector<double>{0.0, 0.0}));
  r = barrier_rs(regs, kSwitch, 0, 1, 100.0, 90.0, 100.0, 0.0, 10, 0.01, std::nan(""));
  EXPECT_EQ(r.status, UNTREATED_CASE);
}

TEST(RegimeSwitchingBarrier, CouplingThatDoesNotSettleIsReported) {
  // Transition rates far beyond any contraction of the sweeps (negative
  // rates, as a transition matrix without a true generator can give).
  const std::vector<double> Q{0.0, -400.0, -400.0, 0.0};
  const Priced r = barrier_rs({kCalm, kWild}, Q, 0, 1, 100.0, 90.0, 100.0, 0.0, 2, 0.02, 1);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.out.find("Regime coupling did not converge"), std::string::npos);
  EXPECT_EQ(r.price, (std::vector<double>{0.0, 0.0}));
}

// Tempered stable, one regime: the drift enters the symbol by an upwind
// difference here and moves the grid in the single-regime pricer, so the
// two agree up to the first-order space error of the upwind term.
TEST(RegimeSwitchingBarrier, OneTemperedStableRegimeAgreesWithTheSingleRegimePricer) {
  const double ap = 0.6, am = 0.6, lp = 12.0, lm = 10.0;  // orders, decay rates up and down
  const double cp = 0.5 * std::tgamma(-ap), cm = 0.6 * std::tgamma(-am), r = std::log(1.05);
  auto psi = [&](cx xi) {
    return cm * (std::pow(lm, am) - std::pow(lm + I * xi, am)) +
           cp * (std::pow(lp, ap) - std::pow(lp - I * xi, ap));
  };
  const double mu = r + psi(-I).real(), omega = 2.0;  // down barrier
  const double killing = r + psi(-I * omega).real();
  auto v1 = [](double x) { return vect({x}); };
  Vect drift = v1(mu), kill = v1(killing), vlm = v1(-lp), vlp = v1(lm), nup = v1(ap), num = v1(am),
       vcp = v1(cp), vcm = v1(cm), vr = v1(r), K = v1(100.0), R = v1(0.0), price = v1(0),
       delta = v1(0);
  std::unique_ptr<KovaMat, MatDeleter> G(kova_mat_create_from_zero(1, 1));
  WhChainLog log;
  const WhRegimeInputs in{.exponent = WhExponent::TemperedStable,
                          .payoff = WhPayoff::Call,
                          .side = WhBarrierSide::Down,
                          .regimes = 1,
                          .drift = drift.get(),
                          .killing = kill.get(),
                          .lambda_minus = vlm.get(),
                          .lambda_plus = vlp.get(),
                          .nu_plus = nup.get(),
                          .nu_minus = num.get(),
                          .c_plus = vcp.get(),
                          .c_minus = vcm.get(),
                          .interest = vr.get(),
                          .strike = K.get(),
                          .rebate = R.get(),
                          .generator = G.get(),
                          .steps = 100,
                          .omega = omega,
                          .spot = 100.0,
                          .maturity = 1.0,
                          .h = 0.0025,
                          .scale = 2,
                          .tolerance = 1e-7,
                          .barrier = 85.0};
  ASSERT_EQ(wh_rs_barrier(in, price.get(), delta.get(), &log), 0);
  double single = -1, single_delta = -1;
  const WienerHopfInputs single_in{.levy = {.exponent = WhExponent::TemperedStable,
                                            .drift = mu,
                                            .lambda_minus = -lp,
                                            .lambda_plus = lm,
                                            .nu_plus = ap,
                                            .nu_minus = am,
                                            .c_plus = cp,
                                            .c_minus = cm},
                                   .grid = {.steps = 1200, .h = 0.0025, .scale = 2},
                                   .payoff = WhPayoff::Call,
                                   .side = WhBarrierSide::Down,
                                   .killing = killing,
                                   .omega = omega,
                                   .spot = 100.0,
                                   .interest = r,
                                   .maturity = 1.0,
                                   .strike = 100.0,
                                   .barrier = 85.0};
  fastwienerhopf(single_in, &single, &single_delta);
  EXPECT_NEAR(price->array[0], single, 1e-2);
  EXPECT_EQ(log.max_sweeps, 2);
}

TEST(RegimeSwitchingAmerican, OneRegimeAgreesWithTheSingleRegimePricer) {
  struct Case {
    const char *name;
    KouRegime k;
    int call;
  };
  const KouRegime dividend{std::log(1.05), 0.03, 0.25, 1.0, 0.4, 10.0, 6.0};
  const Case cases[] = {
      {"put", kLognormal, 0},
      {"put, jumps", kWild, 0},
      {"call with dividend, jumps", dividend, 1},
  };
  for (const Case &c : cases) {
    const Priced rs = american_rs({c.k}, kZero1, c.call, 100.0, {100.0}, 200, 0.005, 2);
    ASSERT_EQ(rs.status, 0) << c.name;
    // The single-regime pricer marches once, with an error of first order
    // in the time step: extrapolated from 800 and 1600 steps, and the
    // difference of those two as the size of what is left of it.
    const double p800 = american_single(c.k, c.call, 100.0, 100.0, 800, 0.005, 2);
    const double p1600 = american_single(c.k, c.call, 100.0, 100.0, 1600, 0.005, 2);
    EXPECT_NEAR(rs.price[0], 2 * p1600 - p800, 1e-3 + 0.5 * std::fabs(p1600 - p800)) << c.name;
    EXPECT_EQ(rs.log.min_sweeps, 2) << c.name;
    EXPECT_EQ(rs.log.max_sweeps, 2) << c.name;
    EXPECT_EQ(rs.log.levels, 2);
    EXPECT_EQ(rs.log.level_steps[1], 400);
  }
}

// Without dividends the American call is the European call, worth less
// than the spot: at the default scale, over maturities where the range of
// the scale alone cut the call's values off (at 15 years it priced 120 on a
// spot of 100), and at a coarse time step, whose first-order error the two
// marches cancel (one march of 50 steps was below the European).
TEST(RegimeSwitchingAmerican, CallWithoutDividendIsTheEuropeanCall) {
  const std::vector<KouRegime> regs{kCalm, kWild};
  for (double T : {1.0, 15.0}) {
    const std::vector<double> euro = european_call_rs(regs, kSwitch, 100.0, 100.0, T);
    const Priced rs = american_rs(regs, kSwitch, 1, 100.0, {100.0, 100.0}, 50, 0.01, 2, T);
    ASSERT_EQ(rs.status, 0) << rs.out;
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(rs.price[j], euro[j], 2e-3 + 2e-4 * euro[j]) << T << " " << j;
      EXPECT_LT(rs.price[j], 100.0);
    }
  }
}

// With dividends the American call is worth more than the European call,
// less than the spot, and more the longer it runs: on the long maturities
// whose range from the law reaches far above and below the strike (the
// dividend's source, transformed as a row, wrapped from the far end of the
// grid and made the price fall from 8 to 10 years).
TEST(RegimeSwitchingAmerican, CallWithDividendsOverLongMaturities) {
  KouRegime calm = kCalm, wild = kWild;
  calm.d = 0.02;
  wild.d = 0.01;
  wild.eta_up = 6.0;
  const std::vector<KouRegime> regs{calm, wild};
  std::vector<double> last{0.0, 0.0};
  for (double T : {4.0, 8.0, 12.0}) {
    const std::vector<double> euro = european_call_rs(regs, kSwitch, 100.0, 100.0, T);
    const Priced rs = american_rs(regs, kSwitch, 1, 100.0, {100.0, 100.0}, 50, 0.02, 2, T);
    ASSERT_EQ(rs.status, 0) << rs.out;
    for (int j = 0; j < 2; ++j) {
      EXPECT_GT(rs.price[j], euro[j]) << T << " " << j;
      EXPECT_GT(rs.price[j], last[j]) << T << " " << j;
      EXPECT_LT(rs.price[j], 100.0) << T << " " << j;
    }
    last = rs.price;
  }
}

// A far down-and-out call is the European call; its range above the spot
// comes from the law, so the default scale suffices at three years and the
// price does not move with the space step (the range of the scale alone,
// rounded to a power of two of steps, moved it by several percent).
TEST(RegimeSwitchingBarrier, RangeFromTheLawStaysWhenTheStepIsRefined) {
  const std::vector<KouRegime> regs{kCalm, kWild};
  const std::vector<double> euro = european_call_rs(regs, kSwitch, 100.0, 100.0, 3.0);
  std::vector<double> first;
  for (double h : {0.012, 0.008, 0.006}) {
    const Priced rs = barrier_rs(regs, kSwitch, 0, 1, 100.0, 20.0, 100.0, 0.0, 20, h, 2, 3.0);
    ASSERT_EQ(rs.status, 0) << rs.out;
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(rs.price[j], euro[j], 5e-3) << h << " " << j;
    if (first.empty()) first = rs.price;
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(rs.price[j], first[j], 2e-3) << h << " " << j;
  }
}

TEST(RegimeSwitchingAmerican, ImmediateCasesAndRefusals) {
  const std::vector<KouRegime> regs{kCalm, kWild};
  const std::vector<double> strikes{90.0, 110.0};  // geometric mean 99.5
  // Spots far from the strike (where the grid of the scale alone ended)
  // are priced on a range from the law: the deep call and put are worth
  // about their intrinsic values, and never less.
  const std::vector<double> same{100.0, 100.0};
  const double high = 400, low = 25;
  Priced r = american_rs(regs, kSwitch, 1, high, same, 10, 0.01, 2);
  ASSERT_EQ(r.status, 0) << r.out;
  for (int j = 0; j < 2; ++j) {
    EXPECT_GE(r.price[j], high - 100.0) << j;
    EXPECT_LT(r.price[j], high - 100.0 + 10.0) << j;
  }
  r = american_rs(regs, kSwitch, 0, low, same, 10, 0.01, 2);
  ASSERT_EQ(r.status, 0) << r.out;
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(r.price[j], 100.0 - low, 1e-3) << j;
    EXPECT_NEAR(r.delta[j], -1.0, 1e-2) << j;
  }
  // A spot e^30 beyond the strikes needs a range no grid holds, and a
  // spot far out of the money leaves the price to the rounding of the
  // premium: both are refused with a message.
  r = american_rs(regs, kSwitch, 1, 1e15, strikes, 10, 0.01, 2);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_EQ(r.price, (std::vector<double>{0.0, 0.0}));
  EXPECT_NE(r.out.find("too wide"), std::string::npos) << r.out;
  for (int call : {1, 0}) {
    r = american_rs(regs, kSwitch, call, call ? 99.5 / 25 : 99.5 * 25, strikes, 10, 0.01, 2);
    EXPECT_EQ(r.status, COMPUTATION_FAILED) << call;
    EXPECT_NE(r.out.find("too far out of the money"), std::string::npos) << r.out;
  }
  // Regime-dependent strikes: the puts are ordered by strike, never below
  // their intrinsic value.
  r = american_rs(regs, kSwitch, 0, 100.0, strikes, 50, 0.01, 2);
  ASSERT_EQ(r.status, 0);
  EXPECT_GE(r.price[1], 10.0);
  EXPECT_GE(r.price[0], 0.0);
  // Strikes that are not positive and too few steps are refused.
  EXPECT_EQ(american_rs(regs, kSwitch, 0, 100.0, {0.0, 100.0}, 10, 0.01, 2).status, UNTREATED_CASE);
  EXPECT_EQ(american_rs(regs, kSwitch, 0, 100.0, strikes, 0, 0.01, 2).status,
            STEP_NUMBER_TOO_SMALL);
}

TEST(RegimeSwitching, MarchesPastAMinuteAreRefusedWithTheirRange) {
  const std::vector<KouRegime> regs = {kCalm, kWild};
  const std::vector<double> strikes = {100.0, 100.0};
  // Too many time steps for the grid: the steps it takes are named.
  Priced r = american_rs(regs, kSwitch, 0, 100.0, strikes, 2000000000, 0.01, 2);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.out.find("\"TimeStepNumber\" is 2000000000; it takes from 1 to"), std::string::npos)
      << r.out;
  r = barrier_rs({kWild}, kZero1, 0, 1, 100.0, 85.0, 100.0, 2.0, 2000000000, 0.01, 2);
  EXPECT_EQ(r.status, COMPUTATION_FAILED);
  EXPECT_NE(r.out.find("\"TimeStepNumber\" is 2000000000; it takes from 0 to"), std::string::npos)
      << r.out;
}

TEST(RegimeSwitching, CuteomCutsBySignOfOmega) {
  Vect src = vect({1, 2, 3, 4, 5});
  Vect dst = vect({9, 9, 9, 9, 9});
  cuteom(dst.get(), src.get(), 5, 2, 1.0);
  EXPECT_EQ(std::vector<double>(dst->array, dst->array + 5), (std::vector<double>{1, 2, 3, 0, 0}));
  cuteom(dst.get(), src.get(), 5, 2, -1.0);
  EXPECT_EQ(std::vector<double>(dst->array, dst->array + 5), (std::vector<double>{0, 0, 3, 4, 5}));
}

}  // namespace
