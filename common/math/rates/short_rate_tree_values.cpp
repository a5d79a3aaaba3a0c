// Building, roll-back and bond options of a fitted short-rate tree.
#include "common/math/rates/short_rate_tree_values.h"

#include <cmath>

#include "common/error_msg.h"

namespace {

// Dates closer than this (per year of date) to a grid date are on it.
constexpr double kDateRounding = 1e-9;

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

}  // namespace

int short_rate_tree_expiry_grid(ShortRateTreeValues *t, int steps, double T, double S) {
  if (!(T > 0.0 && T < S) || steps < 1) return SetTimeGrid_Tenor(&t->tree, steps, 0.0, S, S);
  // Shares the steps out by time, with at least one after expiry: 10 steps, T = 3 and S = 5 give 4
  // for the two years from T to S.
  const double after = std::fmax(1.0, std::nearbyint(steps * (S - T) / S));
  // Keeps the cast to int below in range; the negated form also catches NaN.
  if (!(after <= 1e8)) return SetTimeGrid_Tenor(&t->tree, steps, 0.0, S, S);
  return SetTimeGrid_Tenor(&t->tree, static_cast<int>(after), T, S, S - T);
}

int short_rate_tree_build(ShortRateTreeValues *t, const ZCMarketData *zc) {
  if (int err = SetTreeShortRate(&t->tree, t->params, zc, t->f, t->fprime, t->finv)) return err;
  // One entry is enough here, as the vectors are resized when filled or rolled back. If a creation
  // fails, the record's destructor releases the others.
  t->V = kova_vect_create(1);
  t->B = kova_vect_create(1);
  t->work = kova_vect_create(1);
  if (t->V == nullptr || t->B == nullptr || t->work == nullptr) return MEMORY_ALLOCATION_FAILURE;
  return 0;
}

int short_rate_tree_back(ShortRateTreeValues *t, KovaVect *v, int n, int m) {
  return BackwardIteration(&t->tree, t->params, t->work, v, n, m, t->f);
}

int short_rate_tree_fill(ShortRateTreeValues *t, KovaVect *v, int k, double value) {
  const int nodes = t->tree.jmax->array[k] - t->tree.jmin->array[k] + 1;
  if (kova_vect_resize(v, nodes) != 0) return MEMORY_ALLOCATION_FAILURE;
  kova_vect_set_all(v, value);
  return 0;
}

int short_rate_tree_step(const ShortRateTreeValues *t, double date) {
  // Shifting the date back slightly stops rounding from pushing it to the next step: 2.000000001
  // becomes about 1.999999999 and still finds the grid date 2. Below one year the shift stays at
  // 1e-9.
  return IndexTime(&t->tree, date - kDateRounding * std::fmax(1.0, std::fabs(date)));
}

int short_rate_tree_zcoption_back(ShortRateTreeValues *t, int n, int m, const NumFunc_1 *payoff,
                                  int american) {
  // Without early exercise the roll can be done in one call. Otherwise it goes step by step,
  // because V must be compared with the payoff at each date, and B has to reach the same step
  // first.
  if (american == 0) return short_rate_tree_back(t, t->V, n, m);
  for (int k = n; k > m; k--) {
    if (int err = short_rate_tree_back(t, t->V, k, k - 1)) return err;
    if (int err = short_rate_tree_back(t, t->B, k, k - 1)) return err;
    for (int j = 0; j < t->V->size; j++) {
      const double exercise = evaluate(*payoff, t->B->array[j]);
      if (t->V->array[j] < exercise) t->V->array[j] = exercise;
    }
  }
  return 0;
}

int short_rate_tree_zcoption(ShortRateTreeValues *t, const NumFunc_1 *payoff, int american,
                             double T, double *price) {
  *price = 0.0;
  const int N = t->tree.N;
  const int nT = short_rate_tree_step(t, T);
  // The lookup can return N + 1 for a date past the last step, where no nodes exist.
  if (nT > N) {
    Fprintf(2, "The option maturity lies beyond the tree!\n");
    return COMPUTATION_FAILED;
  }
  if (int err = short_rate_tree_fill(t, t->B, N, 1.0)) return err;
  if (int err = short_rate_tree_back(t, t->B, N, nT)) return err;
  // V takes the size of B so that entry j of both vectors refers to the same node.
  if (kova_vect_resize(t->V, t->B->size) != 0) return MEMORY_ALLOCATION_FAILURE;
  for (int j = 0; j < t->B->size; j++) t->V->array[j] = evaluate(*payoff, t->B->array[j]);
  // Step 0 has a single node, so entry 0 is today's price.
  if (int err = short_rate_tree_zcoption_back(t, nT, 0, payoff, american)) return err;
  *price = t->V->array[0];
  return 0;
}
