// Levenberg-Marquardt solver, its kernels and the auxiliaries on plain
// arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kova/kova_linalg.h"
#include "kova/kova_minpack.h"

namespace {

// Linear residuals F(x) = A x - b with A m x n column-major.
struct LinearProblem {
  int m, n;
  std::vector<double> A, b;
  // Only residual evaluations and progress reports are counted; Jacobian calls leave both numbers
  // alone.
  int f_calls = 0, reports = 0;
};
// User function in the form lmder calls: iflag 0 is a progress report, 1 asks for residuals in
// fvec and any other value for the Jacobian in fjac. Returning 0 lets the solver go on; a negative
// value would stop it.
int linear_fcn(void *p, int m, int n, const double *x, double *fvec, double *fjac, int ld,
               int iflag) {
  auto *pb = static_cast<LinearProblem *>(p);
  if (iflag == 0) {
    pb->reports++;
    return 0;
  }
  if (iflag == 1) {
    pb->f_calls++;
    for (int i = 0; i < m; i++) {
      // Starting from -b[i] and adding row i of A times x gives the residual without a separate
      // subtraction.
      double s = -pb->b[i];
      for (int j = 0; j < n; j++) s += pb->A[i + j * m] * x[j];
      fvec[i] = s;
    }
  } else {
    for (int j = 0; j < n; j++)
      for (int i = 0; i < m; i++) fjac[i + j * ld] = pb->A[i + j * m];
  }
  return 0;
}
// Form without a Jacobian. fjac is null here, so iflag must be 0 or 1; any other value would make
// linear_fcn write through the null pointer.
int linear_fcn_nojac(void *p, int m, int n, const double *x, double *fvec, int iflag) {
  return linear_fcn(p, m, n, x, fvec, nullptr, m, iflag);
}

// Holds the output and work arrays for one solver run, sized for m residuals and n unknowns. The
// evaluation counts start at -1 so that a count the solver never set cannot pass for a real one.
struct LmRun {
  int m, n;
  std::vector<double> fvec, fjac, diag, qtf, wa1, wa2, wa3, wa4;
  std::vector<int> ipvt;
  int nfev = -1, njev = -1;
  // The vectors take their sizes from the members m and n, which must therefore stay declared
  // before them.
  LmRun(int m_, int n_)
      : m(m_),
        n(n_),
        fvec(m),
        fjac(m * n),
        diag(n, 1.0),
        qtf(n),
        wa1(n),
        wa2(n),
        wa3(n),
        wa4(m),
        ipvt(n) {}
  // m_arg changes only the residual count told to the solver; the buffers and the leading
  // dimension keep m. A test can thus pass an improper count without making the arrays too small.
  int der(KovaMinpackFcnMnJac f, void *p, double *x, int maxfev = 1000, int nprint = 0,
          int m_arg = -1) {
    return kova_minpack_lmder(f, p, m_arg < 0 ? m : m_arg, n, x, fvec.data(), fjac.data(), m, 1e-12,
                              1e-12, 0.0, maxfev, diag.data(), 1, 100, nprint, &nfev, &njev,
                              ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(),
                              wa4.data());
  }
  int dif(KovaMinpackFcnMn f, void *p, double *x, int maxfev = 1000) {
    return kova_minpack_lmdif(f, p, m, n, x, fvec.data(), 1e-12, 1e-12, 0.0, maxfev, 0.0,
                              diag.data(), 1, 100, 0, &nfev, fjac.data(), m, ipvt.data(),
                              qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
  }
};

// Five residuals in three unknowns. The third column is no combination of the first two, so A has
// full rank and the normal equations have one solution.
LinearProblem sample_problem() {
  LinearProblem pb;
  pb.m = 5;
  pb.n = 3;
  // Columns of A.
  pb.A = {1, 1, 1, 1, 1, /**/ 0, 1, 2, 3, 4, /**/ 2, -1, 0.5, 3, 1};
  pb.b = {1, 2.5, 2.9, 5.2, 4.1};
  return pb;
}

// Normal equations A'A x = A'b solved independently (LU), and (A'A)^-1.
void normal_equations(const LinearProblem &pb, std::vector<double> &x, std::vector<double> &inv) {
  const int m = pb.m, n = pb.n;
  KovaMat *N = kova_mat_create_from_zero(n, n);
  KovaVect *rhs = kova_vect_create_from_zero(n);
  for (int j = 0; j < n; j++) {
    // A'A is symmetric, so it makes no difference whether j or k is taken as the row.
    for (int k = 0; k < n; k++)
      for (int i = 0; i < m; i++) N->array[j * n + k] += pb.A[i + j * m] * pb.A[i + k * m];
    for (int i = 0; i < m; i++) rhs->array[j] += pb.A[i + j * m] * pb.b[i];
  }
  KovaVect *sol = kova_vect_new();
  // A failed ASSERT returns from this function only, which must be void for that; the results
  // therefore go out through references.
  ASSERT_EQ(kova_mat_syslin(sol, N, rhs), 0);
  x.assign(sol->array, sol->array + n);
  inv.assign(n * n, 0.0);
  // Solving with unit vector c as the right-hand side gives column c of the inverse. N serves
  // again for each solve, so this relies on kova_mat_syslin leaving it unchanged.
  for (int c = 0; c < n; c++) {
    KovaVect *e = kova_vect_create_from_zero(n);
    e->array[c] = 1;
    ASSERT_EQ(kova_mat_syslin(sol, N, e), 0);
    for (int r = 0; r < n; r++) inv[r + c * n] = sol->array[r];
    kova_vect_free(&e);
  }
  kova_mat_free(&N);
  kova_vect_free(&rhs);
  kova_vect_free(&sol);
}

TEST(LevenbergMarquardt, LinearLeastSquaresMatchesTheNormalEquations) {
  LinearProblem pb = sample_problem();
  std::vector<double> x_ne, inv;
  normal_equations(pb, x_ne, inv);
  {
    LmRun run(pb.m, pb.n);
    double x[3] = {0, 0, 0};
    const int info = run.der(linear_fcn, &pb, x);
    // Codes 1 to 4 are the kinds of convergence. Rounding can decide which test is met first, so
    // any of them is accepted.
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 4);
    for (int j = 0; j < 3; j++) EXPECT_NEAR(x[j], x_ne[j], 1e-10);
    // Covariance from the factorisation lmder leaves behind.
    std::vector<double> r = run.fjac, wa(3);
    kova_minpack_covar(3, r.data(), pb.m, run.ipvt.data(), 0.0, wa.data());
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < 3; i++) EXPECT_NEAR(r[i + j * pb.m], inv[i + j * 3], 1e-10);
    // A rank tolerance of 1 or more zeroes the whole matrix.
    r = run.fjac;
    kova_minpack_covar(3, r.data(), pb.m, run.ipvt.data(), 1.0, wa.data());
    for (int j = 0; j < 3; j++)
      for (int i = 0; i < 3; i++) EXPECT_EQ(r[i + j * pb.m], 0.0);
  }
  {
    LmRun run(pb.m, pb.n);
    double x[3] = {0, 0, 0};
    const int info = run.dif(linear_fcn_nojac, &pb, x);
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 4);
    // The Jacobian now comes from finite differences, so the tolerance is wider than the 1e-10
    // above.
    for (int j = 0; j < 3; j++) EXPECT_NEAR(x[j], x_ne[j], 1e-7);
  }
}

