// Records of the CDO library: polynomials, step functions, grids,
// companies and their recovery models, the portfolio, expected tranche
// losses and the tranche legs (against closed forms of a flat intensity).
#include "common/math/cdo/cdo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kova/kova_rand.h"

namespace {

struct SfDeleter {
  step_fun *f;
  ~SfDeleter() { free_step_fun(&f); }
};

TEST(CdoPolynomial, HornerAndDerivative) {
  const double c[] = {1.0, 2.0, -0.5};
  struct Case {
    int n;
    double x, value, derivative;
  } cases[] = {
      {2, 3.0, 21.0, 13.0},                        // 3 + 18, 1 + 12
      {0, 3.0, 0.0, 0.0},                          // empty polynomial
      {1, -2.0, -2.0, 1.0},                        // c0 x
      {3, 2.0, 2.0 + 8.0 - 4.0, 1.0 + 8.0 - 6.0},  // with a cubic term
  };
  for (const Case &k : cases) {
    EXPECT_DOUBLE_EQ(evaluate_poly(k.n, c, k.x), k.value) << k.n;
    EXPECT_DOUBLE_EQ(evaluate_dpoly(k.n, c, k.x), k.derivative) << k.n;
  }
}

TEST(CdoStepFunction, ConstantIntensityIntegratesToLinearPiece) {
  const double x[] = {0.0, 5.0}, y[] = {0.02, 0.02};
  SfDeleter f{init_constant_sf(1, x, y)};
  SfDeleter F{integrate_sf(f.f)};
  ASSERT_NE(F.f, nullptr);
  ASSERT_EQ(F.f->size, 1);
  const sf_piece &P = F.f->pieces[0];
  EXPECT_EQ(P.y0, 0.0);
  EXPECT_EQ(P.degree, 1);
  EXPECT_DOUBLE_EQ(P.coeffs[0], 0.02);
  EXPECT_DOUBLE_EQ(P.y1, 0.1);
  EXPECT_DOUBLE_EQ(compute_sf(F.f, 2.5), 0.05);
  EXPECT_DOUBLE_EQ(inverse_sf(F.f, 0.05), 2.5);
  EXPECT_DOUBLE_EQ(compute_sf(f.f, 4.0), 0.02);
}

TEST(CdoStepFunction, TwoPiecesRunningIntegral) {
  const double x[] = {0.0, 1.0, 3.0}, y[] = {0.01, 0.03, 0.03};
  SfDeleter f{init_constant_sf(2, x, y)};
  SfDeleter F{integrate_sf(f.f)};
  EXPECT_DOUBLE_EQ(F.f->pieces[0].y1, 0.01);
  EXPECT_DOUBLE_EQ(F.f->pieces[1].y0, 0.01);
  EXPECT_DOUBLE_EQ(F.f->pieces[1].y1, 0.07);
  EXPECT_DOUBLE_EQ(compute_sf(F.f, 2.0), 0.04);
  // Round trips through both pieces and the shared boundary.
  for (double t : {0.0, 0.4, 1.0, 1.7, 3.0})
    EXPECT_NEAR(inverse_sf(F.f, compute_sf(F.f, t)), t, 1e-12) << t;
}

// Integral of the continuous piecewise-linear f through (0,1), (1,2), (2,4):
// F(x) = x + x^2/2 on [0,1], then 1.5 + 2u + u^2 with u = x - 1. Quadratic
// pieces are inverted by Newton's method.
TEST(CdoStepFunction, QuadraticPiecesAgainstClosedForm) {
  const double x[] = {0.0, 1.0, 2.0}, y[] = {1.0, 2.0, 4.0};
  SfDeleter f{init_cont_linear_sf(2, x, y)};
  EXPECT_DOUBLE_EQ(compute_sf(f.f, 1.5), 3.0);
  SfDeleter F{integrate_sf(f.f)};
  ASSERT_EQ(F.f->pieces[1].degree, 2);
  auto exact = [](double t) {
    return t <= 1.0 ? t + 0.5 * t * t : 1.5 + 2.0 * (t - 1.0) + (t - 1.0) * (t - 1.0);
  };
  for (double t : {0.0, 0.3, 1.0, 1.25, 1.9, 2.0}) {
    EXPECT_NEAR(compute_sf(F.f, t), exact(t), 1e-14) << t;
    EXPECT_NEAR(inverse_sf(F.f, exact(t)), t, 1e-7) << t;
  }
  // A deep copy survives its original.
  step_fun *copy = copy_sf(F.f);
  free_step_fun(&F.f);
  EXPECT_EQ(F.f, nullptr);
  EXPECT_NEAR(compute_sf(copy, 1.25), exact(1.25), 1e-14);
  free_step_fun(&copy);
  free_step_fun(&copy);  // a null pointer is allowed
}

TEST(CdoStepFunction, OutsideEveryPieceReportsAndGivesNaN) {
  const double x[] = {0.0, 5.0}, y[] = {0.02, 0.02};
  SfDeleter f{init_constant_sf(1, x, y)};
  SfDeleter F{integrate_sf(f.f)};
  struct Case {
    bool inverse;
    double arg;
    const char *message;
  } cases[] = {
      {false, 6.0, "ERROR: 6,0,5\n"},        {false, -1.0, "ERROR: -1,0,5\n"},
      {false, NAN, "ERROR: nan,0,5\n"},      {true, 0.2, "ERROR: 0.2,0,0.1\n"},
      {true, -0.01, "ERROR: -0.01,0,0.1\n"},
  };
  for (const Case &k : cases) {
    testing::internal::CaptureStdout();
    const double v = k.inverse ? inverse_sf(F.f, k.arg) : compute_sf(F.f, k.arg);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.message);
    EXPECT_TRUE(std::isnan(v));
  }
  // A flat piece of the integral (zero intensity) inverts to its left end.
  const double x2[] = {0.0, 1.0, 2.0}, y2[] = {0.0, 0.5, 0.5};
  SfDeleter g{init_constant_sf(2, x2, y2)};
  SfDeleter G{integrate_sf(g.f)};
  EXPECT_EQ(inverse_sf(G.f, 0.0), 0.0);
  EXPECT_EQ(init_constant_sf(0, x2, y2), nullptr);
}

