// The inputs the volatility-product methods share, with their checks.
#ifndef QUORVEL_MOD_MERHES1D_MERHES1D_VOL_VOL_INPUTS_H
#define QUORVEL_MOD_MERHES1D_MERHES1D_VOL_VOL_INPUTS_H

#include "common/error_msg.h"
#include "common/payoff.h"
#include "mod/MERHES1D/MERHES1D_VOL/merhes1d_vol.h"

struct MerhesVolInputs {
  MerhesQv qv;
  double r;
  double K;  // strike in annual volatility points
  const NumFunc_1 *payoff;
};

// Reads the model and the product; returns 0, or an error index after a
// message for values the realised variance's law does not accept.
inline int merhes_vol_inputs(void *Opt, void *Mod, MerhesVolInputs *out) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Merhes1dModelInputs m = merhes1d_model_inputs(Mod);
  if (int err = merhes1d_check_inputs(m)) return err;
  if (!(m.kappa > 0.0 && m.sigma >= 0.0 && m.theta >= 0.0)) {
    Fprintf(0,
            "The realised variance needs a positive Mean Reversion and a non-negative "
            "Long-Run Variance and Volatility of Variance\n");
    return UNTREATED_CASE;
  }
  const double T = kVolMaturity(opt) - m.t0;
  if (!(T > 0.0)) return UNTREATED_CASE;
  out->qv = merhes_qv(m, T);
  out->r = m.r;
  out->payoff = kVolPayoff(opt);
  out->K = kVolPayoffStrike(out->payoff->Par);
  return 0;
}

#endif
