// Factor-copula model of a portfolio of reference names (CDO tranches).
#ifndef QUORVEL_MOD_COPULA_COPULA_H
#define QUORVEL_MOD_COPULA_COPULA_H

#include "common/catalogue.h"

// Positions of the model parameters.
enum CopulaParam {
  COPULA_COMPANIES = 0,
  COPULA_INTEREST = 1,
  COPULA_COPULA = 2,          // enumeration CopulaType
  COPULA_INTENSITY_TYPE = 3,  // enumeration IntensityType
  COPULA_RECOVERY_TYPE = 4,   // enumeration RecoveryType
  COPULA_NVAR = 5
};

// Position, among a member's extra parameters, of the one parameter each
// member of the three enumerations carries (the copula's parameter vector,
// the intensity file or value, the recovery value or bounds).
enum CopulaMemberParam { COPULA_MEMBER_PARAM = 0 };

extern Model COPULA_model;

// Fills the parameters on first use; at every call re-creates the uniform
// recovery vector and the intensity file name when missing. Returns 0, 1
// when a vector cannot be created, 2 when the file-name buffer cannot be
// allocated.
int COPULA_Init(Model *m);

#endif
