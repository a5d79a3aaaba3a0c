// One-dimensional Black-Scholes model whose counterparty defaults at a
// constant intensity (counterparty-risk class).
#ifndef QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_H
#define QUORVEL_MOD_BS1D_DEFAULT_BS1D_DEFAULT_H

#include "common/catalogue.h"
#include "common/param_binder.h"

// Positions of the model parameters.
enum Bs1dDefaultParam {
  // The enumerators index bs1d_default_model_params, so their order must follow the order of its
  // entries; a new parameter has to be inserted at the same place in both.
  BS1D_DEFAULT_SPOT = 0,
  BS1D_DEFAULT_INTEREST,
  BS1D_DEFAULT_VOLATILITY,
  BS1D_DEFAULT_INTENSITY,
  BS1D_DEFAULT_RECOVERY,
  // Read as an int. The branching estimator takes non-zero as the choice of a single branching at
  // rate intensity / (1 - recovery), which is why it refuses a recovery rate of 1 in that case.
  BS1D_DEFAULT_PROVISION,
  // Number of parameters, not a parameter itself; bs1d_default.cpp sizes its record with one entry
  // more.
  BS1D_DEFAULT_NVAR
};

// The model's parameter list, and a slot for each of its entries.
inline constexpr QuorvelVarList bs1d_default_model_params =
    quorvel_list({quorvel_real_var("Spot", QUORVEL_NONNEGTYPE, 100.0),
                  quorvel_real_var("Interest Rate", QUORVEL_NONNEGTYPE, 0.05),
                  quorvel_real_var("Volatility", QUORVEL_NONNEGTYPE, 0.2),
                  quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                  quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4),
                  quorvel_enum_var("Counterparty Provision", &QuorvelEnumBool, 0, QUORVEL_FIXED)});
// Stops the build when list and enum differ in length; two entries swapped in only one of them
// keep the count and still pass here.
static_assert(bs1d_default_model_params.n == BS1D_DEFAULT_NVAR);
inline constexpr auto kBs1dDefaultSpot =
    quorvel_param<double>(bs1d_default_model_params, BS1D_DEFAULT_SPOT, "Spot");
inline constexpr auto kBs1dDefaultInterest =
    quorvel_param<double>(bs1d_default_model_params, BS1D_DEFAULT_INTEREST, "Interest Rate");
inline constexpr auto kBs1dDefaultVolatility =
    quorvel_param<double>(bs1d_default_model_params, BS1D_DEFAULT_VOLATILITY, "Volatility");
inline constexpr auto kBs1dDefaultIntensity =
    quorvel_param<double>(bs1d_default_model_params, BS1D_DEFAULT_INTENSITY, "Default Intensity");
inline constexpr auto kBs1dDefaultRecovery =
    quorvel_param<double>(bs1d_default_model_params, BS1D_DEFAULT_RECOVERY, "Recovery Rate");
inline constexpr auto kBs1dDefaultProvision =
    quorvel_param<int>(bs1d_default_model_params, BS1D_DEFAULT_PROVISION, "Counterparty Provision");

extern Model BS1D_DEFAULT_model;

int BS1D_DEFAULT_Init(Model *m);

#endif
