// Jump-diffusion finite-difference kit: density, grid, weights, far field,
// tridiagonal solvers, Newton-Cotes weights and the real FFT.
#include "common/math/finite_difference/jump_diffusion_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

namespace {

// Reference density written independently of the kit; v is the variance, not the standard
// deviation.
double gauss_pdf(double y, double m, double v) {
  return std::exp(-(y - m) * (y - m) / (2 * v)) / std::sqrt(2 * M_PI * v);
}

// The bounds solve density = 1e-7, so they lie symmetrically about the mean. For v = 0.01 the
// half-width is sqrt(-2v ln(1e-7 sqrt(2 pi v))) = 0.592, giving about -0.692 and 0.492, whose sum
// is twice the mean of -0.1. The value k is the mean relative jump, E[exp(Y)] - 1.
TEST(JumpDensity, TruncationWhereDensityFallsTo1e7) {
  for (double v : {0.01, 0.1, 0.5}) {
    JumpDensity J;
    ASSERT_EQ(Gaussian_data(&J, -0.1, v), 0);
    EXPECT_DOUBLE_EQ(J.k, std::exp(-0.1 + v / 2) - 1);
    EXPECT_NEAR(gauss_pdf(J.hi, -0.1, v), 1e-7, 1e-19);
    EXPECT_NEAR(gauss_pdf(J.lo, -0.1, v), 1e-7, 1e-19);
    EXPECT_NEAR(J.hi + J.lo, -0.2, 1e-15);
    EXPECT_EQ(J.table, nullptr);
  }
  JumpDensity J;
  EXPECT_EQ(Gaussian_data(&J, 0.0, 0.0), 1);
  EXPECT_EQ(Gaussian_data(&J, 0.0, -1.0), 1);
}

TEST(JumpDensity, TableAndQuadratureWeights) {
  JumpDensity J;
  ASSERT_EQ(Gaussian_data(&J, 0.05, 0.04), 0);
  const double dx = 0.002;
  // Counts the samples lo, lo + dx, ... that do not pass hi; the table and the weights must both
  // have this length.
  const int n = static_cast<int>((J.hi - J.lo) / dx) + 1;
  ASSERT_EQ(Gaussian_vect(0, n, &J, dx), 0);
  ASSERT_EQ(Gaussian_vect(0, n, &J, dx), 0);  // replaces the first table
  for (int i : {0, n / 3, n - 1})
    EXPECT_NEAR(J.table[i], gauss_pdf(J.lo + i * dx, 0.05, 0.04), 1e-14);
  // Rule 2 weights on the table integrate the density to 1 (the truncated
  // mass and the two half end intervals are below 1e-6).
  std::vector<double> w(n, 0.0), ones(n, 1.0);
  // d1_intcomp adds into w, so w starts at zero, and samples of one leave the bare quadrature
  // weights there.
  d1_intcomp(n, w.data(), ones.data(), 2, dx);
  EXPECT_NEAR(calc_int(n, w.data(), J.table), 1.0, 1e-6);
  freeDensity(&J);
  EXPECT_EQ(J.table, nullptr);
  // A second release must be harmless, which relies on the first one having reset the table
  // pointer.
  freeDensity(&J);
  // An index range that ends before it starts is refused with status 1.
  EXPECT_EQ(Gaussian_vect(3, 1, &J, dx), 1);
}

// The weights average a closed Newton-Cotes rule over all its window positions. Rule 2 slides
// Simpson's (1/3, 4/3, 1/3) and halves it, since two windows cover an inner interval: the second
// sample gets 4/6 + 1/6 = 5/6. The end intervals are covered only once and count half, so these
// weights add up to 7h, not 8h.
TEST(NewtonCotes, SlidingWeights) {
  const double h = 0.3;
  const int n = 9;
  std::vector<double> ones(n, 1.0);
  // rule -> expected weights / h
  const std::vector<std::pair<int, std::vector<double>>> cases = {
      {1, {0.5, 1, 1, 1, 1, 1, 1, 1, 0.5}},
      {2, {1. / 6, 5. / 6, 1, 1, 1, 1, 1, 5. / 6, 1. / 6}},
      {3, {1. / 8, 1. / 2, 7. / 8, 1, 1, 1, 7. / 8, 1. / 2, 1. / 8}},
      // Six-point windows: with nine samples the middle one is covered by
      // four windows only.
      {4,
       {95. / 1440, 470. / 1440, 720. / 1440, 970. / 1440, 1250. / 1440, 970. / 1440, 720. / 1440,
        470. / 1440, 95. / 1440}}};
  for (const auto &[rule, expected] : cases) {
    std::vector<double> w(n, 0.0);
    d1_intcomp(n, w.data(), ones.data(), rule, h);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], expected[i] * h, 1e-15) << rule << " " << i;
  }
  // Weights multiply the samples; unknown rules and short inputs do nothing.
  std::vector<double> f = {2, 4, 6}, w(3, 1.0);
  d1_intcomp(3, w.data(), f.data(), 2, 1.0);
  EXPECT_NEAR(w[0], 1 + 2.0 / 6, 1e-15);
  EXPECT_NEAR(w[1], 1 + 4 * 4.0 / 6, 1e-15);
  std::vector<double> unchanged(3, 1.0);
  // Rule 7 does not exist and rule 3 needs four samples, so neither call may alter the
  // accumulator.
  d1_intcomp(3, unchanged.data(), f.data(), 7, 1.0);
  d1_intcomp(3, unchanged.data(), f.data(), 3, 1.0);
  EXPECT_EQ(unchanged, std::vector<double>(3, 1.0));
  EXPECT_EQ(calc_int(0, f.data(), f.data()), 0.0);
  EXPECT_EQ(calc_int(-2, f.data(), f.data()), 0.0);
}