TEST(CdoGrid, PaymentDatesAndRefinement) {
  const double dates[] = {0.25, 0.5, 0.75, 1.0};
  loss_grid *g = init_grid_cdo(4, dates);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(g->delta[i], 0.25) << i;
  loss_grid *f = init_fine_grid(g, 2);
  ASSERT_EQ(f->size, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(f->data[i], 0.25 + 0.125 * i) << i;
    EXPECT_DOUBLE_EQ(f->delta[i], 0.125) << i;
  }
  // Payment dates are copied, not accumulated.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->data[2 * i], dates[i]);
  loss_grid *c = init_fine_grid(g, 1);
  ASSERT_EQ(c->size, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c->data[i], g->data[i]);
    EXPECT_EQ(c->delta[i], g->delta[i]);
  }
  EXPECT_EQ(init_fine_grid(g, 0), nullptr);
  free_grid(c);
  free_grid(f);
  free_grid(g);

  loss_grid *one = init_grid_cdo(1, dates);
  EXPECT_EQ(one->delta[0], 0.0);
  free_grid(one);
  EXPECT_EQ(init_grid_cdo(0, dates), nullptr);
}

TEST(CdoGrid, HomogeneousGrid) {
  loss_grid *g = init_hom_grid(0.0, 1.0, 0.25);
  ASSERT_EQ(g->size, 5);  // ceil(4.125)
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(g->data[i], 0.25 * i);
    EXPECT_EQ(g->delta[i], 0.25);
  }
  testing::internal::CaptureStdout();
  print_grid(g);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Size:  5\nData:  0\t0.25\t0.5\t0.75\t1\t\nDelta: 0.25\t0.25\t0.25\t0.25\t0.25\t\n");
  free_grid(g);
  free_grid(nullptr);
  // Steps from which no grid can be built.
  for (double h : {0.0, -0.1, double(NAN), double(INFINITY)})
    EXPECT_EQ(init_hom_grid(0.0, 1.0, h), nullptr) << h;
  EXPECT_EQ(init_hom_grid(0.0, 1e12, 1e-6), nullptr);  // more points than an int holds
  EXPECT_EQ(init_hom_grid(2.0, 0.0, 0.25), nullptr);   // no point
}