TEST(LevenbergMarquardt, CovarianceOfADependentColumn) {
  // R with R(1,1) = 0 (pivot order 2, 1, 3): the variables in pivot
  // positions 1 and 2 (variables 1 and 3) get zero rows and columns.
  const int n = 3;
  double r[9] = {2, 0, 0, /**/ 1, 0, 0, /**/ 0.5, 1, 3};  // column-major, upper triangle
  const int ipvt[3] = {2, 1, 3};
  double wa[3];
  // The usable part of R ends at the first zero on the diagonal, so the third pivot is dropped too
  // although R(2,2) is 3.
  kova_minpack_covar(n, r, n, ipvt, 0.0, wa);
  // Only variable 2 (index 1) is kept: variance 1/R(0,0)^2 = 0.25.
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) EXPECT_EQ(r[i + j * n], (i == 1 && j == 1) ? 0.25 : 0.0);
}

TEST(LevenbergMarquardt, StartAtTheSolutionAndImproperInput) {
  LinearProblem pb = sample_problem();
  // With b = 0 the start x = 0 already has zero residuals. The gradient is then exactly 0 and
  // meets even the gradient tolerance of 0.0, which is code 4.
  pb.b = {0, 0, 0, 0, 0};
  {
    LmRun run(pb.m, pb.n);
    double x[3] = {0, 0, 0};
    EXPECT_EQ(run.der(linear_fcn, &pb, x), 4);
    EXPECT_EQ(run.nfev, 1);
    EXPECT_EQ(run.njev, 1);
  }
  {
    LmRun run(pb.m, pb.n);
    double x[3] = {0, 0, 0};
    EXPECT_EQ(run.dif(linear_fcn_nojac, &pb, x), 4);
    // One evaluation at the start and one for each of the three columns of the difference
    // Jacobian.
    EXPECT_EQ(run.nfev, 1 + 3);
  }
  {
    // m < n: no evaluation; with reports, exactly one.
    LmRun run(pb.m, pb.n);
    double x[3] = {0, 0, 0};
    // pb has served the earlier runs, so its counters are cleared before they are checked.
    pb.f_calls = pb.reports = 0;
    EXPECT_EQ(run.der(linear_fcn, &pb, x, 1000, 1, 2), 0);
    EXPECT_EQ(pb.f_calls, 0);
    EXPECT_EQ(pb.reports, 1);
    EXPECT_EQ(run.nfev, 0);
  }
}

