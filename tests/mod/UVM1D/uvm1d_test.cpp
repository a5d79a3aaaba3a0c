// The uncertain volatility model: the Fourier-cosine butterfly against the
// Black-Scholes butterfly with one volatility and against an explicit
// finite-difference solution of the uncertain-volatility equation with a
// band; the cliquet finite differences against the closed form (no global
// floor) and a Monte Carlo (global floor) with one volatility; the bounds a
// band must respect; the grid rules; refused bands; and the catalogue
// records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/error_msg.h"
#include "kova/kova_bs.h"
#include "kova/kova_normal.h"
#include "mod/UVM1D/UVM1D_PAD/uvm1d_pad.h"
#include "mod/UVM1D/UVM1D_STD/uvm1d_std.h"
#include "mod/UVM1D/uvm1d.h"
#include "opt/PAD/PAD.h"
#include "opt/STD/STD.h"
#include "tests/catalogue_lookup.h"

namespace {

double bs_butterfly(double S, double K1, double K2, double T, double r, double q, double sigma) {
  const double Km = 0.5 * (K1 + K2);
  return kova_bs_call(S, K1, T, r, q, sigma) - 2.0 * kova_bs_call(S, Km, T, r, q, sigma) +
         kova_bs_call(S, K2, T, r, q, sigma);
}

double cos_butterfly(double S, double K1, double K2, double T, double r, double q, double lo,
                     double hi, int L = 40, int N = 256) {
  double price = NAN;
  EXPECT_EQ(
      uvm1d_cosine_butterfly(
          {.S0 = S, .K1 = K1, .K2 = K2, .T = T, .r = r, .q = q, .sigma_min = lo, .sigma_max = hi},
          L, N, &price),
      0);
  return price;
}

// The lower value of the butterfly over the band by explicit finite
// differences in x = ln S: 1/2 s^2 (V_xx - V_x) + (r - q) V_x - r V, with s
// the lower bound where S^2 V_SS = V_xx - V_x is positive.
double explicit_band_butterfly(double S, double K1, double K2, double T, double r, double q,
                               double lo, double hi, double dx = 0.005) {
  const double x0 = std::log(S);
  const int J = 2 * static_cast<int>(std::lround(2.0 / dx));  // nodes x0 + (j - J/2) dx
  const int steps = static_cast<int>(std::ceil(T * hi * hi / (0.45 * dx * dx)));
  const double dt = T / steps, Km = 0.5 * (K1 + K2);
  std::vector<double> V(J + 1), W(J + 1, 0.0);
  for (int j = 0; j <= J; j++) {
    const double s = std::exp(x0 + (j - J / 2) * dx);
    V[j] = std::max(s - K1, 0.0) - 2.0 * std::max(s - Km, 0.0) + std::max(s - K2, 0.0);
  }
  for (int n = 0; n < steps; n++) {
    for (int j = 1; j < J; j++) {
      const double vxx = (V[j + 1] - 2.0 * V[j] + V[j - 1]) / (dx * dx);
      const double vx = (V[j + 1] - V[j - 1]) / (2.0 * dx);
      const double s = vxx - vx > 0.0 ? lo : hi;
      W[j] = V[j] + dt * (0.5 * s * s * (vxx - vx) + (r - q) * vx - r * V[j]);
    }
    V.swap(W);
  }
  return V[J / 2];
}

TEST(Uvm1dCosine, OneVolatilityGivesTheBlackScholesButterfly) {
  struct Case {
    double S, K1, K2, T, r, q, sigma;
  };
  // Spots and strikes outside [70, 130] included.
  const Case cases[] = {{100, 90, 110, 0.25, 0.0953, 0.0, 0.2},
                        {100, 90, 110, 0.25, 0.0953, 0.0, 0.3},
                        {100, 80, 120, 1.0, 0.05, 0.03, 0.25},
                        {40, 35, 45, 0.5, 0.02, 0.0, 0.4},
                        {250, 200, 300, 2.0, 0.01, 0.02, 0.15}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.S + c.sigma);
    const double want = bs_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.sigma);
    EXPECT_NEAR(cos_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.sigma, c.sigma), want, 1e-7 * c.S);
  }
}

