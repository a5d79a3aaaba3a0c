#include "common/math/rates/rate_grid.h"

#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/memory_budget.h"

namespace {

int grid_refuse(const char *why) {
  std::printf("Time grid: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

// Replaces the grid of the record by n + 2 uninitialised dates.
int grid_alloc(RateGridRef g, int N, double T) {
  kova_vect_free(g.t);
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  const int status =
      quorvel_check_budget(quorvel_bytes(static_cast<long long>(N) + 2, sizeof(double)));
  if (status != 0) return status;
  *g.t = kova_vect_create(N + 2);
  if (*g.t == nullptr) return MEMORY_ALLOCATION_FAILURE;
  *g.N = N;
  *g.T = T;
  return QUORVEL_OK;
}

}  // namespace

int rate_grid_uniform(RateGridRef g, int N, double T) {
  if (!(T > 0.0) || !std::isfinite(T)) {
    kova_vect_free(g.t);
    return grid_refuse("the final time must be positive");
  }
  const int status = grid_alloc(g, N, T);
  if (status != QUORVEL_OK) return status;
  for (int k = 0; k <= N + 1; k++) (*g.t)->array[k] = k * T / N;
  return QUORVEL_OK;
}

int rate_grid_two_dates(RateGridRef g, int N, double T1, double T2, double T) {
  if (N < 1 || !(T1 >= 0.0) || !(T2 >= 0.0) || !(T1 <= 2.0 * T) || !(T2 <= 2.0 * T)) {
    kova_vect_free(g.t);
    return -1;
  }
  if (rate_grid_uniform(g, N, T) != QUORVEL_OK) return -1;
  const double h = T / N;
  double *t = (*g.t)->array;
  int k1 = 0;
  for (int which = 0; which < 2; which++) {
    const double Ti = which == 0 ? T1 : T2;
    const int k = static_cast<int>(std::ceil(Ti / h));
    if (which == 0) k1 = k;
    if (k > 0 && k < N && Ti - t[k - 1] > 1e-5 * h) t[k] = Ti;
  }
  return k1;
}

int rate_grid_tenor(RateGridRef g, int NtY, double T0, double T, double period) {
  if (NtY < 1) {
    kova_vect_free(g.t);
    return STEP_NUMBER_TOO_SMALL;
  }
  if (!(period > 0.0) || !(T0 >= 0.0) || !(T >= T0) || !std::isfinite(T) ||
      !std::isfinite(period)) {
    kova_vect_free(g.t);
    return grid_refuse("the dates must satisfy 0 <= T0 <= T and the period be positive");
  }
  const double h = period / NtY;
  // At least one step before a first date T0 > 0, so that T0 is a grid date
  // even when it comes before the first step h.
  const double k0 = T0 > 0.0 ? std::fmax(1.0, std::floor(T0 / h)) : 0.0;
  const double m = std::trunc((T - T0) / period + 0.1);
  if (k0 + NtY * m > 1e8) {
    kova_vect_free(g.t);
    return grid_refuse("too many time steps");
  }
  const int K0 = static_cast<int>(k0), N = NtY * static_cast<int>(m) + K0;
  const int status = grid_alloc(g, N, T);
  if (status != QUORVEL_OK) return status;
  double *t = (*g.t)->array;
  t[0] = 0.0;
  for (int k = 1; k <= K0; k++) t[k] = k * T0 / K0;
  for (int k = 1; k <= N + 1 - K0; k++) t[K0 + k] = T0 + k * h;
  return QUORVEL_OK;
}

int rate_grid_place(KovaVect *t, int N, double h, double T0) {
  if (!(T0 >= 0.0) || !(h > 0.0)) return -1;
  const double k = std::floor(T0 / h);
  if (k > N) return -1;
  const int K = static_cast<int>(k);
  if (K > 0 && t->array[K + 1] - T0 > 1e-5 * h) t->array[K] = T0;
  return K;
}

int rate_grid_check(const KovaVect *t, int N) {
  if (t == nullptr || N < 1 || t->size < N + 2) return grid_refuse("no time grid");
  if (t->array[0] != 0.0) return grid_refuse("the grid must start at 0");
  for (int k = 1; k <= N + 1; k++)
    if (!(t->array[k] > t->array[k - 1]) || !std::isfinite(t->array[k]))
      return grid_refuse("the grid dates must be finite and strictly increasing");
  return QUORVEL_OK;
}

int rate_index_time_up(const KovaVect *t, int N, double s) {
  if (t == nullptr) {
    std::printf("FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
    std::fflush(stdout);
    return 0;
  }
  const double *d = t->array;
  if (!(s > d[0])) return 0;
  if (s > d[N + 1]) return N + 1;
  // Smallest k in 1..N+1 with s <= d[k].
  int lo = 1, hi = N + 1;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (s <= d[mid])
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

int rate_index_time_down(const KovaVect *t, int N, double s) {
  if (t == nullptr) {
    std::printf("FATALE ERREUR, PAS DE GRILLE DE TEMPS !");
    std::fflush(stdout);
    return -1;
  }
  const double *d = t->array;
  if (!(s >= d[0])) return -1;
  if (s >= d[N]) return N;
  int lo = 0, hi = N;  // d[lo] <= s < d[hi]
  while (hi - lo > 1) {
    const int mid = lo + (hi - lo) / 2;
    if (d[mid] <= s)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

double rate_ou_space_step(double dt, double k, double sigma) {
  const double v = k == 0.0 ? 2.0 * dt : -std::expm1(-2.0 * k * dt) / k;
  return sigma * std::sqrt(1.5 * v);
}
