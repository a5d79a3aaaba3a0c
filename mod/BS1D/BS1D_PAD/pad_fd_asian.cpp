/*
 * Solves tridiagonal systems by a factorisation without pivoting and fills the coefficients of one
 * Crank-Nicolson step. inv_Crout calls Initinv_Crout to factorise into the caller's work arrays,
 * then sweeps forward and back. Nothing is allocated or kept between calls.
 */
#include "mod/BS1D/BS1D_PAD/pad_fd_asian.h"

void Initinv_Crout(const double *lower, const double *diag, const double *upper, int first,
                   int rows, double *work_l, double *work_u) {
  const int last = first + rows - 1;
  work_l[first] = diag[first];
  for (int i = first + 1; i <= last; i++) {
    work_u[i - 1] = upper[i - 1] / work_l[i - 1];
    work_l[i] = diag[i] - lower[i] * work_u[i - 1];
  }
}

void inv_Crout(const double *rhs, const double *lower, const double *diag, const double *upper,
               int first, int rows, double *work_l, double *work_u, double *x) {
  const int last = first + rows - 1;
  // L has the pivots work_l on its diagonal and lower below it; U is unit
  // upper with work_u above the diagonal.
  Initinv_Crout(lower, diag, upper, first, rows, work_l, work_u);
  x[first] = rhs[first] / work_l[first];
  // rhs[i] is read before x[i] is written, so x may be the same array as rhs.
  for (int i = first + 1; i <= last; i++) x[i] = (rhs[i] - lower[i] * x[i - 1]) / work_l[i];
  for (int i = last - 1; i >= first; i--) x[i] -= work_u[i] * x[i + 1];
}

void Construit_Matrices_CN(int i0, double *A_low, double *A_diag, double *A_up, double *B_low,
                           double *B_diag, double *B_up, double mu, double sigma, double dt, int n,
                           int half) {
  const int top = n + half;
  const double u = sigma * sigma / 4, v = -(sigma * sigma + mu) / 4;
  for (int j = i0 + 1; j <= top; j++) {
    // The clearing matters for A_up[top] and B_up[top], which the half cell leaves unset.
    A_low[j] = A_diag[j] = A_up[j] = B_low[j] = B_diag[j] = B_up[j] = 0;
  }
  // The u and v terms cancel across each row, leaving a sum of -1/dt in both A and B (-0.5/dt in
  // row top), so both matrices act alike on a constant.
  for (int j = i0 + 1; j < top; j++) {
    const double am = j - i0 - 0.5, ap = j - i0 + 0.5;
    const double bm = j - i0 - 1.5, bp = j - i0 - 0.5;
    A_low[j] = u * am * am - v * am;
    A_diag[j] = -u * (am * am + ap * ap) - v - 1 / dt;
    A_up[j] = u * ap * ap + v * ap;
    B_low[j] = -u * bm * bm + v * bm;
    B_diag[j] = u * (bm * bm + bp * bp) + v - 1 / dt;
    B_up[j] = -u * bp * bp - v * bp;
  }
  const double am = top - i0 - 0.5, bm = top - i0 - 1.5;
  A_low[top] = u * am * am - v * am;
  A_diag[top] = -u * am * am + v * am - 0.5 / dt;
  B_low[top] = -u * bm * bm + v * bm;
  B_diag[top] = u * bm * bm - v * bm - 0.5 / dt;
}
