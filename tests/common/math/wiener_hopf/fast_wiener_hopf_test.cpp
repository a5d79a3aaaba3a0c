// Fast Wiener-Hopf barrier, digital and American pricers against closed
// forms: the continuously monitored barrier and touch formulas of the
// lognormal model (Kou exponent without jumps), European prices by Fourier
// integration of each model's characteristic function (far barriers, and
// American calls without dividend), and a binomial American put.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/wiener_hopf/fast_wiener_hopf.h"
#include "common/math/wiener_hopf/wh_packed.h"
#include "kova/kova_bs.h"

namespace {

using cx = std::complex<double>;
const cx I(0.0, 1.0);

double ncdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Lognormal model, continuous rates r and d.
struct Lognormal {
  double S, r, d, sigma, T;
};

// Down-and-out call, barrier L <= strike K, rebate R paid at the touch:
// the vanilla call minus the down-and-in call, plus the touch value of R.
double down_out_call(const Lognormal &m, double K, double L, double R) {
  const double sT = m.sigma * std::sqrt(m.T);
  const double lam = (m.r - m.d + 0.5 * m.sigma * m.sigma) / (m.sigma * m.sigma);
  const double y = std::log(L * L / (m.S * K)) / sT + lam * sT;
  const double down_in = m.S * std::exp(-m.d * m.T) * std::pow(L / m.S, 2 * lam) * ncdf(y) -
                         K * std::exp(-m.r * m.T) * std::pow(L / m.S, 2 * lam - 2) * ncdf(y - sT);
  const double call = kova_bs_call(m.S, K, m.T, m.r, m.d, m.sigma);
  const double mu = (m.r - m.d - 0.5 * m.sigma * m.sigma) / (m.sigma * m.sigma);
  const double l = std::sqrt(mu * mu + 2 * m.r / (m.sigma * m.sigma));
  const double z = std::log(L / m.S) / sT + l * sT;
  const double touch =
      R * (std::pow(L / m.S, mu + l) * ncdf(z) + std::pow(L / m.S, mu - l) * ncdf(z - 2 * l * sT));
  return call - down_in + touch;
}

// R paid when the price first rises to L > S before T.
double up_touch(const Lognormal &m, double L, double R) {
  const double sT = m.sigma * std::sqrt(m.T);
  const double mu = (m.r - m.d - 0.5 * m.sigma * m.sigma) / (m.sigma * m.sigma);
  const double l = std::sqrt(mu * mu + 2 * m.r / (m.sigma * m.sigma));
  const double z = std::log(L / m.S) / sT + l * sT;
  return R *
         (std::pow(L / m.S, mu + l) * ncdf(-z) + std::pow(L / m.S, mu - l) * ncdf(-z + 2 * l * sT));
}

// The arguments the model methods pass, for one Levy model: the exponent
// parameters, the damping rule and the characteristic exponent psi of the
// log-price without its drift (E exp(i xi X_t) = exp(t (i mu xi - psi))).
struct Model {
  std::string name;
  int code;
  double lambda_minus, lambda_plus, nu_plus, nu_minus, c_plus, c_minus;
  std::function<cx(cx)> psi;
};

Model kou(double sigma, double lambda, double up_rate, double down_rate, double p) {
  const double cp = p * lambda, cm = (1 - p) * lambda;
  return {"Kou", 4, -up_rate, down_rate, 2.0, sigma, cp, cm, [=](cx xi) {
            return 0.5 * sigma * sigma * xi * xi + cp * (1.0 - up_rate / (up_rate - I * xi)) +
                   cm * (1.0 - down_rate / (down_rate + I * xi));
          }};
}

Model nig(double sigma, double theta, double kappa) {
  const double a = std::sqrt(theta * theta + sigma * sigma / kappa) / (sigma * sigma);
  const double b = theta / (sigma * sigma), delta = sigma / std::sqrt(kappa);
  return {"NIG", 2, b - a, a + b, 1.0, 1.0, delta, delta, [=](cx xi) {
            return delta *
                   (std::sqrt(a * a - (b + I * xi) * (b + I * xi)) - std::sqrt(a * a - b * b));
          }};
}

// Orders of the factors: see with_market_orders.
Model vg(double sigma, double theta, double kappa) {
  const double a = std::sqrt(theta * theta + 2 * sigma * sigma / kappa) / (sigma * sigma);
  const double b = theta / (sigma * sigma), C = 1 / kappa;
  return {"VG", 3, b - a, a + b, 1.0, 0.0, C, C, [=](cx xi) {
            return C * (std::log(a * a - (b + I * xi) * (b + I * xi)) - std::log(a * a - b * b));
          }};
}

// Tempered stable: orders alpha, decay rates of the upward (lp_up) and
// downward jumps, weights c; the exponent takes c Gamma(-alpha).
Model tempered_stable(double alpha_up, double alpha_down, double rate_up, double rate_down,
                      double c_up, double c_down) {
  const double cp = c_up * std::tgamma(-alpha_up), cm = c_down * std::tgamma(-alpha_down);
  return {
      "tempered stable", 1, -rate_up, rate_down, alpha_up, alpha_down, cp, cm, [=](cx xi) {
        return cm * (std::pow(rate_down, alpha_down) - std::pow(rate_down + I * xi, alpha_down)) +
               cp * (std::pow(rate_up, alpha_up) - std::pow(rate_up - I * xi, alpha_up));
      }};
}

struct Market {
  double S, r, d, T;
};

// Risk-neutral drift, damping and damped killing rate as the model methods
// compute them.
struct Inputs {
  double mu, omega, killing;
};

Inputs inputs_for(const Model &m, const Market &mk, bool down_side) {
  Inputs in;
  in.mu = mk.r - mk.d + m.psi(-I).real();
  const double up_rate = -m.lambda_minus, down_rate = m.lambda_plus;
  if (down_side)
    in.omega = up_rate > 2 ? 2.0 : 0.5 * (1 + up_rate);
  else
    in.omega = down_rate > 1 ? -1.0 : -0.5 * down_rate;
  in.killing =
      mk.r + m.psi(-I * in.omega).real() - ((m.code == 3 || m.code == 4) ? in.mu * in.omega : 0.0);
  return in;
}

// The Variance Gamma methods pass order 1 for the factor side of the sign of
// the drift (the kit factorises the Variance Gamma grid symbol without
// regularisers and does not read them).
Model with_market_orders(Model m, const Market &mk) {
  if (m.code == 3) {
    const double mu = mk.r - mk.d + m.psi(-I).real();
    m.nu_plus = mu >= 0 ? 1.0 : 0.0;
    m.nu_minus = mu < 0 ? 1.0 : 0.0;
  }
  return m;
}

// European call by the Lewis integral along Im = -1/2.
double european_call(const Model &m, const Market &mk, double K) {
  const double mu = mk.r - mk.d + m.psi(-I).real();
  auto cf = [&](cx u) { return std::exp(mk.T * (I * mu * u - m.psi(u))); };
  const double ell = std::log(mk.S / K), du = 0.002;
  double sum = 0.0;
  for (int k = 0; k <= 200000; ++k) {
    const double u = k * du;
    const double f = (std::exp(I * u * ell) * cf(cx(u, -0.5))).real() / (u * u + 0.25);
    sum += (k == 0 ? 0.5 : 1.0) * f;
  }
  const double forward_share = mk.S * cf(-I).real();
  return std::exp(-mk.r * mk.T) * (forward_share - std::sqrt(mk.S * K) / M_PI * sum * du);
}

double european_put(const Model &m, const Market &mk, double K) {
  return european_call(m, mk, K) - mk.S * std::exp(-mk.d * mk.T) + K * std::exp(-mk.r * mk.T);
}

struct Result {
  int status;
  double price, delta;
};

// The pricers' inputs for one model, market and grid (payoff 1 call, 2
// first-touch digital, else put).
WienerHopfInputs wh_inputs(const Model &m, const Market &mk, const Inputs &in, int payoff,
                           int steps, double h, double scale, double K) {
  return {.levy = {.exponent = static_cast<WhExponent>(m.code),
                   .drift = in.mu,
                   .lambda_minus = m.lambda_minus,
                   .lambda_plus = m.lambda_plus,
                   .nu_plus = m.nu_plus,
                   .nu_minus = m.nu_minus,
                   .c_plus = m.c_plus,
                   .c_minus = m.c_minus},
          .grid = {.steps = steps, .h = h, .scale = scale},
          .payoff = payoff == 1   ? WhPayoff::Call
                    : payoff == 2 ? WhPayoff::TouchDigital
                                  : WhPayoff::Put,
          .killing = in.killing,
          .omega = in.omega,
          .spot = mk.S,
          .interest = mk.r,
          .dividend = mk.d,
          .maturity = mk.T,
          .strike = K};
}

Result barrier(const Model &m, const Market &mk, int up, int payoff, int steps, double h,
               double scale, double K, double L, double R) {
  WienerHopfInputs wh = wh_inputs(m, mk, inputs_for(m, mk, up == 0), payoff, steps, h, scale, K);
  wh.side = up ? WhBarrierSide::Up : WhBarrierSide::Down;
  wh.barrier = L;
  wh.rebate = R;
  Result res{0, -1, -1};
  res.status = fastwienerhopf(wh, &res.price, &res.delta);
  return res;
}

Result american(const Model &m, const Market &mk, int call, int steps, double h, double scale,
                double K) {
  const WienerHopfInputs wh =
      wh_inputs(m, mk, inputs_for(m, mk, call == 0), call, steps, h, scale, K);
  Result res{0, -1, -1};
  res.status = fastwienerhopfamerican(wh, &res.price, &res.delta);
  return res;
}

// Standard output of a call.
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

// Black-Scholes through the Kou exponent without jumps.
const Model kBS = kou(0.2, 0.0, 10.0, 10.0, 0.5);
const Market kMarket{100.0, std::log(1.1), 0.0, 1.0};

TEST(FastWienerHopf, ImmediateCases) {
  struct Case {
    const char *name;
    int up, payoff;
    double S, L, scale, price;
    bool message;
  } cases[] = {
      {"down, spot at the barrier", 0, 1, 90.0, 90.0, 2.0, 3.0, false},
      {"down, spot below the barrier", 0, 0, 80.0, 90.0, 2.0, 3.0, false},
      {"down, spot at 0.8 L 2^scale", 0, 1, 0.8 * 90.0 * 4.0, 90.0, 2.0, 0.0, true},
      {"down, spot above the range", 0, 1, 400.0, 90.0, 2.0, 0.0, true},
      {"up, spot at the barrier", 1, 0, 120.0, 120.0, 2.0, 3.0, false},
      {"digital, spot above the strike", 1, 2, 130.0, 120.0, 2.0, 3.0, false},
      {"up, spot at 1.2 L 2^-scale", 1, 0, 1.2 * 120.0 / 4.0, 120.0, 2.0, 0.0, true},
  };
  for (const Case &c : cases) {
    Market mk = kMarket;
    mk.S = c.S;
    Result res;
    const std::string out = stdout_of(
        [&] { res = barrier(kBS, mk, c.up, c.payoff, 10, 0.01, c.scale, 100.0, c.L, 3.0); });
    EXPECT_EQ(res.status, c.message ? COMPUTATION_FAILED : 0) << c.name;
    EXPECT_EQ(res.price, c.price) << c.name;
    EXPECT_EQ(res.delta, 0.0) << c.name;
    if (c.message)
      EXPECT_TRUE(off_grid_line(out)) << c.name << ": " << out;
    else
      EXPECT_EQ(out, "") << c.name;
  }
}

TEST(FastWienerHopf, InputsTheGridCannotBeBuiltFromAreRefused) {
  struct Case {
    int code, steps;
    double h, T;
    int error;
  } cases[] = {{5, 10, 0.01, 1.0, UNTREATED_CASE},       {0, 10, 0.01, 1.0, UNTREATED_CASE},
               {4, 0, 0.01, 1.0, STEP_NUMBER_TOO_SMALL}, {4, 10, 0.0, 1.0, UNTREATED_CASE},
               {4, 10, -0.01, 1.0, UNTREATED_CASE},      {4, 10, NAN, 1.0, UNTREATED_CASE},
               {4, 10, 0.01, 0.0, UNTREATED_CASE}};
  for (const auto &c : cases) {
    Model m = kBS;
    m.code = c.code;
    Market mk = kMarket;
    mk.T = c.T;
    const Result b = barrier(m, mk, 0, 1, c.steps, c.h, 2.0, 100.0, 90.0, 0.0);
    EXPECT_EQ(b.status, c.error);
    EXPECT_EQ(b.price, 0.0);
    EXPECT_EQ(b.delta, 0.0);
    const Result a = american(m, mk, 0, c.steps, c.h, 2.0, 100.0);
    EXPECT_EQ(a.status, c.error);
    EXPECT_EQ(a.price, 0.0);
  }
  // A spacing so fine that the grid is over the memory budget.
  testing::internal::CaptureStdout();
  const Result b = barrier(kBS, kMarket, 0, 1, 10, 1e-12, 2.0, 100.0, 90.0, 0.0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(b.status, MEMORY_ALLOCATION_FAILURE);
}

double crr_american_put(double S, double K, double T, double r, double d, double sigma, int n);

// The damping weights span exp(2 |omega| M h) over the grid: a range of
// scale 8 at spacing 0.01 (|omega| M h = 20 for a put) is refused with a
// line on the screen instead of priced from the far edge's rounding, while
// scale 3 at spacing 0.002 (|omega| M h = 8.2) prices.
TEST(FastWienerHopf, TooWideADampedGridIsRefused) {
  struct Case {
    double scale, h;
    int status;
  } cases[] = {{8.0, 0.01, COMPUTATION_FAILED}, {2.0, 0.1, COMPUTATION_FAILED}, {3.0, 0.002, 0}};
  for (const Case &c : cases) {
    Result put, doc;
    const std::string out = stdout_of([&] {
      put = american(kBS, kMarket, 0, 20, c.h, c.scale, 100.0);
      doc = barrier(kBS, kMarket, 0, 1, 20, c.h, c.scale, 100.0, 90.0, 0.0);
    });
    EXPECT_EQ(put.status, c.status) << c.scale << " " << c.h;
    EXPECT_EQ(doc.status, c.status) << c.scale << " " << c.h;
    if (c.status != 0) {
      EXPECT_EQ(put.price, 0.0);
      EXPECT_EQ(doc.delta, 0.0);
      EXPECT_NE(out.find("too wide"), std::string::npos);
    } else {
      EXPECT_NEAR(put.price, crr_american_put(100, 100, 1, kMarket.r, 0, 0.2, 2000), 0.1);
    }
  }
}

// The down-and-out call of the issue's inputs converges to the closed form,
// with a smaller error on the finer grid.
TEST(FastWienerHopf, DownOutCallConvergesToTheClosedForm) {
  const double K = 100, L = 90;
  const Lognormal ln{kMarket.S, kMarket.r, 0.0, 0.2, 1.0};
  const double exact = down_out_call(ln, K, L, 0.0);
  const Result coarse = barrier(kBS, kMarket, 0, 1, 250, 0.004, 2.0, K, L, 0.0);
  const Result issue = barrier(kBS, kMarket, 0, 1, 1000, 0.001, 2.0, K, L, 0.0);
  ASSERT_EQ(issue.status, 0);
  EXPECT_NEAR(issue.price, exact, 1e-2);
  EXPECT_LT(std::fabs(issue.price - exact), std::fabs(coarse.price - exact));
  // Delta against a difference of closed forms.
  const double ds = 0.01;
  Lognormal up = ln, dn = ln;
  up.S += ds;
  dn.S -= ds;
  const double exact_delta =
      (down_out_call(up, K, L, 0.0) - down_out_call(dn, K, L, 0.0)) / (2 * ds);
  EXPECT_NEAR(issue.delta, exact_delta, 5e-3);
}

// The barrier is observed at the time steps: too few of them are refused
// with a count that the same check passes, and that count prices within 5%
// of the continuously observed closed form, spot near the barrier or not.
TEST(FastWienerHopf, TooFewObservationStepsAreRefusedWithACountThatResolves) {
  const double K = 100;
  const Lognormal ln{kMarket.S, kMarket.r, 0.0, 0.2, 1.0};
  for (const double L : {90.0, 80.0}) {
    const double exact = down_out_call(ln, K, L, 0.0);
    Result r{};
    const std::string out =
        stdout_of([&] { r = barrier(kBS, kMarket, 0, 1, 2, 0.004, 2.0, K, L, 0.0); });
    ASSERT_EQ(r.status, COMPUTATION_FAILED) << L;
    const std::size_t at = out.find("\"TimeStepNumber\" is 2; it takes from ");
    ASSERT_NE(at, std::string::npos) << out;
    const int enough =
        std::atoi(out.c_str() + at + std::strlen("\"TimeStepNumber\" is 2; it takes from "));
    ASSERT_GT(enough, 2) << out;
    const Result ok = barrier(kBS, kMarket, 0, 1, enough, 0.004, 2.0, K, L, 0.0);
    ASSERT_EQ(ok.status, 0) << L << " " << enough;
    EXPECT_NEAR(ok.price, exact, 0.05 * exact) << L << " " << enough;
  }
}

// A large rebate makes the rebate's source weigh: the prices converge at
// first order in the time step (errors about 4 times smaller for 4 times the
// steps).
TEST(FastWienerHopf, RebatesAndTheFirstTouchDigitalMatchTheClosedForms) {
  const Lognormal ln{kMarket.S, kMarket.r, 0.0, 0.2, 1.0};
  const double R = 50.0;
  const double doc = down_out_call(ln, 100.0, 90.0, R), touch = up_touch(ln, 115.0, R);
  double err_doc[2], err_touch[2];
  for (int level = 0; level < 2; ++level) {
    const int steps = level == 0 ? 250 : 1000;
    const Result a = barrier(kBS, kMarket, 0, 1, steps, 0.001, 2.0, 100.0, 90.0, R);
    const Result b = barrier(kBS, kMarket, 1, 2, steps, 0.001, 2.0, 115.0, 115.0, R);
    err_doc[level] = std::fabs(a.price - doc);
    err_touch[level] = std::fabs(b.price - touch);
    EXPECT_GT(b.delta, 0.0);
  }
  EXPECT_LT(err_doc[1], 1e-2);
  EXPECT_LT(err_touch[1], 1e-2);
  EXPECT_LT(err_doc[1], err_doc[0] / 3);
  EXPECT_LT(err_touch[1], err_touch[0] / 3);
}

// Far barriers hardly ever touched: the knock-out price is the European
// price of each model, whose grid moves with its drift (codes 1, 2 and
// Variance Gamma with a drift in (-0.1, 0.1): the second and third VG
// cases) or not.
TEST(FastWienerHopf, FarBarriersGiveTheEuropeanPriceOfEachModel) {
  const Market mk{100.0, 0.05, 0.02, 0.5};
  const Model models[] = {kou(0.15, 3.0, 25.0, 20.0, 0.4),
                          nig(0.2, -0.1, 0.2),
                          vg(0.2, -0.1, 0.2),
                          vg(0.2, 0.1, 0.2),
                          vg(0.2, 0.0, 0.2),
                          tempered_stable(0.6, 0.6, 12.0, 10.0, 0.5, 0.6)};
  for (const Model &m0 : models) {
    const Model m = with_market_orders(m0, mk);
    const double K = 100;
    const Result doc = barrier(m, mk, 0, 1, 200, 0.002, 3.0, K, 25.0, 0.0);
    const Result uop = barrier(m, mk, 1, 0, 200, 0.002, 3.0, K, 400.0, 0.0);
    EXPECT_EQ(doc.status, 0);
    EXPECT_NEAR(doc.price, european_call(m, mk, K), 2e-2) << m.name;
    EXPECT_NEAR(uop.price, european_put(m, mk, K), 2e-2) << m.name;
  }
}

// Variance Gamma with a drift of exactly 0: the grid moves by 0.1 a year and
// the exponent takes the drift -0.1; the far-barrier prices stay European.
TEST(FastWienerHopf, VarianceGammaWithoutDrift) {
  const Model m0 = vg(0.2, -0.1, 0.2);
  const Market mk{100.0, 0.0, m0.psi(-I).real(), 0.5};
  const Model m = with_market_orders(m0, mk);
  ASSERT_EQ(inputs_for(m, mk, true).mu, 0.0);
  const Result doc = barrier(m, mk, 0, 1, 200, 0.002, 3.0, 100.0, 25.0, 0.0);
  const Result uop = barrier(m, mk, 1, 0, 200, 0.002, 3.0, 100.0, 400.0, 0.0);
  EXPECT_NEAR(doc.price, european_call(m, mk, 100.0), 1e-2);
  EXPECT_NEAR(uop.price, european_put(m, mk, 100.0), 1e-2);
}

// A spot at or beyond either end of the grid's reach around the strike is
// refused, in or out of the money: the grid's edge values are no price.
TEST(FastWienerHopfAmerican, SpotOffTheGridIsRefused) {
  struct Case {
    int call;
    double S;
  } cases[] = {{1, 0.8 * 100 * 4}, {1, 500.0},         {1, 1.2 * 100 / 4},
               {0, 0.8 * 100 * 4}, {0, 1.2 * 100 / 4}, {0, 10.0}};
  for (const Case &c : cases) {
    Market mk = kMarket;
    mk.S = c.S;
    Result res;
    const std::string out = stdout_of([&] { res = american(kBS, mk, c.call, 10, 0.01, 2.0, 100); });
    EXPECT_EQ(res.status, COMPUTATION_FAILED) << c.S;
    EXPECT_EQ(res.price, 0.0) << c.S;
    EXPECT_EQ(res.delta, 0.0) << c.S;
    EXPECT_TRUE(off_grid_line(out)) << c.S << ": " << out;
  }
}

// Cox-Ross-Rubinstein American put.
double crr_american_put(double S, double K, double T, double r, double d, double sigma, int n) {
  const double dt = T / n, u = std::exp(sigma * std::sqrt(dt)), disc = std::exp(-r * dt);
  const double p = (std::exp((r - d) * dt) - 1 / u) / (u - 1 / u);
  std::vector<double> v(n + 1);
  for (int j = 0; j <= n; ++j) v[j] = std::fmax(K - S * std::pow(u, 2 * j - n), 0.0);
  for (int i = n - 1; i >= 0; --i)
    for (int j = 0; j <= i; ++j)
      v[j] = std::fmax(disc * (p * v[j + 1] + (1 - p) * v[j]), K - S * std::pow(u, 2 * j - i));
  return v[0];
}

TEST(FastWienerHopfAmerican, LognormalPutAgainstABinomialTreeAndTheEuropeanPut) {
  for (double d : {0.0, 0.03}) {
    Market mk = kMarket;
    mk.d = d;
    const Result put = american(kBS, mk, 0, 1000, 0.002, 2.0, 100.0);
    ASSERT_EQ(put.status, 0);
    const double european = kova_bs_put(mk.S, 100.0, mk.T, mk.r, d, 0.2);
    EXPECT_GE(put.price, european);
    EXPECT_NEAR(put.price, crr_american_put(mk.S, 100.0, mk.T, mk.r, d, 0.2, 4000), 3e-3) << d;
    EXPECT_LT(put.delta, 0.0);
  }
}

// Exercise at too few steps is refused with a count that prices within 5%
// of the American put of a fine binomial tree, over a year and a quarter.
TEST(FastWienerHopfAmerican, TooFewExerciseStepsAreRefusedWithACountThatResolves) {
  for (const double T : {1.0, 0.25}) {
    Market mk = kMarket;
    mk.T = T;
    mk.d = 0.0;
    const double exact = crr_american_put(mk.S, 100.0, T, mk.r, 0.0, 0.2, 4000);
    Result r{};
    const std::string out = stdout_of([&] { r = american(kBS, mk, 0, 1, 0.002, 2.0, 100.0); });
    ASSERT_EQ(r.status, COMPUTATION_FAILED) << T;
    const char *head = "\"TimeStepNumber\" is 1; it takes from ";
    const std::size_t at = out.find(head);
    ASSERT_NE(at, std::string::npos) << out;
    const int enough = std::atoi(out.c_str() + at + std::strlen(head));
    ASSERT_GT(enough, 1) << out;
    const Result ok = american(kBS, mk, 0, enough, 0.002, 2.0, 100.0);
    ASSERT_EQ(ok.status, 0) << T << " " << enough;
    EXPECT_NEAR(ok.price, exact, 0.05 * exact) << T << " " << enough;
  }
}

// A coarse space step and a narrow log-price range are checked against a
// finer grid: a grid that moves the price by over 5% is refused with the
// value that passes, and that value prices within 5% of the fine binomial
// tree (the American put) or of the closed form (the down-and-out call).
TEST(FastWienerHopfAmerican, CoarseGridsAreRefusedWithAValueThatResolves) {
  Market mk = kMarket;
  mk.d = 0.0;
  const double tree = crr_american_put(mk.S, 100.0, mk.T, mk.r, 0.0, 0.2, 4000);
  const Lognormal ln{kMarket.S, kMarket.r, 0.0, 0.2, 1.0};
  const double knock_out = down_out_call(ln, 100.0, 90.0, 0.0);
  struct Case {
    bool american;
    double h, scale;
    const char *head;  // the refusal up to its value
  };
  const Case cases[] = {
      {true, 0.05, 2.0, "\"Space Discretization Step\" is 0.05; it takes values above 0 and up to "},
      {false, 0.004, 0.6, "\"Scale of logprice range\" is 0.6; it takes values from "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.head);
    const auto run = [&](double h, double scale) {
      return c.american ? american(kBS, mk, 0, 400, h, scale, 100.0)
                        : barrier(kBS, kMarket, 0, 1, 400, h, scale, 100.0, 90.0, 0.0);
    };
    Result r{};
    const std::string out = stdout_of([&] { r = run(c.h, c.scale); });
    ASSERT_EQ(r.status, COMPUTATION_FAILED) << out;
    const std::size_t at = out.find(c.head);
    ASSERT_NE(at, std::string::npos) << out;
    const double enough = std::atof(out.c_str() + at + std::strlen(c.head));
    const Result ok = c.american ? run(enough, c.scale) : run(c.h, enough);
    ASSERT_EQ(ok.status, 0) << enough;
    const double exact = c.american ? tree : knock_out;
    EXPECT_NEAR(ok.price, exact, 0.05 * exact) << enough;
  }
}

// Without dividend an American call is never exercised early: its price is
// the European call of the model; with a dividend it is worth more.
TEST(FastWienerHopfAmerican, CallWithoutDividendIsTheEuropeanCall) {
  const Market mk{100.0, 0.05, 0.0, 0.5};
  const Model models[] = {kBS,
                          kou(0.15, 3.0, 25.0, 20.0, 0.4),
                          nig(0.2, -0.1, 0.2),
                          vg(0.2, 0.1, 0.2),
                          vg(0.2, 0.0, 0.2),
                          tempered_stable(0.6, 0.6, 12.0, 10.0, 0.5, 0.6)};
  for (const Model &m0 : models) {
    const Model m = with_market_orders(m0, mk);
    for (double K : {90.0, 110.0}) {
      const Result call = american(m, mk, 1, 150, 0.002, 2.0, K);
      ASSERT_EQ(call.status, 0);
      EXPECT_NEAR(call.price, european_call(m, mk, K), 1e-2) << m.name << " K " << K;
    }
    Market paying = mk;
    paying.d = 0.08;
    const Model mp = with_market_orders(m0, paying);
    const Result call = american(mp, paying, 1, 150, 0.002, 2.0, 100.0);
    EXPECT_GT(call.price, european_call(mp, paying, 100.0)) << m.name;
    const Result put = american(m, mk, 0, 150, 0.002, 2.0, 100.0);
    EXPECT_GT(put.price, european_put(m, mk, 100.0)) << m.name;
  }
}

// CGMY: the tempered stable exponent with the order Y and the weight C on
// both sides, G the decay rate of the downward jumps and M of the upward.
Model cgmy(double C, double G, double M, double Y) {
  Model m = tempered_stable(Y, Y, M, G, C, C);
  m.name = "CGMY";
  return m;
}

// Tempered stable exponents of infinite variation (an order above 1 on at
// least one side): the compensating drift of the jumps of order near 1
// reaches several units a year (3.7 for the first, -8.2 for the second).
std::vector<Model> infinite_variation() {
  return {tempered_stable(1.2, 0.5, 20.0, 8.0, 0.3, 0.9),
          tempered_stable(0.5, 1.2, 20.0, 8.0, 0.3, 0.9),
          tempered_stable(1.5, 1.5, 20.0, 8.0, 0.05, 0.1), cgmy(0.05, 5.0, 10.0, 1.5)};
}

// The models of the kit's callers, with drifts of both signs and one inside
// the Variance Gamma band (-0.1, 0.1) where part of the drift moves the grid.
std::vector<Model> every_exponent() {
  std::vector<Model> models = {kBS,
                               kou(0.15, 3.0, 25.0, 20.0, 0.4),
                               nig(0.2, -0.1, 0.2),
                               nig(0.12, -0.33, 0.16),
                               vg(0.2, 0.1, 0.2),
                               vg(0.2, -0.1, 0.2),
                               vg(0.12, -0.33, 0.16),
                               vg(0.3, 0.0, 0.5),
                               tempered_stable(0.6, 0.6, 12.0, 10.0, 0.5, 0.6),
                               tempered_stable(0.8, 0.4, 20.0, 8.0, 0.3, 0.9)};
  for (const Model &m : infinite_variation()) models.push_back(m);
  return models;
}

// The two factors of a step are the laws of the infimum and the supremum of
// the killed process: applied to a unit mass, the infimum factor must only
// look down (values at or above the mass) and the supremum factor only up.
// A factor that rings on both sides over the grid is what turns the
// exercise floor into a bias. (The pure-jump exponents; the Kou factors keep
// their regularisers.)
TEST(FastWienerHopfAmerican, PureJumpFactorsAreOneSidedKernels) {
  for (const Market &mk : {Market{100.0, std::log(1.1), 0.0, 1.0}, Market{100.0, 0.03, 0.08, 0.5}})
    for (const Model &m0 : every_exponent()) {
      if (m0.code == 4) continue;
      const Model m = with_market_orders(m0, mk);
      // Twenty steps over the year as well for the exponents of infinite
      // variation, whose symbol is far from 1 at the highest frequencies.
      const bool infinite = m.code == 1 && std::fmax(m.nu_plus, m.nu_minus) > 1;
      for (bool call : {false, true}) {
        const Inputs in = inputs_for(m, mk, !call);
        // The American pricer's NIG grid moves with the whole mean.
        for (int steps : {20, 150, 600})
          for (bool centred : {false, true}) {
            if (steps == 20 && !infinite) continue;
            if (centred && m.code != 2) continue;
            WhStepOperators ops;
            ASSERT_EQ(wh_step_operators(wh_inputs(m, mk, in, call, steps, 0.01, 2.0, mk.S), call,
                                        centred, &ops),
                      0);
            const int M = ops.M, N = 2 * M;
            WhPackedFft fft(N);
            // With the infimum factor first (a call), F1 looks down and F2 up.
            for (int which = 0; which < 2; ++which) {
              std::vector<double> v(N, 0.0);
              v[M] = 1.0;
              fft.forward(v.data());
              wh_packed_mul(v.data(), which == 0 ? ops.F1.data() : ops.F2.data(), N);
              fft.inverse(v.data());
              const bool looks_down = (which == 0) == call;
              double wrong = 0.0, right = 0.0;
              for (int j = 1; j < M; ++j) {
                const double below = std::fabs(v[M - j]), above = std::fabs(v[M + j]);
                wrong = std::fmax(wrong, looks_down ? below : above);
                right = std::fmax(right, looks_down ? above : below);
              }
              right = std::fmax(right, std::fabs(v[M]));
              // (Their wrong side is within 1e-3 at twenty steps over the
              // year: 6e-3 and more when the grid moved without the jumps'
              // compensating drift.)
              EXPECT_LT(wrong, (steps == 20 ? 2e-3 : 1e-3) * right)
                  << m.name << " r " << mk.r << (call ? " call" : " put") << " steps " << steps
                  << " factor " << which + 1 << (centred ? " centred" : "");
            }
          }
      }
    }
}

// Without interest or dividend an American put is never exercised early: it
// is the European put of the model (Lewis integral). The exercise floor then only removes
// what a factor's ringing pushes below the intrinsic value, so any ringing
// shows as a price above the European put; the damping exponent, which only
// conditions the grid, leaves the price where it is.
TEST(FastWienerHopfAmerican, PutWithoutInterestIsTheEuropeanPutForEveryExponent) {
  const Market mk{100.0, 0.0, 0.0, 0.5};
  for (const Model &m0 : every_exponent()) {
    const Model m = with_market_orders(m0, mk);
    for (double K : {90.0, 110.0}) {
      // The implicit time step errs at first order: 2 P(2N) - P(N) removes
      // that part.
      const Result coarse = american(m, mk, 0, 150, 0.008, 2.0, K);
      const Result fine = american(m, mk, 0, 300, 0.008, 2.0, K);
      ASSERT_EQ(fine.status, 0);
      EXPECT_NEAR(2 * fine.price - coarse.price, european_put(m, mk, K), 5e-3)
          << m.name << " K " << K;
    }
    // Half the damping exponent, with its own killing rate.
    Inputs in = inputs_for(m, mk, true);
    in.omega /= 2;
    in.killing = mk.r + m.psi(-I * in.omega).real() -
                 ((m.code == 3 || m.code == 4) ? in.mu * in.omega : 0.0);
    Result half{0, -1, -1};
    half.status = fastwienerhopfamerican(wh_inputs(m, mk, in, 0, 150, 0.008, 2.0, 100.0),
                                         &half.price, &half.delta);
    ASSERT_EQ(half.status, 0);
    EXPECT_NEAR(half.price, american(m, mk, 0, 150, 0.008, 2.0, 100.0).price, 5e-3) << m.name;
  }
}

// The tempered stable exponents of infinite variation at large time steps:
// twenty and forty steps over half a year, extrapolated in the time step,
// give the European put without interest, for the put and for the call
// without dividend; knocked out far away, the barrier pricer gives the
// European prices too. The implicit step is exact for the drift the grid
// moves with but errs by about dt m^2 a year in variance for a drift m left
// in the exponent, which the compensating drift of these jumps makes large.
TEST(FastWienerHopfAmerican, InfiniteVariationAtLargeTimeSteps) {
  const Market mk{100.0, 0.0, 0.0, 0.5};
  for (const Model &m : infinite_variation()) {
    for (double K : {90.0, 110.0}) {
      const Result put20 = american(m, mk, 0, 20, 0.004, 2.0, K);
      const Result put40 = american(m, mk, 0, 40, 0.004, 2.0, K);
      ASSERT_EQ(put40.status, 0);
      EXPECT_NEAR(2 * put40.price - put20.price, european_put(m, mk, K), 5e-3)
          << m.name << " " << m.nu_plus << "/" << m.nu_minus << " K " << K;
      EXPECT_NEAR(put40.price, european_put(m, mk, K), 5e-2) << m.name << " K " << K;
    }
  }
  // Far barriers, with interest.
  const Market rates{100.0, 0.05, 0.02, 0.5};
  for (const Model &m : infinite_variation()) {
    const Result doc = barrier(m, rates, 0, 1, 200, 0.004, 3.0, 100.0, 25.0, 0.0);
    ASSERT_EQ(doc.status, 0);
    EXPECT_NEAR(doc.price, european_call(m, rates, 100.0), 1e-2) << m.name << " " << m.nu_plus;
    const Result uop = barrier(m, rates, 1, 0, 200, 0.004, 3.0, 100.0, 400.0, 0.0);
    EXPECT_NEAR(uop.price, european_put(m, rates, 100.0), 1e-2) << m.name << " " << m.nu_plus;
  }
}

}  // namespace
