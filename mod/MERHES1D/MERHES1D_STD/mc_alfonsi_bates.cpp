// European call or put under Bates by Monte Carlo: Alfonsi's second- or
// third-order scheme for the variance, the exact spot step, and jumps at
// their exact arrival times. The delta is the pathwise estimator.
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

constexpr QuorvelVarList kParams = merhes1d_mc_params(200000, 5);
static_assert(kParams.n == MERHES1D_MC_NPAR);

}  // namespace

int MCAlfonsiBates(NumFunc_1 *payoff, const Merhes1dMcSettings &s, const Merhes1dModelInputs &m,
                   double T, Hes1dMcOut *out) {
  const long paths = s.paths;
  const int steps = s.steps, generator = s.generator, order = s.order;
  const double confidence = s.confidence;
  if (const int err = merhes1d_jump_work_check("MC_Alfonsi_Bates", paths, steps, m.lambda, T))
    return err;
  if (const int status = kova_rand_init(generator, steps, paths)) return status;
  const BatesPaths sim(m, T, steps, generator, order);
  const double z = hes1d_mc_z(confidence);
  *out = hes1d_mc_run(payoff, paths, m.S, T, m.r, z, [&]() {
    double ST = m.S;
    sim.path([&](int, double S) {
      ST = S;
      return true;
    });
    return ST;
  });
  return 0;
}

int CALC_MERHES1D_STD_MC_Alfonsi_Bates(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  Merhes1dMcSettings s;
  if (const int err = merhes1d_mc_settings(met, in.m, &s)) return err;
  Hes1dMcOut out;
  const int status = MCAlfonsiBates(in.payoff, s, in.m, in.T, &out);
  if (status != 0) return status;
  return hes1d_mc_finish(met, out, 0);
}

PricingMethod MERHES1D_STD_MC_Alfonsi_Bates = quorvel_method(
    "MC_Alfonsi_Bates", kParams, CALC_MERHES1D_STD_MC_Alfonsi_Bates, quorvel_mc_results,
    quorvel_chk_accepts<quorvel_call_put_euro>, CHK_mc, quorvel_method_init<kParams>);
