#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/tree_hw2d.h"
#include "common/math/rates/tree_lrs1d.h"
#include "tests/common/math/rates/rates_reference.h"

namespace {

double prob(const TreeHW2D &tr, int r, int c) { return tr.probas->array[3 * r + c]; }

KovaMat *unit_values(const TreeHW2D &tr, int n) {
  return kova_mat_create_from_scalar(tr.jmax_x->array[n] - tr.jmin_x->array[n] + 1,
                                     tr.jmax_y->array[n] - tr.jmin_y->array[n] + 1, 1.0);
}

// Call at T on the bond maturing at S on a two-factor tree of nS steps.
double tree_hw2d_zbc(const ZCMarketData &zc, const double *params, double S, double K, int nT,
                     int nS) {
  TreeHW2D tr;
  EXPECT_EQ(SetTimegridHW2D(&tr, nS, S), 0);
  EXPECT_EQ(SetTreeHW2D(&tr, params, &zc), 0);
  KovaMat *v = unit_values(tr, nS), *w = kova_mat_new();
  EXPECT_EQ(BackwardIterationHW2D(&tr, params, &zc, w, v, nS, nT), 0);
  for (int k = 0; k < v->mn; k++) v->array[k] = std::fmax(v->array[k] - K, 0.0);
  EXPECT_EQ(BackwardIterationHW2D(&tr, params, &zc, w, v, nT, 0), 0);
  const double price = v->array[0];
  kova_mat_free(&v);
  kova_mat_free(&w);
  DeleteTreeHW2D(&tr);
  return price;
}

}  // namespace

TEST(TwoFactorHullWhiteTree, JointProbabilities) {
  TreeHW2D tr;
  ASSERT_EQ(BuildProbasMatrixHW2D(&tr, 0.0, 0.0, 0.36), 0);
  const double want[3][3] = {{1.0 / 36 + 0.05, 1.0 / 9 - 0.04, 1.0 / 36 - 0.01},
                             {1.0 / 9 - 0.04, 4.0 / 9 + 0.08, 1.0 / 9 - 0.04},
                             {1.0 / 36 - 0.01, 1.0 / 9 - 0.04, 1.0 / 36 + 0.05}};
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) EXPECT_NEAR(prob(tr, r, c), want[r][c], 1e-15) << r << c;
  // The bound on eps takes over: eps = 1/144, (x down, y middle) and (x down,
  // y up) vanish.
  ASSERT_EQ(BuildProbasMatrixHW2D(&tr, 0.0, 0.5, 0.5), 0);
  EXPECT_NEAR(prob(tr, 0, 1), 0.0, 1e-16);
  EXPECT_NEAR(prob(tr, 0, 2), 0.0, 1e-16);
  EXPECT_NEAR(prob(tr, 0, 0), 1.0 / 24 / 6 + 5.0 / 144, 1e-15);
  // Any offsets and correlations: probabilities non-negative, marginals the
  // one-factor laws, covariance rho-shifted by 12 eps / (dx dy) units.
  for (double ex : {-0.5, -0.1, 0.0, 0.3, 0.5})
    for (double ey : {-0.5, 0.0, 0.2, 0.5})
      for (double rho : {-0.9, -0.2, 0.0, 0.4, 1.0}) {
        BuildProbasMatrixHW2D(&tr, ey, ex, rho);
        const double px[3] = {ProbaDownHW2D(ex), ProbaMiddleHW2D(ex), ProbaUpHW2D(ex)};
        const double py[3] = {ProbaDownHW2D(ey), ProbaMiddleHW2D(ey), ProbaUpHW2D(ey)};
        for (int r = 0; r < 3; r++) {
          double row = 0.0, col = 0.0;
          for (int c = 0; c < 3; c++) {
            EXPECT_GE(prob(tr, r, c), -1e-16);
            row += prob(tr, r, c);
            col += prob(tr, c, r);
          }
          EXPECT_NEAR(row, px[r], 1e-15);
          EXPECT_NEAR(col, py[r], 1e-15);
        }
      }
  DeleteTreeHW2D(&tr);
  EXPECT_EQ(tr.probas, nullptr);
}

