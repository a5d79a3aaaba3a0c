// Hybrid solver and its kernels on plain arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kova/kova_minpack.h"

namespace {

const double kEps = std::ldexp(1.0, -52);

TEST(MinpackKernels, MachineConstants) {
  EXPECT_EQ(kova_minpack_dpmpar(1), kEps);
  EXPECT_EQ(kova_minpack_dpmpar(2), 2.2250738585072014e-308);
  EXPECT_EQ(kova_minpack_dpmpar(3), 1.7976931348623157e308);
  EXPECT_EQ(kova_minpack_dpmpar(0), 0.0);
  EXPECT_EQ(kova_minpack_dpmpar(4), 0.0);
}

TEST(MinpackKernels, NormWithoutOverflowOrUnderflow) {
  const double big[] = {1e200, 1e200}, tiny[] = {1e-200, 1e-200}, mid[] = {3, 4};
  EXPECT_NEAR(kova_minpack_enorm(2, big) / 1e200, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(kova_minpack_enorm(2, tiny) / 1e-200, std::sqrt(2.0), 1e-15);
  EXPECT_DOUBLE_EQ(kova_minpack_enorm(2, mid), 5.0);
  EXPECT_EQ(kova_minpack_enorm(0, mid), 0.0);
  // All three ranges at once.
  const double mixed[] = {1e-25, 3, 2e19, 0, -4, 1e-30};
  const double expect = std::sqrt(2e19 * 2e19 + 25.0);
  EXPECT_NEAR(kova_minpack_enorm(6, mixed) / expect, 1.0, 1e-15);
}

// Q R = A P for the factorisation with pivoting: rebuild A from qform's Q.
TEST(MinpackKernels, QrWithPivotingReproducesTheMatrix) {
  const int m = 4, n = 3;
  const double A[m * n] = {1, 2, 0, 1, /* col 1 */ 4, -1, 3, 2, /* col 2 */ 0.5, 0.5, 7, -3};
  std::vector<double> a(A, A + m * n), rdiag(n), acnorm(n), wa(m);
  std::vector<int> ipvt(n);
  kova_minpack_qrfac(m, n, a.data(), m, 1, ipvt.data(), n, rdiag.data(), acnorm.data(), wa.data());
  // Column norms of the input, in input order.
  for (int j = 0; j < n; j++) EXPECT_NEAR(acnorm[j], kova_minpack_enorm(m, A + j * m), 1e-14);
  // Diagonal of non-increasing magnitude.
  EXPECT_GE(std::fabs(rdiag[0]), std::fabs(rdiag[1]));
  EXPECT_GE(std::fabs(rdiag[1]), std::fabs(rdiag[2]));
  // R: above the diagonal in a, diagonal in rdiag.
  std::vector<double> R(n * n, 0.0);
  for (int j = 0; j < n; j++) {
    for (int i = 0; i < j; i++) R[i + j * n] = a[i + j * m];
    R[j + j * n] = rdiag[j];
  }
  std::vector<double> q(m * m, 0.0);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < m; i++) q[i + j * m] = a[i + j * m];
  kova_minpack_qform(m, n, q.data(), m, wa.data());
  for (int j = 0; j < n; j++)
    for (int i = 0; i < m; i++) {
      double qr = 0.0;
      for (int k = 0; k < n; k++) qr += q[i + k * m] * R[k + j * n];
      EXPECT_NEAR(qr, A[i + (ipvt[j] - 1) * m], 1e-13) << i << "," << j;
    }
  // Q is orthogonal.
  for (int j = 0; j < m; j++)
    for (int k = 0; k < m; k++) {
      double s = 0.0;
      for (int i = 0; i < m; i++) s += q[i + j * m] * q[i + k * m];
      EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-14);
    }
}

TEST(MinpackKernels, QrPivotingKeepsTheFirstOfEqualNorms) {
  const double A[4] = {3, 4, 0, 5};  // both columns of norm 5
  std::vector<double> a(A, A + 4), rdiag(2), acnorm(2), wa(2);
  int ipvt[2];
  kova_minpack_qrfac(2, 2, a.data(), 2, 1, ipvt, 2, rdiag.data(), acnorm.data(), wa.data());
  EXPECT_EQ(ipvt[0], 1);
  EXPECT_EQ(ipvt[1], 2);
}