// Row i reads sub[i], diag[i] and sup[i]; sub[0] and sup[n-1] fall outside the matrix and are set
// to zero. The dense solver gives an independent reference.
TEST(Tridiagonal, MatchesDenseSolve) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {1, 2, 5, 60}) {
    std::vector<double> sub(n), diag(n), sup(n), rhs(n), x(n);
    for (int i = 0; i < n; ++i) {
      sub[i] = i > 0 ? u(gen) : 0.0;
      sup[i] = i < n - 1 ? u(gen) : 0.0;
      // The diagonal is at least 2.5 while the two neighbours add up to at most 2 in size, so
      // elimination without row exchanges stays stable.
      diag[i] = 2.5 + std::fabs(u(gen));  // diagonally dominant
      rhs[i] = u(gen);
    }
    ASSERT_EQ(tridiagsystem(sub.data(), diag.data(), sup.data(), rhs.data(), x.data(), n), 0);
    KovaMat *A = kova_mat_create_from_zero(n, n);
    for (int i = 0; i < n; ++i) {
      kova_mat_set(A, i, i, diag[i]);
      if (i > 0) kova_mat_set(A, i, i - 1, sub[i]);
      if (i < n - 1) kova_mat_set(A, i, i + 1, sup[i]);
    }
    KovaVect *ref = kova_vect_create_from_zero(n);
    KovaVect *b = kova_vect_create_from_ptr(n, rhs.data());
    ASSERT_EQ(kova_mat_syslin(ref, A, b), 0);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(x[i], ref->array[i], 1e-13) << n << " " << i;
    // The 1-based twin on the same system.
    std::vector<double> s1(n + 1), d1(n + 1), u1(n + 1), r1(n + 1), x1(n + 1, -9.0);
    for (int i = 0; i < n; ++i) {
      s1[i + 1] = sub[i];
      d1[i + 1] = diag[i];
      u1[i + 1] = sup[i];
      r1[i + 1] = rhs[i];
    }
    ASSERT_EQ(tridiag_bis(s1.data(), d1.data(), u1.data(), r1.data(), x1.data(), n), 0);
    // Slot 0 lies outside the 1-based range, and its marker -9 shows that the solver did not write
    // there.
    EXPECT_EQ(x1[0], -9.0);
    for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(x1[i + 1], x[i]);
    kova_mat_free(&A);
    kova_vect_free(&ref);
    kova_vect_free(&b);
  }
  double z = 5.0;
  // An empty system succeeds without touching its arguments; one variable serves as all five
  // arrays, so any write would show in z.
  EXPECT_EQ(tridiagsystem(&z, &z, &z, &z, &z, 0), 0);
  EXPECT_EQ(z, 5.0);
}