TEST(TwoFactorHullWhiteTree, GridIndexAndRefusals) {
  TreeHW2D tr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(indiceTimeHW2D(&tr, 1.0), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
  ASSERT_EQ(SetTimegridHW2D(&tr, 4, 2.0), 0);
  const struct {
    double s;
    int k;
  } cases[] = {{-0.1, -1}, {0, 0}, {0.7, 1}, {1.0, 2}, {1.99, 3}, {2.0, 4}, {2.7, 4}};
  for (const auto &c : cases) EXPECT_EQ(indiceTimeHW2D(&tr, c.s), c.k) << c.s;
  ASSERT_EQ(SetTimegridHW2D_Cap(&tr, 2, 1.0, 2.0, 0.5), 0);
  EXPECT_EQ(tr.N, 8);
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.04);
  const double bad_rho[5] = {0.1, 0.01, 0.01, 0.5, 1.5}, bad_vol[5] = {0.1, -0.01, 0.01, 0.5, 0.0},
               bad_speed[5] = {NAN, 0.01, 0.01, 0.5, 0.0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetTreeHW2D(&tr, bad_rho, &zc), COMPUTATION_FAILED);
  EXPECT_EQ(SetTreeHW2D(&tr, bad_vol, &zc), COMPUTATION_FAILED);
  EXPECT_EQ(SetTreeHW2D(&tr, bad_speed, &zc), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  // Equal speeds are a model like any other for the tree.
  const double same_speed[5] = {0.1, 0.01, 0.01, 0.1, 0.0};
  EXPECT_EQ(SetTreeHW2D(&tr, same_speed, &zc), 0);
  KovaMat *v = unit_values(tr, tr.N), *w = kova_mat_new();
  ASSERT_EQ(BackwardIterationHW2D(&tr, same_speed, &zc, w, v, tr.N, 0), 0);
  EXPECT_NEAR(v->array[0], BondPrice(&zc, tr.t->array[tr.N]), 1e-13);
  kova_mat_free(&v);
  kova_mat_free(&w);
  EXPECT_EQ(DeleteTreeHW2D(&tr), 1);
  EXPECT_EQ(tr.t, nullptr);
}

TEST(TwoFactorHullWhiteTree, RepricesBondsOnTheDefaultCurve) {
  std::string path = std::string(QUORVEL_SOURCE_DIR) + "/data/initialyield.dat";
  ZCMarketData zc;
  zc.filename = path.data();
  ASSERT_EQ(ReadMarketData(&zc), 0);
  TreeHW2D tr;
  SetTimegridHW2D_Cap(&tr, 4, 0.6, 5.6, 1.0);
  const double params[5] = {0.1, 0.01, 0.008, 0.5, -0.3};
  ASSERT_EQ(SetTreeHW2D(&tr, params, &zc), 0);
  for (int f = 0; f < 4; f++) {
    EXPECT_EQ(tr.jmin_x->array[1], -1);
    EXPECT_EQ(tr.jmax_y->array[1], 1);
  }
  for (int n : {1, 2, 7, tr.N}) {
    KovaMat *v = unit_values(tr, n), *w = kova_mat_new();
    ASSERT_EQ(BackwardIterationHW2D(&tr, params, &zc, w, v, n, 0), 0);
    ASSERT_EQ(v->mn, 1);
    EXPECT_NEAR(v->array[0], BondPrice(&zc, tr.t->array[n]), 1e-13) << n;
    EXPECT_EQ(w->array[0], v->array[0]);
    kova_mat_free(&v);
    kova_mat_free(&w);
  }
  DeleteTreeHW2D(&tr);
  DeleteZCMarketData(&zc);
}

// Independent check: the two-factor model is Gaussian with r = phi + x1 + x2,
// x1 = x (speed a, volatility sigma_x) and x2 = -y / (b - a) (speed b,
// volatility sigma_u / (b - a), correlation -rho_xy), so the bond option has
// the two-factor Gaussian closed form.
TEST(TwoFactorHullWhiteTree, BondOptionConvergesToTwoFactorClosedForm) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.05);
  const double a = 0.1, sr = 0.01, su = 0.008, b = 0.6, rho = -0.4;
  const double params[5] = {a, sr, su, b, rho};
  const double c = 1.0 / (b - a);
  const double sx = std::sqrt(sr * sr + su * su * c * c + 2 * rho * sr * su * c);
  const double rxy = (su * c + rho * sr) / sx;
  const double T = 1.0, S = 3.0, PT = BondPrice(&zc, T), PS = BondPrice(&zc, S), K = PS / PT;
  const double ref =
      rates_ref_gaussian_zbc(PT, PS, K, rates_ref_g2_sp(a, sx, b, su * c, -rxy, T, S));
  double previous = 1.0;
  for (int nT : {5, 20, 40}) {
    const double err = std::fabs(tree_hw2d_zbc(zc, params, S, K, nT, 3 * nT) - ref);
    EXPECT_LT(err, previous) << nT;
    previous = err;
  }
  EXPECT_LT(previous, 5e-3 * ref);
}