// r1updt and r1mpyq: (S + u v') Q is lower trapezoidal, with Q the product
// of the rotations they store. Checked on the transposed (upper triangular)
// form the hybrid solver uses: R + v u' = Q' * Rnew, i.e. the Gram matrices
// agree.
TEST(MinpackKernels, RankOneUpdateOfTheTriangularFactor) {
  const int n = 3;
  // R packed by rows (upper triangular), which r1updt reads as S lower.
  const double Rfull[n][n] = {{2, 1, -1}, {0, 3, 0.5}, {0, 0, 1.5}};
  std::vector<double> r;
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) r.push_back(Rfull[i][j]);
  const double u[n] = {0.3, -0.2, 0.7};
  double v[n] = {1.0, 0.5, -0.4};
  // Target T = R + v u' (rows of R get v_i u').
  double T[n][n];
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) T[i][j] = Rfull[i][j] + v[i] * u[j];
  double w[n];
  int sing = -1;
  kova_minpack_r1updt(n, n, r.data(), static_cast<int>(r.size()), u, v, w, &sing);
  EXPECT_EQ(sing, 0);
  // New upper triangular factor Rn satisfies T'T = Rn'Rn.
  double Rn[n][n] = {};
  int l = 0;
  for (int i = 0; i < n; i++)
    for (int j = i; j < n; j++) Rn[i][j] = r[l++];
  for (int j = 0; j < n; j++)
    for (int k = 0; k < n; k++) {
      double tt = 0, rr = 0;
      for (int i = 0; i < n; i++) {
        tt += T[i][j] * T[i][k];
        rr += Rn[i][j] * Rn[i][k];
      }
      EXPECT_NEAR(tt, rr, 1e-13);
    }
  // r1mpyq applies the same orthogonal transformation: T' = Rn' Q' ... so
  // (rows of T as columns) times Q equals Rn' : check with a = T' (n x n).
  double a[n * n];
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) a[i + j * n] = T[j][i];  // a(i,j) = T(j,i)
  kova_minpack_r1mpyq(n, n, a, n, v, w);
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) EXPECT_NEAR(a[i + j * n], Rn[j][i], 1e-13);
}

TEST(MinpackKernels, DoglegStaysWithinTheBound) {
  // R = diag(1, 2) packed, qtb = (3, 4): Gauss-Newton step (3, 2), norm 3.606.
  const double r[3] = {1, 0, 2}, diag[2] = {1, 1}, qtb[2] = {3, 4};
  double x[2], wa1[2], wa2[2];
  kova_minpack_dogleg(2, r, 3, diag, qtb, 10.0, x, wa1, wa2);
  EXPECT_DOUBLE_EQ(x[0], 3.0);
  EXPECT_DOUBLE_EQ(x[1], 2.0);
  kova_minpack_dogleg(2, r, 3, diag, qtb, 1.0, x, wa1, wa2);
  EXPECT_NEAR(std::hypot(x[0], x[1]), 1.0, 1e-14);
}

// ---- hybrj / hybrd on test systems -------------------------------------------

struct Counts {
  int f = 0, jac = 0, report = 0, stop_at = -1, stop_value = 0;
};

// Rosenbrock's system: 10 (x1 - x0^2) = 0, 1 - x0 = 0; root (1, 1).
int rosenbrock_jac(void *p, int, const double *x, double *fvec, double *fjac, int ld, int iflag) {
  auto *c = static_cast<Counts *>(p);
  if (iflag == 0) {
    c->report++;
    return 0;
  }
  if (iflag == 1) {
    if (++c->f == c->stop_at) return c->stop_value;
    fvec[0] = 10 * (x[1] - x[0] * x[0]);
    fvec[1] = 1 - x[0];
  } else {
    c->jac++;
    fjac[0] = -20 * x[0];
    fjac[1] = -1;
    fjac[ld] = 10;
    fjac[ld + 1] = 0;
  }
  return 0;
}
int rosenbrock(void *p, int n, const double *x, double *fvec, int iflag) {
  double dummy[4];
  return rosenbrock_jac(p, n, x, fvec, dummy, 2, iflag);
}

// Powell's singular function: root 0 with a singular Jacobian there.
int powell_singular_jac(void *, int, const double *x, double *fvec, double *fjac, int ld,
                        int iflag) {
  const double s5 = std::sqrt(5.0), s10 = std::sqrt(10.0);
  if (iflag == 1) {
    fvec[0] = x[0] + 10 * x[1];
    fvec[1] = s5 * (x[2] - x[3]);
    fvec[2] = (x[1] - 2 * x[2]) * (x[1] - 2 * x[2]);
    fvec[3] = s10 * (x[0] - x[3]) * (x[0] - x[3]);
  } else if (iflag == 2) {
    for (int j = 0; j < 4; j++)
      for (int i = 0; i < 4; i++) fjac[i + j * ld] = 0;
    fjac[0] = 1;
    fjac[ld] = 10;
    fjac[1 + 2 * ld] = s5;
    fjac[1 + 3 * ld] = -s5;
    fjac[2 + ld] = 2 * (x[1] - 2 * x[2]);
    fjac[2 + 2 * ld] = -4 * (x[1] - 2 * x[2]);
    fjac[3] = 2 * s10 * (x[0] - x[3]);
    fjac[3 + 3 * ld] = -2 * s10 * (x[0] - x[3]);
  }
  return 0;
}

