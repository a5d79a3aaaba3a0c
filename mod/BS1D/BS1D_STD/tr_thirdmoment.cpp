// Binomial tree matching the first three moments of the spot.
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

int CALC_BS1D_STD_TR_ThirdMoment(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const auto [in, N, h, price, delta] = bs1d_tree_run(Opt, Mod, met);
  const double M = std::exp((in.r - in.q) * h), V = std::exp(in.sigma * in.sigma * h);
  // The radicand is (V + 3)(V - 1), which is not negative because V is at least 1.
  const double W = std::sqrt(V * V + 2.0 * V - 3.0);
  // The product u d is (M V)^2. With M = 1 and V = 1.01, u is about 1.116, d about 0.914 and pu
  // about 0.426.
  const double u = 0.5 * M * V * (V + 1.0 + W), d = 0.5 * M * V * (V + 1.0 - W);
  const double pu = (M - d) / (u - d);
  return bs1d_binomial_tree(in, N, u, d, pu, 1.0 - pu, false, price, delta);
}

PricingMethod BS1D_STD_TR_ThirdMoment =
    bs1d_tree_steps_method("TR_ThirdMoment", CALC_BS1D_STD_TR_ThirdMoment);
