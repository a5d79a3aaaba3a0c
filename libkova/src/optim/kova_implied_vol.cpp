// Black-Scholes implied volatility: no-arbitrage screening, then Newton's
// method with bisection on price - BS(sigma).
#include <algorithm>
#include <cmath>
#include <limits>

#include "kova/kova_bs.h"
#include "kova/kova_func.h"
#include "kova/kova_implied_vol.h"
#include "kova/kova_roots.h"

namespace {

// Ends of the volatility interval handed to the root finder, followed by its tolerance and its
// iteration limit.
const double kVolMin = 0.001;
const double kVolMax = 10.0;
const double kVolTol = 1e-4;
const int kVolMaxIter = 20;

// One price with the constants of its maturity. *converged is 1 when the
// answer came from a converged solve.
double implied_vol(int is_call, double price, double s, double K, double T, double r, double divid,
                   double D, double F, double call_upper, int *converged) {
  *converged = 0;
  // Prices outside the no-arbitrage range have no finite positive volatility and skip the solver
  // with *converged still 0. With s = 100, K = 90 and zero rates, a call at 10 or less gives 0,
  // one at 100 or more gives infinity, and one at 12 is solved.
  if (is_call) {
    if (D * std::max(F - K, 0.0) >= price) return 0.0;
    if (price >= call_upper) return std::numeric_limits<double>::infinity();
  } else {
    if (D * std::max(K - F, 0.0) >= price) return 0.0;
    if (price >= K * D) return std::numeric_limits<double>::infinity();
  }
  // The values are positional and must follow the field order of KovaBsIncrementParams. func keeps
  // a pointer to params, so params has to live until the solver returns.
  KovaBsIncrementParams params = {is_call, price, r, divid, s, K, T};
  KovaFuncDeriv func = {kova_bs_increment_call_put, &params};
  double vol = std::numeric_limits<double>::quiet_NaN();
  const int status =
      kova_root_newton_bisection(&func, kVolMin, kVolMax, kVolTol, kVolMaxIter, &vol);
  *converged = (status == 0) ? 1 : 0;
  return vol;
}

}  // namespace

double kova_bs_implicit_vol(int is_call, double price, double s, double K, double T, double r,
                            double divid, int *error) {
  *error = 1;
  const double D = std::exp(-T * r);
  const double F = s * std::exp((r - divid) * T);
  int converged;
  const double vol =
      implied_vol(is_call, price, s, K, T, r, divid, D, F, s * std::exp(-T * divid), &converged);
  *error = converged ? 0 : 1;
  return vol;
}

// Returns -1 when a matrix is too small, otherwise the number of entries without a converged
// solve, which includes those set to 0 or infinity by the price limits. Rows are strikes and
// columns are maturities.
int kova_bs_matrix_implicit_vol(const KovaMatInt *is_call, const KovaMat *prices, double s,
                                double r, double divid, const KovaVect *strikes,
                                const KovaVect *maturities, KovaMat *vol) {
  const int nT = maturities->size;
  if (nT <= 0) return 0;
  const int nK = strikes->size;
  if (nK <= 0) return 0;
  if (is_call->m < nK || is_call->n < nT || prices->m < nK || prices->n < nT || vol->m < nK ||
      vol->n < nT)
    return -1;
  int count = 0;
  for (int i = 0; i < nT; ++i) {
    // These four values depend on the maturity alone, so they are computed once per column.
    const double T = maturities->array[i];
    const double D = std::exp(-T * r);
    const double F = s * std::exp((r - divid) * T);
    const double call_upper = s * std::exp(-T * divid);
    for (int j = 0; j < nK; ++j) {
      const double K = strikes->array[j];
      // Each matrix is indexed with its own n because it may be wider than nT: with n = 5, strike
      // 2 and maturity 1 are at 11.
      const int flag = is_call->array[j * is_call->n + i];
      const double price = prices->array[j * prices->n + i];
      int converged;
      vol->array[j * vol->n + i] =
          implied_vol(flag, price, s, K, T, r, divid, D, F, call_upper, &converged);
      if (!converged) ++count;
    }
  }
  return count;
}