// Direct transform: sum_k c_k exp(sign 2 pi i j k/n).
std::vector<std::complex<double>> dft(const std::vector<std::complex<double>> &c, int sign) {
  // Quadratic-time reference. Neither sign divides by n, so the transforms compared with it must
  // be unscaled too.
  const int n = static_cast<int>(c.size());
  std::vector<std::complex<double>> out(n);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) out[j] += c[k] * std::polar(1.0, sign * 2 * M_PI * j * k / n);
  return out;
}

TEST(Fft, ComplexTransformMatchesDirectSum) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int nn : {1, 2, 8, 64}) {
    for (int sign : {1, -1}) {
      std::vector<std::complex<double>> c(nn);
      // The layout is 1-based and interleaved: element k has its real part at 2k+1 and its
      // imaginary part at 2k+2, and slot 0 is unused.
      std::vector<double> data(2 * nn + 1, 0.0);
      for (int k = 0; k < nn; ++k) {
        c[k] = {u(gen), u(gen)};
        data[2 * k + 1] = c[k].real();
        data[2 * k + 2] = c[k].imag();
      }
      ASSERT_EQ(dfour1(data.data(), nn, sign), 0);
      const auto ref = dft(c, sign);
      for (int j = 0; j < nn; ++j) {
        EXPECT_NEAR(data[2 * j + 1], ref[j].real(), 1e-12) << nn;
        EXPECT_NEAR(data[2 * j + 2], ref[j].imag(), 1e-12) << nn;
      }
    }
  }
}

// Real input makes frequencies 0 and n/2 purely real, so they share the first pair of slots,
// data[1] and data[2]. Frequencies 1 to n/2 - 1 follow as real and imaginary pairs; the rest are
// conjugates and are not stored. For n = 2 only the shared pair exists.
TEST(Fft, RealTransformAndRoundTrip) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int n : {2, 4, 16, 256}) {
    std::vector<double> data(n + 1, 0.0), input(n + 1, 0.0);
    std::vector<std::complex<double>> c(n);
    for (int k = 1; k <= n; ++k) {
      input[k] = data[k] = u(gen);
      c[k - 1] = input[k];
    }
    ASSERT_EQ(drealft(data.data(), n, 1), 0);
    const auto ref = dft(c, 1);
    EXPECT_NEAR(data[1], ref[0].real(), 1e-12);
    EXPECT_NEAR(data[2], ref[n / 2].real(), 1e-12);
    for (int j = 1; j < n / 2; ++j) {
      EXPECT_NEAR(data[2 * j + 1], ref[j].real(), 1e-12) << n << " " << j;
      EXPECT_NEAR(data[2 * j + 2], ref[j].imag(), 1e-12) << n << " " << j;
    }
    ASSERT_EQ(drealft(data.data(), n, -1), 0);
    // Forward then inverse multiplies the input by n/2, for example by 8 for n = 16; callers have
    // to divide it out.
    for (int k = 1; k <= n; ++k) EXPECT_NEAR(data[k], n / 2 * input[k], 1e-12) << n;
  }
  // Sizes that are not powers of two are refused without touching the data.
  std::vector<double> data(13, 1.0);
  EXPECT_EQ(drealft(data.data(), 12, 1), 1);
  // Size 1 is refused here although dfour1 accepts it, because the packed layout needs at least
  // two slots.
  EXPECT_EQ(drealft(data.data(), 1, 1), 1);
  EXPECT_EQ(dfour1(data.data(), 6, 1), 1);
  EXPECT_EQ(data, std::vector<double>(13, 1.0));
}

// The order matters: Gaussian_data yields density.k, which set_parameter needs, and equation
// derives the coefficients from the finished parameters.
JumpDiffusionProblem merton_problem(double lambda, double m, double v) {
  JumpDiffusionProblem pb;
  Gaussian_data(&pb.density, m, v);
  set_parameter(&pb.params, 100.0, 100.0, 1.0, 0.05, 0.2, 0.02, lambda, pb.density.k);
  equation(&pb.coeffs, pb.params);
  return pb;
}

