// Discrete Asian call by density recursion: against a Monte Carlo estimate
// with a geometric-average control variate, the one-date closed forms
// (Black-Scholes, and a Lewis integral of the characteristic function for the
// jump models), the forward value when every node is in the money, and the
// failure paths (bad sizes, a characteristic function that does not decay,
// the memory budget).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/functions/gauss_legendre.h"
#include "common/math/levy/discrete_asian.h"
#include "common/math/levy/levy_increments.h"
#include "common/math/utilities/index_range_arrays.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

constexpr double kS0 = 100.0, kT = 1.0, kR = 0.05, kSigma = 0.2;
constexpr long kN = 65536;

struct Work {
  std::vector<double> nodes, density;
  explicit Work(int Mq) : nodes(Mq), density(Mq) {}
  // A run of n dates and Mq nodes on the work space, with the file's spot,
  // maturity and rate.
  DiscreteAsianRun run(int n, int Mq, long N, double K, double *delta, int *status) {
    return {.n = n,
            .Mq = Mq,
            .N = N,
            .S0 = kS0,
            .K = K,
            .T = kT,
            .r = kR,
            .nodes = nodes.data(),
            .density = density.data(),
            .delta = delta,
            .status = status};
  }
};

// A model for the generic checks: its code, its parameters (from 1) and its
// entry point.
struct Model {
  const char *name;
  int code;
  std::vector<double> params;  // params[0] unused
  double price(int n, int Mq, double K, Work &w, double *delta, int *status) const {
    const double *p = params.data();
    const DiscreteAsianRun run = w.run(n, Mq, kN, K, delta, status);
    switch (code) {
      case 1:
        return Asian_BS_FusaiMeucci(run, p[1]);
      case 2:
        return Asian_NIG_FusaiMeucci(run, p[1], p[2], p[3]);
      case 5:
        return Asian_CGMY_FusaiMeucci(run, p[1], p[2], p[3], p[4]);
      case 6:
        return Asian_DE_FusaiMeucci(run, p[1], p[2], p[3], p[4], p[5]);
      default:
        return Asian_MERTON_FusaiMeucci(run, p[1], p[2], p[3], p[4]);
    }
  }
};

const Model kModels[] = {
    {"BS", 1, {0, 0.2}},
    {"NIG", 2, {0, 15.0, -5.0, 0.5}},
    {"Merton", 7, {0, 0.15, -0.1, 0.8, 0.15}},
    {"CGMY", 5, {0, 0.5, 12.0, 18.0, 0.8}},
    {"DE", 6, {0, 0.15, 1.0, 0.4, 12.0, 8.0}},
};

// European call under a model by the Lewis integral: S0 - sqrt(S0 K)
// e^(-rT)/pi int_0^inf Re(e^(i u k) phi(u - i/2)) / (u^2 + 1/4) du with
// k = ln(S0/K), phi the risk-neutral characteristic function of ln(S_T/S0);
// composite Simpson on [0, 400] with 40000 intervals.
double lewis_call(const Model &m, double S0, double K, double T) {
  const double k = std::log(S0 / K);
  const int n = 40000;
  const double U = 400.0, h = U / n;
  double sum = 0.0;
  for (int i = 0; i <= n; ++i) {
    const double u = i * h;
    const dcomplex phi = cfrn(m.code, m.params.data(), kR, T, dcomplex{u, -0.5});
    // Re(e^(iuk) phi)
    const double re = std::cos(u * k) * phi.r - std::sin(u * k) * phi.i;
    const double f = re / (u * u + 0.25);
    const double wgt = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
    sum += wgt * f;
  }
  sum *= h / 3.0;
  return S0 - std::sqrt(S0 * K) * std::exp(-kR * T) / M_PI * sum;
}

