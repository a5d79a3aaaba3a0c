// Cox-Ross-Rubinstein binomial tree: u = exp(sigma sqrt h), d = 1/u.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

// Derives the up probability from the risk-neutral growth of one step and hands the shared
// binomial routine the factors, once the probabilities are known to be usable.
int CALC_BS1D_STD_TR_CoxRossRubinstein(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const auto [in, N, h, price, delta] = bs1d_tree_run(Opt, Mod, met);
  const double u = std::exp(in.sigma * std::sqrt(h)), d = 1.0 / u;
  const double pu = (std::exp((in.r - in.q) * h) - d) / (u - d);
  const double pd = 1.0 - pu;
  // Holds only when the growth factor lies strictly between d and u; the negated form also rejects
  // NaN.
  if (!(pd > 0.0 && pd < 1.0)) return NEGATIVE_PROBABILITY;
  return bs1d_binomial_tree(in, N, u, d, pu, pd, true, price, delta);
}

PricingMethod BS1D_STD_TR_CoxRossRubinstein =
    bs1d_tree_steps_method("TR_CoxRossRubinstein", CALC_BS1D_STD_TR_CoxRossRubinstein);