// One step of the tree from a node near the centre has the model's
// conditional law, discount included, to second order: with y = r - alpha,
// I the integral of y over the step and kappa = (e^{-b dt} - e^{-a dt}) /
// (a - b), the roll-back of f(u', y') divided by that of 1 is
// E[e^{-I} f] / E[e^{-I}] = E[f] under the law moved by -Cov(., I): means
// e^{-b dt} u - Cov(u', I) and e^{-a dt} y + kappa u - Cov(y', I), and the
// variances and covariance of the noises over the step (closed forms
// below). At any correlation (rho 0.6 with a low rate volatility, where r
// and u are almost perfectly correlated over a step; speeds 0.101 and 0.1,
// where the factors x = y + u / (b - a) and u are) and on a grid with
// unequal steps.
TEST(TwoFactorHullWhiteTree, OneStepHasTheModelsConditionalMoments) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.03);
  const double cases[][5] = {{1.0, 0.002, 0.0145, 0.1, 0.6},
                             {0.2, 0.01, 0.02, 0.7, -0.3},
                             {0.101, 0.01, 0.0145, 0.1, 0.6}};
  for (const double *params : cases) {
    const double a = params[0], s = params[1], e = params[2], b = params[3], rho = params[4];
    TreeHW2D tr;
    const double dates[] = {0.8, 1.3};
    ASSERT_EQ(SetTimegridHW2D_Dates(&tr, 12, 2.0, dates, 2), 0);
    ASSERT_EQ(SetTreeHW2D(&tr, params, &zc), 0);
    for (int k : {0, 2, 5, 7, 11}) {
      const double dt = tr.t->array[k + 1] - tr.t->array[k];
      NodesHW2D now, next;
      ASSERT_EQ(NodesOfStepHW2D(&tr, params, k, &now), 0);
      ASSERT_EQ(NodesOfStepHW2D(&tr, params, k + 1, &next), 0);
      // f(u', y') for f = 1, u', y', u'^2, y'^2, u'y'.
      double moment[6][64];
      for (int f = 0; f < 6; f++) {
        KovaMat *v = kova_mat_create(next.rows(), next.cols()), *w = kova_mat_new();
        for (int i = next.imin; i <= next.imax; i++)
          for (int j = next.jmin; j <= next.jmax; j++) {
            const double u = next.u(j), y = next.y(i, j);
            const double m[6] = {1.0, u, y, u * u, y * y, u * y};
            v->array[(i - next.imin) * next.cols() + (j - next.jmin)] = m[f];
          }
        ASSERT_EQ(BackwardIterationHW2D(&tr, params, &zc, w, v, k + 1, k), 0);
        int n = 0;
        for (int i = std::max(now.imin, -1); i <= std::min(now.imax, 1); i++)
          for (int j = std::max(now.jmin, -1); j <= std::min(now.jmax, 1); j++)
            moment[f][n++] = v->array[(i - now.imin) * now.cols() + (j - now.jmin)];
        kova_mat_free(&v);
        kova_mat_free(&w);
      }
      auto g = [dt](double kk) { return -std::expm1(-kk * dt) / kk; };
      const double d = a - b, kappa = (std::exp(-b * dt) - std::exp(-a * dt)) / d;
      const double vu = e * e * g(2 * b);
      const double vuy = rho * s * e * g(a + b) + e * e / d * (g(2 * b) - g(a + b));
      const double vy = s * s * g(2 * a) + 2 * rho * s * e / d * (g(a + b) - g(2 * a)) +
                        e * e / (d * d) * (g(2 * b) - 2 * g(a + b) + g(2 * a));
      // With B_k(w) = (1 - e^{-k w}) / k and K = (B_b - B_a) / (a - b), the
      // integrals over the step of the kernels' products.
      const double bBa = (g(b) - g(a + b)) / a, aBa = (g(a) - g(2 * a)) / a;
      const double bK = ((g(b) - g(2 * b)) / b - bBa) / d;
      const double aK = ((g(a) - g(a + b)) / b - aBa) / d;
      const double kBa = (bBa - aBa) / d, K = (g(b) - g(a)) / d;
      const double uI = rho * s * e * bBa + e * e * bK;
      const double yI = s * s * aBa + rho * s * e * (aK + kBa) + e * e * K * K / 2;
      int n = 0;
      for (int i = std::max(now.imin, -1); i <= std::min(now.imax, 1); i++)
        for (int j = std::max(now.jmin, -1); j <= std::min(now.jmax, 1); j++, n++) {
          const double one = moment[0][n];
          const double eu = moment[1][n] / one, ey = moment[2][n] / one;
          const double u = now.u(j), y = now.y(i, j);
          EXPECT_NEAR(eu, std::exp(-b * dt) * u - uI, 1e-13)
              << a << " " << k << " " << i << " " << j;
          EXPECT_NEAR(ey, std::exp(-a * dt) * y + kappa * u - yI, 1e-13)
              << a << " " << k << " " << i;
          EXPECT_NEAR(moment[3][n] / one - eu * eu, vu, 1e-8 * vu) << a << " " << k;
          EXPECT_NEAR(moment[4][n] / one - ey * ey, vy, 1e-8 * vy) << a << " " << k;
          EXPECT_NEAR(moment[5][n] / one - eu * ey, vuy, 1e-8 * std::sqrt(vu * vy))
              << a << " " << k;
        }
    }
    DeleteTreeHW2D(&tr);
  }
}

