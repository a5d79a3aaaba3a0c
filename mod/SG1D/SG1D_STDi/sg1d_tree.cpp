// The European swaption at the squared-Gaussian tree's last date.
#include <cmath>
#include <vector>

#include "common/error_msg.h"
#include "mod/SG1D/SG1D_STDi/sg1d_stdi.h"
#include "mod/rate_methods/rate_chkmix.h"

namespace {

double evaluate(const NumFunc_1 &payoff, double x) {
  return payoff.Compute(const_cast<VAR *>(payoff.Par), x);
}

}  // namespace

int tr_sg1d_swaption(Sg1dTree *t, const ZCMarketData *zc, const NumFunc_1 *unit, double T, double S,
                     double delta, double X, double *price) {
  *price = 0.0;
  int q = 0;
  // The added fifth of a period keeps a slightly short last period: S - T = 1.95 with delta = 0.5
  // gives 3.9 + 0.2, so q = 4.
  if (int err = rate_period_count(S - T + 0.2 * delta, delta, &q)) return err;
  if (q < 1) return 0;  // no swap
  double r0, y0;
  initial_short_rate(zc, &r0, &y0);
  const double a = t->params[0], sigma = t->params[1];
  BondCoeffs bT;
  bond_coeffs(zc, &bT, T, a, sigma, y0);
  // The conditional bonds of the coupon dates T + j delta (j < q) and of S.
  std::vector<QuadCoeffs> bonds(q);
  std::vector<double> amount(q, X * delta);
  amount[q - 1] = 1.0 + X * delta;
  for (int j = 0; j < q; j++) {
    BondCoeffs bj;
    // The last payment falls on S itself, even when S is not T + q delta.
    bond_coeffs(zc, &bj, j + 1 < q ? T + (j + 1) * delta : S, a, sigma, y0);
    transport(&bonds[j], a, sigma, y0, &bT, &bj);
  }
  const int n = t->tree.N;
  const double dx = SpaceStep(t->tree.t->array[n] - t->tree.t->array[n - 1], a, sigma);
  const double alpha = t->tree.alpha->array[n];
  const int jmin = t->tree.jmin->array[n];
  // Comes before the loop, which takes its bound from V->size; the zeros are all overwritten
  // there.
  if (int err = sg1d_tree_fill(t, t->V, n, 0.0)) return err;
  for (int k = 0; k < t->V->size; k++) {
    // Entry k is node jmin + k, and y is the state whose short rate is y^2 / 2.
    const double y = (jmin + k) * dx + alpha;
    double coupon_bond = 0.0;
    for (int j = 0; j < q; j++) {
      const QuadCoeffs &c = bonds[j];
      coupon_bond += amount[j] * std::exp(-(c.u * y * y / 2.0 + c.v * y + c.w));
    }
    t->V->array[k] = evaluate(*unit, coupon_bond);
  }
  // Rolling the payoffs back from step n to step 0 leaves today's value in entry 0.
  if (int err = sg1d_tree_back(t, t->V, n, 0)) return err;
  *price = t->V->array[0];
  return 0;
}
