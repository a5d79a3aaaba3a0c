// Time grids shared by the short-rate trees: the grid builders write the
// final time, the step count and the N + 2 dates (the last one step beyond
// the last step) of a tree record; the lookups find a date's index.
#ifndef QUORVEL_COMMON_MATH_RATES_RATE_GRID_H
#define QUORVEL_COMMON_MATH_RATES_RATE_GRID_H

#include <functional>
#include <vector>

#include "kova/kova_vector.h"

// The grid fields of a tree record.
struct RateGridRef {
  double *T;
  int *N;
  KovaVect **t;
};

// N + 2 dates k T / N. Returns 0, or an error index after a message (N < 1,
// T not positive, over the memory budget); the record is then left without
// a grid.
int rate_grid_uniform(RateGridRef g, int N, double T);

// K0 = floor(T0 / h) steps of T0 / K0 up to T0 (none when K0 is 0, the grid
// then starting 0, T0 + h, ...), then steps of h = period / NtY, with
// N = NtY trunc((T - T0) / period + 0.1) + K0. Returns 0 or an error index.
int rate_grid_tenor(RateGridRef g, int NtY, double T0, double T, double period);

// The uniform grid of N steps up to T with the dates T1 and T2 moved onto
// the grid: date k = ceil(Ti N / T) becomes Ti when 0 < k < N and Ti lies
// more than 1e-5 steps after date k - 1. Returns the index k of T1, or -1
// (the record left without a grid) when N < 1, T1 or T2 is negative or
// beyond 2 T, or the uniform grid is refused.
int rate_grid_two_dates(RateGridRef g, int N, double T1, double T2, double T);

// Moves date K = floor(T0 / h) onto T0 when K > 0 and t[K+1] - T0 > 1e-5 h;
// returns K, or -1 when T0 is negative or beyond the grid.
int rate_grid_place(KovaVect *t, int N, double h, double T0);

// 0 when t holds N + 2 finite, strictly increasing dates from 0; otherwise
// prints why and returns COMPUTATION_FAILED.
int rate_grid_check(const KovaVect *t, int N);

// The first grid date at or after s (see IndexTime); prints "FATALE ERREUR,
// PAS DE GRILLE DE TEMPS !" and gives 0 without a grid.
int rate_index_time_up(const KovaVect *t, int N, double s);

// The last grid date among t[0..N] not after s (N when s >= t[N]); -1
// before the grid, and -1 after "FATALE ERREUR, PAS DE GRILLE DE TEMPS !"
// without a grid.
int rate_index_time_down(const KovaVect *t, int N, double s);

// sigma sqrt(1.5 (1 - exp(-2 k dt)) / k): the space step of an Ornstein-Uhlenbeck factor of speed k
// over dt, with its limit sqrt(3 dt) sigma at k = 0.
double rate_ou_space_step(double dt, double k, double sigma);

// The records of a tree that rate_tree_layout replaces.
struct RateTreeArrays {
  KovaVectInt **jmin, **jmax;
  KovaVect **alpha;
};

// The state ranges of a trinomial tree of N steps from its branch ratios
// mu[1..N-1]: lo = hi = 0 at step 0, -1 and 1 at step 1, then
// round(lo mu) - 1 and round(hi mu) + 1; *width the widest step. Checks the
// memory budget, then replaces jmin and jmax by the ranges and alpha by N + 1
// uninitialised entries. Returns 0 or an error index (nothing allocated).
int rate_tree_layout(int N, const double *mu, std::vector<int> &lo, std::vector<int> &hi,
                     long long *width, const RateTreeArrays &out);

// The nodes of a trinomial short-rate tree: the dates t[0..N+1], the state
// range jmin[i]..jmax[i] and the shift alpha[i] of each step.
struct RateTreeNodes {
  int N;
  const KovaVect *t;
  const KovaVectInt *jmin, *jmax;
  const KovaVect *alpha;
};

// How a tree rolls back: mean-reversion speed a, dx(i) the space step of
// step i (0 at step 0), f the short rate of a state, refuse the tree's
// refusal (prints why, returns the error index).
struct RateTreeRoll {
  double a;
  std::function<double(int)> dx;
  double (*f)(double);
  int (*refuse)(const char *why);
};

// values (step n) discounted back to step m on the tree, the branches of
// node j going to k - 1, k, k + 1, k = round(j mu), mu = exp(-a dt) dx_(i-1)
// / dx_i, with the probabilities ProbaUp / ProbaMiddle at j mu - k; work is
// the other vector of the two that take turns. Returns 0, an error index
// after refuse (no tree, steps outside it, a value vector of another size),
// or MEMORY_ALLOCATION_FAILURE.
int rate_tree_rollback(const RateTreeNodes &tree, const RateTreeRoll &roll, KovaVect *work,
                       KovaVect *values, int n, int m);

#endif
