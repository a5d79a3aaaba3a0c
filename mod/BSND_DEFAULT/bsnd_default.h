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

extern Model BSND_DEFAULT_model;

int BSND_DEFAULT_Init(Model *m);
// The model check of BSND_Check for this record.
int BSND_DEFAULT_Check(int user, Planning *p, Model *m);

#endif
