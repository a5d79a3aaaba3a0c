// Caplets under the jump LIBOR market model by Fourier inversion: in each
// period the jumps of the caplet's LIBOR are taken lognormal with the
// moments they have under the payment measure, which gives its
// characteristic function in closed form.
#include "common/compute_guard.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/LMM_JUMP1D/LMM_JUMP1D_STDi/lmm_jump1d_stdi.h"
#include "mod/LMM_JUMP1D/glassmer.h"

int CALC_LMM_JUMP1D_STDi_AP_GM(void *Opt, void *Mod, PricingMethod *met) {
  double *price = &kLmmJump1dPrice(met->Res);
  return quorvel_guard([&]() -> int {
    LmmJump1dInputs in;
    if (int err = lmm_jump1d_inputs(Opt, Mod, &in)) return err;
    lmm_jump_caplet_GlassMer_pricer(in.delta, in.T, in.K, in.L0, in.sigma, price);
    return quorvel_finite({*price});
  });
}

PricingMethod LMM_JUMP1D_STDi_AP_GM = quorvel_method(
    "AP_GlassermanMerener", quorvel_no_params, CALC_LMM_JUMP1D_STDi_AP_GM, lmm_jump1d_results,
    quorvel_chk_accepts<lmm_jump1d_chk_caplet>, CHK_ok, quorvel_method_init<quorvel_no_params>);