// The rolled-back control is constant over each step: the price converges
// to the explicit scheme's at the first order in the step.
TEST(Uvm1dCosine, BandPriceConvergesToTheExplicitSchemeAndStaysBelowBothVolatilities) {
  struct Case {
    double S, K1, K2, T, r, q, lo, hi;
  };
  const Case cases[] = {{100, 90, 110, 0.25, 0.0953, 0.0, 0.2, 0.3},
                        {95, 90, 110, 0.25, 0.0, 0.02, 0.1, 0.2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.S + c.hi);
    const double coarse = cos_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.lo, c.hi, 100, 256);
    const double fine = cos_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.lo, c.hi, 200, 256);
    const double ref = explicit_band_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.lo, c.hi);
    EXPECT_NEAR(fine, ref, 8e-3);
    EXPECT_LT(std::fabs(fine - ref), 0.6 * std::fabs(coarse - ref));
    EXPECT_LE(fine, bs_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.lo) + 1e-6);
    EXPECT_LE(fine, bs_butterfly(c.S, c.K1, c.K2, c.T, c.r, c.q, c.hi) + 1e-6);
  }
}

TEST(Uvm1dCosine, EqualStrikesPayNothing) {
  EXPECT_NEAR(cos_butterfly(100, 100, 100, 0.25, 0.0953, 0.0, 0.2, 0.3), 0.0, 1e-12);
}

// The cosine terms resolve the strikes (eight per ln(K2/K1) of the range:
// 121 at the defaults), the time steps the once-a-step choice of volatility
// (1600 T (hi^2 - lo^2): 20 at the defaults, 28 for the band 0.3-0.4); one
// fewer is refused and the lowest prices within 5% of a fine run.
TEST(Uvm1dCosine, TermsAndStepsBelowTheirLeastAreRefused) {
  InitErrorMsg();
  const double r = std::log(1.1);
  struct Case {
    double lo, hi;
    int L, N;  // the lowest steps and terms, the other one fine
  };
  const Case cases[] = {{0.2, 0.3, 20, 256}, {0.3, 0.4, 28, 256}, {0.2, 0.3, 40, 121}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lo);
    double p = 0.0;
    const bool steps = c.N == 256;
    EXPECT_EQ(uvm1d_cosine_butterfly({.S0 = 100,
                                      .K1 = 90,
                                      .K2 = 110,
                                      .T = 0.25,
                                      .r = r,
                                      .q = 0.0,
                                      .sigma_min = c.lo,
                                      .sigma_max = c.hi},
                                     c.L - steps, c.N - !steps, &p),
              COMPUTATION_FAILED);
    const double fine = cos_butterfly(100, 90, 110, 0.25, r, 0.0, c.lo, c.hi, 240, 400);
    const double low = cos_butterfly(100, 90, 110, 0.25, r, 0.0, c.lo, c.hi, c.L, c.N);
    EXPECT_NEAR(low, fine, 0.05 * fine) << c.L << " " << c.N;
  }
}

TEST(Uvm1dBand, RefusedWhenReversedOrNegative) {
  InitErrorMsg();
  double p = 0.0, d = 0.0;
  const double bands[][2] = {{0.3, 0.2}, {-0.1, 0.2}};
  for (const auto &b : bands) {
    EXPECT_EQ(uvm1d_cosine_butterfly({.S0 = 100,
                                      .K1 = 90,
                                      .K2 = 110,
                                      .T = 0.25,
                                      .r = 0.05,
                                      .q = 0.0,
                                      .sigma_min = b[0],
                                      .sigma_max = b[1]},
                                     10, 64, &p),
              UNTREATED_CASE);
    EXPECT_EQ(uvm1d_fd_cliquet({100, 0.05, b[0], b[1], 1, 0, 10, 0, 0.08}, 10, 16, 6, &p, &d),
              UNTREATED_CASE);
  }
}

// e^{-rT} n (Fl + e^r (C(1 + Fl) - C(1 + Cl))) with yearly calls on a unit
// spot: the sum of clipped returns when no global bound binds. Its delta
// comes from the running period alone.
double cliquet_closed_form(int n, double r, double sigma, double Fl, double Cl) {
  const double spread = kova_bs_call(1.0, 1.0 + Fl, 1.0, r, 0.0, sigma) -
                        kova_bs_call(1.0, 1.0 + Cl, 1.0, r, 0.0, sigma);
  return std::exp(-r * n) * n * (Fl + std::exp(r) * spread);
}
double cliquet_delta(int n, double r, double sigma, double Fl, double Cl, double S0) {
  auto nd1 = [&](double K) { return cdf_nor((-std::log(K) + r + 0.5 * sigma * sigma) / sigma); };
  return std::exp(-r * (n - 1)) * (nd1(1.0 + Fl) - nd1(1.0 + Cl)) / S0;
}