// Each recovery model's transform against the sample mean of its sampler:
// E[exp(i u (1 - delta))] within 4 standard errors, and the exact values.
TEST(CdoRecovery, TransformMatchesSampler) {
  ASSERT_EQ(kova_rand_init(0, 1, 1), 0);
  const double x[] = {0.0, 5.0}, lam[] = {0.01, 0.01};
  company *cs[] = {init_company_cov_cst(1, x, lam, 1.0, 0.4),
                   init_company_cov_unif(1, x, lam, 1.0, 0.2, 0.6),
                   init_company_cov_gauss(1, x, lam, 1.0, 0.4, 0.1)};
  const double means[] = {0.4, 0.4, 0.4};
  const int n = 20000;
  for (int m = 0; m < 3; ++m) {
    company *c = cs[m];
    EXPECT_DOUBLE_EQ(c->mean_delta, means[m]);
    for (double u : {0.7, 3.0}) {
      double sr = 0, si = 0, sr2 = 0, si2 = 0;
      for (int k = 0; k < n; ++k) {
        const double d = c->generate_delta(c->delta_params);
        const double re = std::cos(u * (1 - d)), im = std::sin(u * (1 - d));
        sr += re, si += im, sr2 += re * re, si2 += im * im;
      }
      const double mr = sr / n, mi = si / n;
      const double er = std::sqrt(std::fmax(sr2 / n - mr * mr, 0.0) / n) + 1e-12;
      const double ei = std::sqrt(std::fmax(si2 / n - mi * mi, 0.0) / n) + 1e-12;
      const dcomplex phi = c->phi_recov(c->delta_params, u);
      EXPECT_NEAR(phi.r, mr, 4 * er) << m << " u " << u;
      EXPECT_NEAR(phi.i, mi, 4 * ei) << m << " u " << u;
    }
  }
  // Uniform: exactly 1 at u = 0, and the closed form (sin(u b') - sin(u a')) /
  // (u (b - a)) for the real part, a' = 1 - b, b' = 1 - a.
  const dcomplex one = cs[1]->phi_recov(cs[1]->delta_params, 0.0);
  EXPECT_EQ(one.r, 1.0);
  EXPECT_EQ(one.i, 0.0);
  const dcomplex p = cs[1]->phi_recov(cs[1]->delta_params, 2.0);
  EXPECT_NEAR(p.r, (std::sin(2.0 * 0.8) - std::sin(2.0 * 0.4)) / (2.0 * 0.4), 1e-15);
  const dcomplex g = cs[2]->phi_recov(cs[2]->delta_params, 2.0);
  EXPECT_NEAR(std::hypot(g.r, g.i), std::exp(-0.5 * 0.04), 1e-15);
  for (company *c : cs) free_company(c);
}

CDO *two_name_cdo() {
  const double x[] = {0.0, 2.0}, l1[] = {0.01, 0.01}, l2[] = {0.03, 0.03};
  company **cs = new company *[2];
  cs[0] = init_company_cov_cst(1, x, l1, 2.0, 0.3);
  cs[1] = init_company_cov_unif(1, x, l2, 4.0, 0.4, 0.6);
  const double dates[] = {0.5, 1.0, 1.5, 2.0}, K[] = {0.0, 1.0, 3.0};
  return init_CDO(2, cs, 4, dates, 3, K);
}

TEST(CdoPortfolio, HomogenizedCopyIsIndependent) {
  CDO *cdo = two_name_cdo();
  ASSERT_NE(cdo, nullptr);
  CDO *h = homogenize_CDO(cdo);
  free_cdo(&cdo);
  EXPECT_EQ(cdo, nullptr);
  ASSERT_EQ(h->n_companies, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(h->companies[i]->nominal, 3.0);
    EXPECT_DOUBLE_EQ(h->companies[i]->mean_delta, 0.4);
    EXPECT_EQ(h->companies[i]->generate_delta(h->companies[i]->delta_params), 0.4);
  }
  // Each name keeps its own intensity.
  EXPECT_DOUBLE_EQ(compute_sf(h->companies[0]->int_intensity, 2.0), 0.02);
  EXPECT_DOUBLE_EQ(compute_sf(h->companies[1]->int_intensity, 2.0), 0.06);
  ASSERT_EQ(h->dates->size, 4);
  EXPECT_EQ(h->dates->data[3], 2.0);
  EXPECT_EQ(h->n_tranches, 3);
  EXPECT_EQ(h->tranches[2], 3.0);
  free_cdo(&h);
  free_cdo(&h);
  EXPECT_EQ(init_CDO(0, nullptr, 1, nullptr, 2, nullptr), nullptr);
}

