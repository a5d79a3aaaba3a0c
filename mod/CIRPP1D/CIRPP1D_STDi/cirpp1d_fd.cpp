// The finite-difference grid of the CIR++ bonds and bond options.
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_fd.h"

#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/credit/cirpp.h"

CirPP1dFdGrid::~CirPP1dFdGrid() {
  kova_tridiag_mat_free(&B);
  kova_tridiag_mat_lu_free(&LU);
  kova_vect_free(&in);
  kova_vect_free(&out);
}

int CirPP1dFdGrid::build(const CirPP1dInputs &m, int M_, int N_, double S_, double xmax_,
                         double Theta, bool top_zero, long long rows) {
  if (M_ < 3 || N_ < 1) return STEP_NUMBER_TOO_SMALL;
  if (!(S_ > 0.0)) {
    Fprintf(2, "Contract Maturity must be positive!\n");
    return COMPUTATION_FAILED;
  }
  if (int err = quorvel_check_budget(quorvel_bytes((rows + 12) * static_cast<long long>(M_), 8)))
    return err;
  M = M_;
  N = N_;
  S = S_;
  xmax = xmax_;
  h = xmax / M;
  dt = S / N;
  KovaTridiagMat *A = kova_tridiag_mat_create(M);
  B = kova_tridiag_mat_create(M);
  LU = kova_tridiag_mat_lu_create(M);
  in = kova_vect_create_from_zero(M);
  out = kova_vect_create_from_zero(M);
  if (A == nullptr || B == nullptr || LU == nullptr || in == nullptr || out == nullptr) {
    kova_tridiag_mat_free(&A);
    return MEMORY_ALLOCATION_FAILURE;
  }
  // dt times the operator's row j: lo W[j-1] + di W[j] + up W[j+1].
  for (int j = 0; j < M; j++) {
    double lo = 0.0, di = 0.0, up = 0.0;
    if (j == 0) {
      di = -dt * m.k * m.theta / h;
      up = dt * m.k * m.theta / h;
    } else if (j < M - 1) {
      const double x = j * h;
      const double drift = dt * m.k * (m.theta - x) / (2.0 * h);
      const double diffusion = dt * m.sigma * m.sigma * x / (2.0 * h * h);
      lo = diffusion - drift;
      di = -2.0 * diffusion - dt * x;
      up = diffusion + drift;
    }
    if (j < M - 1) {
      A->D[j] = 1.0 - Theta * di;
      B->D[j] = 1.0 + (1.0 - Theta) * di;
      A->DU[j] = -Theta * up;
      B->DU[j] = (1.0 - Theta) * up;
      if (j > 0) {
        A->DL[j - 1] = -Theta * lo;
        B->DL[j - 1] = (1.0 - Theta) * lo;
      }
    } else {
      // The top node: W = 0, or W equal to the node below.
      A->D[j] = 1.0;
      B->D[j] = 0.0;
      A->DL[j - 1] = top_zero ? 0.0 : -1.0;
      B->DL[j - 1] = 0.0;
    }
  }
  const int err = kova_tridiag_mat_lu_compute(LU, A);
  kova_tridiag_mat_free(&A);
  return err == 0 ? 0 : COMPUTATION_FAILED;
}

int CirPP1dFdGrid::index_at_most(double s) const {
  const double k = std::floor(s / dt + 1e-9);
  if (!(k >= 0.0)) return 0;
  return k >= N ? N : static_cast<int>(k);
}

void CirPP1dFdGrid::step(double *W) const {
  for (int j = 0; j < M; j++) in->array[j] = W[j];
  kova_tridiag_mat_mult_vect_inplace(out, B, in);
  kova_tridiag_mat_lu_syslin_inplace(LU, out);
  for (int j = 0; j < M; j++) W[j] = out->array[j];
}

int CirPP1dFdGrid::value_at(const double *W, double x, double *value) const {
  if (x < 0.0) {
    Fprintf(2, "x(s) IS NON POSITIVE, OUT OF RANGE OF EDP COMPUTION, rx0 MUST BE CHANGED\n");
    return COMPUTATION_FAILED;
  }
  if (!(x <= (M - 1) * h)) {
    Fprintf(2, "x(s) IS TOO BIG, OUT OF RANGE OF EDP COMPUTION, rx0 MUST BE CHANGED\n");
    return COMPUTATION_FAILED;
  }
  int j = static_cast<int>(std::ceil(x / h));
  if (j < 1) j = 1;
  if (j > M - 1) j = M - 1;
  const double w = j - x / h;
  *value = (1.0 - w) * W[j] + w * W[j - 1];
  return 0;
}

double cirpp1d_fd_shift_integral(const ZCMarketData *zc, const CirPP1dInputs &m, double x0,
                                 double a, double b) {
  return std::log(BondPrice(zc, a)) - std::log(BondPrice(zc, b)) -
         std::log(cirpp_zero_coupon(m.k, m.theta, m.sigma, x0, a)) +
         std::log(cirpp_zero_coupon(m.k, m.theta, m.sigma, x0, b));
}

double cirpp1d_fd_start(const CirPP1dInputs &) { return 0.0; }

double cirpp1d_fd_factor(const ZCMarketData *zc, const CirPP1dInputs &m) {
  const double x0 = cirpp1d_fd_start(m);
  if (m.t == 0.0) return x0;
  return m.r - cirpp1d_shift(zc, m, x0, m.t);
}