struct Fd {
  int status;
  double price, delta;
};
// Grids lighter than the defaults: 33 spot levels, 12 sum nodes, 50 steps a
// year.
Fd fd(double lo, double hi, int T, double Fg, double Cg, double Fl, double Cl, int NT = 50,
      int NS = 32, int M = 12, double r = std::log(1.1), double S0 = 100) {
  Fd f{};
  f.status = uvm1d_fd_cliquet({S0, r, lo, hi, static_cast<double>(T), Fg, Cg, Fl, Cl}, NT, NS, M,
                              &f.price, &f.delta);
  return f;
}

TEST(Uvm1dCliquet, OneVolatilityWithoutGlobalBoundsGivesTheClosedForm) {
  struct Case {
    int T;
    double sigma, Fl, Cl, S0;
  };
  const Case cases[] = {
      {1, 0.2, 0.0, 0.08, 100.0}, {3, 0.3, 0.02, 0.1, 100.0}, {2, 0.15, 0.0, 0.05, 7.0}};
  const double r = std::log(1.1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.T);
    const Fd f = fd(c.sigma, c.sigma, c.T, 0.0, 1000.0, c.Fl, c.Cl, 50, 32, 12, r, c.S0);
    ASSERT_EQ(f.status, 0);
    EXPECT_NEAR(f.price, cliquet_closed_form(c.T, r, c.sigma, c.Fl, c.Cl), 1e-3);
    // The delta is a central difference over the two nodes around the
    // spot, some 5 % of it apart on this grid.
    const double want = cliquet_delta(c.T, r, c.sigma, c.Fl, c.Cl, 1.0);
    EXPECT_NEAR(f.delta * c.S0, want, 0.025 * want);
  }
}

TEST(Uvm1dCliquet, OneVolatilityWithAGlobalFloorMatchesMonteCarlo) {
  const int n = 5, paths = 40000;
  const double r = std::log(1.1), sigma = 0.2, Fg = 0.16, Fl = 0.0, Cl = 0.08;
  std::mt19937_64 gen(11);
  std::normal_distribution<double> Z;
  double sum = 0.0, sum2 = 0.0;
  for (int p = 0; p < paths; p++) {
    double z = 0.0;
    for (int k = 0; k < n; k++)
      z += std::clamp(std::exp(r - 0.5 * sigma * sigma + sigma * Z(gen)) - 1.0, Fl, Cl);
    const double v = std::exp(-r * n) * std::max(Fg, z);
    sum += v;
    sum2 += v * v;
  }
  const double mean = sum / paths, se = std::sqrt((sum2 / paths - mean * mean) / paths);
  const Fd f = fd(sigma, sigma, n, Fg, 1000.0, Fl, Cl);
  ASSERT_EQ(f.status, 0);
  EXPECT_NEAR(f.price, mean, 4.0 * se + 1e-3);
}

// Three periods: the floor binds and the value is no longer a sum.
TEST(Uvm1dCliquet, BandPriceIsBelowBothVolatilitiesAndConvergesInTime) {
  // 25 spot levels and 8 sum nodes.
  const Fd lo = fd(0.2, 0.2, 3, 0.16, 1000.0, 0.0, 0.08, 50, 24, 8);
  const Fd hi = fd(0.3, 0.3, 3, 0.16, 1000.0, 0.0, 0.08, 50, 24, 8);
  std::vector<double> band;
  for (int NT : {10, 20, 50, 100}) {
    const Fd f = fd(0.2, 0.3, 3, 0.16, 1000.0, 0.0, 0.08, NT, 24, 8);
    ASSERT_EQ(f.status, 0) << NT;
    band.push_back(f.price);
  }
  // No step count breaks the scheme down; the price settles as steps grow.
  for (double p : band) EXPECT_NEAR(p, band.back(), 8e-3);
  EXPECT_LT(std::fabs(band[2] - band[3]), std::fabs(band[1] - band[3]));
  EXPECT_LE(band.back(), lo.price + 1e-4);
  EXPECT_LE(band.back(), hi.price + 1e-4);
  // Floored at 0.16, discounted over three years.
  EXPECT_GT(band.back(), 0.16 / std::pow(1.1, 3));
}

