// Trinomial tree of the log-price matching its first three moments.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

int CALC_BS1D_STD_TR_LnThirdMoment(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const auto [in, N, h, price, delta] = bs1d_tree_run(Opt, Mod, met);
  const double m = std::exp((in.r - in.q - in.sigma * in.sigma / 2.0) * h);
  // A log move of sigma sqrt(3h) up or down, with probability 1/6 each, has variance 2/6 * 3
  // sigma^2 h = sigma^2 h; equal outer weights make the third central moment zero.
  const double u = std::exp(in.sigma * std::sqrt(3.0 * h));
  return bs1d_trinomial_tree(in, N, {m, u, 1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0}, false, price, delta);
}

PricingMethod BS1D_STD_TR_LnThirdMoment =
    bs1d_tree_steps_method("TR_LnThirdMoment", CALC_BS1D_STD_TR_LnThirdMoment);
