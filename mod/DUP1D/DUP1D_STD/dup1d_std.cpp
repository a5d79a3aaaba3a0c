// The pricing record DUP1D_STD: its shared inputs, method table and mixing
// check.
#include "mod/DUP1D/DUP1D_STD/dup1d_std.h"

#include <cmath>
#include <cstring>

#include "common/date_check.h"
#include "common/error_msg.h"

// Opt and Mod are the parameter arrays themselves, whereas the mixing check below receives the
// records and goes through OptionParams and ModelParams.
Dup1dInputs dup1d_inputs(void *Opt, void *Mod) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const VAR *mod = static_cast<const VAR *>(Mod);
  const NumFunc_1 *payoff = kStdPayoff(opt);
  Dup1dInputs in;
  in.S0 = kDup1dSpot(mod);
  in.K = kStdPayoffStrike(payoff->Par);
  in.T = kStdMaturity(opt) - kDup1dCurrentDate(mod);
  // The continuous rate whose growth over one year equals the annual percentage: 5 gives ln(1.05),
  // about 0.0488.
  in.r = std::log(1.0 + kDup1dInterest(mod) / 100.0);
  in.q = std::log(1.0 + kDup1dDividend(mod) / 100.0);
  in.type = kDup1dVolatilityType(mod);
  in.call = payoff->Compute == Call;
  return in;
}

int DUP1D_STD_ChkMix(Option *opt, Model *mod) {
  const double now = kDup1dCurrentDate(mod->ModelParams);
  const double maturity = kStdMaturity(opt->OptionParams);
  // The mode also turns away a current date equal to the maturity, so an option that passes has T
  // above 0 in dup1d_inputs.
  if (date_past_maturity(now, maturity, DATE_NOT_AT_MATURITY))
    return 1;  // reason printed by the callee
  return 0;
}

// Menu order.
PricingMethod *DUP1D_STD_methods[] = {&DUP1D_STD_FD_Implicit, &DUP1D_STD_FD_Adaptive,
                                      &DUP1D_STD_MC_Dupire, &DUP1D_STD_MC_UnbiasedDupire, nullptr};

DynamicTest *DUP1D_STD_tests[] = {nullptr};

Pricing DUP1D_STD_pricing = {"DUP1D_STD", DUP1D_STD_methods, DUP1D_STD_tests, DUP1D_STD_ChkMix};