TEST(Uvm1dCliquet, GridRules) {
  // An even spot count is raised by one.
  EXPECT_EQ(fd(0.2, 0.3, 2, 0.16, 1000.0, 0.0, 0.08, 20, 32).price,
            fd(0.2, 0.3, 2, 0.16, 1000.0, 0.0, 0.08, 20, 33).price);
  // Two or three steps a year both make one implicit step a period.
  EXPECT_EQ(fd(0.2, 0.3, 2, 0.16, 1000.0, 0.0, 0.08, 2).price,
            fd(0.2, 0.3, 2, 0.16, 1000.0, 0.0, 0.08, 3).price);
}

// Few steps a year price within 5% of a fine run: a whole period in one
// step, or a few Crank-Nicolson steps after a kinked reset value, once gave
// -47514 and +29% for a cliquet worth 0.126.
TEST(Uvm1dCliquet, FewTimeStepsStayCloseToAFineRun) {
  struct Case {
    double lo, hi;
    int T;
  };
  for (const Case &c : {Case{0.2, 0.3, 3}, Case{0.1, 0.15, 2}}) {
    const Fd fine = fd(c.lo, c.hi, c.T, 0.16, 1000.0, 0.0, 0.08, 100, 32, 8);
    ASSERT_EQ(fine.status, 0);
    for (int NT : {2, 5, 7, 10}) {
      const Fd f = fd(c.lo, c.hi, c.T, 0.16, 1000.0, 0.0, 0.08, NT, 32, 8);
      ASSERT_EQ(f.status, 0) << NT;
      EXPECT_NEAR(f.price, fine.price, 0.05 * fine.price) << c.lo << " " << NT;
    }
  }
}

// The spot grid's step at the spot must stay within half of Sigma Min, the
// sum's step within a period's range of clipped returns; the lower ends
// price within 5% of a fine run.
TEST(Uvm1dCliquet, SpaceStepsBelowTheLawsScaleAreRefused) {
  struct Case {
    double lo, hi;
    int NS, M;
    int status;
  };
  // Three periods of returns in [0, 0.08]: at least 4 sum nodes; 14 spot
  // steps at Sigma Min 0.2, 26 at 0.1.
  const Case cases[] = {{0.2, 0.3, 13, 8, COMPUTATION_FAILED}, {0.2, 0.3, 14, 8, 0},
                        {0.1, 0.15, 25, 8, COMPUTATION_FAILED}, {0.1, 0.15, 26, 8, 0},
                        {0.2, 0.3, 32, 3, COMPUTATION_FAILED},  {0.2, 0.3, 32, 4, 0}};
  for (const Case &c : cases) {
    const Fd f = fd(c.lo, c.hi, 3, 0.16, 1000.0, 0.0, 0.08, 10, c.NS, c.M);
    EXPECT_EQ(f.status, c.status) << c.lo << " " << c.NS << " " << c.M;
    if (c.status != 0) continue;
    const Fd fine = fd(c.lo, c.hi, 3, 0.16, 1000.0, 0.0, 0.08, 10, 64, 16);
    EXPECT_NEAR(f.price, fine.price, 0.05 * fine.price) << c.lo << " " << c.NS << " " << c.M;
  }
}

TEST(Uvm1dScheme, ConvexAndConcavePayoffsTakeOneBound) {
  // A call is convex at every date: the lower bound prices it; minus a call
  // takes the upper bound.
  const int N = 401;
  std::vector<double> x(N), V(N), W(N);
  for (int j = 0; j < N; j++) x[j] = j * 1.0;
  const double K = 100.0, T = 0.5, r = 0.05, lo = 0.2, hi = 0.3;
  for (int j = 0; j < N; j++) V[j] = std::max(x[j] - K, 0.0);
  const UncertainRollback roll{.L = 100,
                               .tau = T,
                               .r = r,
                               .sigma_min = lo,
                               .sigma_max = hi,
                               .theta = 0.5,
                               .max_iter = 10,
                               .tol = 1e-7};
  ASSERT_EQ(resolution_pde_sigma_uncertain_implicit(x.data(), N, V.data(), W.data(), roll), 0);
  EXPECT_NEAR(W[100], kova_bs_call(100.0, K, T, r, 0.0, lo), 2e-2);
  for (int j = 0; j < N; j++) V[j] = -std::max(x[j] - K, 0.0);
  ASSERT_EQ(resolution_pde_sigma_uncertain_implicit(x.data(), N, V.data(), W.data(), roll), 0);
  EXPECT_NEAR(W[100], -kova_bs_call(100.0, K, T, r, 0.0, hi), 2e-2);
}

