// European options by plain Monte Carlo sampling of the terminal spot.
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_mc.h"

namespace {

constexpr QuorvelVarList kParams = bs1d_mc_params("Delta Increment  Rel (Digit)");
// Checked at compile time against kParams, so keep this label identical to the one above, double
// space included.
static_assert(quorvel_slot_fits<double>(kParams.v, kParams.n, kBs1dMcIncrement.pos,
                                        "Delta Increment  Rel (Digit)"));

// Handles one draw: g gives the terminal spot in a single step, so no path is stored.
void sample(const Bs1dMcSetup &m, double g, Bs1dMcSums &s) {
  // At g = 0 the exponential is 1 and S_T equals m.S_mu, so any drift must already be in that
  // factor.
  const double S_T = m.S_mu * std::exp(m.vol * g);
  const double f = m.in.f(S_T);
  s.add(f, bs1d_mc_delta_sample(m, S_T, f, g * m.sqT));
}

}  // namespace

int CALC_BS1D_STD_MC_Standard(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_mc_run(Opt, Mod, met, sample);
}

PricingMethod BS1D_STD_MC_Standard =
    quorvel_method("MC_Standard", kParams, CALC_BS1D_STD_MC_Standard, quorvel_mc_results,
                   quorvel_chk_accepts<bs1d_std_european_only>, CHK_mc,
                   quorvel_method_init_mc<kParams, MC_GENERATOR>);