TEST(LogPriceGrid, EquationGridAndWeights) {
  JumpDiffusionProblem pb = merton_problem(0.3, -0.1, 0.04);
  const JumpDiffusionParams &p = pb.params;
  // Here a is half the squared volatility, b the negated log-price drift and c the rate plus the
  // jump intensity. With k = exp(-0.08) - 1 = -0.07688, b = -(0.01 + 0.02307) = -0.03307. Of the
  // two 0.02 terms in b, the first is the dividend yield and the last is a.
  EXPECT_DOUBLE_EQ(pb.coeffs.a, 0.02);
  EXPECT_DOUBLE_EQ(pb.coeffs.b, -(0.05 - 0.02 - 0.3 * p.k - 0.02));
  EXPECT_DOUBLE_EQ(pb.coeffs.c, 0.35);

  LogPriceGrid g;
  JumpReach reach;
  const int N = 801;
  ASSERT_EQ(initgrid_1Dbis(N, &g, &reach, pb), 0);
  const double x0 = std::log(100.0);
  const double R = std::fabs(pb.coeffs.b) + 0.4 * 4.0147348170157295;
  // The range is widened by the jump bounds so that a jump from the inner region still lands on
  // the grid; lo is negative and therefore moves xmin down.
  EXPECT_DOUBLE_EQ(g.xmin, x0 - R + pb.density.lo);
  EXPECT_DOUBLE_EQ(g.xmax, x0 + R + pb.density.hi);
  EXPECT_DOUBLE_EQ(g.dx, (g.xmax - g.xmin) / (N - 1));
  EXPECT_EQ(g.N, N);
  EXPECT_EQ(g.theta, 0.5);
  // Nodes from below up to, but not including, above can take the whole truncated jump without
  // leaving the grid. Here dx is about 0.0069964, so below = floor(180.04) = 180, above = 801 -
  // floor(151.45) = 650 and width = 180 + 801 - 650 = 331.
  EXPECT_EQ(reach.below, static_cast<int>(std::floor(-pb.density.lo / g.dx)));
  EXPECT_EQ(reach.above, N - static_cast<int>(std::floor(pb.density.hi / g.dx)));
  EXPECT_EQ(reach.width, reach.below + N - reach.above);
  // iS is the node strictly left of the spot; a spot exactly on a node would belong to the cell
  // ending there.
  EXPECT_LT(g.xmin + g.iS * g.dx, x0);
  EXPECT_GE(g.xmin + (g.iS + 1) * g.dx, x0);

  // Explicit step: the centre weight times dt is exactly one.
  PideWeights w;
  ASSERT_EQ(set_weights_espl(&g, &w, 1.0, pb.coeffs), 0);
  EXPECT_NEAR(g.dt * w.w1, 1.0, 1e-13);
  // The step count is cut to a whole number, so M * dt may fall slightly short of the maturity.
  EXPECT_EQ(g.M, static_cast<int>(1.0 / g.dt));
  // With the centre weight cancelled by the step, positive neighbour weights keep the explicit
  // update free of negative coefficients.
  EXPECT_GT(w.w0, 0.0);
  EXPECT_GT(w.w2, 0.0);
  const double dx2 = g.dx * g.dx;
  EXPECT_DOUBLE_EQ(w.w0, 0.02 / dx2 + pb.coeffs.b / g.dx * 0.5);
  // The implicit setup takes the number of steps as given and overwrites the dt and M left in the
  // grid by the explicit one.
  ASSERT_EQ(set_weights_impl(250, &g, &w, 1.0, pb.coeffs), 0);
  EXPECT_EQ(g.M, 250);
  EXPECT_DOUBLE_EQ(g.dt, 1.0 / 250);
  EXPECT_DOUBLE_EQ(w.w1, 0.35 + 2 * 0.02 / dx2);

  // Jumps entirely below zero: the grid is not widened upwards.
  JumpDiffusionProblem down = merton_problem(0.3, -2.0, 0.01);
  // The density sits around -2 with half-width 0.59, so hi is about -1.41; adding it to xmax would
  // shrink the grid, hence the margin is zero and above equals the node count.
  ASSERT_LT(down.density.hi, 0.0);
  ASSERT_EQ(initgrid_1Dbis(401, &g, &reach, down), 0);
  EXPECT_DOUBLE_EQ(g.xmax, x0 + std::fabs(down.coeffs.b) + 0.4 * 4.0147348170157295);
  EXPECT_EQ(reach.above, 401);
  // One node leaves no spacing to compute, so the grid is refused.
  EXPECT_EQ(initgrid_1Dbis(1, &g, &reach, down), 1);
}

