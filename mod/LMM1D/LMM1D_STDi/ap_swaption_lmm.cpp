// European payer and receiver swaptions by Rebonato's frozen-weight
// approximation: the swap rate as a fixed mix of the forward rates, its
// variance integrated over the option's life, and Black's formula.
#include <cstdio>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "mod/LMM1D/LMM1D_STDi/lmm1d_stdi.h"

namespace {

constexpr char kHelp[] = "ap_rebonato_swaption";

}  // namespace

int CALC_LMM1D_STDi_AP_Swaption_LMM(void *Opt, void *Mod, PricingMethod *met) {
  const Lmm1dInputs in = lmm1d_inputs(Opt, Mod);
  double *price = &kLmm1dPrice(met->Res);
  return quorvel_guard([&]() -> int {
    int n, m;
    if (int err = lmm1d_grid(in, LMM1D_TRUNCATE, &n, &m)) return err;
    Lmm1dWork w;
    if (int err = w.build(in, n, m, n)) return err;
    *price =
        in.N * european_swaption_ap_rebonato_periods(in.payoff, w.L, w.V, m, n, in.o, in.K, 0.0);
    return quorvel_finite({*price});
  });
}

PricingMethod LMM1D_STDi_AP_Swaption_LMM =
    quorvel_method("AP_Swaption_LMM", quorvel_no_params, CALC_LMM1D_STDi_AP_Swaption_LMM,
                   lmm1d_results, quorvel_chk_accepts<lmm1d_chk_european>, CHK_ok,
                   quorvel_method_init_help<quorvel_no_params, kHelp>);
