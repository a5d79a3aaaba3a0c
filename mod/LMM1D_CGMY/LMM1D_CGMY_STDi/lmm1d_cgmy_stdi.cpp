// The pricing record LMM1D_CGMY_STDi: its method table in menu order, the
// consistency check, and the inputs and checks its methods share.
#include "mod/LMM1D_CGMY/LMM1D_CGMY_STDi/lmm1d_cgmy_stdi.h"

#include <cmath>

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/rate_methods/rate_chkmix.h"
#include "mod/rate_methods/stdi_inputs.h"

int LMM1D_CGMY_STDi_ChkMix(Option *opt, Model *mod) {
  return rate_stdi_chkmix(opt, mod, RATE_CHK_SWAPTIONS | RATE_CHK_SWAPTIONS_EUROPEAN);
}

// T and n stay zero here, so lmm1d_cgmy_check must run on the result before either is read.
Lmm1dCgmyInputs lmm1d_cgmy_inputs(const void *Opt, const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const VAR *opt = static_cast<const VAR *>(Opt);
  const StdiInputs o = stdi_inputs(Opt);
  Lmm1dCgmyInputs in{};
  in.t0 = kLmm1dCgmyCurrentDate(mod);
  in.L0 = kLmm1dCgmyFlatInitialRate(mod);
  in.s = kLmm1dCgmyFlatVolatility(mod);
  in.C = kLmm1dCgmyC(mod);
  in.G = kLmm1dCgmyG(mod);
  in.M = kLmm1dCgmyM(mod);
  in.Y = kLmm1dCgmyY(mod);
  in.To = o.T;
  in.Tc = o.S;
  in.N0 = o.N;
  in.K = o.X;
  in.delta = o.delta;
  const NumFunc_1 *payoff = kStdiPayoff(opt);
  // Whatever is not Call, a null payoff included, counts as a payer swaption.
  in.receiver = payoff != nullptr && payoff->Compute == Call;
  return in;
}

int lmm1d_cgmy_check(Lmm1dCgmyInputs *in) {
  // The cut-off search, the jump-size tables and the cumulants need an
  // infinite-activity process with finite moments.
  if (!(in->C > 0.0) || !(in->G > 0.0) || !(in->M > 1.0) || !(in->Y > 0.0) || !(in->Y < 2.0)) {
    // The negated comparisons also bring a NaN parameter here, which plain reversed ones would let
    // through.
    Fprintf(2, "Function MC_ReceiverSwaption : invalid parameters\n");
    return COMPUTATION_FAILED;
  }
  // T is set before the period count below, which subtracts it from the contract date.
  in->T = in->To - in->t0;
  if (!(in->T > 0.0) || !std::isfinite(in->T)) {
    Fprintf(2, "The option maturity must be after the current date!\n");
    return COMPUTATION_FAILED;
  }
  // The current date cancels out, leaving Tc - To as the swap length: t0 = 1, To = 2, Tc = 4 and
  // delta = 0.5 give T = 1, a length of 3 - 1 = 2 and n = 4.
  if (int err = rate_period_count((in->Tc - in->t0) - in->T, in->delta, &in->n)) return err;
  // A swap shorter than one period passes the count with n = 0 and is stopped here, since the
  // methods size their LIBOR vectors by n.
  if (in->n < 1) {
    Fprintf(2,
            "The swap needs at least one reset period between the option and contract "
            "maturities!\n");
    return COMPUTATION_FAILED;
  }
  return 0;
}

PricingMethod *LMM1D_CGMY_STDi_methods[] = {&LMM1D_CGMY_STDi_MC_LMM1d_CGMY_SWAPTION,
                                            &LMM1D_CGMY_STDi_MC_LOGLEVY_SWAPTION, nullptr};

// No dynamic tests: the list holds only its closing null.
DynamicTest *LMM1D_CGMY_STDi_tests[] = {nullptr};

Pricing LMM1D_CGMY_STDi_pricing = {"LMM1D_CGMY_STDi", LMM1D_CGMY_STDi_methods,
                                   LMM1D_CGMY_STDi_tests, LMM1D_CGMY_STDi_ChkMix};
