// The Heston model with a counterparty that defaults at a constant intensity
// (counterparty-risk class): the nine Heston parameters, at the positions of
// HES1D, then the default intensity lambda and the recovery rate R.
#ifndef QUORVEL_MOD_HES1D_DEFAULT_HES1D_DEFAULT_H
#define QUORVEL_MOD_HES1D_DEFAULT_HES1D_DEFAULT_H

#include "common/catalogue.h"
#include "mod/HES1D/hes1d.h"

// Positions of the model parameters after the Heston ones.
enum Hes1dDefaultParam {
  HES1D_DEFAULT_INTENSITY = HES1D_NVAR,
  HES1D_DEFAULT_RECOVERY,
  HES1D_DEFAULT_NVAR
};

// The model's parameter list ("Rho" is a correlation: the simulation takes
// sqrt(1 - rho^2)), and slots for the entries after the Heston ones, which
// the slots of HES1D read.
inline constexpr QuorvelVarList kHes1dDefaultParams = quorvel_join(
    kHes1dLeadParams, quorvel_list({quorvel_real_var("Rho", QUORVEL_PLUSMINUSONETYPE, 0.5),
                                    quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                                    quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4)}));
static_assert(kHes1dDefaultParams.n == HES1D_DEFAULT_NVAR);
inline constexpr auto kHes1dDefaultIntensity =
    quorvel_param<double>(kHes1dDefaultParams, HES1D_DEFAULT_INTENSITY, "Default Intensity");
inline constexpr auto kHes1dDefaultRecovery =
    quorvel_param<double>(kHes1dDefaultParams, HES1D_DEFAULT_RECOVERY, "Recovery Rate");

extern Model HES1D_DEFAULT_model;

int HES1D_DEFAULT_Init(Model *m);

#endif