TEST(Uvm1dScheme, InterpolationHelpers) {
  // f = 1 + 2x + 3y + xy is reproduced by the bilinear interpolation.
  auto f = [](double x, double y) { return 1.0 + 2.0 * x + 3.0 * y + x * y; };
  const Uvm1dCell cell{.x0 = 1,
                       .x1 = 3,
                       .y0 = 2,
                       .y1 = 5,
                       .f00 = f(1, 2),
                       .f10 = f(3, 2),
                       .f01 = f(1, 5),
                       .f11 = f(3, 5)};
  EXPECT_NEAR(interpolation_xy(cell, 2.5, 4.0), f(2.5, 4), 1e-12);
  // Coinciding abscissae average their pair.
  const Uvm1dCell same_x{
      .x0 = 1, .x1 = 1, .y0 = 2, .y1 = 5, .f00 = 1, .f10 = 3, .f01 = 5, .f11 = 7};
  const Uvm1dCell same_y{
      .x0 = 1, .x1 = 3, .y0 = 2, .y1 = 2, .f00 = 1, .f10 = 3, .f01 = 5, .f11 = 7};
  EXPECT_DOUBLE_EQ(interpolation_xy(same_x, 1.0, 2.0), 2.0);
  EXPECT_DOUBLE_EQ(interpolation_xy(same_y, 1.0, 2.0), 3.0);
  // On the diagonal: linear in y between (y0, f00) and (y1, f11); off it 0.
  const Uvm1dCell diag{
      .x0 = 0, .x1 = 0, .y0 = 2, .y1 = 4, .f00 = 10, .f10 = 99, .f01 = 99, .f11 = 20};
  const Uvm1dCell flat{
      .x0 = 0, .x1 = 0, .y0 = 2, .y1 = 2, .f00 = 10, .f10 = 99, .f01 = 99, .f11 = 20};
  EXPECT_DOUBLE_EQ(interpolation_diagonal(diag, 3.0, 3.0), 15.0);
  EXPECT_DOUBLE_EQ(interpolation_diagonal(flat, 2.0, 2.0), 15.0);
  EXPECT_DOUBLE_EQ(interpolation_diagonal(diag, 3.0, 3.1), 0.0);
}

TEST(Uvm1dRecords, MethodsOfferedForTheirOptionAloneWithTheirDefaults) {
  UVM1D_model.init = 0;
  UVM1D_Init(&UVM1D_model);
  for (Option **o = PAD_family; *o != nullptr; o++)
    EXPECT_EQ(UVM1D_PAD_FD_UVM.ChkOpt(*o, &UVM1D_model), (*o == &PAD_Cliquet) ? 0 : 1)
        << (*o)->Name;
  for (Option **o = STD_family; *o != nullptr; o++)
    EXPECT_EQ(UVM1D_STD_AP_UVMFOURIERCOSINE.ChkOpt(*o, &UVM1D_model),
              (*o == &STD_ButterflyEuro) ? 0 : 1)
        << (*o)->Name;
  UVM1D_PAD_FD_UVM.init = 0;
  UVM1D_PAD_FD_UVM.Init(&UVM1D_PAD_FD_UVM, &PAD_Cliquet);
  EXPECT_EQ(par_value<int>(UVM1D_PAD_FD_UVM, "TimeStepforYear"), 100);
  EXPECT_EQ(par_value<int>(UVM1D_PAD_FD_UVM, "SpaceStep S"), 64);
  EXPECT_EQ(par_value<int>(UVM1D_PAD_FD_UVM, "SpaceStep Z"), 20);
  UVM1D_STD_AP_UVMFOURIERCOSINE.init = 0;
  UVM1D_STD_AP_UVMFOURIERCOSINE.Init(&UVM1D_STD_AP_UVMFOURIERCOSINE, &STD_ButterflyEuro);
  EXPECT_EQ(par_value<int>(UVM1D_STD_AP_UVMFOURIERCOSINE, "Time Discretization Steps"), 240);
  EXPECT_EQ(par_value<int>(UVM1D_STD_AP_UVMFOURIERCOSINE, "Step of Fourier Cosine Expansion"), 800);
}

}  // namespace
