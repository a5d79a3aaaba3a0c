// Fixed-strike Asian call or put on the continuous average from the current
// date to maturity under Bates, by Monte Carlo on the Alfonsi scheme with
// exact jump times; the time integral of the spot is carried by the
// trapezoid rule over every step and sub-step. The delta is the pathwise
// estimator (the average is proportional to the spot).
#include <cmath>

#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"

namespace {

constexpr QuorvelVarList kParams = merhes1d_mc_params(140000, 100);
static_assert(kParams.n == MERHES1D_MC_NPAR);

constexpr char kHelp[] = "mc_am_asian_alfonsi_andersenbroadie_merhes";

}  // namespace

int CALC_MERHES1D_PAD_MC_AsianAlfonsi_Bates(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Merhes1dModelInputs m = merhes1d_model_inputs(Mod);
  const double T = kMerhes1dPadMaturity(opt) - m.t0;
  NumFunc_2 *payoff = kPadPayoff(opt);
  Merhes1dMcSettings s;
  if (const int err = merhes1d_mc_settings(met, m, &s)) return err;
  if (const int err = merhes1d_jump_work_check("MC_Alfonsi_Asian_Bates", s.paths, s.steps,
                                               m.lambda, T))
    return err;
  if (const int status = kova_rand_init(s.generator, s.steps, s.paths)) return status;
  const BatesPaths sim(m, T, s.steps, s.generator, s.order);
  Hes1dMcSums sums;
  for (long n = 0; n < s.paths; n++) {
    double ST = m.S;
    const double A = sim.path([&](int, double S) {
      ST = S;
      return true;
    }) / T;
    const double p = payoff->Compute(payoff->Par, ST, A);
    sums.add(p, p > 0.0 ? A / m.S : 0.0);
  }
  const Hes1dMcOut out = sums.results(s.paths, std::exp(-m.r * T), hes1d_mc_z(s.confidence),
                                      payoff->Compute == Put_OverSpot2);
  return hes1d_mc_finish(met, out, 0);
}

static constexpr QuorvelAccepts MERHES1D_PAD_MC_AsianAlfonsi_Bates_accepts =
    quorvel_accepts({"AsianCallFixedEuro", "AsianPutFixedEuro"});

PricingMethod MERHES1D_PAD_MC_AsianAlfonsi_Bates = quorvel_method(
    "MC_Alfonsi_Asian_Bates", kParams, CALC_MERHES1D_PAD_MC_AsianAlfonsi_Bates, quorvel_mc_results,
    quorvel_chk_accepts<MERHES1D_PAD_MC_AsianAlfonsi_Bates_accepts>, CHK_mc,
    quorvel_method_init_help<kParams, kHelp>);
