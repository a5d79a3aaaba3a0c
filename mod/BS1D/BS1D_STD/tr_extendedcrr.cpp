// Cox-Ross-Rubinstein tree rooted two steps before time 0, so that the price and delta are read at
// time 0.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

int CALC_BS1D_STD_TR_ExtendedCRR(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const auto [in, N, h, price, delta] = bs1d_tree_run(Opt, Mod, met);
  const double u = std::exp(in.sigma * std::sqrt(h)), d = 1.0 / u;
  const double pu = (std::exp((in.r - in.q) * h) - d) / (u - d);
  const double pd = 1.0 - pu;
  if (!(pd > 0.0 && pd < 1.0)) return NEGATIVE_PROBABILITY;
  return bs1d_extended_crr_tree(in, N, u, pu, price, delta);
}

PricingMethod BS1D_STD_TR_ExtendedCRR =
    bs1d_tree_steps_method("TR_ExtendedCRR", CALC_BS1D_STD_TR_ExtendedCRR);