// The grid with dates: each date on it, equal steps between two dates in
// proportion to the span, at least one.
TEST(TwoFactorHullWhiteTree, GridHoldsItsDates) {
  TreeHW2D tr;
  const double dates[] = {2.5, 2.0, 6.5, 0.0, 2.0 + 1e-12, 7.0, 9.0, -1.0};
  ASSERT_EQ(SetTimegridHW2D_Dates(&tr, 100, 7.0, dates, 8), 0);
  // 0..2: 29 steps, 2..2.5: 7, 2.5..6.5: 57, 6.5..7: 7.
  EXPECT_EQ(tr.N, 100);
  const double *t = tr.t->array;
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(t[29], 2.0);
  EXPECT_EQ(t[36], 2.5);
  EXPECT_EQ(t[93], 6.5);
  EXPECT_EQ(t[100], 7.0);
  EXPECT_NEAR(t[101] - t[100], 0.5 / 7, 1e-15);
  EXPECT_NEAR(t[15] - t[14], 2.0 / 29, 1e-15);
  EXPECT_EQ(indiceTimeHW2D(&tr, 2.5), 36);
  // A short span keeps one step.
  const double close[] = {1.0, 1.001};
  ASSERT_EQ(SetTimegridHW2D_Dates(&tr, 10, 2.0, close, 2), 0);
  EXPECT_EQ(tr.N, 11);
  EXPECT_EQ(tr.t->array[5], 1.0);
  EXPECT_EQ(tr.t->array[6], 1.001);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetTimegridHW2D_Dates(&tr, 0, 2.0, close, 2), STEP_NUMBER_TOO_SMALL);
  EXPECT_EQ(SetTimegridHW2D_Dates(&tr, 10, 0.0, close, 2), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(tr.t, nullptr);
  DeleteTreeHW2D(&tr);
}