// A portfolio of one name of nominal 1 with the given attachment points and
// payment dates 0.5 and 1.
CDO *one_name_cdo(int n_tranches, const double *K) {
  const double x[] = {0.0, 1.0}, lam[] = {0.01, 0.01}, dates[] = {0.5, 1.0};
  company **cs = new company *[1];
  cs[0] = init_company_cov_cst(1, x, lam, 1.0, 0.4);
  return init_CDO(1, cs, 2, dates, n_tranches, K);
}

TEST(CdoTrancheLoss, ExpectedLossesFromLossDistribution) {
  struct Case {
    std::vector<double> K;
    std::vector<double> mass;  // loss level -> probability at the second date
    std::vector<double> expected;
  } cases[] = {
      // One tranche [0, 10], all the mass on the loss 4.
      {{0.0, 10.0}, {0, 0, 0, 0, 1.0}, {4.0}},
      // Losses 2 and 8 with probability 1/2 each.
      {{0.0, 3.0, 6.0, 10.0}, {0, 0, 0.5, 0, 0, 0, 0, 0, 0.5}, {2.5, 1.5, 1.0}},
      // A tranche above every loss.
      {{0.0, 9.0, 10.0}, {0, 0, 0, 0.25, 0, 0, 0.75}, {5.25, 0.0}},
  };
  for (const Case &c : cases) {
    CDO *cdo = one_name_cdo(static_cast<int>(c.K.size()), c.K.data());
    loss_grid *t = init_fine_grid(cdo->dates, 1);
    loss_grid *L = init_hom_grid(0.0, 10.0, 1.0);
    std::vector<double> r1(L->size, 0.0);
    for (size_t v = 0; v < c.mass.size(); ++v) r1[v] = c.mass[v];
    // Same distribution at both dates: the increment is all at the first.
    const double *dist[] = {r1.data(), r1.data()};
    loss_grid **EL = mean_losses(cdo, t, L, dist);
    for (size_t l = 0; l < c.expected.size(); ++l) {
      EXPECT_DOUBLE_EQ(EL[l]->data[0], c.expected[l]) << l;
      EXPECT_DOUBLE_EQ(EL[l]->data[1], c.expected[l]) << l;
      EXPECT_DOUBLE_EQ(EL[l]->delta[0], c.expected[l]) << l;
      EXPECT_DOUBLE_EQ(EL[l]->delta[1], 0.0) << l;
    }
    free_mean_losses(cdo, EL);
    free_grid(L);
    free_grid(t);
    free_cdo(&cdo);
  }
  const double K1[] = {0.0};
  CDO *none = one_name_cdo(1, K1);  // no tranche
  loss_grid *t = init_fine_grid(none->dates, 1);
  EXPECT_EQ(mean_losses_from_numdef(none, t, nullptr), nullptr);
  free_grid(t);
  free_cdo(&none);
}

// The number-of-defaults form equals the loss form on the grid of the losses
// k (1 - R) N of k defaults.
TEST(CdoTrancheLoss, NumberOfDefaultsMatchesLossGrid) {
  const int n = 5;
  const double x[] = {0.0, 1.0}, lam[] = {0.02, 0.02};
  company **cs = new company *[n];
  for (int i = 0; i < n; ++i) cs[i] = init_company_cov_cst(1, x, lam, 0.2, 0.4);
  const double dates[] = {1.0}, K[] = {0.0, 0.1, 0.25, 1.0};
  CDO *cdo = init_CDO(n, cs, 1, dates, 4, K);
  loss_grid *t = init_grid_cdo(1, dates);
  loss_grid *L = init_hom_grid(0.0, n * 0.12, 0.12);
  ASSERT_EQ(L->size, n + 1);
  const double row[] = {0.3, 0.25, 0.2, 0.15, 0.07, 0.03};
  const double *dist[] = {row};
  loss_grid **A = mean_losses(cdo, t, L, dist);
  loss_grid **B = mean_losses_from_numdef(cdo, t, dist);
  for (int l = 0; l < 3; ++l) EXPECT_NEAR(A[l]->data[0], B[l]->data[0], 1e-15) << l;
  // Tranche [0, 0.1]: every default loses 0.12, so any default fills it.
  EXPECT_NEAR(B[0]->data[0], 0.1 * 0.7, 1e-15);
  free_mean_losses(cdo, A);
  free_mean_losses(cdo, B);
  free_grid(L);
  free_grid(t);
  free_cdo(&cdo);
}

