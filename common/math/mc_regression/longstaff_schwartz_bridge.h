// Longstaff-Schwartz regression on paths simulated backwards in time by a
// Brownian bridge: at every exercise date, from the last but one down to
// the first after the start, the discounted cash flows of the paths in the
// money are regressed on a basis of the prices, and a path exercises where
// its payoff beats the fitted continuation. Only one date of every path is
// held. Shared by the one- and two-asset Black-Scholes methods, which give
// the prices of a path from its Brownian values, the payoff and the basis.
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_LONGSTAFF_SCHWARTZ_BRIDGE_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_LONGSTAFF_SCHWARTZ_BRIDGE_H

#include <cmath>
#include <cstddef>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_rand.h"
#include "kova/kova_vector.h"

// The sizes of one run: N paths of `factors` independent Brownian motions,
// D basis functions, generator gen, n >= 2 dates 0, dt, ..., T
// (dt = T/(n - 1)), the continuous rate r; no exercise at date 0 when
// no_start_exercise is not 0. When floor_index is a basis index, that basis
// function is a lower bound of the value of holding the option (its
// European value over the dates left): a path is then never exercised where
// its payoff lies below it, whatever the fit says.
struct LsBridgeRun {
  long N;
  int factors;
  int D;
  int gen;
  int n;
  double T;
  double r;
  int no_start_exercise;
  int floor_index = -1;
};

// Working storage of one run, released on every exit.
struct LsBridgeWorkspace {
  std::vector<double> fp;     // each path's discounted cash flow
  std::vector<double> w;      // the Brownian values, `factors` per path
  std::vector<double> x;      // the prices at the current date, `factors` per path
  std::vector<double> z;      // the normals of one bridge step
  std::vector<double> pay;    // the payoff at the current date
  std::vector<double> basis;  // D basis values per path in the money
  KovaMat *A = nullptr;       // normal matrix of the regression
  KovaVect *b = nullptr;      // right-hand side, then the coefficients
  ~LsBridgeWorkspace() {
    kova_mat_free(&A);
    kova_vect_free(&b);
  }
};

// Sizes the workspace within the memory budget: 0 or
// MEMORY_ALLOCATION_FAILURE.
int ls_bridge_allocate(LsBridgeWorkspace &ws, const LsBridgeRun &run);

// The Bermudan price of one run into *price and its standard error into
// *error: 0 or MEMORY_ALLOCATION_FAILURE. The error is the sample standard
// error of the paths' discounted cash flows under the fitted rule (0 with a
// single path, and 0 where immediate exercise at the start wins: that price
// is the payoff itself).
//  - point(k, w, x): the `factors` prices x at date k (k = n - 1 is the
//    maturity T) of a path whose Brownian values there are w;
//  - payoff(x): the payoff at the prices x;
//  - basis(k, x, h, phi): the D basis values at x at date k, where the
//    payoff is h;
//  - h0: the payoff at the start.
// The draws: at maturity N·factors normals (path after path, factor after
// factor) scaled by sqrt(T); at every earlier date as many for the bridge
// back from the following date.
template <class Point, class Payoff, class Basis>
int ls_bridge_price(double *price, double *error, const LsBridgeRun &run, double h0, Point point,
                    Payoff payoff, Basis basis) {
  *price = 0.0;
  *error = 0.0;
  LsBridgeWorkspace ws;
  if (const int st = ls_bridge_allocate(ws, run); st != 0) return st;
  const long N = run.N;
  const int f = run.factors, D = run.D;
  const std::size_t NF = static_cast<std::size_t>(N) * f;
  double *fp = ws.fp.data(), *w = ws.w.data(), *x = ws.x.data(), *z = ws.z.data();
  double *pay = ws.pay.data(), *bv = ws.basis.data(), *A = ws.A->array, *b = ws.b->array;

  const double dt = run.T / (run.n - 1), disc = std::exp(-run.r * dt);
  // Maturity.
  const double sqT = std::sqrt(run.T);
  kova_rand_normal_fill(w, static_cast<long>(NF), run.gen);
  for (std::size_t i = 0; i < NF; i++) w[i] *= sqT;
  for (long j = 0; j < N; j++) {
    point(run.n - 1, w + j * f, x + j * f);
    const double h = payoff(x + j * f);
    fp[j] = h > 0 ? disc * h : 0.0;
  }
  for (int k = run.n - 2; k >= 1; k--) {
    // Brownian bridge back one date.
    const double ratio = static_cast<double>(k) / (k + 1), sd = std::sqrt(dt * ratio);
    kova_rand_normal_fill(z, static_cast<long>(NF), run.gen);
    for (std::size_t i = 0; i < NF; i++) w[i] = ratio * w[i] + sd * z[i];
    // Regression of the cash flows on the basis over the paths in the money
    // (upper half of the normal matrix, mirrored afterwards).
    for (int i = 0; i < D * D; i++) A[i] = 0.0;
    for (int i = 0; i < D; i++) b[i] = 0.0;
    for (long j = 0; j < N; j++) {
      point(k, w + j * f, x + j * f);
      pay[j] = payoff(x + j * f);
      if (!(pay[j] > 0)) continue;
      double *v = bv + static_cast<std::size_t>(j) * D;
      basis(k, x + j * f, pay[j], v);
      for (int i = 0; i < D; i++) {
        const double vi = v[i];
        for (int l = i; l < D; l++) A[i * D + l] += vi * v[l];
        b[i] += fp[j] * vi;
      }
    }
    for (int i = 1; i < D; i++)
      for (int l = 0; l < i; l++) A[i * D + l] = A[l * D + i];
    // A singular system still gets its minimum-norm solution; only a failure
    // of the solver itself (workspace) is reported.
    if (kova_mat_ls(ws.A, ws.b) != 0) return MEMORY_ALLOCATION_FAILURE;
    for (long j = 0; j < N; j++) {
      if (pay[j] > 0) {
        const double *v = bv + static_cast<std::size_t>(j) * D;
        double cont = 0.0;
        for (int i = 0; i < D; i++) cont += b[i] * v[i];
        const bool floor_below = run.floor_index < 0 || v[run.floor_index] < pay[j];
        if (cont < pay[j] && floor_below) fp[j] = pay[j];
      }
      fp[j] *= disc;
    }
  }
  double sum = 0.0, sum2 = 0.0;
  for (long j = 0; j < N; j++) {
    sum += fp[j];
    sum2 += fp[j] * fp[j];
  }
  const double Nd = static_cast<double>(N), mean = sum / Nd;
  if (h0 > 0 && run.no_start_exercise == 0 && mean < h0) {
    *price = h0;
    return 0;
  }
  *price = mean;
  if (N > 1) *error = std::sqrt(std::fmax(sum2 / Nd - mean * mean, 0.0) / (Nd - 1));
  return 0;
}

#endif