TEST(LrsTree, TransformAndSlotLayout) {
  const double params[4] = {0.1, 1.0, 0.02, 1.224744871};
  EXPECT_DOUBLE_EQ(r_to_y(params, 0.05), 10 * std::log(0.05));
  EXPECT_NEAR(y_to_r(params, r_to_y(params, 0.05)), 0.05, 1e-15);
  const double half[4] = {0.2, 0.5, 0.02, 1.3};
  EXPECT_DOUBLE_EQ(r_to_y(half, 0.04), 0.2 / 0.1);
  EXPECT_NEAR(y_to_r(half, 2.0), 0.04, 1e-15);
  EXPECT_EQ(y_to_r(half, -1.0), 0.0);

  const int slots[7] = {1, 2, 3, 3, 3, 2, 1};
  const int first[7] = {0, 1, 3, 6, 9, 12, 14};
  int total = 0;
  for (int j = 0; j <= 6; j++) {
    EXPECT_EQ(number_phi_in_box(3, j), slots[j]) << j;
    for (int k = 0; k < slots[j]; k++) EXPECT_EQ(index_tree(3, j, k), first[j] + k) << j << k;
    total += slots[j];
  }
  EXPECT_EQ(total, 6 * 3 - 3);
  for (int j = 0; j <= 2; j++) EXPECT_EQ(number_phi_in_box(1, j), 1);
}

TEST(LrsTree, ProbabilitiesAndDrift) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.05);
  const double params[4] = {0.1, 1.0, 0.02, std::sqrt(1.5)};
  KovaVect *p = kova_vect_create(3);
  const double t = 0.5, y = r_to_y(params, 0.04);
  // The drift is linear in phi with slope 1 / (sigma r^rho): cancel it.
  const double m0 = mean(&zc, params, t, y, 0.0);
  const double phi0 = -m0 * 0.1 * 0.04;
  EXPECT_NEAR(mean(&zc, params, t, y, phi0), 0.0, 1e-9);
  // The branches take the curve's slope over the step (here 0.01): on a
  // flat curve both slopes are rounding.
  probabilities(params, &zc, p, t, y, phi0, params[3], 0.1);
  for (int b = 0; b < 3; b++) EXPECT_NEAR(p->array[b], 1.0 / 3, 1e-7);
  // Flat curve, rho = 1: m = kappa (f - r) / (sigma r) - sigma / 2 at phi 0
  // (here 0), up to the rounding of the second difference of log P.
  EXPECT_NEAR(m0, 0.02 * (0.05 - 0.04) / (0.1 * 0.04) - 0.05, 3e-3);
  // A drift so negative that pu falls below 1e-10: pu takes pm's value.
  const double pu = probabilities(params, &zc, p, t, y, -10.0, params[3], 0.1);
  EXPECT_DOUBLE_EQ(pu, 1.0 / 3);
  EXPECT_NEAR(p->array[2], 1.0 - 2.0 / 3, 1e-15);
  kova_vect_free(&p);
}

TEST(LrsTree, PathVariable) {
  ZCMarketData zc;
  SetInitYieldCurve(0, &zc, 0.05);
  TreeLRS1D tr;
  EXPECT_EQ(SetTimegridLRS1D(&tr, 4, 0.7, 2.0), 1);
  EXPECT_EQ(SetTimegridCapLRS1D(&tr, 2, 0.6, 1.0, 2.0, 0.5), 2);
  EXPECT_EQ(tr.N, 8);
  EXPECT_DOUBLE_EQ(tr.t->array[2], 0.6);
  EXPECT_EQ(SetTimegridZCbondLRS1D(&tr, 10, 0.55, 0.8, 1.0), 6);
  EXPECT_DOUBLE_EQ(tr.t->array[6], 0.55);
  EXPECT_DOUBLE_EQ(tr.t->array[8], 0.8);
  const int N = 30;
  SetTimegridLRS1D(&tr, N, 0.0, 3.0);
  const double sigma = 0.1, kappa = 0.2, dt = 0.1;
  // rho = 1: after the first step every node carries sigma^2 r0^2 t[1].
  const double p1[4] = {sigma, 1.0, kappa, 1.3};
  ASSERT_EQ(SetTreeLRS1D(&tr, p1, &zc), 0);
  ASSERT_EQ(tr.phi->size, N * N);
  const double r0 = 0.05;
  for (int j = 0; j <= 2; j++)
    EXPECT_NEAR(phi_value(&tr, 1, j, 0), sigma * sigma * r0 * r0 * dt, 1e-15);
  // rho = 0: the rate does not enter phi, which follows one recursion on
  // every node, phi' = phi (1 - 2 kappa dt) + sigma^2 dt.
  const double p0[4] = {sigma, 0.0, kappa, 1.3};
  ASSERT_EQ(SetTreeLRS1D(&tr, p0, &zc), 0);
  double phi = 0.0;
  for (int M = 0; M < N; M++) {
    phi = phi * (1 - 2 * kappa * dt) + sigma * sigma * dt;
    for (int O = 0; O <= 2 * M; O++)
      EXPECT_NEAR(tr.phi->array[M * M + O], phi, 1e-14) << M << " " << O;
  }
  testing::internal::CaptureStdout();
  const double no_lambda[4] = {sigma, 1.0, kappa, 1.0};
  EXPECT_EQ(SetTreeLRS1D(&tr, no_lambda, &zc), COMPUTATION_FAILED);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(indiceTimeLRS1D(&tr, 0.15), 2);
  EXPECT_EQ(DeleteTreeLRS1D(&tr), 1);
  EXPECT_EQ(tr.phi, nullptr);
}

