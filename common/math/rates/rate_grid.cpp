/*
 * Builds the date grids of trinomial short-rate trees, finds dates on them, sizes the tree's state
 * ranges and rolls values back through it. A tree needs its grid first, then rate_tree_layout,
 * then shifts written into alpha by the caller, and only then rate_tree_rollback. Grids carry one
 * date beyond step N, so that step N also has a length over which a shift can be fitted.
 */
#include "common/math/rates/rate_grid.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/error_msg.h"
#include "common/math/rates/tree_short_rate.h"
#include "common/memory_budget.h"
#include "kova/kova_specfun.h"

namespace {

int grid_refuse(const char *why) {
  std::printf("Time grid: %s\n", why);
  std::fflush(stdout);
  return COMPUTATION_FAILED;
}

// Replaces the grid of the record by n + 2 uninitialised dates.
int grid_alloc(RateGridRef g, int N, double T) {
  // The old dates go before any check can fail, while N and T are written only once the new vector
  // exists.
  kova_vect_free(g.t);
  if (N < 1) return STEP_NUMBER_TOO_SMALL;
  // N is widened before 2 is added, so the size computation cannot overflow an int.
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
  // The loop runs one step past T: T = 1 and N = 4 give 0, 0.25, 0.5, 0.75, 1 and 1.25.
  for (int k = 0; k <= N + 1; k++) (*g.t)->array[k] = k * T / N;
  return QUORVEL_OK;
}

int rate_grid_two_dates(RateGridRef g, int N, double T1, double T2, double T) {
  // The negated comparisons also reject NaN, and the 2 T bound limits Ti / h to about 2 N before
  // it is cast to int.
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
    // With h = 0.25, a date of 0.3 has k = 2, so 0.5 moves back to 0.3. Dates 0 and N stay put,
    // and the 1e-5 margin stops a moved date from landing on its predecessor. The index of T1 is
    // returned even when nothing moved.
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
  // The 0.1 absorbs rounding: 0.3 / 0.1 evaluates just under 3 and must still count as three
  // periods.
  const double m = std::trunc((T - T0) / period + 0.1);
  // The total is bounded while still a double, so the casts to int below stay in range.
  if (k0 + NtY * m > 1e8) {
    kova_vect_free(g.t);
    return grid_refuse("too many time steps");
  }
  const int K0 = static_cast<int>(k0), N = NtY * static_cast<int>(m) + K0;
  const int status = grid_alloc(g, N, T);
  if (status != QUORVEL_OK) return status;
  double *t = (*g.t)->array;
  t[0] = 0.0;
  // The steps up to T0 are stretched to end exactly on it: T0 = 0.3 with h = 0.25 gives one step
  // of 0.3. After T0 the step is exactly h, so every period end falls on a grid date, NtY steps
  // apart.
  for (int k = 1; k <= K0; k++) t[k] = k * T0 / K0;
  for (int k = 1; k <= N + 1 - K0; k++) t[K0 + k] = T0 + k * h;
  return QUORVEL_OK;
}

int rate_grid_place(KovaVect *t, int N, double h, double T0) {
  if (!(T0 >= 0.0) || !(h > 0.0)) return -1;
  const double k = std::floor(T0 / h);
  // Compared as a double before the cast; K <= N also keeps the read of date K + 1 inside the
  // vector.
  if (k > N) return -1;
  const int K = static_cast<int>(k);
  // Here the date below T0 moves up, so the margin is kept to the next one: h = 0.25 and T0 = 0.3
  // turn date 1 into 0.3. Date 0 never moves, as rate_grid_check requires the grid to start at 0.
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
  // The negated test also sends NaN to 0. A date past the grid gets N + 1, the same index as one
  // inside the last interval.
  if (!(s > d[0])) return 0;
  if (s > d[N + 1]) return N + 1;
  // Smallest k in 1..N+1 with s <= d[k].
  int lo = 1, hi = N + 1;
  // The answer always lies in lo..hi. A date equal to d[mid] keeps mid as a candidate, so an exact
  // grid date returns its own index.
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
  // Date N + 1 is not consulted: every later date maps to step N.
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
  // expm1 keeps precision when k dt is tiny, where 1 - exp would cancel. At k = 0 the quotient is
  // replaced by its limit 2 dt.
  const double v = k == 0.0 ? 2.0 * dt : -std::expm1(-2.0 * k * dt) / k;
  return sigma * std::sqrt(1.5 * v);
}

int rate_tree_rollback(const RateTreeNodes &tree, const RateTreeRoll &roll, KovaVect *work,
                       KovaVect *values, int n, int m) {
  if (n <= m) return QUORVEL_OK;
  if (tree.t == nullptr || tree.jmin == nullptr || tree.jmax == nullptr || tree.alpha == nullptr)
    return roll.refuse("the tree is not built");
  if (m < 0 || n > tree.N) return roll.refuse("steps out of the tree");
  const int *lo = tree.jmin->array, *hi = tree.jmax->array;
  if (values->size != hi[n] - lo[n] + 1)
    return roll.refuse("the value vector does not match its step");
  const double *t = tree.t->array, *alpha = tree.alpha->array;
  std::vector<double> dx(n + 1);
  for (int i = 0; i <= n; i++) dx[i] = roll.dx(i);
  // The two vectors take turns as source and destination; each keeps its
  // storage once it has held the widest step.
  KovaVect *src = values, *dst = work;
  for (int i = n; i > m; i--) {
    const double dt = t[i] - t[i - 1];
    // Step 0 has the single node j = 0, so its ratio is irrelevant and is set to 0.
    const double mu = i == 1 ? 0.0 : std::exp(-roll.a * dt) * dx[i - 1] / dx[i];
    if (kova_vect_resize(dst, hi[i - 1] - lo[i - 1] + 1) != 0) return MEMORY_ALLOCATION_FAILURE;
    // The shifted pointers let V and W be indexed by the state number j, which may be negative;
    // V[lo[i]] is the first stored value.
    const double *V = src->array - lo[i];
    double *W = dst->array - lo[i - 1];
    for (int j = lo[i - 1]; j <= hi[i - 1]; j++) {
      const double x = j * mu;
      // Branching around the nearest node keeps eta within half a step: j = 2 and mu = 0.9 give x
      // = 1.8, k = 2, eta = -0.2. Nodes k - 1 and k + 1 exist because rate_tree_layout widens each
      // range by one on both sides.
      const int k = kova_iround(x);
      const double eta = x - k;
      const double pu = ProbaUp(eta), pm = ProbaMiddle(eta), pd = 1.0 - pu - pm;
      W[j] = (pd * V[k - 1] + pm * V[k] + pu * V[k + 1]) *
             std::exp(-roll.f(alpha[i - 1] + j * dx[i - 1]) * dt);
    }
    KovaVect *tmp = src;
    src = dst;
    dst = tmp;
  }
  // After an odd number of steps the result sits in work, so it is copied across; callers read it
  // from values.
  kova_vect_clone(src == values ? work : values, src);
  return QUORVEL_OK;
}

int rate_tree_layout(int N, const double *mu, std::vector<int> &lo, std::vector<int> &hi,
                     long long *width, const RateTreeArrays &out) {
  // Needs N >= 1 and vectors of N + 1 entries, since step 1 is written unconditionally.
  lo[0] = hi[0] = 0;
  lo[1] = -1;
  hi[1] = 1;
  long long w = 3;
  for (int i = 1; i < N; i++) {
    lo[i + 1] = kova_iround(lo[i] * mu[i]) - 1;
    // Ratios below 1 stop the growth: with mu = 0.5, hi = 2 gives round(1) + 1 = 2 again, while mu
    // = 1 adds a node on each side at every step.
    hi[i + 1] = kova_iround(hi[i] * mu[i]) + 1;
    if (hi[i + 1] - lo[i + 1] + 1 > w) w = hi[i + 1] - lo[i + 1] + 1;
  }
  *width = w;
  // The 2 w doubles stand for the two state rows a caller needs while fitting. The check precedes
  // the frees, so a refusal leaves the old arrays in place.
  const int status = quorvel_check_budget(quorvel_size_sum(
      quorvel_bytes(2 * w, sizeof(double)), quorvel_bytes(3LL * (N + 1), sizeof(double))));
  if (status != QUORVEL_OK) return status;
  kova_vect_int_free(out.jmin);
  kova_vect_int_free(out.jmax);
  kova_vect_free(out.alpha);
  *out.jmin = kova_vect_int_create_from_ptr(N + 1, lo.data());
  *out.jmax = kova_vect_int_create_from_ptr(N + 1, hi.data());
  *out.alpha = kova_vect_create(N + 1);
  // If one allocation fails all three are released, so ranges never exist without their shifts.
  if (*out.jmin == nullptr || *out.jmax == nullptr || *out.alpha == nullptr) {
    kova_vect_int_free(out.jmin);
    kova_vect_int_free(out.jmax);
    kova_vect_free(out.alpha);
    return MEMORY_ALLOCATION_FAILURE;
  }
  return QUORVEL_OK;
}
