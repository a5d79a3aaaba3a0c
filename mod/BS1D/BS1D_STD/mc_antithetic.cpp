// European options by Monte Carlo with antithetic pairs of terminal spots.
#include <cmath>

#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/BS1D/BS1D_STD/bs1d_mc.h"

namespace {

// Each normal draw g gives two mirrored terminal spots, and sample, handed to bs1d_mc_run as a
// callback, adds their averaged payoff and delta to the sums.
constexpr QuorvelVarList kParams = bs1d_mc_params("Delta Increment Rel (Digit)");

void sample(const Bs1dMcSetup &m, double g, Bs1dMcSums &s) {
  const double sqT = m.sqT;
  const double e = std::exp(m.vol * g);
  // Dividing by e gives the spot for -g without a second exponential: S_mu = 100 and e = 1.25 give
  // 125 and 80.
  const double S_plus = m.S_mu * e, S_minus = m.S_mu / e;
  const double f_plus = m.in.f(S_plus), f_minus = m.in.f(S_minus);
  const double d_plus = bs1d_mc_delta_sample(m, S_plus, f_plus, g * sqT);
  const double d_minus = bs1d_mc_delta_sample(m, S_minus, f_minus, -g * sqT);
  // The two halves share g and are dependent, so the pair counts as one sample; added separately,
  // they would distort a variance that assumes independent samples.
  s.add((f_plus + f_minus) / 2, (d_plus + d_minus) / 2);
}

}  // namespace

int CALC_BS1D_STD_MC_Antithetic(void *Opt, void *Mod, PricingMethod *met) {
  return bs1d_mc_run(Opt, Mod, met, sample);
}

PricingMethod BS1D_STD_MC_Antithetic =
    quorvel_method("MC_Antithetic", kParams, CALC_BS1D_STD_MC_Antithetic, quorvel_mc_results,
                   quorvel_chk_accepts<bs1d_std_european_only>, CHK_mc,
                   quorvel_method_init_mc<kParams, MC_GENERATOR>);