TEST(LrsTree, InterpolationInPhi) {
  // A hand-made tree of 3 steps: blocks of steps 0, 1, 2 at 0, 1, 4.
  TreeLRS1D tr;
  const double phi[9] = {0.01, 0.1, 0.2, 0.3, 1.0, 1.0 + 1e-8, 2.0, 3.0, 3.0};
  tr.N = 3;
  tr.phi = kova_vect_create_from_ptr(9, phi);
  auto q = [](double x) { return 1.0 + 2.0 * x - 0.5 * x * x; };
  // Step 2, node 2: slots from parents 0, 1, 2 of step 1 (phi 0.1, 0.2, 0.3).
  std::vector<double> v(9, 0.0);
  for (int k = 0; k < 3; k++) v[index_tree(2, 2, k)] = q(phi[1 + k]);
  KovaVect V = kova_vect_wrap_array(v.data(), 9);
  EXPECT_NEAR(Interpolation(&tr, 2, 2, &V, 0.25), q(0.25), 1e-14);
  EXPECT_NEAR(Interpolation(&tr, 2, 2, &V, 0.5), q(0.5), 1e-13);  // extrapolated
  EXPECT_NEAR(MeanPrice(&tr, 2, 2, &V), (q(0.1) + q(0.2) + q(0.3)) / 3, 1e-15);
  // Step 2, node 1: two slots (0.1, 0.2), a straight line.
  v[1] = 5.0;
  v[2] = 7.0;
  EXPECT_NEAR(Interpolation(&tr, 2, 1, &V, 0.15), 6.0, 1e-14);
  EXPECT_NEAR(Interpolation(&tr, 2, 1, &V, 0.3), 9.0, 1e-14);
  // Step 3, node 1: two slots whose phi differ by 1e-8 give the first price.
  std::vector<double> w(15, 0.0);
  w[1] = 4.0;
  w[2] = 8.0;
  KovaVect W = kova_vect_wrap_array(w.data(), 15);
  EXPECT_EQ(Interpolation(&tr, 3, 1, &W, 1.5), 4.0);
  // Step 3, node 4: slots 2, 3, 3 (two equal values): the line through the
  // first two.
  w[9] = 1.0;
  w[10] = 2.0;
  w[11] = 50.0;
  EXPECT_NEAR(Interpolation(&tr, 3, 4, &W, 2.5), 1.5, 1e-14);
  // End nodes and step 1: the single price.
  w[0] = 3.0;
  w[14] = 9.0;
  EXPECT_EQ(Interpolation(&tr, 3, 0, &W, 7.0), 3.0);
  EXPECT_EQ(Interpolation(&tr, 3, 6, &W, 7.0), 9.0);
  EXPECT_EQ(MeanPrice(&tr, 3, 6, &W), 9.0);
  EXPECT_EQ(Interpolation(&tr, 1, 1, &V, 7.0), v[1]);
  EXPECT_TRUE(std::isnan(Interpolation(&tr, 3, 7, &W, 0.0)));
  DeleteTreeLRS1D(&tr);
}
