// The finite-difference problem set-up and the spline factorisation helpers:
// the rows they build and the systems their factors solve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs_edp.h"

namespace {

// y = M x for the tridiagonal M.
std::vector<double> mult(const KovaTridiagMat *M, const std::vector<double> &x) {
  const int n = M->size;
  std::vector<double> y(n);
  for (int i = 0; i < n; i++) {
    y[i] = M->D[i] * x[i];
    // DL[i - 1] and DU[i] sit beside D[i] in row i, so both off-diagonals have n - 1 entries and
    // the first and last rows skip the neighbour they lack.
    if (i > 0) y[i] += M->DL[i - 1] * x[i - 1];
    if (i + 1 < n) y[i] += M->DU[i] * x[i + 1];
  }
  return y;
}

// Round trip: a known x is multiplied by M, then the factor must recover it from the product. The
// solve overwrites b, so the right-hand side becomes the solution. M must still hold the
// unfactored matrix here.
void expect_factor_solves(const KovaTridiagMat *M, const KovaTridiagMatLU *LU) {
  const int n = M->size;
  std::vector<double> x(n);
  for (int i = 0; i < n; i++) x[i] = std::sin(1.0 + i);
  const std::vector<double> y = mult(M, x);
  KovaVect *b = kova_vect_create_from_ptr(n, y.data());
  ASSERT_EQ(kova_tridiag_mat_lu_syslin_inplace(LU, b), 0);
  for (int i = 0; i < n; i++) EXPECT_NEAR(b->array[i], x[i], 1e-10);
  kova_vect_free(&b);
}

TEST(BsEdp, RowsOfBothLevelsAndTheFactor) {
  std::vector<double> x(11);
  for (int i = 0; i <= 10; i++) x[i] = -1.0 + 0.2 * i;
  const double T = 1, theta = 0.5, a = 0.02, b = 0.03, rho = 0.05;
  const int Nt = 50;
  // With these inputs A = 0.02 * 0.02 / 0.04 = 0.01 and lambda = 0.1.
  const double dt = T / Nt, dx = 0.2, A = a * dt / (dx * dx), lambda = dt / dx;
  for (bool zero_slope : {true, false}) {
    BS_EDP e = Create_BS_EDP(
        {Nt, 11, x.data(), nullptr, theta, T, b, a, rho, false, 0.0, false, nullptr, zero_slope});
    ASSERT_EQ(e.status, 0);
    EXPECT_DOUBLE_EQ(e.dt, dt);
    EXPECT_NEAR(e.dx, dx, 1e-15);
    // Centred convection: cl = 0.01 - 0.0015 = 0.0085, cu = 0.0115 and cd = 0.02 + 0.001 = 0.021.
    const double cl = A - b * dt / (2 * dx), cu = A + b * dt / (2 * dx), cd = 2 * A + rho * dt;
    // DL[3], D[4] and DU[4] all belong to interior row 4; its diagonal is -1 - 0.5 * 0.021 =
    // -1.0105.
    EXPECT_NEAR(e.M->DL[3], (1 - theta) * cl, 1e-12);
    EXPECT_NEAR(e.M->D[4], -1 - (1 - theta) * cd, 1e-12);
    EXPECT_NEAR(e.M->DU[4], (1 - theta) * cu, 1e-12);
    EXPECT_NEAR(e.explicit_level.diag, theta * cd - 1, 1e-12);
    if (zero_slope) {
      EXPECT_DOUBLE_EQ(e.M->D[0], -(1 - theta));
      EXPECT_DOUBLE_EQ(e.M->DU[0], 1 - theta);
      EXPECT_DOUBLE_EQ(e.M->D[10], 1 - theta);
    } else {
      // Without the zero slope, the end rows keep one-sided convection and discounting but no
      // diffusion: -1 - 0.5 * (0.003 + 0.001) = -1.002.
      EXPECT_NEAR(e.M->D[0], -1 - (1 - theta) * (lambda * b + rho * dt), 1e-12);
      EXPECT_NEAR(e.M->DL[9], -(1 - theta) * lambda * b, 1e-12);
      EXPECT_NEAR(e.explicit_level.last_diag, -1 - theta * (lambda * b - rho * dt), 1e-12);
    }
    expect_factor_solves(e.M, e.LU);
    EDP_Distruggi(e);
    EXPECT_EQ(e.M, nullptr);
    EXPECT_EQ(e.LU, nullptr);
  }
  // Upwinding where diffusion is weak: one-sided convection.
  BS_EDP up = Create_BS_EDP(
      {Nt, 11, x.data(), nullptr, theta, T, -0.5, 1e-4, rho, true, 0.5, false, nullptr, true});
  // (the grid's step x[1] - x[0] is 0.2 up to rounding)
  EXPECT_NEAR(up.implicit_level.upper, (1 - theta) * (1e-4 * dt / (dx * dx)), 1e-15);
  // The drift is negative, so its whole weight 0.1 * 0.5 = 0.05 goes to the lower neighbour.
  // Centred differences would make the upper coefficient negative, 0.00005 - 0.025.
  EXPECT_NEAR(up.implicit_level.lower, (1 - theta) * (1e-4 * dt / (dx * dx) + lambda * 0.5), 1e-15);
  EDP_Distruggi(up);
  BS_EDP bad = Create_BS_EDP(
      {Nt, 1, x.data(), nullptr, theta, T, b, a, rho, false, 0, false, nullptr, true});
  // A single node has no spacing, so creation fails and leaves no matrix to release.
  EXPECT_EQ(bad.status, COMPUTATION_FAILED);
  EXPECT_EQ(bad.M, nullptr);
}

TEST(BsEdp, SplineMatrixWithAndWithoutNotAKnot) {
  const int n = 5;
  double h[n + 1] = {0.5, 0.7, 0.6, 0.8, 0.4, 0.9};
  double diag[n + 1];
  // The last entry has no h[n + 1] and counts h[n] twice: 2 * (0.9 + 0.9) = 3.6.
  for (int i = 0; i <= n; i++) diag[i] = 2.0 * (h[i] + (i < n ? h[i + 1] : h[i]));
  for (int flag : {0, 1}) {
    KovaTridiagMat *M = kova_tridiag_mat_create(n + 1);
    KovaTridiagMatLU *LU = kova_tridiag_mat_lu_create(n + 1);
    ASSERT_EQ(Spline_Set_LU(Spline{h, diag, M, n, flag, LU}), 0);
    // Not-a-knot changes only the end rows: cn = 0.81 / 0.4 = 2.025 gives DL[4] = 0.9 - 2.025 =
    // -1.125 and D[5] = 3.6 + 2.025 + 0.9 = 6.525.
    const double c0 = flag ? h[0] * h[0] / h[1] : 0.0, cn = flag ? h[n] * h[n] / h[n - 1] : 0.0;
    EXPECT_DOUBLE_EQ(M->D[0], diag[0] + (flag ? c0 + h[0] : 0.0));
    EXPECT_DOUBLE_EQ(M->DU[0], h[1] - c0);
    EXPECT_DOUBLE_EQ(M->DL[n - 1], h[n] - cn);
    EXPECT_DOUBLE_EQ(M->D[n], diag[n] + (flag ? cn + h[n] : 0.0));
    EXPECT_DOUBLE_EQ(M->DU[2], h[3]);
    expect_factor_solves(M, LU);
    kova_tridiag_mat_free(&M);
    kova_tridiag_mat_lu_free(&LU);
  }
}

}  // namespace