TEST(DiscreteAsian, BlackScholesDefaultsAgreeWithMonteCarlo) {
  const int n = 52, Mq = 3000;
  const double K = 100.0;
  Work w(Mq);
  double delta = 0.0;
  int status = -1;
  const double price = Asian_BS_FusaiMeucci(w.run(n, Mq, kN, K, &delta, &status), kSigma);
  ASSERT_EQ(status, 0);

  // Monte Carlo on the same dates, with the geometric average of the same
  // n + 1 prices as control variate (its expectation in closed form).
  const double dt = kT / n, m = kR - 0.5 * kSigma * kSigma, sd = kSigma * std::sqrt(dt);
  const double mu_g = std::log(kS0) + m * dt * n / 2.0;
  const double var_g =
      kSigma * kSigma * dt * n * (n + 1.0) * (2.0 * n + 1.0) / 6.0 / ((n + 1.0) * (n + 1.0));
  const double d1 = (mu_g - std::log(K) + var_g) / std::sqrt(var_g);
  const double geo = std::exp(-kR * kT) * (std::exp(mu_g + 0.5 * var_g) * cdf_nor(d1) -
                                           K * cdf_nor(d1 - std::sqrt(var_g)));
  const double disc = std::exp(-kR * kT);
  const long paths = 100000;
  ASSERT_EQ(kova_rand_init(0, 1, paths), 0);
  std::vector<double> z(n);
  double s_p = 0, s_p2 = 0, s_d = 0, s_d2 = 0;
  for (long p = 0; p < paths; ++p) {
    kova_rand_normal_fill(z.data(), n, 0);
    double x = 0.0, sum = kS0, sum_log = std::log(kS0);
    for (int k = 0; k < n; ++k) {
      x += m * dt + sd * z[k];
      sum += kS0 * std::exp(x);
      sum_log += std::log(kS0) + x;
    }
    const double A = sum / (n + 1.0), G = std::exp(sum_log / (n + 1.0));
    const double y = disc * (std::max(A - K, 0.0) - std::max(G - K, 0.0)) + geo;
    const double dy = A > K ? disc * A / kS0 : 0.0;  // pathwise delta
    s_p += y;
    s_p2 += y * y;
    s_d += dy;
    s_d2 += dy * dy;
  }
  const double mc = s_p / paths, se = std::sqrt((s_p2 / paths - mc * mc) / paths);
  const double mcd = s_d / paths, sed = std::sqrt((s_d2 / paths - mcd * mcd) / paths);
  EXPECT_NEAR(price, mc, 3.0 * se) << "MC " << mc << " +- " << se;
  EXPECT_NEAR(delta, mcd, 3.0 * sed) << "MC delta " << mcd << " +- " << sed;
  EXPECT_LT(se, 0.005);
}

// One date: the average of S0 and S_T, so the call is half a European call
// struck at 2K - S0.
// The quadrature of the kinked payoff converges as 1/Mq^2 and the delta's
// (a jump) as 1/Mq: the default 3000 nodes, cheap with one date.
TEST(DiscreteAsian, OneDateIsHalfAEuropeanCall) {
  const int Mq = 3000;
  Work w(Mq);
  for (const double K : {80.0, 100.0, 120.0}) {
    double delta = 0.0;
    int status = -1;
    const double price = Asian_BS_FusaiMeucci(w.run(1, Mq, kN, K, &delta, &status), kSigma);
    ASSERT_EQ(status, 0);
    const double ref = 0.5 * kova_bs_call(kS0, 2.0 * K - kS0, kT, kR, 0.0, kSigma);
    EXPECT_NEAR(price, ref, 2e-5 * ref + 1e-6) << "K " << K;
    // d/dS0 of C(S0, 2K - S0)/2 at a fixed Asian strike K.
    const double h = 1e-3;
    const double ref_delta = (0.5 * kova_bs_call(kS0 + h, 2.0 * K - kS0 - h, kT, kR, 0.0, kSigma) -
                              0.5 * kova_bs_call(kS0 - h, 2.0 * K - kS0 + h, kT, kR, 0.0, kSigma)) /
                             (2.0 * h);
    EXPECT_NEAR(delta, ref_delta, 2e-3) << "K " << K;
  }
}

TEST(DiscreteAsian, OneDateJumpModelsAgreeWithLewisIntegral) {
  const int Mq = 3000;
  Work w(Mq);
  for (const Model &m : kModels) {
    for (const double K : {90.0, 105.0}) {
      double delta = 0.0;
      int status = -1;
      const double price = m.price(1, Mq, K, w, &delta, &status);
      ASSERT_EQ(status, 0) << m.name;
      const double ref = 0.5 * lewis_call(m, kS0, 2.0 * K - kS0, kT);
      EXPECT_NEAR(price, ref, 2e-5 * ref) << m.name << " K " << K;
    }
  }
}

