// The finite-difference grid of the CIR++ bonds and bond options: the
// pricing equation with the shift factored out, V(s, x) = exp(-integral of
// phi) W(s, x),
//   W_s + k (theta - x) W_x + (sigma^2 x / 2) W_xx - x W = 0,
// on the nodes x_j = j h, j = 0 .. M-1, h = xmax / M, and a time grid of
// equal steps between the dates of the product. Each step back weighs the implicit level by Theta
// (one half: Crank-Nicolson); the row x = 0 takes the one-sided drift
// k theta W_x, the top row either W = 0 or equal top two nodes.
#ifndef QUORVEL_MOD_CIRPP1D_CIRPP1D_STDI_CIRPP1D_FD_H
#define QUORVEL_MOD_CIRPP1D_CIRPP1D_STDI_CIRPP1D_FD_H

#include <vector>

#include "common/size_limits.h"

#include "kova/kova_tridiag.h"
#include "mod/CIRPP1D/CIRPP1D_STDi/cirpp1d_stdi.h"

struct CirPP1dFdGrid {
  int M = 0, N = 0;
  double S = 0.0, h = 0.0, xmax = 0.0;
  // The time grid t_0 = 0 < ... < t_N = S, equal steps between the dates
  // given to build.
  std::vector<double> t;
  // The two matrices of each distinct step length, and the section of each
  // step (from row n to row n + 1: section[n]).
  struct Section {
    double dt = 0.0;
    KovaTridiagMat *B = nullptr;
    KovaTridiagMatLU *LU = nullptr;
  };
  std::vector<Section> sections;
  std::vector<int> section;
  KovaVect *in = nullptr, *out = nullptr;

  CirPP1dFdGrid() = default;
  CirPP1dFdGrid(const CirPP1dFdGrid &) = delete;
  CirPP1dFdGrid &operator=(const CirPP1dFdGrid &) = delete;
  ~CirPP1dFdGrid();

  // Sets the grids and the matrices: N time steps over [0, S], shared
  // between the spans the dates (each in (0, S)) cut it into in proportion
  // to their lengths, at least one each, so that every date is a grid time.
  // top_zero: W = 0 on the top node, otherwise the top two nodes equal.
  // rows is the number of value rows of M doubles the caller will keep, for
  // the memory budget. Returns 0 or an error index (STEP_NUMBER_TOO_SMALL,
  // MEMORY_ALLOCATION_FAILURE).
  int build(const CirPP1dInputs &m, int M, int N, double S, double xmax, double Theta,
            bool top_zero, long long rows, std::vector<double> dates = {});
  double time(int n) const { return t[n]; }
  // The last grid index whose time is at most s (within rounding), in 0..N.
  int index_at_most(double s) const;
  // One step back: W (M values) from row n to row n - 1, in place.
  void step(double *W, int n) const;
  // W interpolated linearly at x, into *value. A factor value below 0 or
  // above the top node prints its message and returns COMPUTATION_FAILED.
  int value_at(const double *W, double x, double *value) const;

 private:
  int build_section(const CirPP1dInputs &m, double Theta, bool top_zero, Section *sec);
};

// The integral of the shift phi = fM - fCIR(., x0) from a to b, exactly:
// ln P(0, a) - ln P(0, b) - ln P_CIR(a | x0) + ln P_CIR(b | x0).
double cirpp1d_fd_shift_integral(const ZCMarketData *zc, const CirPP1dInputs &m, double x0,
                                 double a, double b);

// The factor's value at the start of the curve used by the grids.
double cirpp1d_fd_start(const CirPP1dInputs &m);

// The factor value x = r - phi(t) at the current date (the start value at
// t = 0).
double cirpp1d_fd_factor(const ZCMarketData *zc, const CirPP1dInputs &m);

// 0 when the method's N time steps on M factor nodes (a tridiagonal solve
// a step) stay within a minute's work; otherwise the refusal of its
// "TimeStepNumber" with the range, and COMPUTATION_FAILED.
inline int cirpp1d_fd_steps_check(const PricingMethod *met, int M, int N) {
  return quorvel_grid_steps_check(met->Name, met->Par[CIRPP1D_FD_TIME_STEPS].Vname, N, 1,
                                  M > 1 ? M : 1, 2.0);
}

#endif
