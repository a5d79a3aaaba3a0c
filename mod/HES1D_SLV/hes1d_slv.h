// The Heston stochastic-local-volatility model HES1D_SLV: a Heston variance
// and a spot volatility L(t, S) sqrt(V) whose leverage
// L = sigma_LV(t, S) / sqrt(E[V_t | S_t = S]) makes the model reproduce a
// local-volatility surface sigma_LV:
//   dS = S ((r - q) dt + L(t, S) sqrt(V) dW),
//   dV = kappa (theta - V) dt + sigma sqrt(V) dB,  d<W, B> = rho dt.
#ifndef QUORVEL_MOD_HES1D_SLV_HES1D_SLV_H
#define QUORVEL_MOD_HES1D_SLV_HES1D_SLV_H

#include <cmath>

#include "common/catalogue.h"

// Positions of the model parameters.
enum Hes1dSlvParam {
  HES1D_SLV_CURRENT_DATE = 0,
  HES1D_SLV_SPOT = 1,
  HES1D_SLV_DIVIDEND = 2,
  HES1D_SLV_INTEREST = 3,
  HES1D_SLV_CURRENT_VARIANCE = 4,
  HES1D_SLV_MEAN_REVERSION = 5,
  HES1D_SLV_LONG_RUN_VARIANCE = 6,
  HES1D_SLV_VOL_OF_VARIANCE = 7,
  HES1D_SLV_LOCAL_VOL_TYPE = 8,  // surface of quorvel_local_vol
  HES1D_SLV_RHO = 9,
  HES1D_SLV_NVAR = 10
};

// The model's inputs as the pricing reads them: r = ln(1 + R/100) and
// q = ln(1 + D/100).
struct Hes1dSlvInputs {
  double t0, S0, q, r, V0, kappa, theta, sigma, rho;
  int lv_type;
};

inline Hes1dSlvInputs hes1d_slv_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  const auto at = [&](int i) { return mod[i].Vvalue.V_DOUBLE; };
  return Hes1dSlvInputs{at(HES1D_SLV_CURRENT_DATE),
                        at(HES1D_SLV_SPOT),
                        std::log(1.0 + at(HES1D_SLV_DIVIDEND) / 100.0),
                        std::log(1.0 + at(HES1D_SLV_INTEREST) / 100.0),
                        at(HES1D_SLV_CURRENT_VARIANCE),
                        at(HES1D_SLV_MEAN_REVERSION),
                        at(HES1D_SLV_LONG_RUN_VARIANCE),
                        at(HES1D_SLV_VOL_OF_VARIANCE),
                        at(HES1D_SLV_RHO),
                        mod[HES1D_SLV_LOCAL_VOL_TYPE].Vvalue.V_INT};
}

int HES1D_SLV_Init(Model *m);
extern Model HES1D_SLV_model;

#endif