// A strike below S0/(n + 1) puts every node in the money: the price is the
// discounted forward value of the average minus the strike, and every node
// counts in the delta.
TEST(DiscreteAsian, DeepInTheMoneyIsTheForwardValue) {
  const int n = 6, Mq = 500;
  const double K = 10.0, dt = kT / n;
  double fwd = 1.0;
  for (int k = 1; k <= n; ++k) fwd += std::exp(kR * k * dt);
  const double disc = std::exp(-kR * kT);
  Work w(Mq);
  for (const Model &m : kModels) {
    double delta = 0.0;
    int status = -1;
    const double price = m.price(n, Mq, K, w, &delta, &status);
    ASSERT_EQ(status, 0) << m.name;
    EXPECT_NEAR(price, disc * (kS0 * fwd / (n + 1) - K), 2e-4) << m.name;
    EXPECT_NEAR(delta, disc * fwd / (n + 1), 2e-6) << m.name;
  }
}

TEST(DiscreteAsian, NodesAreTheSpotTimesTheExponentialOfTheGaussNodes) {
  const int n = 4, Mq = 50;
  const double params[2] = {0.0, kSigma};
  double limits[3];
  ASSERT_EQ(findlowuplimit(1, 10, n, params, limits, kR, kT / n, 10, 10), 1);
  ASSERT_LT(limits[1], limits[2]);
  Work w(Mq);
  double delta;
  int status = -1;
  DiscreteAsian(1, params, w.run(n, Mq, kN, 100.0, &delta, &status), limits[1], limits[2]);
  ASSERT_EQ(status, 0);
  std::vector<double> x(Mq + 1), wt(Mq + 1);
  gauleg(x.data(), wt.data(), Mq, limits[1], limits[2]);
  for (int j = 0; j < Mq; ++j)
    EXPECT_NEAR(w.nodes[j], kS0 * std::exp(x[j + 1]), 1e-12 * w.nodes[j]);
  // The final density integrates to one over the grid.
  double mass = 0.0;
  for (int j = 0; j < Mq; ++j) mass += wt[j + 1] * w.density[j];
  EXPECT_NEAR(mass, 1.0, 1e-4);
}

TEST(DiscreteAsian, MomentRecursionMatchesTheForward) {
  const int n = 5, m = 3;
  const double params[2] = {0.0, kSigma};
  const double dt = 0.1;
  double **mom = dmatrix(1, n, 1, m);
  newmomentsAM(1, m, n, params, mom, kR, dt);
  for (int i = 1; i <= n; ++i) {
    double ez = 0.0;  // E[Z_i] = sum over k = 1..i of exp(r k dt)
    for (int k = 1; k <= i; ++k) ez += std::exp(kR * k * dt);
    EXPECT_NEAR(mom[i][1], ez, 1e-12 * ez);
  }
  // E[Z_1^2] = E[exp(2X)] = exp(2 m dt + 2 sigma^2 dt).
  EXPECT_NEAR(mom[1][2], std::exp(2 * (kR - 0.5 * kSigma * kSigma) * dt + 2 * kSigma * kSigma * dt),
              1e-12);
  free_dmatrix(mom, 1, n, 1, m);

  // A constant Z = c: the moments of (1 + c)/(n + 1) are its powers.
  const double c = 3.0;
  double in[6] = {0, c, c * c, c * c * c, std::pow(c, 4), std::pow(c, 5)}, out[6] = {0};
  newmomentsArithM(7, in, out);
  for (int k = 1; k <= 5; ++k) EXPECT_NEAR(out[k], std::pow((1 + c) / 8.0, k), 1e-14);
  const double mm[3] = {0, 2.0, 8.0};
  EXPECT_DOUBLE_EQ(boundAM(2, mm, 1.0), std::min(2.0 * std::exp(-1.0), 8.0 * std::exp(-2.0)));
  EXPECT_DOUBLE_EQ(boundAM(2, mm, -5.0), 1.0);
}

