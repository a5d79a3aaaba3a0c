// European call or put on a zero-coupon bond by alternating-direction finite
// differences on the (r, f) plane: the bond back to the option maturity, the
// payoff, then back to the current date.
#include <cstring>
#include <functional>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_builder.h"
#include "mod/BHARCHIARELLA1D/BHARCHIARELLA1D_STDi/bharchiarella1d_stdi.h"
#include "mod/rate_checks/stdi_inputs.h"

namespace {
constexpr QuorvelVarList kResults = quorvel_list({quorvel_result("Price")});
}  // namespace

int CALC_BharChiarella1D_STDi_FD_ADI_ZBO(void *Opt, void *Mod, PricingMethod *met) {
  const Bc1dInputs m = bc1d_model_inputs(Mod);
  Bc1dFdInputs in = bc1d_fd_inputs(Opt, met);
  if (m.tau > in.T) return TAU_GREATER_THAN_BOND_MATURITY;
  double price = 0.0;
  if (int err = quorvel_guard([&] {
        StdiPayoff payoff(Opt, stdi_inputs(Opt).K);
        const std::function<double(double)> f = [&](double P) { return payoff(P); };
        in.payoff = &f;
        return bc1d_fd_adi(m, in, &price);
      }))
    return err;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = price;
  return 0;
}

int CHK_OPT_BharChiarella1D_STDi_FD_ADI_ZBO(Option *opt, Model *) {
  return std::strcmp(opt->Name, "ZeroCouponCallBondEuro") == 0 ||
                 std::strcmp(opt->Name, "ZeroCouponPutBondEuro") == 0
             ? 0
             : 1;
}

PricingMethod BharChiarella1D_STDi_FD_ADI_ZBO =
    quorvel_method("FD_Adi_BharChiarella1d_ZBO", kBc1dFdParams, CALC_BharChiarella1D_STDi_FD_ADI_ZBO,
                   kResults, CHK_OPT_BharChiarella1D_STDi_FD_ADI_ZBO, CHK_ok, bc1d_fd_init);
