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
#include "common/param_binder.h"
#include "mod/HES1D/hes1d.h"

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

// The model's parameter list ("Rho" is a correlation: the schemes take
// sqrt(1 - rho^2)), and a slot for each of its entries.
inline constexpr QuorvelVarList kHes1dSlvParams =
    quorvel_join(kHes1dLeadParams,
                 quorvel_list({quorvel_enum_var("Local Volatility type", &QuorvelEnumVolatility, 1),
                               quorvel_real_var("Rho", QUORVEL_PLUSMINUSONETYPE, 0.5)}));
static_assert(kHes1dSlvParams.n == HES1D_SLV_NVAR);
inline constexpr auto kHes1dSlvCurrentDate =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_CURRENT_DATE, "Current Date");
inline constexpr auto kHes1dSlvSpot = quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_SPOT, "Spot");
inline constexpr auto kHes1dSlvDividend =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_DIVIDEND, "Annual Dividend Rate");
inline constexpr auto kHes1dSlvInterest =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_INTEREST, "Annual Interest Rate");
inline constexpr auto kHes1dSlvCurrentVariance =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_CURRENT_VARIANCE, "Current Variance");
inline constexpr auto kHes1dSlvMeanReversion =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_MEAN_REVERSION, "Mean Reversion");
inline constexpr auto kHes1dSlvLongRunVariance =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_LONG_RUN_VARIANCE, "Long-Run Variance");
inline constexpr auto kHes1dSlvVolOfVariance =
    quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_VOL_OF_VARIANCE, "Volatility of Variance");
inline constexpr auto kHes1dSlvLocalVolType =
    quorvel_param<int>(kHes1dSlvParams, HES1D_SLV_LOCAL_VOL_TYPE, "Local Volatility type");
inline constexpr auto kHes1dSlvRho = quorvel_param<double>(kHes1dSlvParams, HES1D_SLV_RHO, "Rho");

// The model's inputs as the pricing reads them: r = ln(1 + R/100) and
// q = ln(1 + D/100).
struct Hes1dSlvInputs {
  double t0, S0, q, r, V0, kappa, theta, sigma, rho;
  int lv_type;
};

inline Hes1dSlvInputs hes1d_slv_model_inputs(const void *Mod) {
  const VAR *mod = static_cast<const VAR *>(Mod);
  return Hes1dSlvInputs{kHes1dSlvCurrentDate(mod),
                        kHes1dSlvSpot(mod),
                        std::log(1.0 + kHes1dSlvDividend(mod) / 100.0),
                        std::log(1.0 + kHes1dSlvInterest(mod) / 100.0),
                        kHes1dSlvCurrentVariance(mod),
                        kHes1dSlvMeanReversion(mod),
                        kHes1dSlvLongRunVariance(mod),
                        kHes1dSlvVolOfVariance(mod),
                        kHes1dSlvRho(mod),
                        kHes1dSlvLocalVolType(mod)};
}

int HES1D_SLV_Init(Model *m);
extern Model HES1D_SLV_model;

#endif
