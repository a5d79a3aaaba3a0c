// Binomial tree matching the first two moments of the spot (Hull-White).
#include <cmath>

#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

// Solves for the factors and up probability of one step, then passes them to the shared binomial
// routine, which fills price and delta.
int CALC_BS1D_STD_TR_HullWhite(void *Opt, void *Mod, PricingMethod *met) {
  if (const int e = bs1d_tree_steps_check(met)) return e;
  const auto [in, N, h, price, delta] = bs1d_tree_run(Opt, Mod, met);
  const double G = std::exp((in.r - in.q) * h);
  const double a = G * G * std::exp(in.sigma * in.sigma * h) + 1.0;
  // The larger root of G u^2 - a u + G = 0; the roots multiply to 1, so d is the other.
  const double u = (a + std::sqrt(a * a - 4.0 * G * G)) / (2.0 * G), d = 1.0 / u;
  const double pu = (G - d) / (u - d);
  return bs1d_binomial_tree(in, N, u, d, pu, 1.0 - pu, true, price, delta);
}

PricingMethod BS1D_STD_TR_HullWhite =
    bs1d_tree_steps_method("TR_HullWhite", CALC_BS1D_STD_TR_HullWhite);