TEST(LevenbergMarquardt, EvaluationLimit) {
  LinearProblem pb = sample_problem();
  LmRun run(pb.m, pb.n);
  double x[3] = {10, -10, 10};
  // The limit is tested only after a trial step, so a limit of 1 is overrun: 1 evaluation at the
  // start, 3 for the Jacobian and 1 for the trial make 5.
  EXPECT_EQ(run.dif(linear_fcn_nojac, &pb, x, 1), 5);
  EXPECT_EQ(run.nfev, 3 + 2);
  LmRun run2(pb.m, pb.n);
  double x2[3] = {10, -10, 10};
  EXPECT_EQ(run2.der(linear_fcn, &pb, x2, 1), 5);
  // With an analytic Jacobian the same path costs the start and one trial; the Jacobian is counted
  // in njev.
  EXPECT_EQ(run2.nfev, 2);
  EXPECT_EQ(run2.njev, 1);
}

// Asks to stop at the first residual evaluation. Here p is just a counter of the reports.
int stop_at_once(void *p, int, int, const double *, double *, double *, int, int iflag) {
  if (iflag == 0) ++*static_cast<int *>(p);
  return iflag == 1 ? -7 : 0;
}

TEST(LevenbergMarquardt, StopRequest) {
  int reports = 0;
  LmRun run(2, 2);
  double x[2] = {1, 1};
  // The negative value comes back unchanged as the result, and one last report is still made
  // before the solver returns.
  EXPECT_EQ(run.der(stop_at_once, &reports, x, 100, 1), -7);
  EXPECT_EQ(run.nfev, 1);
  EXPECT_EQ(reports, 1);
}

// lmpar on R = I: the step is qtb / (1 + par), and with par > 0 its length is
// within 10% of delta.
TEST(LevenbergMarquardt, ParameterOfTheTrustRegion) {
  const int n = 2;
  double r[4] = {1, 0, 0, 1};
  const int ipvt[2] = {1, 2};
  const double diag[2] = {1, 1}, qtb[2] = {3, 4};
  double par = 0, x[2], sdiag[2], wa1[2], wa2[2];
  kova_minpack_lmpar(n, r, n, ipvt, diag, qtb, 10.0, &par, x, sdiag, wa1, wa2);
  EXPECT_EQ(par, 0.0);  // Gauss-Newton step of length 5 fits
  EXPECT_DOUBLE_EQ(x[0], 3.0);
  EXPECT_DOUBLE_EQ(x[1], 4.0);
  // par enters as the starting guess, here 0 from the call above. The full step has length 5, so 5
  // / (1 + par) = 1 puts par near 4, give or take the 10% allowed on the length.
  kova_minpack_lmpar(n, r, n, ipvt, diag, qtb, 1.0, &par, x, sdiag, wa1, wa2);
  EXPECT_GT(par, 0.0);
  EXPECT_NEAR(std::hypot(x[0], x[1]), 1.0, 0.1);
  EXPECT_NEAR(x[0] * (1 + par), 3.0, 1e-12);
  EXPECT_NEAR(x[1] * (1 + par), 4.0, 1e-12);
  // The upper triangle of r is unchanged.
  EXPECT_EQ(r[0], 1.0);
  // With column-major storage r[2] is entry (0, 1). r[1] lies below the diagonal, where the
  // routine may keep intermediate values, so it is not checked.
  EXPECT_EQ(r[2], 0.0);
  EXPECT_EQ(r[3], 1.0);
}

