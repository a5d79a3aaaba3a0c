// N-dimensional Black-Scholes model with a default intensity and a recovery
// rate (counterparty-risk class).
#ifndef QUORVEL_MOD_BSND_DEFAULT_BSND_DEFAULT_H
#define QUORVEL_MOD_BSND_DEFAULT_BSND_DEFAULT_H

#include "common/catalogue.h"
#include "mod/BSND/bsnd.h"

// Positions of the model parameters: those of BSND, then the default risk.
enum BsndDefaultParam {
  BSND_DEFAULT_SIZE = BSND_SIZE,
  BSND_DEFAULT_CURRENT_DATE = BSND_CURRENT_DATE,
  BSND_DEFAULT_SPOT = BSND_SPOT,
  BSND_DEFAULT_VOLATILITY = BSND_VOLATILITY,
  BSND_DEFAULT_DIVIDEND = BSND_DIVIDEND,
  BSND_DEFAULT_CORRELATION = BSND_CORRELATION,
  BSND_DEFAULT_INTEREST = BSND_INTEREST,
  BSND_DEFAULT_INTENSITY = BSND_NVAR,
  BSND_DEFAULT_RECOVERY,
  BSND_DEFAULT_NVAR
};

// The basket parameters, then the default risk (the record adds its own
// setter of "Model Size"), and slots for the entries of its own.
inline constexpr QuorvelVarList bsnd_default_params = quorvel_join(
    bsnd_params,
    quorvel_list({quorvel_real_var("Default Intensity", QUORVEL_NONNEGTYPE, 0.03),
                  quorvel_real_var("Recovery Rate", QUORVEL_NONNEGTYPE, 0.4)}));
static_assert(bsnd_default_params.n == BSND_DEFAULT_NVAR);
inline constexpr auto kBsndDefaultIntensity =
    quorvel_param<double>(bsnd_default_params, BSND_DEFAULT_INTENSITY, "Default Intensity");
inline constexpr auto kBsndDefaultRecovery =
    quorvel_param<double>(bsnd_default_params, BSND_DEFAULT_RECOVERY, "Recovery Rate");

extern Model BSND_DEFAULT_model;

int BSND_DEFAULT_Init(Model *m);
// The model check of BSND_Check for this record.
int BSND_DEFAULT_Check(int user, Planning *p, Model *m);

#endif
