// Binomial tree of the Euler scheme of the log-price, probabilities one half.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

int CALC_BS1D_STD_TR_Euler(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const auto [in, N, h, price, delta] = bs1d_tree_run(Opt, Mod, met);
  const double m = std::exp((in.r - in.q - in.sigma * in.sigma / 2.0) * h);
  const double u = std::exp(in.sigma * std::sqrt(h));
  return bs1d_binomial_tree(in, N, m * u, m / u, 0.5, 0.5, false, price, delta);
}

PricingMethod BS1D_STD_TR_Euler = bs1d_tree_steps_method("TR_Euler", CALC_BS1D_STD_TR_Euler);
