// Finite-difference problem set-up and spline factorisation helpers.
#include "mod/BS1D_DEFAULT/BS1D_DEFAULT_STDr/bs_edp.h"

#include <cmath>

#include "common/error_msg.h"

// Turns a constant-coefficient convection-diffusion problem into the tridiagonal rows of a theta
// scheme and factorises the implicit matrix once, so that time steps can reuse it. Here theta
// weights the explicit level and 1 - theta the implicit one; both levels carry the same sign
// change, hence the -1 on their diagonals. The caller checks status before using the result and
// releases the workspaces with EDP_Distruggi. A separate routine assembles and factorises a spline
// system in the same way.
BS_EDP Create_BS_EDP(const BsEdpInputs &in) {
  const int Nt = in.Nt, Nx = in.Nx;
  double *x = in.x;
  const double theta = in.theta, T = in.T, b = in.b, a = in.a, rho = in.rho;
  const bool upwind = in.upwind, zero_slope = in.zero_slope;
  const double upwind_threshold = in.upwind_threshold;
  BS_EDP e{};
  if (Nx < 2 || Nt < 1 || x == nullptr) {
    e.status = COMPUTATION_FAILED;
    return e;
  }
  e.Nt = Nt;
  e.Nx = Nx;
  e.x = x;
  e.aux = in.aux;
  e.boundary = in.boundary;
  e.dt = T / Nt;
  // The first spacing stands for the whole grid, so x must be uniform.
  e.dx = x[1] - x[0];
  e.T = T;
  e.theta = theta;
  e.b = b;
  e.a = a;
  e.rho = rho;
  e.upwind = upwind;
  e.upwind_threshold = upwind_threshold;
  e.zero_slope = zero_slope;
  e.aux2 = in.aux2;
  e.M = kova_tridiag_mat_create(Nx);
  e.LU = kova_tridiag_mat_lu_create(Nx);
  e.work1 = kova_vect_create(Nx);
  e.work2 = kova_vect_create(Nx);
  if (e.M == nullptr || e.LU == nullptr || e.work1 == nullptr || e.work2 == nullptr) {
    EDP_Distruggi(e);
    e.status = MEMORY_ALLOCATION_FAILURE;
    return e;
  }
  const double dt = e.dt, dx = e.dx, th = theta;
  const double lambda = dt / dx, A = a * dt / (dx * dx);
  double cl = A - b * dt / (2 * dx), cu = A + b * dt / (2 * dx), cd = 2 * A + rho * dt;
  // One-sided convection where diffusion is weak against it.
  if (upwind && a < upwind_threshold * std::fabs(a + b)) {
    if (b <= 0) {
      cd = 2 * A + rho * dt - lambda * b;
      cl = A - lambda * b;
      cu = A;
    } else {
      cd = 2 * A + rho * dt + lambda * b;
      cu = A + lambda * b;
      cl = A;
    }
  }
  BsEdpLevel &im = e.implicit_level, &ex = e.explicit_level;
  im.lower = (1 - th) * cl, im.diag = -1 - (1 - th) * cd, im.upper = (1 - th) * cu;
  ex.lower = -th * cl, ex.diag = th * cd - 1, ex.upper = -th * cu;
  if (zero_slope) {
    im.first_diag = -(1 - th), im.first_upper = 1 - th;
    im.last_lower = -(1 - th), im.last_diag = 1 - th;
    ex.first_diag = -th, ex.first_upper = th;
    ex.last_lower = -th, ex.last_diag = th;
  } else {
    // The edge rows drop diffusion and take convection from the one inside neighbour, so no node
    // beyond the grid is needed.
    const double lb = lambda * b, rdt = rho * dt;
    im.first_diag = -1 - (1 - th) * (lb + rdt), im.first_upper = (1 - th) * lb;
    ex.first_upper = -th * lb, ex.first_diag = th * (lb + rdt) - 1;
    im.last_lower = -(1 - th) * lb, im.last_diag = (1 - th) * (lb - rdt) - 1;
    ex.last_diag = -1 - th * (lb - rdt), ex.last_lower = th * lb;
  }
  KovaTridiagMat *M = e.M;
  for (int i = 0; i < Nx; i++) M->D[i] = im.diag;
  for (int i = 0; i + 1 < Nx; i++) {
    M->DU[i] = im.upper;
    M->DL[i] = im.lower;
  }
  // Must follow the interior fill, which also wrote these edge entries.
  M->D[0] = im.first_diag;
  M->DU[0] = im.first_upper;
  M->DL[Nx - 2] = im.last_lower;
  M->D[Nx - 1] = im.last_diag;
  e.status = kova_tridiag_mat_lu_compute(e.LU, M) == 0 ? 0 : COMPUTATION_FAILED;
  return e;
}

void EDP_Distruggi(BS_EDP &edp) {
  kova_tridiag_mat_free(&edp.M);
  kova_tridiag_mat_lu_free(&edp.LU);
  kova_vect_free(&edp.work1);
  kova_vect_free(&edp.work2);
}

int Spline_Set_LU(Spline s) {
  const int n = s.n;
  KovaTridiagMat *M = s.M;
  for (int i = 0; i <= n; i++) M->D[i] = s.diag[i];
  for (int i = 0; i < n; i++) {
    M->DU[i] = s.h[i + 1];
    M->DL[i] = s.h[i + 1];
  }
  // The end conditions fold the outer unknowns into the first and last rows. With h[0] = h[1] = 1,
  // D[0] gains 2 and DU[0] becomes 1 - 1 = 0.
  if (s.not_a_knot) {
    const double *h = s.h;
    M->D[0] += h[0] * h[0] / h[1] + h[0];
    M->DU[0] -= h[0] * h[0] / h[1];
    M->DL[n - 1] -= h[n] * h[n] / h[n - 1];
    M->D[n] += h[n] * h[n] / h[n - 1] + h[n];
  }
  return kova_tridiag_mat_lu_compute(s.LU, M);
}