TEST(LevenbergMarquardt, DifferenceJacobian) {
  LinearProblem pb = sample_problem();
  double x[3] = {0, 1, 0}, fvec[5], fjac[15], wa[5];
  // The difference quotients need the residuals at x, so fvec must be filled first.
  linear_fcn_nojac(&pb, 5, 3, x, fvec, 1);
  EXPECT_EQ(kova_minpack_fdjac2(linear_fcn_nojac, &pb, 5, 3, x, fvec, fjac, 5, 0.0, wa), 0);
  for (int k = 0; k < 15; k++) EXPECT_NEAR(fjac[k], pb.A[k], 1e-7);
  // Each unknown is shifted in turn to form its column and must be put back exactly.
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 1.0);
  // No unknowns means no columns to form, which counts as success.
  EXPECT_EQ(kova_minpack_fdjac2(linear_fcn_nojac, &pb, 5, 0, x, fvec, fjac, 5, 0.0, wa), 0);
}

TEST(MinpackAuxiliaries, JacobianCheck) {
  const double eps = std::sqrt(std::ldexp(1.0, -52));
  const double x[1] = {1};
  double xp[1], err[1];
  // Mode 1 only builds the neighbouring point xp, so the arrays for function values and Jacobian
  // can be null.
  kova_minpack_chkder(1, 1, x, nullptr, nullptr, 1, xp, nullptr, 1, err);
  EXPECT_EQ(xp[0], 1 + eps);
  const double fvec[1] = {x[0]}, fvecp[1] = {xp[0]};
  const double good[1] = {1}, bad[1] = {-1};
  // Mode 2 compares the change from fvec to fvecp with the given derivative. For F(x) = x the
  // slope 1 scores 1, and the wrong sign scores close to 0.
  kova_minpack_chkder(1, 1, x, fvec, good, 1, xp, fvecp, 2, err);
  EXPECT_EQ(err[0], 1.0);
  kova_minpack_chkder(1, 1, x, fvec, bad, 1, xp, fvecp, 2, err);
  EXPECT_LT(err[0], 1e-9);
}

// rwupdt folds a row into R: R'R gains w w', and the rotations keep the
// norm of (b, alpha).
TEST(MinpackAuxiliaries, RowUpdateOfTheTriangularFactor) {
  const int n = 3;
  double r[9] = {2, 0, 0, /**/ 1, 3, 0, /**/ -1, 0.5, 1.5};
  const double r0[9] = {2, 0, 0, 1, 3, 0, -1, 0.5, 1.5};
  const double w[3] = {0.5, -2, 1};
  double b[3] = {1, 2, 3}, alpha = 4, c[3], s[3];
  // The squares of b = (1, 2, 3) and alpha = 4 add up to 30, which the rotations must keep.
  const double norm0 = 1 + 4 + 9 + 16;
  kova_minpack_rwupdt(n, r, n, w, b, &alpha, c, s);
  for (int j = 0; j < n; j++)
    for (int k = 0; k < n; k++) {
      // R itself is fixed only up to the signs of its rows, so the products R'R are compared.
      // Summing over all i relies on the entries below the diagonal staying 0.
      double before = w[j] * w[k], after = 0;
      for (int i = 0; i < n; i++) {
        before += r0[i + j * n] * r0[i + k * n];
        after += r[i + j * n] * r[i + k * n];
      }
      EXPECT_NEAR(after, before, 1e-13);
    }
  EXPECT_NEAR(b[0] * b[0] + b[1] * b[1] + b[2] * b[2] + alpha * alpha, norm0, 1e-12);
  // Each pair must be a true rotation, the cosine and sine of one angle.
  for (int j = 0; j < n; j++) EXPECT_NEAR(c[j] * c[j] + s[j] * s[j], 1.0, 1e-15);
}

}  // namespace