// Legs of the tranche [0, 1] when its expected loss is 1 - exp(-lambda t),
// discounting at a flat rate r, quarterly premiums over two years, against
// the closed forms of the continuous-time legs: protection lambda / a (1 -
// e^(-a T)), a = r + lambda; premium sum over the periods of delta e^(-a
// t_i) plus the accrued premium of the defaults, integral of (s - t_(i-1))
// e^(-r s) lambda e^(-lambda s). The midpoint rule of the legs converges at
// second order as the periods are refined.
TEST(CdoLegs, ConvergeToContinuousLegs) {
  const double r = 0.05, lambda = 0.3, T = 2.0, P = 0.25;
  const double a = r + lambda;
  const int nd = 9;  // dates 0, 0.25, ..., 2
  std::vector<double> dates(nd);
  for (int i = 0; i < nd; ++i) dates[i] = P * i;
  const double exactDefault = lambda / a * (1 - std::exp(-a * T));
  double exactPayment = 0.0;
  for (int i = 1; i < nd; ++i) {
    exactPayment += P * std::exp(-a * dates[i]);
    exactPayment +=
        lambda * std::exp(-a * dates[i - 1]) / (a * a) * (1 - std::exp(-a * P) * (1 + a * P));
  }
  const double cx[] = {-1.0, T}, cy[] = {-r, r * T};
  step_fun *R = init_cont_linear_sf(1, cx, cy);  // R(t) = r t, defined from t = -1
  const double xi[] = {0.0, T}, li[] = {lambda, lambda};
  company **cs = new company *[1];
  cs[0] = init_company_cov_cst(1, xi, li, 1.0, 0.0);
  const double K[] = {0.0, 1.0};
  CDO *cdo = init_CDO(1, cs, nd, dates.data(), 2, K);

  double errD[2], errP[2];
  const int ks[] = {8, 16};
  for (int s = 0; s < 2; ++s) {
    loss_grid *t = init_fine_grid(cdo->dates, ks[s]);
    loss_grid *el = create_grid(t->size);
    double prev = 0.0;
    for (int j = 0; j < t->size; ++j) {
      el->data[j] = 1 - std::exp(-lambda * t->data[j]);
      el->delta[j] = el->data[j] - prev;
      prev = el->data[j];
    }
    loss_grid *EL[] = {el};
    double *D = default_leg(cdo, R, t, EL);
    double *Pl = payment_leg(cdo, R, t, EL);
    errD[s] = D[0] - exactDefault;
    errP[s] = Pl[0] - exactPayment;
    delete[] D;
    delete[] Pl;
    free_grid(el);
    free_grid(t);
  }
  EXPECT_LT(std::fabs(errD[0]), 1e-5 * exactDefault);
  EXPECT_LT(std::fabs(errP[0]), 1e-5 * exactPayment);
  EXPECT_NEAR(errD[0] / errD[1], 4.0, 0.3);
  EXPECT_NEAR(errP[0] / errP[1], 4.0, 0.3);
  free_cdo(&cdo);
  free_step_fun(&R);
}

// A single premium date at 1 and a time grid running past it: the premium
// is paid once on the surviving notional, later points add nothing, and the
// protection leg keeps every point.
TEST(CdoLegs, TimePointsAfterTheLastPaymentDate) {
  const double xi[] = {0.0, 2.0}, li[] = {0.1, 0.1};
  company **cs = new company *[1];
  cs[0] = init_company_cov_cst(1, xi, li, 1.0, 0.0);
  const double dates[] = {1.0}, K[] = {0.0, 1.0};
  CDO *cdo = init_CDO(1, cs, 1, dates, 2, K);
  const double cx[] = {0.0, 2.0}, cy[] = {0.0, 0.0};
  step_fun *R = init_cont_linear_sf(1, cx, cy);  // no discounting
  const double td[] = {1.0, 2.0};
  loss_grid *t = init_grid_cdo(2, td);  // spacings 1, 1
  loss_grid *el = create_grid(2);
  el->data[0] = 0.2, el->delta[0] = 0.2;
  el->data[1] = 0.5, el->delta[1] = 0.3;
  loss_grid *EL[] = {el};
  double *D = default_leg(cdo, R, t, EL);
  double *Pl = payment_leg(cdo, R, t, EL);
  EXPECT_DOUBLE_EQ(D[0], 0.5);
  EXPECT_DOUBLE_EQ(Pl[0], 0.2 * 0.5 + (1.0 - 0.2) * 1.0);  // accrued half period, then the premium
  delete[] D;
  delete[] Pl;
  free_grid(el);
  free_grid(t);
  free_step_fun(&R);
  free_cdo(&cdo);
}

}  // namespace