TEST(LogPriceGrid, UpwindWeightChoice) {
  LogPriceGrid g;
  // set_mesh derives dx from these bounds, so they must be set before the call: 1 / (5 - 1) =
  // 0.25.
  g.xmin = 0.0;
  g.xmax = 1.0;
  // dx = 0.25: |b| dx = a exactly gives the centred weight.
  ASSERT_EQ(set_mesh(5, &g, PideCoefficients{0.5, 2.0, 0.0}), 0);
  EXPECT_EQ(g.dx, 0.25);
  EXPECT_EQ(g.theta, 0.5);
  // Now |b| dx = 0.5 exceeds a = 0.49, so the centred weight is dropped and the sign of b selects
  // the side: 0 for positive, 1 for negative.
  set_mesh(5, &g, PideCoefficients{0.49, 2.0, 0.0});
  EXPECT_EQ(g.theta, 0.0);
  set_mesh(5, &g, PideCoefficients{0.49, -2.0, 0.0});
  EXPECT_EQ(g.theta, 1.0);
}

// Closed-form call with continuous dividend yield q, used as the jump-free reference; sigma and T
// must be positive because d1 divides by them.
double bs_call(double S, double K, double T, double r, double q, double sigma) {
  const double d1 = (std::log(S / K) + (r - q + sigma * sigma / 2) * T) / (sigma * std::sqrt(T));
  const double d2 = d1 - sigma * std::sqrt(T);
  // Writing the normal distribution through erfc keeps relative accuracy in the far lower tail,
  // where 1 + erf would cancel.
  auto N = [](double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); };
  return S * std::exp(-q * T) * N(d1) - K * std::exp(-r * T) * N(d2);
}

TEST(FarField, CopyOrJumpFreeCrankNicolsonLines) {
  // Zero intensity removes the jumps from the equation, so Black-Scholes applies; the density
  // still widens the grid.
  JumpDiffusionProblem pb = merton_problem(0.0, 0.0, 0.01);
  LogPriceGrid g;
  JumpReach reach;
  const int N = 600;
  ASSERT_EQ(initgrid_1Dbis(N, &g, &reach, pb), 0);
  std::vector<double> P(N), out(N, -1.0);
  // The starting values are the payoff of a call struck at 100, sampled at the nodes.
  for (int i = 0; i < N; ++i) P[i] = std::fmax(std::exp(g.xmin + i * g.dx) - 100.0, 0.0);
  GridAndParams gp{g, pb.params};
  ASSERT_EQ(set_boundaryAA(0, reach, P.data(), out.data(), gp), 0);
  EXPECT_EQ(out, P);

  // Reach chosen so that the upper line starts near the money and the lower
  // one ends below it: the solution there is a Black-Scholes call.
  JumpReach r{N / 2 - 40, N / 2 + 10, 0};
  // The reach is 260 and 310, spots of about 75 and 108. Flag 1 computes the outer values with a
  // jump-free step, whereas flag 0 copied them.
  ASSERT_EQ(set_boundaryAA(1, r, P.data(), out.data(), gp), 0);
  auto s = [&](int i) { return std::exp(g.xmin + i * g.dx); };
  const double ref = bs_call(s(r.above), 100.0, 1.0, 0.05, 0.02, 0.2);
  EXPECT_NEAR(out[r.above], ref, 5e-3 * ref);
  EXPECT_NEAR(out[0], P[0], 1e-12);
  // The inner nodes are written as zero, not skipped: out still held the payoff from the copy,
  // which is positive just below node 310.
  for (int i = r.below; i < r.above; ++i) EXPECT_EQ(out[i], 0.0);
  // Straight lines in the spot on both sides.
  const double slope = (out[N - 1] - out[r.above]) / (std::exp(g.xmax) - s(r.above));
  for (int i = r.above + 1; i < N - 1; i += 37)
    EXPECT_NEAR(out[i], out[r.above] + slope * (s(i) - s(r.above)),
                1e-9 * std::fabs(out[i]) + 1e-9);
  // The lower line is anchored at nodes 0 and r.below but stored only up to r.below - 1, so the
  // last check extends it by one node to meet the closed form there.
  const double low_slope = (out[r.below - 1] - out[0]) / (s(r.below - 1) - s(0));
  for (int i = 1; i < r.below - 1; i += 29)
    EXPECT_NEAR(out[i], out[0] + low_slope * (s(i) - s(0)), 1e-9);
  EXPECT_NEAR(low_slope * (s(r.below) - s(0)) + out[0],
              bs_call(s(r.below), 100.0, 1.0, 0.05, 0.02, 0.2), 5e-3 * 10);
}

}  // namespace
