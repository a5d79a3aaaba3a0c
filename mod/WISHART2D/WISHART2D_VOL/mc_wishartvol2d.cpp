// The correlation swap under the Wishart model: the payoff applied to the
// time integral of the correlation X12 / sqrt(X11 X22) of the covariance,
// simulated by operator splitting.

#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"

int CALC_WISHART2D_VOL_MC_WISHARTVOL(void *Opt, void *Mod, PricingMethod *met) {
  if (int err = quorvel_confidence_check(met)) return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  Wishart2dInputs in;
  if (int err = wishart2d_inputs(static_cast<const VAR *>(Mod), &in)) return err;
  const double T = kVolMaturity(opt) - in.t0;
  NumFunc_1 *payoff = kVolPayoff(opt);
  return wishart2d_splitting_price(
      in, T, met, [payoff](const double *, double A) { return payoff->Compute(payoff->Par, A); });
}

static constexpr QuorvelAccepts WISHART2D_VOL_MC_WISHARTVOL_accepts =
    quorvel_accepts({"CorrelationSwap"});

PricingMethod WISHART2D_VOL_MC_WISHARTVOL =
    quorvel_method("MC_WishartVol2D", kWishart2dSplittingParams, CALC_WISHART2D_VOL_MC_WISHARTVOL,
                   kWishart2dMcResults, quorvel_chk_accepts<WISHART2D_VOL_MC_WISHARTVOL_accepts>,
                   CHK_mc, quorvel_method_init<kWishart2dSplittingParams>);