struct HybrjRun {
  int n;
  std::vector<double> fvec, fjac, diag, r, qtf, wa1, wa2, wa3, wa4;
  int nfev = -1, njev = -1;
  explicit HybrjRun(int n_)
      : n(n_),
        fvec(n),
        fjac(n * n),
        diag(n, 1.0),
        r(n * (n + 1) / 2 + 1),
        qtf(n),
        wa1(n),
        wa2(n),
        wa3(n),
        wa4(n) {}
  int jac(KovaMinpackFcnJac f, void *p, double *x, int maxfev = 1000, int mode = 1, int nprint = 0,
          double xtol = 1e-10) {
    return kova_minpack_hybrj(f, p, n, x, fvec.data(), fjac.data(), n, xtol, maxfev, diag.data(),
                              mode, 100, nprint, &nfev, &njev, r.data(), n * (n + 1) / 2,
                              qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
  }
  int diff(KovaMinpackFcn f, void *p, double *x, int ml, int mu, int maxfev = 2000,
           double xtol = 1e-10) {
    return kova_minpack_hybrd(f, p, n, x, fvec.data(), xtol, maxfev, ml, mu, 0.0, diag.data(), 1,
                              100, 0, &nfev, fjac.data(), n, r.data(), n * (n + 1) / 2, qtf.data(),
                              wa1.data(), wa2.data(), wa3.data(), wa4.data());
  }
};

TEST(HybridSolver, RosenbrockSystem) {
  {
    Counts c;
    HybrjRun run(2);
    double x[2] = {-1.2, 1.0};
    EXPECT_EQ(run.jac(rosenbrock_jac, &c, x), 1);
    EXPECT_NEAR(x[0], 1.0, 1e-10);
    EXPECT_NEAR(x[1], 1.0, 1e-10);
    EXPECT_EQ(run.nfev, c.f);
    EXPECT_EQ(run.njev, c.jac);
  }
  {
    Counts c;
    HybrjRun run(2);
    double x[2] = {-1.2, 1.0};
    EXPECT_EQ(run.diff(rosenbrock, &c, x, 1, 1), 1);
    EXPECT_NEAR(x[0], 1.0, 1e-10);
    EXPECT_NEAR(x[1], 1.0, 1e-10);
    EXPECT_EQ(run.nfev, c.f);  // difference Jacobians counted too
  }
}

TEST(HybridSolver, PowellSingularFunction) {
  HybrjRun run(4);
  double x[4] = {3, -1, 0, 1};
  const int info = run.jac(powell_singular_jac, nullptr, x, 1000, 1, 0, 1e-12);
  EXPECT_GE(info, 1);
  EXPECT_LE(info, 5);
  // The root is 0 but the Jacobian is singular there: convergence is only
  // linear, so the residual falls much faster than the error in x.
  EXPECT_LT(kova_minpack_enorm(4, run.fvec.data()), 1e-8);
  for (double xi : x) EXPECT_LT(std::fabs(xi), 1e-3);
}

// Broyden's tridiagonal system, n = 10, from -1: the rank-one updates of Q
// and R carry the whole solve on the first Jacobian.
int broyden_tridiagonal(void *, int n, const double *x, double *f, double *fjac, int ld,
                        int iflag) {
  if (iflag == 1) {
    for (int i = 0; i < n; i++) {
      const double xm = i > 0 ? x[i - 1] : 0, xp = i < n - 1 ? x[i + 1] : 0;
      f[i] = (3 - 2 * x[i]) * x[i] - xm - 2 * xp + 1;
    }
  } else if (iflag == 2) {
    for (int j = 0; j < n; j++)
      for (int i = 0; i < n; i++) fjac[i + j * ld] = 0;
    for (int i = 0; i < n; i++) {
      fjac[i + i * ld] = 3 - 4 * x[i];
      if (i > 0) fjac[i + (i - 1) * ld] = -1;
      if (i < n - 1) fjac[i + (i + 1) * ld] = -2;
    }
  }
  return 0;
}

TEST(HybridSolver, BroydenUpdatesCarryTheSolve) {
  HybrjRun run(10);
  std::vector<double> x(10, -1.0);
  EXPECT_EQ(run.jac(broyden_tridiagonal, nullptr, x.data()), 1);
  EXPECT_LT(kova_minpack_enorm(10, run.fvec.data()), 1e-9);
  EXPECT_LE(run.njev, 2);
  EXPECT_LT(run.nfev, 30);
  // The rotations keep the updated Q orthogonal.
  for (int j = 0; j < 10; j++)
    for (int k = 0; k < 10; k++) {
      double s = 0.0;
      for (int i = 0; i < 10; i++) s += run.fjac[i + j * 10] * run.fjac[i + k * 10];
      EXPECT_NEAR(s, j == k ? 1.0 : 0.0, 1e-12);
    }
}

TEST(HybridSolver, StartAtARoot) {
  Counts c;
  HybrjRun run(2);
  double x[2] = {1, 1};
  EXPECT_EQ(run.jac(rosenbrock_jac, &c, x), 1);
  EXPECT_EQ(run.nfev, 2);
  EXPECT_EQ(run.njev, 1);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 1.0);
  HybrjRun run_d(2);
  EXPECT_EQ(run_d.diff(rosenbrock, &c, x, 0, 0), 1);
  EXPECT_EQ(run_d.nfev, 2 + 1);  // one banded Jacobian call (ml + mu + 1 = 1)
  EXPECT_EQ(run_d.diff(rosenbrock, &c, x, 1, 1), 1);
  EXPECT_EQ(run_d.nfev, 2 + 2);
}