TEST(DiscreteAsian, TablesReproduceTheGaussianDensityAndBlackScholesPrices) {
  const long N = 4096;
  const double params[2] = {0.0, 0.3};
  const double Dt = 0.25, L = 3.0, m = kR - 0.045, sd = 0.3 * 0.5;
  std::vector<double> f(N), x(N);
  ASSERT_EQ(TableIFRT(1, 1, N, params, f.data(), x.data(), kR, Dt, L, 1.5), 0);
  double worst = 0.0;
  for (long l = 0; l < N; ++l) {
    EXPECT_DOUBLE_EQ(x[l], -L + l * (2 * L / N));
    const double exact =
        std::exp(-0.5 * std::pow((x[l] - m * Dt) / sd, 2)) / (sd * std::sqrt(2 * M_PI));
    worst = std::max(worst, std::fabs(f[l] - exact));
  }
  EXPECT_LT(worst, 1e-7);
  // Types 2 and 3: call and put on S0 = 1 struck at e^x.
  ASSERT_EQ(TableIFRT(2, 1, N, params, f.data(), x.data(), kR, Dt, L, 1.5), 0);
  std::vector<double> fp(N);
  ASSERT_EQ(TableIFRT(3, 1, N, params, fp.data(), x.data(), kR, Dt, L, 1.5), 0);
  for (long l = N / 2 - 400; l <= N / 2 + 400; l += 100) {
    const double K = std::exp(x[l]);
    EXPECT_NEAR(f[l], kova_bs_call(1.0, K, Dt, kR, 0.0, 0.3), 1e-7) << "x " << x[l];
    EXPECT_NEAR(fp[l], kova_bs_put(1.0, K, Dt, kR, 0.0, 0.3), 1e-7) << "x " << x[l];
  }
  // The plain FFT on a grid centred at 0.
  const double dx = 2 * L / N;
  ASSERT_EQ(TableIFT(1, 1, N, params, f.data(), x.data(), kR, Dt, dx, 1.5), 0);
  worst = 0.0;
  for (long j = 0; j < N; ++j) {
    const double exact =
        std::exp(-0.5 * std::pow((x[j] - m * Dt) / sd, 2)) / (sd * std::sqrt(2 * M_PI));
    worst = std::max(worst, std::fabs(f[j] - exact));
  }
  EXPECT_LT(worst, 1e-7);
  EXPECT_EQ(TableIFRT(1, 1, 6, params, f.data(), x.data(), kR, Dt, L, 1.5), COMPUTATION_FAILED);
}

TEST(DiscreteAsian, FailuresAreReportedNotReturnedAsPrices) {
  Work w(10);
  struct Case {
    int n, Mq;
    long N;
  } cases[] = {{0, 10, kN}, {4, 0, kN}, {4, 10, 6}, {4, 10, 1}};
  for (const Case &c : cases) {
    double delta = 0.0;
    int status = -1;
    const double p = Asian_BS_FusaiMeucci(w.run(c.n, c.Mq, c.N, 100.0, &delta, &status), kSigma);
    EXPECT_TRUE(std::isnan(p)) << c.n << " " << c.Mq << " " << c.N;
    EXPECT_TRUE(std::isnan(delta));
    EXPECT_EQ(status, COMPUTATION_FAILED);
  }
  // No diffusion and finite jump activity: the characteristic function does
  // not decay, no frequency cut-off exists, and the pricing stops.
  double delta;
  int status = -1;
  const double p =
      Asian_MERTON_FusaiMeucci(w.run(4, 10, kN, 100.0, &delta, &status), 0.0, 0.0, 0.5, 0.1);
  EXPECT_TRUE(std::isnan(p));
  EXPECT_EQ(status, COMPUTATION_FAILED);
  const double params[2] = {0.0, 0.0};
  EXPECT_TRUE(std::isnan(find_umax_cf(1, params, kR, 0.1)));
}

TEST(DiscreteAsian, OverTheMemoryBudgetIsRefused) {
  const char *old = std::getenv("QUORVEL_MEMORY_BUDGET");
  std::string saved = old ? old : "";
  setenv("QUORVEL_MEMORY_BUDGET", "1M", 1);
  Work w(10);
  double delta;
  int status = -1;
  const double p = Asian_BS_FusaiMeucci(w.run(4, 10, kN, 100.0, &delta, &status), kSigma);
  if (old)
    setenv("QUORVEL_MEMORY_BUDGET", saved.c_str(), 1);
  else
    unsetenv("QUORVEL_MEMORY_BUDGET");
  EXPECT_TRUE(std::isnan(p));
  EXPECT_EQ(status, MEMORY_ALLOCATION_FAILURE);
}

}  // namespace