TEST(HybridSolver, ImproperInputAndStops) {
  {
    // n = 0 with progress reports: no evaluation, one report.
    Counts c;
    HybrjRun run(1);
    double x[1] = {0};
    const int info = kova_minpack_hybrj(rosenbrock_jac, &c, 0, x, run.fvec.data(), run.fjac.data(),
                                        1, 0, 10, run.diag.data(), 1, 100, 1, &run.nfev, &run.njev,
                                        run.r.data(), 1, run.qtf.data(), run.wa1.data(),
                                        run.wa2.data(), run.wa3.data(), run.wa4.data());
    EXPECT_EQ(info, 0);
    EXPECT_EQ(c.f, 0);
    EXPECT_EQ(c.report, 1);
    EXPECT_EQ(run.nfev, 0);
  }
  {
    // mode 2 with a zero scale factor.
    Counts c;
    HybrjRun run(2);
    run.diag = {1.0, 0.0};
    double x[2] = {-1.2, 1};
    EXPECT_EQ(run.jac(rosenbrock_jac, &c, x, 100, 2), 0);
    EXPECT_EQ(c.f, 0);
  }
  {
    // A stop request at the first evaluation.
    Counts c;
    c.stop_at = 1;
    c.stop_value = -7;
    HybrjRun run(2);
    double x[2] = {-1.2, 1};
    EXPECT_EQ(run.jac(rosenbrock_jac, &c, x), -7);
    EXPECT_EQ(run.nfev, 1);
  }
  {
    // maxfev = 1: the first test after the trial evaluation ends the run.
    Counts c;
    HybrjRun run(2);
    double x[2] = {-1.2, 1};
    EXPECT_EQ(run.jac(rosenbrock_jac, &c, x, 1), 2);
    EXPECT_EQ(run.nfev, 2);
  }
}

// Diagonal system of three equations: a banded Jacobian with ml = mu = 0
// costs one call.
int diagonal_system(void *p, int n, const double *x, double *fvec, int) {
  ++*static_cast<int *>(p);
  for (int i = 0; i < n; i++) fvec[i] = (i + 1) * x[i] * x[i] - 1;
  return 0;
}

TEST(HybridSolver, BandedDifferenceJacobian) {
  int calls = 0;
  double x[3] = {1, 2, 3}, fvec[3], fjac[9], wa1[3], wa2[3];
  diagonal_system(&calls, 3, x, fvec, 1);
  calls = 0;
  EXPECT_EQ(kova_minpack_fdjac1(diagonal_system, &calls, 3, x, fvec, fjac, 3, 0, 0, 0.0, wa1, wa2),
            0);
  EXPECT_EQ(calls, 1);
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++) {
      if (i == j)
        EXPECT_NEAR(fjac[i + j * 3], 2.0 * (i + 1) * x[i], 1e-6 * (i + 1) * x[i]);
      else
        EXPECT_EQ(fjac[i + j * 3], 0.0);
    }
  EXPECT_EQ(x[0], 1.0);  // restored
  // The solver with the same band: each Jacobian costs one call.
  HybrjRun run(3);
  calls = 0;
  EXPECT_EQ(run.diff(diagonal_system, &calls, x, 0, 0), 1);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(x[i], 1.0 / std::sqrt(i + 1.0), 1e-10);
  EXPECT_EQ(run.nfev, calls);
}

}  // namespace
